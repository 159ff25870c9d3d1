#include "tools/databuilder/SceneAnimators.h"

#include "Game/Scene/Loading/PrefabDescriptions.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "tools/databuilder/AnimationClipBuilder.h"
#include "tools/databuilder/AnimatorControllerBuilder.h"

#include <iterator>

extern const char* const kCritterWalkClipText;
extern const char* const kCritterFallingClipText;
extern const char* const kCritterGrabbedClipText;
extern const char* const kCritterHurtClipText;
extern const char* const kCritterDeathClipText;

namespace
{
namespace Names = Game::Scene::SceneNames;

struct StateClip
{
    const char* state;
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

void DeleteFrom(std::vector<SceneAnimatorAsset>& made, size_t first)
{
    for (size_t i = made.size(); i-- > first;)
    {
        DeleteObjectNow(made[i].object);
    }
    made.resize(first);
}
} // namespace

bool MakeSceneAnimators(std::vector<SceneAnimatorAsset>& made, std::string* error)
{
    using namespace Game::Scene;
    const size_t first = made.size();
    const std::string folder = std::string(kSceneAnimationFolder) + kCritterControllerName;
    AnimatorControllerDescription d;
    ControllerDescription::StateMachine machine;
    machine.name = "Base";
    for (uint32_t i = 0; i < std::size(kCritterStates); ++i)
    {
        const StateClip& entry = kCritterStates[i];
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
        clip->SetName((std::string(kCritterControllerName) + entry.state).c_str());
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
    made.push_back({std::string(kSceneAnimationFolder) + kCritterControllerName, controller});
    std::string controllerError;
    if (!BuildAnimatorController(d, *controller, &controllerError))
    {
        if (error != nullptr)
        {
            *error = std::string(kCritterControllerName) + ": " + controllerError;
        }
        DeleteFrom(made, first);
        return false;
    }
    controller->SetName(kCritterControllerName);
    controller->AfterLoad(0);
    return true;
}

void DeleteSceneAnimators(std::vector<SceneAnimatorAsset>& made)
{
    DeleteFrom(made, 0);
}
