// The animator component: its stored form, binding with and without avatar and controller, the
// manager's lists, culling input from renderers, the modification messages, and the parameters,
// state control and state information over controllers built in code.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Animation/kinovo/StateMachine.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Modules/RootMotionData.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/AnimationClipBuilder.h"
#include "tools/databuilder/AnimatorControllerBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// Drives animators through their public calls over clips and controllers built in code, and checks
// the result in returned values, evaluation records and scene transforms. The fixture creates the
// objects, remembers them by instance id and destroys game objects before assets. A typical test
// builds a controller from a description, puts it on a "Root" with a child "Body", calls AfterLoad
// to bind, then steps with UpdateAnimators using explicit time deltas. Records reached through an
// animator hold only while it stays bound. A few tests share process-wide state: the virtual
// clock, the listener's log and the body handler's deltas.
VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses);

namespace AnimatorTesting
{
namespace
{
using Description = ControllerDescription;
using Motion = ControllerDescription::Motion;
using Bytes = std::vector<uint8_t>;

// Passed as the normalized time of GotoState. A request for the state already playing is then
// dropped, while a request for another state starts it at 0.
constexpr float kKeepPlaying = -std::numeric_limits<float>::infinity();

// The terminating zero is not hashed, so the result equals the ids that the built controller holds
// for its states, paths and parameters.
uint32_t Hash(const char* text)
{
    return ComputeCRC32(text, std::strlen(text));
}

// Records each "OnTransformChanged" its game object gets as "<name> <bits>". It takes the class id
// of the halo, which this binary does not link.
class ChangeListener final : public Vorla::Component
{
public:
    // The last test adds this component by the name "Halo", which resolves through this id.
    // Changing the id breaks that lookup.
    static constexpr int32_t kClassID = 122;

    explicit ChangeListener(MemLabelIdentifier label)
        : Vorla::Component(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // The log is a function-local static, so it exists from its first use whatever the order of
    // static initialisation. It outlives any single test, so a test that reads it has to clear it
    // first.
    static std::vector<std::string>& Heard()
    {
        static std::vector<std::string> heard;
        return heard;
    }
};

// The initialiser runs during static initialisation and is there for its side effect; the bool
// merely gives the lambda something to initialise. The message handler is registered in the inner
// callback, not here.
const bool g_ChangeListenerRegistered = []
{
    RegisterClassImplementation(
        ChangeListener::kClassID,
        ClassImplementation{&ProduceObject<ChangeListener>, int32_t(sizeof(ChangeListener)),
                            []
                            {
                                RegisterMessageHandler(
                                    ChangeListener::kClassID, kTransformChanged,
                                    [](Object* receiver, int32_t, MessageData& data)
                                    {
                                        // The static_cast holds because the handler is registered
                                        // under the class id whose factory produces
                                        // ChangeListener. A change of bits 1 on a game object
                                        // "Body" is logged as "Body 1".
                                        ChangeListener::Heard().push_back(
                                            std::string(static_cast<ChangeListener*>(receiver)->GetName()) + " " +
                                            std::to_string(data.GetInt()));
                                    },
                                    kMessageParamInt);
                            },
                            nullptr, nullptr});
    return true;
}();

// Moves the child "Body" and drives the float parameter "Speed" from a curve on the animator.
const char* const kClipText = "position Body\nkey 0 0 0 0 0 0 0 0 0 0\nkey 1 0 1 0 0 0 0 0 0 0\n"
                              "float . Speed 95\nkey 0 0 0 0\nkey 1 1 0 0\n";

// Layer 0 plays machine "Base" (Idle on the clip, Walk with its own path, Run); layer 1 is a
// synchronised layer of it; layer 2 plays machine "Upper" (Wave); layer 3 has no machine.
AnimatorControllerDescription SampleDescription(AnimationClip& clip)
{
    AnimatorControllerDescription d;
    // "Speed" is both a float parameter and the target of a curve in the sample clip, so it is the
    // curve-driven case. The others cover a plain float, a trigger, a bool and an int.
    d.controller.parameters = {{"Speed", kValueTypeFloat},
                               {"Blend", kValueTypeFloat},
                               {"Jump", kValueTypeTrigger},
                               {"Grounded", kValueTypeBool},
                               {"Count", kValueTypeInt}};
    Description::StateMachine base;
    base.name = "Base";
    // One motion set for layer 0 and one for the synchronised layer 1. Each state's motions are
    // indexed by set.
    base.motionSetCount = 2;
    Description::State idle;
    idle.name = "Idle";
    // Set 0 plays the clip with key 1 in the clip table below; set 1, used by the synchronised
    // layer, plays nothing.
    idle.motions = {Motion::Clip(1), Motion::None()};
    idle.loop = true;
    idle.tag = "Calm";
    Description::State walk;
    walk.name = "Walk";
    // Walk alone names its path and full path, so it has three different hashes: "Walk",
    // "Moves.Walk" and "Base.Moves.Walk". Idle gives neither, and its path and full path both come
    // out as "Base.Idle".
    walk.path = "Moves.Walk";
    walk.fullPath = "Base.Moves.Walk";
    Description::State run;
    run.name = "Run";
    base.states = {idle, walk, run};
    Description::StateMachine upper;
    upper.name = "Upper";
    Description::State wave;
    wave.name = "Wave";
    upper.states = {wave};
    d.controller.stateMachines = {base, upper};
    // The tests count on these four: index 3 is the last valid layer, and 4 is the first that
    // gives an invalid layer error.
    d.controller.layers.resize(4);
    d.controller.layers[0].name = "Base";
    d.controller.layers[1].name = "Synced";
    // Layers 0 and 1 leave the machine index alone and so share machine 0. Differing only in the
    // motion set is what makes layer 1 a synchronised layer, on which GotoState is refused.
    d.controller.layers[1].motionSet = 1;
    d.controller.layers[2].name = "Upper";
    // Layer index and machine index differ here: layer 2 plays machine 1. Play requests are looked
    // up by layer, machine memory by machine.
    d.controller.layers[2].stateMachine = 1;
    d.controller.layers[3].name = "Empty";
    d.controller.layers[3].stateMachine = kLayerWithoutStateMachine;
    // The key 1 has to match the number given to Motion::Clip. The clip is referred to by instance
    // id, so it must stay loaded while an animator is bound to it.
    d.clips = {{1, PPtr<AnimationClip>(clip.GetInstanceID())}};
    return d;
}

// Creates the objects for a test and destroys them afterwards. Root game objects and assets are
// remembered by instance id, so a test may destroy any of them itself and the clean-up finds
// nothing under that id.
class AnimatorTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Game objects go first so that animators are gone before the controllers and clips they
        // refer to. Both lists are walked backwards, newest first.
        for (auto it = gameObjects.rbegin(); it != gameObjects.rend(); ++it)
        {
            // An object the test has already destroyed is not found; the cast then gives null and
            // the entry is skipped.
            if (auto* gameObject = dynamic_cast<Vorla::GameObject*>(FindLoadedObject(*it)))
            {
                DestroyGameObject(*gameObject);
            }
        }
        // A clip is created before the controller that uses it, so going backwards deletes the
        // controller while its clips still exist.
        for (auto it = assets.rbegin(); it != assets.rend(); ++it)
        {
            if (Object* object = FindLoadedObject(*it))
            {
                DeleteObjectNow(object);
            }
        }
    }

    // Creates a game object with a transform and at most one more component. Only a node without a
    // parent is remembered for clean-up; a child goes with its parent.
    Vorla::GameObject& Node(const char* name, Transform* parent, const char* component = nullptr)
    {
        // The component names form a list ended by null. When `component` is null the list already
        // ends there and the game object has only its transform.
        Vorla::GameObject& gameObject = CreateGameObjectWithComponents(name, "Transform", component, nullptr);
        if (parent != nullptr)
        {
            TransformOf(gameObject).SetParent(parent, false);
        }
        else
        {
            gameObjects.push_back(gameObject.GetInstanceID());
        }
        return gameObject;
    }

    // The result is dereferenced unchecked, so this is for game objects that have a transform, as
    // those made by Node do.
    static Transform& TransformOf(Vorla::GameObject& gameObject) { return *GetTransformOf(gameObject); }

    // An animator on "Root" with a child "Body".
    Animator& NewAnimator(AnimatorController* controller = nullptr)
    {
        // The animator exists before "Body" is attached, but nothing is bound yet. Binding happens
        // when the test calls AfterLoad, Bind or EnsureBound, by which time the child is in place.
        Vorla::GameObject& root = Node("Root", nullptr, "Animator");
        Node("Body", &TransformOf(root));
        Animator& animator = *static_cast<Animator*>(root.FindComponentDerivedFrom(Animator::kClassID));
        if (controller != nullptr)
        {
            // Only the reference is set here. A test can still change modes, the pose or root
            // motion before it binds.
            animator.SetControllerReference(PPtr<RuntimeAnimatorController>(controller->GetInstanceID()));
        }
        return animator;
    }

