#pragma once

// The light manager: the lights that are enabled and active, in the order they were enabled, and the
// selection a camera's culling makes of them. The lighting module makes the one manager at start-up,
// installs the camera's light queries and frees it at shut-down. Main thread only.

#include "Runtime/Camera/Culling/ObjectLightLists.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct CullResults;
struct SceneCullingParameters;

// The links of the manager's circular list; the list's head is a bare node linked to itself when
// the list is empty.
struct LightListNode
{
    LightListNode* previous = nullptr;
    LightListNode* next = nullptr;
};

// A light as the manager lists it. The light component embeds one, keeps `light` (its settings and
// world placement as the culling reads them) current and is linked while it is enabled and active.
// One that goes while listed leaves the list first.
struct ListedLight : LightListNode
{
    ListedLight() = default;
    ~ListedLight();
    ListedLight(const ListedLight&) = delete;
    ListedLight& operator=(const ListedLight&) = delete;

    bool IsLinked() const { return next != nullptr; }

    ActiveLight light;
};

// The lights one camera's culling gathers and the sphere tests' results. Local lights, spheres and
// shadow flags run in parallel; the visible and off-screen lists hold indices into them.
struct LightCullingLists
{
    std::vector<const ActiveLight*> directional;
    std::vector<const ActiveLight*> local;
    std::vector<Sphere> spheres;
    std::vector<uint8_t> shadowFlags;
    std::vector<int32_t> visible;
    std::vector<int32_t> offScreen;
    std::vector<float> fades;

    void Clear();
    void Reserve(size_t count);
};

class LightManager
{
public:
    LightManager();
    // Unlinks the lights still listed, so none keeps links into a freed head.
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // Moves a listed light to the end.
    void AddLight(ListedLight& light);
    // Does nothing for a light that is not listed.
    void RemoveLight(ListedLight& light);

    int32_t GetLightCount() const;

    // The listed lights of `type` whose culling mask has bit `layer` (0 to 31), in list order.
    std::vector<ListedLight*> GetLights(int32_t type, int32_t layer) const;

    // The directional light with the highest score (see FindMainLightIndex); with `onlyCullable`,
    // only among the lights culling with every layer keeps. Null when there is none.
    ListedLight* FindMainLight(bool onlyCullable) const;

    // The camera's active lights: the directional lights (the main light first), then the spot and
    // the point lights on screen, then those near the view but off it. Fills the five range counts,
    // each record's list index, the main-light and shadow flags, the visible count and the two
    // off-screen counts (spot, then point). The sphere tests run as one job group.
    void FindActiveLights(CullResults& results, const SceneCullingParameters& parameters) const;

    const LightListNode& GetHead() const { return m_Head; }

private:
    LightListNode m_Head;
    // Scratch of FindActiveLights.
    mutable LightCullingLists m_CullingLists;
};

// Whether the camera's culling considers the light: not an area or fully baked light, its culling
// mask shares a bit with `cullingMask`, its intensity is at least 0.001 and its volume has extent.
bool IsLightCullable(const ActiveLight& light, uint32_t cullingMask);

// The index of the light with the highest score (brightness, times 16 with shadows); lights marked
// not important are never chosen and the first of equal scores wins. -1 when none qualifies.
int32_t FindMainLightIndex(const ActiveLight* const* lights, int32_t count);

// The listed lights the camera culls, in list order: directional lights apart, spot and point lights
// with their bounding spheres (a spot light's encloses its cone) and whether they cast shadows.
// Reports "Unsupported light type" for any other type.
void CollectLightsForCulling(const LightManager& manager, const SceneCullingParameters& parameters,
                             LightCullingLists& lists);

// Appends the directional lights, the main light first, and sets the main-light and
// directional-shadow flags.
void AddDirectionalActiveLights(const ActiveLight* const* lights, int32_t count, ActiveLights& activeLights);
void SetupDirectionalActiveLight(const ActiveLight& light, ActiveLight& activeLight);

// One sphere-culling job group: the ranges of the spheres, what each range kept and where the
// combined lists go. Made by ScheduleLightSphereCulling and freed by its combine step; the
// occlusion module's sphere test reads and shortens one range's visible indices.
struct LightSphereCullingJob
{
    static constexpr int kMaxRanges = 16;

    const SceneCullingParameters* parameters = nullptr;
    const Sphere* spheres = nullptr;
    const uint8_t* shadowFlags = nullptr;
    JobRange ranges[kMaxRanges] = {};
    int32_t rangeCount = 0;
    int32_t visibleCounts[kMaxRanges] = {};
    int32_t offScreenCounts[kMaxRanges] = {};
    std::vector<int32_t>* visible = nullptr;
    std::vector<int32_t>* offScreen = nullptr;
    std::vector<float>* fades = nullptr;
};

// Schedules the sphere tests of `spheres` against the camera's planes as one job group with a
// combine step and returns at once; nothing is scheduled without spheres. When `group` completes,
// `visible` holds the spheres reaching into the view and `offScreen` with `fades` those lying within
// their radius outside it (fade 1 at the view's edge down to 0 one radius out). The inputs must stay
// untouched until then.
void ScheduleLightSphereCulling(JobBatchHandle& group, const SceneCullingParameters& parameters,
                                const std::vector<Sphere>& spheres, const std::vector<uint8_t>& shadowFlags,
                                std::vector<int32_t>& visible, std::vector<int32_t>& offScreen,
                                std::vector<float>& fades);
void CullLightSpheresJob(void* job, unsigned range);
void CombineLightSphereCullingJobs(void* job);

// Appends the spot and then the point lights on screen, then the off-screen spot and point lights,
// and sets their range counts. The visible lights whose screen rectangle is empty are appended to
// the lists' off-screen lights at fade 1.
void AddLocalActiveLights(const SceneCullingParameters& parameters, LightCullingLists& lists,
                          ActiveLights& activeLights);

// The light volume's screen rectangle in viewport units, clipped to the viewport, from its faces
// clipped by a plane just in front of the near plane; false when nothing of it is in front.
bool CalculateLightScreenRect(const SceneCullingParameters& parameters, const ActiveLight& light,
                              const Matrix4x4f& lightMatrix, Rectf& rect);

// One local light's record for the view: its bounds, near and far flags, whether its shadows can
// reach the view, and its screen pass and rectangle.
void SetupLocalActiveLight(const SceneCullingParameters& parameters, const ActiveLight& light, const Sphere& sphere,
                           int32_t lightIndex, bool inView, const Rectf& rect, float fade, ActiveLight& activeLight);

// Null outside InitializeLightManager and CleanupLightManager.
LightManager* GetLightManager();
void InitializeLightManager();
void CleanupLightManager();
