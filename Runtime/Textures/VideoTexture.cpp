/*
 * Runs the video textures and implements the webcam texture on top of a replaceable camera layer.
 * Each video texture enters a shared list when constructed, and static functions walk that list to
 * update, pause, stop or notify them; hooks set during static initialization let other modules
 * call these. For a webcam, Play opens and starts a capture, the camera reports frames through
 * OnCaptureFrame into atomics of the capture record, UpdateFrame binds the frame's native texture
 * to the texture's id, and GetImageBuffer copies pixels to memory when asked. The record must
 * outlive the capture, so the camera is stopped before the record is freed.
 */
#include "Runtime/Textures/VideoTexture.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Modules/VideoTextureHooks.h"
#include "Runtime/Textures/CameraCapture.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
// Plain pointers that own nothing: the constructor adds an entry, and both CleanupBeforeDelete and
// the destructor take it out. Being a function-local static, the list exists as soon as it is
// first used, whatever the order of static initialization.
std::vector<BaseVideoTexture*>& VideoTextureList()
{
    static std::vector<BaseVideoTexture*> list;
    return list;
}

// 640 gives 1024, 512 stays 512, and 0 or a negative value gives 1. Growth ends at 2^30, because
// another shift would overflow; for a larger value the result is therefore smaller than the value,
// which InitVideoMemory tests for.
int32_t NextPowerOfTwoAtLeast(int32_t value)
{
    int32_t result = 1;
    while (result < value && result < (1 << 30))
    {
        result <<= 1;
    }
    return result;
}

// The camera layer of a machine without cameras.
class NoCameraLayer final : public CameraCaptureLayer
{
public:
    std::vector<CameraDeviceDescription> EnumerateDevices() override { return {}; }

    // Null is the answer for a camera that could not be opened; StartCapture then cleans up
    // through Stop.
    CameraCaptureController* InitCapture(int32_t, int32_t, int32_t, int32_t, void*) override { return nullptr; }

    void Start(CameraCaptureController*) override {}

    void Pause(CameraCaptureController*) override {}

    void Stop(CameraCaptureController*) override {}

    // A size of 0 x 0 makes GetImageBuffer return before it allocates or reads.
    void GetCaptureSize(CameraCaptureController*, int32_t& width, int32_t& height) override
    {
        width = 0;
        height = 0;
    }

    void ReadToMemory(CameraCaptureController*, void*, int32_t, int32_t) override {}

    int32_t GetVideoRotationDeg(CameraCaptureController*) override { return 0; }

    bool IsVerticallyFlipped(CameraCaptureController*, uint64_t) override { return false; }
};

// Null selects the cameraless layer. The pointer is not owned here, so a layer has to stay alive
// for as long as it is set.
CameraCaptureLayer* g_CameraLayer = nullptr;

// Refilled by each WebCamTexture::EnumerateDevices call, which returns a reference to it.
std::vector<WebCamDeviceRecord>& DeviceList()
{
    static std::vector<WebCamDeviceRecord> devices;
    return devices;
}

// The device is tested for first, so the renderer is asked for only when there is one.
bool IsMetal()
{
    return HasGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererMetal;
}
} // namespace

// Gives a usable layer in every case, so callers need no null test.
CameraCaptureLayer& GetCameraCaptureLayer()
{
    static NoCameraLayer none;
    return g_CameraLayer != nullptr ? *g_CameraLayer : none;
}

// Controllers are handed to whichever layer is current at the time of the call. Change the layer
// while no capture is open, or a controller reaches a layer that did not create it.
void SetCameraCaptureLayer(CameraCaptureLayer* layer)
{
    g_CameraLayer = layer;
}

// Calls back once per device before returning. The name pointer belongs to a temporary list, so a
// receiver that needs it later must copy it. Names are passed as the layer gives them, without the
// numbers that WebCamTexture::EnumerateDevices adds to repeated ones.
void VorlaCameraCaptureEnumDevices(void* userData,
                                   void (*callback)(void* userData, const char* name, int isFrontFacing))
{
    for (const CameraDeviceDescription& device : GetCameraCaptureLayer().EnumerateDevices())
    {
        callback(userData, device.name.c_str(), device.isFrontFacing ? 1 : 0);
    }
}