    // The cast is unchecked: T has to be the class that `classID` names. The asset is owned by the
    // fixture through its id.
    template <class T>
    T* NewAsset(int32_t classID)
    {
        auto* object = static_cast<T*>(CreateObjectByClassID(classID, 0, kMemBaseObject));
        assets.push_back(object->GetInstanceID());
        return object;
    }

    // Builds a clip from its text form. EXPECT is used since a gtest ASSERT needs a function
    // returning void, so after a build error the test goes on with the clip as it stands.
    AnimationClip& NewClip(const char* text = kClipText)
    {
        AnimationClip& clip = *NewAsset<AnimationClip>(AnimationClip::kClassID);
        std::string error;
        EXPECT_TRUE(BuildAnimationClip(text, clip, &error)) << error;
        return clip;
    }

    // One layer whose machine "Base" has the one state `state`, playing `clip`.
    static AnimatorControllerDescription OneStateDescription(AnimationClip& clip, const char* state)
    {
        AnimatorControllerDescription d;
        Description::StateMachine machine;
        machine.name = "Base";
        // The machine keeps its default motion set count, and the single layer keeps its default
        // machine index, which selects the machine added below.
        machine.states.resize(1);
        machine.states[0].name = state;
        machine.states[0].motions = {Motion::Clip(1)};
        d.controller.stateMachines = {machine};
        d.controller.layers.resize(1);
        d.clips = {{1, PPtr<AnimationClip>(clip.GetInstanceID())}};
        return d;
    }

    // Builds the controller's constant from the description and then calls AfterLoad, as loading
    // would. That order matters: the constant has to be there before an animator binds to the
    // controller.
    AnimatorController* NewController(const AnimatorControllerDescription& description)
    {
        AnimatorController* controller = NewAsset<AnimatorController>(AnimatorController::kClassID);
        std::string error;
        EXPECT_TRUE(BuildAnimatorController(description, *controller, &error)) << error;
        controller->AfterLoad(0);
        return controller;
    }

    // The clip is made first, as the innermost argument, and is therefore recorded before the
    // controller and deleted after it.
    AnimatorController* SampleController() { return NewController(SampleDescription(NewClip())); }

    // A bound animator over the sample controller.
    Animator& BoundSample()
    {
        Animator& animator = NewAnimator(SampleController());
        // AfterLoad both binds the animator and enters it in the manager's list that fits its
        // update mode.
        animator.AfterLoad(0);
        EXPECT_TRUE(animator.IsBound());
        return animator;
    }

    // Takes a machine index, not a layer index: for the sample's layer 2, pass 1. The animator
    // must be bound, as the pointers on the way are not checked, and the reference goes stale once
    // it unbinds.
    static const kinovo::StateMachineMemory& MachineMemory(const Animator& animator, uint32_t machine)
    {
        return *animator.GetRecords().m_AvatarMemory->m_ControllerMemory->m_StateMachineMemory[machine];
    }

    // Lets a test put a machine into a wanted situation, such as a transition in progress, without
    // stepping the animator there.
    static kinovo::StateMachineMemory& MutableMachineMemory(Animator& animator, uint32_t machine)
    {
        return *animator.GetRecords().m_AvatarMemory->m_ControllerMemory->m_StateMachineMemory[machine];
    }

    // Takes a layer index, unlike MachineMemory. A state id of 0 is what a layer shows that has
    // not been sent a request.
    static const kinovo::PlayRequest& Request(const Animator& animator, uint32_t layer)
    {
        return animator.GetRecords().m_AvatarInput->m_PlayRequests[layer];
    }

    // Looks a parameter up by the hash of its name. The entry's m_Index counts within the array of
    // the parameter's own type, so it must be used with that array only.
    static const ValueConstant* Parameter(const Animator& animator, const char* parameter)
    {
        const ValueArrayConstant& values = *animator.GetControllerConstant()->m_Values;
        for (uint32_t i = 0; i < values.m_ValueArray.size; ++i)
        {
            if (values.m_ValueArray[i].m_ID == Hash(parameter))
            {
                return &values.m_ValueArray[i];
            }
        }
        ADD_FAILURE() << "no parameter " << parameter;
        // The failure is already recorded; BoolValue and FloatValue check for this null and return
        // false or 0 instead of reading through it.
        return nullptr;
    }

    // These are the live values in the controller's memory, which SetTrigger and parameter curves
    // change, not the defaults in the controller's constant.
    static const ValueArray& ParameterValues(const Animator& animator)
    {
        return *animator.GetRecords().m_AvatarMemory->m_ControllerMemory->m_Values;
    }

    // Serves triggers as well as bools, since both keep their value in the bool array.
    static bool BoolValue(const Animator& animator, const char* parameter)
    {
        const ValueConstant* entry = Parameter(animator, parameter);
        return entry != nullptr && ParameterValues(animator).m_BoolValues[entry->m_Index];
    }

    static float FloatValue(const Animator& animator, const char* parameter)
    {
        const ValueConstant* entry = Parameter(animator, parameter);
        return entry != nullptr ? ParameterValues(animator).m_FloatValues[entry->m_Index] : 0.0f;
    }

    // Ids are kept instead of pointers because many tests destroy objects themselves, and a stored
    // pointer would then dangle at clean-up.
    std::vector<InstanceID> gameObjects;
    std::vector<InstanceID> assets;
};

TEST_F(AnimatorTest, ResetAndTheStoredFormInEveryKindWithFieldOrderFlagsAndAligns)
{
    Animator& source = NewAnimator();
    // Each setting is moved off its reset value first, so a field that Reset left out would keep
    // the value given here and fail a check below.
    source.SetCullingMode(2);
    source.SetUpdateMode(1);
    source.SetApplyRootMotion(true);
    source.SetHasTransformHierarchy(false);
    source.Reset();
    EXPECT_EQ(source.GetCullingMode(), 0);
    EXPECT_EQ(source.GetUpdateMode(), 0);
    EXPECT_FALSE(source.GetApplyRootMotion());
    EXPECT_TRUE(source.GetHasTransformHierarchy());

    TypeTree tree;
    GenerateTypeTree(source, "Animator", tree, 0);
    // The order and flags are checked on a text dump of the type tree. The leading space in the
    // search strings keeps a match from starting in the middle of a longer name.
    const std::string dump = TransferTest::DumpTree(tree);
    const size_t avatar = dump.find(" m_Avatar PPtr<Avatar>");
    const size_t controller = dump.find(" m_Controller PPtr<RuntimeAnimatorController>");
    const size_t culling = dump.find(" m_CullingMode int 4 0x0");
    const size_t update = dump.find(" m_UpdateMode int 4 0x0");
    const size_t root = dump.find(" m_ApplyRootMotion bool 1 0x800000");
    const size_t blending = dump.find(" m_LinearVelocityBlending bool 1 0x804000");
    const size_t hierarchy = dump.find(" m_HasTransformHierarchy bool 1 0x800000");
    const size_t constant = dump.find(" m_AllowConstantClipSamplingOptimization bool 1 0x4000");
    // Presence is checked before order because npos is the largest size_t: a missing last field
    // would otherwise pass the "less than" chain.
    for (size_t at : {avatar, controller, culling, update, root, blending, hierarchy, constant})
    {
        ASSERT_NE(at, std::string::npos) << dump;
    }
    EXPECT_TRUE(avatar < controller && controller < culling && culling < update && update < root && root < blending &&
                blending < hierarchy && hierarchy < constant)
        << dump;
    // The older form's switch must not be written any more; it is understood only when reading
    // version 2.
    EXPECT_EQ(dump.find(" m_AnimatePhysics"), std::string::npos);
    EXPECT_NE(dump.find("m_FileID int"), std::string::npos);
    EXPECT_NE(dump.find("m_PathID SInt64"), std::string::npos);

    // 77 and 78 need not name real objects, as only the stored ids are compared. The modes and
    // switches set here differ from their reset values, so a read that skipped one of them would
    // be noticed.
    source.SetAvatarReference(PPtr<Avatar>(77));
    source.SetControllerReference(PPtr<RuntimeAnimatorController>(78));
    source.SetCullingMode(1);
    source.SetUpdateMode(2);
    source.SetApplyRootMotion(true);
    source.SetHasTransformHierarchy(false);
    const Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source.Transfer_BinaryWrite(t); });
    // The two bool pairs each pad to a word.
    EXPECT_EQ(bytes.size() % 4, 0u);
    // Kind 0 reads the bytes as written, kind 1 reads them byte-swapped, and kind 2 reads them by
    // matching field names against the type tree. Each starts from a fresh animator and has to end
    // with the same values.
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        Animator& read = NewAnimator();
        if (kind == 0)
        {
            TransferTest::Read<BinaryReadTransfer>(bytes, 0,
                                                   [&](BinaryReadTransfer& t) { read.Transfer_BinaryRead(t); });
        }
        else if (kind == 1)
        {
            Bytes swapped = bytes;
            // The swap walks the tree to learn the size of each value, so the tree must describe
            // exactly these bytes. Reading with the swap flag then undoes it.
            ASSERT_TRUE(SwapSerializedObjectBytes(tree, swapped));
            TransferTest::Read<SwappedReadTransfer>(swapped, kSwapEndianess,
                                                    [&](SwappedReadTransfer& t) { read.Transfer_SwappedRead(t); });
        }
        else
        {
            TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { read.Transfer_SafeRead(t); });
        }
        EXPECT_EQ(read.GetAvatarReference().GetInstanceID(), 77);
        EXPECT_EQ(read.GetControllerReference().GetInstanceID(), 78);
        EXPECT_EQ(read.GetCullingMode(), 1);
        EXPECT_EQ(read.GetUpdateMode(), 2);
        EXPECT_TRUE(read.GetApplyRootMotion());
        EXPECT_FALSE(read.GetHasTransformHierarchy());
        EXPECT_TRUE(read.GetAllowConstantClipSamplingOptimization());
    }
}

