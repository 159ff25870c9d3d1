// The script-side animation classes: curves over their internal calls, the animator's members over
// recording stand-ins of its natives, the state and transition records, the bone records' native
// forms and the script-made animation event.
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/AnimationCurve.h"
#include "ScriptAPI/Engine/AnimationEvent.h"
#include "ScriptAPI/Engine/AnimationState.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/AnimatorStateInfo.h"
#include "ScriptAPI/Engine/HumanBone.h"
#include "ScriptAPI/Engine/RuntimeAnimatorController.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using ScriptCurve = VorlaEngine::AnimationCurve;
using KeyArray = Managed::ArrayOf<VorlaEngine::Keyframe>;
using Strings = std::vector<std::string>;
using EngineAPITest::RaisedBy;
using EngineAPITest::Text;

// Allocates the object without calling a constructor; types whose Construct does work, such as the
// curve and the event, need that call afterwards.
template <class T>
T* New()
{
    return reinterpret_cast<T*>(Managed::NewObject(Managed::ClassOf<T>()));
}

// Builds a managed key array from time and value pairs in the order given. It does not sort, so a
// test can hand over unsorted keys.
KeyArray* Keys(std::initializer_list<std::pair<float, float>> keys)
{
    auto* array = reinterpret_cast<KeyArray*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Keyframe>(), static_cast<int32_t>(keys.size())));
    int32_t i = 0;
    for (const auto& [time, value] : keys)
    {
        VorlaEngine::Keyframe::Construct(&(*array)[i++], time, value);
    }
    return array;
}

// The curve holds a native curve behind m_Ptr, so a test ends with Cleanup or leaves the freeing
// to the finalizer.
ScriptCurve* NewCurve(KeyArray* keys)
{
    auto* curve = New<ScriptCurve>();
    ScriptCurve::Construct(curve, keys);
    return curve;
}

std::vector<float> Times(KeyArray* keys)
{
    std::vector<float> times;
    for (int32_t i = 0; i < keys->Length(); ++i)
    {
        times.push_back((*keys)[i].get_time());
    }
    return times;
}
} // namespace

TEST(AnimationScriptClasses, StartUpFindsEveryAnimationClass)
{
    // The report names the classes that start-up did not find, so the loop passes when none of
    // these names is in it.
    const std::string& report = EngineAPITest::CommonClassesReport();
    for (const char* name : {"AnimationCurve", "AnimationEvent", "Keyframe", "AnimatorStateInfo",
                             "AnimatorTransitionInfo", "AnimatorClipInfo", "SkeletonBone", "HumanBone"})
    {
        SCOPED_TRACE(name);
        // A missing name is searched for together with what follows it, a comma or a line end.
        // Without that, a longer class name starting with the same text would match too.
        const std::string missing = std::string("[VorlaEngine.dll]VorlaEngine.") + name;
        EXPECT_EQ(report.find(missing + ", "), std::string::npos) << report;
        EXPECT_EQ(report.find(missing + "\n"), std::string::npos) << report;
    }
    // Being found is not enough: the cached class has to be the very object registered from C++,
    // hence the pointer comparison.
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    EXPECT_EQ(reinterpret_cast<Managed::Class*>(common.animationState),
              Managed::ClassOf<VorlaEngine::AnimationState>());
    EXPECT_EQ(reinterpret_cast<Managed::Class*>(common.animationEvent),
              Managed::ClassOf<VorlaEngine::AnimationEvent>());
    EXPECT_EQ(reinterpret_cast<Managed::Class*>(common.keyframe), Managed::ClassOf<VorlaEngine::Keyframe>());
}

