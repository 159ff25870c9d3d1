/*
 * Installs the hooks through which the renderer scene asks and tells renderers about handles, and
 * the interface pointer through which renderers reach the scene. A start-up callback connects them
 * once a scene exists, and its counterpart undoes both. An object that is no Renderer answers with
 * the invalid handle.
 */
#include "Runtime/Camera/Scene/RendererSceneConnection.h"

#include "Runtime/Camera/Scene/RendererScene.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererSceneInterface.h"

namespace
{
SceneHandle SceneHandleOfRenderer(Object& object)
{
    auto* renderer = dynamic_cast<Renderer*>(&object);
    return renderer != nullptr ? renderer->GetSceneHandle() : kInvalidSceneHandle;
}

void TellRendererItsHandle(BaseRenderer& renderer, SceneHandle handle)
{
    // The static_cast is valid only for an object that really is a Renderer, so this test has to
    // come first.
    if (renderer.IsRendererComponent())
    {
        static_cast<Renderer&>(renderer).SetSceneHandle(handle);
    }
}

void ConnectWithTheScene()
{
    if (GetRendererScenePtr() != nullptr)
    {
        ConnectRenderersToRendererScene();
    }
}

// After the renderer scene (order 1), which must exist before renderers reach it.
const RegisterInitCallbacksOnLoad g_RendererSceneConnection(&ConnectWithTheScene, &DisconnectRenderersFromRendererScene,
                                                            2);
} // namespace

void ConnectRenderersToRendererScene()
{
    RendererSceneHooks hooks;
    hooks.getSceneHandle = &SceneHandleOfRenderer;
    hooks.setSceneHandle = &TellRendererItsHandle;
    hooks.flushPendingRenderers = &Renderer::FlushPendingRenderers;
    SetRendererSceneHooks(hooks);
    // The scene answers the renderers itself; none is installed while it does not exist.
    SetRendererSceneInterface(GetRendererScenePtr());
}

void DisconnectRenderersFromRendererScene()
{
    // An interface other than the scene itself stays installed; the hooks are reset either way.
    if (GetRendererSceneInterface() != nullptr && GetRendererSceneInterface() == GetRendererScenePtr())
    {
        SetRendererSceneInterface(nullptr);
    }
    SetRendererSceneHooks(RendererSceneHooks());
}
