// The script behaviours' image filters reach the camera of their game object through these.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"

namespace
{
// Adding and removing both convert through here, so a removal presents the same four values as the
// matching add. The initialiser is positional and depends on the member order of
// CameraImageEffect.
CameraImageEffect ToCameraImageEffect(const ImageFilter& filter)
{
    return CameraImageEffect{filter.object, filter.callback, filter.transformsToLDR, filter.opaque};
}

class CameraScriptServices final : public ScriptCameraServices
{
public:
    void AddImageFilter(Vorla::Component& camera, const ImageFilter& filter) override
    {
        // A component that is not a camera is ignored without a message.
        if (Camera* target = dynamic_cast<Camera*>(&camera))
        {
            target->AddImageEffect(ToCameraImageEffect(filter));
        }
    }

    void RemoveImageFilter(Vorla::Component& camera, const ImageFilter& filter) override
    {
        if (Camera* target = dynamic_cast<Camera*>(&camera))
        {
            target->RemoveImageEffect(ToCameraImageEffect(filter));
        }
    }
};

// The services table keeps a raw pointer to this object, so it has static lifetime.
CameraScriptServices g_CameraScriptServices;

void InstallCameraScriptServices()
{
    // Copies the whole table, changes one entry and stores it back, so entries installed by other
    // systems survive.
    MonoBehaviourServices services = GetMonoBehaviourServices();
    services.camera = &g_CameraScriptServices;
    SetMonoBehaviourServices(services);
}

void RemoveCameraScriptServices()
{
    MonoBehaviourServices services = GetMonoBehaviourServices();
    // Clears the entry only while it still points here; a replacement installed later stays in
    // place.
    if (services.camera == &g_CameraScriptServices)
    {
        services.camera = nullptr;
        SetMonoBehaviourServices(services);
    }
}

const RegisterInitCallbacksOnLoad g_CameraScriptServicesCallbacks(&InstallCameraScriptServices,
                                                                  &RemoveCameraScriptServices, 1);
} // namespace
