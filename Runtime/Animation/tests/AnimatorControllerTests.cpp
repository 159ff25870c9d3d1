// The animator controller asset: its users and clip links, the reserved block of its constant, its
// stored form through every read with the older behaviour list, after-load with the binding set, and
// the refusal of a constant that breaks a rule.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestSetup.h"
#include "tools/databuilder/AnimationClipBuilder.h"
#include "tools/databuilder/AnimatorControllerBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

// Takes controllers from a description through the builder, a write to bytes, a read in one of
// three ways and after-load, and checks what each step leaves behind. The fixture creates the
// engine objects, lists them and deletes the list backwards at the end. Notices are observed
// through file-wide variables, which the message handler fills and SetUp empties, so a test sees
// only its own. Checks on the binding set and the clip links come after AfterLoad, the step that
// resolves the clip references.
VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses);

namespace AnimatorControllerTesting
{
namespace
{
using Description = ControllerDescription;
using Motion = ControllerDescription::Motion;

// Animators and override controllers are stand-ins of their classes that hear the controller's
// notice here; one may unlink itself, and each looks at the controller's constant.
constexpr int32_t kAnimatorClass = 95;
constexpr int32_t kOverrideClass = 221;
// Receivers in the order the notices arrived, one entry per notice, so a user told twice shows up
// twice.
std::vector<Object*> g_Notified;
// Runs parallel to g_Notified: entry i tells whether the watched controller still had its constant
// when receiver i was told. It is also false when nothing is watched.
std::vector<bool> g_SawConstant;
// Maps a receiver to the node it clears while it is being notified, which changes the user list in
// the middle of the sender's walk.
std::map<Object*, ObjectUserListNode*> g_UnlinkOnNotice;
// Not owned. It must be null whenever the controller it points to is gone, because the handler
// calls into it on each notice.
AnimatorController* g_Watched = nullptr;

// Records the receiver before any unlinking, so a user that leaves during the notice is still
// counted.
void HearControllerNotice(Object* receiver, int32_t, MessageData&)
{
    g_Notified.push_back(receiver);
    g_SawConstant.push_back(g_Watched != nullptr && g_Watched->GetControllerConstant() != nullptr);
    const auto found = g_UnlinkOnNotice.find(receiver);
    if (found != g_UnlinkOnNotice.end())
    {
        found->second->Clear();
    }
}

// Initialized by calling the lambda, so both classes are registered before a test body runs. The
// bool only gives that call a place to happen.
const bool g_UsersRegistered = []
{
    for (int32_t classID : {kAnimatorClass, kOverrideClass})
    {
        RegisterClassImplementation(classID, ClassImplementation{nullptr, 0, nullptr, nullptr, nullptr});
    }
    // kAnimatorClass is registered a second time, now with a function that installs the handler
    // for both classes. kOverrideClass therefore needs no function of its own.
    RegisterClassImplementation(
        kAnimatorClass, ClassImplementation{nullptr, 0,
                                            []
                                            {
                                                RegisterMessageHandler(kAnimatorClass, kDidModifyAnimatorController,
                                                                       &HearControllerNotice);
                                                RegisterMessageHandler(kOverrideClass, kDidModifyAnimatorController,
                                                                       &HearControllerNotice);
                                            },
                                            nullptr, nullptr});
    return true;
}();

// One position curve and one float curve, each with a key at 0 and a key at 1.
const char* const kClipText = "position Body\nkey 0 0 0 0 0 0 0 0 0 0\nkey 1 0 1 0 0 0 0 0 0 0\n"
                              "float . Speed 95\nkey 0 0 0 0\nkey 1 1 0 0\n";

// How Read consumes the bytes: as written, with their byte order reversed first, or matched
// against a type tree.
enum Kind
{
    kBinary,
    kSwapped,
    kChecked,
};

class AnimatorControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Notified.clear();
        g_SawConstant.clear();
        g_UnlinkOnNotice.clear();
        g_Watched = nullptr;
        // One tree of the current layout serves the whole test. The swapped read uses it to find
        // the values to swap, and the checked read takes it as the stored layout unless another is
        // given.
        GenerateTypeTree(*NewController(), "AnimatorController", tree, 0);
    }

