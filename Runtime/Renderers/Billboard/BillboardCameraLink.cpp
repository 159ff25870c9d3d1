// Lets the billboard batch manager read the camera about to render and the quality level's
// face-camera setting. Apart from the renderer-material library so that programs with billboards
// but no cameras need not link the camera module.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Renderers/Billboard/BillboardBatchManager.h"

namespace
{
bool ReadCamera(Camera& camera, uint32_t& cullingMask, Matrix4x4f& cameraToWorld)
{
    cullingMask = camera.GetCullingMask();
    cameraToWorld = camera.GetCameraToWorldMatrix();
    return true;
}

bool FaceCameraPosition()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr && settings->GetCurrent().billboardsFaceCameraPosition;
}

const bool g_BillboardCameraLinked = []
{
    SetBillboardCameraSource(BillboardCameraSource{&ReadCamera, &FaceCameraPosition});
    return true;
}();
} // namespace
