#include "Runtime/Lighting/LightManager.h"

#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
std::unique_ptr<LightManager> g_LightManager;

constexpr int kNearPlaneIndex = 4;
constexpr int kFarPlaneIndex = 5;
// How far past its sphere a light's volume may reach the near or far plane.
constexpr float kPlaneReachFactor = 1.27f;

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
        radius *= std::sqrt(1.0f + 1.0f / (light.spotCotangent * light.spotCotangent));
    }
    return Sphere(light.position, radius);
}

struct LocalLight
{
    const ActiveLight* light;
    int32_t index;
    Sphere sphere;
};

void AppendLocal(CullResults& results, const LocalLight& local, bool inView, const SceneCullingParameters& parameters)
{
    ActiveLight& entry = results.activeLights.lights.push_back_uninitialized();
    entry = *local.light;
    entry.boundingSphere = local.sphere;
    entry.boundingBox =
        AABB(local.sphere.center, Vector3f(local.sphere.radius, local.sphere.radius, local.sphere.radius));
    entry.visible = inView;
    // A light in view keeps the whole viewport as its screen rectangle, so no scissor cuts it short.
    entry.screenRect = inView ? Rectf{0.0f, 0.0f, 1.0f, 1.0f} : Rectf{0.0f, 0.0f, 0.0f, 0.0f};
    if (parameters.planeCount > kFarPlaneIndex)
    {
        const float reach = kPlaneReachFactor * local.sphere.radius;
        entry.intersectsNearPlane =
            parameters.cullingPlanes[kNearPlaneIndex].GetDistanceToPoint(local.sphere.center) <= reach;
        entry.intersectsFarPlane =
            parameters.cullingPlanes[kFarPlaneIndex].GetDistanceToPoint(local.sphere.center) <= reach;
    }
    else
    {
        entry.intersectsNearPlane = true;
        entry.intersectsFarPlane = true;
    }
    results.lightIndices.push_back(local.index);
}

// Appends the lights of `type` from `lights` and returns how many.
uint32_t AppendLocalOfType(CullResults& results, const std::vector<LocalLight>& lights, int32_t type, bool inView,
                           const SceneCullingParameters& parameters)
{
    uint32_t count = 0;
    for (const LocalLight& local : lights)
    {
        if (local.light->type == type)
        {
            AppendLocal(results, local, inView, parameters);
            ++count;
        }
    }
    return count;
}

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

const RegisterInitCallbacksOnLoad g_LightManagerRegistration(&InitializeLightManager, &CleanupLightManager, 1);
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
    while (m_Head.next != &m_Head)
    {
        Unlink(*m_Head.next);
    }
}

