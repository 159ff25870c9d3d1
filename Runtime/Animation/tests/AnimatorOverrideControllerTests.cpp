// The override controller: its effective clip lists, its own binding set and when it is dropped,
// the neutral answers without a usable base (a base chain back to itself included), its links on
// load and deletion, and its stored form through every transfer kind.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/RemapTransfer.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"
#include "tools/databuilder/AnimationClipBuilder.h"
#include "tools/databuilder/AnimatorControllerBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses);

namespace OverrideControllerTesting
{
namespace
{
using Description = ControllerDescription;
using Motion = ControllerDescription::Motion;

// Animators are stand-ins that record the controller notices they hear.
constexpr int32_t kAnimatorClass = 95;
// One entry per notice, so a comparison with a single animator also proves that it was told
// exactly once. Tests clear it between steps.
std::vector<Object*> g_Notified;

const bool g_AnimatorRegistered = []
{
    RegisterClassImplementation(
        kAnimatorClass, ClassImplementation{nullptr, 0,
                                            []
                                            {
                                                RegisterMessageHandler(kAnimatorClass, kDidModifyAnimatorController,
                                                                       [](Object* receiver, int32_t, MessageData&)
                                                                       { g_Notified.push_back(receiver); });
                                            },
                                            nullptr, nullptr});
    return true;
}();

const char* const kClipText = "float . Speed 95\nkey 0 0 0 0\nkey 1 1 0 0\n";
// Has a second float curve, Lean. A binding set that covers this clip has two floats where the
// other clips give one, which shows whose clips a set was built from.
const char* const kWiderClipText = "float . Speed 95\nkey 0 0 0 0\nkey 1 1 0 0\n"
                                   "float . Lean 95\nkey 0 0 0 0\nkey 1 1 0 0\n";

using Clips = std::vector<PPtr<AnimationClip>>;

class AnimatorOverrideControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Notified.clear();
        a = NewClip(kClipText);
        b = NewClip(kClipText);
        c = NewClip(kClipText);
        x = NewClip(kWiderClipText);
        y = NewClip(kClipText);
        base = Built({Ref(a), Ref(b), Ref(c)});
        // Tests compare against the base's own binding set, so the base is loaded here. The
        // override controller is not: a test that needs its links calls AfterLoad itself, after
        // filling the table.
        base->AfterLoad(0);
        over = NewOverride(base);
    }

    void TearDown() override
    {
        // Newest first: the override controller goes before its base, and the base before its
        // clips.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        {
            DeleteObjectNow(*it);
        }
    }

    // The cast is not checked, so T must be the class that classID names or a base of it.
    template <class T>
    T* New(int32_t classID)
    {
        auto* object = static_cast<T*>(CreateObjectByClassID(classID, 0, kMemBaseObject));
        EXPECT_NE(object, nullptr);
        objects.push_back(object);
        return object;
    }

    static PPtr<AnimationClip> Ref(const AnimationClip* clip) { return PPtr<AnimationClip>(clip->GetInstanceID()); }

    AnimationClip* NewClip(const char* text)
    {
        AnimationClip* clip = New<AnimationClip>(AnimationClip::kClassID);
        std::string error;
        EXPECT_TRUE(BuildAnimationClip(text, *clip, &error)) << error;
        return clip;
    }

    // One state per clip, in the clip's order.
    AnimatorController* Built(const Clips& clips)
    {
        AnimatorControllerDescription d;
        d.controller.layers.resize(1);
        d.controller.layers[0].name = "Base";
        Description::StateMachine machine;
        machine.name = "Base";
        for (uint32_t i = 0; i < clips.size(); ++i)
        {
            Description::State state;
            state.name = "State" + std::to_string(i);
            // Clip numbers start at 1 and are keys into d.clips. With {a, b, c}, State0 plays
            // number 1, which is a, and State2 plays number 3, which is c.
            state.motions = {Motion::Clip(i + 1)};
            machine.states.push_back(state);
            d.clips[i + 1] = clips[i];
        }
        d.controller.stateMachines = {machine};
        auto* controller = New<AnimatorController>(AnimatorController::kClassID);
        std::string error;
        EXPECT_TRUE(BuildAnimatorController(d, *controller, &error)) << error;
        return controller;
    }

    AnimatorOverrideController* NewOverride(RuntimeAnimatorController* baseController)
    {
        auto* controller = New<AnimatorOverrideController>(AnimatorOverrideController::kClassID);
        controller->SetName("Override");
        // Null leaves the base reference empty, which gives a controller without a base or one
        // whose base is set later.
        if (baseController != nullptr)
        {
            controller->SetController(PPtr<RuntimeAnimatorController>(baseController->GetInstanceID()));
        }
        return controller;
    }

    void Forget(Object* object)
    {
        // The object must be in the list, since erasing the end iterator is undefined. It is taken
        // out before the deletion so that TearDown does not delete it twice.
        objects.erase(std::find(objects.begin(), objects.end(), object));
        DeleteObjectNow(object);
    }

    AnimationClip* a = nullptr;
    AnimationClip* b = nullptr;
    AnimationClip* c = nullptr;
    AnimationClip* x = nullptr;
    AnimationClip* y = nullptr;
    AnimatorController* base = nullptr;
    AnimatorOverrideController* over = nullptr;
    std::vector<Object*> objects;
};
} // namespace

