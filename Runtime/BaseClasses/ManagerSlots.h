#pragma once

#include <cstdint>

class GameManager;

// Slots 0 to 17 hold the project-wide managers, 18 to 22 the managers of the loaded scene.
enum ManagerSlot : int32_t
{
    kPlayerSettingsSlot = 0,
    kInputManagerSlot = 1,
    kTagManagerSlot = 2,
    kAudioManagerSlot = 3,
    kScriptMapperSlot = 4,
    kMonoManagerSlot = 5,
    kGraphicsSettingsSlot = 6,
    kTimeManagerSlot = 7,
    kDelayedCallManagerSlot = 8,
    kPhysicsManagerSlot = 9,
    kBuildSettingsSlot = 10,
    kQualitySettingsSlot = 11,
    kResourceManagerSlot = 12,
    kNetworkManagerSlot = 13,
    kMasterServerInterfaceSlot = 14,
    kNavMeshAreasSlot = 15,
    kPhysics2DSettingsSlot = 16,
    kRuntimeInitializeOnLoadManagerSlot = 17,
    kSceneSettingsSlot = 18,
    kRenderSettingsSlot = 19,
    kHaloManagerSlot = 20,
    kLightmapSettingsSlot = 21,
    kNavMeshSettingsSlot = 22,
    kGlobalManagerSlotCount = 18,
    kManagerSlotCount = 23,
};

// The table does not own its managers: a deleted manager clears its own slots.
struct ManagerTable
{
    GameManager* managers[kManagerSlotCount] = {};
    // -1: the slot's class is not registered in this build and the slot stays empty.
    int32_t classIDs[kManagerSlotCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                           -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// The one table of the process; below the managers' own module so that every module reaches a
// manager by its slot.
ManagerTable& GetManagerTable();

// No bounds check: callers pass constant slots.
inline GameManager* GetManagerBySlot(int32_t slot)
{
    return GetManagerTable().managers[slot];
}

inline void SetManagerBySlot(int32_t slot, GameManager* manager)
{
    GetManagerTable().managers[slot] = manager;
}

inline bool IsManagerSlotFilled(int32_t slot)
{
    return GetManagerTable().managers[slot] != nullptr;
}