    void TearDown() override
    {
        // Deleting a controller notifies its users, and the handler would then look into a watched
        // controller that may already be freed. The watch ends first.
        g_Watched = nullptr;
        // Newest first, so a controller built in a test goes before the clips it was built on.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        {
            DeleteObjectNow(*it);
        }
    }

    template <class T = AnimatorController>
    T* New(int32_t classID = AnimatorController::kClassID)
    {
        auto* object = static_cast<T*>(CreateObjectByClassID(classID, 0, kMemBaseObject));
        EXPECT_NE(object, nullptr);
        objects.push_back(object);
        return object;
    }

    AnimatorController* NewController() { return New<AnimatorController>(); }

    AnimationClip* NewClip()
    {
        AnimationClip* clip = New<AnimationClip>(AnimationClip::kClassID);
        std::string error;
        EXPECT_TRUE(BuildAnimationClip(kClipText, *clip, &error)) << error;
        return clip;
    }

    // The object must be in the list, because erasing the end iterator is undefined. It leaves the
    // list before it is deleted, so TearDown does not delete it again.
    void Forget(Object* object)
    {
        objects.erase(std::find(objects.begin(), objects.end(), object));
        DeleteObjectNow(object);
    }

    // Two states on clips 1 and 2, and a third that plays clip 1 again, so the clip list holds it
    // twice.
    AnimatorControllerDescription Sample(AnimationClip* first, PPtr<AnimationClip> second)
    {
        // The second clip comes in as a reference, so a caller can pass the ID of a clip that does
        // not exist. The first must be a live object, because its ID is read here.
        AnimatorControllerDescription d;
        d.controller.parameters = {{"Speed", kValueTypeFloat}};
        d.controller.layers.resize(1);
        d.controller.layers[0].name = "Base";
        Description::StateMachine machine;
        machine.name = "Base";
        for (const auto& [name, clip] : {std::pair{"Idle", 1u}, std::pair{"Walk", 2u}, std::pair{"Again", 1u}})
        {
            Description::State state;
            state.name = name;
            // The number is a key into d.clips below, not an instance ID.
            state.motions = {Motion::Clip(clip)};
            machine.states.push_back(state);
        }
        d.controller.stateMachines = {machine};
        d.clips = {{1, PPtr<AnimationClip>(first->GetInstanceID())}, {2, second}};
        // Listed out of key order, so the builder has to sort them. IDs 70 to 73 are only carried
        // as references; no test here creates objects for them.
        d.behaviours = {{"Base.Walk", 0, PPtr<MonoBehaviour>(70)},
                        {"Base.Idle", 1, PPtr<MonoBehaviour>(71)},
                        {"Base.Idle", 0, PPtr<MonoBehaviour>(72)},
                        {"Base.Walk", 0, PPtr<MonoBehaviour>(73)}};
        return d;
    }

    // A failed build is reported with the builder's message, but the controller is still returned:
    // ASSERT macros cannot be used in a function that returns a value.
    AnimatorController* Built(const AnimatorControllerDescription& description)
    {
        AnimatorController* controller = NewController();
        controller->SetName("Sample");
        std::string error;
        EXPECT_TRUE(BuildAnimatorController(description, *controller, &error)) << error;
        return controller;
    }

    // The controller is not const because a write can change it: one without a constant gets an
    // empty one on the way out.
    std::vector<uint8_t> Write(AnimatorController& controller)
    {
        return TransferTest::Write(0, [&](BinaryWriteTransfer& t) { controller.Transfer_BinaryWrite(t); });
    }

    // An ASSERT in here leaves only this helper. After a failed swap the test goes on with a
    // controller that was never read.
    void Read(Kind kind, const std::vector<uint8_t>& bytes, AnimatorController& controller,
              const TypeTree* stored = nullptr)
    {
        // The swap changes the bytes in place and callers read the same bytes several times, so
        // the work is done on a copy.
        std::vector<uint8_t> data = bytes;
        if (kind == kBinary)
        {
            TransferTest::Read<BinaryReadTransfer>(data, 0,
                                                   [&](BinaryReadTransfer& t) { controller.Transfer_BinaryRead(t); });
        }
        else if (kind == kSwapped)
        {
            ASSERT_TRUE(SwapSerializedObjectBytes(tree, data));
            TransferTest::Read<SwappedReadTransfer>(
                data, kSwapEndianess, [&](SwappedReadTransfer& t) { controller.Transfer_SwappedRead(t); });
        }
        else
        {
            // The tree given has to describe the bytes given. Bytes of an older layout therefore
            // come with their own tree, and null stands for the current one.
            TransferTest::SafeRead(stored != nullptr ? *stored : tree, data, 0,
                                   [&](SafeReadTransfer& t) { controller.Transfer_SafeRead(t); });
        }
    }

    TypeTree tree;
    std::vector<Object*> objects;
};