// Version 2 stored the update mode as the animate-physics switch.
struct OldAnimator
{
    // Whether the field is stored at all. When false, it is left out of both the type tree and the
    // bytes.
    bool withAnimatePhysics = true;
    bool animatePhysics = false;
    // Differs from the reset value 0, so finding 1 after the read shows that the rest of the old
    // form was matched too.
    int32_t culling = 1;

    // The same function produces the type tree and the bytes, which keeps the two in step. Both
    // must be made from one set of member values, since `withAnimatePhysics` changes the layout.
    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(2);
        transfer.Transfer(culling, "m_CullingMode");
        if (withAnimatePhysics)
        {
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
            transfer.Align();
        }
    }
};

TEST_F(AnimatorTest, VersionTwoTakesTheAnimatePhysicsSwitchAsTheUpdateMode)
{
    const struct
    {
        const char* what;
        bool present;
        bool value;
        // The update mode after the read: 1 for a switch that is on, 0 for one that is off or
        // missing.
        int32_t expected;
    } cases[] = {{"switch on", true, true, 1}, {"switch off", true, false, 0}, {"switch missing", false, false, 0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        OldAnimator stored;
        stored.withAnimatePhysics = c.present;
        stored.animatePhysics = c.value;
        TypeTree tree;
        GenerateTypeTree(stored, "Animator", tree, 0);
        const Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { stored.Transfer(t); });
        Animator& read = NewAnimator();
        // Starts from mode 2, which none of the cases expects. An update mode left as it was would
        // fail, even in the case where the switch is missing.
        read.SetUpdateMode(2);
        TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { read.Transfer_SafeRead(t); });
        EXPECT_EQ(read.GetUpdateMode(), c.expected);
        EXPECT_EQ(read.GetCullingMode(), 1);
    }
}

TEST_F(AnimatorTest, WithoutAvatarItBindsTheControllersClipsOnABuiltAvatarConstantFreedOnUnbind)
{
    Animator& animator = BoundSample();
    const kinovo::EvaluationRecords& records = animator.GetRecords();
    ASSERT_NE(records.m_AvatarConstant, nullptr);
    // The avatar constant built for an animator without avatar has no skeleton; transforms are
    // bound through the controller's clips instead, as the following lines check.
    EXPECT_TRUE(records.m_AvatarConstant->m_AvatarSkeleton.IsNull());
    ASSERT_NE(animator.GetControllerBindings(), nullptr);
    // The clip's child position is bound to the child's transform.
    const AnimatorGenericBindings& bindings = *animator.GetControllerBindings();
    Transform& body = *TransformOf(*animator.GetGameObjectPtr()).GetChild(0);
    bool bodyBound = false;
    // The position of the binding in the array is not part of what is tested, so every entry is
    // searched for the child's transform.
    for (uint64_t i = 0; i < bindings.transformCount; ++i)
    {
        bodyBound = bodyBound || bindings.transformBindings[i].target == &body;
    }
    EXPECT_TRUE(bodyBound);
    // The sample names a single clip, so the cache holds one entry.
    EXPECT_EQ(animator.GetAnimationClipCache().size(), 1u);
    EXPECT_EQ(animator.GetAvatarConstant(), records.m_AvatarConstant);

    // Unbinding must also be quiet: anything reported while the constant, the records and the
    // bindings are released shows up in the captured text.
    const std::string reports = CaptureReports([&] { animator.Unbind(); });
    EXPECT_EQ(reports, "");
    EXPECT_FALSE(animator.IsBound());
    EXPECT_EQ(animator.GetRecords().m_AvatarMemory, nullptr);
    EXPECT_EQ(animator.GetControllerBindings(), nullptr);
    EXPECT_TRUE(animator.GetAnimationClipCache().empty());
    // Binding again after the release works from scratch.
    EXPECT_TRUE(animator.EnsureBound());
}

TEST_F(AnimatorTest, WithoutControllerOnlyTheAvatarRecordsAndAnInactiveObjectBindsNothing)
{
    Animator& alone = NewAnimator();
    // Bind creates the avatar's records even without a controller, yet IsBound asks for the
    // controller's bindings as well. Having a memory is therefore not proof of being bound.
    alone.Bind();
    EXPECT_NE(alone.GetRecords().m_AvatarMemory, nullptr);
    EXPECT_FALSE(alone.IsBound());
    EXPECT_FALSE(alone.EnsureBound());

    // A controller without constant gives no binding set: still not bound.
    AnimatorController* empty = NewAsset<AnimatorController>(AnimatorController::kClassID);
    // This asset never went through the builder, so it is loaded with no constant to bind.
    empty->AfterLoad(0);
    Animator& unusable = NewAnimator(empty);
    unusable.Bind();
    EXPECT_FALSE(unusable.IsBound());
    EXPECT_NE(unusable.GetRecords().m_AvatarMemory, nullptr);

    Animator& inactive = NewAnimator(SampleController());
    // The game object is deactivated before Bind, and unlike the cases above not even the avatar's
    // records are made. That is no error and nothing is reported.
    inactive.GetGameObjectPtr()->SetActive(false);
    const std::string reports = CaptureReports([&] { inactive.Bind(); });
    EXPECT_EQ(reports, "");
    EXPECT_EQ(inactive.GetRecords().m_AvatarMemory, nullptr);
}

TEST_F(AnimatorTest, TheManagerListsFollowUpdateModeEnablingAndTheController)
{
    AnimatorManager& manager = *GetAnimatorManager();
    AnimatorController* controller = SampleController();
    Animator& physics = NewAnimator(controller);
    // The mode is set before AfterLoad, which picks the list from it.
    physics.SetUpdateMode(Animator::kUpdateAnimatePhysics);
    physics.AfterLoad(0);
    EXPECT_EQ(physics.GetFixedUpdateListIndex(), 0);
    // An index of -1 means the animator is not in that list. An animator is expected in at most
    // one of the two.
    EXPECT_EQ(physics.GetUpdateListIndex(), -1);

    physics.SetUpdateMode(Animator::kUpdateNormal);
    // A further AfterLoad with the new mode has to move the animator from one list to the other,
    // not add it to both.
    physics.AfterLoad(0);
    EXPECT_EQ(physics.GetFixedUpdateListIndex(), -1);
    ASSERT_GE(physics.GetUpdateListIndex(), 0);
    EXPECT_EQ(manager.GetNormalList()[size_t(physics.GetUpdateListIndex())], &physics);

    // Without controller reference an animator is never listed.
    Animator& none = NewAnimator();
    none.AfterLoad(0);
    EXPECT_EQ(none.GetUpdateListIndex(), -1);

    // These share the controller with the first animator. The normal list becomes physics, second,
    // third at 0, 1 and 2.
    Animator& second = NewAnimator(controller);
    Animator& third = NewAnimator(controller);
    second.AfterLoad(0);
    third.AfterLoad(0);
    ASSERT_EQ(manager.GetNormalList().size(), 3u);
    // The last takes the removed one's place and knows it.
    physics.SetEnabled(false);
    EXPECT_EQ(physics.GetUpdateListIndex(), -1);
    ASSERT_EQ(manager.GetNormalList().size(), 2u);
    // The entry at 0 was removed, so the last one moves from 2 to 0 while the second stays at 1.
    // The stored index must follow the move, or a later removal would take out the wrong animator.
    EXPECT_EQ(third.GetUpdateListIndex(), 0);
    EXPECT_EQ(manager.GetNormalList()[0], &third);
    EXPECT_EQ(second.GetUpdateListIndex(), 1);

    // Deactivation leaves the list and unbinds.
    second.GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(second.GetUpdateListIndex(), -1);
    EXPECT_FALSE(second.IsBound());
    // Only the third animator is left in the list.
    EXPECT_EQ(manager.GetNormalList().size(), 1u);
}

