/*
 * Gives the scene tests a light renderer that sits at a chosen x and counts the visibility and
 * transform calls made on it. The hook keeps its handle current when the scene moves its node, and
 * LeaveScene depends on that handle to remove the right one.
 */
#pragma once

#include "Runtime/Camera/Scene/RendererScene.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Renderers/BaseRenderer.h"

// A renderer that counts its notifications and can leave the scene from inside them, as a script
// destroying its game object would.
class SceneTestRenderer final : public BaseRenderer
{
public:
    SceneTestRenderer(int32_t layer, float x)
        : BaseRenderer(kRendererMesh)
        , m_Layer(layer)
        , m_X(x)
    {
        // Centred on the origin, so the centre of the world bounds is the renderer's x and a test
        // can compare the two directly.
        m_LocalAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    }

    void Render(int32_t, const ShaderChannelBindings&) override {}

    int32_t GetLayer() const override { return m_Layer; }

    int32_t GetMaterialCount() const override { return 0; }

    int32_t GetMaterial(int32_t) const override { return 0; }

    void UpdateTransformInfo() override
    {
        ++transformUpdates;
        m_WorldMatrix.SetTranslate(Vector3f(m_X, 0.0f, 0.0f));
    }

    void BecameVisible() override
    {
        ++becameVisible;
        if (destroyOnVisible)
        {
            LeaveScene();
        }
    }

    void BecameInvisible() override
    {
        ++becameInvisible;
        if (destroyOnInvisible)
        {
            LeaveScene();
        }
    }

    // Marks only the renderer. The scene keeps the old bounds until SetRendererBoundsDirty and
    // UpdateDirtyBounds have been called.
    void MoveTo(float x)
    {
        m_X = x;
        m_TransformDirty = true;
    }

    void LeaveScene()
    {
        if (scene != nullptr && handle != kInvalidSceneHandle)
        {
            // In a locked scene the node stays behind, marked for removal. The handle is cleared
            // all the same, so a second call does nothing.
            scene->RemoveRenderer(handle);
            handle = kInvalidSceneHandle;
        }
    }

    SceneHandle handle = kInvalidSceneHandle;
    RendererScene* scene = nullptr;
    int becameVisible = 0;
    int becameInvisible = 0;
    int transformUpdates = 0;
    bool destroyOnVisible = false;
    bool destroyOnInvisible = false;

private:
    int32_t m_Layer;
    float m_X;
};

// Moved renderers learn their new handle.
inline void InstallSceneTestRendererHooks()
{
    RendererSceneHooks hooks;
    hooks.setSceneHandle = [](BaseRenderer& renderer, SceneHandle handle)
    {
        // The cast holds only while each renderer in the scene is a SceneTestRenderer.
        static_cast<SceneTestRenderer&>(renderer).handle = handle;
    };
    SetRendererSceneHooks(hooks);
}
