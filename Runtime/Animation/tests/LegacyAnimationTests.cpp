// The legacy Animation component: its update lists and their rotation, culling by renderers, the
// stored form in every transfer kind, lazy state building, the per-update step and playback.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// The executable's set-up is in AnimationStateTests.cpp.

namespace
{
using Bytes = std::vector<uint8_t>;

// Current time of the virtual clock, in seconds. SetUp puts it back to zero and Frame moves it on,
// so the tests don't depend on real time.
double g_Seconds = 0.0;

// Clock callback given to the TimeManager in SetUp. The context pointer is unused because the time
// lives in a global, which is why SetUp passes nullptr for it.
double VirtualSeconds(void*)
{
    return g_Seconds;
}

// Each sampling, in order; a test may act from inside it.
std::vector<Animation*> g_Sampled;
// Runs parallel to g_Sampled: entry i is the pose seen at sampling i. Disabled states are left
// out, so a position inside a pose is not an index into GetStates().
std::vector<std::vector<std::pair<float, float>>> g_SampledPoses; // (wrapped time, weight) per enabled state
// Optional action a test runs from within a sampling, for example to destroy or enable a component
// while the update is still walking its list. Empty means record only.
std::function<void(Animation&)> g_OnSample;

// Stands in for the real sampling step. It copies times and weights at the moment of the call,
// because the update may change them straight afterwards: a state that has just stopped is rewound
// and loses its weight once it has been sampled.
void RecordSample(Animation& animation)
{
    g_Sampled.push_back(&animation);
    std::vector<std::pair<float, float>> pose;
    for (const AnimationState* state : animation.GetStates())
    {
        if (state->IsEnabled())
        {
            pose.emplace_back(state->GetWrappedTime(), state->GetWeight());
        }
    }
    g_SampledPoses.push_back(pose);
    // Runs last, so the sampling is already recorded if the action destroys components or changes
    // the list.
    if (g_OnSample)
    {
        g_OnSample(animation);
    }
}

// Accepts an animation event and does nothing with it, so playback in these tests has no side
// effects through events.
bool IgnoreEvent(const AnimationEvent&, Vorla::Component&, AnimationState&)
{
    return true;
}

// Writes the older layouts of the component so that the checked read can be tested against them.
// Version 2 stores visibility as a bool; any other value takes the branch with the integer culling
// type. Only the fields these tests need are present.
struct OldAnimation
{
    // Passed to DeclareVersion and used to choose the layout; it is not itself written as a field.
    int32_t version = 2;
    bool m_AnimateOnlyIfVisible = true;
    bool m_PlayFixedFrameRate = true;
    int32_t m_CullingType = 0;

    // The one template serves both GenerateTypeTree and the binary write, so the type tree and the
    // bytes describe the same layout for a given version.
    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(version);
        transfer.Transfer(m_PlayFixedFrameRate, "m_PlayFixedFrameRate");
        if (version == 2)
        {
            transfer.Transfer(m_AnimateOnlyIfVisible, "m_AnimateOnlyIfVisible");
            // Both bools are packed together before the alignment. In the other branch a single
            // bool is followed by the alignment, so that the 32-bit culling type starts on an
            // aligned offset.
            transfer.Align();
        }
        else
        {
            transfer.Align();
            transfer.Transfer(m_CullingType, "m_CullingType");
        }
    }
};

