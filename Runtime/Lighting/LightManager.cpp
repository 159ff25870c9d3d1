/*
 * Keeps the enabled lights in a circular linked list and, for each camera cull, turns them into an
 * ordered array of active light records. A cull gathers the eligible lights, writes the
 * directional records, tests the bounding spheres of spot and point lights in parallel jobs, then
 * projects the survivors to screen rectangles and writes their records. Its order matters:
 * directional records must come first, and the sphere jobs must be finished before the local
 * records are built. Scratch lists belonging to the manager carry the data between these steps, so
 * one manager runs one cull at a time. Start-up installs the entry points through which the camera
 * and the deferred paths reach the single global manager, and shut-down withdraws them before
 * freeing it.
 */
#include "Runtime/Lighting/LightManager.h"

#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/FrustumClipping.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Modules/IUmbra.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Owns the one manager. GetLightManager hands out the bare pointer, which dangles once
// CleanupLightManager has run.
std::unique_ptr<LightManager> g_LightManager;

// How far past its sphere a point light's volume may reach the near or far plane.
constexpr float kPlaneReachFactor = 1.27f;
// A spot light's pyramid reaches the near plane when the near distance, widened by this, is at or
// beyond its nearest point; the far plane likewise, narrowed by the far factor.
constexpr float kNearPlaneFactor = 1.001f;
constexpr float kFarPlaneFactor = 0.999f;
// The smallest rectangle side a light on screen keeps.
constexpr float kMinScreenRectSide = 0.00001f;
constexpr int64_t kMinSpheresPerJob = 16;

// The node must be linked, since both neighbours are dereferenced. Clearing the links afterwards
// is what makes IsLinked return false, so a later AddLight, RemoveLight or destructor does not
// touch the old neighbours again.
void Unlink(LightListNode& node)
{
    node.previous->next = node.next;
    node.next->previous = node.previous;
    node.previous = nullptr;
    node.next = nullptr;
}

// A spot light's sphere encloses its cone: the range over the cosine of the half angle.
Sphere LightSphere(const ActiveLight& light)
{
    float radius = light.range;
    if (light.type == kLightSpot && light.spotCotangent > 0.0f)
    {
        // The cotangent belongs to the half angle, and 1 + 1/cot² equals 1/cos². With a cotangent
        // of 1 (45 degrees) and a range of 10, the radius is 10 * sqrt(2), about 14.14. The test
        // above keeps a zero cotangent out of the division.
        radius *= std::sqrt(1.0f + 1.0f / (light.spotCotangent * light.spotCotangent));
    }
    return Sphere(light.position, radius);
}

// Rejects spot and point lights too small or too narrow to have a usable volume. Other types pass,
// so a type the culling cannot handle still gets as far as the error report in
// CollectLightsForCulling.
bool LightHasExtent(const ActiveLight& light)
{
    switch (light.type)
    {
        case kLightSpot:
            // A spot angle of 0.001 degrees has a cotangent of about 114592.
            return light.range >= 0.001f && light.spotCotangent <= 114592.0f;
        case kLightPoint:
            return light.range >= 1e-8f;
        default:
            return true;
    }
}

// The camera's plane through its position, facing along the view.
Plane CameraPlane(const SceneCullingParameters& parameters)
{
    // The offset makes the distance zero at the camera position, so a point's distance to this
    // plane is its signed depth along the view. SetupLocalActiveLight compares that depth directly
    // with the near, far and shadow distances.
    return Plane(parameters.viewDirection, -Dot(parameters.viewDirection, parameters.position));
}

// The deferred paths' view of the listed lights and the scene's render settings.
class ListedDeferredLights final : public IDeferredLightManager
{
public:
    // One mask per listed light, in list order and without any culling, so the entries do not line
    // up with a camera's active light records. Empty while there is no manager.
    std::vector<uint32_t> GetLightCullingMasks() const override
    {
        std::vector<uint32_t> masks;
        if (g_LightManager != nullptr)
        {
            const LightListNode& head = g_LightManager->GetHead();
            for (const LightListNode* node = head.next; node != &head; node = node->next)
            {
                masks.push_back(static_cast<const ListedLight*>(node)->light.cullingMask);
            }
        }
        return masks;
    }