TEST_F(AnimatorControllerTest, CleanUpNotifiesEveryUserAfterTheConstantIsGoneThenEmptiesBothLists)
{
    AnimationClip* clip = NewClip();
    AnimationClip* other = NewClip();
    AnimatorController* controller = Built(Sample(clip, PPtr<AnimationClip>(other->GetInstanceID())));
    controller->AfterLoad(0);
    ASSERT_NE(controller->GetBindingSet(), nullptr);
    EXPECT_EQ(controller->GetClipDependencies().size(), 3u) << "the clip listed twice is linked twice";
    // A user list counts links, not distinct objects: both entries belong to the one controller,
    // which lists this clip for Idle and for Again.
    EXPECT_EQ(clip->GetUserList().size(), 2u);

    std::vector<Object*> users = {New<Object>(kAnimatorClass), New<Object>(kAnimatorClass),
                                  New<Object>(kOverrideClass)};
    // Held by pointer so that each node keeps its address while the vector grows; the user list
    // and g_UnlinkOnNotice both refer to the nodes themselves.
    std::vector<std::unique_ptr<ObjectUserListNode>> links;
    for (Object* user : users)
    {
        links.push_back(std::make_unique<ObjectUserListNode>(user));
        controller->GetUserList().AddUser(*links.back());
    }
    // The middle one of three leaves during the notice, so the walk has to survive losing the node
    // it stands on and still reach users[0].
    g_UnlinkOnNotice[users[1]] = links[1].get();

    // A clip change reaches every user; the binding set stays.
    const ControllerBindingSet* set = controller->GetBindingSet();
    other->NotifyObjectUsers(kDidModifyMotion);
    // The user linked last is told first.
    EXPECT_EQ(g_Notified, (std::vector<Object*>{users[2], users[1], users[0]}));
    EXPECT_EQ(g_SawConstant, (std::vector<bool>{false, false, false})) << "no watch yet";
    EXPECT_EQ(controller->GetBindingSet(), set);
    EXPECT_EQ(controller->GetUserList().size(), 2u) << "one left during the notice";

    g_Notified.clear();
    g_SawConstant.clear();
    // Linked again, so that all three are present when the controller is deleted.
    controller->GetUserList().AddUser(*links[1]);
    g_UnlinkOnNotice.clear();
    // With a controller to look at, a false entry now means that its constant was already gone
    // when the user was told.
    g_Watched = controller;
    Forget(controller);
    g_Watched = nullptr;
    EXPECT_EQ(g_Notified.size(), 3u);
    EXPECT_EQ(g_SawConstant, (std::vector<bool>{false, false, false}));
    // Nobody unlinked itself this time, so the deletion has to detach the nodes.
    for (const auto& link : links)
    {
        EXPECT_FALSE(link->IsConnected());
    }
    EXPECT_EQ(clip->GetUserList().size(), 0u);
}

TEST_F(AnimatorControllerTest, MissingClipsAreNotLinkedAndAnAssetWithoutConstantBindsNothing)
{
    AnimationClip* clip = NewClip();
    AnimatorController* controller = Built(Sample(clip, PPtr<AnimationClip>(123456)));
    controller->AfterLoad(0);
    // No object has ID 123456, so of the three clip entries only the two that name the loaded clip
    // are linked.
    EXPECT_EQ(controller->GetClipDependencies().size(), 2u);

    AnimatorController* empty = NewController();
    empty->AfterLoad(0);
    EXPECT_EQ(empty->GetBindingSet(), nullptr);
    EXPECT_EQ(empty->GetClipDependencies().size(), 0u);
    EXPECT_EQ(empty->GetControllerConstant(), nullptr);
    // Writing one creates an empty constant: counts 0 and two default value records.
    const std::vector<uint8_t> bytes = Write(*empty);
    ASSERT_NE(empty->GetControllerConstant(), nullptr);
    EXPECT_EQ(empty->GetControllerConstant()->m_LayerArray.size, 0u);
    EXPECT_FALSE(empty->GetControllerConstant()->m_DefaultValues.IsNull());
    // An ID without an entry in the string table gives an empty string.
    EXPECT_EQ(empty->StringFromID(5), EngineString());
    EXPECT_TRUE(empty->IsMultiThreadedStateMachine());
    // A second after-load keeps the set it built.
    controller->AfterLoad(0);
    const ControllerBindingSet* set = controller->GetBindingSet();
    controller->AfterLoad(0);
    EXPECT_EQ(controller->GetBindingSet(), set);
}