// Gives each test a fresh TimeManager on a virtual clock, a recording sample function and helpers
// that build clips and components. What the helpers create is noted by instance ID and destroyed
// in TearDown. The AnimationManager is not created here: it must already exist, so a test that
// destroys it has to create it again.
class LegacyAnimationTest : public ::testing::Test
{
protected:
    // The recorders are globals and outlive a test, so they are cleared here. The clock is
    // installed before ResetTime so that the reset already reads virtual time, starting from 0.
    void SetUp() override
    {
        g_Sampled.clear();
        g_SampledPoses.clear();
        g_OnSample = nullptr;
        g_Seconds = 0.0;
        Animation::SetSampleFunction(&RecordSample);
        SetLegacyEventFirer(&IgnoreEvent);
        time = static_cast<TimeManager*>(CreateObjectByClassID(TimeManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kTimeManagerSlot, time);
        time->SetClock(&VirtualSeconds, nullptr);
        time->ResetTime(true);
        // Fails at once if an earlier test left the class cleaned up without initialising it
        // again.
        ASSERT_NE(GetAnimationManager(), nullptr);
    }

    // Destroys what the test created, then takes the callbacks and the time manager out again. The
    // sample function stays installed while objects go, so anything sampled during destruction
    // still ends in the recorder.
    void TearDown() override
    {
        // The action is usually a lambda that captures the test's locals by reference. Those are
        // gone by now, so it must be dropped before destroying objects could trigger it.
        g_OnSample = nullptr;
        for (InstanceID id : objects)
        {
            // Tests destroy some objects themselves. Looking each one up by ID gives null for
            // those, where a stored pointer would dangle.
            if (Object* object = FindLoadedObject(id))
            {
                // A game object is destroyed as a whole, together with its components; clips and
                // standalone components are plain objects and are deleted directly.
                if (auto* gameObject = dynamic_cast<Vorla::GameObject*>(object))
                {
                    DestroyGameObject(*gameObject);
                }
                else
                {
                    DeleteObjectNow(object);
                }
            }
        }
        Animation::SetSampleFunction(nullptr);
        SetLegacyEventFirer(nullptr);
        // The slot is emptied before the object is deleted, so the manager table never points at
        // freed memory.
        SetManagerBySlot(kTimeManagerSlot, nullptr);
        DeleteObjectNow(time);
    }

    // Moves the virtual clock on by one frame of `dt` seconds.
    void Frame(double dt)
    {
        // The clock has to move first, since UpdateTime reads it. Only the time advances here:
        // components are not updated until the test calls AnimationManager::UpdateHook or
        // UpdateAnimation itself.
        g_Seconds += dt;
        time->UpdateTime();
    }

    // Creates a clip with one float curve rising from 0 at time 0 to 1 at `length`, which gives
    // the clip its length. A length of 0 puts both keys at time 0. Wrap mode 0 means the clip has
    // none of its own, so the component's applies. AfterLoad comes last, once the curve is in
    // place.
    AnimationClip& Clip(const char* name, float length, int32_t wrapMode = 0, bool legacy = true)
    {
        auto* clip = static_cast<AnimationClip*>(CreateObjectByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
        objects.push_back(clip->GetInstanceID());
        clip->SetName(name);
        clip->SetLegacy(legacy);
        clip->SetWrapMode(wrapMode);
        FloatCurve curve;
        curve.attribute = "value";
        curve.curve.InsertKey(Keyframe(0.0f, 0.0f));
        curve.curve.InsertKey(Keyframe(length, 1.0f));
        clip->GetFloatCurves().push_back(curve);
        clip->AfterLoad(0);
        return *clip;
    }

    // Creates a game object with an Animation holding the given clips. A null entry becomes a
    // reference with ID 0, which lets a test put a missing clip in the list. States are not built
    // here: the caller does that through BuildAnimationStates, or indirectly through
    // GetStateForClip, AfterLoad or the network provider.
    Animation& Component(const char* name, std::vector<AnimationClip*> clips, AnimationClip* defaultClip = nullptr)
    {
        Vorla::GameObject& gameObject = CreateGameObjectWithComponents(name, "Transform", "Animation", nullptr);
        objects.push_back(gameObject.GetInstanceID());
        Animation& animation = *AnimationOf(gameObject);
        std::vector<PPtr<AnimationClip>> references;
        for (AnimationClip* clip : clips)
        {
            references.emplace_back(clip != nullptr ? clip->GetInstanceID() : 0);
        }
        animation.SetClips(references);
        animation.SetClip(PPtr<AnimationClip>(defaultClip != nullptr ? defaultClip->GetInstanceID() : 0));
        return animation;
    }

    // Finds the first Animation among the components by dynamic type, or null if there is none.
    // Component dereferences the result directly, which holds because it has just created the
    // object with an Animation.
    static Animation* AnimationOf(Vorla::GameObject& gameObject)
    {
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (auto* animation = dynamic_cast<Animation*>(gameObject.GetComponentAtIndex(i)))
            {
                return animation;
            }
        }
        return nullptr;
    }

    // A component playing one looping clip.
    Animation& Playing(const char* name)
    {
        // The clip and the component share the name. BuildAnimationStates has to come before
        // GetStates()[0], because the state list is empty until then.
        Animation& animation = Component(name, {&Clip(name, 1.0f, LegacyWrapMode::Loop)});
        animation.BuildAnimationStates();
        animation.Play(*animation.GetStates()[0], Animation::kStopAll);
        return animation;
    }

    // The components of a list, earliest joined first.
    static std::vector<Animation*> Listed(ListNode& head)
    {
        // The walk goes through `previous` from the head: new members are linked in on the head's
        // `next` side, so the oldest one is reached first. The head itself is the end mark and
        // owns no component.
        std::vector<Animation*> listed;
        for (ListNode* node = head.previous; node != &head; node = node->previous)
        {
            listed.push_back(static_cast<Animation*>(node->owner));
        }
        return listed;
    }

    // Creates an Animation without a game object. That is enough for the transfer tests, which
    // only set, write, read and compare fields.
    Animation& Standalone()
    {
        auto* animation = static_cast<Animation*>(CreateObjectByClassID(Animation::kClassID, 0, kMemBaseObject));
        objects.push_back(animation->GetInstanceID());
        return *animation;
    }

    // Created in SetUp, registered in the time manager slot and deleted at the end of TearDown.
    TimeManager* time = nullptr;
    // Holds IDs, not pointers, so that TearDown can tell which objects a test has already
    // destroyed.
    std::vector<InstanceID> objects;
};

// Changes the list from inside an update in two ways, by removing a member that is still waiting
// and by adding one. In both cases each component present at the start and still alive must be
// advanced exactly once.
TEST_F(LegacyAnimationTest, TheUpdateAdvancesEachListedComponentOnceInJoiningOrder)
{
    // Both lists empty: nothing happens.
    AnimationManager::UpdateHook();
    EXPECT_TRUE(g_Sampled.empty());

    Animation& a = Playing("A");
    Animation& b = Playing("B");
    Animation& c = Playing("C");
    ListNode& frame = GetAnimationManager()->GetFrameList();
    ASSERT_EQ(Listed(frame), (std::vector<Animation*>{&a, &b, &c}));

    // Advancing A destroys C: C is not advanced and leaves the list.
    g_OnSample = [&](Animation& sampled)
    {
        // Acts on A only. C is still waiting for its turn at that moment, so an update that held
        // on to a pointer to it would touch a destroyed object.
        if (&sampled == &a)
        {
            DestroyGameObject(*c.GetGameObjectPtr());
        }
    };
    Frame(0.1);
    AnimationManager::UpdateHook();
    EXPECT_EQ(g_Sampled, (std::vector<Animation*>{&a, &b}));
    EXPECT_EQ(Listed(frame), (std::vector<Animation*>{&a, &b}));

    // D enabled while A advances joins between them and waits for the next update.
    Animation& d = Playing("D");
    // Playing has put D into the list; disabling takes it out, so that it can join again in the
    // middle of the next update.
    d.SetEnabled(false);
    g_Sampled.clear();
    g_OnSample = [&](Animation& sampled)
    {
        if (&sampled == &a)
        {
            // The order A, D, B afterwards fits an update that puts each advanced component back
            // as the newest: A goes back in, D joins behind it, then B goes back in behind both.
            d.SetEnabled(true);
        }
    };
    Frame(0.1);
    AnimationManager::UpdateHook();
    EXPECT_EQ(g_Sampled, (std::vector<Animation*>{&a, &b}));
    EXPECT_EQ(Listed(frame), (std::vector<Animation*>{&a, &d, &b}));
}

// A component with animate-physics belongs to the fixed-step list. The same hook serves both kinds
// of update, and the time manager's current phase decides which list is advanced.
TEST_F(LegacyAnimationTest, APhysicsComponentAdvancesInEachFixedStepOnly)
{
    Animation& physics = Component("physics", {&Clip("p", 10.0f, LegacyWrapMode::Loop)});
    // Set before the states are built, so that the component joins the fixed-step list when it
    // first becomes eligible.
    physics.SetAnimatePhysics(true);
    physics.BuildAnimationStates();
    physics.Play(*physics.GetStates()[0], Animation::kStopAll);
    EXPECT_EQ(Listed(GetAnimationManager()->GetFixedStepList()), (std::vector<Animation*>{&physics}));
    time->SetFixedDeltaTime(0.02f);

    Frame(0.05);
    int fixedSteps = 0;
    // Inside this loop the hook runs as a fixed step. Once StepFixedTime returns false the time
    // manager is back in frame time, so the call after the loop counts as a frame update and must
    // sample nothing.
    while (time->StepFixedTime())
    {
        ++fixedSteps;
        AnimationManager::UpdateHook();
    }
    // The exact number of steps is left to the time manager. The test needs at least one, or the
    // comparison of counts below would pass with nothing sampled.
    EXPECT_GT(fixedSteps, 0);
    EXPECT_EQ(g_Sampled.size(), size_t(fixedSteps));
    AnimationManager::UpdateHook(); // the frame update
    EXPECT_EQ(g_Sampled.size(), size_t(fixedSteps));
    EXPECT_NEAR(physics.GetStates()[0]->GetTime(), time->GetFixedTime().currentTime, 1e-6);
}

// Culling by renderers keeps a playing component out of the update list while none of its
// renderers is visible. Time is not lost: the first update after that covers the whole gap.
TEST_F(LegacyAnimationTest, ACulledComponentWaitsAndCatchesUpWhenARendererBecomesVisible)
{
    Animation& animation = Component("culled", {&Clip("c", 10.0f, LegacyWrapMode::Loop)});
    Vorla::GameObject& child = CreateGameObjectWithComponents("mesh", "Transform", "MeshRenderer", nullptr);
    objects.push_back(child.GetInstanceID());
    // The mesh must be a child before the states are built, because the component has its renderer
    // list by the end of that step, as the size check shows.
    GetTransformOf(child)->SetParent(GetTransformOf(*animation.GetGameObjectPtr()));
    animation.SetCullingType(Animation::kCullingBasedOnRenderers);
    animation.BuildAnimationStates();
    ASSERT_EQ(animation.GetRenderers().size(), 1u);
    animation.Play(*animation.GetStates()[0], Animation::kStopAll);
    // Playing alone does not put the component into the list, since its only renderer has not
    // become visible.
    EXPECT_FALSE(animation.GetListNode().IsInList());

    // Time of the state's last update, taken before the wait. The catch-up is measured from here
    // and not from zero.
    const double started = animation.GetStates()[0]->GetLastUpdateTime();
    for (int frame = 0; frame < 10; ++frame)
    {
        Frame(0.05);
        AnimationManager::UpdateHook();
    }
    EXPECT_TRUE(g_Sampled.empty());
    EXPECT_EQ(animation.GetStates()[0]->GetTime(), 0.0);
    const double elapsed = time->GetCurTime() - started;
    // Ten frames of 0.05 s make about half a second. The looser bound only ensures that the gap is
    // far longer than one frame, so a catch-up by a single frame would fail the check below.
    ASSERT_GT(elapsed, 0.2);

    // Visible: one update at once, by the whole time since the last one.
    animation.GetRenderers()[0]->BecameVisible();
    EXPECT_TRUE(animation.GetListNode().IsInList());
    // No hook call lies between BecameVisible and this check, so the sample comes from the
    // visibility change itself.
    ASSERT_EQ(g_Sampled.size(), 1u);
    EXPECT_NEAR(animation.GetStates()[0]->GetTime(), elapsed, 1e-6);

    animation.GetRenderers()[0]->BecameInvisible();
    EXPECT_FALSE(animation.IsVisible());
    EXPECT_FALSE(animation.GetListNode().IsInList());

    // A destroyed renderer leaves the list.
    DestroyGameObject(child);
    EXPECT_TRUE(animation.GetRenderers().empty());
}

// Components can outlive the manager that holds the list heads. Destroying it must unlink every
// member, or a component leaving later would write into a freed head.
TEST_F(LegacyAnimationTest, DestroyingTheManagerUnlinksItsComponentsAndSilencesTheHook)
{
    Animation& a = Playing("A");
    Animation& physics = Component("physics", {&Clip("p", 1.0f, LegacyWrapMode::Loop)});
    physics.SetAnimatePhysics(true);
    physics.BuildAnimationStates();
    ASSERT_TRUE(a.GetListNode().IsInList());
    // This component was never played: having states is enough to be listed, playing is not
    // required.
    ASSERT_TRUE(physics.GetListNode().IsInList());
    // Both player loop entries hold the same function, so the hook has to cope with being called
    // from either.
    EXPECT_EQ(GetPlayerLoopHooks().legacyAnimationUpdate, &AnimationManager::UpdateHook);
    EXPECT_EQ(GetPlayerLoopHooks().legacyAnimationReserved, &AnimationManager::UpdateHook);

    Animation::CleanupClass();
    EXPECT_EQ(GetAnimationManager(), nullptr);
    EXPECT_FALSE(a.GetListNode().IsInList());
    EXPECT_FALSE(physics.GetListNode().IsInList());
    // With no manager left the hook returns without sampling.
    AnimationManager::UpdateHook();
    EXPECT_TRUE(g_Sampled.empty());
    // Leaving a list later touches no freed head.
    a.SetEnabled(false);
    DestroyGameObject(*physics.GetGameObjectPtr());
    // Later tests need the manager, and SetUp only checks for it, so it is created again here.
    Animation::InitializeClass();
    ASSERT_NE(GetAnimationManager(), nullptr);
}

// Writes a component once per culling type and reads it back through the plain, the byte-swapped
// and the checked read. All three must agree, and stored culling types 2 and 3 must come back as
// 1.
TEST_F(LegacyAnimationTest, TheStoredFormRoundTripsInEveryKindWithCullingTwoAndThreeReadAsOne)
{
    TypeTree tree;
    // The tree describes the current layout. It tells the swapper how wide each field is and lets
    // the checked read match fields.
    GenerateTypeTree(Standalone(), "Animation", tree, 0);
    for (int32_t culling : {0, 1, 2, 3})
    {
        Animation& source = Standalone();
        // The IDs belong to no clip created here; only the references themselves are compared.
        source.SetClip(PPtr<AnimationClip>(1234));
        source.SetClips({PPtr<AnimationClip>(5), PPtr<AnimationClip>(6)});
        source.SetWrapMode(LegacyWrapMode::PingPong);
        // Both flags are set against their defaults: the other tests rely on a new component
        // playing automatically and joining the frame list. A read that skipped either flag would
        // therefore be noticed.
        source.SetPlayAutomatically(false);
        source.SetAnimatePhysics(true);
        source.SetCullingType(culling);
        const Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source.Transfer_BinaryWrite(t); });
        for (int kind = 0; kind < 3; ++kind)
        {
            SCOPED_TRACE(testing::Message() << "culling " << culling << " kind " << kind);
            // A new component for each kind, so that values from the previous read cannot hide a
            // field that was not read.
            Animation& read = Standalone();
            if (kind == 0)
            {
                TransferTest::Read<BinaryReadTransfer>(bytes, 0,
                                                       [&](BinaryReadTransfer& t) { read.Transfer_BinaryRead(t); });
            }
            else if (kind == 1)
            {
                // Swapped in a copy, because the checked read in the next round needs the original
                // bytes.
                Bytes swapped = bytes;
                ASSERT_TRUE(SwapSerializedObjectBytes(tree, swapped));
                TransferTest::Read<SwappedReadTransfer>(swapped, kSwapEndianess,
                                                        [&](SwappedReadTransfer& t) { read.Transfer_SwappedRead(t); });
            }
            else
            {
                TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { read.Transfer_SafeRead(t); });
            }
            EXPECT_EQ(read.GetClip().GetInstanceID(), 1234);
            ASSERT_EQ(read.GetClips().size(), 2u);
            EXPECT_EQ(read.GetClips()[1].GetInstanceID(), 6);
            EXPECT_EQ(read.GetWrapMode(), int32_t(LegacyWrapMode::PingPong));
            EXPECT_FALSE(read.GetPlayAutomatically());
            EXPECT_TRUE(read.GetAnimatePhysics());
            EXPECT_EQ(read.GetCullingType(), culling >= 1 ? 1 : 0);
        }
    }
}

