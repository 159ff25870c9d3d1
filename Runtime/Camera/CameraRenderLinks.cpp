// Links camera rendering to the shader library and the script side: the built-in shader look-up,
// the shader test of the replacement shader and the managed camera events. An object of the
// bindings library, which has both at hand.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
Shader* FindSupportedCameraShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShaderByName(name) : nullptr;
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

Shader* CameraObjectAsShader(Object* object)
{
    return dynamic_cast<Shader*>(object);
}

// The managed static `VorlaEngine.Camera::FireOn...` with the camera's script object, when the
// class library has it.
void FireCameraScriptEvent(Camera& camera, CameraScriptEvent event)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
    {
        return;
    }
    const CommonScriptingClasses& classes = manager->GetCommonClasses();
    ScriptingMethodPtr method = event == kCameraFireOnPreCull     ? classes.cameraFireOnPreCull
                                : event == kCameraFireOnPreRender ? classes.cameraFireOnPreRender
                                                                  : classes.cameraFireOnPostRender;
    if (method == nullptr)
    {
        return;
    }
    ScriptingInvocation invocation(method);
    invocation.AddObject(GetOrCreateScriptingWrapper(&camera));
    invocation.Invoke();
}

void InstallCameraRenderLinks()
{
    CameraRenderServices services = GetCameraRenderServices();
    services.findSupportedShader = &FindSupportedCameraShader;
    services.asShader = &CameraObjectAsShader;
    services.fireScriptEvent = &FireCameraScriptEvent;
    SetCameraRenderServices(services);
}

void RemoveCameraRenderLinks()
{
    CameraRenderServices services = GetCameraRenderServices();
    services.findSupportedShader = nullptr;
    services.asShader = nullptr;
    services.fireScriptEvent = nullptr;
    SetCameraRenderServices(services);
}

const RegisterInitCallbacksOnLoad g_CameraRenderLinks(&InstallCameraRenderLinks, &RemoveCameraRenderLinks, 1);
} // namespace
