#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

// The referee of one level: the rescue counters and their HUD texts, the saved-icon fade, and the
// end of a single-player level once its exit elevator has left.
namespace Game
{
struct Elevator;
struct ElevatorEventHandler;
struct Level;
struct Message;
enum class RulesetType : int32_t;

struct Ruleset : Managed::Object
{
    // 1 single player, 2 two players, 0 a type this game does not know (such a rule set does nothing).
    int32_t numPlayers;
    int32_t crittersSaved;
    Managed::String* strCrittersSaved;
    // x is the width of strCrittersSaved in the 36-point font.
    VorlaEngine::Vector2 vecToolUsePenalty;
    int32_t p1saves;
    int32_t p2saves;
    Managed::String* Tracker_strP1Saves;
    Managed::String* Tracker_strP2Saves;
    float sp_IconFadeTimer;
    float mp_P1IconFadeTimer;
    float mp_P2IconFadeTimer;
    // The level's exit elevator has left and the end of the level has been announced.
    bool Tracker_ElevatorDeparted;
    Managed::String* Tracker_strToolUsePenalty;
    // Raised by the first Update that sees a saved critter.
    bool Tracker_FirstCritterSaved;
    Message* spEndMessage;
    Message* spEndGame;
    ElevatorEventHandler* eRulesetElevator;
    Managed::String* str00;
    Managed::String* strEmpty;
    Managed::String* strNamePigeons;
    Managed::String* strNameSaws;
    Managed::String* strNameMass;
    Managed::String* strNameLaser;
    Managed::String* strNameBoss;
    Managed::String* strNameArena;
    bool bFirstRun;
    // A special level's run: its score, and its timer in seconds with the whole minutes, seconds and
    // tenths and their display texts; the special levels' rules keep them.
    int32_t Special_Score;
    float Special_Timer;
    int32_t Special_TimerMinutes;
    int32_t Special_TimerSeconds;
    int32_t Special_TimerTenths;
    Managed::String* Special_strMinutes;
    Managed::String* Special_strSeconds;
    Managed::String* Special_strTenths;
    Managed::String* Special_strScore;

    int32_t get_Special_Score() const { return Special_Score; }

    // The saved-critter icons' colours; their alpha follows sp_IconFade (0 to 255).
    static VorlaEngine::Color sp_IconWhite;
    static VorlaEngine::Color sp_IconBlack;
    static VorlaEngine::Color sp_IconRed;
    static float sp_IconFade;

    // The parameterless form is a single-player rule set.
    static void Construct(Ruleset* self);
    static void Construct(Ruleset* self, RulesetType type);
    static Ruleset* New();
    static Ruleset* New(RulesetType type);

    int32_t get_NumPlayers() const { return numPlayers; }

    // Clamped to 1..2.
    void set_NumPlayers(int32_t value);

    Managed::String* get_Tracker_strCrittersSaved() const { return strCrittersSaved; }

    // Once per frame with the level in play.
    void Update(Level* level);
    void UpdateSP();
    // The elevator event's target: the first departure announces the end of the level.
    void sp_ElevatorDone(Elevator* elevator);
    // Detaches this rule set's event handlers as the named level is cleared away.
    void Unsubscribe(Managed::String* levelName);

    int32_t get_Tracker_CrittersSaved() const { return crittersSaved; }

    // Beeps only when the count rises; the text and its width are rebuilt on every write.
    void set_Tracker_CrittersSaved(int32_t value);

    int32_t get_Tracker_P1Saves() const { return p1saves; }

    void set_Tracker_P1Saves(int32_t value);

    int32_t get_Tracker_P2Saves() const { return p2saves; }

    void set_Tracker_P2Saves(int32_t value);
};
} // namespace Game