TEST_F(AnimatorOverrideControllerTest, TheFirstMatchingPairReplacesABaseClipWhenItsOverrideIsLoaded)
{
    struct Case
    {
        const char* what;
        std::vector<AnimationClipOverride> pairs;
        // What the controller plays: an override that cannot be loaded gives way to the base clip.
        Clips effective;
        // What the table says: the override's reference stands in place of the base clip even when
        // it is empty or names no loaded clip.
        Clips copy;
    };

    // An ID that no object has, so the reference is set but leads nowhere.
    const PPtr<AnimationClip> missing(987654);
    const Case cases[] = {
        {"one pair", {{Ref(b), Ref(x)}}, {Ref(a), Ref(x), Ref(c)}, {Ref(a), Ref(x), Ref(c)}},
        {"a missing override", {{Ref(b), missing}}, {Ref(a), Ref(b), Ref(c)}, {Ref(a), missing, Ref(c)}},
        {"an empty override", {{Ref(b), {}}}, {Ref(a), Ref(b), Ref(c)}, {Ref(a), {}, Ref(c)}},
        {"two pairs of one clip",
         {{Ref(b), Ref(x)}, {Ref(b), Ref(y)}},
         {Ref(a), Ref(x), Ref(c)},
         {Ref(a), Ref(x), Ref(c)}},
        {"an unused original", {{Ref(y), Ref(x)}}, {Ref(a), Ref(b), Ref(c)}, {Ref(a), Ref(b), Ref(c)}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // Replaces the whole table, so nothing of the previous case is left.
        over->SetClips(test.pairs);
        EXPECT_EQ(over->GetAnimationClips(), test.effective);
        EXPECT_EQ(over->GetAnimationClipsCopy(), test.copy);
    }
    // Overrides change clips only; the constant is the base's own object and not a copy.
    EXPECT_EQ(over->GetControllerConstant(), base->GetControllerConstant());
    EXPECT_TRUE(over->IsMultiThreadedStateMachine());
}

TEST_F(AnimatorOverrideControllerTest, TheBindingSetIsBuiltOnceDroppedOnAClipChangeAndRebuiltOverTheOverrides)
{
    over->SetClips({{Ref(b), Ref(x)}});
    // The table is set first, so the links made here go to the clips that are really played.
    over->AfterLoad(0);
    EXPECT_TRUE(over->IsLinkedToBase());
    EXPECT_EQ(base->GetUserList().size(), 1u);

    Object* animator = New<Object>(kAnimatorClass);
    // Lives on the stack, so it is gone before TearDown deletes the animator it names.
    ObjectUserListNode link(animator);
    over->GetUserList().AddUser(link);

    const ControllerBindingSet* first = over->GetBindingSet();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(over->GetBindingSet(), first) << "built once";
    // The set covers a, x and c. Speed is common to all three and Lean comes from x alone, which
    // makes 2; the base still has b in place of x and stays at 1.
    EXPECT_EQ(first->floatCount, 2u) << "the override's second curve is in the set";
    EXPECT_EQ(base->GetBindingSet()->floatCount, 1u);
    EXPECT_EQ(over->GetClipDependencies().size(), 3u);

    // Only the override controller plays x, not the base, so the animator is told once.
    x->NotifyObjectUsers(kDidModifyMotion);
    EXPECT_EQ(g_Notified, std::vector<Object*>{animator}) << "users hear that the controller changed";
    // The earlier set was dropped by the notice, so its pointer must not be used any more. Asking
    // again builds a new one from the same clips.
    const ControllerBindingSet* rebuilt = over->GetBindingSet();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->floatCount, 2u);

    g_Notified.clear();
    // The animator is linked to the override controller only, so it can hear this only if the
    // notice is handed on.
    base->NotifyUsers(kDidModifyAnimatorController);
    EXPECT_EQ(g_Notified, std::vector<Object*>{animator}) << "a base change is passed on";

    g_Notified.clear();
    Forget(over);
    EXPECT_EQ(base->GetUserList().size(), 0u) << "the base link goes first";
    EXPECT_EQ(g_Notified, std::vector<Object*>{animator});
    EXPECT_FALSE(link.IsConnected());
}