TEST(ScriptAnimationCurve, KeysComeBackSortedAndEvaluateAsTheNativeCurve)
{
    // A curve without keys is valid: its length is 0, its key array is empty instead of null, and
    // it evaluates to 0.
    ScriptCurve* empty = New<ScriptCurve>();
    ScriptCurve::Construct(empty);
    EXPECT_EQ(empty->get_length(), 0);
    ASSERT_NE(empty->GetKeys(), nullptr);
    EXPECT_EQ(empty->get_keys()->Length(), 0);
    EXPECT_EQ(empty->Evaluate(3.0f), 0.0f);
    empty->Cleanup();

    // The keys go in at times 1, 0, 0.5 and come back as 0, 0.5, 1, so index 1 holds the key at
    // 0.5 with value 2.
    ScriptCurve* curve = NewCurve(Keys({{1.0f, 10.0f}, {0.0f, 0.0f}, {0.5f, 2.0f}}));
    EXPECT_EQ(curve->get_length(), 3);
    EXPECT_EQ(Times(curve->get_keys()), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(curve->get_Item(1).m_Value, 2.0f);
    // The keys handed out are copies.
    (*curve->GetKeys())[0].m_Value = 99.0f;
    EXPECT_EQ(curve->GetKey_Internal(0).m_Value, 0.0f);

    ::AnimationCurve native;
    // The leading colons pick the engine's native types over the script-side ones.
    const ::Keyframe sorted[] = {::Keyframe(0.0f, 0.0f), ::Keyframe(0.5f, 2.0f), ::Keyframe(1.0f, 10.0f)};
    native.Assign(sorted, 3);
    // The times cover a point before the first key, the keys themselves, points between them and
    // one past the last. Equality is exact, so even a rounding difference fails.
    for (float t : {-1.0f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 2.5f})
    {
        SCOPED_TRACE(t);
        EXPECT_EQ(curve->Evaluate(t), native.Evaluate(t));
    }
    curve->Cleanup();
}

TEST(ScriptAnimationCurve, KeyIndicesAndGoneCurvesRaise)
{
    // Two keys make 0 and 1 the valid indices: -1 and 2 have to raise, and 1 must not.
    ScriptCurve* curve = NewCurve(Keys({{0.0f, 1.0f}, {1.0f, 2.0f}}));
    const std::string outOfRange = "System.IndexOutOfRangeException: GetKey";
    const std::string gone = "System.NullReferenceException: GetRef";

    EXPECT_EQ(RaisedBy([&] { curve->GetKey_Internal(-1); }), outOfRange);
    EXPECT_EQ(RaisedBy([&] { curve->get_Item(2); }), outOfRange);
    EXPECT_EQ(RaisedBy([&] { curve->GetKey_Internal(1); }), "");

    // Cleanup sets m_Ptr to null. From here on, reading the curve raises the null-reference error,
    // because there is no native curve behind it.
    curve->Cleanup();
    EXPECT_EQ(curve->m_Ptr, nullptr);
    EXPECT_EQ(RaisedBy([&] { curve->Evaluate(0.5f); }), gone);
    EXPECT_EQ(RaisedBy([&] { curve->get_length(); }), gone);
    EXPECT_EQ(RaisedBy([&] { curve->GetKeys(); }), gone);
    EXPECT_EQ(RaisedBy([&] { curve->GetKey_Internal(0); }), gone);
    // The negative index is refused before the curve is looked at.
    EXPECT_EQ(RaisedBy([&] { curve->GetKey_Internal(-1); }), outOfRange);
    // A second clean-up (the finalizer's, after an explicit one) frees nothing twice.
    EXPECT_EQ(RaisedBy([&] { curve->Finalize(); }), "");
    // A null script object, as managed code would pass it to the calls.
    auto evaluate = reinterpret_cast<float (*)(void*, float)>(
        Managed::ResolveInternalCall("VorlaEngine.AnimationCurve::Evaluate(System.Single)"));
    // The calls are resolved by name to pass a null object, which has no C++ member call. Here
    // Cleanup raises, whereas finalizing a curve already cleaned up raises nothing.
    auto cleanup =
        reinterpret_cast<void (*)(void*)>(Managed::ResolveInternalCall("VorlaEngine.AnimationCurve::Cleanup()"));
    EXPECT_EQ(RaisedBy([&] { evaluate(nullptr, 0.0f); }), gone);
    EXPECT_EQ(RaisedBy([&] { cleanup(nullptr); }), gone);
}

namespace
{
// Makes the curves in a function of its own, so that no local variable of the test refers to them.
// Weak handles let the test look each one up later without keeping it alive.
std::vector<Managed::GCHandle> DropCurves(int count)
{
    std::vector<Managed::GCHandle> handles;
    for (int i = 0; i < count; ++i)
    {
        ScriptCurve* curve = NewCurve(Keys({{0.0f, 1.0f}, {1.0f, float(i)}}));
        handles.push_back(Managed::NewHandle(reinterpret_cast<Managed::Object*>(curve), Managed::HandleKind::kWeak));
    }
    return handles;
}

// Overwrites 32 KB of stack where the frames of DropCurves lay. Old pointers left there could look
// like live references to a collector that scans the stack conservatively. Inlined, the buffer
// would be part of the caller's frame instead of covering the dead ones.
__attribute__((noinline)) void ClearCurveTestStack()
{
    volatile char scratch[32768];
    std::memset(const_cast<char*>(scratch), 0, sizeof(scratch));
}
} // namespace

// The leak check of the sanitizer build sees a curve the finalizer did not free, and a double free.
TEST(CurveCollection, ADroppedCurveFreesItsNativeCurve)
{
    constexpr int kCount = 32;
    const std::vector<Managed::GCHandle> handles = DropCurves(kCount);
    // The order matters: create, wipe the stack, then collect. Collecting before the wipe could
    // keep more curves alive.
    ClearCurveTestStack();
    Managed::CollectGarbage();
    int collected = 0;
    for (Managed::GCHandle handle : handles)
    {
        // A null target means that the curve was collected. A survivor is cleaned up by hand, so
        // that its native curve does not count as a leak.
        if (auto* kept = reinterpret_cast<ScriptCurve*>(Managed::GetHandleTarget(handle)))
        {
            kept->Cleanup();
        }
        else
        {
            ++collected;
        }
        Managed::FreeHandle(handle);
    }
    // A conservative collector may keep a stray few.
    EXPECT_GE(collected, kCount / 2);
}

namespace
{
// Recording stand-ins for the animator's natives.
struct AnimatorCalls
{
    Strings calls;
    int32_t playedHash = 0;
    int32_t playedLayer = 0;
    float playedTime = 0.0f;
};

AnimatorCalls& Recorded()
{
    static AnimatorCalls recorded;
    return recorded;
}

// Computes a real CRC-32 of the UTF-8 text, so its result equals Hash() of the same text. The cast
// keeps the 32 bits and may give a negative number; a null name gives 0.
int32_t RecordStringToHash(ScriptingObjectPtr name)
{
    const std::string text = name != nullptr ? Managed::ToUtf8(reinterpret_cast<Managed::String*>(name)) : "";
    Recorded().calls.push_back("StringToHash " + text);
    return name != nullptr ? static_cast<int32_t>(ComputeCRC32(text.data(), text.size())) : 0;
}

void RecordPlay(ScriptingObjectPtr, int32_t hash, int32_t layer, float time)
{
    Recorded().calls.push_back("Play");
    Recorded().playedHash = hash;
    Recorded().playedLayer = layer;
    Recorded().playedTime = time;
}

void RecordSetTrigger(ScriptingObjectPtr, ScriptingObjectPtr name)
{
    Recorded().calls.push_back("SetTriggerString " + Text(reinterpret_cast<Managed::String*>(name)));
}

void RecordResetTrigger(ScriptingObjectPtr, ScriptingObjectPtr name)
{
    Recorded().calls.push_back("ResetTriggerString " + Text(reinterpret_cast<Managed::String*>(name)));
}

void RecordStopPlayback(ScriptingObjectPtr)
{
    Recorded().calls.push_back("StopPlayback");
}

void RecordSetSpeed(ScriptingObjectPtr, float speed)
{
    Recorded().calls.push_back("set_speed " + std::to_string(speed));
}

// The sixth value, 5, is the tag that the test reads back, which shows that the returned struct
// arrives with its fields in place.
VorlaEngine::AnimatorStateInfo RecordGetStateInfo(ScriptingObjectPtr, int32_t layer)
{
    Recorded().calls.push_back("GetCurrentAnimatorStateInfo " + std::to_string(layer));
    return VorlaEngine::AnimatorStateInfo{1, 2, 3, 0.5f, 4.0f, 5, 1};
}

ScriptingObjectPtr RecordGetController(ScriptingObjectPtr)
{
    Recorded().calls.push_back("get_runtimeAnimatorController");
    static VorlaEngine::RuntimeAnimatorController* controller = New<VorlaEngine::RuntimeAnimatorController>();
    return reinterpret_cast<ScriptingObjectPtr>(controller);
}

// Replaces all the natives registered below when the names are bound a second time. Its line is in
// no expected list, so a member that looked its name up again would fail its case.
void Unexpected()
{
    Recorded().calls.push_back("a second resolution");
}

void RegisterAnimatorStandIns(bool unexpected)
{
    using Managed::InternalCallFunction;
    auto as = [&](auto* function)
    {
        return unexpected ? &Unexpected : reinterpret_cast<InternalCallFunction>(function);
    };
    Managed::RegisterInternalCall("VorlaEngine.Animator::StringToHash", as(&RecordStringToHash));
    Managed::RegisterInternalCall("VorlaEngine.Animator::Play", as(&RecordPlay));
    Managed::RegisterInternalCall("VorlaEngine.Animator::SetTriggerString", as(&RecordSetTrigger));
    Managed::RegisterInternalCall("VorlaEngine.Animator::ResetTriggerString", as(&RecordResetTrigger));
    Managed::RegisterInternalCall("VorlaEngine.Animator::StopPlayback", as(&RecordStopPlayback));
    Managed::RegisterInternalCall("VorlaEngine.Animator::set_speed", as(&RecordSetSpeed));
    Managed::RegisterInternalCall("VorlaEngine.Animator::GetCurrentAnimatorStateInfo", as(&RecordGetStateInfo));
    Managed::RegisterInternalCall("VorlaEngine.Animator::get_runtimeAnimatorController", as(&RecordGetController));
}

int32_t Hash(const char* text)
{
    return static_cast<int32_t>(ComputeCRC32(text, std::strlen(text)));
}
} // namespace

TEST(ScriptAnimator, MembersCallTheirNativesOnceResolved)
{
    // Registration comes before the first member call, because a member looks its native up when
    // first used and keeps what it found.
    RegisterAnimatorStandIns(false);
    auto* animator = New<VorlaEngine::Animator>();
    Managed::String* walk = Managed::NewString("Walk");
    Managed::String* jump = Managed::NewString("Jump");

    struct Case
    {
        const char* what;
        std::function<void()> call;
        Strings calls;
    };

    // Playing by name takes two natives, one to turn the name into a hash and one to play it.
    // Playing by hash skips the first, hence one entry instead of two.
    const Case cases[] = {
        {"play by name", [&] { animator->Play(walk); }, {"StringToHash Walk", "Play"}},
        {"play on a layer", [&] { animator->Play(walk, 2, 0.5f); }, {"StringToHash Walk", "Play"}},
        {"play by hash", [&] { animator->Play(Hash("Walk"), 1, 0.25f); }, {"Play"}},
        {"set trigger", [&] { animator->SetTrigger(jump); }, {"SetTriggerString Jump"}},
        {"reset trigger", [&] { animator->ResetTrigger(jump); }, {"ResetTriggerString Jump"}},
        {"stop playback", [&] { animator->StopPlayback(); }, {"StopPlayback"}},
        {"speed", [&] { animator->set_speed(2.0f); }, {"set_speed 2.000000"}},
        {"state",
         [&] { EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(3).m_Tag, 5); },
         {"GetCurrentAnimatorStateInfo 3"}},
        {"controller",
         [&] { EXPECT_NE(animator->get_runtimeAnimatorController(), nullptr); },
         {"get_runtimeAnimatorController"}},
    };
    // The second round runs after every name was registered again to another function: each member
    // keeps the function it resolved the first time.
    for (int round = 0; round < 2; ++round)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (round == 0 ? "" : ", again"));
            Recorded().calls.clear();
            c.call();
            EXPECT_EQ(Recorded().calls, c.calls);
        }
        RegisterAnimatorStandIns(true);
    }
    // The loop leaves the names bound to Unexpected; this puts the recording functions back for
    // members that are resolved later.
    RegisterAnimatorStandIns(false);

    animator->Play(walk);
    EXPECT_EQ(Recorded().playedHash, Hash("Walk"));
    // Play with a name alone fills in layer -1 and a time of minus infinity. The call with 2 and
    // 0.5 below shows that given values are passed on unchanged.
    EXPECT_EQ(Recorded().playedLayer, -1);
    EXPECT_EQ(Recorded().playedTime, -std::numeric_limits<float>::infinity());
    animator->Play(jump, 2, 0.5f);
    EXPECT_EQ(Recorded().playedHash, Hash("Jump"));
    EXPECT_EQ(Recorded().playedLayer, 2);
    EXPECT_EQ(Recorded().playedTime, 0.5f);
}