    // The result is 0 both when there are no render settings and when they name no cookie.
    int32_t GetDefaultSpotCookie() const override
    {
        const RenderSettings* settings = GetRenderSettings();
        const Texture2D* cookie = settings != nullptr ? settings->GetSpotCookie() : nullptr;
        return cookie != nullptr ? cookie->GetInstanceID() : 0;
    }

    ColorRGBAf GetAmbientColor() const override
    {
        const RenderSettings* settings = GetRenderSettings();
        return settings != nullptr ? settings->GetAmbientSkyColor() : IDeferredLightManager::GetAmbientColor();
    }
};

// Static lifetime lets the deferred paths hold a plain pointer to it. It has no state of its own
// and looks up the manager and the settings on each call, so it may outlive both.
const ListedDeferredLights g_DeferredLights;

int32_t LightCountService()
{
    return g_LightManager != nullptr ? g_LightManager->GetLightCount() : 0;
}

void FindActiveLightsService(CullResults& results, const SceneCullingParameters& parameters)
{
    if (g_LightManager != nullptr)
    {
        g_LightManager->FindActiveLights(results, parameters);
    }
}
} // namespace

ListedLight::~ListedLight()
{
    if (IsLinked())
    {
        Unlink(*this);
    }
}

LightManager::LightManager()
{
    m_Head.previous = &m_Head;
    m_Head.next = &m_Head;
}

LightManager::~LightManager()
{
    // Each pass removes the first node, and the last removal links the head back to itself, which
    // ends the loop. The lights belong to their components, so they are unlinked here and not
    // deleted; their own destructors then find them unlinked.
    while (m_Head.next != &m_Head)
    {
        Unlink(*m_Head.next);
    }
}

void LightManager::AddLight(ListedLight& light)
{
    // Linking a node that is already in the list would leave its old neighbours pointing at it and
    // corrupt the ring, so it is taken out first.
    if (light.IsLinked())
    {
        Unlink(light);
    }
    // The new node takes its links from the head before the head changes. In an empty list
    // m_Head.previous is the head itself, so the same four assignments also insert the first light
    // without a special case.
    light.previous = m_Head.previous;
    light.next = &m_Head;
    m_Head.previous->next = &light;
    m_Head.previous = &light;
}

void LightManager::RemoveLight(ListedLight& light)
{
    if (light.IsLinked())
    {
        Unlink(light);
    }
}

// Walks the whole list, so the cost grows with the number of lights; there is no stored count to
// keep in step with the links.
int32_t LightManager::GetLightCount() const
{
    int32_t count = 0;
    for (const LightListNode* node = m_Head.next; node != &m_Head; node = node->next)
    {
        ++count;
    }
    return count;
}

std::vector<ListedLight*> LightManager::GetLights(int32_t type, int32_t layer) const
{
    std::vector<ListedLight*> lights;
    // Must come before the shift below: shifting a 32-bit value by a negative amount or by 32 and
    // more is undefined. A layer outside the range yields an empty list.
    if (layer < 0 || layer > 31)
    {
        return lights;
    }
    for (LightListNode* node = m_Head.next; node != &m_Head; node = node->next)
    {
        // The cast holds because the head is the only bare node in the ring and the loop stops
        // before reaching it. Anything linked other than through AddLight would break this.
        auto* listed = static_cast<ListedLight*>(node);
        if (listed->light.type == type && (listed->light.cullingMask & (1u << layer)) != 0)
        {
            lights.push_back(listed);
        }
    }
    return lights;
}

ListedLight* LightManager::FindMainLight(bool onlyCullable) const
{
    // The two vectors are filled together, so the index chosen among the records also names the
    // listed light that owns that record.
    std::vector<ListedLight*> candidates;
    std::vector<const ActiveLight*> records;
    for (LightListNode* node = m_Head.next; node != &m_Head; node = node->next)
    {
        auto* listed = static_cast<ListedLight*>(node);
        // The mask ~0u shares a bit with every non-zero culling mask, so with onlyCullable a light
        // on no layer is still excluded.
        if (listed->light.type == kLightDirectional && (!onlyCullable || IsLightCullable(listed->light, ~0u)))
        {
            candidates.push_back(listed);
            records.push_back(&listed->light);
        }
    }
    const int32_t index = FindMainLightIndex(records.data(), int32_t(records.size()));
    return index >= 0 ? candidates[size_t(index)] : nullptr;
}

