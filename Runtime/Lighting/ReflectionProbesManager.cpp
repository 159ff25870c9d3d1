/*
 * Keeps the scene's reflection probes, runs their queued renders, and picks the probes and blend
 * that a renderer should reflect. A frame enters through Update, which schedules the every-frame
 * probes, rebuilds the flat lookup records from the probe list, and then runs requests through the
 * capture interface. Each step of a render shares one job, attached to the probe until FinishProbe
 * hands it back to the pool. The manager index stored in a probe ties it to its record, so it must
 * be refreshed whenever the arrays are rebuilt. Renderer lookups read only those records and
 * therefore see the state of the last rebuild or finished render.
 */
#include "Runtime/Lighting/ReflectionProbesManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeCapture.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Modules/ITerrainManager.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Sole owner of the manager; null before InitializeClass and after CleanupClass.
std::unique_ptr<ReflectionProbesManager> g_ReflectionProbesManager;

constexpr HideFlags kProbeCameraHideFlags = HideFlags(61);
// The six low bits set, one for each cube face.
constexpr int32_t kEveryFace = 63;
constexpr int32_t kTerrainClassID = 218;
// Floor for overlap and sample volumes, so that a flat box still counts as an overlap and no ratio
// divides by zero.
constexpr float kMinVolume = 0.00001f;
// Smallest scale a card's axes are divided by.
constexpr float kMinCardScale = 0.01f;

// Renderers of one device never differ in render-texture behaviour here, so the device adds 0.
constexpr uint64_t kDeviceConfiguration = 0;

// Null for ID 0 and for an object that is not a texture, so each caller needs its own fallback.
Texture* ResolveTexture(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<Texture*>(DereferenceInstanceID(instanceID)) : nullptr;
}

Vector4f DecodeValuesOf(const Texture* texture, float intensity)
{
    if (texture == nullptr)
    {
        // The caller's intensity is not used here: a missing texture decodes with intensity 1.
        return GetTextureHDRDecodeValues(0, false, 1.0f);
    }
    return GetTextureHDRDecodeValues(texture->GetUsageMode(), texture->GetActiveTextureColorSpace() != 0, intensity);
}

// Counts as one bounce while there are no render settings.
int32_t ReflectionBounces()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->m_ReflectionBounces : 1;
}

const Transform* TransformOf(const ReflectionProbe& probe)
{
    const Vorla::GameObject* gameObject = probe.GetGameObjectPtr();
    return gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr;
}

// A cube probe that may light the renderer being looked up. The index addresses m_CubeBounds and
// m_CubeData, not the probe list, and the weight is the overlap volume, or 1 for a probe chosen
// through the anchor.
struct ProbeCandidate
{
    int64_t index;
    float weight;
    int32_t importance;
};

void FillSlot(ReflectionProbeData& slot, const ProbeBoxBounds& bounds, const CubeProbeRecord& record)
{
    slot.boxCenter = bounds.center;
    slot.boxExtents = bounds.extents;
    slot.texture = record.texture;
    slot.source = record.source;
    slot.hdrDecodeValues = record.hdrDecodeValues;
    slot.probePosition = record.probePosition;
    slot.boxProjection = record.boxProjection;
}

// A plain function, so that it can be installed as the update callback while the manager itself is
// reached through the global pointer.
void UpdateService()
{
    if (g_ReflectionProbesManager != nullptr)
    {
        g_ReflectionProbesManager->Update();
    }
}
} // namespace

// Null outside the span between InitializeClass and CleanupClass.
ReflectionProbesManager* GetReflectionProbesManager()
{
    return g_ReflectionProbesManager.get();
}

// The manager exists before it is published, so neither the interface pointer nor the callback can
// be reached without an object behind it.
void ReflectionProbesManager::InitializeClass()
{
    g_ReflectionProbesManager = std::make_unique<ReflectionProbesManager>();
    SetReflectionProbes(g_ReflectionProbesManager.get());
    SetReflectionProbesUpdate(&UpdateService);
}

// Runs in the reverse order of start-up: the callback and the interface pointer go first, so
// nothing published still points at the manager when it is destroyed.
void ReflectionProbesManager::CleanupClass()
{
    SetReflectionProbesUpdate(nullptr);
    SetReflectionProbes(nullptr);
    g_ReflectionProbesManager.reset();
}

