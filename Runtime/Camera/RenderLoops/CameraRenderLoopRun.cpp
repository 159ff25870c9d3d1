// The forward and vertex-lit loops as the render loop's path entries: each call draws for the
// loop's camera, with a pass context copied from the global keywords.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopDispatch.h"
#include "Runtime/Camera/RenderLoops/RenderLoopServices.h"
#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <map>

// The key is the light's address, so a lookup succeeds only while the same ActiveLight object is
// used. An entry without a map counts as a miss, and a miss leaves out untouched.
bool FindCachedShadowMap(const ShadowMapCache& cache, const ActiveLight& light, ShadowMapResult& out)
{
    const CachedShadowMap* found = cache.Find(&light);
    if (found == nullptr || found->shadowMap == nullptr)
    {
        return false;
    }
    out.map = found->shadowMap;
    out.width = found->cascades.width;
    out.height = found->cascades.height;
    out.matrixCount = found->cascades.matrixCount;
    // All four slots are copied whatever matrixCount is, so the count has to be read along with
    // them.
    for (int i = 0; i < 4; ++i)
    {
        out.matrices[i] = found->worldToShadow[i];
    }
    return true;
}

// Offers a rendered map to the cache. A null map is not stored, so the light remains a miss for
// later lookups.
void StoreCachedShadowMap(ShadowMapCache& cache, const ActiveLight& light, const ShadowMapResult& map)
{
    if (map.map == nullptr)
    {
        return;
    }
    ShadowCascadeValues cascades;
    cascades.matrixCount = map.matrixCount;
    cascades.width = map.width;
    cascades.height = map.height;
    // Looked up before the insert and read only when Insert refuses. A refused map that differs
    // from the stored one goes back to the pool, as the cache did not take it. If both are the
    // same buffer it is kept, since releasing it would give away a map the cache still hands out.
    const CachedShadowMap* existing = cache.Find(&light);
    if (!cache.Insert(cascades, &light, map.map, map.matrices) && existing->shadowMap != map.map)
    {
        GetRenderBufferManager().ReleaseTempBuffer(map.map);
    }
}

namespace
{
// Adapts a Camera and its optional shadow cache to the interface the loops draw through. It owns
// neither, so both have to outlive it; the entry functions below create one on the stack for a
// single call.
class CameraRenderLoopCamera final : public RenderLoopCamera
{
public:
    CameraRenderLoopCamera(Camera& camera, ShadowMapCache* cache)
        : m_Camera(camera)
        , m_Cache(cache)
    {
    }

    void Clear() override { m_Camera.Clear(false); }

    void SetupRender(ShaderKeywordState& passContext, uint32_t mode) override
    {
        m_Camera.SetupRender(passContext, mode);
    }

    void ExecuteCommandBuffers(int32_t event) override
    {
        // The callback is installed separately and may be absent, in which case the event does
        // nothing.
        if (const auto execute = GetCameraRenderServices().executeCommandBuffers)
        {
            execute(m_Camera, event);
        }
    }

    bool TargetTakesSRGBWrites() const override
    {
        // No target texture means the back buffer, which counts as taking sRGB writes.
        const RenderTexture* target = m_Camera.GetCurrentTargetTexture();
        return target == nullptr || target->GetSRGB();
    }

    Matrix4x4f GetProjectionMatrix() const override { return m_Camera.GetProjectionMatrix(); }

    // The camera's cache is keyed by light, so each light's map is rendered once per camera render.
    bool FindShadowMap(const ActiveLight& light, ShadowMapResult& out) const override
    {
        // Without a cache each lookup misses and StoreShadowMap stores nothing.
        return m_Cache != nullptr && FindCachedShadowMap(*m_Cache, light, out);
    }

    void StoreShadowMap(const ActiveLight& light, const ShadowMapResult& map) override
    {
        if (m_Cache != nullptr)
        {
            StoreCachedShadowMap(*m_Cache, light, map);
        }
    }

private:
    Camera& m_Camera;
    ShadowMapCache* m_Cache;
};

// The run holds the addresses of the adapter and the context, so both must live until the loop
// returns. The callers meet this with a local adapter and the global keyword state.
RenderLoopRun MakeCameraRenderLoopRun(RenderLoop& loop, RenderLoopCamera& camera, ShaderKeywordState& context)
{
    RenderLoopRun run;
    run.camera = &camera;
    run.results = loop.cullResults;
    run.passContext = &context;
    run.viewMatrix = loop.viewMatrix;
    run.queueStart = loop.queueRange[0];
    run.queueEnd = loop.queueRange[1];
    run.skipQueueCallbacks = loop.skipQueueCallbacks != 0;
    return run;
}

void CameraForwardRenderLoop(RenderLoop& loop, RenderNodeList& nodes, bool opaque, bool leftover,
                             const ActiveLights& lights, bool linear, bool mainPass)
{
    CameraRenderLoopCamera camera(*loop.camera, loop.shadowMapCache);
    // The global set itself, not a copy: the light manager switches the light-kind, vertex-light and
    // lightmap keywords there as each pass is set up, and the passes must see them.
    ShaderKeywordState& context = GetGlobalKeywordState();
    ForwardRenderLoop(MakeCameraRenderLoopRun(loop, camera, context), nodes, opaque, leftover, lights, linear,
                      mainPass);
}

void CameraVertexLitRenderLoop(RenderLoop& loop, RenderNodeList& nodes, bool opaque, const ActiveLights& lights,
                               bool linear, bool mainPass)
{
    CameraRenderLoopCamera camera(*loop.camera, loop.shadowMapCache);
    // The global set by reference here too, so keyword changes made during the loop are seen by
    // its passes and remain after the call.
    ShaderKeywordState& context = GetGlobalKeywordState();
    VertexLitRenderLoop(MakeCameraRenderLoopRun(loop, camera, context), nodes, opaque, lights, linear, mainPass);
}

// Starts from the entries already registered and replaces two fields, so the entries of other
// paths survive.
void InstallCameraRenderLoops()
{
    RenderLoopPathEntries entries = GetRenderLoopPathEntries();
    entries.forward = &CameraForwardRenderLoop;
    entries.vertexLit = &CameraVertexLitRenderLoop;
    SetRenderLoopPathEntries(entries);
}

// Clears just the two fields that InstallCameraRenderLoops sets, again through a copy of the
// current entries.
void UninstallCameraRenderLoops()
{
    RenderLoopPathEntries entries = GetRenderLoopPathEntries();
    entries.forward = nullptr;
    entries.vertexLit = nullptr;
    SetRenderLoopPathEntries(entries);
}

// Constructing this static object registers the pair at load, which is why no other code here
// calls the two functions.
const RegisterInitCallbacksOnLoad g_CameraRenderLoopRegistration(InstallCameraRenderLoops, UninstallCameraRenderLoops,
                                                                 1);
} // namespace
