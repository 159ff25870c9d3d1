#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class Canvas;
}

namespace Game::Scene
{
// The look of a level button by its level's progress.
enum class LevelButtonStatus : int32_t
{
    Unbeaten = 0,
    Locked = 1,
    Beaten = 2,
    Perfect = 3,
    DebugUnlock = 4,
};

// The single-player progress: the best score of every campaign level (0 while not won) and whether
// it was once won perfectly, one entry a level of the campaign's list, made when the store starts.
// Every change is packed into the player's preferences under the score and perfect keys.
//
// The store sits below the loader, so the level in play reaches it from the caller: the campaign
// index (-1 outside the campaign) and whether the level is a boss level.
class ProgressManager : public VorlaEngine::MonoBehaviour
{
public:
    static ProgressManager* Instance;

    Managed::ArrayOf<int32_t>* iBestScore;
    Managed::ArrayOf<bool>* bPerfectScore;
    // The level screen's canvas: the buttons are refreshed each time it is shown.
    VorlaEngine::Canvas* Canvas;
    bool bLookForCanvas;
    bool bDebugUnlock;

    static void Construct(ProgressManager* self);
    void Awake();
    void Start();
    void Update();

    // Refreshes the buttons the next time the level screen is shown.
    void ManualUpdate() { bLookForCanvas = true; }

    void DebugUnlock();
    // The look of every level button of the level screen's lists, from the scores and perfect marks:
    // the first stage opens with its first level, a later stage once the stage before it ends, and a
    // stage's last level once all its others are beaten. Lists past the campaign's end are left.
    void SetButtonStates();

    // Two characters a level: a score below 10 after the pad, a score above 99 as 99.
    void EncodeScores();
    // One token a level.
    void EncodePerfects();

    // Stores a won level's result and flushes the preferences. The stored best keeps the higher
    // score; a perfect mark once set stays. An index the store has no entry for is refused with a
    // line and nothing is written.
    void SaveProgressSP(int32_t iLevel, int32_t iScore, bool wasPerfect);

    // The level is the campaign's last (or past it).
    static bool IsLastLevel(int32_t levelIndex);
    // A boss level always offers the next one; outside the campaign none is. Otherwise the next
    // level is offered unless it is its stage's last and some other level of that stage has no
    // score yet. The walk stops at the campaign's end.
    static bool IsNextLevelAvailable(int32_t levelIndex, bool bossLevel);

private:
    // Entries for every campaign level, when the campaign is known and they are not there yet.
    void MakeEntries();
};
} // namespace Game::Scene