TEST_F(AnimatorOverrideControllerTest, WithoutAUsableBaseEveryAnswerIsNeutralAndTheOverridesAreKept)
{
    AnimatorOverrideController* orphan = NewOverride(nullptr);
    orphan->SetClips({{Ref(b), Ref(x)}});
    EXPECT_EQ(orphan->GetBindingSet(), nullptr);
    EXPECT_EQ(orphan->GetClips().size(), 1u) << "the table is not lost when the base is missing";
    EXPECT_TRUE(orphan->GetAnimationClips().empty());
    EXPECT_EQ(orphan->GetControllerConstant(), nullptr);
    EXPECT_EQ(orphan->StringFromID(5), EngineString());
    // Differs from the answer with a base, which was true above: without one the flag is false.
    EXPECT_FALSE(orphan->IsMultiThreadedStateMachine());
    EXPECT_TRUE(orphan->GetStateMachineBehaviours().empty());
    EXPECT_EQ(orphan->ResolveOverride(nullptr, nullptr), nullptr);

    // Itself as its base, and a pair that lead to each other.
    AnimatorOverrideController* self = NewOverride(nullptr);
    // The shortest loop: the first step along the chain already comes back to the start.
    self->SetController(PPtr<RuntimeAnimatorController>(self->GetInstanceID()));
    AnimatorOverrideController* first = NewOverride(nullptr);
    AnimatorOverrideController* second = NewOverride(first);
    // The loop can only be closed now, because second did not exist when first was created.
    first->SetController(PPtr<RuntimeAnimatorController>(second->GetInstanceID()));
    AnimatorOverrideController* outside = NewOverride(first);
    for (AnimatorOverrideController* looped : {self, first})
    {
        // The capture spans all five calls, so the count below is for the whole sequence and not
        // for one call.
        const std::string reports = CaptureReports(
            [&]
            {
                EXPECT_EQ(looped->GetControllerConstant(), nullptr);
                EXPECT_EQ(looped->GetBindingSet(), nullptr);
                EXPECT_TRUE(looped->GetAnimationClips().empty());
                EXPECT_FALSE(looped->IsMultiThreadedStateMachine());
                looped->AfterLoad(0);
            });
        // Each of these calls depends on the base, yet the loop is reported once and not at every
        // query.
        EXPECT_EQ(CountOccurrences(reports, "is its own base controller"), 1u) << reports;
        // After-load must not link a looped controller to its base, or a notice could be passed
        // around the loop.
        EXPECT_FALSE(looped->IsLinkedToBase());
    }
    EXPECT_TRUE(outside->GetAnimationClips().empty()) << "a controller outside the loop ends at its base's answer";
}

TEST_F(AnimatorOverrideControllerTest, TheStoredFormRoundTripsThroughEveryReadAndTheRemapVisitsTheBaseFirst)
{
    // No clip has ID 77. The stored form holds references only, so it has to come through the
    // reads unchanged.
    over->SetClips({{Ref(b), Ref(x)}, {Ref(c), PPtr<AnimationClip>(77)}});
    TypeTree tree;
    GenerateTypeTree(*over, "AnimatorOverrideController", tree, 0);
    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { over->Transfer_BinaryWrite(t); });

    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        // Starts without a base and with an empty table, so a match below must come from the
        // bytes.
        AnimatorOverrideController* read = NewOverride(nullptr);
        // A fresh copy for each read, since the swap changes the bytes in place.
        std::vector<uint8_t> data = bytes;
        if (kind == 0)
        {
            TransferTest::Read<BinaryReadTransfer>(data, 0,
                                                   [&](BinaryReadTransfer& t) { read->Transfer_BinaryRead(t); });
        }
        else if (kind == 1)
        {
            ASSERT_TRUE(SwapSerializedObjectBytes(tree, data));
            TransferTest::Read<SwappedReadTransfer>(data, kSwapEndianess,
                                                    [&](SwappedReadTransfer& t) { read->Transfer_SwappedRead(t); });
        }
        else
        {
            TransferTest::SafeRead(tree, data, 0, [&](SafeReadTransfer& t) { read->Transfer_SafeRead(t); });
        }
        EXPECT_EQ(read->GetController(), over->GetController());
        EXPECT_EQ(read->GetClips(), over->GetClips());
        EXPECT_EQ(std::string(read->GetName()), "Override");
    }

    struct Recorder final : GenerateIDFunctor
    {
        std::vector<int32_t> seen;

        int32_t MapInstanceID(int32_t id, int32_t) override
        {
            seen.push_back(id);
            // A changed ID shows that the functor's answer is written back into the object and not
            // just asked for.
            return id + 1;
        }
    } recorder;

    RemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&recorder);
    over->Transfer(remap);
    // The base comes first, then each pair as original and override, in table order. The unloaded
    // 77 is visited like the others.
    EXPECT_EQ(recorder.seen, (std::vector<int32_t>{base->GetInstanceID(), b->GetInstanceID(), x->GetInstanceID(),
                                                   c->GetInstanceID(), 77}));
    // 77 came back as 78. The remap works on the controller itself, so from here on its references
    // no longer name the fixture's objects.
    EXPECT_EQ(over->GetClips()[1].m_OverrideClip.GetInstanceID(), 78);
}

