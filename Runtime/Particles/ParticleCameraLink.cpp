// Tells the particle renderer about the camera the render manager is drawing. Apart from the
// particle library so that programs with particles but no cameras (the data builder) need not link
// the camera module.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticlesModule.h"

namespace
{
void QueryCurrentCamera(ParticleCameraTerms& terms)
{
    RenderManager* manager = GetRenderManagerPtr();
    auto* camera =
        manager != nullptr ? dynamic_cast<Camera*>(FindLoadedObject(manager->GetCurrentCameraID())) : nullptr;
    if (camera == nullptr)
    {
        return;
    }
    terms.present = true;
    terms.orthographic = camera->GetOrthographic();
    terms.farClip = camera->GetFar();
    terms.farPlaneWidth = camera->GetFarPlaneWidth();
    terms.velocity = camera->GetVelocity();
}

int32_t CurrentRaycastBudget()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? settings->GetCurrent().particleRaycastBudget : 0;
}

const bool g_ParticleCameraLinked = []
{
    SetParticleCameraQuery(&QueryCurrentCamera);
    SetParticleRaycastBudgetSource(&CurrentRaycastBudget);
    return true;
}();
} // namespace
