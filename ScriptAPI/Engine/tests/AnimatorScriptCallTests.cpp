// The script-side animator over the native animator: its internal calls with their errors and
// warnings, and the animator's copies of its controller's state-machine behaviours.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarConstant.h"
#include "Runtime/Animation/TOSMap.h"
#include "Runtime/Animation/ValueArray.h"
#include "Runtime/Animation/kinovo/Skeleton.h"
#include "Runtime/Animation/kinovo/StateMachine.h"
#include "Runtime/Animation/tests/HumanRig.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/TransferAllocator.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/Attributes.h"
#include "ScriptAPI/Engine/RuntimeAnimatorController.h"
#include "ScriptAPI/Engine/StateMachineBehaviour.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"
#include "tools/databuilder/AnimationClipBuilder.h"
#include "tools/databuilder/AnimatorControllerBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace AnimatorScriptCallTesting
{
namespace
{
using Description = ControllerDescription;

// Registered without the shared attribute, so an animator that binds a controller carrying this
// behaviour holds a clone of it, and the clone goes when the animator unbinds or is deleted.
class PerAnimator : public VorlaEngine::StateMachineBehaviour
{
};

// Registered with SharedBetweenAnimatorsAttribute, so the animator's instance list holds the id of
// the asset itself. Unbinding or deleting the animator leaves the object loaded.
class Shared : public VorlaEngine::StateMachineBehaviour
{
};

// One log for the event receivers, the state behaviours, the IK receiver and the move receivers,
// so a single comparison checks the order between different kinds of call. TearDown does not empty
// it: a test that reads it clears it first. It has no lock, so the callbacks have to arrive one at
// a time.
std::vector<std::string>& Messages()
{
    static std::vector<std::string> messages;
    return messages;
}

// Records its state messages with the state's short-name hash.
class StateRecorder : public VorlaEngine::StateMachineBehaviour
{
public:
    void OnStateEnter(VorlaEngine::Animator*, const VorlaEngine::AnimatorStateInfo& info, int32_t layer)
    {
        Record("enter", info, layer);
    }

    void OnStateUpdate(VorlaEngine::Animator*, const VorlaEngine::AnimatorStateInfo& info, int32_t layer)
    {
        Record("update", info, layer);
    }

    void OnStateExit(VorlaEngine::Animator*, const VorlaEngine::AnimatorStateInfo& info, int32_t layer)
    {
        Record("exit", info, layer);
    }

private:
    // Writes one entry such as "enter Idle 0": the message, the state and the layer. A state
    // called neither Idle nor Walk shows as "?", so an unexpected state still leaves an entry and
    // makes the comparison fail.
    static void Record(const char* what, const VorlaEngine::AnimatorStateInfo& info, int32_t layer)
    {
        // The script struct keeps the hash as a signed number while ComputeCRC32 gives an unsigned
        // one. The cast brings both to the same type before they are compared.
        const uint32_t name = uint32_t(info.m_Name);
        const char* state = name == ComputeCRC32("Idle", 4) ? "Idle" : name == ComputeCRC32("Walk", 4) ? "Walk" : "?";
        Messages().push_back(std::string(what) + " " + state + " " + std::to_string(layer));
    }
};

// Registration runs while the namespace's statics are initialised, so the class exists before a
// test starts. The three method names are the state messages the tests expect to hear. This class
// registers no OnStateMove, which is why it leaves the root move alone in the root-move test.
Managed::Class* const s_StateRecorder =
    Managed::ClassBuilder<StateRecorder>("Assembly-CSharp.dll", "Game", "StateRecorderBehaviour")
        .Parent<VorlaEngine::StateMachineBehaviour>()
        .Method<&StateRecorder::OnStateEnter>("OnStateEnter")
        .Method<&StateRecorder::OnStateUpdate>("OnStateUpdate")
        .Method<&StateRecorder::OnStateExit>("OnStateExit")
        .Register();

Managed::Class* const s_PerAnimator =
    Managed::ClassBuilder<PerAnimator>("Assembly-CSharp.dll", "Game", "PerAnimatorBehaviour")
        .Parent<VorlaEngine::StateMachineBehaviour>()
        .Register();

// Apart from the names, the attribute is the one difference from the registration of PerAnimator,
// so the two classes show what the attribute alone changes.
Managed::Class* const s_Shared = Managed::ClassBuilder<Shared>("Assembly-CSharp.dll", "Game", "SharedBehaviour")
                                     .Attribute<VorlaEngine::SharedBetweenAnimatorsAttribute>()
                                     .Parent<VorlaEngine::StateMachineBehaviour>()
                                     .Register();

// What an event receiver does after recording its call; empty for nothing.
std::function<void()>& EventAction()
{
    // Static, so an action stays set until it is replaced. The tests' actions capture locals by
    // reference and are therefore set back to nullptr as soon as the updates that use them are
    // over.
    static std::function<void()> action;
    return action;
}

// Receives the clip's two events "First" and "Second".
class EventReceiver : public VorlaEngine::MonoBehaviour
{
public:
    void First() { Received("First"); }

    void Second() { Received("Second"); }

private:
    // Logs the name before running the action, so an event whose action unbinds the animator still
    // appears in the log. The action runs inside UpdateAnimators, in the middle of the frame's
    // events.
    static void Received(const char* name)
    {
        Messages().push_back(name);
        // Calling an empty std::function throws std::bad_function_call, so the tests that set no
        // action depend on this check.
        if (EventAction())
        {
            EventAction()();
        }
    }
};

// The registered names have to match the function names in the clips' event lines, as in "event
// 0.05 First".
Managed::Class* const s_EventReceiver =
    Managed::ClassBuilder<EventReceiver>("Assembly-CSharp.dll", "Game", "EventReceiver")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Method<&EventReceiver::First>("First")
        .Method<&EventReceiver::Second>("Second")
        .Register();

// Records each inverse-kinematics call with its layer.
class IKReceiver : public VorlaEngine::MonoBehaviour
{
public:
    void OnAnimatorIK(int32_t layer) { Messages().push_back("ik " + std::to_string(layer)); }
};

Managed::Class* const s_IKReceiver = Managed::ClassBuilder<IKReceiver>("Assembly-CSharp.dll", "Game", "IKReceiver")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .Method<&IKReceiver::OnAnimatorIK>("OnAnimatorIK")
                                         .Register();

// Records each move call of the game object.
class MoveReceiver : public VorlaEngine::MonoBehaviour
{
public:
    void OnAnimatorMove() { Messages().push_back("move"); }
};

// A script of this class on the animator's game object is enough to take over the root move, even
// when it is added after the animator was bound.
Managed::Class* const s_MoveReceiver =
    Managed::ClassBuilder<MoveReceiver>("Assembly-CSharp.dll", "Game", "MoveReceiver")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Method<&MoveReceiver::OnAnimatorMove>("OnAnimatorMove")
        .Register();

// Records each state-move call with its layer.
class MoveRecorder : public VorlaEngine::StateMachineBehaviour
{
public:
    void OnStateMove(VorlaEngine::Animator*, const VorlaEngine::AnimatorStateInfo&, int32_t layer)
    {
        Messages().push_back("state move " + std::to_string(layer));
    }
};

// Registers OnStateMove and no enter, update or exit. A controller with this behaviour therefore
// logs "state move 0" once a frame and nothing else.
Managed::Class* const s_MoveRecorder =
    Managed::ClassBuilder<MoveRecorder>("Assembly-CSharp.dll", "Game", "MoveRecorderBehaviour")
        .Parent<VorlaEngine::StateMachineBehaviour>()
        .Method<&MoveRecorder::OnStateMove>("OnStateMove")
        .Register();

// Hashes the characters without the terminating zero, which gives the same bits as the script's
// StringToHash. The result is unsigned, so the tests cast it to int32_t when comparing it with a
// script-side field.
uint32_t Hash(const char* text)
{
    return ComputeCRC32(text, std::strlen(text));
}

// Builds the controllers, avatars, clips, behaviours and game objects the tests share, and deletes
// them afterwards. A helper that creates an object records its id at once; a test that creates one
// by hand must add the id to the matching list itself.
class AnimatorScriptCalls : public ::testing::Test
{
protected:
    // Game objects are destroyed before the assets, so an animator that is still bound lets go of
    // its controller while that controller and its behaviours are loaded. Looking objects up by id
    // makes it harmless if a test has already deleted one: the lookup gives null and the entry is
    // skipped.
    void TearDown() override
    {
        for (InstanceID id : gameObjects)
        {
            if (auto* gameObject = dynamic_cast<Vorla::GameObject*>(FindLoadedObject(id)))
            {
                DestroyGameObject(*gameObject);
            }
        }
        // Assets go in reverse order of creation. A controller is created after the clips and
        // behaviours it refers to, so it is deleted before them.
        for (auto it = assets.rbegin(); it != assets.rend(); ++it)
        {
            if (Object* object = FindLoadedObject(*it))
            {
                DeleteObjectNow(object);
            }
        }
    }

    // Makes a behaviour that belongs to no game object, to be used as an asset of a controller.
    // The name matters to the copying test, since a copy of "Stepper" is called "Stepper(Clone)".
    MonoBehaviour& Behaviour(Managed::Class* klass, const char* name)
    {
        auto* behaviour =
            static_cast<MonoBehaviour*>(CreateObjectByClassID(MonoBehaviour::kClassID, 0, kMemBaseObject));
        behaviour->SetScriptFromClass(reinterpret_cast<ScriptingClassPtr>(klass));
        behaviour->SetName(name);
        assets.push_back(behaviour->GetInstanceID());
        return *behaviour;
    }

    // One layer: Idle (the default) and Walk, with a trigger "Jump" and a float "Speed"; the
    // behaviours belong to Idle.
    AnimatorController& Controller(std::vector<InstanceID> behaviours = {}, std::vector<InstanceID> walking = {})
    {
        // The states get no motion, so what the tests see comes from the state machine alone. Idle
        // stands first in the list and is the state a freshly bound animator is in.
        AnimatorControllerDescription d;
        d.controller.parameters = {{"Jump", kValueTypeTrigger}, {"Speed", kValueTypeFloat}};
        Description::StateMachine machine;
        machine.name = "Base";
        machine.states.resize(2);
        machine.states[0].name = "Idle";
        machine.states[1].name = "Walk";
        d.controller.stateMachines = {machine};
        d.controller.layers.resize(1);
        d.controller.layers[0].name = "Base";
        // The path joins the machine's name and the state's with a dot, and the state's full-path
        // hash is taken over the same text. The id need not belong to a loaded object: the copying
        // test passes one that finds nothing, and the controller still builds.
        for (InstanceID id : behaviours)
        {
            d.behaviours.push_back({"Base.Idle", 0, PPtr<MonoBehaviour>(id)});
        }
        for (InstanceID id : walking)
        {
            d.behaviours.push_back({"Base.Walk", 0, PPtr<MonoBehaviour>(id)});
        }
        auto* controller =
            static_cast<AnimatorController*>(CreateObjectByClassID(AnimatorController::kClassID, 0, kMemBaseObject));
        assets.push_back(controller->GetInstanceID());
        std::string error;
        // EXPECT is used because ASSERT_TRUE returns from the function without a value, which a
        // function returning a reference cannot do. The builder's error text goes into the failure
        // message.
        EXPECT_TRUE(BuildAnimatorController(d, *controller, &error)) << error;
        controller->AfterLoad(0);
        return *controller;
    }

    // The humanoid rig's avatar, made through its stored form.
    Avatar& HumanAvatar()
    {
        // The rig, the allocator and the bytes end with this function. The avatar it returns is
        // filled from the bytes read back, not handed the constant built here.
        kinovo::fixtures::HumanRig rig;
        kinovo::memory::ChainedAllocator blobs(4096);
        AvatarConstantParts parts;
        parts.skeleton = &rig.GetSkeleton();
        // The rig's default pose serves both as the skeleton's pose and as the avatar's default
        // pose.
        parts.skeletonPose = &rig.GetDefaultPose();
        parts.defaultPose = &rig.GetDefaultPose();
        parts.human = &rig.GetHuman();
        AvatarConstant& constant = *CreateAvatarConstant(parts, blobs);
        const std::vector<uint8_t> bytes = TransferTest::Write(0,
                                                               [&](BinaryWriteTransfer& t)
                                                               {
                                                                   // Gives the transfer the allocator that also holds
                                                                   // the constant, for as long as the writing lasts.
                                                                   TransferAllocatorScope scope(t, &blobs);
                                                                   EngineString name("human");
                                                                   TOSMap paths;
                                                                   uint32_t avatarSize = 1 << 16;
                                                                   // The order of these four transfers is part of the
                                                                   // format. The bytes are read back by the avatar's
                                                                   // own binary transfer, so they must be written in
                                                                   // the order in which it reads them.
                                                                   t.Transfer(name, "m_Name");
                                                                   t.Transfer(avatarSize, "m_AvatarSize");
                                                                   t.Transfer(constant, "m_Avatar");
                                                                   t.Transfer(paths, "m_TOS");
                                                               });
        auto* avatar = static_cast<Avatar*>(CreateObjectByClassID(Avatar::kClassID, 0, kMemBaseObject));
        assets.push_back(avatar->GetInstanceID());
        TransferTest::Read<BinaryReadTransfer>(bytes, 0,
                                               [&](BinaryReadTransfer& t) { avatar->Transfer_BinaryRead(t); });
        // The IK tests need a humanoid, so a failed round trip shows up here and not later as an
        // IK call that never comes.
        EXPECT_TRUE(avatar->IsHuman());
        return *avatar;
    }

    // Three layers, each over a machine of one state; only layer 1 asks for the IK pass.
    AnimatorController& ThreeLayerHumanController()
    {
        // The three states have no motion and the layers differ in machine and IK setting alone,
        // so an "ik" entry in the log can be traced to its layer by the number.
        AnimatorControllerDescription d;
        for (const char* name : {"Lower", "Middle", "Upper"})
        {
            Description::StateMachine machine;
            machine.name = name;
            machine.states.resize(1);
            machine.states[0].name = "Stand";
            d.controller.stateMachines.push_back(machine);
        }
        d.controller.layers.resize(3);
        for (uint32_t layer = 0; layer < 3; ++layer)
        {
            // Each layer points to the machine of the same index. Only index 1 turns the IK pass
            // on, which is why the tests expect "ik 1" and never "ik 0" or "ik 2".
            d.controller.layers[layer].stateMachine = layer;
            d.controller.layers[layer].ikPass = layer == 1;
        }
        auto* controller =
            static_cast<AnimatorController*>(CreateObjectByClassID(AnimatorController::kClassID, 0, kMemBaseObject));
        assets.push_back(controller->GetInstanceID());
        std::string error;
        EXPECT_TRUE(BuildAnimatorController(d, *controller, &error)) << error;
        controller->AfterLoad(0);
        return *controller;
    }

    // Builds a clip from text with one item a line. A float key holds a time, a value and two
    // slopes; a position key holds a time, a position and two slope vectors, so "key 1 0 1 0 0 1 0
    // 0 1 0" puts the root at y = 1 at one second with a slope of one. An event line holds a time
    // and a function name.
    AnimationClip& Clip(const char* text)
    {
        auto* clip = static_cast<AnimationClip*>(CreateObjectByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
        assets.push_back(clip->GetInstanceID());
        std::string error;
        EXPECT_TRUE(BuildAnimationClip(text, *clip, &error)) << error;
        return *clip;
    }

    // One layer with the one state "Idle", which plays the clip and carries the behaviours.
    AnimatorController& OneStateController(AnimationClip& clip, std::vector<InstanceID> behaviours = {})
    {
        AnimatorControllerDescription d;
        d.controller.parameters = {{"Speed", kValueTypeFloat}};
        Description::StateMachine machine;
        machine.name = "Base";
        machine.states.resize(1);
        machine.states[0].name = "Idle";
        // The 1 is a key inside the description and not an object id. The clips list below pairs
        // the same key with the real clip, and the two must agree for the state to play it.
        machine.states[0].motions = {Description::Motion::Clip(1)};
        machine.states[0].loop = true;
        d.controller.stateMachines = {machine};
        d.controller.layers.resize(1);
        d.clips = {{1, PPtr<AnimationClip>(clip.GetInstanceID())}};
        // The layer is left unnamed here and the path is still "Base.Idle", because its first part
        // is the machine's name.
        for (InstanceID id : behaviours)
        {
            d.behaviours.push_back({"Base.Idle", 0, PPtr<MonoBehaviour>(id)});
        }
        auto* controller =
            static_cast<AnimatorController*>(CreateObjectByClassID(AnimatorController::kClassID, 0, kMemBaseObject));
        assets.push_back(controller->GetInstanceID());
        std::string error;
        EXPECT_TRUE(BuildAnimatorController(d, *controller, &error)) << error;
        controller->AfterLoad(0);
        return *controller;
    }

    // Returns nothing so that ASSERT_NE can be used inside it. A failed assertion leaves this
    // helper only, and the calling test runs on with the failure recorded.
    static void AddScript(Animator& animator, Managed::Class* klass)
    {
        EngineString error;
        ASSERT_NE(AddComponentWithRequirements(*animator.GetGameObjectPtr(), MonoBehaviour::kClassID,
                                               reinterpret_cast<ScriptingClassPtr>(klass), error),
                  nullptr)
            << error.c_str();
    }

    // With a controller the animator comes back bound and ready to update. With null it has its
    // component but stays unbound, which the tests of the unbound state need.
    Animator& NewAnimator(AnimatorController* controller)
    {
        Vorla::GameObject& gameObject = CreateGameObjectWithComponents("Critter", "Transform", "Animator", nullptr);
        gameObjects.push_back(gameObject.GetInstanceID());
        auto& animator = *static_cast<Animator*>(gameObject.FindComponentDerivedFrom(Animator::kClassID));
        if (controller != nullptr)
        {
            // The reference has to be in place before AfterLoad, since that is the call that binds
            // the animator. A test that needs an avatar as well sets up its own object, because
            // the avatar must also be there before the binding.
            animator.SetControllerReference(PPtr<RuntimeAnimatorController>(controller->GetInstanceID()));
            animator.AfterLoad(0);
        }
        return animator;
    }

    // Gives the managed object that stands for the native animator, so that a test can make the
    // same calls a script would.
    static VorlaEngine::Animator* Script(Animator& animator)
    {
        return reinterpret_cast<VorlaEngine::Animator*>(GetOrCreateScriptingWrapper(&animator));
    }

    // Ids are kept instead of pointers because a test may delete an object before TearDown. The
    // assets stand in the order of their creation, which TearDown relies on.
    std::vector<InstanceID> gameObjects;
    std::vector<InstanceID> assets;
};

TEST_F(AnimatorScriptCalls, PlayTriggersAndStateInformationReachTheNativeAnimator)
{
    Animator& animator = NewAnimator(&Controller());
    VorlaEngine::Animator* script = Script(animator);
    // A reference into the bound animator's records. It holds only while the animator stays bound,
    // and this test does not unbind it.
    const kinovo::StateMachineMemory& memory =
        *animator.GetRecords().m_AvatarMemory->m_ControllerMemory->m_StateMachineMemory[0];

    // The script sees the hash as a signed number with the same bits. A null string gives 0 and
    // raises nothing.
    EXPECT_EQ(VorlaEngine::Animator::StringToHash(Managed::NewString("Walk")), int32_t(Hash("Walk")));
    EXPECT_EQ(VorlaEngine::Animator::StringToHash(nullptr), 0);

    // Playing the current state by name does not restart it; another state is requested.
    script->Play(Managed::NewString("Idle"));
    EXPECT_EQ(memory.m_ActiveGotoState, 0);
    script->Play(Managed::NewString("Walk"));
    EXPECT_EQ(memory.m_ActiveGotoState, 1);
    // The request is stored under the short name's hash, not under the hash of "Base.Walk".
    EXPECT_EQ(animator.GetRecords().m_AvatarInput->m_PlayRequests[0].m_StateID, Hash("Walk"));

    // No update has run since Play asked for Walk, so the request is still pending and the current
    // state is still Idle.
    const VorlaEngine::AnimatorStateInfo current = script->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(current.m_FullPath, int32_t(Hash("Base.Idle")));
    // IsName accepts the short name, although the full-path field holds the hash of "Base.Idle".
    EXPECT_TRUE(current.IsName(Managed::NewString("Idle")));
    VorlaEngine::AnimatorStateInfo bad{};
    // The controller has one layer, so index 5 is out of range. The call reports this once and
    // returns an information struct whose path and time are zero, instead of raising an exception.
    const std::string layerReports = CaptureReports([&] { bad = script->GetCurrentAnimatorStateInfo(5); });
    EXPECT_EQ(CountOccurrences(layerReports, "Invalid Layer Index '5'"), 1u) << layerReports;
    EXPECT_EQ(bad.m_FullPath, 0);
    EXPECT_EQ(bad.m_NormalizedTime, 0.0f);

    // A null warning means the call must report nothing at all. The reset flag chooses
    // ResetTrigger over SetTrigger, so both calls are covered: "Missing" is an unknown name, and
    // "Speed" exists but is a float.
    const struct
    {
        const char* name;
        bool reset;
        const char* warning;
    } triggers[] = {
        {"Jump", false, nullptr},
        {"Missing", false, "Parameter 'Missing' does not exist."},
        {"Speed", true, "Parameter type 'Speed' does not match."},
    };

    for (const auto& t : triggers)
    {
        SCOPED_TRACE(t.name);
        const std::string reports = CaptureReports(
            [&]
            {
                if (t.reset)
                {
                    script->ResetTrigger(Managed::NewString(t.name));
                }
                else
                {
                    script->SetTrigger(Managed::NewString(t.name));
                }
            });
        if (t.warning != nullptr)
        {
            // Counting to exactly one also catches a warning that is issued twice for one call.
            EXPECT_EQ(CountOccurrences(reports, t.warning), 1u) << reports;
        }
        else
        {
            EXPECT_EQ(reports, "");
        }
    }

    // A negative speed is passed on unchanged, with no clamp to zero.
    script->set_speed(-2.5f);
    EXPECT_EQ(animator.GetSpeed(), -2.5f);
    // No expectation follows this call; it only has to return on an animator that is not playing
    // anything back.
    script->StopPlayback();
    EXPECT_NE(script->get_runtimeAnimatorController(), nullptr);
    Animator& without = NewAnimator(nullptr);
    EXPECT_EQ(Script(without)->get_runtimeAnimatorController(), nullptr);
    // This animator exists natively but is not bound. It answers with zeroed information, whereas
    // a script object with no native animator raises an exception.
    EXPECT_EQ(Script(without)->GetCurrentAnimatorStateInfo(0).m_FullPath, 0);
}

TEST_F(AnimatorScriptCalls, ANullAnimatorRaisesTheNullReferenceWithAnEmptyMessage)
{
    // A script object with no native animator behind it.
    auto* detached =
        reinterpret_cast<VorlaEngine::Animator*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Animator>()));
    // The expected text is the exception's type, a colon, a space and an empty message, so it ends
    // right after the space. The string passed to SetTrigger is valid, which leaves the detached
    // animator as the cause.
    EXPECT_EQ(EngineAPITest::RaisedBy([&] { detached->set_speed(1.0f); }), "System.NullReferenceException: ");
    EXPECT_EQ(EngineAPITest::RaisedBy([&] { detached->SetTrigger(Managed::NewString("Jump")); }),
              "System.NullReferenceException: ");
}

TEST_F(AnimatorScriptCalls, BehavioursAreCopiedPerAnimatorUnlessShared)
{
    MonoBehaviour& own = Behaviour(s_PerAnimator, "Stepper");
    MonoBehaviour& shared = Behaviour(s_Shared, "Counter");
    // An id that no loaded object has. The binding keeps it unchanged in its place, so the list
    // still has three entries and the positions match the order given to the controller.
    const InstanceID missing = 987654;
    AnimatorController& controller = Controller({own.GetInstanceID(), shared.GetInstanceID(), missing});
    Animator& animator = NewAnimator(&controller);
    ASSERT_TRUE(animator.IsBound());
    // The list is copied, because Unbind empties the animator's own and the ids are looked up
    // again after that.
    const dynamic_array<InstanceID> instances = animator.GetBehaviourInstances();
    ASSERT_EQ(instances.size(), 3u);
    auto* clone = dynamic_cast<MonoBehaviour*>(FindLoadedObject(instances[0]));
    ASSERT_NE(clone, nullptr);
    // Both halves matter: the entry must be a loaded object and must not be the asset itself.
    EXPECT_NE(clone, &own);
    EXPECT_STREQ(clone->GetName(), "Stepper(Clone)");
    EXPECT_EQ(clone->GetHideFlags(), 61u);
    EXPECT_EQ(instances[1], shared.GetInstanceID());
    EXPECT_EQ(instances[2], missing) << "nothing to copy";

    // A second animator gets a copy of its own.
    Animator& other = NewAnimator(&controller);
    // Compares the two animators' entries for the same behaviour. Equal ids would mean that one
    // animator's state changes reach the other.
    EXPECT_NE(other.GetBehaviourInstances()[0], instances[0]);

    // The clone is deleted along with the records, while the shared object and the original asset
    // stay loaded and are left to TearDown.
    animator.Unbind();
    EXPECT_EQ(FindLoadedObject(instances[0]), nullptr) << "the copy goes with the records";
    EXPECT_NE(FindLoadedObject(shared.GetInstanceID()), nullptr);
    EXPECT_NE(FindLoadedObject(own.GetInstanceID()), nullptr);
    EXPECT_TRUE(animator.GetBehaviourInstances().empty());

    // Deleted while bound and active, without the deactivation that unbinds it: its copy goes too.
    const InstanceID otherCopy = other.GetBehaviourInstances()[0];
    // The id is taken while the animator still exists, since its list cannot be asked for once the
    // animator is deleted.
    ASSERT_NE(FindLoadedObject(otherCopy), nullptr);
    Vorla::GameObject& holder = *other.GetGameObjectPtr();
    // The entry is taken out first, so the game object does not keep a pointer to a deleted
    // component when TearDown destroys it later.
    holder.RemoveComponentEntry(static_cast<size_t>(holder.IndexOfComponent(&other)));
    DeleteObjectNow(&other);
    EXPECT_EQ(FindLoadedObject(otherCopy), nullptr);
    EXPECT_NE(FindLoadedObject(shared.GetInstanceID()), nullptr);
    EXPECT_NE(FindLoadedObject(own.GetInstanceID()), nullptr);
}

TEST_F(AnimatorScriptCalls, StateMessagesArriveEnterUpdateThenExitOnTheMainThread)
{
    Messages().clear();
    MonoBehaviour& idle = Behaviour(s_StateRecorder, "IdleRecorder");
    MonoBehaviour& walk = Behaviour(s_StateRecorder, "WalkRecorder");
    Animator& animator = NewAnimator(&Controller({idle.GetInstanceID()}, {walk.GetInstanceID()}));
    // UpdateAnimators takes an array and a count, so a single animator is passed as an array of
    // one.
    Animator* list[] = {&animator};
    // The first flag asks for the state-machine pass and the second for the evaluation pass. A
    // normal frame asks for both.
    Animator::UpdateAnimators(list, 1, true, true, 0.1f, 0.1f);
    Animator::UpdateAnimators(list, 1, true, true, 0.1f, 0.1f);
    // Play only leaves a request. The next update takes it up and sends the exit and enter
    // messages. Walk gets no update message in the frame that enters it, just as Idle got none in
    // its first.
    Script(animator)->Play(Managed::NewString("Walk"));
    Animator::UpdateAnimators(list, 1, true, true, 0.1f, 0.1f);
    // The first frame enters the default state, the second updates it, the request's frame leaves
    // it for the requested one; each behaviour copy hears only its own state.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"enter Idle 0", "update Idle 0", "exit Idle 0", "enter Walk 0"}));
}

TEST_F(AnimatorScriptCalls, AnEventThatUnbindsOrDeactivatesStopsTheFramesRemainingEventsAndMessages)
{
    // Idle plays a clip with two events inside the first frame's interval and carries a recorder.
    auto* clip = static_cast<AnimationClip*>(CreateObjectByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
    assets.push_back(clip->GetInstanceID());
    std::string error;
    // Both events, at 0.05 and 0.1, lie inside the single update of 0.2, so the second is still to
    // come when the first one's action runs.
    ASSERT_TRUE(BuildAnimationClip("float . Speed 95\nkey 0 0 0 0\nkey 1 1 0 0\nevent 0.05 First\nevent 0.1 Second\n",
                                   *clip, &error))
        << error;
    MonoBehaviour& recorder = Behaviour(s_StateRecorder, "IdleRecorder");
    AnimatorControllerDescription d;
    d.controller.parameters = {{"Speed", kValueTypeFloat}};
    Description::StateMachine machine;
    machine.name = "Base";
    machine.states.resize(1);
    machine.states[0].name = "Idle";
    machine.states[0].motions = {Description::Motion::Clip(1)};
    d.controller.stateMachines = {machine};
    d.controller.layers.resize(1);
    d.clips = {{1, PPtr<AnimationClip>(clip->GetInstanceID())}};
    d.behaviours.push_back({"Base.Idle", 0, PPtr<MonoBehaviour>(recorder.GetInstanceID())});
    auto* controller =
        static_cast<AnimatorController*>(CreateObjectByClassID(AnimatorController::kClassID, 0, kMemBaseObject));
    assets.push_back(controller->GetInstanceID());
    ASSERT_TRUE(BuildAnimatorController(d, *controller, &error)) << error;
    controller->AfterLoad(0);

    // What the receiver's action does to the animator while the frame's events are being fired.
    enum class Act
    {
        Nothing,
        Unbind,
        Deactivate,
        // Not an event's act: the animator culls its transforms and is unseen all frame.
        Unseen,
    };

    const struct
    {
        Act act;
        // The undisturbed case shows the order: a frame's events come first and its state messages
        // after them. An act in "First" therefore cuts off both "Second" and "enter Idle 0".
        std::vector<std::string> heard;
    } cases[] = {
        {Act::Nothing, {"First", "Second", "enter Idle 0"}},
        {Act::Unbind, {"First"}},
        {Act::Deactivate, {"First"}},
        {Act::Unseen, {"First", "Second", "enter Idle 0"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.act));
        Messages().clear();
        // Each case gets a fresh animator, so the frame always starts at time zero and enters
        // Idle. The earlier ones stay until TearDown but are not in the list that is updated.
        Animator& animator = NewAnimator(controller);
        Vorla::GameObject& gameObject = *animator.GetGameObjectPtr();
        EngineString addError;
        ASSERT_NE(AddComponentWithRequirements(gameObject, MonoBehaviour::kClassID,
                                               reinterpret_cast<ScriptingClassPtr>(s_EventReceiver), addError),
                  nullptr)
            << addError.c_str();
        ASSERT_TRUE(animator.IsBound());
        if (c.act == Act::Unseen)
        {
            // The object has no renderers to collect, so the animator counts as unseen. This
            // culling mode must hold back neither the events nor the state messages, so the case
            // expects the same log as the undisturbed one.
            animator.SetCullingMode(Animator::kCullingUpdateTransforms);
            animator.CollectRenderers();
            ASSERT_FALSE(animator.IsVisible());
        }
        // The action is copied into a static while its captures refer to locals of this iteration.
        // It has to be cleared before the iteration ends.
        EventAction() = [&, act = c.act]
        {
            if (act == Act::Unbind)
            {
                animator.Unbind();
            }
            else if (act == Act::Deactivate)
            {
                // Deactivating the object unbinds the animator as well, which is checked after the
                // update.
                gameObject.SetActive(false);
            }
        };
        Animator* list[] = {&animator};
        Animator::UpdateAnimators(list, 1, true, true, 0.2f, 0.2f);
        EventAction() = nullptr;
        EXPECT_EQ(Messages(), c.heard);
        if (c.act == Act::Deactivate)
        {
            EXPECT_FALSE(animator.IsBound());
        }
    }
}

TEST_F(AnimatorScriptCalls, AHumanoidGetsOneIKCallPerPassForTheOnlyLayerWithTheIKPass)
{
    Avatar& avatar = HumanAvatar();
    AnimatorController& controller = ThreeLayerHumanController();

    Vorla::GameObject& gameObject = CreateGameObjectWithComponents("Human", "Transform", "Animator", nullptr);
    gameObjects.push_back(gameObject.GetInstanceID());
    EngineString addError;
    ASSERT_NE(AddComponentWithRequirements(gameObject, MonoBehaviour::kClassID,
                                           reinterpret_cast<ScriptingClassPtr>(s_IKReceiver), addError),
              nullptr)
        << addError.c_str();
    auto& animator = *static_cast<Animator*>(gameObject.FindComponentDerivedFrom(Animator::kClassID));
    // Both references are set before AfterLoad, which binds with whatever is there. A controller
    // alone would leave the animator without a humanoid, and the IK call depends on one.
    animator.SetAvatarReference(PPtr<Avatar>(avatar.GetInstanceID()));
    animator.SetControllerReference(PPtr<RuntimeAnimatorController>(controller.GetInstanceID()));
    animator.AfterLoad(0);
    ASSERT_TRUE(animator.IsBound());

    Messages().clear();
    Animator* list[] = {&animator};
    Animator::UpdateAnimators(list, 1, true, true, 0.1f, 0.1f);
    // One entry for three layers: layers 0 and 2 do not ask for the pass.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"ik 1"}));
    // Evaluation alone is enough for the IK call. The log is not cleared in between, so the
    // expected list grows from one entry to two.
    Animator::UpdateAnimators(list, 1, false, true, 0.1f, 0.1f);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"ik 1", "ik 1"})) << "one call per evaluation pass";
    // A state-machine pass alone sends none.
    Animator::UpdateAnimators(list, 1, true, false, 0.1f, 0.1f);
    // Still the two earlier entries, so the state-machine pass has added nothing.
    EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(AnimatorScriptCalls, AControllerSetFromScriptBindsTheAnimatorAtOnceAndNullUnbindsIt)
{
    Animator& animator = NewAnimator(nullptr);
    VorlaEngine::Animator* script = Script(animator);
    ASSERT_FALSE(animator.IsBound());
    AnimatorController& controller = Controller();
    auto* controllerScript =
        reinterpret_cast<VorlaEngine::RuntimeAnimatorController*>(GetOrCreateScriptingWrapper(&controller));
    // The setter alone must bind the animator: neither AfterLoad nor an update is called in this
    // test.
    script->set_runtimeAnimatorController(controllerScript);
    EXPECT_TRUE(animator.IsBound());
    // The getter returns the very script object that was set, not a second one for the same
    // controller.
    EXPECT_EQ(script->get_runtimeAnimatorController(), controllerScript);
    EXPECT_TRUE(script->GetCurrentAnimatorStateInfo(0).IsName(Managed::NewString("Idle")));
    // The same controller again keeps the records and the state.
    script->Play(Managed::NewString("Walk"));
    // The pending request for Walk is the proof that nothing was rebuilt: fresh records would have
    // lost it.
    script->set_runtimeAnimatorController(controllerScript);
    EXPECT_EQ(animator.GetRecords().m_AvatarInput->m_PlayRequests[0].m_StateID, Hash("Walk"));

    // Null takes the controller away and unbinds at once, and the getter then returns null too.
    script->set_runtimeAnimatorController(nullptr);
    EXPECT_FALSE(animator.IsBound());
    EXPECT_EQ(script->get_runtimeAnimatorController(), nullptr);
}