// Checks the conversion of old data: the visibility bool of version 2 becomes culling type 1 or 0,
// and m_PlayFixedFrameRate is taken over as animate-physics.
TEST_F(LegacyAnimationTest, TheCheckedReadTakesOldVisibilityAndPhysicsFields)
{
    // One stored layout and the culling type expected from it. `onlyIfVisible` is written only for
    // version 2 and `culling` only for version 3; the other one is ignored.
    struct Case
    {
        const char* what;
        int32_t version;
        bool onlyIfVisible;
        int32_t culling;
        int32_t expected;
    };

    const Case cases[] = {
        {"version 2, only if visible", 2, true, 0, 1},
        {"version 2, always", 2, false, 0, 0},
        {"version 3, culling 3", 3, false, 3, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OldAnimation stored;
        stored.version = c.version;
        stored.m_AnimateOnlyIfVisible = c.onlyIfVisible;
        stored.m_CullingType = c.culling;
        TypeTree tree;
        // The tree is made from the old type after its version is set, so it records the old field
        // names and layout under the component's type name.
        GenerateTypeTree(stored, "Animation", tree, 0);
        const Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { stored.Transfer(t); });
        Animation& read = Standalone();
        // 5 is none of the expected results, so a read that left the culling type alone would fail
        // even in the case that expects 0.
        read.SetCullingType(5);
        TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { read.Transfer_SafeRead(t); });
        EXPECT_EQ(read.GetCullingType(), c.expected);
        // Comes from m_PlayFixedFrameRate, which OldAnimation leaves at true in all cases.
        EXPECT_TRUE(read.GetAnimatePhysics());
    }
}

