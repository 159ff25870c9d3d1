// Where cameras meet the render manager and the code that asks for the camera being drawn: joining
// and leaving the manager's lists, its window rectangle, and the current-camera questions of mesh
// drawing, grab passes and the temporary render buffers.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Shaders/GrabPass.h"

namespace
{
// The cast gives null both for an id with no loaded object and for an object that is not a camera,
// so callers have a single case to test.
RenderManagerCamera* LookUpCamera(InstanceID id)
{
    return dynamic_cast<Camera*>(FindLoadedObject(id));
}

// Null covers three cases: no render manager, no current camera, and a current camera of another
// type than Camera.
Camera* CurrentCamera()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? dynamic_cast<Camera*>(manager->GetCurrentCamera()) : nullptr;
}

bool CurrentCameraView(Matrix4x4f& worldToCamera)
{
    Camera* camera = CurrentCamera();
    if (camera == nullptr)
    {
        // The output matrix is left untouched here, so a caller may use it only after a true
        // result.
        return false;
    }
    worldToCamera = camera->GetWorldToCameraMatrix();
    return true;
}

class CameraGrabSource final : public Prismark::GrabCameraSource
{
public:
    bool GetCurrentCamera(View& view) const override
    {
        Camera* camera = CurrentCamera();
        if (camera == nullptr)
        {
            return false;
        }
        const PixelRect rect = camera->GetRoundedPixelRect();
        view.pixelRect = Rectf(float(rect.x), float(rect.y), float(rect.width), float(rect.height));
        // The reference form is fine here: CurrentCamera returned a camera, which it can do only
        // when the manager exists. This viewport is the one Camera::SetupRender stored there.
        const int32_t* viewport = GetRenderManager().GetCurrentViewport();
        view.viewport = Rectf(float(viewport[0]), float(viewport[1]), float(viewport[2]), float(viewport[3]));
        // This is the decision SetupRender stored for the running render, not a fresh GetUsesHDR,
        // so a setting changed midway does not alter the answer.
        view.hdr = camera->GetUsesHDRThisRender();
        return true;
    }
};

CameraGrabSource g_CameraGrabSource;

void AppendCameras(const RenderManager::CameraList& list, std::vector<Camera*>& cameras)
{
    for (InstanceID id : list)
    {
        // Ids whose camera is no longer loaded are skipped, so the result can be shorter than the
        // list; the order of the rest is kept.
        if (Camera* camera = dynamic_cast<Camera*>(FindLoadedObject(id)))
        {
            cameras.push_back(camera);
        }
    }
}
} // namespace

void InstallCameraServices()
{
    SetRenderManagerCameraLookup(&LookUpCamera);
    SetCurrentCameraViewQuery(&CurrentCameraView);
    Prismark::SetGrabCameraSource(&g_CameraGrabSource);
}

// Undoes InstallCameraServices entry by entry; a service added there needs its null here.
void RemoveCameraServices()
{
    SetRenderManagerCameraLookup(nullptr);
    SetCurrentCameraViewQuery(nullptr);
    Prismark::SetGrabCameraSource(nullptr);
}

void Camera::JoinRenderManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        manager->AddCamera(this);
    }
}

void Camera::LeaveRenderManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        manager->RemoveCamera(this);
    }
}

bool Camera::GetRenderTargetPixels(int32_t& width, int32_t& height, int32_t pixelRect[4]) const
{
    // The width and height come from the rounded pixel rectangle, the four values below from
    // GetPixelRect(false), so the two need not agree.
    const PixelRect size = GetRoundedPixelRect();
    width = size.width;
    height = size.height;
    const PixelRect onScreen = RoundRectToPixels(GetPixelRect(false));
    pixelRect[0] = onScreen.x;
    pixelRect[1] = onScreen.y;
    pixelRect[2] = onScreen.width;
    pixelRect[3] = onScreen.height;
    return true;
}

Rectf GetCameraWindowRect()
{
    RenderManager* manager = GetRenderManagerPtr();
    // Without a manager a square of 128 by 128 stands in, which keeps the size non-zero for code
    // that divides by it.
    return manager != nullptr ? manager->GetWindowRect() : Rectf(0.0f, 0.0f, 128.0f, 128.0f);
}

void GetRenderManagerCameras(std::vector<Camera*>& onscreen, std::vector<Camera*>& offscreen)
{
    // Both vectors are emptied before the manager is looked up, so without a manager the caller
    // sees no entries left from an earlier call.
    onscreen.clear();
    offscreen.clear();
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        AppendCameras(manager->GetOnscreenCameras(), onscreen);
        AppendCameras(manager->GetOffscreenCameras(), offscreen);
    }
}