// Gives a lookup made before the first RebuildProbeData defined values: null textures and
// zero-sized boxes.
ReflectionProbesManager::ReflectionProbesManager()
{
    ClearSetup(m_DefaultSetup);
}

// The jobs' render textures are engine objects and stay with the object system.
ReflectionProbesManager::~ReflectionProbesManager() = default;

void ReflectionProbesManager::ClearSetup(ReflectionProbeSetup& setup)
{
    for (ReflectionProbeData& slot : setup.probes)
    {
        slot.boxCenter = Vector3f(0.0f, 0.0f, 0.0f);
        slot.boxExtents = Vector3f(0.0f, 0.0f, 0.0f);
        slot.texture = 0;
        slot.source = nullptr;
        slot.hdrDecodeValues = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        slot.probePosition = Vector3f(0.0f, 0.0f, 0.0f);
        slot.boxProjection = 0.0f;
    }
    setup.blend = 0.0f;
}

bool ReflectionProbesManager::IsListed(const ReflectionProbe& probe) const
{
    return std::find(m_Probes.begin(), m_Probes.end(), &probe) != m_Probes.end();
}

// The probe has no lookup record until the next RebuildProbeData gives it one. Duplicates are not
// looked for, so a probe must be added only once.
void ReflectionProbesManager::AddProbe(ReflectionProbe& probe)
{
    m_Probes.push_back(&probe);
}

// Detaches the probe from everything that holds a pointer to it or that it holds: its job, the
// list and both request queues.
void ReflectionProbesManager::RemoveProbe(ReflectionProbe& probe)
{
    // With index -1, SetProbeTexture and UpdateProbeDataAt return early for this probe, so it can
    // no longer write into a record.
    probe.SetManagerIndex(-1);
    // A render cut short by the removal would otherwise keep its job taken for good.
    if (ProbeRenderJob* job = probe.GetRenderJob())
    {
        job->available = true;
        probe.SetRenderJob(nullptr);
    }
    // The last probe takes the freed place, which changes the list order. That does not disturb
    // the others, because manager indices address the record arrays and not this list.
    const auto it = std::find(m_Probes.begin(), m_Probes.end(), &probe);
    if (it != m_Probes.end())
    {
        *it = m_Probes.back();
        m_Probes.pop_back();
    }
    // Requests hold plain pointers to their probe, so any left in a queue would dangle once the
    // probe is gone.
    std::erase_if(m_ImmediateRequests, [&](const ProbeRenderRequest& request) { return request.probe == &probe; });
    // Rebuilt front to back, so the remaining probes' steps keep their order.
    std::deque<ProbeRenderRequest> kept;
    for (const ProbeRenderRequest& request : m_TimeSlicedRequests)
    {
        if (request.probe != &probe)
        {
            kept.push_back(request);
        }
    }
    m_TimeSlicedRequests.swap(kept);
}

// Only the instance ID is stored; each rebuild resolves it again, so a texture that no longer
// resolves falls back to black. The rebuild here makes the change visible to lookups before the
// next Update.
void ReflectionProbesManager::SetDefaultReflection(int32_t textureInstanceID, float intensity)
{
    m_DefaultTexture = textureInstanceID;
    m_DefaultIntensity = intensity;
    RebuildProbeData();
}

// Requests for probes not in the list are dropped. Full updates go to the immediate queue, at most
// one per probe; every other kind is a step of a time-sliced render and goes to the sliced queue.
void ReflectionProbesManager::QueueRequest(int32_t kind, ReflectionProbe& probe, int32_t faceMask)
{
    if (!IsListed(probe))
    {
        return;
    }
    if (kind != ProbeRenderRequest::FullUpdate)
    {
        // Steps are appended without a check for repeats, since one render can need several face
        // steps with different masks, and they run in the order queued.
        m_TimeSlicedRequests.push_back(ProbeRenderRequest{&probe, faceMask, kind});
        return;
    }
    // A second full update would only repeat the first before anything could change, so it is
    // ignored. Its face mask does not matter, as a full update draws all six faces.
    const bool queued =
        std::any_of(m_ImmediateRequests.begin(), m_ImmediateRequests.end(),
                    [&](const ProbeRenderRequest& request) { return request.probe == &probe && request.kind == kind; });
    if (!queued)
    {
        probe.SetRenderPending(true);
        m_ImmediateRequests.push_back(ProbeRenderRequest{&probe, faceMask, kind});
    }
}