// The stages depend on each other: the directional step sets the first range count from the size
// of the whole array, so it needs that array empty, and the local step reads lists that the jobs
// are still writing until the group has been awaited.
void LightManager::FindActiveLights(CullResults& results, const SceneCullingParameters& parameters) const
{
    ActiveLights& active = results.activeLights;
    active.lights.clear_dont_free();
    for (uint32_t& count : active.rangeCounts)
    {
        count = 0;
    }
    results.lightIndices.clear_dont_free();

    const size_t lightCount = size_t(GetLightCount());
    // The lists keep their room from one cull to the next.
    LightCullingLists& lists = m_CullingLists;
    // The lists hold pointers to the listed lights' own records, left over from the previous cull.
    // Those lights may be gone by now, so the lists are emptied before anything reads them.
    lists.Clear();
    lists.Reserve(lightCount);
    active.lights.reserve(lightCount);
    results.lightIndices.reserve(lightCount);

    CollectLightsForCulling(*this, parameters, lists);
    AddDirectionalActiveLights(lists.directional.data(), int32_t(lists.directional.size()), active);
    JobBatchHandle group;
    ScheduleLightSphereCulling(group, parameters, lists.spheres, lists.shadowFlags, lists.visible, lists.offScreen,
                               lists.fades);
    // The job holds pointers to the parameters and the scratch lists, and its combine step resizes
    // the result lists. Nothing may read or change them before this wait returns.
    AwaitJobBatch(group);
    AddLocalActiveLights(parameters, lists, active);

    bool castShadows = active.hasDirectionalShadows;
    // Records lie in range order, so this sum is also the index of the first off-screen record.
    // With 1 directional, 2 spot and 3 point lights on screen it is 6, and records 0 to 5 are the
    // on-screen ones.
    const uint32_t onScreen = active.rangeCounts[kLightRangeUnbounded] + active.rangeCounts[kLightRangeSpot] +
                              active.rangeCounts[kLightRangePoint];
    for (size_t i = 0; i < active.lights.size(); ++i)
    {
        const ActiveLight& light = active.lights[i];
        // Off-screen lights do not set the flag; they are only counted below. Both shadow tests
        // are needed because shadowsInRange is worked out from distances alone and may be true for
        // a light that casts no shadows.
        if (i < onScreen && light.shadowType != 0 && light.shadowsInRange)
        {
            castShadows = true;
        }
        // Runs parallel to the active records. Directional lights contribute -1, local lights
        // their index in the culling's list of local lights.
        results.lightIndices.push_back(light.lightIndex);
    }
    results.hasMainLight = active.hasMainLight;
    results.lightsCastShadows = castShadows;
    results.visibleLightCount = int32_t(onScreen);
    results.offscreenShadowLightCount = int32_t(active.rangeCounts[kLightRangeSecondSpot]);
    results.offscreenVertexLightCount = int32_t(active.rangeCounts[kLightRangeSecondPoint]);
}

void LightCullingLists::Clear()
{
    directional.clear();
    local.clear();
    spheres.clear();
    shadowFlags.clear();
    visible.clear();
    offScreen.clear();
    fades.clear();
}

void LightCullingLists::Reserve(size_t count)
{
    directional.reserve(count);
    local.reserve(count);
    spheres.reserve(count);
    shadowFlags.reserve(count);
    visible.reserve(count);
    offScreen.reserve(count);
    fades.reserve(count);
}