void LightManager::AddLight(ListedLight& light)
{
    if (light.IsLinked())
    {
        Unlink(light);
    }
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
    if (layer < 0 || layer > 31)
    {
        return lights;
    }
    for (LightListNode* node = m_Head.next; node != &m_Head; node = node->next)
    {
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
    std::vector<ListedLight*> candidates;
    std::vector<const ActiveLight*> records;
    for (LightListNode* node = m_Head.next; node != &m_Head; node = node->next)
    {
        auto* listed = static_cast<ListedLight*>(node);
        if (listed->light.type == kLightDirectional && (!onlyCullable || IsLightCullable(listed->light, ~0u)))
        {
            candidates.push_back(listed);
            records.push_back(&listed->light);
        }
    }
    const int32_t index = FindMainLightIndex(records.data(), int32_t(records.size()));
    return index >= 0 ? candidates[size_t(index)] : nullptr;
}

void LightManager::FindActiveLights(CullResults& results, const SceneCullingParameters& parameters) const
{
    ActiveLights& active = results.activeLights;
    active.lights.clear_dont_free();
    for (uint32_t& count : active.rangeCounts)
    {
        count = 0;
    }
    results.lightIndices.clear_dont_free();

    std::vector<const ActiveLight*> directional;
    std::vector<int32_t> directionalIndices;
    std::vector<LocalLight> inView;
    std::vector<LocalLight> offScreen;
    int32_t index = 0;
    for (LightListNode* node = m_Head.next; node != &m_Head; node = node->next, ++index)
    {
        const ActiveLight& light = static_cast<const ListedLight*>(node)->light;
        if (!IsLightCullable(light, parameters.cullingMask))
        {
            continue;
        }
        if (light.type == kLightDirectional)
        {
            directional.push_back(&light);
            directionalIndices.push_back(index);
        }
        else if (light.type == kLightSpot || light.type == kLightPoint)
        {
            const Sphere sphere = LightSphere(light);
            const float outside = PointDistanceOutsidePlanes(sphere.center, parameters.cullingPlanes,
                                                             std::min(parameters.planeCount, kMaxCullingPlanes));
            if (sphere.radius > outside)
            {
                inView.push_back({&light, index, sphere});
            }
            else if (outside < 2.0f * sphere.radius)
            {
                offScreen.push_back({&light, index, sphere});
            }
        }
        else
        {
            ErrorString("Unsupported light type");
        }
    }

    // The main light first, then the other directional lights in list order.
    const int32_t main = FindMainLightIndex(directional.data(), int32_t(directional.size()));
    bool castShadows = false;
    const auto appendDirectional = [&](size_t i)
    {
        ActiveLight& entry = active.lights.push_back_uninitialized();
        entry = *directional[i];
        const float infinity = std::numeric_limits<float>::infinity();
        entry.boundingBox = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(infinity, infinity, infinity));
        entry.screenRect = Rectf{0.0f, 0.0f, 1.0f, 1.0f};
        entry.visible = true;
        castShadows = castShadows || entry.shadowType != 0;
        results.lightIndices.push_back(directionalIndices[i]);
    };
    if (main >= 0)
    {
        appendDirectional(size_t(main));
    }
    for (size_t i = 0; i < directional.size(); ++i)
    {
        if (int32_t(i) != main)
        {
            appendDirectional(i);
        }
    }
    active.rangeCounts[kLightRangeUnbounded] = uint32_t(directional.size());
    active.rangeCounts[kLightRangeSpot] = AppendLocalOfType(results, inView, kLightSpot, true, parameters);
    active.rangeCounts[kLightRangePoint] = AppendLocalOfType(results, inView, kLightPoint, true, parameters);
    active.rangeCounts[kLightRangeSecondSpot] = AppendLocalOfType(results, offScreen, kLightSpot, false, parameters);
    active.rangeCounts[kLightRangeSecondPoint] = AppendLocalOfType(results, offScreen, kLightPoint, false, parameters);
    for (const LocalLight& local : inView)
    {
        castShadows = castShadows || local.light->shadowType != 0;
    }

    active.hasMainLight = main >= 0;
    results.hasMainLight = active.hasMainLight;
    results.lightsCastShadows = castShadows;
    results.visibleLightCount = int32_t(directional.size() + inView.size());
    results.offscreenShadowLightCount = int32_t(active.rangeCounts[kLightRangeSecondSpot]);
    results.offscreenVertexLightCount = int32_t(active.rangeCounts[kLightRangeSecondPoint]);
}

bool IsLightCullable(const ActiveLight& light, uint32_t cullingMask)
{
    return light.type != kLightArea && light.lightmappingMode != 2 && (light.cullingMask & cullingMask) != 0;
}

int32_t FindMainLightIndex(const ActiveLight* const* lights, int32_t count)
{
    int32_t best = -1;
    float bestScore = -1.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const ActiveLight& light = *lights[i];
        if (light.renderMode == kLightRenderModeNotImportant)
        {
            continue;
        }
        const float score = light.shadowType != 0 ? light.brightness * 16.0f : light.brightness;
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
    g_LightManager = std::make_unique<LightManager>();
    CameraRenderServices services = GetCameraRenderServices();
    services.lightCount = &LightCountService;
    services.findActiveLights = &FindActiveLightsService;
    SetCameraRenderServices(services);
}

void CleanupLightManager()
{
    CameraRenderServices services = GetCameraRenderServices();
    if (services.lightCount == &LightCountService)
    {
        services.lightCount = nullptr;
        services.findActiveLights = nullptr;
        SetCameraRenderServices(services);
    }
    g_LightManager.reset();
}