// Builds from four references, of which two give states. The null one is passed over without a
// warning and the non-legacy one is reported by name.
TEST_F(LegacyAnimationTest, BuildingStatesSkipsMissingAndNonLegacyClipsWithAWarning)
{
    AnimationClip& walk = Clip("walk", 1.0f, LegacyWrapMode::Once);
    AnimationClip& generic = Clip("generic", 1.0f, 0, false);
    Animation& animation = Component("built", {&walk, nullptr, &generic, &walk});
    animation.SetWrapMode(LegacyWrapMode::Loop);
    EXPECT_FALSE(animation.GetListNode().IsInList()); // no states yet
    const std::string reports = CaptureReports([&] { animation.BuildAnimationStates(); });
    EXPECT_EQ(CountOccurrences(reports, "The AnimationClip 'generic' used by the Animation component 'built' must be "
                                        "marked as Legacy."),
              1u);
    // The same clip listed twice gives two states of the same name, and looking up by clip finds
    // the first of them.
    ASSERT_EQ(animation.GetStates().size(), 2u);
    EXPECT_EQ(animation.GetStates()[0]->GetName(), "walk");
    EXPECT_EQ(animation.GetStates()[1]->GetName(), "walk");
    // The clip's own Once wins over the component's Loop.
    EXPECT_EQ(animation.GetStates()[0]->GetWrapMode(), uint32_t(LegacyWrapMode::Once));
    EXPECT_EQ(animation.GetStateForClip(&walk), animation.GetStates()[0]);
    EXPECT_TRUE(animation.GetListNode().IsInList());
    // New states have no bindings yet, so building must mark them as needing a rebuild.
    EXPECT_TRUE((animation.GetDirtyFlags() & Animation::kDirtyBindings) != 0);

    // A clip without its own wrap mode takes the component's.
    AnimationClip& plain = Clip("plain", 1.0f, 0);
    Animation& other = Component("other", {&plain});
    other.SetWrapMode(LegacyWrapMode::PingPong);
    // BuildAnimationStates was not called for this component: GetStateForClip builds the states
    // when they are first needed.
    EXPECT_EQ(other.GetStateForClip(&plain)->GetWrapMode(), uint32_t(LegacyWrapMode::PingPong));
}