CameraCaptureController* VorlaCameraCaptureInit(int32_t deviceIndex, int32_t width, int32_t height, int32_t fps,
                                                void* userData)
{
    // A rate of 0 or less is answered with null without asking the layer.
    if (fps <= 0)
    {
        return nullptr;
    }
    return GetCameraCaptureLayer().InitCapture(deviceIndex, width, height, fps, userData);
}

void VorlaCameraCaptureStart(CameraCaptureController* controller)
{
    GetCameraCaptureLayer().Start(controller);
}

void VorlaCameraCapturePause(CameraCaptureController* controller)
{
    GetCameraCaptureLayer().Pause(controller);
}

void VorlaCameraCaptureStop(CameraCaptureController* controller)
{
    GetCameraCaptureLayer().Stop(controller);
}

void VorlaCameraCaptureSize(CameraCaptureController* controller, uint32_t* width, uint32_t* height)
{
    // The layer writes signed values and the caller expects unsigned ones, hence the locals. They
    // start at 0, so a layer that writes nothing reports an empty size.
    int32_t w = 0;
    int32_t h = 0;
    GetCameraCaptureLayer().GetCaptureSize(controller, w, h);
    *width = uint32_t(w);
    *height = uint32_t(h);
}

// The destination must have room for the whole frame; GetImageBuffer provides width x height
// pixels of 4 bytes.
void VorlaCameraCaptureReadToMemory(CameraCaptureController* controller, void* destination, int32_t width,
                                    int32_t height)
{
    GetCameraCaptureLayer().ReadToMemory(controller, destination, width, height);
}

int32_t VorlaCameraCaptureVideoRotationDeg(CameraCaptureController* controller)
{
    return GetCameraCaptureLayer().GetVideoRotationDeg(controller);
}

// Orientations 1 and 2 give the same angle for both cameras. For 3 and 4 the front camera is half
// a turn from the back one: orientation 3 gives 180 in front and 0 at the back, orientation 4 the
// reverse. Other values give 0.
int32_t CameraVideoRotationForOrientation(int32_t orientation, bool isFrontFacing)
{
    switch (orientation)
    {
        case 1:
            return 90;
        case 2:
            return 270;
        case 3:
            return isFrontFacing ? 180 : 0;
        case 4:
            return isFrontFacing ? 0 : 180;
        default:
            return 0;
    }
}

BaseVideoTexture::BaseVideoTexture(MemLabelIdentifier label, int32_t mode)
    : Texture(label, mode)
{
    VideoTextureList().push_back(this);
}

BaseVideoTexture::~BaseVideoTexture()
{
    // A texture deleted without its clean-up must not stay in the list.
    std::vector<BaseVideoTexture*>& list = VideoTextureList();
    // After CleanupBeforeDelete the entry is already gone, and the erase then changes nothing.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    FreeImageBuffer();
}

// Drops the device texture and the list entry ahead of the base clean-up. The image buffer stays
// until the destructor. The device test covers a clean-up that runs with no graphics device.
void BaseVideoTexture::CleanupBeforeDelete()
{
    if (HasGfxDevice())
    {
        GetGfxDevice().DeleteTexture(m_TextureID);
    }
    std::vector<BaseVideoTexture*>& list = VideoTextureList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    Texture::CleanupBeforeDelete();
}

// Frees by the block's address, because after InitVideoMemory m_ImageBuffer points one row into
// the block. Both pointers become null, so a second call does nothing. The size fields keep their
// values.
void BaseVideoTexture::FreeImageBuffer()
{
    if (m_ImageBufferBlock != nullptr)
    {
        VORLA_FREE(GetMemoryLabel(), m_ImageBufferBlock);
    }
    m_ImageBufferBlock = nullptr;
    m_ImageBuffer = nullptr;
}

// Gives up the pixels in main memory; the device texture is left as it is.
void BaseVideoTexture::ReleaseVideoMemory()
{
    FreeImageBuffer();
}

// Replaces the device texture under the same id. The pixels must cover the padded size, not just
// the picture: 1024 x 512 reads 2097152 bytes. That count is a 32-bit product, which
// InitVideoMemory keeps in range before it calls this.
void BaseVideoTexture::UploadImage(const uint32_t* pixels)
{
    GfxDevice& device = GetGfxDevice();
    device.DeleteTexture(m_TextureID);
    device.UploadTexture2D(m_TextureID, 2, pixels, m_PaddedWidth * m_PaddedHeight * 4, m_PaddedWidth, m_PaddedHeight,
                           GetBufferTextureFormat(), 1, 3, 0, GetActiveTextureColorSpace());
    RegisterTextureForID(m_TextureID, this);
    m_DidUpdateThisFrame = true;
}

