// Camera frames and video sizes from arbitrary bytes, through a camera texture on the recording
// device.
//
// Input: a series of operations, one byte each, followed by its arguments: 0 sizes the video memory
// (two sizes below 100, or with bit 3 of the operation byte a size from a table of extremes), 1 has the
// camera deliver a frame of two 8-bit sizes, 2 runs the frame step, 3 reads the image buffer, 4
// extracts the picture into an image of two 8-bit sizes, 5 plays, 6 pauses, 7 stops. Every copy
// must stay inside the buffers: the camera writes exactly the capture size, and a buffer the
// texture hands out must hold the picture it reports.
#include "FuzzInput.h"
#include "FuzzRecordStream.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Textures/CameraCapture.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/VideoTexture.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
class FuzzCamera final : public CameraCaptureLayer
{
public:
    int32_t width = 0;
    int32_t height = 0;
    void* record = nullptr;
    bool open = false;

    std::vector<CameraDeviceDescription> EnumerateDevices() override { return {{"Camera", false}, {"Camera", true}}; }

    CameraCaptureController* InitCapture(int32_t, int32_t, int32_t, int32_t, void* userData) override
    {
        record = userData;
        open = true;
        return reinterpret_cast<CameraCaptureController*>(this);
    }

    void Start(CameraCaptureController*) override {}

    void Pause(CameraCaptureController*) override {}

    void Stop(CameraCaptureController*) override
    {
        open = false;
        record = nullptr;
    }

    void GetCaptureSize(CameraCaptureController*, int32_t& w, int32_t& h) override
    {
        w = width;
        h = height;
    }

    void ReadToMemory(CameraCaptureController*, void* destination, int32_t w, int32_t h) override
    {
        if (w != width || h != height)
        {
            std::abort();
        }
        std::memset(destination, 0x5A, size_t(w) * size_t(h) * 4);
    }

    int32_t GetVideoRotationDeg(CameraCaptureController*) override { return 0; }

    bool IsVerticallyFlipped(CameraCaptureController*, uint64_t) override { return false; }
};

FuzzCamera g_Camera;

const int32_t kExtremeSizes[] = {0, 1, -1, INT_MIN, INT_MAX, INT_MAX - 1, 65536, 46341};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    // Without recording: the call log would grow over the whole run.
    auto* device = new TestGfxDevice();
    device->SetCallLogging(false);
    SetGfxDevice(device);
    SetCameraCaptureLayer(&g_Camera);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    auto* texture = NewFuzzRecordObject<WebCamTexture>(kMemWebCam);
    texture->SetDevice((size & 1) != 0 ? "Camera 1" : "");
    size_t remaining = 0;
    for (int32_t step = 0; step < 64 && (input.Rest(remaining), remaining > 0); ++step)
    {
        const uint32_t operation = input.Read(1);
        switch (operation & 7)
        {
            case 0:
                if ((operation & 8) != 0)
                {
                    const int32_t width = kExtremeSizes[input.Read(1) % std::size(kExtremeSizes)];
                    const int32_t height = kExtremeSizes[input.Read(1) % std::size(kExtremeSizes)];
                    // Sizes whose buffer fits are kept small enough to allocate.
                    if (int64_t(width) * int64_t(height) > (int64_t(1) << 20) && width < 65536 && height < 65536)
                    {
                        break;
                    }
                    texture->InitVideoMemory(width, height);
                }
                else
                {
                    // The harness's cap, not the engine's: below 100 a side pads to at most 128, so the
                    // buffer, the padded upload and the device's copy stay small allocations; at 300
                    // each padded to 512 x 512 and an input spent most of its time zeroing megabytes.
                    // Camera frames of up to 255 still come larger than the video memory.
                    texture->InitVideoMemory(int32_t(input.Read(2) % 100), int32_t(input.Read(2) % 100));
                }
                break;
            case 1:
                g_Camera.width = int32_t(input.Read(2) & 0xFF);
                g_Camera.height = int32_t(input.Read(2) & 0xFF);
                if (g_Camera.record != nullptr)
                {
                    WebCamTexture::OnCaptureFrame(input.Read(1), g_Camera.record);
                }
                break;
            case 2:
                BaseVideoTexture::UpdateVideoTextures();
                break;
            case 3:
                if (const uint32_t* buffer = texture->GetImageBuffer())
                {
                    // The whole buffer the texture reports must be readable.
                    uint32_t sum = 0;
                    const size_t count =
                        size_t(texture->GetImageBufferWidth()) * size_t(texture->GetImageBufferHeight());
                    for (size_t pixel = 0; pixel < count; pixel += 97)
                    {
                        sum += buffer[pixel];
                    }
                    if (count > 0)
                    {
                        sum += buffer[count - 1];
                    }
                    // Keeps the reads from being dropped as unused.
                    asm volatile("" : : "r"(sum) : "memory");
                }
                break;
            case 4:
            {
                const int32_t width = int32_t(input.Read(1)) + 1;
                const int32_t height = int32_t(input.Read(1)) + 1;
                std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
                PixelBufferRef destination(width, height, width * 4, TextureFormat::BGRA32, pixels.data());
                texture->ExtractImage(destination, 0);
                break;
            }
            case 5:
                texture->Play();
                break;
            case 6:
                texture->Pause();
                break;
            default:
                texture->Stop();
                break;
        }
    }
    DeleteObjectNow(texture);
    if (g_Camera.open)
    {
        std::abort();
    }
    return 0;
}
