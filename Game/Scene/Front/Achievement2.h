#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class Sprite;

namespace SocialPlatforms
{
struct IAchievement;
}
} // namespace VorlaEngine

namespace Game::Scene
{
class AchievementManager2;
class AchievementMarker;
class LevelObject2;

enum class AchievementTrackerType : int32_t
{
    // The stored value is a counter.
    Int = 0,
    // The stored value holds one flag a bit, the lowest first.
    BoolArray = 1,
};

// One achievement of the scene generation, on its own object below the achievement manager. It keeps
// a counter or a set of flags in the player preferences under PrefsName, tests its condition in the
// routine that CoroutineName names (the manager starts it by name, one achievement a frame), reports
// every stored change to the game service and asks the manager for its pop-up when completed.
// Per-level state lives in markers in the level container, so it goes with the level.
class Achievement2 : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::Sprite* Icon;
    Managed::String* Name;
    Managed::String* Description;
    bool Achieved;
    // Keep evaluating after completion: the achievement can be lost again.
    bool DoubleCheck;
    bool Loaded;
    bool CampaignOnly;
    bool IngameOnly;
    AchievementTrackerType Type;
    // The counter, or the number of flags set.
    int32_t Progress;
    // The threshold; for flags, their number (read as 1 to 31 at load).
    int32_t MaxProgress;
    Managed::String* SpecificLevel;
    // The preference key and the game service's identifier; empty means the object's name.
    Managed::String* PrefsName;
    Managed::String* CoroutineName;
    // The desktop service's identifiers; not read on this platform.
    Managed::String* SteamAchievement;
    Managed::String* SteamStat;
    VorlaEngine::SocialPlatforms::IAchievement* iOScheevo;
    // The stored integer: the counter, or the flag bits.
    int32_t iValue;
    Managed::ArrayOf<bool>* bValues;
    AchievementManager2* Manager;
    // A preferences write waits for the menus.
    static bool bHardSave;
    // Set by the restart overlay when the player restarts a level; the restart count consumes it.
    static bool bConfirmRestart;
    // The drum of the level in play: a level object made from a drum record.
    LevelObject2* routine05drum;
    AchievementMarker* routine05markerBubble;
    // Entry 0 names the drum-sighting marker.
    Managed::ArrayOf<Managed::String*>* routine05string;
    AchievementMarker* achieve07marker;
    AchievementMarker* achieve0810marker;
    AchievementMarker* achieve11marker;
    AchievementMarker* routine13marker;
    AchievementMarker* routine14marker;
    AchievementMarker* routine23marker;
    // CoroutineName names no routine: reported once, and the manager skips the achievement.
    bool bRoutineMissing;

    static void Construct(Achievement2* self);

    void Awake();
    // The load, once per object, a second after waking.
    Managed::Coroutine awake();
    // 0 when nothing is stored.
    int32_t LoadValue();
    // Completes the achievement: the pop-up, the store and the report. Nothing when achieved.
    void Achieve();
    // Refreshes Progress from the value, stores it, reports it and asks for the hard save.
    void Save();
    void ScheduleHardSave();
    // Waits for the menus, then writes the preferences.
    Managed::Coroutine scheduleHardSave();
    void Evaluate();
    static void _ReportAchievement(Managed::String* achievementID, float progress);

    // The condition routines, started by name.
    Managed::Coroutine routine01();
    Managed::Coroutine routine02();
    Managed::Coroutine routine03();
    Managed::Coroutine routine04();
    Managed::Coroutine routine05();
    Managed::Coroutine routine06();
    Managed::Coroutine routine07();
    Managed::Coroutine routine08thru10();
    Managed::Coroutine routine11();
    Managed::Coroutine routine12();
    Managed::Coroutine routine13();
    Managed::Coroutine routine14();
    Managed::Coroutine routine15();
    Managed::Coroutine routine16();
    Managed::Coroutine routine17thru21();
    Managed::Coroutine routine22();
    Managed::Coroutine routine23();
    Managed::Coroutine routine24();

    // The signal receivers: the sending level object (may be null) and the signal's argument.
    void routine07evalDeath(LevelObject2* sender, Managed::Object* args);
    void tallyDeath(LevelObject2* sender, Managed::Object* args);
    void routine11eval(LevelObject2* sender, Managed::Object* args);
    void routine13eval(LevelObject2* sender, Managed::Object* args);

    // CoroutineName names a condition routine of this class.
    bool HasRoutine() const;
    // The whole-number percent of Progress to MaxProgress, 0 to 100.
    int32_t Percent() const;
};
} // namespace Game::Scene
