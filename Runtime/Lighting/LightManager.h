#pragma once

// The light manager: the lights that are enabled and active, in the order they were enabled, and the
// selection a camera's culling makes of them. The lighting module makes the one manager at start-up,
// installs the camera's light queries and frees it at shut-down. Main thread only.

#include "Runtime/Camera/Culling/ObjectLightLists.h"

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
    // the point lights whose sphere reaches into the view, then the spot and the point lights whose
    // sphere lies within its radius outside it. Fills the five range counts, the light indices, the
    // main-light and shadow flags, the visible count and the two off-screen counts (spot, then point).
    void FindActiveLights(CullResults& results, const SceneCullingParameters& parameters) const;

private:
    LightListNode m_Head;
};

// Whether the camera's culling considers the light: not an area or fully baked light, and its
// culling mask shares a bit with `cullingMask`.
bool IsLightCullable(const ActiveLight& light, uint32_t cullingMask);

// The index of the light with the highest score (brightness, times 16 with shadows); lights marked
// not important are never chosen and the first of equal scores wins. -1 when none qualifies.
int32_t FindMainLightIndex(const ActiveLight* const* lights, int32_t count);

// Null outside InitializeLightManager and CleanupLightManager.
LightManager* GetLightManager();
void InitializeLightManager();
void CleanupLightManager();
