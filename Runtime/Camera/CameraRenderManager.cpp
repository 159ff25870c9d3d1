// Where cameras meet the render manager: joining and leaving its lists and its window rectangle.
#include "Runtime/Camera/Camera.h"

void Camera::JoinRenderManager() {}

void Camera::LeaveRenderManager() {}

Rectf GetCameraWindowRect()
{
    return Rectf(0.0f, 0.0f, 128.0f, 128.0f);
}

void GetRenderManagerCameras(std::vector<Camera*>&, std::vector<Camera*>&) {}
