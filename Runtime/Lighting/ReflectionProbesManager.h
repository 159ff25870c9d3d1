#pragma once

// The process-wide registry of enabled reflection probes. Each frame it rebuilds flat arrays of
// what renderers need from the probes, picks and blends up to two probes per renderer, and runs
// the queued render requests of realtime probes: every whole update at once, one time-sliced
// request per frame. Main thread only.

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Renderers/LightingSettings.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class Camera;
class ReflectionProbe;
class RenderTexture;
class Texture;
class Transform;

// A pair of working render textures a render of a probe goes through.
struct ProbeRenderJob
{
    uint64_t key[2] = {0, 0};
    bool available = false;
    // Receives the capture and ends up holding the finished cube.
    RenderTexture* faceTexture = nullptr;
    // The convolution's second buffer.
    RenderTexture* workTexture = nullptr;
};

struct ProbeRenderRequest
{
    enum Kind : int32_t
    {
        RenderFaces = 0,
        ConvolveFirstLevel = 1,
        ConvolveAndFinish = 2,
        FullUpdate = 3,
    };

    ReflectionProbe* probe = nullptr;
    int32_t faceMask = 63;
    int32_t kind = RenderFaces;
};

struct ProbeBoxBounds
{
    Vector3f center;
    Vector3f extents;
};

struct CubeProbeRecord
{
    uint64_t texture = 0;
    ShaderTextureSource* source = nullptr;
    Vector4f hdrDecodeValues;
    Vector3f probePosition;
    float boxProjection = 0.0f;
    int32_t importance = 0;
};

struct CardProbePlacement
{
    Vector3f position;
    Vector3f forward;
};

struct CardProbeRecord
{
    Vector3f right;
    Vector3f up;
    uint64_t texture = 0;
    ShaderTextureSource* source = nullptr;
    Vector4f hdrDecodeValues;
};

using ReflectionProbeSetup = ReflectionProbeBlendInfo;

class ReflectionProbesManager final : public IReflectionProbes
{
public:
    ReflectionProbesManager();
    ~ReflectionProbesManager() override;
    ReflectionProbesManager(const ReflectionProbesManager&) = delete;
    ReflectionProbesManager& operator=(const ReflectionProbesManager&) = delete;

    // Make and free the manager, and install it for the render loops and the render manager.
    static void InitializeClass();
    static void CleanupClass();

    void AddProbe(ReflectionProbe& probe);
    // Drops the probe and its queued requests.
    void RemoveProbe(ReflectionProbe& probe);

    // The render settings' reflection texture (an instance id) and its intensity.
    void SetDefaultReflection(int32_t textureInstanceID, float intensity);

    ReflectionProbeSetup GetDefaultSetup() const { return m_DefaultSetup; }

    static void ClearSetup(ReflectionProbeSetup& setup);

    void QueueRequest(int32_t kind, ReflectionProbe& probe, int32_t faceMask);
    // Once per frame after the off-screen cameras.
    void Update();

    // An available pooled job matching the probe's render settings, or a new one; unavailable until
    // the probe's render finishes.
    ProbeRenderJob* GetRenderJob(const ReflectionProbe& probe);
    // The hidden capture camera, made on first use.
    Camera* GetProbeCamera();
    void UpdateProbeDataAt(ReflectionProbe& probe, int64_t index);
    void RebuildProbeData();

    // Up to two cube probes for a renderer with world bounds `rendererBounds`, its probe anchor (or
    // none) and its probe usage (above 0).
    void FindProbesForRenderer(const AABB& rendererBounds, const Transform* anchor, int32_t usage,
                               ReflectionProbeSetup& out) const;

    void GetRendererProbes(const BaseRenderer& renderer, const AABB& worldBounds, int32_t anchor, int32_t usage,
                           ReflectionProbeBlendInfo& out) const override;

    // The default setup, for renderers that use no probes.
    bool GetDefaultProbes(ReflectionProbeBlendInfo& out) const override
    {
        out = m_DefaultSetup;
        return true;
    }

    const std::vector<ReflectionProbe*>& GetProbes() const { return m_Probes; }

    const std::vector<ProbeBoxBounds>& GetCubeBounds() const { return m_CubeBounds; }

    const std::vector<CubeProbeRecord>& GetCubeData() const { return m_CubeData; }

    const std::vector<CardProbePlacement>& GetCardPlacement() const { return m_CardPlacement; }

    const std::vector<CardProbeRecord>& GetCardData() const { return m_CardData; }

    size_t GetRenderJobCount() const { return m_RenderJobs.size(); }

    const ProbeRenderJob& GetRenderJobAt(size_t index) const { return *m_RenderJobs[index]; }

    // The capture camera when one was made.
    Camera* GetExistingProbeCamera() const { return m_Camera; }

    size_t GetImmediateRequestCount() const { return m_ImmediateRequests.size(); }

    size_t GetTimeSlicedRequestCount() const { return m_TimeSlicedRequests.size(); }

    int32_t GetRealtimeProbesEnabled() const { return m_RealtimeProbesEnabled; }

private:
    void ScheduleEveryFrameProbes();
    void ProcessRequests();
    void ExecuteRequest(const ProbeRenderRequest& request);
    void RenderFacesOf(ReflectionProbe& probe, int32_t faceMask);
    void ConvolveFirstLevel(ReflectionProbe& probe);
    void ConvolveAndFinish(ReflectionProbe& probe);
    void FinishProbe(ReflectionProbe& probe);
    ProbeRenderJob& JobOf(ReflectionProbe& probe);
    void SetProbeTexture(const ReflectionProbe& probe, Texture* texture);
    bool IsListed(const ReflectionProbe& probe) const;

    int32_t m_DefaultTexture = 0;
    float m_DefaultIntensity = 1.0f;
    Camera* m_Camera = nullptr;
    std::vector<ReflectionProbe*> m_Probes;
    int32_t m_RealtimeProbesEnabled = -1;
    std::vector<std::unique_ptr<ProbeRenderJob>> m_RenderJobs;
    std::vector<ProbeRenderRequest> m_ImmediateRequests;
    std::deque<ProbeRenderRequest> m_TimeSlicedRequests;
    std::vector<ProbeBoxBounds> m_CubeBounds;
    std::vector<CubeProbeRecord> m_CubeData;
    std::vector<CardProbePlacement> m_CardPlacement;
    std::vector<CardProbeRecord> m_CardData;
    ReflectionProbeSetup m_DefaultSetup;
};

// Null before InitializeClass and after CleanupClass.
ReflectionProbesManager* GetReflectionProbesManager();

// The overlap of two boxes as a volume of at least 0.00001, or -1 when they do not touch.
float OverlapVolume(const AABB& a, const AABB& b);
// The weight of the first of up to two probes lighting a sample box; `importanceB` -1 and `volumeB`
// 0 without a second probe.
float BlendWeight(int32_t importanceA, const AABB& boxA, int32_t importanceB, const AABB& boxB, const AABB& sample,
                  int32_t usage, float volumeA, float volumeB);