TEST_F(AnimatorOverrideControllerTest, PairsInAResourceImageAreCopiedAndARangeOutsideItIsRefused)
{
    ResourceImage image("pairs.resS", 32);
    // Two filler values take up the first 8 bytes, so the pairs begin at offset 8. Each pair is
    // two 4-byte IDs, and the two pairs end at byte 24 of 32.
    const int32_t ids[] = {0, 0, b->GetInstanceID(), x->GetInstanceID(), c->GetInstanceID(), 5};
    std::memcpy(image.GetData(), ids, sizeof(ids));

    struct Case
    {
        const char* what;
        uint32_t count;
        uint32_t offset;
        std::vector<AnimationClipOverride> expected;
        bool reported;
    };

    // Four pairs from offset 8 would need 8 + 4 * 8 = 40 bytes of an image of 32. In the last case
    // the offset 40 alone is already outside.
    const Case cases[] = {
        {"two pairs", 2, 8, {{Ref(b), Ref(x)}, {Ref(c), PPtr<AnimationClip>(5)}}, false},
        {"past the end", 4, 8, {}, true},
        {"an offset past the image", 1, 40, {}, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // With an image active, the stream holds only a count and an offset; the pairs themselves
        // are in the image.
        const uint32_t words[] = {test.count, test.offset};
        std::vector<uint8_t> data(reinterpret_cast<const uint8_t*>(words), reinterpret_cast<const uint8_t*>(words + 2));
        // Starts with one pair, so a refused range is seen to empty the list and not to leave it
        // as it was.
        std::vector<AnimationClipOverride> clips = {{Ref(a), Ref(a)}};
        const std::string reports = CaptureReports(
            [&]
            {
                TransferTest::Read<BinaryReadTransfer>(
                    data, 0,
                    [&](BinaryReadTransfer& t)
                    {
                        // The image is first attached to its slot and then made active; the read
                        // takes the pairs from the active one.
                        t.GetCachedReader().SetResourceImage(kResourceImageStreamed, &image);
                        t.GetCachedReader().SetActiveResourceImage(kResourceImageStreamed);
                        AnimatorOverrideController::TransferClips(t, clips);
                        EXPECT_EQ(t.GetCachedReader().GetActiveResourceImage(), nullptr) << "the image is taken";
                    });
            });
        EXPECT_EQ(clips, test.expected);
        EXPECT_EQ(!reports.empty(), test.reported) << reports;
        // The list must own its pairs: one that pointed into the image would dangle once the image
        // is gone. An empty list has no storage to check.
        if (!clips.empty())
        {
            const auto* pairs = reinterpret_cast<const uint8_t*>(clips.data());
            EXPECT_TRUE(pairs < image.GetData() || pairs >= image.GetData() + image.GetSize()) << "owned storage";
        }
    }
}
} // namespace OverrideControllerTesting

TEST(AnimationClassRegistration, WithoutTheModuleTheClassesCarryTheModulesHooks)
{
    // This program links the clip, controller and override controller without the animation
    // module: each class's own registration gives the hooks the module's would.
    for (int32_t classID :
         {AnimationClip::kClassID, AnimatorController::kClassID, AnimatorOverrideController::kClassID})
    {
        SCOPED_TRACE(classID);
        const ClassLifecycleHooks* hooks = FindClassHooks(classID);
        // Stops the test when a class has no hooks, because the lines below dereference the
        // pointer.
        ASSERT_NE(hooks, nullptr);
        EXPECT_NE(hooks->initialize, nullptr);
        EXPECT_NE(hooks->cleanup, nullptr);
        EXPECT_EQ(hooks->postInitialize, nullptr);
        EXPECT_FALSE(IsPlaceholderClass(classID));
    }
}