// Spheres, local lights and shadow flags are pushed together, so one index addresses the same
// light in all three. The sphere jobs return only such indices, and AddLocalActiveLights relies on
// the match to find the light again.
void CollectLightsForCulling(const LightManager& manager, const SceneCullingParameters& parameters,
                             LightCullingLists& lists)
{
    const LightListNode& head = manager.GetHead();
    for (const LightListNode* node = head.next; node != &head; node = node->next)
    {
        const ActiveLight& light = static_cast<const ListedLight*>(node)->light;
        if (!IsLightCullable(light, parameters.cullingMask))
        {
            continue;
        }
        if (light.type == kLightDirectional)
        {
            lists.directional.push_back(&light);
        }
        else if (light.type == kLightSpot || light.type == kLightPoint)
        {
            lists.spheres.push_back(LightSphere(light));
            lists.local.push_back(&light);
            lists.shadowFlags.push_back(light.shadowType != 0 ? 1 : 0);
        }
        else
        {
            ErrorStringObject("Unsupported light type", light.lightID);
        }
    }
}

void SetupDirectionalActiveLight(const ActiveLight& light, ActiveLight& activeLight)
{
    // The target comes from push_back_uninitialized, so the whole record is copied first and the
    // per-view fields are set over it. Setting them before the copy would lose them.
    activeLight = light;
    activeLight.shadowsInRange = true;
    activeLight.visible = true;
    const float infinity = std::numeric_limits<float>::infinity();
    // A directional light reaches everywhere, so its box has infinite extents around the origin
    // and its rectangle spans the full viewport.
    activeLight.boundingBox = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(infinity, infinity, infinity));
    activeLight.screenRect = Rectf{0.0f, 0.0f, 1.0f, 1.0f};
    activeLight.offScreen = false;
    activeLight.visibilityFade = 1.0f;
    // Directional lights are not in the list of local lights, so they have no index there.
    activeLight.lightIndex = -1;
}

// Expects an empty record array, because the range count at the end is taken from the array's
// total size. With main light 2 among 4, the order becomes 2, 0, 1, 3: the rest keep their list
// order.
void AddDirectionalActiveLights(const ActiveLight* const* lights, int32_t count, ActiveLights& activeLights)
{
    activeLights.hasDirectionalShadows = false;
    const int32_t main = FindMainLightIndex(lights, count);
    activeLights.hasMainLight = main >= 0;
    const auto add = [&](int32_t i)
    {
        SetupDirectionalActiveLight(*lights[i], activeLights.lights.push_back_uninitialized());
        activeLights.hasDirectionalShadows = activeLights.hasDirectionalShadows || lights[i]->shadowType != 0;
    };
    if (main >= 0)
    {
        add(main);
    }
    for (int32_t i = 0; i < count; ++i)
    {
        if (i != main)
        {
            add(i);
        }
    }
    activeLights.rangeCounts[kLightRangeUnbounded] = uint32_t(activeLights.lights.size());
}

void ScheduleLightSphereCulling(JobBatchHandle& group, const SceneCullingParameters& parameters,
                                const std::vector<Sphere>& spheres, const std::vector<uint8_t>& shadowFlags,
                                std::vector<int32_t>& visible, std::vector<int32_t>& offScreen,
                                std::vector<float>& fades)
{
    // Cleared before the early return, so that without spheres the caller sees empty results and
    // not those of an earlier cull.
    visible.clear();
    offScreen.clear();
    fades.clear();
    if (spheres.empty())
    {
        return;
    }
    // Every range writes its results in place from its start, so the lists take every sphere.
    visible.resize(spheres.size());
    // Sized before any job starts: the jobs write through raw pointers into these vectors, so a
    // resize while they run would invalidate the pointers. Each range may keep all its spheres in
    // either list, hence the full size for both.
    offScreen.resize(spheres.size());
    fades.resize(spheres.size());
    auto job = std::make_unique<LightSphereCullingJob>();
    job->parameters = &parameters;
    job->spheres = spheres.data();
    job->shadowFlags = shadowFlags.data();
    job->visible = &visible;
    job->offScreen = &offScreen;
    job->fades = &fades;
    job->rangeCount = SplitJobRanges(job->ranges, int64_t(spheres.size()), kMinSpheresPerJob);
    const unsigned rangeCount = unsigned(job->rangeCount);
    // Ownership passes to the job group with release(), and the combine step frees the job. The
    // job keeps bare pointers to the caller's vectors, which must therefore outlive the group.
    ScheduleJobForEach(group, &CullLightSpheresJob, job.release(), rangeCount, &CombineLightSphereCullingJobs);
}

