#include "tools/databuilder/SceneAnimators.h"

#include "Game/Scene/Loading/PrefabDescriptions.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "tools/databuilder/AnimationClipBuilder.h"
#include "tools/databuilder/AnimatorControllerBuilder.h"

#include <iterator>
#include <span>
#include <string>
#include <vector>

extern const char* const kCritterWalkClipText;
extern const char* const kCritterFallingClipText;
extern const char* const kCritterGrabbedClipText;
extern const char* const kCritterHurtClipText;
extern const char* const kCritterDeathClipText;
extern const char* const kBossEnteringClipText;
extern const char* const kBossMovingClipText;
extern const char* const kBossHitClipText;
extern const char* const kBossSpinOutClipText;
extern const char* const kColoredBlockOnClipText;
extern const char* const kColoredBlockOffClipText;
extern const char* const kSpringRestClipText;
extern const char* const kSpringBounceClipText;
extern const char* const kFanOnClipText;
extern const char* const kFanOffClipText;
extern const char* const kFireFlameClipText;
extern const char* const kSawCleanClipText;
extern const char* const kSawBloodyClipText;
extern const char* const kTutorialDragSidewaysClipText;
extern const char* const kTutorialLiftInClipText;
extern const char* const kTutorialLiftAndThrowClipText;

namespace
{
namespace Names = Game::Scene::SceneNames;

struct StateClip
{
    std::string state;
    const char* file;
    const char* text;
    bool loop;
    // The state this one gives way to once its clip has played through; none when null.
    const char* then = nullptr;
};

// The critter's states in the controller's order: the first is the default.
const StateClip kCritterStates[] = {
    {Names::kCritterWalkStates[0], "CritterWalk.clip", kCritterWalkClipText, true},
    {Names::kCritterWalkStates[1], "CritterWalk.clip", kCritterWalkClipText, true},
    {Names::kCritterWalkStates[2], "CritterWalk.clip", kCritterWalkClipText, true},
    {Names::kCritterFallingState, "CritterFalling.clip", kCritterFallingClipText, false},
    {Names::kCritterGrabbedState, "CritterGrabbed.clip", kCritterGrabbedClipText, false},
    {Names::kCritterBurningState, "CritterHurt.clip", kCritterHurtClipText, true},
    {Names::kCritterShockedState, "CritterHurt.clip", kCritterHurtClipText, true},
    {Names::kCritterSpikeDeathStates[0], "CritterDeath.clip", kCritterDeathClipText, false},
    {Names::kCritterSpikeDeathStates[1], "CritterDeath.clip", kCritterDeathClipText, false},
    {Names::kCritterExplodedState, "CritterDeath.clip", kCritterDeathClipText, false},
    {Names::kCritterBurnedState, "CritterDeath.clip", kCritterDeathClipText, false},
    {Names::kCritterZappedState, "CritterDeath.clip", kCritterDeathClipText, false},
};

// The coloured block shows the state its script starts it in when enabled; its clips agree with the
// script's own alpha and leave the block's colour alone.
const StateClip kColoredBlockStates[] = {
    {Names::kColoredOnState, "ColoredBlockOn.clip", kColoredBlockOnClipText, false},
    {Names::kColoredOffState, "ColoredBlockOff.clip", kColoredBlockOffClipText, false},
};

// A bounce plays once and the spring rests again, so the next bounce starts it anew.
const StateClip kSpringStates[] = {
    {Names::kSpringRestState, "SpringRest.clip", kSpringRestClipText, false},
    {Names::kSpringBounceState, "SpringBounce.clip", kSpringBounceClipText, false, Names::kSpringRestState},
};

const StateClip kFanStates[] = {
    {Names::kFanOnState, "FanOn.clip", kFanOnClipText, true},
    {Names::kFanOffState, "FanOff.clip", kFanOffClipText, false},
};

const StateClip kFireStates[] = {
    {Names::kFlameState, "FireFlame.clip", kFireFlameClipText, true},
};

const StateClip kSawStates[] = {
    {Names::kCleanBladeState, "SawClean.clip", kSawCleanClipText, false},
    {Names::kBloodyState, "SawBloody.clip", kSawBloodyClipText, false},
};

// The lesson's first panel plays the drag's hint; the second rests in the lift's while it slides in
// (its first state, since a panel still hidden takes no play request) and then plays the throw's.
const StateClip kTutorialDragStates[] = {
    {Names::kTutorialPanelStates[0], "TutorialDragSideways.clip", kTutorialDragSidewaysClipText, true},
};

const StateClip kTutorialLiftStates[] = {
    {Names::kTutorialPanelStates[1], "TutorialLiftIn.clip", kTutorialLiftInClipText, true},
    {Names::kTutorialPanelStates[2], "TutorialLiftAndThrow.clip", kTutorialLiftAndThrowClipText, true},
};

// The boss's states: each of its four prefixes joined with each attack's suffix, prefix by prefix, so
// the first (the time-bomb robot entering) is the default, then the moving prefix alone.
std::vector<StateClip> BossStates()
{
    const StateClip prefixes[] = {
        {Names::kBossEnteringState, "BossEntering.clip", kBossEnteringClipText, false},
        {Names::kBossMovingState, "BossMoving.clip", kBossMovingClipText, true},
        {Names::kBossHitState, "BossHit.clip", kBossHitClipText, false},
        {Names::kBossSpinOutState, "BossSpinOut.clip", kBossSpinOutClipText, false},
    };
    std::vector<StateClip> states;
    for (const StateClip& prefix : prefixes)
    {
        for (const char* suffix : Names::kBossAttackSuffixes)
        {
            StateClip state = prefix;
            state.state += suffix;
            states.push_back(state);
        }
    }
    // The drill robot plays the moving prefix alone as it rises back to its row.
    states.push_back(prefixes[1]);
    return states;
}

void DeleteFrom(std::vector<SceneAnimatorAsset>& made, size_t first)
{
    for (size_t i = made.size(); i-- > first;)
    {
        DeleteObjectNow(made[i].object);
    }
    made.resize(first);
}
} // namespace