// The order matters: scheduling comes first so that requests it queues can run in this same call,
// and the rebuild comes before the captures so that they see current positions, boxes and
// textures.
void ReflectionProbesManager::Update()
{
    ScheduleEveryFrameProbes();
    RebuildProbeData();
    ProcessRequests();
}

// Picks out the probes that are both realtime and set to refresh every frame; others render only
// when something else requests it.
void ReflectionProbesManager::ScheduleEveryFrameProbes()
{
    // RenderProbe may not change the list, but index so a change cannot invalidate the walk.
    for (size_t i = 0; i < m_Probes.size(); ++i)
    {
        ReflectionProbe& probe = *m_Probes[i];
        if (probe.GetRefreshMode() == ReflectionProbe::kRefreshEveryFrame &&
            probe.GetMode() == ReflectionProbe::kModeRealtime)
        {
            probe.RenderProbe(probe.GetTimeSlicingMode(), 0, false);
        }
    }
}

// Recreates all records from the probe list. Cubes and cards each have a pair of parallel arrays
// and are numbered separately: a list of cube, card, cube gets the indices 0, 0 and 1. Both arrays
// of a pair must grow together, because one index addresses both.
void ReflectionProbesManager::RebuildProbeData()
{
    m_CubeBounds.clear();
    m_CubeData.clear();
    m_CardPlacement.clear();
    m_CardData.clear();
    m_CubeBounds.reserve(m_Probes.size());
    m_CubeData.reserve(m_Probes.size());
    m_CardPlacement.reserve(m_Probes.size());
    m_CardData.reserve(m_Probes.size());

    Texture* defaultTexture = ResolveTexture(m_DefaultTexture);
    if (defaultTexture == nullptr)
    {
        defaultTexture = GetBuiltinBlackCubeTexture();
    }
    // The default reflection applies everywhere: its box is infinite and has no box projection.
    // The zero projection also keeps FindProbesForRenderer from growing this box, where infinite
    // bounds would have no meaningful centre.
    ReflectionProbeData slot;
    slot.boxCenter = Vector3f(0.0f, 0.0f, 0.0f);
    const float infinity = std::numeric_limits<float>::infinity();
    slot.boxExtents = Vector3f(infinity, infinity, infinity);
    // Converting through uint32_t first keeps an ID with its top bit set from being sign-extended
    // into the upper half.
    slot.texture = defaultTexture != nullptr ? uint64_t(uint32_t(defaultTexture->GetTextureID())) : 0;
    slot.source = defaultTexture;
    slot.hdrDecodeValues = DecodeValuesOf(defaultTexture, m_DefaultIntensity);
    slot.probePosition = Vector3f(0.0f, 0.0f, 0.0f);
    slot.boxProjection = 0.0f;
    m_DefaultSetup.probes[0] = slot;
    m_DefaultSetup.probes[1] = slot;
    m_DefaultSetup.blend = 0.0f;

    for (ReflectionProbe* probe : m_Probes)
    {
        // A probe of neither type keeps index 0 but gets no record; UpdateProbeDataAt checks the
        // type again and leaves the arrays alone.
        int64_t index = 0;
        if (probe->GetType() == ReflectionProbe::kTypeCube)
        {
            index = int64_t(m_CubeBounds.size());
            m_CubeBounds.emplace_back();
            m_CubeData.emplace_back();
        }
        else if (probe->GetType() == ReflectionProbe::kTypeCard)
        {
            index = int64_t(m_CardPlacement.size());
            m_CardPlacement.emplace_back();
            m_CardData.emplace_back();
        }
        UpdateProbeDataAt(*probe, index);
    }
}