// AfterLoad starts the default clip only for certain modes and only if automatic play is on. When
// it does not play, the states are not even built, which is why the empty list is checked.
TEST_F(LegacyAnimationTest, WakingPlaysTheDefaultClipOrLogsItsAbsenceOnce)
{
    AnimationClip& walk = Clip("walk", 1.0f, LegacyWrapMode::Loop);
    AnimationClip& missing = Clip("missing", 1.0f, LegacyWrapMode::Loop);
    Animation& playing = Component("playing", {&walk}, &walk);
    playing.AfterLoad(0x2);
    EXPECT_TRUE(playing.GetStates().empty()); // the mode asks for no play
    playing.AfterLoad(0x1);
    ASSERT_EQ(playing.GetStates().size(), 1u);
    EXPECT_TRUE(playing.GetStates()[0]->IsEnabled());
    EXPECT_EQ(playing.GetStates()[0]->GetWeight(), 1.0f);

    Animation& absent = Component("absent", {&walk}, &missing);
    const std::string reports = CaptureReports([&] { absent.AfterLoad(0x4); });
    EXPECT_EQ(CountOccurrences(reports, "Default clip could not be found in attached animations list."), 1u);
    // The states are built before the default clip is looked up, so the attached clip has a state
    // here. It must not be started in place of the missing one.
    EXPECT_FALSE(absent.GetStates()[0]->IsEnabled());

    Animation& manual = Component("manual", {&walk}, &walk);
    manual.SetPlayAutomatically(false);
    manual.AfterLoad(0x8);
    // With automatic play off the component stays unbuilt until something asks for its states.
    EXPECT_TRUE(manual.GetStates().empty());
}

// The last pose of a clip must be applied even if an update jumps past its end. The state
// therefore stays enabled for one more sampling, held at the end time, and is stopped and rewound
// afterwards.
TEST_F(LegacyAnimationTest, AStateThatStopsIsSampledOnceMoreAtItsStopTime)
{
    Animation& animation = Component("once", {&Clip("once", 1.0f, LegacyWrapMode::Once)});
    animation.BuildAnimationStates();
    animation.Play(*animation.GetStates()[0], Animation::kStopAll);
    animation.UpdateAnimation(0.5);
    // Goes from 0.5 to 1.25 on a clip of length 1, so the end falls between two updates. The pose
    // is sampled at 1.0, not at 1.25 and not wrapped to 0.
    animation.UpdateAnimation(1.25);
    ASSERT_EQ(g_SampledPoses.size(), 2u);
    // RecordSample skips disabled states, so one entry proves that the state was still enabled
    // while it was sampled.
    ASSERT_EQ(g_SampledPoses[1].size(), 1u);
    EXPECT_EQ(g_SampledPoses[1][0].first, 1.0f);
    // The weight is almost zero but not zero, so the state still counts in this last sampling.
    EXPECT_FLOAT_EQ(g_SampledPoses[1][0].second, 0.0001001f);
    const AnimationState& state = *animation.GetStates()[0];
    EXPECT_FALSE(state.IsEnabled());
    // Read after the update, and so after the rewind, unlike the recorded pose above.
    EXPECT_EQ(state.GetWrappedTime(), 0.0f);
    EXPECT_EQ(state.GetWeight(), 0.0f);
    // Nothing left to play: no sampling.
    animation.UpdateAnimation(2.0);
    EXPECT_EQ(g_SampledPoses.size(), 2u);
}

