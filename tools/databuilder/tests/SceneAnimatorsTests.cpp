// The scene game's animator controllers and clips: every state the critter's scripts play exists,
// the first walking state is the default, and a playing state drives the sprite colour its clip
// animates.
#include "Game/Scene/Loading/PrefabDescriptions.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/StateMachineConstant.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/SceneAnimators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses);

namespace
{
namespace Names = Game::Scene::SceneNames;

// State names are compared as CRC32 values because the state constants hold ids, not text. The
// terminating zero is not hashed.
uint32_t Hash(const char* text)
{
    return ComputeCRC32(text, std::strlen(text));
}

// Builds all the scene's animator assets anew for each test. Tests that only inspect a controller
// read its constant data; tests that play one call Critter or Animated, step the animator by hand
// with UpdateAnimators and read the sprite's colour. One game object is tracked at a time.
class SceneAnimators : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        // A fatal failure in SetUp skips the test body, so tests may use the critter's controller
        // without checking it. TearDown still runs, which is why it copes with a missing game
        // object.
        ASSERT_TRUE(MakeSceneAnimators(made, &error)) << error;
        ASSERT_FALSE(made.empty());
        controller = ControllerAt(Game::Scene::kCritterControllerName);
        ASSERT_NE(controller, nullptr);
    }

    void TearDown() override
    {
        // Null in tests that never animate anything. The object goes before the assets because its
        // animator refers to a controller among them.
        if (gameObject != nullptr)
        {
            DestroyGameObject(*gameObject);
        }
        DeleteSceneAnimators(made);
    }

    // Finds a controller by its exact path, the animation folder followed by the name. Gives null
    // when no asset has that path, and also when the asset there is not an AnimatorController.
    AnimatorController* ControllerAt(const char* name) const
    {
        const std::string path = std::string(Game::Scene::kSceneAnimationFolder) + name;
        for (const SceneAnimatorAsset& asset : made)
        {
            if (asset.path == path)
            {
                return dynamic_cast<AnimatorController*>(asset.object);
            }
        }
        return nullptr;
    }

    // Name ids of the first state machine's states, in the order of the state array, which is the
    // order m_DefaultState indexes.
    static std::vector<uint32_t> StateNames(const AnimatorController& c)
    {
        const StateMachineConstant& machine = *c.GetControllerConstant()->m_StateMachineArray[0];
        std::vector<uint32_t> names;
        for (uint32_t i = 0; i < machine.m_StateConstantArray.size; ++i)
        {
            names.push_back(machine.m_StateConstantArray[i]->m_NameID);
        }
        return names;
    }

    // m_DefaultState is an index into the state array and not a name id, so it is resolved here to
    // compare with Hash.
    static uint32_t DefaultState(const AnimatorController& c)
    {
        const StateMachineConstant& machine = *c.GetControllerConstant()->m_StateMachineArray[0];
        return machine.m_StateConstantArray[machine.m_DefaultState]->m_NameID;
    }

    // Every state name the critter's scripts pass to Play.
    static std::vector<const char*> PlayedStates()
    {
        // The walk and spike death states are appended from their arrays, so a name added to
        // either array is checked without a change here.
        std::vector<const char*> names = {Names::kCritterGrabbedState,  Names::kCritterFallingState,
                                          Names::kCritterBurningState,  Names::kCritterShockedState,
                                          Names::kCritterExplodedState, Names::kCritterBurnedState,
                                          Names::kCritterZappedState};
        names.insert(names.end(), std::begin(Names::kCritterWalkStates), std::end(Names::kCritterWalkStates));
        names.insert(names.end(), std::begin(Names::kCritterSpikeDeathStates),
                     std::end(Names::kCritterSpikeDeathStates));
        return names;
    }

    // A critter with its sprite, animated by the controller.
    Animator& Critter() { return Animated(*controller); }

    // A sprite animated by `played`.
    Animator& Animated(const AnimatorController& played)
    {
        // The nullptr ends the variable argument list. The new object replaces the one TearDown
        // would destroy, so a test that calls this twice has to destroy the first object itself.
        gameObject = &CreateGameObjectWithComponents("Critter", "Transform", "SpriteRenderer", "Animator", nullptr);
        auto& animator = *static_cast<Animator*>(gameObject->FindComponentDerivedFrom(Animator::kClassID));
        // The controller is referred to by instance id and must be set before AfterLoad, after
        // which the animator is expected to be bound.
        animator.SetControllerReference(PPtr<RuntimeAnimatorController>(played.GetInstanceID()));
        animator.AfterLoad(0);
        EXPECT_TRUE(animator.IsBound());
        return animator;
    }

    SpriteRenderer& Sprite() const
    {
        return *static_cast<SpriteRenderer*>(gameObject->FindComponentDerivedFrom(SpriteRenderer::kClassID));
    }

    const ColorRGBAf& SpriteColor() const
    {
        return static_cast<SpriteRenderer*>(gameObject->FindComponentDerivedFrom(SpriteRenderer::kClassID))->GetColor();
    }

    // DeleteSceneAnimators takes these in TearDown; `controller` points at one of them and is not
    // deleted separately.
    std::vector<SceneAnimatorAsset> made;
    AnimatorController* controller = nullptr;
    Vorla::GameObject* gameObject = nullptr;
};