TEST_F(AnimatorTest, CullingFollowsTheTrackedRenderers)
{
    // Mode 0 is always visible, with or without renderers.
    Animator& always = NewAnimator();
    always.AfterLoad(0);
    EXPECT_TRUE(always.IsVisible());
    EXPECT_TRUE(always.GetRenderers().empty());

    for (int32_t mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        Animator& bare = NewAnimator();
        bare.SetCullingMode(mode);
        // Starts from visible, so the false below must come from CollectRenderers finding nothing
        // to track in a mode that depends on renderers.
        bare.SetVisible(true);
        bare.CollectRenderers();
        EXPECT_FALSE(bare.IsVisible());
    }

    Animator& animator = NewAnimator();
    animator.SetCullingMode(Animator::kCullingUpdateTransforms);
    Transform& root = TransformOf(*animator.GetGameObjectPtr());
    // Only the first renderer of each game object is tracked, depth first.
    Vorla::GameObject& first = Node("First", root.GetChild(0), "MeshRenderer");
    // Attached to the root after "Body". Depth first, the renderer below "Body" therefore comes
    // before this one although it sits deeper.
    Vorla::GameObject& second = Node("Second", &root, "MeshRenderer");
    animator.CollectRenderers();
    ASSERT_EQ(animator.GetRenderers().size(), 2u);
    Renderer& a = *static_cast<Renderer*>(first.FindComponentDerivedFrom(Renderer::kClassID));
    Renderer& b = *static_cast<Renderer*>(second.FindComponentDerivedFrom(Renderer::kClassID));
    EXPECT_EQ(animator.GetRenderers()[0], &a);
    EXPECT_EQ(animator.GetRenderers()[1], &b);
    // With renderers found the flag waits for their events.
    animator.SetVisible(false);

    a.BecameVisible();
    EXPECT_TRUE(animator.IsVisible());
    b.BecameVisible();
    // Visibility is the state of the tracked renderers together, not that of the last event: one
    // going unseen does not hide the animator while another is still seen.
    a.BecameInvisible();
    EXPECT_TRUE(animator.IsVisible()) << "the second is still seen";
    // The visible one goes away: dropped before it is freed, and nothing visible is left.
    DestroyGameObject(second);
    ASSERT_EQ(animator.GetRenderers().size(), 1u);
    EXPECT_EQ(animator.GetRenderers()[0], &a);
    EXPECT_FALSE(animator.IsVisible());

    // A renderer added to the animator's game object is picked up, first in depth-first order.
    AddComponentByName(*animator.GetGameObjectPtr(), "MeshRenderer", nullptr);
    // Adding the component makes the animator collect again by itself. The new renderer on the
    // root takes index 0 and moves the earlier one from 0 to 1.
    ASSERT_EQ(animator.GetRenderers().size(), 2u);
    EXPECT_EQ(animator.GetRenderers()[1], &a);

    // A destroyed animator leaves no callback behind on the renderers it tracked.
    Animator& doomed = NewAnimator();
    doomed.SetCullingMode(Animator::kCullingUpdateTransforms);
    // Nothing is there to track yet; the second call after the child is added has to pick its
    // renderer up.
    doomed.CollectRenderers();
    Vorla::GameObject& seen = Node("Seen", &TransformOf(*doomed.GetGameObjectPtr()), "MeshRenderer");
    doomed.CollectRenderers();
    ASSERT_EQ(doomed.GetRenderers().size(), 1u);
    // Destroys the animator component only. Its game object, the child and the child's renderer
    // live on and can still send events.
    DestroyObjectChecked(&doomed, true);
    auto& survivor = *static_cast<Renderer*>(seen.FindComponentDerivedFrom(Renderer::kClassID));
    // Both events would call into the destroyed animator if its callbacks were still registered.
    survivor.BecameVisible();
    survivor.BecameInvisible();

    // Deactivation lets go of every renderer; their events no longer reach the animator.
    animator.GetGameObjectPtr()->SetActive(false);
    EXPECT_TRUE(animator.GetRenderers().empty());
    animator.SetVisible(false);
    a.BecameVisible();
    EXPECT_FALSE(animator.IsVisible());
}

TEST_F(AnimatorTest, ModificationMessagesDropTheRecordsAndTheNextUseRebuildsThem)
{
    Animator& animator = BoundSample();
    for (const MessageIdentifier* message : {&kDidModifyAvatar, &kDidModifyMotion, &kDidModifyAnimatorController})
    {
        SCOPED_TRACE(message->messageName);
        // On the second and third pass this also shows that the animator binds again after the
        // message before it dropped the records.
        ASSERT_TRUE(animator.EnsureBound());
        MessageData data;
        SendMessageToObject(animator, *message, data);
        EXPECT_FALSE(animator.IsBound());
        EXPECT_EQ(animator.GetRecords().m_AvatarMemory, nullptr);
    }
    ASSERT_TRUE(animator.EnsureBound());
    // Rebuilt records start over, with the first evaluation still to come.
    EXPECT_EQ(animator.GetRecords().m_AvatarMemory->m_FirstEval, 1);

    // The controller's clean-up tells the bound animator, which unbinds without its constant.
    auto* controller = dynamic_cast<AnimatorController*>(animator.GetController());
    ASSERT_NE(controller, nullptr);
    // The controller is deleted while the animator is bound to it, so the animator has to let go
    // during the deletion and without a report. The fixture later finds no object under this id.
    const std::string reports = CaptureReports([&] { DeleteObjectNow(controller); });
    EXPECT_EQ(reports, "");
    EXPECT_FALSE(animator.IsBound());
    // The reference no longer resolves to a controller, so there is nothing to bind to.
    EXPECT_FALSE(animator.EnsureBound());
}

TEST_F(AnimatorTest, StringToHashIsTheCrcUpToTheFirstZeroByte)
{
    EXPECT_EQ(Animator::StringToHash(nullptr), 0u);
    EXPECT_EQ(Animator::StringToHash(""), 0u);
    EXPECT_EQ(Animator::StringToHash("Idle"), Hash("Idle"));
    // The array goes on after the embedded zero, but hashing stops there: only the four characters
    // of "Idle" count.
    const char withZero[] = "Idle\0Other";
    EXPECT_EQ(Animator::StringToHash(withZero), Animator::StringToHash("Idle"));
}

TEST_F(AnimatorTest, TriggerCodesChangeOnlyBoolsAndTriggers)
{
    Animator& unbound = NewAnimator();
    // Being unbound is reported before the parameter is looked for, since without a controller
    // there are no parameters.
    EXPECT_EQ(unbound.SetTrigger(Hash("Jump")), Animator::kTriggerUnbound);

    Animator& animator = BoundSample();
    // "Blend" is a float and "Count" an int. Both exist, so the code is for the wrong type and not
    // for a missing parameter.
    EXPECT_EQ(animator.SetTrigger(Hash("Blend")), Animator::kTriggerWrongType);
    EXPECT_EQ(animator.SetTrigger(Hash("Count")), Animator::kTriggerWrongType);
    EXPECT_EQ(animator.SetTrigger(Hash("Missing")), Animator::kTriggerMissing);
    // "Speed" is a float too, yet the answer is curve-driven and not wrong type: being driven by a
    // curve takes precedence over the type.
    EXPECT_EQ(animator.SetTrigger(Hash("Speed")), Animator::kTriggerCurveDriven);
    EXPECT_FALSE(BoolValue(animator, "Jump"));

    EXPECT_EQ(animator.SetTrigger(Hash("Jump")), Animator::kTriggerDone);
    EXPECT_TRUE(BoolValue(animator, "Jump"));
    EXPECT_FALSE(BoolValue(animator, "Grounded"));
    EXPECT_EQ(animator.ResetTrigger(Hash("Jump")), Animator::kTriggerDone);
    EXPECT_FALSE(BoolValue(animator, "Jump"));
    // A bool is accepted like a trigger, and only the named parameter changes.
    EXPECT_EQ(animator.SetTrigger(Hash("Grounded")), Animator::kTriggerDone);
    EXPECT_TRUE(BoolValue(animator, "Grounded"));
}