// Covers the scopes of Play. Playing a state that already plays does not restart it,
// kStopSameLayer leaves other layers alone, and kStopAll stops states in all of them.
TEST_F(LegacyAnimationTest, PlayingKeepsAPlayingStateAndStopsOnlyItsScope)
{
    AnimationClip& walk = Clip("walk", 2.0f, LegacyWrapMode::Loop);
    AnimationClip& run = Clip("run", 2.0f, LegacyWrapMode::Loop);
    AnimationClip& wave = Clip("wave", 2.0f, LegacyWrapMode::Loop);
    Animation& animation = Component("player", {&walk, &run, &wave});
    AnimationState& walkState = *animation.GetStateForClip(&walk);
    AnimationState& runState = *animation.GetStateForClip(&run);
    AnimationState& waveState = *animation.GetStateForClip(&wave);
    // Puts wave on a layer of its own; walk and run stay together on layer 0.
    waveState.SetLayer(1);
    animation.Play(waveState, Animation::kStopSameLayer);
    animation.Play(walkState, Animation::kStopSameLayer);
    animation.UpdateAnimation(0.5);
    animation.Play(walkState, Animation::kStopSameLayer);
    // A restart would have put the time back to 0.
    EXPECT_NEAR(walkState.GetTime(), 0.5, 1e-6);
    EXPECT_TRUE(waveState.IsEnabled());

    animation.Play(runState, Animation::kStopSameLayer);
    EXPECT_FALSE(walkState.IsEnabled());
    // A state stopped by another Play is rewound as well as disabled.
    EXPECT_EQ(walkState.GetTime(), 0.0);
    EXPECT_TRUE(waveState.IsEnabled());

    animation.Play(walkState, Animation::kStopAll);
    EXPECT_FALSE(runState.IsEnabled());
    EXPECT_FALSE(waveState.IsEnabled());

    // A cross-fade fades the others out and stops them at the end.
    animation.CrossFade(runState, Animation::kStopSameLayer, true, 0.5f);
    EXPECT_TRUE(runState.IsFading());
    EXPECT_TRUE(walkState.IsFading());
    // The last update was at 0.5, so 1.1 lies 0.6 s further on, past the end of the 0.5 s fade.
    // One update must therefore both finish the fade and stop the state that was faded out.
    animation.UpdateAnimation(1.1);
    EXPECT_FALSE(walkState.IsEnabled());
    EXPECT_EQ(runState.GetWeight(), 1.0f);
}

// A state belongs to the component that built it. Play must check this before it stops anything,
// or a refused call would still silence what is playing.
TEST_F(LegacyAnimationTest, AForeignStateIsRefusedWithNothingChanged)
{
    Animation& animation = Component("player", {&Clip("walk", 1.0f, LegacyWrapMode::Loop)});
    Animation& other = Component("other", {&Clip("run", 1.0f, LegacyWrapMode::Loop)});
    animation.BuildAnimationStates();
    animation.Play(*animation.GetStates()[0], Animation::kStopAll);
    other.BuildAnimationStates();
    AnimationState& foreign = *other.GetStates()[0];
    // `run` is the name of the refused state, so the message tells which one was passed.
    const char* error = "The animation state run could not be played because it is not attached to the animation "
                        "component!\nYou have to provide an animation state that is attached to the same animation "
                        "component.";
    for (int32_t mode : {Animation::kStopSameLayer, Animation::kStopAll, Animation::kQueue})
    {
        SCOPED_TRACE(mode);
        const std::string reports = CaptureReports([&] { animation.Play(foreign, mode); });
        EXPECT_EQ(CountOccurrences(reports, error), 1u);
        EXPECT_TRUE(animation.GetStates()[0]->IsEnabled());
        EXPECT_EQ(animation.GetStates()[0]->GetWeight(), 1.0f);
        // In queue mode a clone would show up as a second state, so the refusal must come before
        // any cloning.
        EXPECT_EQ(animation.GetStates().size(), 1u);
        EXPECT_FALSE(foreign.IsEnabled());
    }
    // The refusal is visible to the caller as a null result, so the returned clone has to be
    // checked before use.
    EXPECT_EQ(animation.QueueCrossFade(foreign, 1, 0, 0.0f), nullptr);
}

// Follows a queued play through its life. QueueCrossFade adds a clone of the state, which waits
// until its layer is free, plays once and is then removed from the states. The clone belongs to
// the component, so a pointer to it must not be used after the update that removes it.
TEST_F(LegacyAnimationTest, AQueuedPlayWaitsForItsLayerAndIsDroppedByALaterPlay)
{
    AnimationClip& once = Clip("once", 1.0f, LegacyWrapMode::Once);
    AnimationClip& loop = Clip("loop", 1.0f, LegacyWrapMode::Loop);
    Animation& animation = Component("queue", {&once, &loop});
    AnimationState& onceState = *animation.GetStateForClip(&once);
    AnimationState& loopState = *animation.GetStateForClip(&loop);

    // An empty layer starts it in the next update.
    AnimationState* clone = animation.QueueCrossFade(onceState, 0, Animation::kStopSameLayer, 0.0f);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), "once - Queued Clone");
    EXPECT_EQ(clone->GetParentName(), "once");
    // The clone shares the curves of its source and does not copy them.
    EXPECT_EQ(clone->GetCurves(), onceState.GetCurves());
    EXPECT_TRUE((clone->GetFlags() & AnimationState::kIsClone) != 0);
    animation.UpdateAnimation(0.1);
    EXPECT_TRUE(clone->IsEnabled());
    // The entry leaves the queue when the clone starts; the clone itself stays among the states
    // while it plays.
    EXPECT_TRUE(animation.GetQueuedPlays().empty());

    // Playing to its end, the clone goes in the update after it stopped.
    animation.UpdateAnimation(1.3);
    animation.UpdateAnimation(1.4);
    EXPECT_EQ(animation.GetStates().size(), 2u);

    // Behind a looping state it waits until that one stops.
    animation.Play(loopState, Animation::kStopAll);
    AnimationState* waiting = animation.QueueCrossFade(onceState, 0, Animation::kStopSameLayer, 0.0f);
    // Seven updates, from 1.5 to 4.5, take the one-second loop through several rounds. Reaching
    // the end of a round does not count as stopping, so the queue does not move.
    for (double t = 1.5; t < 5.0; t += 0.5)
    {
        animation.UpdateAnimation(t);
    }
    EXPECT_FALSE(waiting->IsEnabled());
    ASSERT_EQ(animation.GetQueuedPlays().size(), 1u);

    // A later play with stop-queued drops it; the clone leaves the states in the next update.
    animation.Play(loopState, Animation::kStopSameLayer);
    EXPECT_TRUE(animation.GetQueuedPlays().empty());
    // Two originals and the dropped clone, which stays until the next update cleans up.
    EXPECT_EQ(animation.GetStates().size(), 3u);
    animation.UpdateAnimation(5.5);
    EXPECT_EQ(animation.GetStates().size(), 2u);
    // Removing a state invalidates both the bindings and the order of the states. Comparing with
    // the full mask demands both flags, where a plain non-zero test would accept either.
    EXPECT_TRUE((animation.GetDirtyFlags() & (Animation::kDirtyBindings | Animation::kDirtySort)) ==
                (Animation::kDirtyBindings | Animation::kDirtySort));
}

