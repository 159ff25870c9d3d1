/*
 * Shifts camera projections for each pass of a capture. Begin fills a file-wide list, Apply runs
 * once per pass over it, and End restores the cameras and empties it. Cameras are looked up again
 * by id at each step, so no pointer is held between passes.
 */
#include "Runtime/Camera/CaptureCameraPasses.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"

#include <utility>
#include <vector>

namespace
{
// The cameras of the capture in progress, by instance id, so one destroyed meanwhile is skipped.
std::vector<std::pair<InstanceID, Rectf>> g_CaptureCameras;

Camera* CaptureCamera(InstanceID id)
{
    return dynamic_cast<Camera*>(FindLoadedObject(id));
}
} // namespace

void BeginCaptureCameraPasses()
{
    std::vector<Camera*> onscreen;
    std::vector<Camera*> offscreen;
    GetRenderManagerCameras(onscreen, offscreen);
    // Drops entries left by a capture that was not ended.
    g_CaptureCameras.clear();
    for (Camera* camera : onscreen)
    {
        g_CaptureCameras.emplace_back(camera->GetInstanceID(), camera->GetNormalizedViewportRect());
    }
}

void ApplyCaptureCameraPass(int32_t column, int32_t row, int32_t factor, CapturePassOffsetFunction offset)
{
    for (const auto& [id, viewport] : g_CaptureCameras)
    {
        Camera* camera = CaptureCamera(id);
        if (camera == nullptr)
        {
            continue;
        }
        // Starts each pass from the unshifted projection; otherwise the offsets would add up from
        // pass to pass.
        camera->ResetProjectionMatrix();
        const Rectf pixels = camera->GetPixelRect();
        float ox = 0.0f;
        float oy = 0.0f;
        offset(column, row, factor, pixels.width, pixels.height, ox, oy);
        Matrix4x4f projection = camera->GetProjectionMatrix();
        if (camera->GetOrthographic())
        {
            projection[12] -= ox;
            projection[13] -= oy;
        }
        else
        {
            // This column is multiplied by z, so where w is -z the divide turns +ox into -ox, the
            // same direction as the orthographic case.
            projection[8] += ox;
            projection[9] += oy;
        }
        camera->SetProjectionMatrix(projection);
    }
}

void EndCaptureCameraPasses()
{
    for (const auto& [id, viewport] : g_CaptureCameras)
    {
        if (Camera* camera = CaptureCamera(id))
        {
            camera->SetNormalizedViewportRect(viewport);
            camera->ResetProjectionMatrix();
        }
    }
    g_CaptureCameras.clear();
}