// Sets up the sizes and, if the texture uses one, the image buffer. A 640 x 480 video on a device
// limited to powers of two gets a padded size of 1024 x 512 and a buffer of 641 x 481; where any
// size is allowed, all of them are 640 x 480. On a failed size check it returns without a buffer
// or an upload, with the new sizes already stored.
void BaseVideoTexture::InitVideoMemory(int32_t width, int32_t height)
{
    // A buffer of the old size must not be handed out under the new one.
    FreeImageBuffer();
    m_VideoWidth = width;
    m_VideoHeight = height;
    const bool anySize = GetGraphicsCaps().npotTextureLevel == 2;
    m_PaddedWidth = anySize ? width : NextPowerOfTwoAtLeast(width);
    m_PaddedHeight = anySize ? height : NextPowerOfTwoAtLeast(height);
    // One column more than the picture, but no wider than the padded image. The comparison with
    // the maximum keeps width + 1 from overflowing.
    m_ImageBufferWidth =
        width < std::numeric_limits<int32_t>::max() ? std::min(width + 1, m_PaddedWidth) : m_PaddedWidth;
    m_ImageBufferHeight =
        height < std::numeric_limits<int32_t>::max() ? std::min(height + 1, m_PaddedHeight) : m_PaddedHeight;

    if (m_UsesImageBuffer)
    {
        if (m_ImageBufferHeight == std::numeric_limits<int32_t>::max())
        {
            ErrorString("integer overflow in addition");
            return;
        }
        // The buffer and the padded image, which is uploaded whole, both have 32-bit byte counts.
        const int64_t limit = std::numeric_limits<int32_t>::max() / 4;
        // Counts one row more than the buffer height, in 64 bits: 641 x 482 gives 308962 pixels.
        // The limit is 536870911 pixels, beyond which 4 bytes each no longer fit a signed 32-bit
        // count.
        const int64_t pixels = int64_t(m_ImageBufferWidth) * (int64_t(m_ImageBufferHeight) + 1);
        const int64_t paddedPixels = int64_t(m_PaddedWidth) * int64_t(m_PaddedHeight);
        // The padded size is below the asked one when NextPowerOfTwoAtLeast stopped at 2^30.
        if (m_ImageBufferWidth < 0 || m_ImageBufferHeight < 0 || pixels > limit || paddedPixels > limit ||
            m_PaddedWidth < width || m_PaddedHeight < height)
        {
            ErrorString("integer overflow in multiplication");
            return;
        }
        m_ImageBufferBlock = VORLA_MALLOC_ALIGNED(GetMemoryLabel(), size_t(pixels) * 4, 16);
        // The extra row lies in front of the picture, so for a width of 641 the picture starts 641
        // pixels into the block. The fill below starts at the picture and leaves that row unset.
        m_ImageBuffer = static_cast<uint32_t*>(m_ImageBufferBlock) + m_ImageBufferWidth;
        std::fill_n(m_ImageBuffer, size_t(m_ImageBufferWidth) * size_t(m_ImageBufferHeight), 255u);

        // The upload reads the whole padded image, which a 641 x 481 buffer cannot supply for 1024
        // x 512. A temporary image with the same fill value is sent instead.
        if (m_ImageBufferWidth != m_PaddedWidth || m_ImageBufferHeight != m_PaddedHeight)
        {
            const size_t count = size_t(m_PaddedWidth) * size_t(m_PaddedHeight);
            std::vector<uint32_t> padded(count, 255u);
            UploadImage(padded.data());
        }
        else
        {
            UploadImage(m_ImageBuffer);
        }
    }

    const int32_t colorSpace = GetActiveTextureColorSpace();
    GetGfxDevice().SetTextureParams(m_TextureID, 2, 1, 1, 1, false, colorSpace);
    // The picture covers only part of the padded texture: 640 of 1024 gives a scale of 0.625 and
    // 480 of 512 gives 0.9375. The scale is set before the notification that announces it.
    SetUVScale(float(m_VideoWidth) / float(m_PaddedWidth), float(m_VideoHeight) / float(m_PaddedHeight));
    NotifyTexEnvsOfUVScale();
}

