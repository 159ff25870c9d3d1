// Tells the legacy particle renderer about the camera the render manager is drawing. Apart from the
// legacy particle library so that programs without cameras (the data builder) need not link the
// camera module.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
void QueryCurrentCamera(LegacyParticleCameraTerms& terms)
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
    const Vorla::GameObject* gameObject = camera->GetGameObjectPtr();
    if (const auto* transform =
            gameObject != nullptr ? static_cast<const Transform*>(gameObject->GetTransform()) : nullptr)
    {
        terms.forward = transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    }
}

const bool g_LegacyParticleCameraLinked = []
{
    SetLegacyParticleCameraQuery(&QueryCurrentCamera);
    return true;
}();
} // namespace