// Synchronising gives the states of a layer a common normalised time and speed, each averaged by
// weight. With equal weights these are plain means, and each state then gets them back scaled to
// its own length.
TEST_F(LegacyAnimationTest, SynchronisedLayersShareTheWeightedNormalisedTime)
{
    AnimationClip& one = Clip("one", 1.0f, LegacyWrapMode::Loop);
    AnimationClip& two = Clip("two", 2.0f, LegacyWrapMode::Loop);
    AnimationClip& flat = Clip("flat", 0.0f, LegacyWrapMode::Loop);
    Animation& animation = Component("sync", {&one, &two, &flat});
    AnimationState& a = *animation.GetStateForClip(&one);
    AnimationState& b = *animation.GetStateForClip(&two);
    AnimationState& c = *animation.GetStateForClip(&flat);
    for (AnimationState* state : {&a, &b, &c})
    {
        state->SetEnabled(true);
        state->SetWeightImmediate(1.0f, false);
    }
    a.SetTime(0.5);
    b.SetTime(0.5);
    animation.SyncLayerTime(0);
    // Normalised speeds 1 and 0.5, times 0.5 and 0.25: means 0.75 and 0.375.
    EXPECT_FLOAT_EQ(a.GetEffectiveSpeed(), 0.75f);
    // The mean normalised speed of 0.75 times the length of 2 gives 1.5. The time follows in the
    // same way: 0.375 times 2 is 0.75.
    EXPECT_FLOAT_EQ(b.GetEffectiveSpeed(), 1.5f);
    EXPECT_NEAR(a.GetTime(), 0.375, 1e-9);
    EXPECT_NEAR(b.GetTime(), 0.75, 1e-9);
    // The zero-length state takes no part and spreads no NaN.
    EXPECT_EQ(c.GetEffectiveSpeed(), 1.0f);
    // From here on the update synchronises layer 0 itself, which takes the zero-length state
    // through the regular path too.
    animation.AddSynchronizedLayer(0);
    animation.UpdateAnimation(0.5);
    for (const AnimationState* state : {&a, &b, &c})
    {
        EXPECT_FALSE(std::isnan(state->GetTime()));
        EXPECT_FALSE(std::isnan(state->GetWeight()));
    }
}

// Deactivating the game object stops and rewinds the states, empties the queue and takes the
// component out of its list. Activating it again makes it join the list once more.
TEST_F(LegacyAnimationTest, DeactivationStopsTheStatesAndDropsTheQueue)
{
    AnimationClip& walk = Clip("walk", 1.0f, LegacyWrapMode::Loop);
    Animation& animation = Component("deactivated", {&walk});
    AnimationState& state = *animation.GetStateForClip(&walk);
    animation.Play(state, Animation::kStopAll);
    // The looping state occupies the layer, so this clone is still waiting when the object is
    // deactivated.
    animation.QueueCrossFade(state, 0, Animation::kStopSameLayer, 0.0f);
    animation.UpdateAnimation(0.4);
    animation.GetGameObjectPtr()->SetActive(false);
    EXPECT_FALSE(state.IsEnabled());
    EXPECT_EQ(state.GetTime(), 0.0);
    // Only the enabled state and the time are reset. The weight keeps the value Play gave it,
    // unlike a state that has played to its end, whose weight drops to 0.
    EXPECT_EQ(state.GetWeight(), 1.0f);
    EXPECT_TRUE(animation.GetQueuedPlays().empty());
    EXPECT_FALSE(animation.GetListNode().IsInList());
    animation.GetGameObjectPtr()->SetActive(true);
    EXPECT_TRUE(animation.GetListNode().IsInList());
}

// The network records: 12 bytes a state, enabled byte, weight and time.
struct NetworkRecord
{
    // 1 for an enabled state and 0 for a disabled one.
    uint8_t enabled;
    // Fills the gap before the first float, giving 1 + 3 + 4 + 4 = 12 bytes. The provider leaves
    // these bytes as they were, which the read test checks through its fill pattern.
    uint8_t untouched[3];
    float weight;
    float time;
};

// The tests pass arrays of this struct as raw bytes, so its size must match the provider's record
// stride exactly.
static_assert(sizeof(NetworkRecord) == IAnimationStateNetworkProvider::kRecordSize);

