#pragma once

#include <memory>

// The graphics device as the player loop and engine start-up use it. Until a real device exists
// the engine runs on NullGfxDevice, which is always valid and presents nothing.
class GfxDevice
{
public:
    virtual ~GfxDevice() = default;

    // False after the device was lost; HandleInvalidState then tries to bring it back.
    virtual bool IsValidState() const = 0;
    virtual bool HandleInvalidState() = 0;

    virtual bool IsInsideFrame() const = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    // The end of the frame's rendering, before the end-of-frame pass and present.
    virtual void FinishRendering() = 0;
    virtual void PresentFrame() = 0;
    // Waits for every submitted command (before shutdown or an orientation change).
    virtual void FinishAllWork() = 0;
    virtual void ResetFrameStats() = 0;
};

class NullGfxDevice final : public GfxDevice
{
public:
    bool IsValidState() const override { return true; }

    bool HandleInvalidState() override { return true; }

    bool IsInsideFrame() const override { return m_InsideFrame; }

    void BeginFrame() override { m_InsideFrame = true; }

    void EndFrame() override { m_InsideFrame = false; }

    void FinishRendering() override {}

    void PresentFrame() override { ++m_PresentCount; }

    void FinishAllWork() override {}

    void ResetFrameStats() override {}

    int GetPresentCount() const { return m_PresentCount; }

private:
    bool m_InsideFrame = false;
    int m_PresentCount = 0;
};

// Makes the device at graphics start-up; none means the device could not be created.
using GfxDeviceFactory = std::unique_ptr<GfxDevice> (*)();

// None restores the null device's factory.
void SetGfxDeviceFactory(GfxDeviceFactory factory);
// False, with no device, when the factory gives none.
bool CreateGfxDevice();
void DestroyGfxDevice();
bool IsGfxDeviceCreated();
// The created device; before creation and after destruction a shared null device.
GfxDevice& GetGfxDevice();
