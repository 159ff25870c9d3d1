#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

// The rules a level is played by. So far only the rescue counters the collision pass changes, their
// texts for the HUD and the fade timers of the HUD's rescue icons.
namespace Game
{
struct Ruleset : Managed::Object
{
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

    static void Construct(Ruleset* self);
    static Ruleset* New();

    int32_t get_Tracker_CrittersSaved() const { return crittersSaved; }

    // Beeps only when the count rises; the text and its width are rebuilt on every write.
    void set_Tracker_CrittersSaved(int32_t value);

    int32_t get_Tracker_P1Saves() const { return p1saves; }

    void set_Tracker_P1Saves(int32_t value);

    int32_t get_Tracker_P2Saves() const { return p2saves; }

    void set_Tracker_P2Saves(int32_t value);
};
} // namespace Game