TEST_F(SceneAnimators, TheCrittersControllerHoldsEveryPlayedStateWithAClipOfItsOwnAndWalksFirst)
{
    const std::string folder = std::string(Game::Scene::kSceneAnimationFolder);

    const ControllerConstant& constant = *controller->GetControllerConstant();
    // Fatal, because the checks below look only at the first state machine.
    ASSERT_EQ(constant.m_LayerArray.size, 1u);
    const StateMachineConstant& machine = *constant.m_StateMachineArray[0];
    std::vector<uint32_t> names;
    for (uint32_t i = 0; i < machine.m_StateConstantArray.size; ++i)
    {
        names.push_back(machine.m_StateConstantArray[i]->m_NameID);
    }
    for (const char* state : PlayedStates())
    {
        EXPECT_NE(std::find(names.begin(), names.end(), Hash(state)), names.end()) << state;
        // The controller must also turn the id back into the text, so its name table has to cover
        // each played state.
        EXPECT_EQ(controller->StringFromID(Hash(state)), EngineString(state));
    }
    EXPECT_EQ(machine.m_StateConstantArray[machine.m_DefaultState]->m_NameID, Hash(Names::kCritterWalkStates[0]));
    // One clip per state, each stored under the controller's name and its state's.
    EXPECT_EQ(controller->GetAnimationClips().size(), names.size());
    // The critter's assets come first in `made`, its clips ahead of their controller. With 12
    // states the clips would take indices 0 to 11 and the controller index 12, so building another
    // controller first, or the clips later, fails here.
    EXPECT_EQ(made[names.size()].path, folder + Game::Scene::kCritterControllerName);
    EXPECT_EQ(made[0].path, folder + "Critter/" + Names::kCritterWalkStates[0]);
}

// The boss robot plays each of its four state prefixes joined with its attack's suffix, and the drill
// robot the moving prefix alone: every such state exists, the time-bomb robot entering is the
// default, and the robot's prefab names the controller.
TEST_F(SceneAnimators, TheBossControllerHoldsEachPrefixWithEachAttacksSuffix)
{
    AnimatorController* boss = ControllerAt(Game::Scene::kBossControllerName);
    ASSERT_NE(boss, nullptr);
    EXPECT_STREQ(Game::Scene::BossPrefab().controller, Game::Scene::kBossControllerName);
    const StateMachineConstant& machine = *boss->GetControllerConstant()->m_StateMachineArray[0];
    std::vector<uint32_t> names;
    for (uint32_t i = 0; i < machine.m_StateConstantArray.size; ++i)
    {
        names.push_back(machine.m_StateConstantArray[i]->m_NameID);
    }
    const char* const prefixes[] = {Names::kBossEnteringState, Names::kBossMovingState, Names::kBossHitState,
                                    Names::kBossSpinOutState};
    for (const char* prefix : prefixes)
    {
        for (const char* suffix : Names::kBossAttackSuffixes)
        {
            // States are named by plain joining, with no separator added between prefix and
            // suffix.
            const std::string state = std::string(prefix) + suffix;
            EXPECT_NE(std::find(names.begin(), names.end(), Hash(state.c_str())), names.end()) << state;
        }
    }
    EXPECT_NE(std::find(names.begin(), names.end(), Hash(Names::kBossMovingState)), names.end())
        << "the drill robot's rise plays the moving prefix alone";
    // The added 1 is the moving prefix alone. With three suffixes this would be 4 * 3 + 1 = 13,
    // and a state beyond these fails the count even though the searches above succeed.
    EXPECT_EQ(names.size(), std::size(prefixes) * std::size(Names::kBossAttackSuffixes) + 1);
    // The joined string is a temporary that lives until the end of the full expression, so c_str
    // stays valid while Hash reads it.
    EXPECT_EQ(machine.m_StateConstantArray[machine.m_DefaultState]->m_NameID,
              Hash((std::string(Names::kBossEnteringState) + Names::kBossAttackSuffixes[0]).c_str()));
    EXPECT_EQ(boss->GetAnimationClips().size(), names.size());
}