// Refreshes one probe's record in place, both for a full rebuild and after a finished render. An
// index of -1 means the probe has no record and nothing is done.
void ReflectionProbesManager::UpdateProbeDataAt(ReflectionProbe& probe, int64_t index)
{
    if (index == -1)
    {
        return;
    }
    // Must be stored before the call to SetProbeTexture below, which reads the index back from the
    // probe to find the record.
    probe.SetManagerIndex(index);
    const Transform* transform = TransformOf(probe);
    if (probe.GetType() == ReflectionProbe::kTypeCube && size_t(index) < m_CubeBounds.size())
    {
        m_CubeBounds[size_t(index)] = ProbeBoxBounds{probe.GetBoxCenter(), probe.GetBoxExtents()};
        CubeProbeRecord& record = m_CubeData[size_t(index)];
        record.probePosition = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        record.boxProjection = probe.GetBoxProjection() ? 1.0f : 0.0f;
        record.importance = probe.GetImportance();
    }
    else if (probe.GetType() == ReflectionProbe::kTypeCard && size_t(index) < m_CardPlacement.size())
    {
        // A card without a transform sits at the origin with unit scale.
        Matrix4x4f placement;
        placement.SetIdentity();
        Vector3f scale(1.0f, 1.0f, 1.0f);
        if (transform != nullptr)
        {
            placement = transform->GetLocalToWorldMatrixNoScale();
            scale = transform->GetLossyScale();
        }
        m_CardPlacement[size_t(index)] = CardProbePlacement{placement.GetPosition(), placement.GetAxis(2)};
        CardProbeRecord& record = m_CardData[size_t(index)];
        // The axis shrinks as the card grows: a scale of 4 gives an axis of length 0.25. A zero or
        // negative scale counts as 0.01, which limits the length to 100 and avoids a division by
        // zero.
        record.right = placement.GetAxis(0) / std::max(scale.x, kMinCardScale);
        record.up = placement.GetAxis(1) / std::max(scale.y, kMinCardScale);
    }
    else
    {
        return;
    }
    SetProbeTexture(probe, ResolveTexture(probe.GetTexture()));
}

// Writes only the texture part of a record. A null texture shows black, which RenderFacesOf uses
// to blank the probes during a capture; the probe itself is not changed, so a rebuild restores the
// record.
void ReflectionProbesManager::SetProbeTexture(const ReflectionProbe& probe, Texture* texture)
{
    const int64_t index = probe.GetManagerIndex();
    if (index < 0)
    {
        return;
    }
    // Taken from the texture passed in, not from the black fallback, so a blanked record gets the
    // values for no texture.
    const Vector4f decode = DecodeValuesOf(texture, probe.GetIntensityMultiplier());
    if (probe.GetType() == ReflectionProbe::kTypeCube && size_t(index) < m_CubeData.size())
    {
        Texture* shown = texture != nullptr ? texture : GetBuiltinBlackCubeTexture();
        CubeProbeRecord& record = m_CubeData[size_t(index)];
        record.texture = shown != nullptr ? uint64_t(uint32_t(shown->GetTextureID())) : 0;
        record.source = shown;
        record.hdrDecodeValues = decode;
    }
    else if (probe.GetType() == ReflectionProbe::kTypeCard && size_t(index) < m_CardData.size())
    {
        // Cards sample a flat texture, so their fallback is the 2D black texture and not the black
        // cube.
        Texture* shown = texture != nullptr ? texture : GetBuiltinBlackTexture();
        CardProbeRecord& record = m_CardData[size_t(index)];
        record.texture = shown != nullptr ? uint64_t(uint32_t(shown->GetTextureID())) : 0;
        record.source = shown;
        record.hdrDecodeValues = decode;
    }
}

// Runs every waiting full update but only one time-sliced step per call, which spreads a sliced
// render over several frames. While realtime probes are switched off nothing is dropped: requests
// stay queued until the setting is on again.
void ReflectionProbesManager::ProcessRequests()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool enabled = quality != nullptr && quality->GetCurrent().realtimeReflectionProbes;
    m_RealtimeProbesEnabled = enabled ? 1 : 0;
    if (!enabled)
    {
        return;
    }
    // A request may queue more (a finished every-frame probe does not, but keep the walk safe).
    std::vector<ProbeRenderRequest> immediate;
    // Whatever is queued during the walk lands in the emptied member and waits for the next call.
    immediate.swap(m_ImmediateRequests);
    for (const ProbeRenderRequest& request : immediate)
    {
        ExecuteRequest(request);
    }
    if (!m_TimeSlicedRequests.empty())
    {
        // Copied out before the pop, because the queue's own element is destroyed by it.
        const ProbeRenderRequest request = m_TimeSlicedRequests.front();
        m_TimeSlicedRequests.pop_front();
        ExecuteRequest(request);
    }
}

