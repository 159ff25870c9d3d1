/*
 * Adapts the camera texture's interface to capture controllers. InitCapture turns a device index
 * into a controller the caller holds as a raw pointer, and Stop is the call that frees it. Start,
 * Pause and the queries in between accept null, so a failed InitCapture needs no special handling
 * by the caller.
 */
#include "Classes/Vorla/CameraCaptureLayer.h"

#include "Classes/Vorla/CVTextureCache.h"
#include "Classes/Vorla/CameraCaptureController.h"
#include "Classes/VorlaAppControllerViewHandling.h"
#include "Platform/Media/PixelBuffer.h"

#include <cstring>
#include <vector>

// A device's place in this list is the index InitCapture expects. Both ask the kit anew, so an
// index holds only while the kit's device list stays the same.
std::vector<CameraDeviceDescription> ShellCameraCaptureLayer::EnumerateDevices()
{
    std::vector<CameraDeviceDescription> devices;
    for (const std::shared_ptr<VorlaKit::CaptureDevice>& device : VorlaKit::CaptureDevicesWithMediaTypeVideo())
    {
        devices.push_back({device->GetLocalizedName(), device->IsFrontFacing()});
    }
    return devices;
}

CameraCaptureController* ShellCameraCaptureLayer::InitCapture(int32_t deviceIndex, int32_t width, int32_t height,
                                                              int32_t fps, void* userData)
{
    // A rate of 0 or below would make a frame duration with a timescale of 0.
    if (fps <= 0)
    {
        return nullptr;
    }
    const std::vector<std::shared_ptr<VorlaKit::CaptureDevice>> devices = VorlaKit::CaptureDevicesWithMediaTypeVideo();
    if (deviceIndex < 0 || size_t(deviceIndex) >= devices.size())
    {
        return nullptr;
    }
    // The unique_ptr frees the controller if initCapture fails; release then hands ownership to
    // the caller.
    auto controller = std::make_unique<CameraCaptureController>();
    if (!controller->initCapture(devices[size_t(deviceIndex)], width, height, float(fps)))
    {
        return nullptr;
    }
    // Set before the controller is handed out and can be started, so the first frame already
    // carries it.
    controller->setUserData(userData);
    return controller.release();
}

void ShellCameraCaptureLayer::Start(CameraCaptureController* controller)
{
    if (controller != nullptr)
    {
        controller->start();
    }
}

void ShellCameraCaptureLayer::Pause(CameraCaptureController* controller)
{
    if (controller != nullptr)
    {
        controller->pause();
    }
}

void ShellCameraCaptureLayer::Stop(CameraCaptureController* controller)
{
    if (controller != nullptr)
    {
        controller->stop();
        // The pointer is dead after this call, so the caller must drop it.
        delete controller;
    }
}

void ShellCameraCaptureLayer::GetCaptureSize(CameraCaptureController* controller, int32_t& width, int32_t& height)
{
    // Both sizes are 0 until the first frame arrives, which lets a caller tell that no picture is
    // there yet.
    width = controller != nullptr ? int32_t(controller->width()) : 0;
    height = controller != nullptr ? int32_t(controller->height()) : 0;
}

// Copies the current frame bottom row first. The destination must hold width * height * 4 bytes.
void ShellCameraCaptureLayer::ReadToMemory(CameraCaptureController* controller, void* destination, int32_t width,
                                           int32_t height)
{
    if (controller == nullptr || destination == nullptr)
    {
        return;
    }
    const VorlaKit::PixelBuffer* buffer =
        static_cast<const VorlaKit::PixelBuffer*>(controller->videoSampling().cvImageBuffer);
    // Another size than the current frame's is the caller's mistake: nothing is copied, rather than
    // reading past the frame.
    if (buffer == nullptr || width != buffer->GetWidth() || height != buffer->GetHeight())
    {
        return;
    }
    const std::vector<uint8_t> block(buffer->GetBaseAddress(), buffer->GetBaseAddress() + buffer->GetDataSize());
    const size_t rowBytes = size_t(width) * 4;
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int32_t row = 0; row < height; ++row)
    {
        // With height 3, output row 0 comes from source row 2 and row 2 from row 0. The source
        // steps by its own bytes per row, which may include padding, while the output is tightly
        // packed.
        std::memcpy(out + size_t(row) * rowBytes, block.data() + size_t(height - 1 - row) * buffer->GetBytesPerRow(),
                    rowBytes);
    }
}

int32_t ShellCameraCaptureLayer::GetVideoRotationDeg(CameraCaptureController* controller)
{
    if (controller == nullptr || controller->captureDevice() == nullptr)
    {
        return 0;
    }
    // Reads the orientation at the time of the call, so the answer can change as the interface
    // turns.
    return controller->videoRotationDeg(VorlaCurrentOrientation());
}

bool ShellCameraCaptureLayer::IsVerticallyFlipped(CameraCaptureController* controller, uint64_t)
{
    return VorlaCameraCaptureTextureFlipped(controller);
}

void InstallShellCameraCaptureLayer()
{
    // Static because the engine is given its address; a repeated call installs the same object.
    static ShellCameraCaptureLayer layer;
    SetCameraCaptureLayer(&layer);
}
