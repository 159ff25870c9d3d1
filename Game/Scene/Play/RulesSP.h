#pragma once

#include "Game/Scene/Play/Rules2.h"
#include "Platform/Managed/CollectionTypes.h"

#include <cstdint>

namespace Game::Scene
{
class Critter2;
class Elevator2;

// The single-player rules of a level: they count the level's critters at the start, learn of each
// save from the exit elevator and of each death from the critters, and end the level. Won once
// every living critter that counts is in the elevator: the elevator closes, the saved critters go,
// the cabin rises out of view, the result is stored and the level-end panel opens. Lost once every
// critter that counts is dead: the failure panel opens a second later.
class RulesSP : public Rules2
{
public:
    static constexpr float kElevatorRiseSpeed = 256.0f;
    static constexpr float kFailedMenuDelay = 1.0f;

    // Neither permanent nor already enabled.
    int32_t SaveableCritters;
    // Not permanent.
    int32_t NonPermanentCritters;
    // Every death, permanent critters' too.
    int32_t DeadCritters;
    int32_t UncountedCritters;
    int32_t CrittersSaved;
    float ScoreOpaqueTime;
    float ScoreFadeTime;
    float ScoreFadeAmount;
    float timer;
    Elevator2* Elevator;
    Managed::ArrayOf<Critter2*>* critters;
    // The level has ended, so the pause stays closed.
    bool DisablePause;
    // A critter was saved while the aim prediction showed.
    bool UsedTrajectory;
    Managed::List<Critter2*>* ListSaved;
    int32_t tally;
    int32_t accountedFor;
    bool bLevelIsDone;
    // Deaths of critters that are not permanent: the loss compares these with NonPermanentCritters,
    // so a permanent critter's death cannot fail a level whose countable critters live.
    int32_t DeadCountable;

    // The level-end panel, its quit buttons and the pause belong to the front end, which fills these
    // when it links in; unset ones do nothing.
    struct FrontEnd
    {
        // The usual quit button shown (and the end-game one hidden) unless it already shows.
        void (*ShowNormalQuit)() = nullptr;
        // The end-game button in place of the usual one.
        void (*ToggleLastLevelButton)() = nullptr;
        void (*SetPanelText)(bool isBeaten, bool isPerfect, bool canPickNext) = nullptr;
        void (*SetPanelEnabled)(bool enable) = nullptr;
        // On PauseIngame.Instance, or on the pause found in the scene when `findInScene`.
        void (*SetPauseEnabled)(bool enable, bool findInScene) = nullptr;
    };

    static FrontEnd Front;

    static void Construct(RulesSP* self);

    void Start();
    void Update();

    void SaveCritter(Critter2* crit);
    void KillCritter();
    // Latches once every living, non-permanent critter is in the elevator and there is one.
    bool LevelIsDone();

    void Brighten() {}

    void ShowFailedMenu();

private:
    // The won level's save, its panel, the pause off and the end flags.
    void FinishWon();
};
} // namespace Game::Scene