// A sliced render arrives here as separate requests for faces, first level and finish. A full
// update runs the same three steps in one go.
void ReflectionProbesManager::ExecuteRequest(const ProbeRenderRequest& request)
{
    ReflectionProbe& probe = *request.probe;
    switch (request.kind)
    {
        case ProbeRenderRequest::RenderFaces:
            RenderFacesOf(probe, request.faceMask);
            break;
        case ProbeRenderRequest::ConvolveFirstLevel:
            ConvolveFirstLevel(probe);
            break;
        case ProbeRenderRequest::ConvolveAndFinish:
            ConvolveAndFinish(probe);
            break;
        case ProbeRenderRequest::FullUpdate:
            // Each bounce ends with FinishProbe, which refreshes the probe's record. With two
            // bounces, the second capture can therefore see the result of the first. The job is
            // also returned after each bounce and taken again for the next.
            for (int32_t bounce = 0; bounce < ReflectionBounces(); ++bounce)
            {
                RenderFacesOf(probe, kEveryFace);
                ConvolveFirstLevel(probe);
                ConvolveAndFinish(probe);
            }
            break;
        default:
            break;
    }
}

// Takes a job on first use and then returns the same one until FinishProbe detaches it. Steps that
// run in different frames depend on this, since the faces drawn earlier are in that job's
// textures.
ProbeRenderJob& ReflectionProbesManager::JobOf(ReflectionProbe& probe)
{
    if (probe.GetRenderJob() == nullptr)
    {
        probe.SetRenderJob(GetRenderJob(probe));
    }
    return *probe.GetRenderJob();
}

void ReflectionProbesManager::RenderFacesOf(ReflectionProbe& probe, int32_t faceMask)
{
    // With one bounce the capture must see no probe reflections.
    const bool singleBounce = ReflectionBounces() == 1;
    if (singleBounce)
    {
        // Only the textures are blanked; boxes and importance stay, so renderers still select the
        // same probes but see black. The default reflection is kept in its own setup and remains
        // visible.
        for (ReflectionProbe* listed : m_Probes)
        {
            SetProbeTexture(*listed, nullptr);
        }
    }
    ProbeRenderJob& job = JobOf(probe);
    if (Camera* camera = GetProbeCamera())
    {
        GetReflectionProbeCapture().RenderFaces(probe, *camera, job, faceMask, probe.GetUseOcclusionCulling());
    }
    if (singleBounce)
    {
        // Resolves every probe's texture again, undoing the blanking. It runs even when there was
        // no camera to capture with, as the records were blanked all the same.
        RebuildProbeData();
    }
}

// Blurs level 1 alone, leaving the rest of the chain to ConvolveAndFinish, which continues from
// level 2. Without mipmaps there is no level to fill and the step does nothing.
void ReflectionProbesManager::ConvolveFirstLevel(ReflectionProbe& probe)
{
    ProbeRenderJob& job = JobOf(probe);
    if (job.faceTexture != nullptr && job.faceTexture->HasMipMap())
    {
        GetReflectionProbeCapture().Convolve(job, 1, 1, false);
    }
}

void ReflectionProbesManager::ConvolveAndFinish(ReflectionProbe& probe)
{
    ProbeRenderJob& job = JobOf(probe);
    if (job.faceTexture != nullptr && job.faceTexture->HasMipMap())
    {
        // Level 2 through the last, relying on level 1 from the earlier step; the final flag asks
        // for the finished chain.
        GetReflectionProbeCapture().Convolve(job, 2, -1, true);
    }
    // Outside the mipmap check, because a probe without mipmaps must also publish its result and
    // give back its job.
    FinishProbe(probe);
}

