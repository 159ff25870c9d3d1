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

namespace
{
namespace Names = Game::Scene::SceneNames;

struct StateClip
{
    std::string state;
    const char* file;
    const char* text;
    bool loop;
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
    if (!MakeController(Game::Scene::kCritterControllerName, kCritterStates, made, error) ||
        !MakeController(Game::Scene::kBossControllerName, boss, made, error))
    {
        DeleteFrom(made, first);
        return false;
    }
    return true;
}

void DeleteSceneAnimators(std::vector<SceneAnimatorAsset>& made)
{
    DeleteFrom(made, 0);
}
