#pragma once

#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Containers/EngineString.h"

#include <cstdint>
#include <vector>

class GameManager;
class InputManager;
class LoadedObjectQueue;
class TimeManager;

// The class name of each slot.
const char* GetManagerSlotClassName(int32_t slot);

// Resolves every slot's class by name and installs the slot release of deleted managers. Call
// after the engine classes are registered, before any manager is made.
void ResolveManagerClassIDs();

// A new manager of the slot's class: Reset, AfterLoad(0) and named after its class. None for an
// unregistered class.
GameManager* CreateManagerFromCode(int32_t slot);

// One project manager stored in a file: its class and the instance id it is read under.
struct ListedManager
{
    int32_t classID;
    InstanceID instanceID;
};

// The preload slots in their order: settings, input, build settings, graphics, quality, start-up.
inline constexpr int32_t kPreloadManagerSlots[] = {kPlayerSettingsSlot,  kInputManagerSlot,
                                                   kBuildSettingsSlot,   kGraphicsSettingsSlot,
                                                   kQualitySettingsSlot, kRuntimeInitializeOnLoadManagerSlot};

// The listed manager of exactly this class in a list sorted by class id, resolved to its object
// (read from its file when needed); none when not listed or unresolvable.
GameManager* FindListedManager(const std::vector<ListedManager>& sorted, int32_t classID);

// Fills the six preload slots from the file's sorted manager list. The text names the first slot
// left empty ("Could..... not preload global game manager #<slot>   i=<position>"); empty on success.
EngineString PreloadGlobalManagers(const std::vector<ListedManager>& sorted);

// Fills slots 0 to 17 from the list, making missing managers from code (with a console line),
// validates the table and moves the instance-id counters past the start-up range. The text is
// empty on success.
EngineString PlayerLoadGlobalManagers(const std::vector<ListedManager>& sorted);

// Re-derives all 23 slots from the loaded managers. The text lists each project slot with no or
// several candidates (" Missing X", " Too many instances of X"); such a slot is left empty.
EngineString ValidateGlobalManagers();

// Refills all 23 slots from the loaded managers grouped by exact class, making the missing ones
// from code. Several of one class: an error, and the one with the lowest instance id is taken.
void RebuildManagerTable();
// After a file's objects were read: wakes the managers waiting in the queue's first bucket (mode 3,
// ascending instance id), empties that bucket, then refills the table as above.
void RebuildManagerTable(LoadedObjectQueue& queue);

// In slot order, the ids of the level managers in the table.
void CollectLevelManagerIDs(std::vector<InstanceID>& ids);
// Deletes every level manager of the table; each clears its own slot.
void DestroyLevelManagers();

TimeManager* GetTimeManager();
InputManager* GetInputManager();