// Ends a render. The probe takes its result while it still holds the job, then its record is
// refreshed, and only then is the job released, since another probe may claim and overwrite it
// from that point on. A probe with index -1 skips the record.
void ReflectionProbesManager::FinishProbe(ReflectionProbe& probe)
{
    ProbeRenderJob& job = JobOf(probe);
    probe.FinishRender(job);
    UpdateProbeDataAt(probe, probe.GetManagerIndex());
    job.available = true;
    probe.SetRenderJob(nullptr);
}

// Finds a free job whose textures fit the probe, or makes one. The result is never null and is
// already marked as taken. Everything that affects the texture format goes into the key, so probes
// with equal settings share jobs one after another.
ProbeRenderJob* ReflectionProbesManager::GetRenderJob(const ReflectionProbe& probe)
{
    uint64_t key[2] = {0, 0};
    const int32_t type = probe.GetType();
    const int32_t resolution = probe.GetResolution();
    const uint8_t hdr = probe.GetHDR() ? 1 : 0;
    const int32_t colorSpace = int32_t(GetActiveColorSpace());
    // Set only for linear colour without HDR; an HDR probe or gamma colour space gives 0.
    const uint8_t srgb = colorSpace == kLinearColorSpace && hdr == 0 ? 1 : 0;
    // Each call continues from the two key halves left by the one before, so the order of these
    // calls is part of the key.
    SpookyHash(&kDeviceConfiguration, sizeof(kDeviceConfiguration), key[0], key[1]);
    SpookyHash(&type, sizeof(type), key[0], key[1]);
    SpookyHash(&resolution, sizeof(resolution), key[0], key[1]);
    SpookyHash(&hdr, sizeof(hdr), key[0], key[1]);
    SpookyHash(&colorSpace, sizeof(colorSpace), key[0], key[1]);
    SpookyHash(&srgb, sizeof(srgb), key[0], key[1]);

    for (const std::unique_ptr<ProbeRenderJob>& job : m_RenderJobs)
    {
        if (job->available && job->key[0] == key[0] && job->key[1] == key[1])
        {
            job->available = false;
            return job.get();
        }
    }
    auto job = std::make_unique<ProbeRenderJob>();
    job->key[0] = key[0];
    job->key[1] = key[1];
    job->available = false;
    // Two textures of the same description, because convolution reads from one while writing to
    // the other.
    job->faceTexture = probe.CreateRealtimeTexture();
    job->workTexture = probe.CreateRealtimeTexture();
    // The vector may move its elements as it grows, but the jobs are held by pointer, so those
    // already attached to probes stay valid.
    m_RenderJobs.push_back(std::move(job));
    return m_RenderJobs.back().get();
}

// One hidden camera serves all probe captures and is made on first need. Callers must accept null.
Camera* ReflectionProbesManager::GetProbeCamera()
{
    if (m_Camera == nullptr)
    {
        Vorla::GameObject& object =
            NewGameObjectWithComponents("Reflection Probes Camera", true, kProbeCameraHideFlags, "Camera", nullptr);
        m_Camera = dynamic_cast<Camera*>(object.FindComponentOfExactClass(Camera::kClassID));
        if (m_Camera != nullptr)
        {
            // Captures use the camera explicitly, so it is not left enabled.
            m_Camera->SetEnabled(false);
        }
    }
    return m_Camera;
}

// Returns -1 for boxes that do not intersect and otherwise a positive value, so callers can test
// for above zero. An overlap of 2 by 3 by 0 gives 0.00001 and still counts.
float OverlapVolume(const AABB& a, const AABB& b)
{
    MinMaxAABB overlap;
    if (!IntersectMinMaxAABB(MinMaxAABB(a.GetMin(), a.GetMax()), MinMaxAABB(b.GetMin(), b.GetMax()), &overlap))
    {
        return -1.0f;
    }
    const Vector3f size = overlap.m_Max - overlap.m_Min;
    return std::max(size.x * size.y * size.z, kMinVolume);
}