// Runs once per range, possibly at the same time as others. Each call writes only to its own slice
// of the shared lists and its own two counters, so no locking is needed.
void CullLightSpheresJob(void* userData, unsigned rangeIndex)
{
    auto& job = *static_cast<LightSphereCullingJob*>(userData);
    const JobRange& range = job.ranges[rangeIndex];
    const SceneCullingParameters& parameters = *job.parameters;
    // Keeps the number of planes tested between 0 and kMaxCullingPlanes, whatever count the
    // parameters carry.
    const int planeCount = std::clamp(parameters.planeCount, 0, kMaxCullingPlanes);
    int32_t* const visible = job.visible->data() + range.start;
    int32_t* const offScreen = job.offScreen->data() + range.start;
    float* const fades = job.fades->data() + range.start;
    int32_t visibleCount = 0;
    int32_t offScreenCount = 0;
    for (int64_t i = range.start; i < range.start + range.count; ++i)
    {
        const Sphere& sphere = job.spheres[i];
        const float outside = PointDistanceOutsidePlanes(sphere.center, parameters.cullingPlanes, planeCount);
        // With a radius of 5, a centre 3 outside the planes is visible, one 7 outside is
        // off-screen with fade 1 - 2/5 = 0.6, and one 10 or more outside is dropped. A radius of 0
        // fails both tests when the distance is 0 or more, so the fade never divides by zero.
        if (sphere.radius > outside)
        {
            // Indices are into the full sphere list, not the range, so they stay valid after the
            // ranges are joined.
            visible[visibleCount++] = int32_t(i);
        }
        else if (outside < 2.0f * sphere.radius)
        {
            offScreen[offScreenCount] = int32_t(i);
            fades[offScreenCount] = 1.0f - (outside - sphere.radius) / sphere.radius;
            ++offScreenCount;
        }
    }
    // Both counts must be stored before the occlusion test, which works on this range's part of
    // the job and may shorten its visible list.
    job.visibleCounts[rangeIndex] = visibleCount;
    job.offScreenCounts[rangeIndex] = offScreenCount;
    if (IUmbra* umbra = GetIUmbra())
    {
        umbra->CullSpheres(job, int32_t(rangeIndex));
    }
}

// Runs after all ranges and closes the gaps between their results. If ranges start at 0 and 16 and
// keep 3 and 2 visible spheres, the second pair moves from 16 to 3 and the list shrinks to 5.
// Taking the job into a unique_ptr frees it on return.
void CombineLightSphereCullingJobs(void* userData)
{
    const std::unique_ptr<LightSphereCullingJob> job(static_cast<LightSphereCullingJob*>(userData));
    size_t visibleCount = 0;
    size_t offScreenCount = 0;
    for (int32_t r = 0; r < job->rangeCount; ++r)
    {
        const size_t start = size_t(job->ranges[r].start);
        // Ranges come in order and each is compacted to the front, so a move never overwrites
        // what a later range still holds.
        std::copy_n(job->visible->begin() + std::ptrdiff_t(start), job->visibleCounts[r],
                    job->visible->begin() + std::ptrdiff_t(visibleCount));
        std::copy_n(job->offScreen->begin() + std::ptrdiff_t(start), job->offScreenCounts[r],
                    job->offScreen->begin() + std::ptrdiff_t(offScreenCount));
        // Fades use the off-screen counts and offset, so each fade stays at the same position as
        // its index.
        std::copy_n(job->fades->begin() + std::ptrdiff_t(start), job->offScreenCounts[r],
                    job->fades->begin() + std::ptrdiff_t(offScreenCount));
        visibleCount += size_t(job->visibleCounts[r]);
        offScreenCount += size_t(job->offScreenCounts[r]);
    }
    job->visible->resize(visibleCount);
    job->offScreen->resize(offScreenCount);
    job->fades->resize(offScreenCount);
}