TEST(ScriptAnimatorRecords, NamesAndTransitionBitsMatch)
{
    RegisterAnimatorStandIns(false);
    // The record holds hashes instead of text. They match because the registered StringToHash
    // computes the same CRC-32 as Hash().
    VorlaEngine::AnimatorStateInfo state{
        Hash("Walk"), Hash("Locomotion.Walk"), Hash("Base Layer.Locomotion.Walk"), 0.5f, 1.0f, Hash("Moving"), 0};
    // The short name, the path without the layer and the full path are stored as three hashes, and
    // a match with one of them is enough.
    for (const char* name : {"Walk", "Locomotion.Walk", "Base Layer.Locomotion.Walk"})
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(state.IsName(Managed::NewString(name)));
    }
    EXPECT_FALSE(state.IsName(Managed::NewString("Run")));
    EXPECT_TRUE(state.IsTag(Managed::NewString("Moving")));
    // The tag is compared apart from the names: Walk names this state but is not its tag.
    EXPECT_FALSE(state.IsTag(Managed::NewString("Walk")));
    EXPECT_FALSE(state.get_loop());

    struct Bits
    {
        int32_t type;
        bool entry;
        bool exit;
    };

    // Entry is the bit worth 2 and exit the bit worth 4. So 6 (2 + 4) sets both, while 1 and 8 are
    // other bits and set neither, which a plain test for non-zero would get wrong.
    for (const Bits& b : {Bits{0, false, false}, Bits{2, true, false}, Bits{4, false, true}, Bits{6, true, true},
                          Bits{1, false, false}, Bits{8, false, false}})
    {
        SCOPED_TRACE(b.type);
        VorlaEngine::AnimatorTransitionInfo transition{};
        transition.m_TransitionType = b.type;
        EXPECT_EQ(transition.get_entry(), b.entry);
        EXPECT_EQ(transition.get_exit(), b.exit);
    }

    // The native form widens the any-state flag; any non-zero value comes back as true.
    VorlaEngine::AnimatorTransitionInfoNative native{Hash("A -> B"), Hash("user"), Hash("AB"), 0.25f, 7, 6};
    VorlaEngine::AnimatorTransitionInfo transition{};
    VorlaEngine::AnimatorTransitionInfoFromNative(native, transition);
    EXPECT_TRUE(transition.get_anyState());
    // The first and the third hash, here of "A -> B" and "AB", both answer IsName; the second is
    // the user name and answers IsUserName.
    EXPECT_TRUE(transition.IsName(Managed::NewString("A -> B")));
    EXPECT_TRUE(transition.IsName(Managed::NewString("AB")));
    EXPECT_TRUE(transition.IsUserName(Managed::NewString("user")));
    EXPECT_FALSE(transition.IsUserName(Managed::NewString("AB")));
    VorlaEngine::AnimatorTransitionInfoNative back{};
    VorlaEngine::AnimatorTransitionInfoToNative(transition, back);
    // The flag went in as 7 and became true, so it comes out as 1; the number itself is not kept.
    // The transition type is carried over unchanged.
    EXPECT_EQ(back.anyState, 1);
    EXPECT_EQ(back.transitionType, 6);
    native.anyState = 0;
    VorlaEngine::AnimatorTransitionInfoFromNative(native, transition);
    EXPECT_FALSE(transition.get_anyState());
}