// Reading works on a component whose states were not built yet. The number of records written is
// bounded by the requested count, the number of states and the whole records that fit into the
// buffer.
TEST_F(LegacyAnimationTest, TheNetworkProviderBuildsTheStatesAndReadsThemAsRecords)
{
    IAnimationStateNetworkProvider* provider = GetAnimationStateNetworkProvider();
    ASSERT_NE(provider, nullptr);
    Animation& animation =
        Component("net", {&Clip("a", 1.0f, LegacyWrapMode::Loop), &Clip("b", 2.0f, LegacyWrapMode::Loop, false),
                          &Clip("c", 2.0f, LegacyWrapMode::Loop)});
    // Asking for the count builds the states. Clip b is not marked as legacy and gets none, so the
    // second state belongs to clip c.
    EXPECT_EQ(provider->GetNetworkAnimationStateCount(animation), 2);
    ASSERT_EQ(animation.GetStates().size(), 2u);
    AnimationState& second = *animation.GetStates()[1];
    animation.Play(second, Animation::kStopAll);
    // 0.75 and 0.25 are exact in a float, so the records can be compared for equality.
    second.SetTime(0.75);
    second.SetWeightRaw(0.25f);

    NetworkRecord records[3];
    // A pattern that the provider would not write for these fields makes untouched bytes
    // recognisable.
    std::memset(records, 0xAB, sizeof(records));
    // More records asked for than there are states: only those that exist are written.
    provider->GetNetworkAnimationState(animation, reinterpret_cast<uint8_t*>(records), 3, sizeof(records));
    EXPECT_EQ(records[0].enabled, 0);
    EXPECT_EQ(records[1].enabled, 1);
    EXPECT_EQ(records[1].weight, 0.25f);
    EXPECT_EQ(records[1].time, 0.75f);
    for (const NetworkRecord& record : records)
    {
        EXPECT_EQ(record.untouched[0], 0xAB);
        EXPECT_EQ(record.untouched[2], 0xAB);
    }
    // The buffer has room for a third record, but there are only two states, so the third keeps
    // its pattern.
    EXPECT_EQ(records[2].enabled, 0xAB);

    // A buffer too short for the count: whole records only.
    NetworkRecord one[2];
    std::memset(one, 0xCD, sizeof(one));
    // 12 + 11 = 23 bytes hold one whole record. The second would need 24, so it must not be
    // started at all.
    provider->GetNetworkAnimationState(animation, reinterpret_cast<uint8_t*>(one), 2, sizeof(NetworkRecord) + 11);
    EXPECT_EQ(one[0].enabled, 0);
    EXPECT_EQ(one[1].enabled, 0xCD);
}

// Writing sets enabled state, weight and time together for each record. A record holding a value
// that is not finite is skipped as a whole, so it cannot leave a state half changed.
TEST_F(LegacyAnimationTest, TheNetworkProviderAppliesRecordsAndSkipsBadOnes)
{
    IAnimationStateNetworkProvider* provider = GetAnimationStateNetworkProvider();
    Animation& animation =
        Component("net", {&Clip("a", 4.0f, LegacyWrapMode::Loop), &Clip("b", 4.0f, LegacyWrapMode::Loop)});
    animation.BuildAnimationStates();
    AnimationState& first = *animation.GetStates()[0];
    AnimationState& second = *animation.GetStates()[1];
    animation.Play(second, Animation::kStopAll);
    // Starts a fade from weight 1 to 0 over one second, that is, by 1.0 a second.
    second.SetWeightTarget(0.0f, 1.0f, false);
    for (int frame = 0; frame < 5; ++frame)
    {
        // Only the clock moves here, without updating the component. The states fall behind the
        // current time, so the check of the last update time shows that the provider brought it up
        // to date.
        Frame(0.05);
    }

    NetworkRecord records[2] = {{1, {}, 1.0f, 1.5f}, {1, {}, 0.5f, 2.0f}};
    provider->SetNetworkAnimationState(animation, reinterpret_cast<const uint8_t*>(records), 2, sizeof(records));
    EXPECT_TRUE(first.IsEnabled());
    EXPECT_EQ(first.GetLastUpdateTime(), time->GetCurTime());
    EXPECT_EQ(first.GetTime(), 1.5);
    EXPECT_FLOAT_EQ(first.GetWrappedTime(), 1.5f);
    // Weight at once, the fade going on from there.
    EXPECT_EQ(second.GetWeight(), 0.5f);
    EXPECT_TRUE(second.IsFading());
    second.UpdateAnimationState(animation, second.GetLastUpdateTime() + 0.1);
    // The fade keeps its rate of 1.0 a second: 0.5 less 0.1 gives 0.4. If the fade were spread
    // over a new full second from 0.5, the weight would be 0.45.
    EXPECT_NEAR(second.GetWeight(), 0.4f, 1e-5f);

    // Not finite, or past the states or the buffer: nothing of that record is applied.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // All three have `enabled` at 0, so a record applied by mistake would disable a state. The
    // first has a bad weight, the second a bad time, and the third is valid but has no state to go
    // to.
    NetworkRecord bad[3] = {
        {0, {}, nan, 0.0f}, {0, {}, 1.0f, std::numeric_limits<float>::infinity()}, {0, {}, 1.0f, 0.0f}};
    provider->SetNetworkAnimationState(animation, reinterpret_cast<const uint8_t*>(bad), 3, sizeof(bad));
    EXPECT_TRUE(first.IsEnabled());
    EXPECT_EQ(first.GetTime(), 1.5);
    EXPECT_TRUE(second.IsEnabled());
    // Two records are asked for but the buffer holds one, so the first state is disabled and the
    // second is not touched.
    provider->SetNetworkAnimationState(animation, reinterpret_cast<const uint8_t*>(&bad[2]), 2, sizeof(NetworkRecord));
    EXPECT_FALSE(first.IsEnabled());
    EXPECT_TRUE(second.IsEnabled());
    provider->SetNetworkAnimationState(animation, reinterpret_cast<const uint8_t*>(&bad[2]), 0, sizeof(NetworkRecord));
    // A negative count must be treated like zero and not turned into a large unsigned one.
    provider->SetNetworkAnimationState(animation, reinterpret_cast<const uint8_t*>(&bad[2]), -4, sizeof(NetworkRecord));
    EXPECT_TRUE(second.IsEnabled());
}

// The provider is present while the manager is, and the getter gives null in between, so callers
// must not keep the pointer across a cleanup.
TEST_F(LegacyAnimationTest, TheNetworkProviderLivesAsLongAsTheManager)
{
    ASSERT_NE(GetAnimationStateNetworkProvider(), nullptr);
    Animation::CleanupClass();
    EXPECT_EQ(GetAnimationStateNetworkProvider(), nullptr);
    Animation::InitializeClass();
    EXPECT_NE(GetAnimationStateNetworkProvider(), nullptr);
}
} // namespace