bool BaseVideoTexture::ExtractImage(PixelBufferRef& destination, int32_t) const
{
    // After a camera frame of a new size the picture may outgrow the buffer until it is next read.
    if (m_ImageBuffer == nullptr || m_VideoWidth <= 0 || m_VideoHeight <= 0 || m_VideoWidth > m_ImageBufferWidth ||
        m_VideoHeight > m_ImageBufferHeight)
    {
        return false;
    }
    // The row length comes from the buffer, not the picture: 641 x 4 = 2564 bytes for a picture
    // 640 wide. Using the picture's width would shift each row against the one before.
    const PixelBufferRef source(m_VideoWidth, m_VideoHeight, m_ImageBufferWidth * 4,
                                TextureFormat(GetBufferTextureFormat()), m_ImageBuffer);
    PixelBufferRef::BlitImage(destination, source, 2);
    return true;
}

// This is the live list, which changes when a video texture is created or destroyed; the walks
// below take a copy for that reason.
const std::vector<BaseVideoTexture*>& BaseVideoTexture::GetVideoTextureList()
{
    return VideoTextureList();
}

void BaseVideoTexture::UpdateVideoTextures()
{
    // A texture's frame step may create or destroy others: walk a copy.
    const std::vector<BaseVideoTexture*> list = VideoTextureList();
    for (BaseVideoTexture* texture : list)
    {
        // Cleared for paused and stopped textures as well, so a mark set by an upload or a frame
        // lasts no longer than the next pass.
        texture->m_DidUpdateThisFrame = false;
        if (texture->m_IsPlaying)
        {
            texture->UpdateFrame();
        }
    }
}

void BaseVideoTexture::PauseVideoTextures()
{
    const std::vector<BaseVideoTexture*> list = VideoTextureList();
    for (BaseVideoTexture* texture : list)
    {
        texture->Pause();
    }
}