// Returns the share of probe A, where 1 shows A alone. A volumeB of zero means there is no second
// probe. With a second one, the more important probe, or the inner of two nested boxes at equal
// importance, gets the part of the sample it covers and the other takes the rest.
float BlendWeight(int32_t importanceA, const AABB& boxA, int32_t importanceB, const AABB& boxB, const AABB& sample,
                  int32_t usage, float volumeA, float volumeB)
{
    // Extents are half sizes, hence the doubling. A flat sample gets the same floor as its overlap
    // in OverlapVolume, so full coverage still gives a ratio of 1.
    const float sampleVolume =
        std::max((2.0f * sample.m_Extent.x) * (2.0f * sample.m_Extent.y) * (2.0f * sample.m_Extent.z), kMinVolume);
    if (volumeB > 0.0f)
    {
        if (importanceA > importanceB)
        {
            // If A covers 6 of a sample volume of 8, it gets 0.75 and B gets 0.25.
            return volumeA / sampleVolume;
        }
        if (importanceB > importanceA)
        {
            return 1.0f - volumeB / sampleVolume;
        }
        if (IsAABBInsideAABB(boxA, boxB))
        {
            return volumeA / sampleVolume;
        }
        if (IsAABBInsideAABB(boxB, boxA))
        {
            return 1.0f - volumeB / sampleVolume;
        }
        // Equal importance and no nesting: overlaps of 6 and 2 give A 0.75, whatever the size of
        // the sample.
        return volumeA / (volumeA + volumeB);
    }
    if (usage == 2)
    {
        // With a single probe, the uncovered part goes to the default reflection in the second
        // slot: an overlap of 2 in a sample of 8 gives 0.25.
        return std::clamp(volumeA / sampleVolume, 0.0f, 1.0f);
    }
    return 1.0f;
}

namespace
{
// The slot's box grown to hold the sample box. Worked in double, so that boxes near the float range
// cannot overflow into an infinite centre, and the centre and extents kept to the float range.
void GrowProbeBox(ReflectionProbeData& slot, const AABB& sample)
{
    const Vector3f sampleCenter = sample.m_Center;
    const Vector3f sampleExtent = sample.m_Extent;
    constexpr double kLargest = std::numeric_limits<float>::max();
    // Takes the union on each axis. A box with centre 0 and extent 1 and a sample with centre 2
    // and extent 1 span -1 to 3, giving centre 1 and extent 2.
    for (int axis = 0; axis < 3; ++axis)
    {
        const double c = slot.boxCenter[axis];
        const double e = slot.boxExtents[axis];
        const double low =
            std::max(std::min(c - e, double(sampleCenter[axis]) - double(sampleExtent[axis])), -kLargest);
        const double high =
            std::min(std::max(c + e, double(sampleCenter[axis]) + double(sampleExtent[axis])), kLargest);
        slot.boxCenter[axis] = float((high + low) * 0.5);
        slot.boxExtents[axis] = float((high - low) * 0.5);
    }
}
} // namespace