TEST_F(AnimatorControllerTest, BuiltAssetRoundTripsThroughEveryReadInItsOneReservedBlock)
{
    AnimationClip* clip = NewClip();
    AnimationClip* other = NewClip();
    AnimatorController* built = Built(Sample(clip, PPtr<AnimationClip>(other->GetInstanceID())));
    EXPECT_EQ(built->GetAllocator().GetBlockCount(), 1u);
    EXPECT_EQ(built->GetAllocator().GetBlockCapacity(0), built->GetControllerSize());
    EXPECT_EQ(built->StringFromID(ControllerConstantBuilder::HashName("Walk")), EngineString("Walk"));
    const auto& ranges = built->GetStateMachineBehaviourVectorDescription().m_StateMachineBehaviourRanges.entries;
    // Four behaviours make three ranges: Base.Walk with 0 appears twice and shares one, and
    // Base.Idle has one for 0 and one for 1.
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_TRUE(ranges[0].first < ranges[1].first && ranges[1].first < ranges[2].first) << "sorted by key";

    const std::vector<uint8_t> bytes = Write(*built);
    for (Kind kind : {kBinary, kSwapped, kChecked})
    {
        SCOPED_TRACE(int(kind));
        AnimatorController* read = NewController();
        Read(kind, bytes, *read);
        ASSERT_NE(read->GetControllerConstant(), nullptr);
        // If the constant did not fit the block reserved for it, the allocator would have to chain
        // another and the count would be above 1.
        EXPECT_EQ(read->GetAllocator().GetBlockCount(), 1u) << "the recorded size is reserved first";
        // Writing the result back compares all stored fields at once, including those that have no
        // check of their own below.
        EXPECT_EQ(Write(*read), bytes);
        EXPECT_EQ(read->GetAnimationClips().size(), 3u);
        EXPECT_EQ(read->GetStateMachineBehaviours().size(), 4u);
        EXPECT_EQ(read->StringFromID(ControllerConstantBuilder::HashName("Base.Idle")), EngineString("Base.Idle"));
        read->AfterLoad(0);
        EXPECT_NE(read->GetBindingSet(), nullptr);
    }
}

TEST_F(AnimatorControllerTest, RecordedSizeZeroReservesNothingAndAHugeOneIsBounded)
{
    AnimationClip* clip = NewClip();
    AnimatorController* built = Built(Sample(clip, PPtr<AnimationClip>(clip->GetInstanceID())));
    std::vector<uint8_t> bytes = Write(*built);
    // The recorded size follows the name (length, "Sample", padding).
    const size_t sizeAt = 4 + 8;
    uint32_t recorded = 0;
    std::memcpy(&recorded, bytes.data() + sizeAt, 4);
    // The length takes 4 bytes and the 6 characters of the name are padded to 8, which puts the
    // size at byte 12. If that offset stops being right, the test ends here, before it overwrites
    // something else.
    ASSERT_EQ(recorded, built->GetControllerSize());
    // Zero has to fall back to an ordinary block. The large value must not be taken at its word,
    // or a short input would claim about 2 GB.
    for (uint32_t size : {0u, 0x7FFFFFFFu})
    {
        SCOPED_TRACE(size);
        std::memcpy(bytes.data() + sizeAt, &size, 4);
        AnimatorController* read = NewController();
        Read(kBinary, bytes, *read);
        ASSERT_NE(read->GetControllerConstant(), nullptr);
        EXPECT_GE(read->GetAllocator().GetBlockCapacity(0), size == 0 ? AnimatorController::kBlockSize : 1u);
        // The limit grows with the input: four times its length plus one ordinary block.
        EXPECT_LE(read->GetAllocator().GetBlockCapacity(0), 4 * bytes.size() + AnimatorController::kBlockSize);
        EXPECT_EQ(read->GetControllerSize(), size) << "kept as stored";
    }
}

TEST_F(AnimatorControllerTest, ConstantThatBreaksARuleIsDroppedWithOneError)
{
    AnimationClip* clip = NewClip();
    AnimatorControllerDescription description = Sample(clip, PPtr<AnimationClip>(clip->GetInstanceID()));
    AnimatorController* built = Built(description);
    // The sample has three states, so 0 to 2 are valid and 9 is out of range. The constant is
    // changed after the build, so the builder does not see the bad value and the write carries it
    // into the bytes.
    const_cast<StateMachineConstant&>(*built->GetControllerConstant()->m_StateMachineArray[0]).m_DefaultState = 9;
    const std::vector<uint8_t> bytes = Write(*built);
    for (Kind kind : {kBinary, kChecked})
    {
        SCOPED_TRACE(int(kind));
        ReportCapture reports;
        AnimatorController* read = NewController();
        Read(kind, bytes, *read);
        EXPECT_EQ(read->GetControllerConstant(), nullptr);
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_NE(reports.Entries()[0].message.find("default state"), std::string::npos);
        EXPECT_NE(reports.Entries()[0].message.find("Sample"), std::string::npos);
        EXPECT_EQ(read->GetAnimationClips().size(), 3u) << "the rest is kept";
        EXPECT_EQ(read->StringFromID(ControllerConstantBuilder::HashName("Walk")), EngineString("Walk"));
        read->AfterLoad(0);
        EXPECT_EQ(read->GetBindingSet(), nullptr);
        // The clip list still names a loaded clip three times, but without a constant after-load
        // links none of them.
        EXPECT_EQ(read->GetClipDependencies().size(), 0u);
    }
}

