/*
 * Fills and maintains the global table that maps each slot to one engine manager.
 * ResolveManagerClassIDs must run first, since the other steps find, create and check managers by
 * the class ids it stores. Start-up then takes managers from a file's sorted list, first the
 * preload group and then the project slots, while RebuildManagerTable derives the table from the
 * objects already in memory. The table holds plain pointers, which the release hook clears when a
 * manager is deleted. A completed fill also refreshes the active colour space, which depends on
 * the player settings slot.
 */
#include "Runtime/Managers/ManagerTable.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/GlobalManagerFileSource.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Serialize/LoadedObjectQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Time/TimeManager.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace
{
// Indexed by slot number, so the order has to follow the slot constants. The names go to
// NameToClassID and into the problem texts.
constexpr const char* kSlotClassNames[kManagerSlotCount] = {
    "PlayerSettings",   "InputManager",      "TagManager",
    "AudioManager",     "ScriptMapper",      "MonoManager",
    "GraphicsSettings", "TimeManager",       "DelayedCallManager",
    "PhysicsManager",   "BuildSettings",     "QualitySettings",
    "ResourceManager",  "NetworkManager",    "MasterServerInterface",
    "NavMeshAreas",     "Physics2DSettings", "RuntimeInitializeOnLoadManager",
    "SceneSettings",    "RenderSettings",    "HaloManager",
    "LightmapSettings", "NavMeshSettings",
};

// GetTimeManager and GetInputManager read these slots, so the classes and the table have to agree
// on the numbers.
static_assert(TimeManager::kManagerSlot == kTimeManagerSlot);
static_assert(InputManager::kManagerSlot == kInputManagerSlot);

// Goes through the whole table without stopping at a match, so no slot keeps a pointer to the
// deleted manager.
void ReleaseManagerSlots(GameManager& manager)
{
    for (GameManager*& slot : GetManagerTable().managers)
    {
        if (slot == &manager)
        {
            slot = nullptr;
        }
    }
}

// Keeps the order FindObjectsOfClass delivers; RebuildManagerTable relies on it when it takes the
// front of a group.
std::vector<GameManager*> LoadedManagers()
{
    std::vector<Object*> objects;
    FindObjectsOfClass(GameManager::kClassID, &objects, true);
    std::vector<GameManager*> managers;
    managers.reserve(objects.size());
    for (Object* object : objects)
    {
        if (GameManager* manager = dynamic_cast<GameManager*>(object))
        {
            managers.push_back(manager);
        }
    }
    return managers;
}
} // namespace

const char* GetManagerSlotClassName(int32_t slot)
{
    // Both bounds are tested before indexing: -1 and kManagerSlotCount give the empty string.
    return slot >= 0 && slot < kManagerSlotCount ? kSlotClassNames[slot] : "";
}

void ResolveManagerClassIDs()
{
    for (int32_t slot = 0; slot < kManagerSlotCount; ++slot)
    {
        GetManagerTable().classIDs[slot] = -1;
        GetManagerTable().classIDs[slot] = NameToClassID(kSlotClassNames[slot]);
    }
    SetManagerSlotRelease(&ReleaseManagerSlots);
}

// The slot is used as an index unchecked and must lie within the table. The new manager is only
// returned; the caller stores it in its slot.
GameManager* CreateManagerFromCode(int32_t slot)
{
    const int32_t classID = GetManagerTable().classIDs[slot];
    if (classID == -1)
    {
        return nullptr;
    }
    Object* object = CreateObjectByClassID(classID, 0, kMemBaseObject);
    GameManager* manager = dynamic_cast<GameManager*>(object);
    if (manager == nullptr)
    {
        DeleteObjectNow(object);
        return nullptr;
    }
    manager->Reset();
    manager->AfterLoad(0);
    manager->SetName(ClassIDToName(classID));
    return manager;
}

// Candidates match by IsDerivedFrom, so a subclass of the slot's class counts too, unlike the
// exact match in RebuildManagerTable. The check covers whatever managers are loaded, not just
// those named in a file list.
EngineString ValidateGlobalManagers()
{
    const std::vector<GameManager*> loaded = LoadedManagers();
    EngineString problems;
    for (int32_t slot = 0; slot < kManagerSlotCount; ++slot)
    {
        const int32_t classID = GetManagerTable().classIDs[slot];
        // Cleared first, so a slot with no or several candidates ends up null even if a loader had
        // just filled it.
        GetManagerTable().managers[slot] = nullptr;
        if (classID == -1)
        {
            continue;
        }
        GameManager* found = nullptr;
        int32_t count = 0;
        for (GameManager* manager : loaded)
        {
            if (manager->IsDerivedFrom(classID))
            {
                found = manager;
                ++count;
            }
        }
        if (count == 1)
        {
            GetManagerTable().managers[slot] = found;
        }
        else if (slot < kGlobalManagerSlotCount)
        {
            // Reached for project slots only; a level slot without exactly one candidate stays
            // empty unreported.
            problems += count == 0 ? " Missing " : " Too many instances of ";
            problems += kSlotClassNames[slot];
        }
    }
    // The player settings slot was refilled above, so the colour-space query has to be brought up
    // to date, also when problems were found.
    UpdateActiveColorSpace();
    return problems;
}

