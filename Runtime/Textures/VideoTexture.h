#pragma once

#include "Runtime/Textures/Texture.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CameraCaptureController;

// A texture whose pixels come from a moving source. Every live one is in one process-wide list
// that the audio module's per-frame, level-load and quit hooks walk. The GPU texture is padded to
// powers of two on devices without arbitrary sizes; the CPU buffer keeps one spare column and row
// beyond the picture where the padded texture has room.
class BaseVideoTexture : public Texture
{
public:
    static constexpr int32_t kClassID = 237;

    explicit BaseVideoTexture(MemLabelIdentifier label, int32_t mode = 0);

    void CleanupBeforeDelete() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    int32_t GetRuntimeMemorySize() const { return m_PaddedWidth * m_PaddedHeight * 4; }

    int32_t GetDimension() const override { return 2; }

    bool ExtractImage(PixelBufferRef& destination, int32_t imageIndex) const override;

    int32_t GetDataWidth() const override { return m_VideoWidth; }

    int32_t GetDataHeight() const override { return m_VideoHeight; }

    bool HasMipMap() const override { return false; }

    int32_t CountMipmaps() const override { return 1; }

    void UnloadFromGfxDevice(bool) override {}

    void UploadToGfxDevice() override {}

    virtual void InitVideoMemory(int32_t width, int32_t height);
    virtual void ReleaseVideoMemory();

    virtual uint32_t* GetImageBuffer() { return m_ImageBuffer; }

    virtual void UpdateFrame() = 0;

    virtual void Play() { m_IsPlaying = true; }

    virtual void Pause() { m_IsPlaying = false; }

    virtual void Stop() { m_IsPlaying = false; }

    virtual bool IsPlaying() const { return m_IsPlaying; }

    virtual void NotifyFirst() {}

    virtual void NotifySecond() {}

    virtual int32_t GetVideoRotationAngle() const { return 0; }

    virtual bool IsVerticallyFlipped() const { return false; }

    // 5 (ARGB32).
    virtual int32_t GetBufferTextureFormat() const { return 5; }

    int32_t GetPaddedWidth() const { return m_PaddedWidth; }

    int32_t GetPaddedHeight() const { return m_PaddedHeight; }

    int32_t GetImageBufferWidth() const { return m_ImageBufferWidth; }

    int32_t GetImageBufferHeight() const { return m_ImageBufferHeight; }

    bool DidUpdateThisFrame() const { return m_DidUpdateThisFrame; }

    // The module hooks' walks over every live video texture, in creation order.
    static void UpdateVideoTextures();
    static void PauseVideoTextures();
    static void StopVideoTextures();
    static void NotifyVideoTexturesFirst();
    static void NotifyVideoTexturesSecond();
    static const std::vector<BaseVideoTexture*>& GetVideoTextureList();

protected:
    ~BaseVideoTexture() override;

    void FreeImageBuffer();
    void UploadImage(const uint32_t* pixels);

    int32_t m_VideoWidth = 16;
    int32_t m_VideoHeight = 16;
    int32_t m_PaddedWidth = 16;
    int32_t m_PaddedHeight = 16;
    uint32_t* m_ImageBuffer = nullptr;
    // Where the block behind m_ImageBuffer starts: the padded buffer begins one row in.
    void* m_ImageBufferBlock = nullptr;
    int32_t m_ImageBufferWidth = 0;
    int32_t m_ImageBufferHeight = 0;
    bool m_IsPlaying = false;
    bool m_DidUpdateThisFrame = false;
    bool m_UsesImageBuffer = true;
};

// A video texture fed by a named camera device.
class BaseWebCamTexture : public BaseVideoTexture
{
public:
    using BaseVideoTexture::BaseVideoTexture;

    void SetDevice(const std::string& name) { m_DeviceName = name; }

    const std::string& GetDevice() const { return m_DeviceName; }

protected:
    ~BaseWebCamTexture() override;

    std::string m_DeviceName;
};

// One entry of the camera device list: the layout of the script-side device record.
struct WebCamDeviceRecord
{
    std::string name;
    int32_t isFrontFacing = 0;
};

// The texture of a device camera. Frames arrive as native GPU textures on the camera layer's thread;
// the main thread takes them in UpdateFrame and copies one into the CPU buffer on request.
class WebCamTexture : public BaseWebCamTexture
{
public:
    static constexpr int32_t kClassID = 158;

    // What the camera thread shares with the main thread.
    struct CaptureRecord
    {
        CameraCaptureController* controller = nullptr;
        std::atomic<uint64_t> nativeTexture{0};
        TextureID textureID = 0;
        std::atomic<bool> newFrame{false};
        std::atomic<bool> frameRead{false};
    };

    explicit WebCamTexture(MemLabelIdentifier label, int32_t mode = 0);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    uint32_t* GetImageBuffer() override;
    void UpdateFrame() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    int32_t GetVideoRotationAngle() const override;
    bool IsVerticallyFlipped() const override;

    // 14 (BGRA32).
    int32_t GetBufferTextureFormat() const override { return 14; }

    bool IsCapturing() const { return m_IsCapturing; }

    void SetRequestedSize(int32_t width, int32_t height, float fps)
    {
        m_RequestedWidth = width;
        m_RequestedHeight = height;
        m_RequestedFPS = fps;
    }

    // The camera devices, duplicate names told apart by a counter.
    static const std::vector<WebCamDeviceRecord>& EnumerateDevices();
    int32_t FindDevice();
    void StartCapture();
    // Called by the camera layer for every frame, on its own thread.
    static void OnCaptureFrame(uint64_t nativeTexture, void* captureRecord);

protected:
    ~WebCamTexture() override;

private:
    void ReleaseCapture();

    int32_t m_RequestedWidth = 0;
    int32_t m_RequestedHeight = 0;
    float m_RequestedFPS = 0.0f;
    bool m_IsCapturing = false;
    std::unique_ptr<CaptureRecord> m_Capture;
};

// The concrete video texture's class; registered, with the audio module's video hooks, when the
// texture classes load.
void RegisterVideoTextureClasses();
