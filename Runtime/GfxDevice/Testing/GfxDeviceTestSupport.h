#pragma once

#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Shaders/Properties/ShaderTextureSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GfxDevice;
class TestGfxDevice;

// The capability profile tests run with: a small OpenGL ES 3.0-like device.
GfxDeviceCaps MakeTestGfxDeviceCaps();

// Sets the process-wide capability record to a known profile and restores it.
class ScopedGfxDeviceCaps
{
public:
    ScopedGfxDeviceCaps();
    explicit ScopedGfxDeviceCaps(const GfxDeviceCaps& profile);
    ~ScopedGfxDeviceCaps();
    ScopedGfxDeviceCaps(const ScopedGfxDeviceCaps&) = delete;
    ScopedGfxDeviceCaps& operator=(const ScopedGfxDeviceCaps&) = delete;

    GfxDeviceCaps& Get();

private:
    std::unique_ptr<GfxDeviceCaps> m_Saved;
};

// A fresh recording test device made current for the scope; the previous current and real
// devices come back afterwards.
class ScopedCurrentTestDevice
{
public:
    ScopedCurrentTestDevice();
    ~ScopedCurrentTestDevice();
    ScopedCurrentTestDevice(const ScopedCurrentTestDevice&) = delete;
    ScopedCurrentTestDevice& operator=(const ScopedCurrentTestDevice&) = delete;

    TestGfxDevice& Get() { return *m_Device; }

    TestGfxDevice* operator->() { return m_Device.get(); }

private:
    std::unique_ptr<TestGfxDevice> m_Device;
    GfxDevice* m_PreviousCurrent;
    GfxDevice* m_PreviousReal;
};

// Captures every engine report (text and mode) and every console line for its scope, keeping
// them off the standard output. Captures nest: the inner one sees the reports while it lives. It
// takes the console and pre-format hooks and leaves none installed when the outermost one ends.
class ScopedReportCapture
{
public:
    struct Report
    {
        std::string text;
        int32_t mode;
    };

    ScopedReportCapture();
    ~ScopedReportCapture();
    ScopedReportCapture(const ScopedReportCapture&) = delete;
    ScopedReportCapture& operator=(const ScopedReportCapture&) = delete;

    const std::vector<Report>& GetReports() const { return m_Reports; }

    const std::vector<std::string>& GetConsoleLines() const { return m_ConsoleLines; }

    // True when some report's text contains `text` (and has `mode`, unless mode is 0).
    bool HasReport(const char* text, int32_t mode = 0) const;
    void Clear();

    std::vector<Report> m_Reports;
    std::vector<std::string> m_ConsoleLines;

private:
    ScopedReportCapture* m_Outer;
};

// A texture for slot tests: plain settable values and the list of its slot users.
class TestShaderTextureSource : public ShaderTextureSource
{
public:
    int32_t GetTextureID() const override { return textureID; }

    int32_t GetDimension() const override { return dimension; }

    int32_t GetDataWidth() const override { return width; }

    int32_t GetDataHeight() const override { return height; }

    float GetTexelSizeX() const override { return width > 0 ? 1.0f / float(width) : 1.0f; }

    float GetTexelSizeY() const override { return height > 0 ? 1.0f / float(height) : 1.0f; }

    float GetUVScaleX() const override { return uvScaleX; }

    float GetUVScaleY() const override { return uvScaleY; }

    float GetMipBias() const override { return mipBias; }

    Vector4f GetHDRDecodeValues(ColorSpace colorSpace) const override;
    void AddSlotUser(Prismark::TexEnv* slot) override;
    void RemoveSlotUser(Prismark::TexEnv* slot) override;

    int32_t textureID = 0;
    int32_t dimension = 2;
    int32_t width = 4;
    int32_t height = 4;
    float uvScaleX = 1.0f;
    float uvScaleY = 1.0f;
    float mipBias = 0.0f;
    Vector4f hdrGamma = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    Vector4f hdrLinear = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    std::vector<Prismark::TexEnv*> users;
};

// Registers the recording test device as the real device of a renderer type (8, 11 or 16), of
// that renderer's kind.
void RegisterTestGfxDevice(int32_t rendererType);