bool CalculateLightScreenRect(const SceneCullingParameters& parameters, const ActiveLight& light,
                              const Matrix4x4f& lightMatrix, Rectf& rect)
{
    // Room for the larger case, the cube of a point light with 6 faces of 4 corners. A spot
    // light's pyramid needs 16: a base of 4 and four triangles of 3.
    Vector3f vertices[24];
    uint8_t counts[6];
    int polygonCount = 0;
    if (light.type == kLightPoint)
    {
        const Vector3f c = light.position;
        const float r = light.range;
        Vector3f corners[8];
        for (int i = 0; i < 8; ++i)
        {
            // The bits of i choose the side on each axis: 1 for x, 2 for y and 4 for z. Corner 5
            // is thus at +r, -r, +r from the centre. The face table below names corners by this
            // numbering, each face in order around its edge.
            corners[i] = c + Vector3f((i & 1) != 0 ? r : -r, (i & 2) != 0 ? r : -r, (i & 4) != 0 ? r : -r);
        }
        static constexpr uint8_t kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (int f = 0; f < 6; ++f)
        {
            for (int k = 0; k < 4; ++k)
            {
                vertices[f * 4 + k] = corners[kFaces[f][k]];
            }
            counts[f] = 4;
        }
        polygonCount = 6;
    }
    else if (light.type == kLightSpot)
    {
        Vector3f p[5];
        GetPyramidCorners(lightMatrix, light.range, light.spotCotangent, p);
        const Vector3f pyramid[16] = {p[1], p[2], p[3], p[4], p[0], p[1], p[2], p[0],
                                      p[2], p[3], p[0], p[3], p[4], p[0], p[4], p[1]};
        std::copy(std::begin(pyramid), std::end(pyramid), vertices);
        counts[0] = 4;
        counts[1] = counts[2] = counts[3] = counts[4] = 3;
        polygonCount = 5;
    }
    // The near plane, pushed slightly forward so faces lying in it clip away.
    const Vector3f& forward = parameters.viewDirection;
    const float f = parameters.nearPlaneDistance + Dot(forward, parameters.position);
    // The push grows with the range and with the plane's distance from the world origin, so it is
    // not lost to rounding at large coordinates. With the camera at the origin, a near distance of
    // 0.3 and a range of 10, the plane moves from 0.3 to about 0.30103.
    const Plane clip(forward, -f - (light.range + std::fabs(f)) * 0.0001f);
    MinMaxAABB box;
    CalculateClippedScreenBounds(vertices, counts, polygonCount, clip, parameters.worldToClipMatrix, box);
    // Maps clip coordinates from -1..1 to 0..1: a box from -0.5 to 0.5 gives a start of 0.25 and a
    // width of 0.5. When the function returns false the rectangle has no meaning and must not be
    // used.
    rect = Rectf((box.m_Min.x + 1.0f) * 0.5f, (box.m_Min.y + 1.0f) * 0.5f, (box.m_Max.x - box.m_Min.x) * 0.5f,
                 (box.m_Max.y - box.m_Min.y) * 0.5f);
    // Extent along one axis is enough here, so the rectangle may still be flat.
    // AddLocalActiveLights checks both sides against its minimum.
    const bool nonEmpty = box.m_Min.x < box.m_Max.x || box.m_Min.y < box.m_Max.y;
    if (nonEmpty &&
        !(std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) && std::isfinite(rect.height)))
    {
        // A volume too large to project covers the view.
        rect = Rectf{0.0f, 0.0f, 1.0f, 1.0f};
    }
    return nonEmpty;
}