// Chooses up to two cube probes and their blend. The anchor can name a probe outright or change
// the sample box; otherwise all cube records are tested for overlap and sorted. Empty slots get
// the default reflection, so both slots are always filled.
void ReflectionProbesManager::FindProbesForRenderer(const AABB& rendererBounds, const Transform* anchor, int32_t usage,
                                                    ReflectionProbeSetup& out) const
{
    AABB sample = rendererBounds;
    std::vector<ProbeCandidate> candidates;
    candidates.reserve(m_CubeBounds.size());
    bool anchored = false;
    if (anchor != nullptr)
    {
        const Vorla::GameObject* gameObject = anchor->GetGameObjectPtr();
        const auto* probe =
            gameObject != nullptr
                ? dynamic_cast<const ReflectionProbe*>(gameObject->FindComponentOfExactClass(ReflectionProbe::kClassID))
                : nullptr;
        const ITerrainManager* terrains = GetITerrainManager();
        const Vorla::Component* terrain =
            gameObject != nullptr ? gameObject->FindComponentOfExactClass(kTerrainClassID) : nullptr;
        if (probe != nullptr && probe->GetType() == ReflectionProbe::kTypeCube && probe->GetManagerIndex() != -1 &&
            size_t(probe->GetManagerIndex()) < m_CubeBounds.size())
        {
            // An anchor that carries a cube probe settles the choice: it is the only candidate,
            // the overlap search is skipped, and usage 3 makes the blend 1 whether or not the
            // boxes touch.
            candidates.push_back(ProbeCandidate{probe->GetManagerIndex(), 1.0f, probe->GetImportance()});
            usage = 3;
            anchored = true;
        }
        else if (terrain != nullptr && terrains != nullptr)
        {
            AABB terrainBounds;
            // If the terrain reports no bounds, the renderer's own box stays in use.
            if (terrains->GetWorldBoundsForProbes(*terrain, terrainBounds))
            {
                sample = terrainBounds;
            }
        }
        else
        {
            // The box keeps the renderer's size and only moves to the anchor, so renderers sharing
            // an anchor are tested around the same point.
            sample.m_Center = anchor->GetPosition();
        }
    }
    if (!anchored)
    {
        for (size_t i = 0; i < m_CubeBounds.size(); ++i)
        {
            const float volume = OverlapVolume(sample, AABB(m_CubeBounds[i].center, m_CubeBounds[i].extents));
            if (volume > 0.0f)
            {
                candidates.push_back(ProbeCandidate{int64_t(i), volume, m_CubeData[i].importance});
            }
        }
        const Vector3f center = sample.m_Center;
        std::sort(candidates.begin(), candidates.end(),
                  [&](const ProbeCandidate& a, const ProbeCandidate& b)
                  {
                      if (a.importance != b.importance)
                      {
                          // Importance outranks size, so a small important probe comes before a
                          // larger ordinary one. BlendWeight is then given the more important
                          // probe as A.
                          return a.importance > b.importance;
                      }
                      const float difference = a.weight - b.weight;
                      if (difference * difference > 0.00001f)
                      {
                          return a.weight > b.weight;
                      }
                      return SqrMagnitude(m_CubeBounds[size_t(a.index)].center - center) <
                             SqrMagnitude(m_CubeBounds[size_t(b.index)].center - center);
                  });
    }
    if (candidates.empty())
    {
        out.probes[0] = m_DefaultSetup.probes[0];
        out.probes[1] = m_DefaultSetup.probes[1];
        // Set here because the stored default setup has a blend of 0; both slots hold the same
        // reflection.
        out.blend = 1.0f;
        return;
    }
    for (size_t k = 0; k < 2; ++k)
    {
        if (k < candidates.size())
        {
            const size_t i = size_t(candidates[k].index);
            FillSlot(out.probes[k], m_CubeBounds[i], m_CubeData[i]);
        }
        else
        {
            // A lone probe is paired with the default reflection, which BlendWeight can then fade
            // to.
            out.probes[k] = m_DefaultSetup.probes[k];
        }
    }
    if (usage == 3)
    {
        out.blend = 1.0f;
    }
    else
    {
        const ProbeBoxBounds& a = m_CubeBounds[size_t(candidates[0].index)];
        const bool second = candidates.size() > 1;
        // Without a second candidate this repeats the first box, only to have something valid to
        // pass; the volume of 0 given below makes BlendWeight ignore it.
        const ProbeBoxBounds& b = m_CubeBounds[size_t(candidates[second ? 1 : 0].index)];
        out.blend = BlendWeight(candidates[0].importance, AABB(a.center, a.extents),
                                second ? candidates[1].importance : -1, AABB(b.center, b.extents), sample, usage,
                                candidates[0].weight, second ? candidates[1].weight : 0.0f);
    }
    // Grows only the copies in the output, after the blend was worked out from the original boxes,
    // so other renderers' lookups are unaffected.
    for (ReflectionProbeData& slot : out.probes)
    {
        if (slot.boxProjection > 0.0f)
        {
            GrowProbeBox(slot, sample);
        }
    }
}

// Turns the anchor's instance ID into a transform. An ID of 0, or one that does not lead to a
// transform, means no anchor, and the renderer's world bounds alone decide.
void ReflectionProbesManager::GetRendererProbes(const BaseRenderer&, const AABB& worldBounds, int32_t anchor,
                                                int32_t usage, ReflectionProbeBlendInfo& out) const
{
    const Transform* transform = anchor != 0 ? dynamic_cast<const Transform*>(DereferenceInstanceID(anchor)) : nullptr;
    FindProbesForRenderer(worldBounds, transform, usage, out);
}