// Class version 4 kept the behaviours in "m_Behaviours" and had no "m_StateMachineBehaviours".
struct StateMachineBehaviourInfo
{
    PPtr<MonoBehaviour> m_Behaviour;

    static const char* GetTypeString() { return "StateMachineBehaviourInfo"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_Behaviour, "m_Behaviour");
    }
};

struct OldController
{
    EngineString m_Name{"old"};
    uint32_t m_ControllerSize = 0;
    // Must be set before Transfer, which dereferences it. The memory belongs to the allocator the
    // constant was created from, so that allocator has to outlive its use here.
    ControllerConstant* m_Controller = nullptr;
    TOSMap m_TOS;
    std::vector<PPtr<AnimationClip>> m_AnimationClips;
    StateMachineBehaviourVectorDescription m_Description;
    std::vector<StateMachineBehaviourInfo> m_Behaviours;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // The names and their order below are the stored layout, so changing one changes what the
        // read is tested against. There is no m_MultiThreadedStateMachine here, which leaves the
        // reader on its default.
        transfer.DeclareVersion(4);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_ControllerSize, "m_ControllerSize");
        transfer.Transfer(*m_Controller, "m_Controller");
        transfer.Transfer(m_TOS, "m_TOS");
        transfer.Transfer(m_AnimationClips, "m_AnimationClips");
        transfer.Transfer(m_Description, "m_StateMachineBehaviourVectorDescription");
        transfer.Transfer(m_Behaviours, "m_Behaviours");
    }
};

TEST_F(AnimatorControllerTest, VersionFourBehavioursAndTheRangeTableInFileOrder)
{
    kinovo::memory::ChainedAllocator allocator(4096);
    OldController old;
    old.m_Controller = CreateControllerConstant(allocator);
    old.m_Behaviours = {{PPtr<MonoBehaviour>(41)}, {PPtr<MonoBehaviour>(42)}};
    // Out of key order on purpose: a read keeps the order stored.
    old.m_Description.m_StateMachineBehaviourRanges.entries = {{StateKey{9, 0}, StateRange{0, 1}},
                                                               {StateKey{3, 0}, StateRange{1, 1}}};
    old.m_Description.m_StateMachineBehaviourIndices = {0, 1};
    TypeTree oldTree;
    GenerateTypeTree(old, "AnimatorController", oldTree, 0);
    const std::vector<uint8_t> bytes = TransferTest::Write(0,
                                                           [&](BinaryWriteTransfer& t)
                                                           {
                                                               // The struct is transferred directly and not through
                                                               // a controller, so the test itself has to hand the
                                                               // transfer an allocator.
                                                               TransferAllocatorScope scope(t, &allocator);
                                                               old.Transfer(t);
                                                           });
    AnimatorController* read = NewController();
    // Only the checked read takes a stored layout, so this is the one kind that can be given the
    // older tree.
    Read(kChecked, bytes, *read, &oldTree);
    ASSERT_EQ(read->GetStateMachineBehaviours().size(), 2u);
    EXPECT_EQ(read->GetStateMachineBehaviours()[1].GetInstanceID(), 42);
    const auto& ranges = read->GetStateMachineBehaviourVectorDescription().m_StateMachineBehaviourRanges.entries;
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].first.m_StateID, 9u);
    EXPECT_TRUE(read->IsMultiThreadedStateMachine()) << "true when not read";

    // The current tree: its version, the align after the behaviours and the flag's meta flag.
    EXPECT_EQ(tree.GetNode(0).version, AnimatorController::kVersion);
    const std::string dump = TransferTest::DumpTree(tree);
    EXPECT_NE(dump.find(" m_StateMachineBehaviours vector -1 0x4000\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find(" m_MultiThreadedStateMachine bool 1 0x1\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find(" m_Controller ControllerConstant -1 0x8000\n"), std::string::npos) << dump;
}
} // namespace
} // namespace AnimatorControllerTesting