GameManager* FindListedManager(const std::vector<ListedManager>& sorted, int32_t classID)
{
    // In a list with class ids 5, 129, 129 a search for 129 stops at the first 129. A search for
    // 100 stops there too and is turned down by the equality test below.
    auto found = std::lower_bound(sorted.begin(), sorted.end(), classID,
                                  [](const ListedManager& listed, int32_t key) { return listed.classID < key; });
    if (found == sorted.end() || found->classID != classID)
    {
        return nullptr;
    }
    return dynamic_cast<GameManager*>(GetGlobalManagerFileSource().LoadObject(found->instanceID));
}

// Works through kPreloadManagerSlots in order and stops at the first failure; slots filled before
// it keep their managers and later ones are not touched.
EngineString PreloadGlobalManagers(const std::vector<ListedManager>& sorted)
{
    for (int32_t i = 0; i < int32_t(std::size(kPreloadManagerSlots)); ++i)
    {
        const int32_t slot = kPreloadManagerSlots[i];
        const int32_t classID = GetManagerTable().classIDs[slot];
        GameManager* manager = classID != -1 ? FindListedManager(sorted, classID) : nullptr;
        GetManagerTable().managers[slot] = manager;
        if (manager == nullptr || !manager->IsDerivedFrom(classID))
        {
            // The two numbers differ: BuildSettings is position 2 in the preload order but entry
            // 10 in kSlotClassNames.
            return FormatString("Could..... not preload global game manager #%i   i=%i", int(slot), int(i));
        }
    }
    UpdateActiveColorSpace();
    return EngineString();
}

// A manager missing from the list is not yet a failure, since one is made from code; the error
// text comes only from the check over the loaded managers.
EngineString PlayerLoadGlobalManagers(const std::vector<ListedManager>& sorted)
{
    for (int32_t slot = 0; slot < kGlobalManagerSlotCount; ++slot)
    {
        const int32_t classID = GetManagerTable().classIDs[slot];
        if (classID == -1)
        {
            GetManagerTable().managers[slot] = nullptr;
            continue;
        }
        GameManager* manager = FindListedManager(sorted, classID);
        if (manager == nullptr)
        {
            manager = CreateManagerFromCode(slot);
            LogToConsole("Loading manager failed, creating from code %d\n", int(classID));
        }
        GetManagerTable().managers[slot] = manager;
    }
    const EngineString problems = ValidateGlobalManagers();
    if (!problems.empty())
    {
        // Returns before the instance-id counters are moved; that step belongs to a successful
        // load.
        return FormatString("PlayerLoadGlobalManagers: %s\n", problems.c_str());
    }
    // Stored ids from 10000 on, run-time ids from -10000 down.
    if (PersistentManager* persistent = GetPersistentManagerPtr())
    {
        persistent->RaiseIDCounters();
    }
    else
    {
        SkipStartupInstanceIDs();
    }
    return EngineString();
}

// The loaded managers are gathered once, before the loop creates new ones, so a manager made here
// does not enter the groups.
void RebuildManagerTable()
{
    // Sorted by instance id, so the first of each group has the lowest id: the choice among
    // duplicates does not depend on where the allocator placed them.
    std::map<int32_t, std::vector<GameManager*>> byClass;
    for (GameManager* manager : LoadedManagers())
    {
        byClass[manager->ClassIDOfInstance()].push_back(manager);
    }
    for (int32_t slot = 0; slot < kManagerSlotCount; ++slot)
    {
        const int32_t classID = GetManagerTable().classIDs[slot];
        if (classID == -1)
        {
            GetManagerTable().managers[slot] = nullptr;
            continue;
        }
        auto group = byClass.find(classID);
        if (group == byClass.end() || group->second.empty())
        {
            GetManagerTable().managers[slot] = CreateManagerFromCode(slot);
            continue;
        }
        // Reported but not fatal: the slot still gets the front entry, and the other instances
        // stay loaded.
        if (group->second.size() > 1)
        {
            EngineString message("Multiple managers are loaded of type: ");
            message += kSlotClassNames[slot];
            ErrorString(message.c_str());
        }
        GetManagerTable().managers[slot] = group->second.front();
    }
    UpdateActiveColorSpace();
}

void RebuildManagerTable(LoadedObjectQueue& queue)
{
    constexpr int kManagerBucket = 0;
    // Waking comes before clearing, which would empty the bucket, and before the refill, so the
    // table receives managers that have finished loading.
    queue.AfterLoadBucket(kManagerBucket, kAfterLoadFromFile);
    queue.ClearBucket(kManagerBucket);
    RebuildManagerTable();
}

void CollectLevelManagerIDs(std::vector<InstanceID>& ids)
{
    for (GameManager* manager : GetManagerTable().managers)
    {
        if (manager != nullptr && manager->IsDerivedFrom(LevelGameManager::kClassID))
        {
            ids.push_back(manager->GetInstanceID());
        }
    }
}

void DestroyLevelManagers()
{
    // The ids are collected before the first deletion, because each deletion writes to the table
    // that the collection walks.
    std::vector<InstanceID> ids;
    CollectLevelManagerIDs(ids);
    for (InstanceID id : ids)
    {
        // Looked up by id at its turn, so no pointer is held across the deletions before it.
        DeleteObjectNow(FindLoadedObject(id));
    }
}

TimeManager* GetTimeManager()
{
    // The cast gives null for an empty slot as well as for an object of another class.
    return dynamic_cast<TimeManager*>(GetManagerBySlot(kTimeManagerSlot));
}

InputManager* GetInputManager()
{
    return dynamic_cast<InputManager*>(GetManagerBySlot(kInputManagerSlot));
}