TEST_F(SceneAnimators, AWalkingCritterPulsesItsSpritesBlueAndAFallingOneTurnsPale)
{
    Animator& animator = Critter();
    Animator* list[] = {&animator};
    // Time moves only through these calls, so the colours can be checked at exact moments. Three
    // steps of 0.25 reach 0.25, 0.5 and 0.75 seconds, and the last lies 0.25 into the second loop,
    // hence the same 0.8 as the first.
    Animator::UpdateAnimators(list, 1, true, true, 0.25f, 0.25f);
    AnimatorStateInfo info;
    ASSERT_TRUE(animator.GetAnimatorStateInfo(0, Animator::kCurrentState, info));
    EXPECT_EQ(uint32_t(info.m_Name), Hash(Names::kCritterWalkStates[0]));
    // The walk fades the blue to 0.8 at a quarter second and back at half.
    EXPECT_NEAR(SpriteColor().b, 0.8f, 1e-4f);
    Animator::UpdateAnimators(list, 1, true, true, 0.25f, 0.25f);
    EXPECT_NEAR(SpriteColor().b, 1.0f, 1e-4f);
    // The walk loops: it fades again in its second half second.
    Animator::UpdateAnimators(list, 1, true, true, 0.25f, 0.25f);
    EXPECT_NEAR(SpriteColor().b, 0.8f, 1e-4f);

    animator.GotoState(-1, Hash(Names::kCritterFallingState), -std::numeric_limits<float>::infinity(), 0.0f, 0.0f);
    // The request is taken by the next step, which starts the state; the one after plays it.
    Animator::UpdateAnimators(list, 1, true, true, 0.2f, 0.2f);
    ASSERT_TRUE(animator.GetAnimatorStateInfo(0, Animator::kCurrentState, info));
    EXPECT_EQ(uint32_t(info.m_Name), Hash(Names::kCritterFallingState));
    Animator::UpdateAnimators(list, 1, true, true, 0.2f, 0.2f);
    // Blue stood at 0.8 when the switch was requested. Exactly 1.0 now shows that it neither kept
    // the walk's last value nor went on following its curve.
    EXPECT_EQ(SpriteColor().b, 1.0f) << "the walk's curve is no longer played";
    EXPECT_NEAR(SpriteColor().r, 0.7f, 1e-4f);
    EXPECT_NEAR(SpriteColor().g, 0.8f, 1e-4f);
}

// Every other animated prefab's controller: one layer, every state its script plays (with its clip of
// its own), the state the prefab shows at rest first, and each description naming its controller.
TEST_F(SceneAnimators, EachAnimatedPrefabsControllerHoldsTheStatesItsScriptPlaysAndRestsInItsFirst)
{
    namespace S = Game::Scene;

    struct Case
    {
        const char* controller;
        std::vector<const char*> states; // the default first
        // The controller name in each prefab description that should use this controller. Empty
        // for the tutorial controllers, for which the loop at the end does nothing.
        std::vector<const char*> prefabsController;
    };

    // The order of the states matters only for the first, which is compared with the default; the
    // others are searched for anywhere in the machine. The fire controller is shared by two
    // prefabs, so both descriptions are checked.
    const Case cases[] = {
        {S::kColoredBlockControllerName,
         {Names::kColoredOnState, Names::kColoredOffState},
         {S::ColoredBlockPrefab().controller}},
        {S::kSpringControllerName,
         {Names::kSpringRestState, Names::kSpringBounceState},
         {S::SpringPrefab().controller}},
        {S::kFanControllerName, {Names::kFanOnState, Names::kFanOffState}, {S::FanPrefab().controller}},
        {S::kFireControllerName, {Names::kFlameState}, {S::FirePrefab().controller, S::PuddleFirePrefab().controller}},
        {S::kSawControllerName,
         {Names::kCleanBladeState, Names::kBloodyState},
         {S::SawPrefab("Buzzsaw", {"sceneBuzzsaw", 128, 128}).controller}},
        {S::kTutorialDragControllerName, {Names::kTutorialPanelStates[0]}, {}},
        {S::kTutorialLiftControllerName, {Names::kTutorialPanelStates[1], Names::kTutorialPanelStates[2]}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.controller);
        AnimatorController* played = ControllerAt(c.controller);
        ASSERT_NE(played, nullptr);
        EXPECT_EQ(played->GetControllerConstant()->m_LayerArray.size, 1u);
        const std::vector<uint32_t> names = StateNames(*played);
        // Catches a state missing from the case, which the search below would not notice.
        EXPECT_EQ(names.size(), c.states.size());
        for (const char* state : c.states)
        {
            EXPECT_NE(std::find(names.begin(), names.end(), Hash(state)), names.end()) << state;
        }
        EXPECT_EQ(DefaultState(*played), Hash(c.states[0]));
        EXPECT_EQ(played->GetAnimationClips().size(), names.size()) << "one clip per state";
        for (const char* named : c.prefabsController)
        {
            EXPECT_STREQ(named, c.controller);
        }
    }
}