void SetupLocalActiveLight(const SceneCullingParameters& parameters, const ActiveLight& light, const Sphere& sphere,
                           int32_t lightIndex, bool inView, const Rectf& rect, float fade, ActiveLight& activeLight)
{
    // Copies the settings first, since the record starts uninitialized and the per-view fields
    // below replace parts of the copy.
    activeLight = light;
    activeLight.visible = inView;
    activeLight.screenRect = rect;
    activeLight.visibilityFade = fade;
    activeLight.lightIndex = lightIndex;
    activeLight.offScreen = !inView;
    activeLight.boundingSphere = sphere;

    const Plane cameraPlane = CameraPlane(parameters);
    const float nearDistance = parameters.nearPlaneDistance;
    const float farDistance = parameters.farPlaneDistance;
    const float o = cameraPlane.GetDistanceToPoint(sphere.center);
    // A lower bound on the light's depth, negative when the sphere reaches behind the camera.
    float nearest = o - sphere.radius;
    if (light.type == kLightSpot)
    {
        Vector3f points[5];
        GetPyramidCorners(light.localToWorldNoScale, light.range, light.spotCotangent, points);
        MinMaxAABB box;
        float dmin = std::numeric_limits<float>::infinity();
        float dmax = -std::numeric_limits<float>::infinity();
        for (const Vector3f& point : points)
        {
            box.Encapsulate(point);
            const float d = cameraPlane.GetDistanceToPoint(point);
            dmin = std::min(dmin, d);
            dmax = std::max(dmax, d);
        }
        activeLight.boundingBox = AABB(box.GetCenter(), (box.m_Max - box.m_Min) * 0.5f);
        activeLight.intersectsNearPlane = kNearPlaneFactor * nearDistance >= dmin;
        activeLight.intersectsFarPlane = kFarPlaneFactor * farDistance <= dmax;
        // The sphere of a spot light reaches well beyond its cone, so the pyramid's nearest corner
        // often gives a tighter bound. Taking the larger of the two lets the far and shadow tests
        // below reject more lights.
        nearest = std::max(nearest, dmin);
        if (farDistance < nearest)
        {
            // The record is only marked invisible. The caller has already appended it and counts
            // it in its range, so the ranges stay contiguous.
            activeLight.visible = false;
            activeLight.screenRect = Rectf{0.0f, 0.0f, 0.0f, 0.0f};
        }
    }
    else
    {
        activeLight.boundingBox = AABB(sphere.center, Vector3f(sphere.radius, sphere.radius, sphere.radius));
        // With a radius of 10 and a centre at depth 12.5, 12.5 - 12.7 is -0.2, so the light counts
        // as touching a near plane at 0.3 although its sphere starts at 2.5.
        activeLight.intersectsNearPlane = o - kPlaneReachFactor * sphere.radius <= kNearPlaneFactor * nearDistance;
        activeLight.intersectsFarPlane = o + kPlaneReachFactor * sphere.radius >= kFarPlaneFactor * farDistance;
    }

    bool hasShadows = false;
    // A shadow distance that does not reach past the near plane leaves nothing in view to receive
    // shadows, so no light passes.
    if (nearest < parameters.shadowDistance && parameters.shadowDistance > nearDistance)
    {
        hasShadows = true;
        if (parameters.useShadowCullingSphere)
        {
            const Sphere& shadowSphere = parameters.shadowCullingSphere;
            const float reach = sphere.radius + shadowSphere.radius;
            // Compares squared lengths to avoid a square root: radii of 5 and 50 touch up to a
            // squared distance of 3025. The box test needs boundingBox, which is why the bounds
            // are set earlier in this function.
            hasShadows = SqrMagnitude(sphere.center - shadowSphere.center) <= reach * reach &&
                         IsBoundsInShadowRange(parameters, activeLight.boundingBox);
        }
    }
    activeLight.shadowsInRange = hasShadows;
    // In this mode a light is kept visible only while its shadows are in range. Like the far-plane
    // case, the record remains in its range.
    if (light.lightmappingMode == 1 && !hasShadows)
    {
        activeLight.visible = false;
        activeLight.screenRect = Rectf{0.0f, 0.0f, 0.0f, 0.0f};
    }
}