TEST_F(AnimatorScriptCalls, TheRootMoveGivesWayOnlyToAMoveHandlerOrAStateMoveBehaviour)
{
    // The root curve raises the root one unit a second; the motion curve moves it along x as fast.
    AnimationClip& clip = Clip("position .\nkey 0 0 0 0 0 1 0 0 1 0\nkey 1 0 1 0 0 1 0 0 1 0\n"
                               "float . MotionT.x 95\nkey 0 0 1 1\nkey 1 1 1 1\n");
    // Who, if anyone, could take over the root move. StateRecorder is the control case: a
    // behaviour is there, but it has no state-move method.
    enum class Handler
    {
        None,
        StateRecorder,
        MoveScript,
        StateMove,
    };

    // Unapplied, the root curves place the root; applied, the built-in move does.
    const struct
    {
        const char* what;
        Handler handler;
        bool applied;
        // Both curves move one unit a second and two frames of 0.25 are played, so each source
        // moves the root by 0.5: the root curves give (0, 0.5) and the built-in move gives (0.5,
        // 0). A handler that takes over moves nothing itself, so the root stays at (0, 0).
        float x;
        float y;
        // The move calls come in each of the two frames, including the one that enters the state.
        // The recorder instead hears an enter in the first frame and an update in the second.
        std::vector<std::string> heard;
    } cases[] = {
        {"the root curves", Handler::None, false, 0.0f, 0.5f, {}},
        {"the built-in move", Handler::None, true, 0.5f, 0.0f, {}},
        {"a behaviour without a state move",
         Handler::StateRecorder,
         false,
         0.0f,
         0.5f,
         {"enter Idle 0", "update Idle 0"}},
        {"the built-in move past such a behaviour",
         Handler::StateRecorder,
         true,
         0.5f,
         0.0f,
         {"enter Idle 0", "update Idle 0"}},
        {"OnAnimatorMove takes over the curves", Handler::MoveScript, false, 0.0f, 0.0f, {"move", "move"}},
        {"OnAnimatorMove takes over the built-in move", Handler::MoveScript, true, 0.0f, 0.0f, {"move", "move"}},
        {"a state-move behaviour takes over the curves",
         Handler::StateMove,
         false,
         0.0f,
         0.0f,
         {"state move 0", "state move 0"}},
        {"a state-move behaviour takes over the built-in move",
         Handler::StateMove,
         true,
         0.0f,
         0.0f,
         {"state move 0", "state move 0"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<InstanceID> behaviours;
        if (c.handler == Handler::StateRecorder)
        {
            behaviours.push_back(Behaviour(s_StateRecorder, "Recorder").GetInstanceID());
        }
        else if (c.handler == Handler::StateMove)
        {
            behaviours.push_back(Behaviour(s_MoveRecorder, "Mover").GetInstanceID());
        }
        // Each case builds its own controller around the same clip, since the behaviours differ
        // from case to case.
        Animator& animator = NewAnimator(&OneStateController(clip, behaviours));
        if (c.handler == Handler::MoveScript)
        {
            // The script is added after the binding, so its handler has to be noticed without a
            // new one.
            AddScript(animator, s_MoveReceiver);
        }
        animator.SetApplyRootMotion(c.applied);
        ASSERT_TRUE(animator.IsBound());
        Messages().clear();
        Animator* list[] = {&animator};
        Animator::UpdateAnimators(list, 1, true, true, 0.25f, 0.25f);
        Animator::UpdateAnimators(list, 1, true, true, 0.25f, 0.25f);
        const Transform& root = *GetTransformOf(*animator.GetGameObjectPtr());
        // The tolerance allows for rounding in the curves. The wrong source would be off by 0.5,
        // far outside it.
        EXPECT_NEAR(root.GetLocalPosition().x, c.x, 1e-4f);
        EXPECT_NEAR(root.GetLocalPosition().y, c.y, 1e-4f);
        EXPECT_EQ(Messages(), c.heard);
    }
}

TEST_F(AnimatorScriptCalls, EventsMessagesAndValuesAreTheSameWithAndWithoutWorkers)
{
    // The clip moves the root, drives the float parameter and fires two events a loop.
    AnimationClip& clip = Clip("wrap 2\nposition .\nkey 0 0 0 0 0 1 0 0 1 0\nkey 1 0 1 0 0 1 0 0 1 0\n"
                               "float . Speed 95\nkey 0 0 0 0\nkey 1 1 0 0\nevent 0.3 First\nevent 0.6 Second\n");
    MonoBehaviour& recorder = Behaviour(s_StateRecorder, "Recorder");
    AnimatorController& controller = OneStateController(clip, {recorder.GetInstanceID()});
    auto run = [&](uint32_t workers)
    {
        // With zero workers no queue is created, so that run gives the reference result the other
        // is held against.
        if (workers != 0)
        {
            CreateJobQueue(workers);
        }
        std::vector<Animator*> animators;
        for (int i = 0; i < 5; ++i)
        {
            Animator& animator = NewAnimator(&controller);
            AddScript(animator, s_EventReceiver);
            // The speeds run from 0.5 to 2.5 in steps of 0.5, so the animators reach the events in
            // different frames and the frames carry a mix of events and plain updates.
            animator.SetSpeed(0.5f + 0.5f * float(i));
            animators.push_back(&animator);
        }
        Messages().clear();
        std::vector<float> results;
        for (int frame = 0; frame < 6; ++frame)
        {
            Animator::UpdateAnimators(animators.data(), animators.size(), true, true, 0.15f, 0.15f);
            for (Animator* animator : animators)
            {
                results.push_back(GetTransformOf(*animator->GetGameObjectPtr())->GetLocalPosition().y);
                // Takes in the float values as well as the root's height, so a difference in the
                // parameter the clip drives is caught even if the root agrees.
                const ValueArray& values = *animator->GetRecords().m_AvatarMemory->m_ControllerMemory->m_Values;
                for (uint32_t v = 0; v < values.m_FloatCount; ++v)
                {
                    results.push_back(values.m_FloatValues[v]);
                }
            }
        }
        // The queue is destroyed before the lambda returns, so the next run starts without one.
        if (workers != 0)
        {
            DestroyJobQueue();
        }
        // make_pair copies the log, so clearing it at the start of the next run leaves this result
        // as it was.
        return std::make_pair(results, Messages());
    };
    const auto inline_ = run(0);
    const auto parallel = run(4);
    // The floats are compared exactly. Working in parallel may not change even the last bit, for
    // instance by adding in another order.
    EXPECT_EQ(inline_.first, parallel.first);
    EXPECT_EQ(inline_.second, parallel.second);
    // Guards against two logs that agree because they are empty. After 0.9 seconds the animators
    // stand at 0.45, 0.9, 1.35, 1.8 and 2.25, so they pass the event at 0.3 once, once, twice,
    // twice and twice: eight calls.
    EXPECT_GT(std::count(inline_.second.begin(), inline_.second.end(), "First"), 5);
    // The first of six frames enters Idle and the other five update it, which gives 25 messages
    // from five animators.
    EXPECT_GT(std::count(inline_.second.begin(), inline_.second.end(), "update Idle 0"), 20);
}

// Among animators whose clips have no events, one fires an event, and its receiver gives the
// other clip an event in the frame's interval: the animators after it in the list fire that event
// in the same frame, those before it not, with and without workers.
TEST_F(AnimatorScriptCalls, AnEventThatGivesAnotherClipEventsReachesTheAnimatorsAfterItInTheSameFrame)
{
    AnimationClip& firing = Clip("float . Speed 95\nkey 0 0 0 0\nkey 1 1 0 0\nevent 0.3 First\n");
    AnimationClip& plain = Clip("float . Speed 95\nkey 0 0 0 0\nkey 1 1 0 0\n");
    AnimatorController& firingController = OneStateController(firing);
    AnimatorController& plainController = OneStateController(plain);
    for (uint32_t workers : {0u, 4u})
    {
        SCOPED_TRACE(workers);
        // Both rounds share this clip, and the action adds its event only to an empty list.
        // Without the clear, the second round would start with the event already there, and the
        // animators before the firing one would send it too.
        plain.GetEvents().clear();
        if (workers != 0)
        {
            CreateJobQueue(workers);
        }
        std::vector<Animator*> animators;
        for (int i = 0; i < 9; ++i)
        {
            // The firing animator stands in the middle, with four before it and four after, so the
            // count of "Second" tells which side was reached.
            Animator& animator = NewAnimator(i == 4 ? &firingController : &plainController);
            AddScript(animator, s_EventReceiver);
            animators.push_back(&animator);
        }
        // The first frame, 0 to 0.2, fires nothing; in the second the event at 0.3 gives the other
        // clip its event at 0.35.
        EventAction() = [&]
        {
            // The action runs for "Second" too. The check lets only the first call add an event,
            // so the list does not grow while later animators fire from it.
            if (plain.GetEvents().empty())
            {
                AnimationEvent added;
                added.time = 0.35f;
                added.functionName = "Second";
                plain.GetEvents().push_back(added);
            }
        };
        std::vector<std::vector<std::string>> heard;
        for (int frame = 0; frame < 2; ++frame)
        {
            // Cleared each frame, so that every entry can be assigned to the frame that sent it.
            Messages().clear();
            Animator::UpdateAnimators(animators.data(), animators.size(), true, true, 0.2f, 0.2f);
            heard.push_back(Messages());
        }
        EventAction() = nullptr;
        if (workers != 0)
        {
            DestroyJobQueue();
        }
        EXPECT_EQ(heard[0], std::vector<std::string>{});
        // The second frame covers 0.2 to 0.4, which takes in both 0.3 and 0.35. The four animators
        // before the firing one have had their turn when the event is added; the four after it
        // each fire it once.
        EXPECT_EQ(heard[1], (std::vector<std::string>{"First", "Second", "Second", "Second", "Second"}));
    }
}

TEST_F(AnimatorScriptCalls, HumanoidPassesGiveTheSamePosesAndMessagesWithAndWithoutWorkers)
{
    Avatar& avatar = HumanAvatar();
    AnimatorController& controller = ThreeLayerHumanController();
    auto run = [&](uint32_t workers)
    {
        if (workers != 0)
        {
            CreateJobQueue(workers);
        }
        std::vector<Animator*> animators;
        for (int i = 0; i < 4; ++i)
        {
            // Built by hand instead of through NewAnimator, because the avatar must be set before
            // AfterLoad binds the animator.
            Vorla::GameObject& gameObject = CreateGameObjectWithComponents("Human", "Transform", "Animator", nullptr);
            gameObjects.push_back(gameObject.GetInstanceID());
            auto& animator = *static_cast<Animator*>(gameObject.FindComponentDerivedFrom(Animator::kClassID));
            // Animators 0 and 2 get a receiver, so one list mixes those with an IK callback and
            // those without.
            if (i % 2 == 0)
            {
                AddScript(animator, s_IKReceiver);
            }
            // Without bone transforms the pose stays in the animator's output.
            animator.SetHasTransformHierarchy(i != 3);
            animator.SetAvatarReference(PPtr<Avatar>(avatar.GetInstanceID()));
            animator.SetControllerReference(PPtr<RuntimeAnimatorController>(controller.GetInstanceID()));
            animator.SetSpeed(0.5f + float(i));
            animator.AfterLoad(0);
            EXPECT_TRUE(animator.IsBound());
            animators.push_back(&animator);
        }
        Messages().clear();
        std::vector<float> poses;
        for (int frame = 0; frame < 4; ++frame)
        {
            Animator::UpdateAnimators(animators.data(), animators.size(), true, true, 0.1f, 0.1f);
            for (Animator* animator : animators)
            {
                // The output may hold no pose. The loop then adds nothing for that animator and
                // does not read through the null pointer.
                const kinovo::SkeletonPose* pose = animator->GetRecords().m_AvatarOutput->m_SkeletonPose;
                for (uint32_t n = 0; pose != nullptr && n < pose->m_Count; ++n)
                {
                    const xform& x = pose->m_X[n];
                    // Seven numbers a bone, three for the position and four for the rotation, in
                    // the order of animators and bones, so equal vectors mean equal poses.
                    poses.insert(poses.end(), {x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w});
                }
            }
        }
        if (workers != 0)
        {
            DestroyJobQueue();
        }
        return std::make_pair(poses, Messages());
    };
    const auto inline_ = run(0);
    const auto parallel = run(4);
    // Two empty lists would also be equal, so at least one pose has to have been read.
    EXPECT_FALSE(inline_.first.empty());
    EXPECT_EQ(inline_.first, parallel.first);
    EXPECT_EQ(inline_.second, parallel.second);
    // Animators 0 and 2 each get one call in each of the four frames, which makes eight.
    EXPECT_EQ(inline_.second.size(), 8u) << "two receivers, one call each per frame";
}
} // namespace
} // namespace AnimatorScriptCallTesting