// A bounce flashes the spring's sprite yellow and gives way to the rest state once played, so the next
// bounce plays from its start; the blade's bloody state reddens its sprite and holds. Neither touches the
// channels its clips leave alone.
TEST_F(SceneAnimators, ASpringsBounceFlashesAndRestsAgainAndABloodyBladeStaysRed)
{
    Animator& spring = Animated(*ControllerAt(Game::Scene::kSpringControllerName));
    // Red 0.9 and alpha 0.5 differ from the usual 1, so a clip that wrote either channel would
    // show in the checks after the loop. Blue starts at 1, the value expected at rest.
    Sprite().SetColor(ColorRGBAf(0.9f, 1.0f, 1.0f, 0.5f));
    Animator* list[] = {&spring};
    Animator::UpdateAnimators(list, 1, true, true, 0.1f, 0.1f);
    EXPECT_EQ(SpriteColor().b, 1.0f) << "at rest";
    // The second round would fail if a bounce could not be started again after the first had
    // played and given way to rest.
    for (int bounce = 0; bounce < 2; ++bounce)
    {
        SCOPED_TRACE(bounce);
        spring.GotoState(-1, Hash(Names::kSpringBounceState), -std::numeric_limits<float>::infinity(), 0.0f, 0.0f);
        // The short step takes the request and starts the state, and the 0.06 step then moves into
        // the flash, where blue has to be below 0.4. As one step, the flash would not yet have
        // been played.
        Animator::UpdateAnimators(list, 1, true, true, 0.01f, 0.01f);
        Animator::UpdateAnimators(list, 1, true, true, 0.06f, 0.06f);
        AnimatorStateInfo info;
        ASSERT_TRUE(spring.GetAnimatorStateInfo(0, Animator::kCurrentState, info));
        EXPECT_EQ(uint32_t(info.m_Name), Hash(Names::kSpringBounceState));
        EXPECT_LT(SpriteColor().b, 0.4f);
        // Ten steps of 0.05 add half a second, enough for the bounce to finish and the machine to
        // return to rest without another GotoState.
        for (int step = 0; step < 10; ++step)
        {
            Animator::UpdateAnimators(list, 1, true, true, 0.05f, 0.05f);
        }
        ASSERT_TRUE(spring.GetAnimatorStateInfo(0, Animator::kCurrentState, info));
        EXPECT_EQ(uint32_t(info.m_Name), Hash(Names::kSpringRestState));
        EXPECT_EQ(SpriteColor().b, 1.0f);
    }
    EXPECT_EQ(SpriteColor().r, 0.9f);
    EXPECT_EQ(SpriteColor().a, 0.5f);
    // Animated is about to overwrite gameObject, and TearDown destroys only the object it holds
    // then. `spring` and `list` must not be used past this point.
    DestroyGameObject(*gameObject);

    Animator& saw = Animated(*ControllerAt(Game::Scene::kSawControllerName));
    Animator* saws[] = {&saw};
    saw.GotoState(-1, Hash(Names::kBloodyState), -std::numeric_limits<float>::infinity(), 0.0f, 0.0f);
    // Two seconds in all, so the check covers the colour being held and not just reached.
    for (int step = 0; step < 20; ++step)
    {
        Animator::UpdateAnimators(saws, 1, true, true, 0.1f, 0.1f);
    }
    // Red stays at full while green and blue drop to 0.35, which is what makes the sprite look
    // red.
    EXPECT_EQ(SpriteColor().r, 1.0f);
    EXPECT_NEAR(SpriteColor().g, 0.35f, 1e-4f);
    EXPECT_NEAR(SpriteColor().b, 0.35f, 1e-4f);
}
} // namespace