void AddLocalActiveLights(const SceneCullingParameters& parameters, LightCullingLists& lists,
                          ActiveLights& activeLights)
{
    // The visible lights whose rectangle comes out empty join the off-screen ones, at full fade.
    std::vector<int32_t>& offScreen = lists.offScreen;
    std::vector<float>& fades = lists.fades;
    // Makes one pass over the visible lights per type, which keeps each type's records contiguous.
    // A light with an empty projection moves to the off-screen lists, while one whose rectangle
    // has a side at or below the minimum gets no record at all.
    const auto addOnScreen = [&](int32_t type) -> uint32_t
    {
        uint32_t count = 0;
        for (const int32_t index : lists.visible)
        {
            const ActiveLight& light = *lists.local[size_t(index)];
            if (light.type != type)
            {
                continue;
            }
            Rectf rect;
            if (CalculateLightScreenRect(parameters, light, light.localToWorldNoScale, rect))
            {
                if (rect.width > kMinScreenRectSide && rect.height > kMinScreenRectSide)
                {
                    SetupLocalActiveLight(parameters, light, lists.spheres[size_t(index)], index, true, rect, 1.0f,
                                          activeLights.lights.push_back_uninitialized());
                    ++count;
                }
            }
            else
            {
                // Both lists grow together, because the off-screen pass reads the fade at the same
                // position as the index.
                offScreen.push_back(index);
                fades.push_back(1.0f);
            }
        }
        return count;
    };
    const auto addOffScreen = [&](int32_t type) -> uint32_t
    {
        uint32_t count = 0;
        for (size_t k = 0; k < offScreen.size(); ++k)
        {
            const int32_t index = offScreen[k];
            const ActiveLight& light = *lists.local[size_t(index)];
            if (light.type == type)
            {
                SetupLocalActiveLight(parameters, light, lists.spheres[size_t(index)], index, false,
                                      Rectf{0.0f, 0.0f, 0.0f, 0.0f}, fades[k],
                                      activeLights.lights.push_back_uninitialized());
                ++count;
            }
        }
        return count;
    };
    // Both on-screen passes must run before the off-screen ones, since they add to the off-screen
    // list. The order of the four calls is also the order of the records, which readers recover
    // from the range counts.
    activeLights.rangeCounts[kLightRangeSpot] = addOnScreen(kLightSpot);
    activeLights.rangeCounts[kLightRangePoint] = addOnScreen(kLightPoint);
    activeLights.rangeCounts[kLightRangeSecondSpot] = addOffScreen(kLightSpot);
    activeLights.rangeCounts[kLightRangeSecondPoint] = addOffScreen(kLightPoint);
}

bool IsLightCullable(const ActiveLight& light, uint32_t cullingMask)
{
    return light.type != kLightArea && light.lightmappingMode != 2 && (light.cullingMask & cullingMask) != 0 &&
           light.intensity >= 0.001f && LightHasExtent(light);
}

int32_t FindMainLightIndex(const ActiveLight* const* lights, int32_t count)
{
    int32_t best = -1;
    // Starting below zero lets a light with brightness 0 still be chosen. With shadows, brightness
    // 1 scores 16 and beats an unshadowed light of brightness 10.
    float bestScore = -1.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const ActiveLight& light = *lights[i];
        if (light.renderMode == kLightRenderModeNotImportant)
        {
            continue;
        }
        const float score = light.shadowType != 0 ? light.brightness * 16.0f : light.brightness;
        // The strict comparison keeps the earlier light on a tie, so the choice follows list order
        // and does not flip between equal lights.
        if (score > bestScore)
        {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

LightManager* GetLightManager()
{
    return g_LightManager.get();
}

void InitializeLightManager()
{
    // Made before the services are installed, so they find a manager from their first call.
    // Calling this again replaces the manager, and the old one unlinks its lights as it goes.
    g_LightManager = std::make_unique<LightManager>();
    // The current services are copied, changed and set again so that the other entries stay as
    // they were.
    CameraRenderServices services = GetCameraRenderServices();
    services.lightCount = &LightCountService;
    services.findActiveLights = &FindActiveLightsService;
    SetCameraRenderServices(services);
    SetDeferredLightManager(&g_DeferredLights);
    InstallForwardLights();
}

void CleanupLightManager()
{
    RemoveForwardLights();
    CameraRenderServices services = GetCameraRenderServices();
    // Clears the entries only while the light count is still the one installed here, so a
    // replacement set by other code is left alone. The deferred manager below gets the same check.
    if (services.lightCount == &LightCountService)
    {
        services.lightCount = nullptr;
        services.findActiveLights = nullptr;
        SetCameraRenderServices(services);
    }
    if (&GetDeferredLightManager() == &g_DeferredLights)
    {
        SetDeferredLightManager(nullptr);
    }
    // Freed last, after the hooks that lead to it have been withdrawn. Lights still listed are
    // unlinked by the destructor.
    g_LightManager.reset();
}