// Stops each texture before its device texture is unloaded and uploaded again, so a webcam's
// capture is already closed when the texture it fed is replaced.
void BaseVideoTexture::StopVideoTextures()
{
    const std::vector<BaseVideoTexture*> list = VideoTextureList();
    for (BaseVideoTexture* texture : list)
    {
        texture->Stop();
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
}

void BaseVideoTexture::NotifyVideoTexturesFirst()
{
    const std::vector<BaseVideoTexture*> list = VideoTextureList();
    for (BaseVideoTexture* texture : list)
    {
        texture->NotifyFirst();
    }
}

void BaseVideoTexture::NotifyVideoTexturesSecond()
{
    const std::vector<BaseVideoTexture*> list = VideoTextureList();
    for (BaseVideoTexture* texture : list)
    {
        texture->NotifySecond();
    }
}

BaseWebCamTexture::~BaseWebCamTexture() = default;

WebCamTexture::WebCamTexture(MemLabelIdentifier label, int32_t mode)
    : BaseWebCamTexture(label, mode)
{
}

WebCamTexture::~WebCamTexture()
{
    ReleaseCapture();
}

// Stops the camera before freeing the record: the layer got the record's address in InitCapture,
// and OnCaptureFrame writes through it. Calling this again with no capture changes nothing but the
// flag.
void WebCamTexture::ReleaseCapture()
{
    if (m_Capture != nullptr)
    {
        if (m_Capture->controller != nullptr)
        {
            GetCameraCaptureLayer().Stop(m_Capture->controller);
        }
        m_Capture.reset();
    }
    m_IsCapturing = false;
}

// Lists the cameras under distinct names, in the layer's order; a position in this list is the
// device index that FindDevice gives to InitCapture, so entries must not be skipped or sorted. The
// returned reference is refilled by the next call.
const std::vector<WebCamDeviceRecord>& WebCamTexture::EnumerateDevices()
{
    std::vector<WebCamDeviceRecord>& devices = DeviceList();
    devices.clear();
    for (const CameraDeviceDescription& device : GetCameraCaptureLayer().EnumerateDevices())
    {
        // Each try is built afresh from the name, so the third camera of one name is "Name 2".
        std::string name = device.name;
        int32_t counter = 0;
        auto taken = [&devices](const std::string& candidate)
        {
            return std::any_of(devices.begin(), devices.end(),
                               [&candidate](const WebCamDeviceRecord& record) { return record.name == candidate; });
        };
        // Numbers already used by a real name are passed over: cameras "Cam 1", "Cam" and "Cam"
        // end up as "Cam 1", "Cam" and "Cam 2".
        while (taken(name))
        {
            ++counter;
            name = device.name + " " + std::to_string(counter);
        }
        devices.push_back(WebCamDeviceRecord{name, device.isFrontFacing ? 1 : 0});
    }
    return devices;
}

// Enumerates anew, so the index fits the cameras present now. A set name must equal a listed one
// exactly, added number included; an empty name takes the first camera. On failure it logs an
// error and returns -1.
int32_t WebCamTexture::FindDevice()
{
    const std::vector<WebCamDeviceRecord>& devices = EnumerateDevices();
    if (!m_DeviceName.empty())
    {
        for (size_t index = 0; index < devices.size(); ++index)
        {
            if (devices[index].name == m_DeviceName)
            {
                return int32_t(index);
            }
        }
        ErrorString(("Cannot find webcam device " + m_DeviceName + ".").c_str());
        return -1;
    }
    if (!devices.empty())
    {
        return 0;
    }
    // clang-format off
    ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by other applications (like Skype).");
    // clang-format on
    return -1;
}

void WebCamTexture::StartCapture()
{
    m_UsesImageBuffer = false;
    const int32_t device = FindDevice();
    if (device == -1)
    {
        return;
    }
    // Made before InitCapture because its address goes to the layer as the user data that comes
    // back with the frames.
    m_Capture = std::make_unique<CaptureRecord>();
    m_Capture->textureID = m_TextureID;
    m_Capture->controller = GetCameraCaptureLayer().InitCapture(device, m_RequestedWidth, m_RequestedHeight,
                                                                int32_t(m_RequestedFPS), m_Capture.get());
    m_IsCapturing = m_Capture->controller != nullptr;
    if (!m_IsCapturing)
    {
        // Frees the record of the failed attempt. After this function a record exists exactly when
        // m_IsCapturing is set, and its controller is not null; Play and GetVideoRotationAngle
        // depend on that.
        Stop();
    }
}

// A capture that is still open, for instance after Pause, is started again with the same
// controller; otherwise a new one is opened first.
void WebCamTexture::Play()
{
    if (m_IsCapturing)
    {
        GetCameraCaptureLayer().Start(m_Capture->controller);
    }
    else
    {
        StartCapture();
        if (m_IsCapturing)
        {
            GetCameraCaptureLayer().Start(m_Capture->controller);
        }
    }
    // Set even if no capture could be opened; UpdateFrame then returns at its first test.
    m_IsPlaying = true;
}

// Keeps the capture and its record, unlike Stop, so Play can go on without looking for the device
// again.
void WebCamTexture::Pause()
{
    if (m_IsCapturing)
    {
        GetCameraCaptureLayer().Pause(m_Capture->controller);
    }
    m_IsPlaying = false;
}

void WebCamTexture::Stop()
{
    ReleaseCapture();
    FreeImageBuffer();
    m_IsPlaying = false;
}

void WebCamTexture::OnCaptureFrame(uint64_t nativeTexture, void* captureRecord)
{
    // Only the record is touched here: the device's texture map belongs to the main thread, which
    // registers the frame's texture when it takes the frame.
    CaptureRecord* record = static_cast<CaptureRecord*>(captureRecord);
    record->nativeTexture.store(nativeTexture, std::memory_order_relaxed);
    record->frameRead.store(false, std::memory_order_relaxed);
    // Stored last and with release order: once UpdateFrame sees the flag through its acquire load,
    // it also sees the native texture written above.
    record->newFrame.store(true, std::memory_order_release);
}

void WebCamTexture::UpdateFrame()
{
    if (!m_IsCapturing || m_Capture == nullptr || !m_Capture->newFrame.load(std::memory_order_acquire))
    {
        return;
    }
    // Asked for with each new frame, since the camera's size can change while it runs.
    GetCameraCaptureLayer().GetCaptureSize(m_Capture->controller, m_VideoWidth, m_VideoHeight);
    // The buffer's sizes describe the buffer: they follow the camera only while there is none.
    if (m_ImageBuffer == nullptr && (m_ImageBufferWidth == 0 || m_ImageBufferHeight == 0))
    {
        m_ImageBufferWidth = m_PaddedWidth = m_VideoWidth;
        m_ImageBufferHeight = m_PaddedHeight = m_VideoHeight;
    }
    if (HasGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        // Binds the camera's own texture to this texture's id, so showing a frame needs no copy
        // through main memory.
        device.RegisterNativeTexture(m_TextureID, m_Capture->nativeTexture.load(std::memory_order_relaxed));
        if (!IsMetal())
        {
            device.SetTexture(2, 0, 0, m_TextureID, 2, std::numeric_limits<float>::infinity());
            device.SetTextureParams(m_TextureID, 2, 1, 1, 1, false, 0);
        }
    }
    m_DidUpdateThisFrame = true;
    // Until OnCaptureFrame sets it again, further calls return early and the texture is not marked
    // as updated.
    m_Capture->newFrame.store(false, std::memory_order_relaxed);
}

// Copies the camera frame to main memory on demand, at most once per reported frame: while
// frameRead is set, the buffer is returned as it is. Without a capture the result is whatever
// buffer exists, which is null after Stop.
uint32_t* WebCamTexture::GetImageBuffer()
{
    if (m_Capture == nullptr || m_Capture->frameRead.load(std::memory_order_acquire))
    {
        return m_ImageBuffer;
    }
    CameraCaptureLayer& layer = GetCameraCaptureLayer();
    layer.GetCaptureSize(m_Capture->controller, m_VideoWidth, m_VideoHeight);
    // The limit of 2^28 pixels is 1 GiB at 4 bytes each, and the product is taken in 64 bits. On
    // refusal frameRead stays unset, so the next call tries again.
    if (m_VideoWidth <= 0 || m_VideoHeight <= 0 || int64_t(m_VideoWidth) * m_VideoHeight > (int64_t(1) << 28))
    {
        return m_ImageBuffer;
    }
    // The camera writes a whole frame: a buffer made for another size (the video memory's is
    // sized by the picture, not by its padding) is replaced.
    if (m_ImageBuffer == nullptr || m_ImageBufferWidth != m_VideoWidth || m_ImageBufferHeight != m_VideoHeight ||
        m_PaddedWidth != m_VideoWidth || m_PaddedHeight != m_VideoHeight)
    {
        // Buffer and padded sizes follow the frame together with the new allocation, because
        // ExtractImage takes its row length from m_ImageBufferWidth. Here the picture starts at
        // the block itself, with no extra row in front.
        m_ImageBufferWidth = m_PaddedWidth = m_VideoWidth;
        m_ImageBufferHeight = m_PaddedHeight = m_VideoHeight;
        FreeImageBuffer();
        m_ImageBufferBlock = VORLA_MALLOC(GetMemoryLabel(), size_t(m_VideoWidth) * size_t(m_VideoHeight) * 4);
        m_ImageBuffer = static_cast<uint32_t*>(m_ImageBufferBlock);
    }
    VorlaCameraCaptureReadToMemory(m_Capture->controller, m_ImageBuffer, m_VideoWidth, m_VideoHeight);
    // Set after the copy, so the early return above hands out a buffer that has been filled.
    m_Capture->frameRead.store(true, std::memory_order_release);
    return m_ImageBuffer;
}

int32_t WebCamTexture::GetVideoRotationAngle() const
{
    return m_Capture != nullptr ? VorlaCameraCaptureVideoRotationDeg(m_Capture->controller) : 0;
}

bool WebCamTexture::IsVerticallyFlipped() const
{
    // The layer is asked about the latest reported frame's texture, so the answer can differ from
    // frame to frame.
    return m_Capture != nullptr && GetCameraCaptureLayer().IsVerticallyFlipped(
                                       m_Capture->controller, m_Capture->nativeTexture.load(std::memory_order_acquire));
}

void RegisterVideoTextureClasses()
{
    RegisterClassImplementation(
        WebCamTexture::kClassID,
        ClassImplementation{&ProduceObject<WebCamTexture>, int32_t(sizeof(WebCamTexture)), nullptr, nullptr, nullptr});
}

namespace
{
// The initializer runs for its side effects during static initialization, so the class table and
// the hook table must be usable that early. The value itself is not read here.
const bool g_VideoTexturesRegistered = []
{
    RegisterVideoTextureClasses();
    VideoTextureHooks& hooks = GetVideoTextureHooks();
    hooks.update = &BaseVideoTexture::UpdateVideoTextures;
    hooks.pause = &BaseVideoTexture::PauseVideoTextures;
    hooks.stop = &BaseVideoTexture::StopVideoTextures;
    hooks.notifyFirst = &BaseVideoTexture::NotifyVideoTexturesFirst;
    hooks.notifySecond = &BaseVideoTexture::NotifyVideoTexturesSecond;
    return true;
}();
} // namespace
