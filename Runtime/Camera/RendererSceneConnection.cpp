/*
 * Joins the renderers to the renderer scene through two separate registrations. Renderers call the
 * scene through one stateless link object, which forwards to GetRendererScene() on each call and
 * so keeps no pointer to the scene. Hooks made of plain functions read and store a renderer's
 * scene handle and flush pending renderers. Connecting sets the hooks before publishing the link,
 * and disconnecting withdraws the link before clearing the hooks.
 */
#include "Runtime/Camera/RendererSceneConnection.h"

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererSceneInterface.h"

namespace
{
// The renderers' view of the one renderer scene.
class RendererSceneLink final : public IRendererScene
{
public:
    int32_t AddRenderer(BaseRenderer& renderer, const RendererNodeState& state) override
    {
        return GetRendererScene().AddRenderer(renderer, state);
    }

    void RemoveRenderer(int32_t handle) override { GetRendererScene().RemoveRenderer(handle); }

    // The renderer has just brought its world bounds up to date for the state.
    void RefreshNode(int32_t handle, const RendererNodeState& state) override
    {
        GetRendererScene().UpdateRendererNode(handle, state.worldBounds, state.layer, state.willRender,
                                              state.lodDataSet, state.lodGroup, state.lodMask);
    }

    void MarkNodeBoundsDirty(int32_t handle) override { GetRendererScene().SetRendererBoundsDirty(handle); }

    void SetNodeLayer(int32_t handle, int32_t layer) override { GetRendererScene().SetRendererLayer(handle, layer); }

    void SetNodeWillRender(int32_t handle, bool willRender) override
    {
        GetRendererScene().SetRendererNeedsWillRenderObject(handle, willRender);
    }
};

RendererSceneLink g_RendererSceneLink;

SceneHandle SceneHandleOfRenderer(Object& object)
{
    // The hook is handed a plain Object, so the type is tested at run time; anything that is not a
    // Renderer reports the invalid handle.
    auto* renderer = dynamic_cast<Renderer*>(&object);
    return renderer != nullptr ? renderer->GetSceneHandle() : kInvalidSceneHandle;
}

void TellRendererItsHandle(BaseRenderer& renderer, SceneHandle handle)
{
    // The static_cast is valid only for a real Renderer, so other kinds of BaseRenderer are passed
    // over.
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
    SetRendererSceneInterface(&g_RendererSceneLink);
}

void DisconnectRenderersFromRendererScene()
{
    // An interface installed by someone else stays in place; the hooks are reset either way.
    if (GetRendererSceneInterface() == &g_RendererSceneLink)
    {
        SetRendererSceneInterface(nullptr);
    }
    SetRendererSceneHooks(RendererSceneHooks());
}