TEST_F(AnimatorTest, GotoStateFindsTheLayerAndWritesThePlayRequest)
{
    Animator& animator = BoundSample();
    // A state only in the machine of layer 2.
    animator.GotoState(-1, Hash("Wave"), 0.25f, 0.5f, 0.75f);
    // Machine 1 belongs to layer 2, so the search from layer -1 ended there. The flag marks a
    // request that the next step has still to take.
    EXPECT_EQ(MachineMemory(animator, 1).m_ActiveGotoState, 1);
    EXPECT_EQ(MachineMemory(animator, 0).m_ActiveGotoState, 0);
    const kinovo::PlayRequest& wave = Request(animator, 2);
    EXPECT_EQ(wave.m_StateID, Hash("Wave"));
    // The three times given are all different, so two arguments exchanged on the way to the
    // request would be noticed.
    EXPECT_EQ(wave.m_NormalizedTime, 0.25f);
    EXPECT_EQ(wave.m_TransitionDuration, 0.5f);
    EXPECT_EQ(wave.m_TransitionTime, 0.75f);
    // A later request replaces it.
    animator.GotoState(2, Hash("Upper.Wave"), 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(Request(animator, 2).m_StateID, Hash("Upper.Wave"));
    EXPECT_EQ(Request(animator, 2).m_NormalizedTime, 0.5f);

    // Keep playing: the current state (Idle) by short name, path or full path is left alone.
    for (const char* name : {"Idle", "Base.Idle"})
    {
        // The machine has not been stepped and is still in its first state, Idle. No request may
        // be raised, whichever form of the name is used.
        animator.GotoState(0, Hash(name), kKeepPlaying, 0.0f, 0.0f);
        EXPECT_EQ(MachineMemory(animator, 0).m_ActiveGotoState, 0) << name;
    }
    // Makes Walk, at index 1 of the machine's states, the current one without running a
    // transition. Walk has three distinct names to try.
    MutableMachineMemory(animator, 0).m_CurrentStateIndex = 1;
    for (const char* name : {"Walk", "Moves.Walk", "Base.Moves.Walk"})
    {
        animator.GotoState(-1, Hash(name), kKeepPlaying, 0.0f, 0.0f);
        EXPECT_EQ(MachineMemory(animator, 0).m_ActiveGotoState, 0) << name;
    }
    // Another state from negative infinity starts at 0.
    animator.GotoState(-1, Hash("Run"), kKeepPlaying, 0.0f, 0.0f);
    EXPECT_EQ(MachineMemory(animator, 0).m_ActiveGotoState, 1);
    EXPECT_EQ(Request(animator, 0).m_StateID, Hash("Run"));
    // The infinity must not reach the request: it stands only for "do not restart" and is no time
    // to start from.
    EXPECT_EQ(Request(animator, 0).m_NormalizedTime, 0.0f);
}

TEST_F(AnimatorTest, GotoStateErrorsLeaveEverythingAsItWas)
{
    Animator& animator = BoundSample();

    const struct
    {
        const char* what;
        int32_t layer;
        const char* state;
        std::vector<std::string> errors;
    } cases[] = {
        {"nowhere", -1, "Nowhere", {"Animator.GotoState: State could not be found", "Invalid Layer Index '-1'"}},
        {"past the layers", 4, "Idle", {"Invalid Layer Index '4'"}},
        {"synced layer", 1, "Idle", {"Calling Animator.GotoState on Synchronize layer"}},
        {"layer without machine", 3, "Idle", {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string reports =
            CaptureReports([&] { animator.GotoState(c.layer, Hash(c.state), 0.5f, 0.0f, 0.0f); });
        for (const std::string& error : c.errors)
        {
            EXPECT_EQ(CountOccurrences(reports, error), 1u) << reports;
        }
        if (c.errors.empty())
        {
            EXPECT_EQ(reports, "");
        }
        EXPECT_EQ(MachineMemory(animator, 0).m_ActiveGotoState, 0);
        EXPECT_EQ(MachineMemory(animator, 1).m_ActiveGotoState, 0);
        // All four layers are checked, not only the one addressed, so a request written to the
        // wrong layer is caught as well.
        for (uint32_t layer = 0; layer < 4; ++layer)
        {
            EXPECT_EQ(Request(animator, layer).m_StateID, 0u);
        }
    }
    // An unbound animator ignores the call quietly.
    Animator& unbound = NewAnimator();
    EXPECT_EQ(CaptureReports([&] { unbound.GotoState(-1, Hash("Nowhere"), 0.0f, 0.0f, 0.0f); }), "");
}

TEST_F(AnimatorTest, StateInformationOfCurrentNextAndExitStates)
{
    Animator& unbound = NewAnimator();
    AnimatorStateInfo info;
    // A failed query still leaves `info` with zeros, which the next two checks rely on.
    EXPECT_FALSE(unbound.GetAnimatorStateInfo(0, Animator::kCurrentState, info));
    EXPECT_EQ(info.m_FullPath, 0);
    EXPECT_EQ(info.m_NormalizedTime, 0.0f);

    Animator& animator = BoundSample();
    kinovo::StateMachineMemory& memory = MutableMachineMemory(animator, 0);
    // The values are written straight into the machine's memory, so what comes back is known
    // without stepping. The normalized time is not wrapped: 1.25 is returned as it stands for a
    // looping state.
    memory.m_CurrentStatePreviousTime = 1.25f;
    memory.m_CurrentStateDuration = 2.0f;
    ASSERT_TRUE(animator.GetAnimatorStateInfo(0, Animator::kCurrentState, info));
    EXPECT_EQ(info.m_Name, int32_t(Hash("Idle")));
    EXPECT_EQ(info.m_Path, int32_t(Hash("Base.Idle")));
    EXPECT_EQ(info.m_FullPath, int32_t(Hash("Base.Idle")));
    EXPECT_EQ(info.m_Tag, int32_t(Hash("Calm")));
    EXPECT_EQ(info.m_Loop, 1);
    EXPECT_EQ(info.m_NormalizedTime, 1.25f);
    EXPECT_EQ(info.m_Length, 2.0f);

    // The next state only in a transition.
    memory.m_NextStateIndex = 1;
    memory.m_NextStatePreviousTime = 0.5f;
    // The index of the next state is already set, but it only counts while the machine is in a
    // transition.
    EXPECT_FALSE(animator.GetAnimatorStateInfo(0, Animator::kNextState, info));
    memory.m_InTransition = 1;
    ASSERT_TRUE(animator.GetAnimatorStateInfo(0, Animator::kNextState, info));
    EXPECT_EQ(info.m_FullPath, int32_t(Hash("Base.Moves.Walk")));
    EXPECT_EQ(info.m_Loop, 0);
    EXPECT_EQ(info.m_NormalizedTime, 0.5f);

    // Index 2 is Run. Only the duration is set for the exit state, since its normalized time is
    // reported as 1 whatever the memory holds for the others.
    memory.m_ExitStateIndex = 2;
    memory.m_ExitStateDuration = 3.0f;
    ASSERT_TRUE(animator.GetAnimatorStateInfo(0, Animator::kExitState, info));
    EXPECT_EQ(info.m_Name, int32_t(Hash("Run")));
    EXPECT_EQ(info.m_NormalizedTime, 1.0f);
    EXPECT_EQ(info.m_Length, 3.0f);
    // 3 is past the three kinds of state and is refused.
    EXPECT_FALSE(animator.GetAnimatorStateInfo(0, 3, info));

    // No state, and the search through current, next and exit.
    memory.m_ExitStateIndex = 0xFFFFFFFF;
    EXPECT_FALSE(animator.GetAnimatorStateInfo(0, Animator::kExitState, info));
    // Walk is found as the next state, with the time 0.5 set above. Run could only have been found
    // as the exit state, which has just been cleared.
    ASSERT_TRUE(animator.FindStateInfo(0, Hash("Base.Moves.Walk"), info));
    EXPECT_EQ(info.m_NormalizedTime, 0.5f);
    EXPECT_FALSE(animator.FindStateInfo(0, Hash("Base.Run"), info));

    const std::string reports =
        CaptureReports([&] { EXPECT_FALSE(animator.GetAnimatorStateInfo(5, Animator::kCurrentState, info)); });
    EXPECT_EQ(CountOccurrences(reports, "Invalid Layer Index '5'"), 1u) << reports;
}

TEST_F(AnimatorTest, TheFrameUpdatePlaysTheStateAndAPlayRequestSwitchesIt)
{
    Animator& animator = BoundSample();
    Transform& body = *TransformOf(*animator.GetGameObjectPtr()).GetChild(0);
    Animator* list[] = {&animator};
    std::vector<float> heights;
    for (int frame = 0; frame < 4; ++frame)
    {
        // The last two arguments are the frame's scaled and unscaled delta. The list is passed
        // directly, so the manager's own lists play no part.
        Animator::UpdateAnimators(list, 1, true, true, 0.2f, 0.2f);
        heights.push_back(body.GetLocalPosition().y);
    }
    // The clip eases the body up one unit over its second: flat keys at 0 and 1.
    for (size_t i = 0; i < heights.size(); ++i)
    {
        // Frames end at 0.2, 0.4, 0.6 and 0.8 seconds. The curve 3t² - 2t³ gives 0.104, 0.352,
        // 0.648 and 0.896 there.
        const float t = 0.2f * float(i + 1);
        EXPECT_NEAR(heights[i], 3.0f * t * t - 2.0f * t * t * t, 1e-4f) << i;
    }
    AnimatorStateInfo info;
    ASSERT_TRUE(animator.GetAnimatorStateInfo(0, Animator::kCurrentState, info));
    EXPECT_EQ(info.m_FullPath, int32_t(Hash("Base.Idle")));
    EXPECT_GT(info.m_NormalizedTime, 0.5f);

    // A request is taken by the next step; a speed of 0 then holds the pose.
    animator.GotoState(0, Hash("Run"), 0.0f, 0.0f, 0.0f);
    // With a transition duration of 0 one step is enough to make Run the current state, and the
    // request flag is cleared as it is taken.
    Animator::UpdateAnimators(list, 1, true, true, 0.2f, 0.2f);
    ASSERT_TRUE(animator.GetAnimatorStateInfo(0, Animator::kCurrentState, info));
    EXPECT_EQ(info.m_FullPath, int32_t(Hash("Base.Run")));
    EXPECT_EQ(MachineMemory(animator, 0).m_ActiveGotoState, 0);

    // Culled completely and unseen, nothing runs; the animator's time stands.
    animator.SetCullingMode(Animator::kCullingCompletely);
    animator.SetVisible(false);
    ASSERT_TRUE(animator.GetAnimatorStateInfo(0, Animator::kCurrentState, info));
    const float before = info.m_NormalizedTime;
    Animator::UpdateAnimators(list, 1, true, true, 0.2f, 0.2f);
    ASSERT_TRUE(animator.GetAnimatorStateInfo(0, Animator::kCurrentState, info));
    // Compared exactly: the time must be untouched, not merely close.
    EXPECT_EQ(info.m_NormalizedTime, before);
}

TEST_F(AnimatorTest, ConstantTransformsAfterTheLastAnimatedCurveTakeTheClipsConstants)
{
    // The float is the clip's only animated curve; the body's position and scale are constant
    // curves after it, away from the body's pose, so the animator keeps and writes them.
    AnimatorControllerDescription d = OneStateDescription(NewClip("float . Speed 95\nkey 0 0 1 1\nkey 1 1 1 1\n"
                                                                  "position Body\nkey 0 1 2 3 0 0 0 0 0 0\n"
                                                                  "scale Body\nkey 0 2 3 4 0 0 0 0 0 0\n"),
                                                          "Hold");
    // The parameter has to exist for the curve "Speed" to have a value to drive and for FloatValue
    // to find it.
    d.controller.parameters = {{"Speed", kValueTypeFloat}};
    Animator& animator = NewAnimator(NewController(d));
    ASSERT_TRUE(animator.GetAllowConstantClipSamplingOptimization());
    Transform& body = *TransformOf(*animator.GetGameObjectPtr()).GetChild(0);
    // Moved before AfterLoad, so the pose at binding differs from the clip's constant (1, 2, 3). A
    // constant equal to the bound pose would not show whether it is written.
    body.SetLocalPosition(Vector3f(5.0f, 5.0f, 5.0f));
    animator.AfterLoad(0);
    ASSERT_TRUE(animator.IsBound());

    Animator* list[] = {&animator};
    for (int frame = 1; frame <= 2; ++frame)
    {
        SCOPED_TRACE(frame);
        // Two steps of 0.25 seconds along a curve rising by 1 a second give 0.25 and then 0.5 for
        // "Speed", while the constants have to stay the same in both.
        Animator::UpdateAnimators(list, 1, true, true, 0.25f, 0.25f);
        EXPECT_EQ(body.GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(body.GetLocalScale(), Vector3f(2.0f, 3.0f, 4.0f));
        EXPECT_NEAR(FloatValue(animator, "Speed"), 0.25f * float(frame), 1e-5f) << "the animated float";
    }
}

TEST_F(AnimatorTest, StoppedTimeAdvancesOnlyUnscaledAnimatorsAndCulledOnesWriteNoPose)
{
    Animator& scaled = BoundSample();
    Animator& unscaled = BoundSample();
    // Set after binding. The mode is read at the update, and as the list is passed by hand there
    // is no need to move the animator between the manager's lists.
    unscaled.SetUpdateMode(Animator::kUpdateUnscaledTime);
    Animator* list[] = {&scaled, &unscaled};
    // Time scale 0: the frame's delta is 0, the unscaled one goes on.
    Animator::UpdateAnimators(list, 2, true, true, 0.0f, 0.25f);
    AnimatorStateInfo info;
    ASSERT_TRUE(scaled.GetAnimatorStateInfo(0, Animator::kCurrentState, info));
    EXPECT_EQ(info.m_NormalizedTime, 0.0f);
    ASSERT_TRUE(unscaled.GetAnimatorStateInfo(0, Animator::kCurrentState, info));
    // 0.25 seconds of a clip lasting one second.
    EXPECT_NEAR(info.m_NormalizedTime, 0.25f, 1e-5f);

    // Culling the transforms: unseen, the state still advances but the body is not moved.
    Animator& culled = BoundSample();
    culled.SetCullingMode(Animator::kCullingUpdateTransforms);
    // There is no renderer below this animator, so it counts as unseen.
    culled.CollectRenderers();
    ASSERT_FALSE(culled.IsVisible());
    Transform& body = *TransformOf(*culled.GetGameObjectPtr()).GetChild(0);
    Animator* one[] = {&culled};
    Animator::UpdateAnimators(one, 1, true, true, 0.5f, 0.5f);
    ASSERT_TRUE(culled.GetAnimatorStateInfo(0, Animator::kCurrentState, info));
    EXPECT_NEAR(info.m_NormalizedTime, 0.5f, 1e-5f);
    // At 0.5 seconds the clip would put the body at 0.5, so 0 shows that no pose was written.
    EXPECT_EQ(body.GetLocalPosition().y, 0.0f);
}

// The time the virtual clock returns. Tests move it forward by hand; StartVirtualTime sets it back
// to 0.
double g_Seconds = 0.0;

double VirtualSeconds(void*)
{
    return g_Seconds;
}

// A time manager on a virtual clock, past the first two frames after its reset (which take no
// measured time); the caller removes it with StopVirtualTime.
TimeManager& StartVirtualTime()
{
    auto* time = static_cast<TimeManager*>(CreateObjectByClassID(TimeManager::kClassID, 0, kMemBaseObject));
    // The manager is put in its slot because the animator manager's operations and the update on
    // becoming visible take their delta from the current time manager.
    SetManagerBySlot(kTimeManagerSlot, time);
    time->SetClock(&VirtualSeconds, nullptr);
    g_Seconds = 0.0;
    // The clock is set to 0 before this, so the reset starts from a known time. The two updates
    // then use up the frames without measured time, and the next update measures how far g_Seconds
    // has moved.
    time->ResetTime(true);
    time->UpdateTime();
    time->UpdateTime();
    return *time;
}

// The slot is emptied before the manager is deleted, so no one can find it there while it goes
// away.
void StopVirtualTime(TimeManager& time)
{
    SetManagerBySlot(kTimeManagerSlot, nullptr);
    DeleteObjectNow(&time);
}

TEST_F(AnimatorTest, TheManagersOperationsRunEachListWithItsOwnTime)
{
    TimeManager* time = &StartVirtualTime();
    // Length of one fixed step. Two of them make the 0.2 expected of the physics animator below.
    time->SetFixedDeltaTime(0.1f);

    Animator* animators[3] = {};
    const int32_t modes[3] = {Animator::kUpdateNormal, Animator::kUpdateUnscaledTime, Animator::kUpdateAnimatePhysics};
    for (int i = 0; i < 3; ++i)
    {
        animators[i] = &BoundSample();
        animators[i]->SetUpdateMode(modes[i]);
        // Run again after the mode is set, so that each animator ends up in the list for its mode:
        // the first two in the normal list, the third in the fixed one.
        animators[i]->AfterLoad(0);
    }
    ASSERT_EQ(GetAnimatorManager()->GetNormalList().size(), 2u);
    ASSERT_EQ(GetAnimatorManager()->GetFixedList().size(), 1u);
    // Reads the current state time of the three animators in the order of `modes`.
    auto times = [&]
    {
        std::vector<float> result;
        for (Animator* animator : animators)
        {
            AnimatorStateInfo info;
            EXPECT_TRUE(animator->GetAnimatorStateInfo(0, Animator::kCurrentState, info));
            result.push_back(info.m_NormalizedTime);
        }
        return result;
    };

    const struct
    {
        const char* what;
        float timeScale;
        bool fixed;
        // Change in normalized time during this entry alone. The clip lasts one second, so it
        // equals the seconds played.
        float advances[3]; // normal, unscaled, animate physics
    } frames[] = {
        {"a frame", 1.0f, false, {0.2f, 0.2f, 0.0f}},
        {"stopped time", 0.0f, false, {0.0f, 0.2f, 0.0f}},
        {"two fixed steps", 1.0f, true, {0.0f, 0.0f, 0.2f}},
    };

    for (const auto& frame : frames)
    {
        SCOPED_TRACE(frame.what);
        // The three go on from one entry to the next, so only differences are compared. The
        // unscaled animator, for example, stands at 0.4 after the first two.
        const std::vector<float> before = times();
        time->SetTimeScale(frame.timeScale);
        if (frame.fixed)
        {
            for (int step = 0; step < 2; ++step)
            {
                // State machines go first in each step, then the evaluation of the states they
                // chose. The frame's pair below keeps the same order.
                AnimatorManager::UpdateFixedStateMachines();
                AnimatorManager::UpdateFixedEvaluation();
            }
        }
        else
        {
            // The clock moves by 0.2 in both frame entries. With time scale 0 the normal animator
            // gets a delta of 0 while the unscaled one still gets 0.2.
            g_Seconds += 0.2;
            time->UpdateTime();
            AnimatorManager::UpdateStateMachines();
            AnimatorManager::UpdateEvaluation();
        }
        const std::vector<float> after = times();
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(after[i] - before[i], frame.advances[i], 1e-4f) << i;
        }
    }
    StopVirtualTime(*time);
}

TEST_F(AnimatorTest, CulledCompletelyItWaitsUnseenAndIsUpdatedAtOnceWhenSeen)
{
    TimeManager& time = StartVirtualTime();
    // Gives the time manager a frame of 0.2 seconds, which is what the animator is later updated
    // by when it becomes visible.
    g_Seconds += 0.2;
    time.UpdateTime();
    Animator& animator = NewAnimator(SampleController());
    animator.SetCullingMode(Animator::kCullingCompletely);
    // The renderer is there before AfterLoad, so it is tracked when the animator is set up.
    Vorla::GameObject& shown = Node("Shown", &TransformOf(*animator.GetGameObjectPtr()), "MeshRenderer");
    Renderer& renderer = *static_cast<Renderer*>(shown.FindComponentDerivedFrom(Renderer::kClassID));
    animator.AfterLoad(0);
    // With a renderer found the flag waits for its events.
    animator.SetVisible(false);
    Transform& body = *TransformOf(*animator.GetGameObjectPtr()).GetChild(0);
    auto stateTime = [&]
    {
        AnimatorStateInfo info;
        EXPECT_TRUE(animator.GetAnimatorStateInfo(0, Animator::kCurrentState, info));
        return info.m_NormalizedTime;
    };

    // Seen, it is updated by the frame's delta time there and then, pose and all.
    renderer.BecameVisible();
    EXPECT_NEAR(stateTime(), 0.2f, 1e-5f);
    const float posed = body.GetLocalPosition().y;
    EXPECT_GT(posed, 0.0f);
    // Unseen, frames leave it alone.
    renderer.BecameInvisible();
    Animator* list[] = {&animator};
    // A frame's update is offered while the animator is unseen and must change neither the state
    // time nor the pose.
    Animator::UpdateAnimators(list, 1, true, true, 0.2f, 0.2f);
    EXPECT_NEAR(stateTime(), 0.2f, 1e-5f);
    EXPECT_EQ(body.GetLocalPosition().y, posed);
    renderer.BecameVisible();
    // The time manager was not updated in between, so its delta is still 0.2: 0.2 + 0.2 = 0.4. The
    // frame offered while unseen is not made up for.
    EXPECT_NEAR(stateTime(), 0.4f, 1e-5f);
    EXPECT_GT(body.GetLocalPosition().y, posed);
    StopVirtualTime(time);
}

TEST_F(AnimatorTest, RootCurvesDriveTheTransformUnlessRootMotionIsApplied)
{
    // The root rises one unit a second; its scale grows from 1 to 2.
    AnimatorController* controller =
        NewController(OneStateDescription(NewClip("position .\nkey 0 0 0 0 0 1 0 0 1 0\nkey 1 0 1 0 0 1 0 0 1 0\n"
                                                  "scale .\nkey 0 1 1 1 1 1 1 1 1 1\nkey 1 2 2 2 1 1 1 1 1 1\n"),
                                          "Rise"));

    // Both passes share the controller, but each uses a new animator starting at time 0.
    for (bool applied : {false, true})
    {
        SCOPED_TRACE(applied);
        Animator& animator = NewAnimator(controller);
        animator.SetApplyRootMotion(applied);
        animator.AfterLoad(0);
        Transform& root = TransformOf(*animator.GetGameObjectPtr());
        Animator* list[] = {&animator};
        // At 0.5 seconds the position curve is at 0.5 and the scale curve at 1.5.
        Animator::UpdateAnimators(list, 1, true, true, 0.5f, 0.5f);
        if (applied)
        {
            EXPECT_EQ(root.GetLocalPosition().y, 0.0f) << "the curves do not move an applied root";
        }
        else
        {
            EXPECT_NEAR(root.GetLocalPosition().y, 0.5f, 1e-5f);
        }
        EXPECT_NEAR(root.GetLocalScale().x, 1.5f, 1e-5f) << "scale is written either way";
        // The root as the animator keeps it follows the transform.
        EXPECT_NEAR(animator.GetRecords().m_AvatarMemory->m_AvatarX.t.y, root.GetPosition().y, 1e-5f);

        // A move from script is seen through the transform-changed message.
        root.SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
        // Holds directly after the move, before any update: the kept root is changed by the
        // message itself.
        EXPECT_EQ(animator.GetRecords().m_AvatarMemory->m_AvatarX.t.x, 3.0f);
        // The next frame starts from there: the built-in move does not put the old root back, and
        // the curves write the whole position.
        Animator::UpdateAnimators(list, 1, true, true, 0.25f, 0.25f);
        // The clip is now at 0.75 seconds. Without root motion the curves write (0, 0.75, 0) over
        // the scripted x of 3; with it they write no position and the script's stays.
        EXPECT_NEAR(root.GetLocalPosition().x, applied ? 3.0f : 0.0f, 1e-5f);
        EXPECT_NEAR(root.GetLocalPosition().y, applied ? 0.0f : 0.75f, 1e-5f);
    }
}

// From the test below on, the mesh filter stands in for a dynamic body: it takes the built-in
// move, marks it handled and keeps the delta for its next physics step.
std::vector<float> g_BodyDeltas;

// The delta is copied out because the data belongs to the sender. Marking the move as handled is
// what keeps the animator from moving the transform itself.
void MoveLikeABody(Object*, int32_t, MessageData& data)
{
    auto& motion = *data.GetPointer<RootMotionData>();
    g_BodyDeltas.push_back(motion.deltaPosition.x);
    motion.handled = true;
}

TEST_F(AnimatorTest, TheBuiltInMoveFollowsTheMotionCurvesUnlessABodyTakesIt)
{
    // The motion curve moves one unit along x a second.
    AnimatorController* controller =
        NewController(OneStateDescription(NewClip("float . MotionT.x 95\nkey 0 0 1 1\nkey 1 1 1 1\n"), "Walk"));
    // The registration is for the class and is not undone, so it stays in force for tests that run
    // later in the process.
    RegisterMessageHandler(MeshFilter::kClassID, kAnimatorMoveBuiltin, &MoveLikeABody, kMessageParamRootMotion);
    // The dispatch is built after the handler is registered so that it takes the handler in.
    BuildMessageDispatch();

    const struct
    {
        const char* what;
        bool applied;
        bool body;
        bool unseen;
        // Position after two steps of 0.25 seconds at one unit a second: 0.5 when the animator
        // moves the root, 0 when it does not.
        float x;
    } cases[] = {
        {"not applied", false, false, false, 0.0f},
        {"applied by the animator", true, false, false, 0.5f},
        {"taken by a body", true, true, false, 0.0f},
        // Culling the transforms writes no pose while unseen, but the root still moves.
        {"applied while unseen", true, false, true, 0.5f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The deltas are global and would otherwise carry over from an earlier case into the count
        // below.
        g_BodyDeltas.clear();
        Animator& animator = NewAnimator(controller);
        if (c.body)
        {
            // Only this case has a mesh filter, so in the others no component answers the message
            // and the move is left to the animator.
            AddComponentByName(*animator.GetGameObjectPtr(), "MeshFilter", nullptr);
        }
        animator.SetApplyRootMotion(c.applied);
        animator.AfterLoad(0);
        if (c.unseen)
        {
            // Without renderers, collecting in this mode makes the animator unseen.
            animator.SetCullingMode(Animator::kCullingUpdateTransforms);
            animator.CollectRenderers();
            ASSERT_FALSE(animator.IsVisible());
        }
        Animator* list[] = {&animator};
        Animator::UpdateAnimators(list, 1, true, true, 0.25f, 0.25f);
        Animator::UpdateAnimators(list, 1, true, true, 0.25f, 0.25f);
        EXPECT_NEAR(TransformOf(*animator.GetGameObjectPtr()).GetPosition().x, c.x, 1e-4f);
        if (c.body)
        {
            // One message per update, each with the movement of that step and not the sum: 0.25
            // the second time, not 0.5.
            ASSERT_EQ(g_BodyDeltas.size(), 2u);
            EXPECT_NEAR(g_BodyDeltas[1], 0.25f, 1e-4f);
        }
    }
}

TEST_F(AnimatorTest, AColourChannelsClipWritesThatChannelAndOtherStatesChannelsTakeTheirDefaults)
{
    // Blue falls from 1 to 0.5 over the second; the other clip holds red and green.
    const char* const kBlueClip = "float . m_Color.b 212\nkey 0 1 -0.5 -0.5\nkey 1 0.5 -0.5 -0.5\n";
    const char* const kRedGreenClip = "float . m_Color.r 212\nkey 0 1 0 0\nfloat . m_Color.g 212\nkey 0 1 0 0\n";

    struct Case
    {
        const char* what;
        bool otherState;
        bool writeDefaults;
        // Red in the playing state after game code set it to 0.9 between frames.
        float red;
    };

    // A controller binds every channel any of its clips animates. A state writing default values
    // gives the channels its clip leaves out the values they had when the animator bound; one
    // that does not holds the layer's last values, which are those defaults too until another
    // state has played.
    const Case cases[] = {
        {"the clip's channel alone", false, true, 0.9f},
        {"channels of another state, defaults written", true, true, 0.2f},
        {"channels of another state, layer values held", true, false, 0.2f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimationClip& blue = *NewAsset<AnimationClip>(AnimationClip::kClassID);
        AnimationClip& redGreen = *NewAsset<AnimationClip>(AnimationClip::kClassID);
        std::string error;
        ASSERT_TRUE(BuildAnimationClip(kBlueClip, blue, &error)) << error;
        ASSERT_TRUE(BuildAnimationClip(kRedGreenClip, redGreen, &error)) << error;
        AnimatorControllerDescription d;
        Description::StateMachine machine;
        machine.name = "Base";
        // The second state is never entered; its presence alone brings red and green into what the
        // controller binds.
        machine.states.resize(c.otherState ? 2 : 1);
        machine.states[0].name = "Walk";
        machine.states[0].motions = {Motion::Clip(1)};
        machine.states[0].loop = true;
        machine.states[0].writeDefaultValues = c.writeDefaults;
        if (c.otherState)
        {
            machine.states[1].name = "Fall";
            machine.states[1].motions = {Motion::Clip(2)};
        }
        d.controller.stateMachines = {machine};
        d.controller.layers.resize(1);
        // Both clips are in the table in every case. Clip 2 matters only where a state names it as
        // its motion.
        d.clips = {{1, PPtr<AnimationClip>(blue.GetInstanceID())}, {2, PPtr<AnimationClip>(redGreen.GetInstanceID())}};
        AnimatorController* controller = NewController(d);

        // Made directly because Node takes a single extra component, so its id has to be recorded
        // for clean-up by hand.
        Vorla::GameObject& root =
            CreateGameObjectWithComponents("Root", "Transform", "Animator", "SpriteRenderer", nullptr);
        gameObjects.push_back(root.GetInstanceID());
        auto& sprite = *static_cast<SpriteRenderer*>(root.FindComponentDerivedFrom(SpriteRenderer::kClassID));
        // The colour is set before AfterLoad because the defaults are the values found at binding:
        // 0.2 red, 0.4 green, 0.8 alpha.
        sprite.SetColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f));
        auto& animator = *static_cast<Animator*>(root.FindComponentDerivedFrom(Animator::kClassID));
        animator.SetControllerReference(PPtr<RuntimeAnimatorController>(controller->GetInstanceID()));
        animator.AfterLoad(0);
        ASSERT_TRUE(animator.IsBound());

        Animator* list[] = {&animator};
        for (int frame = 1; frame <= 3; ++frame)
        {
            SCOPED_TRACE(frame);
            Animator::UpdateAnimators(list, 1, true, true, 0.25f, 0.25f);
            const ColorRGBAf colour = sprite.GetColor();
            // Blue falls by 0.5 a second, or 0.125 in a step of 0.25: 0.875, 0.75, then 0.625.
            EXPECT_NEAR(colour.b, 1.0f - 0.125f * float(frame), 1e-4f);
            // In the first frame red is 0.2 in each case, since game code sets it to 0.9 only at
            // the end of the frame.
            EXPECT_EQ(colour.r, frame == 1 ? 0.2f : c.red);
            EXPECT_EQ(colour.g, 0.4f);
            EXPECT_EQ(colour.a, 0.8f) << "no clip animates alpha";
            sprite.SetColor(ColorRGBAf(0.9f, colour.g, colour.b, colour.a));
        }
    }
}

TEST_F(AnimatorTest, ResultsAreTheSameWithAndWithoutWorkers)
{
    // Runs the same scene once without a job queue and once with one. Each run builds its own
    // animators, so nothing carries over between them.
    auto run = [&](bool workers)
    {
        if (workers)
        {
            CreateJobQueue(4);
        }
        std::vector<Animator*> animators;
        for (int i = 0; i < 6; ++i)
        {
            Animator& animator = BoundSample();
            // Speeds from 0.5 to 1.75, so the animators are all at different times and results
            // written to the wrong one would be noticed.
            animator.SetSpeed(0.5f + 0.25f * float(i));
            animators.push_back(&animator);
        }
        std::vector<float> results;
        for (int frame = 0; frame < 5; ++frame)
        {
            if (frame == 2)
            {
                // One animator switches state midway, so the comparison covers a play request as
                // well as plain playback.
                animators[3]->GotoState(0, Hash("Run"), 0.0f, 0.0f, 0.0f);
            }
            Animator::UpdateAnimators(animators.data(), animators.size(), true, true, 0.1f, 0.1f);
            for (Animator* animator : animators)
            {
                results.push_back(TransformOf(*animator->GetGameObjectPtr()).GetChild(0)->GetLocalPosition().y);
                AnimatorStateInfo info;
                animator->GetAnimatorStateInfo(0, Animator::kCurrentState, info);
                results.push_back(info.m_NormalizedTime);
                // As a float the hash may lose its low digits, but equal hashes still convert to
                // equal floats, which is all the comparison needs.
                results.push_back(float(info.m_FullPath));
            }
        }
        if (workers)
        {
            // Removed before the run ends so that whatever follows works without workers again.
            DestroyJobQueue();
        }
        return results;
    };
    const std::vector<float> inline_ = run(false);
    const std::vector<float> parallel = run(true);
    // Compared exactly, with no tolerance: spreading the work over threads may not change a single
    // value. That is 6 animators, 5 frames and 3 values each.
    EXPECT_EQ(inline_, parallel);
}

// Nested animators share transforms, so theirs are sent by the main thread; elsewhere the write
// jobs send what nobody hears. Either way the same changes arrive, once, and every cache is fresh.
TEST_F(AnimatorTest, TransformChangesArriveOnceWithAndWithoutWorkers)
{
    auto run = [&](bool workers)
    {
        if (workers)
        {
            CreateJobQueue(4);
        }
        Animator& outer = BoundSample();
        Animator& inner = BoundSample();
        Animator& heard = BoundSample();
        Animator& alone = BoundSample();
        Transform& outerBody = *TransformOf(*outer.GetGameObjectPtr()).GetChild(0);
        Transform& innerRoot = TransformOf(*inner.GetGameObjectPtr());
        // Puts the inner animator below a transform that the outer one writes, so a move of the
        // outer body also changes everything the inner one drives.
        innerRoot.SetParent(&outerBody, false);
        innerRoot.SetLocalPosition(Vector3f(5.0f, 0.0f, 0.0f));
        Transform& heardBody = *TransformOf(*heard.GetGameObjectPtr()).GetChild(0);
        EngineString error;
        // Only this body gets a listener, so only its changes are logged.
        EXPECT_NE(AddComponentByName(*heardBody.GetGameObjectPtr(), "Halo", &error), nullptr) << error.c_str();
        Transform& aloneBody = *TransformOf(*alone.GetGameObjectPtr()).GetChild(0);
        // The nested pair is not adjacent in the list, and its outer animator comes before the
        // inner one.
        Animator* list[] = {&outer, &heard, &inner, &alone};
        Transform* bodies[] = {&outerBody, innerRoot.GetChild(0), &heardBody, &aloneBody};
        ChangeListener::Heard().clear();
        std::vector<float> heights;
        for (int frame = 0; frame < 3; ++frame)
        {
            for (Transform* body : bodies)
            {
                // Fills the matrix cache before the update. Finding it invalid afterwards then
                // proves that the change reached this transform.
                body->GetLocalToWorldMatrix();
            }
            Animator::UpdateAnimators(list, 4, true, true, 0.2f, 0.2f);
            for (Transform* body : bodies)
            {
                // No change may be left waiting once the update returns, whichever thread had to
                // send it.
                EXPECT_EQ(body->GetPendingChangeMask(), 0);
                EXPECT_FALSE(body->IsMatrixCacheValid());
                // Asks for the world position, so the inner body's height includes that of the
                // outer body it stands on.
                heights.push_back(body->GetPosition().y);
            }
        }
        if (workers)
        {
            DestroyJobQueue();
        }
        // make_pair copies the log, so clearing it in the second run leaves the first result
        // intact.
        return std::make_pair(heights, ChangeListener::Heard());
    };
    const auto inline_ = run(false);
    const auto parallel = run(true);
    EXPECT_EQ(inline_.first, parallel.first);
    EXPECT_EQ(inline_.second, parallel.second);
    // Three frames, one message in each. A change sent by both a job and the main thread would
    // appear twice.
    EXPECT_EQ(inline_.second, (std::vector<std::string>{"Body 1", "Body 1", "Body 1"}));
    // The inner body stands on the outer one, which has risen with it.
    EXPECT_NEAR(parallel.first[1], 2.0f * parallel.first[0], 1e-5f);
}

} // namespace
} // namespace AnimatorTesting
