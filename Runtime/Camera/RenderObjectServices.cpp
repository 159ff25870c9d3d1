#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"

// Script behaviours with OnRenderObject join the render manager's list, and the manager calls
// them back through this side, so the camera classes need no scripting bridge.
namespace
{
class RenderManagerScriptServices final : public ScriptRenderServices
{
public:
    void AddRenderObject(ListNode& node) override
    {
        if (RenderManager* manager = GetRenderManagerPtr())
        {
            manager->AddOnRenderObject(node);
        }
    }
};

RenderManagerScriptServices g_RenderManagerScriptServices;

void InvokeBehaviourRenderObject(ListNode& node)
{
    if (auto* behaviour = dynamic_cast<MonoBehaviour*>(node.owner))
    {
        behaviour->RenderObject();
    }
}

void InstallRenderObjectServices()
{
    MonoBehaviourServices services = GetMonoBehaviourServices();
    services.render = &g_RenderManagerScriptServices;
    SetMonoBehaviourServices(services);
    SetRenderObjectInvoker(&InvokeBehaviourRenderObject);
}

void RemoveRenderObjectServices()
{
    SetRenderObjectInvoker(nullptr);
    MonoBehaviourServices services = GetMonoBehaviourServices();
    if (services.render == &g_RenderManagerScriptServices)
    {
        services.render = nullptr;
        SetMonoBehaviourServices(services);
    }
}

// After the render manager, whose list the services fill.
const RegisterInitCallbacksOnLoad g_RenderObjectServicesCallbacks(&InstallRenderObjectServices,
                                                                  &RemoveRenderObjectServices, 2);
} // namespace
