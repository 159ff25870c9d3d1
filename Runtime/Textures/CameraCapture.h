#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The engine's view of the platform's camera capture layer. The platform installs its layer; until
// it does (and on machines without cameras) the layer lists no device and opens no controller.
// Frames arrive on whatever thread the layer chooses, through WebCamTexture::OnCaptureFrame.
class CameraCaptureController;

struct CameraDeviceDescription
{
    std::string name;
    bool isFrontFacing = false;
};

class CameraCaptureLayer
{
public:
    virtual ~CameraCaptureLayer() = default;

    // Every video capture device, in the system's order.
    virtual std::vector<CameraDeviceDescription> EnumerateDevices() = 0;
    // Null when the device cannot be opened. `userData` comes back with every frame.
    virtual CameraCaptureController* InitCapture(int32_t deviceIndex, int32_t width, int32_t height, int32_t fps,
                                                 void* userData) = 0;
    virtual void Start(CameraCaptureController* controller) = 0;
    virtual void Pause(CameraCaptureController* controller) = 0;
    // Stops and releases the controller.
    virtual void Stop(CameraCaptureController* controller) = 0;
    // The size of the latest frame.
    virtual void GetCaptureSize(CameraCaptureController* controller, int32_t& width, int32_t& height) = 0;
    // Copies the latest frame as 4-byte pixels; the size must equal the capture size.
    virtual void ReadToMemory(CameraCaptureController* controller, void* destination, int32_t width,
                              int32_t height) = 0;
    virtual int32_t GetVideoRotationDeg(CameraCaptureController* controller) = 0;
    virtual bool IsVerticallyFlipped(CameraCaptureController* controller, uint64_t nativeTexture) = 0;
};

CameraCaptureLayer& GetCameraCaptureLayer();
// Null brings back the layer that lists no device.
void SetCameraCaptureLayer(CameraCaptureLayer* layer);

// The capture layer's calls, through the installed layer.
void VorlaCameraCaptureEnumDevices(void* userData,
                                   void (*callback)(void* userData, const char* name, int isFrontFacing));
// Null when the device cannot be opened or `fps` is 0 or below.
CameraCaptureController* VorlaCameraCaptureInit(int32_t deviceIndex, int32_t width, int32_t height, int32_t fps,
                                                void* userData);
void VorlaCameraCaptureStart(CameraCaptureController* controller);
void VorlaCameraCapturePause(CameraCaptureController* controller);
// The controller is released and must not be used afterwards.
void VorlaCameraCaptureStop(CameraCaptureController* controller);
void VorlaCameraCaptureSize(CameraCaptureController* controller, uint32_t* width, uint32_t* height);
void VorlaCameraCaptureReadToMemory(CameraCaptureController* controller, void* destination, int32_t width,
                                    int32_t height);
int32_t VorlaCameraCaptureVideoRotationDeg(CameraCaptureController* controller);

// The picture's rotation for an interface orientation (1 portrait, 2 upside down, 3 landscape
// left, 4 landscape right) and the camera's facing.
int32_t CameraVideoRotationForOrientation(int32_t orientation, bool isFrontFacing);