TEST(ScriptBoneRecords, NativeFormsKeepTheNamesAndCleanUpFreesThem)
{
    VorlaEngine::HumanBone human{};
    // The last character takes two bytes in UTF-8, so a conversion that loses or splits non-ASCII
    // text would show.
    human.set_boneName(Managed::NewString("mixamorig:Hips \xc3\xa9"));
    // A null name has to stay null through both conversions and not turn into an empty string.
    human.set_humanName(nullptr);
    human.limit.m_AxisLength = 0.5f;
    human.limit.m_UseDefaultValues = 1;
    VorlaEngine::HumanBoneNative nativeHuman{};
    VorlaEngine::HumanBoneToNative(human, nativeHuman);
    ASSERT_NE(nativeHuman.boneName, nullptr);
    EXPECT_STREQ(nativeHuman.boneName, "mixamorig:Hips \xc3\xa9");
    EXPECT_EQ(nativeHuman.humanName, nullptr);
    VorlaEngine::HumanBone humanBack{};
    VorlaEngine::HumanBoneFromNative(nativeHuman, humanBack);
    EXPECT_EQ(Text(humanBack.get_boneName()), "mixamorig:Hips \xc3\xa9");
    EXPECT_EQ(humanBack.get_humanName(), nullptr);
    EXPECT_EQ(humanBack.limit.m_AxisLength, 0.5f);
    EXPECT_EQ(humanBack.limit.m_UseDefaultValues, 1);
    VorlaEngine::CleanUpHumanBoneNative(nativeHuman);
    EXPECT_EQ(nativeHuman.boneName, nullptr);
    // The second call meets the pointers cleared by the first and must free nothing again.
    VorlaEngine::CleanUpHumanBoneNative(nativeHuman);

    VorlaEngine::SkeletonBone skeleton{};
    skeleton.name = Managed::NewString("Spine");
    skeleton.rotation = VorlaEngine::Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
    skeleton.scale = VorlaEngine::Vector3(1.0f, 2.0f, 3.0f);
    skeleton.transformModified = 1;
    VorlaEngine::SkeletonBoneNative nativeSkeleton{};
    VorlaEngine::SkeletonBoneToNative(skeleton, nativeSkeleton);
    VorlaEngine::SkeletonBone skeletonBack{};
    VorlaEngine::SkeletonBoneFromNative(nativeSkeleton, skeletonBack);
    EXPECT_EQ(Text(skeletonBack.name), "Spine");
    // The text is equal but the string object is a new one, because the name went through a native
    // copy.
    EXPECT_NE(reinterpret_cast<void*>(skeletonBack.name), reinterpret_cast<void*>(skeleton.name));
    EXPECT_EQ(skeletonBack.scale.y, 2.0f);
    EXPECT_EQ(skeletonBack.rotation.w, 1.0f);
    EXPECT_EQ(skeletonBack.transformModified, 1);
    VorlaEngine::CleanUpSkeletonBoneNative(nativeSkeleton);
    EXPECT_EQ(nativeSkeleton.name, nullptr);
}

