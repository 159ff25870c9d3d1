#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class Canvas;
}

namespace Game::Scene
{
class ProgressButton;
class ProgressButtonList;

// The single-player progress: the best score of every campaign level (0 while not won) and whether
// it was once won perfectly, one entry a level of the campaign's list, loaded at the end of the first
// frame. Every change is packed into the player's preferences under the score and perfect keys. Each
// showing of the level-select canvas sets the level buttons of its six stages from the two arrays.
//
// The store sits below the loader, so the level in play reaches it from the caller: the campaign
// index (-1 outside the campaign) and whether the level is a boss level.
class ProgressManager : public VorlaEngine::MonoBehaviour
{
public:
    static ProgressManager* Instance;

    static constexpr int32_t kStages = 6;

    // The level-select canvas; the object's own when the scene leaves it unset.
    VorlaEngine::Canvas* Canvas;
    Managed::ArrayOf<ProgressButtonList*>* ButtonLists;
    // The stage being refreshed.
    Managed::ArrayOf<ProgressButton*>* Buttons;
    bool bLookForCanvas;
    Managed::ArrayOf<int32_t>* iBestScore;
    Managed::ArrayOf<bool>* bPerfectScore;
    bool bDebugUnlock;
    // The stored characters of each level whose field could not be read (null when it was read), so
    // a save writes them back as they were.
    Managed::ArrayOf<Managed::String*>* KeptScoreFields;

    static void Construct(ProgressManager* self);
    void Awake();
    void Start();
    void Update();

    // Loads both arrays at the end of the frame from the stored texts, or the defaults. Each level's
    // field is read on its own: one that cannot be read reads 0 and not perfect and keeps its text.
    Managed::Coroutine LoadProgressSP();
    // Refreshes the buttons on the next frame the canvas is shown.
    void ManualUpdate();
    void SetButtonStates();
    void DebugUnlock();
    // Deletes every preference (and the achievements on the phone); the arrays stay as they are.
    void DebugWipePlayerPrefs();
    void DebugBlackout();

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
    void ReadStored(Managed::String* scores, Managed::String* perfects);
    int32_t Score(int32_t level) const;
    bool Perfect(int32_t level) const;
};
} // namespace Game::Scene