namespace
{
// One controller of one layer whose states each play a clip of their own, appended to `made` after
// its clips; false with `error` set, and what the call appended removed, on a refused clip or
// controller.
bool MakeController(const char* name, std::span<const StateClip> states, std::vector<SceneAnimatorAsset>& made,
                    std::string* error)
{
    const size_t first = made.size();
    const std::string folder = std::string(Game::Scene::kSceneAnimationFolder) + name;
    AnimatorControllerDescription d;
    ControllerDescription::StateMachine machine;
    machine.name = "Base";
    for (uint32_t i = 0; i < states.size(); ++i)
    {
        const StateClip& entry = states[i];
        auto* clip = static_cast<AnimationClip*>(CreateObjectByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
        made.push_back({folder + "/" + entry.state, clip});
        std::string clipError;
        if (!BuildAnimationClip(entry.text, *clip, &clipError))
        {
            if (error != nullptr)
            {
                *error = std::string(entry.file) + ": " + clipError;
            }
            DeleteFrom(made, first);
            return false;
        }
        clip->SetName((std::string(name) + entry.state).c_str());
        ControllerDescription::State state;
        state.name = entry.state;
        state.loop = entry.loop;
        state.motions = {ControllerDescription::Motion::Clip(i + 1)};
        if (entry.then != nullptr)
        {
            ControllerDescription::Transition after;
            after.destination = ControllerDescription::Destination::State(entry.then);
            after.hasExitTime = true;
            after.exitTime = 1.0f;
            state.transitions.push_back(after);
        }
        machine.states.push_back(state);
        d.clips[i + 1] = PPtr<AnimationClip>(clip->GetInstanceID());
    }
    d.controller.stateMachines = {machine};
    d.controller.layers.resize(1);
    d.controller.layers[0].name = "Base";
    auto* controller =
        static_cast<AnimatorController*>(CreateObjectByClassID(AnimatorController::kClassID, 0, kMemBaseObject));
    made.push_back({folder, controller});
    std::string controllerError;
    if (!BuildAnimatorController(d, *controller, &controllerError))
    {
        if (error != nullptr)
        {
            *error = std::string(name) + ": " + controllerError;
        }
        DeleteFrom(made, first);
        return false;
    }
    controller->SetName(name);
    controller->AfterLoad(0);
    return true;
}
} // namespace

bool MakeSceneAnimators(std::vector<SceneAnimatorAsset>& made, std::string* error)
{
    const size_t first = made.size();
    const std::vector<StateClip> boss = BossStates();

    struct Controller
    {
        const char* name;
        std::span<const StateClip> states;
    };

    const Controller controllers[] = {
        {Game::Scene::kCritterControllerName, kCritterStates},
        {Game::Scene::kBossControllerName, boss},
        {Game::Scene::kColoredBlockControllerName, kColoredBlockStates},
        {Game::Scene::kSpringControllerName, kSpringStates},
        {Game::Scene::kFanControllerName, kFanStates},
        {Game::Scene::kFireControllerName, kFireStates},
        {Game::Scene::kSawControllerName, kSawStates},
        {Game::Scene::kTutorialDragControllerName, kTutorialDragStates},
        {Game::Scene::kTutorialLiftControllerName, kTutorialLiftStates},
    };
    for (const Controller& controller : controllers)
    {
        if (!MakeController(controller.name, controller.states, made, error))
        {
            DeleteFrom(made, first);
            return false;
        }
    }
    return true;
}

void DeleteSceneAnimators(std::vector<SceneAnimatorAsset>& made)
{
    DeleteFrom(made, 0);
}