TEST(ScriptAnimationEvent, ANewEventHasEmptyStringsAndTheGettersTellTheirSource)
{
    auto* event = New<VorlaEngine::AnimationEvent>();
    VorlaEngine::AnimationEvent::Construct(event);
    // The two strings start empty, not null, so a script can read their length at once; the object
    // reference starts as null.
    ASSERT_NE(event->get_functionName(), nullptr);
    ASSERT_NE(event->get_stringParameter(), nullptr);
    EXPECT_EQ(event->get_functionName()->m_Length, 0);
    EXPECT_EQ(event->get_data()->m_Length, 0);
    EXPECT_EQ(event->get_objectReferenceParameter(), nullptr);
    EXPECT_EQ(event->m_Source, VorlaEngine::AnimationEventSource::NoSource);
    EXPECT_FALSE(event->get_isFiredByLegacy());
    EXPECT_FALSE(event->get_isFiredByAnimator());
    // Both properties share one value: what is written as data is read back as the string
    // parameter.
    event->set_data(Managed::NewString("x"));
    EXPECT_EQ(Text(event->get_stringParameter()), "x");

    // For one event source, whether the state getter and the two animator getters return without a
    // report.
    struct Case
    {
        VorlaEngine::AnimationEventSource source;
        bool stateQuiet;
        bool animatorQuiet;
    };

    auto* sender = New<VorlaEngine::AnimationState>();
    // Legacy keeps the state getter quiet and Animator the two info getters; an event without a
    // source makes both groups report.
    for (const Case& c : {Case{VorlaEngine::AnimationEventSource::NoSource, false, false},
                          Case{VorlaEngine::AnimationEventSource::Legacy, true, false},
                          Case{VorlaEngine::AnimationEventSource::Animator, false, true}})
    {
        SCOPED_TRACE(static_cast<int32_t>(c.source));
        // The fields are filled in whatever the source is, so a getter that does not fit the
        // source still has a value to return, and the test can tell a report from a refusal.
        event->m_Source = c.source;
        event->m_StateSender = sender;
        event->m_AnimatorStateInfo.m_FullPath = 17;
        event->m_AnimatorClipInfo.m_Weight = 0.5f;
        VorlaEngine::AnimationState* state = nullptr;
        const std::string stateReport = CaptureReports([&] { state = event->get_animationState(); });
        EXPECT_EQ(state, sender) << "the field is returned whatever the source";
        EXPECT_EQ(stateReport.empty(), c.stateQuiet) << stateReport;
        int32_t fullPath = 0;
        float weight = 0.0f;
        // Both info getters run inside one capture, so an event from another source has to leave
        // exactly two reports, one for each getter.
        const std::string infoReport = CaptureReports(
            [&]
            {
                fullPath = event->get_animatorStateInfo().m_FullPath;
                weight = event->get_animatorClipInfo().m_Weight;
            });
        EXPECT_EQ(fullPath, 17);
        EXPECT_EQ(weight, 0.5f);
        EXPECT_EQ(infoReport.empty(), c.animatorQuiet) << infoReport;
        if (!c.animatorQuiet)
        {
            EXPECT_EQ(CountOccurrences(infoReport, "was not fired by an Animator"), 2u) << infoReport;
        }
    }
}
