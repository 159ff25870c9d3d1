// The forward and vertex-lit loops as the render loop's path entries: each call draws for the
// loop's camera, with a pass context copied from the global keywords.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopDispatch.h"
#include "Runtime/Camera/RenderLoops/RenderLoopServices.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <map>

namespace
{
// The matrices of the maps in the cameras' shadow-map caches, by map: the caches hold only the
// textures, and last for one camera render.
std::map<const RenderTexture*, ShadowMapResult>& CachedShadowMaps()
{
    static std::map<const RenderTexture*, ShadowMapResult> maps;
    return maps;
}

class CameraRenderLoopCamera final : public RenderLoopCamera
{
public:
    CameraRenderLoopCamera(Camera& camera, std::map<int32_t, RenderTexture*>* cache)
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
        if (const auto execute = GetCameraRenderServices().executeCommandBuffers)
        {
            execute(m_Camera, event);
        }
    }

    bool TargetTakesSRGBWrites() const override
    {
        const RenderTexture* target = m_Camera.GetCurrentTargetTexture();
        return target == nullptr || target->GetSRGB();
    }

    Matrix4x4f GetProjectionMatrix() const override { return m_Camera.GetProjectionMatrix(); }

    // The camera's cache is keyed by light, so each light's map is rendered once per camera render.
    bool FindShadowMap(const ActiveLight& light, ShadowMapResult& out) const override
    {
        if (m_Cache == nullptr)
        {
            return false;
        }
        const auto found = m_Cache->find(light.lightID);
        if (found == m_Cache->end() || found->second == nullptr)
        {
            return false;
        }
        const auto matrices = CachedShadowMaps().find(found->second);
        if (matrices == CachedShadowMaps().end())
        {
            return false;
        }
        out = matrices->second;
        out.map = found->second;
        return true;
    }

    void StoreShadowMap(const ActiveLight& light, const ShadowMapResult& map) override
    {
        if (m_Cache == nullptr || map.map == nullptr)
        {
            return;
        }
        RenderTexture*& slot = (*m_Cache)[light.lightID];
        if (slot != nullptr && slot != map.map)
        {
            GetRenderBufferManager().ReleaseTempBuffer(slot);
        }
        slot = map.map;
        CachedShadowMaps()[map.map] = map;
    }

private:
    Camera& m_Camera;
    std::map<int32_t, RenderTexture*>* m_Cache;
};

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
    ShaderKeywordState context = GetGlobalKeywordState();
    ForwardRenderLoop(MakeCameraRenderLoopRun(loop, camera, context), nodes, opaque, leftover, lights, linear,
                      mainPass);
}

void CameraVertexLitRenderLoop(RenderLoop& loop, RenderNodeList& nodes, bool opaque, const ActiveLights& lights,
                               bool linear, bool mainPass)
{
    CameraRenderLoopCamera camera(*loop.camera, loop.shadowMapCache);
    ShaderKeywordState context = GetGlobalKeywordState();
    VertexLitRenderLoop(MakeCameraRenderLoopRun(loop, camera, context), nodes, opaque, lights, linear, mainPass);
}

void InstallCameraRenderLoops()
{
    RenderLoopPathEntries entries = GetRenderLoopPathEntries();
    entries.forward = &CameraForwardRenderLoop;
    entries.vertexLit = &CameraVertexLitRenderLoop;
    SetRenderLoopPathEntries(entries);
}

void UninstallCameraRenderLoops()
{
    RenderLoopPathEntries entries = GetRenderLoopPathEntries();
    entries.forward = nullptr;
    entries.vertexLit = nullptr;
    SetRenderLoopPathEntries(entries);
}

const RegisterInitCallbacksOnLoad g_CameraRenderLoopRegistration(InstallCameraRenderLoops, UninstallCameraRenderLoops,
                                                                 1);
} // namespace
