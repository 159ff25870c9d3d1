// The native animation event: its stored form in every transfer kind, its script-side form, and the
// firing into the script components of a game object.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/AnimationEvent.h"
#include "ScriptAPI/Engine/AnimationState.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Object.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;
using Strings = std::vector<std::string>;

// Log shared by the receiver classes and the tests: a fired method appends one line, and the test
// compares the whole list, so both the order and the number of calls are checked. It outlives a
// test, which is why SetUp clears it.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Gives a null string its own spelling, so a receiver handed null can be told apart from one
// handed an empty string.
std::string Text(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string("<null>");
}

// What the last receiver taking the whole event was handed.
struct SeenEvent
{
    // Holds just the pointer, so the next TakeEvent call overwrites it. A test that compares two
    // firings has to copy the pointer before it fires again.
    VorlaEngine::AnimationEvent* event = nullptr;
};

SeenEvent& Seen()
{
    static SeenEvent seen;
    return seen;
}

// Returns a reference to the pointer, so TakeObject can store through the call and SetUp can reset
// it the same way.
VorlaEngine::Object*& SeenObject()
{
    static VorlaEngine::Object* object = nullptr;
    return object;
}

enum class Mood : int32_t
{
    Calm = 0,
    // Equals the intParameter that EventCalling sets, so an unadjusted event reaches TakeMood as a
    // declared enumerator.
    Angry = 7,
};

// These registrations run during static initialization, in the order they are written in this
// file. Mood therefore comes before Receiver, which takes it as a parameter, and Receiver before
// DerivedReceiver, which names it as parent.
Managed::Class* const s_Mood = Managed::ClassBuilder<Mood>("Assembly-CSharp.dll", "Game", "Mood").Register();

class Receiver : public VorlaEngine::MonoBehaviour
{
public:
    void Step() { Calls().push_back("Receiver.Step"); }

    // Does not throw, unlike OtherReceiver::Throw. Its log line after that failure is what shows
    // that the remaining scripts are still called.
    void Throw() { Calls().push_back("Receiver.Throw"); }

    // Differs from Step in case only, and logs a different text, so a lookup that ignored case
    // would show up in the call list.
    void step() { Calls().push_back("Receiver.step"); }

    static void Shared() { Calls().push_back("Receiver.Shared"); }

    // std::to_string prints six decimals, so 1.5f is logged as "float 1.500000".
    void TakeFloat(float value) { Calls().push_back("float " + std::to_string(value)); }

    void TakeInt(int32_t value) { Calls().push_back("int " + std::to_string(value)); }

    void TakeString(Managed::String* value) { Calls().push_back("string " + Text(value)); }

    // Logs the number instead of a name, because an event may carry a value with no enumerator,
    // such as -2.
    void TakeMood(Mood value) { Calls().push_back("mood " + std::to_string(static_cast<int32_t>(value))); }

    void TakeEvent(VorlaEngine::AnimationEvent* event)
    {
        Seen().event = event;
        Calls().push_back("event");
    }

    void TakeObject(VorlaEngine::Object* object)
    {
        SeenObject() = object;
        Calls().push_back(object != nullptr ? "object" : "object null");
    }

    void TakeTransform(VorlaEngine::Transform* transform)
    {
        Calls().push_back(transform != nullptr ? "transform" : "transform null");
    }

    // Unfit as a receiver because of its two parameters. OtherReceiver has a fitting method of the
    // same name, so one firing covers a refused and an accepted script.
    void TakeTwo(int32_t, int32_t) { Calls().push_back("two"); }

    // One parameter, but of a type an event cannot supply, so it is refused for the type and not
    // for the count.
    void TakeVector(VorlaEngine::Vector3) { Calls().push_back("vector"); }

    // As a coroutine, its body does not run merely because the method was called. The first line
    // is logged once the coroutine is started, the second only if it is resumed after the
    // co_yield.
    Managed::Coroutine Routine()
    {
        Calls().push_back("routine started");
        co_yield nullptr;
        Calls().push_back("routine resumed");
    }

    // Immediate destruction is refused while an event is answered.
    void DestroyOwnObject()
    {
        // The leading :: is needed: inside this class the plain name MonoBehaviour means the
        // script-side base class, while the cached pointer is cast to the native component.
        auto* native = static_cast<::MonoBehaviour*>(GetCachedPtr());
        DestroyObjectChecked(native->GetGameObjectPtr(), false);
        // Logged after the request returns, so its presence shows that the refusal did not cut the
        // receiver short.
        Calls().push_back("destroy asked");
    }
};

class OtherReceiver : public VorlaEngine::MonoBehaviour
{
public:
    void Step() { Calls().push_back("OtherReceiver.Step"); }

    // The "other " prefix here and in TakeVector is what the test for unfit receivers looks for to
    // tell whose method ran.
    void TakeTwo(int32_t) { Calls().push_back("other two"); }

    void TakeVector() { Calls().push_back("other vector"); }

    void Throw()
    {
        // Logged before raising, so the list shows that the method was entered even though it
        // never returns normally.
        Calls().push_back("OtherReceiver.Throw");
        Managed::RaiseInvalidOperation("the receiver failed");
    }
};

// Inherits Step and the rest.
class DerivedReceiver : public Receiver
{
};

// Has only a case variant and a static method of the name.
class CaseReceiver : public VorlaEngine::MonoBehaviour
{
public:
    // Neither method of this class may answer the event "Step": this one has the wrong case, the
    // other is static. Both log a text of their own, so a wrong match would be visible.
    void step() { Calls().push_back("CaseReceiver.step"); }

    static void Step() { Calls().push_back("CaseReceiver.Step static"); }
};

// The strings are the names an event's functionName is matched against. A method added to the
// class needs its own entry here before an event can reach it by name.
Managed::Class* const s_Receiver = Managed::ClassBuilder<Receiver>("Assembly-CSharp.dll", "Game", "Receiver")
                                       .Parent<VorlaEngine::MonoBehaviour>()
                                       .Method<&Receiver::Step>("Step")
                                       .Method<&Receiver::Throw>("Throw")
                                       .Method<&Receiver::step>("step")
                                       .Method<&Receiver::Shared>("Shared")
                                       .Method<&Receiver::TakeFloat>("TakeFloat")
                                       .Method<&Receiver::TakeInt>("TakeInt")
                                       .Method<&Receiver::TakeString>("TakeString")
                                       .Method<&Receiver::TakeMood>("TakeMood")
                                       .Method<&Receiver::TakeEvent>("TakeEvent")
                                       .Method<&Receiver::TakeObject>("TakeObject")
                                       .Method<&Receiver::TakeTransform>("TakeTransform")
                                       .Method<&Receiver::TakeTwo>("TakeTwo")
                                       .Method<&Receiver::TakeVector>("TakeVector")
                                       .Method<&Receiver::Routine>("Routine")
                                       .Method<&Receiver::DestroyOwnObject>("DestroyOwnObject")
                                       .Register();

Managed::Class* const s_OtherReceiver =
    Managed::ClassBuilder<OtherReceiver>("Assembly-CSharp.dll", "Game", "OtherReceiver")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Method<&OtherReceiver::Step>("Step")
        .Method<&OtherReceiver::TakeTwo>("TakeTwo")
        .Method<&OtherReceiver::TakeVector>("TakeVector")
        .Method<&OtherReceiver::Throw>("Throw")
        .Register();

// Registers no method of its own, so "Step" can be found only through the parent. The call is then
// logged as "Receiver.Step", with nothing to mark the derived class.
Managed::Class* const s_DerivedReceiver =
    Managed::ClassBuilder<DerivedReceiver>("Assembly-CSharp.dll", "Game", "DerivedReceiver")
        .Parent<Receiver>()
        .Register();

// Both methods are registered, so when "Step" calls neither, it is the lookup that rejected them
// and not a missing entry.
Managed::Class* const s_CaseReceiver =
    Managed::ClassBuilder<CaseReceiver>("Assembly-CSharp.dll", "Game", "CaseReceiver")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Method<&CaseReceiver::step>("step")
        .Method<&CaseReceiver::Step>("Step")
        .Register();

// An older stored event: the same fields without "messageOptions".
struct OlderEvent
{
    // The values set here are distinctive, so after the read a 9 or "Old" must have come from the
    // stored bytes and not from a fresh event.
    float time = 2.0f;
    EngineString functionName = "Old";
    EngineString data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.5f;
    int32_t intParameter = 9;

    // One template serves both the binary writer and the type tree generator, so tree and bytes
    // describe the same layout. The names have to stay equal to those of AnimationEvent, since the
    // checked read pairs fields by them.
    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
    }
};

// Leaves the object reference unset, so a test that needs one assigns it afterwards. The floats
// 0.25 and 1.5 are exact in binary, which lets the tests compare them with plain equality.
AnimationEvent EventCalling(const char* functionName)
{
    AnimationEvent event;
    event.time = 0.25f;
    event.functionName = functionName;
    event.data = "footstep";
    event.floatParameter = 1.5f;
    event.intParameter = 7;
    event.messageOptions = 1;
    return event;
}

class AnimationEventFiring : public testing::Test
{
protected:
    void SetUp() override
    {
        Calls().clear();
        Seen() = SeenEvent();
        SeenObject() = nullptr;
    }

    void TearDown() override
    {
        // Looks objects up by id because a test may already have destroyed some of them. The
        // lookup then yields null, the cast of null stays null, and the entry is skipped instead
        // of being destroyed twice.
        for (InstanceID id : m_Objects)
        {
            if (auto* gameObject = dynamic_cast<Vorla::GameObject*>(FindLoadedObject(id)))
            {
                DestroyGameObject(*gameObject);
            }
        }
        m_Objects.clear();
    }

    Vorla::GameObject& MakeObject(const char* name)
    {
        Vorla::GameObject& gameObject = NewGameObjectWithComponents(name, true, 0, "Transform", nullptr);
        // Recording the id hands the cleanup to TearDown, so tests need not destroy what they make
        // here.
        m_Objects.push_back(gameObject.GetInstanceID());
        return gameObject;
    }

    // Returns the native component, not the script object. The order of these calls on one game
    // object is the component order that the expected call lists rely on.
    static ::MonoBehaviour& AddScript(Vorla::GameObject& gameObject, Managed::Class* klass)
    {
        EngineString error;
        auto* behaviour = static_cast<::MonoBehaviour*>(AddComponentWithRequirements(
            gameObject, ::MonoBehaviour::kClassID, reinterpret_cast<ScriptingClassPtr>(klass), error));
        EXPECT_NE(behaviour, nullptr) << error.c_str();
        return *behaviour;
    }

    // A game object with one receiver; the event fires from its transform.
    Vorla::Component& Animated(Managed::Class* klass = s_Receiver)
    {
        Vorla::GameObject& gameObject = MakeObject("Animated");
        AddScript(gameObject, klass);
        return *gameObject.GetTransform();
    }

private:
    std::vector<InstanceID> m_Objects;
};
} // namespace

TEST(AnimationEventRecord, RoundTripsInEveryKind)
{
    // The ten characters of "OnFootstep" need two bytes of padding and the four of "left" need
    // none, so both string cases are stored. The negative intParameter checks that the sign
    // survives.
    AnimationEvent event = EventCalling("OnFootstep");
    event.data = "left";
    event.objectReferenceParameter = PPtr<Object>(42);
    event.intParameter = -3;
    event.messageOptions = 1;

    const Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { event.Transfer(t); });
    // Strings padded to four bytes: 4 + (4 + 12) + (4 + 4) + 12 + 4 + 4 + 4.
    ASSERT_EQ(bytes.size(), 52u);
    TypeTree tree;
    GenerateTypeTree(event, "AnimationEvent", tree, 0);
    // Walking the bytes by the tree must end exactly at their end; a field known to just one of
    // the two would give different sizes.
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    const std::string dump = TransferTest::DumpTree(tree);
    // The searched text runs to the line's end, so the type, size and flags are compared along
    // with the name.
    EXPECT_NE(dump.find(" functionName string -1 0x8000\n  Array Array -1 0x4001 array\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find(" messageOptions int 4 0x0\n"), std::string::npos) << dump;

    // Shared by the three reads below, so each must restore the same values. The id is compared as
    // a number; no object needs to be loaded for it.
    auto same = [&](const AnimationEvent& read)
    {
        EXPECT_EQ(read.time, event.time);
        EXPECT_EQ(read.functionName, event.functionName);
        EXPECT_EQ(read.data, event.data);
        EXPECT_EQ(read.objectReferenceParameter.GetInstanceID(), 42);
        EXPECT_EQ(read.floatParameter, event.floatParameter);
        EXPECT_EQ(read.intParameter, event.intParameter);
        EXPECT_EQ(read.messageOptions, event.messageOptions);
        // The sender is not part of the stored form, as the 52 bytes are used up by the other
        // fields, so a read has to leave it null.
        EXPECT_EQ(read.stateSender, nullptr);
    };
    {
        SCOPED_TRACE("binary");
        AnimationEvent read;
        // The returned count must equal the size: a read that stopped early could still have
        // filled the leading fields correctly.
        EXPECT_EQ(TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { read.Transfer(t); }), bytes.size());
        same(read);
    }
    {
        SCOPED_TRACE("checked");
        AnimationEvent read;
        // This read is given the tree as well as the bytes, so it also checks that the generated
        // tree is good enough to find the fields by.
        TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { t.TransferRoot(read, "AnimationEvent"); });
        same(read);
    }
    {
        SCOPED_TRACE("swapped");
        // Every 32-bit word reversed, string lengths included; the text bytes and padding stay.
        Bytes swapped = bytes;
        // Works in place on the captured copy, leaving the original bytes for comparison by value
        // in the other reads.
        auto reverse = [&](size_t at)
        {
            std::reverse(swapped.begin() + at, swapped.begin() + at + 4);
        };
        // The offsets are time at 0, the name's length at 4 with text up to 20, the data's length
        // at 20 with text up to 28, the reference's 32-bit part at 28, and after its 64-bit part
        // the float, the int and the options at 40, 44 and 48. A length left unreversed would be
        // read as 167772160 instead of 10. Changing either string moves these offsets.
        for (size_t at : {0u, 4u, 20u, 28u, 40u, 44u, 48u})
        {
            reverse(at);
        }
        // The reference's 64-bit word reverses as a whole.
        std::reverse(swapped.begin() + 32, swapped.begin() + 40);
        AnimationEvent read;
        TransferTest::Read<SwappedReadTransfer>(swapped, kSwapEndianess, [&](auto& t) { read.Transfer(t); });
        same(read);
    }
    {
        SCOPED_TRACE("remap");
        // Only the object reference is offered, and it is written back.
        AnimationEvent remapped = event;

        struct CountingShift final : GenerateIDFunctor
        {
            // Counts the calls, so the test also notices if a plain integer such as intParameter
            // were offered as an id.
            int offered = 0;

            int32_t MapInstanceID(int32_t id, int32_t) override
            {
                ++offered;
                // Returns a changed id so that writing back can be seen: 42 goes in and 43 must be
                // in the event afterwards.
                return id + 1;
            }
        } shift;

        RemapTransfer remap(0, true);
        remap.SetGenerateIDFunctor(&shift);
        remapped.Transfer(remap);
        EXPECT_EQ(shift.offered, 1);
        EXPECT_EQ(remapped.objectReferenceParameter.GetInstanceID(), 43);
    }
}

TEST(AnimationEventRecord, CheckedReadWithoutMessageOptionsLeavesItZero)
{
    // The tree is made from the older layout, so it has no entry for messageOptions and the read
    // finds nothing to fill that field from.
    OlderEvent older;
    const Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { older.Transfer(t); });
    TypeTree tree;
    GenerateTypeTree(older, "AnimationEvent", tree, 0);

    AnimationEvent read;
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { t.TransferRoot(read, "AnimationEvent"); });
    // The fields that are present must still be read, so a zero in messageOptions cannot come from
    // a read that did nothing at all.
    EXPECT_EQ(read.functionName, EngineString("Old"));
    EXPECT_EQ(read.intParameter, 9);
    EXPECT_EQ(read.messageOptions, 0);
}

TEST(AnimationEventRecord, ScriptRecordHasTheScriptClassLayout)
{
    Managed::Class* klass = Managed::ClassOf<VorlaEngine::AnimationEvent>();
    ASSERT_NE(klass, nullptr);
    // The rows must follow the declaration order of the script class, because the loop below pairs
    // them with the class's fields by index.
    const std::pair<const char*, size_t> fields[] = {
        {"m_Time", offsetof(AnimationEventScriptRecord, m_Time)},
        {"m_FunctionName", offsetof(AnimationEventScriptRecord, m_FunctionName)},
        {"m_StringParameter", offsetof(AnimationEventScriptRecord, m_StringParameter)},
        {"m_ObjectReferenceParameter", offsetof(AnimationEventScriptRecord, m_ObjectReferenceParameter)},
        {"m_FloatParameter", offsetof(AnimationEventScriptRecord, m_FloatParameter)},
        {"m_IntParameter", offsetof(AnimationEventScriptRecord, m_IntParameter)},
        {"m_MessageOptions", offsetof(AnimationEventScriptRecord, m_MessageOptions)},
        {"m_Source", offsetof(AnimationEventScriptRecord, m_Source)},
        {"m_StateSender", offsetof(AnimationEventScriptRecord, m_StateSender)},
        {"m_AnimatorStateInfo", offsetof(AnimationEventScriptRecord, m_AnimatorStateInfo)},
        {"m_AnimatorClipInfo", offsetof(AnimationEventScriptRecord, m_AnimatorClipInfo)},
    };
    // An assertion and not an expectation, because the loop indexes the class's fields by the
    // length of this table.
    ASSERT_EQ(klass->fields.size(), std::size(fields));
    for (size_t i = 0; i < std::size(fields); ++i)
    {
        SCOPED_TRACE(fields[i].first);
        EXPECT_EQ(klass->fields[i]->name, fields[i].first);
        // Class offsets count from the start of the managed object, and the record starts 16 bytes
        // into it. A field at offset 8 of the record must thus be at 24 in the class. A mismatch
        // would have native code fill the wrong script field.
        EXPECT_EQ(klass->fields[i]->offset, static_cast<int32_t>(16 + fields[i].second));
    }
    // At least, not exactly, since the instance may be larger than the 16 bytes and the record
    // together.
    EXPECT_GE(klass->instanceSize, static_cast<int32_t>(16 + sizeof(AnimationEventScriptRecord)));
}

TEST_F(AnimationEventFiring, EveryScriptWithTheMethodIsCalledInComponentOrder)
{
    Vorla::GameObject& gameObject = MakeObject("Animated");
    AddScript(gameObject, s_OtherReceiver);
    ::MonoBehaviour& disabled = AddScript(gameObject, s_Receiver);
    // A disabled script still receives the event: the first "Receiver.Step" in the list below is
    // this one's, the second comes from the DerivedReceiver.
    disabled.SetEnabled(false);
    AddScript(gameObject, s_CaseReceiver);
    AddScript(gameObject, s_DerivedReceiver);

    const AnimationEvent event = EventCalling("Step");
    EXPECT_TRUE(FireAnimationEvent(event, *gameObject.GetTransform(), nullptr, nullptr, nullptr));
    // The case variant and the static method of CaseReceiver are not called; DerivedReceiver's
    // inherited method is.
    EXPECT_EQ(Calls(), (Strings{"OtherReceiver.Step", "Receiver.Step", "Receiver.Step"}));

    // A receiver's exception is logged and the walk goes on.
    Calls().clear();
    // Runs the firing and returns the text reported meanwhile, so the exception can be looked for
    // in the log while the calls are checked separately.
    const std::string thrown = CaptureReports(
        [&] { FireAnimationEvent(EventCalling("Throw"), *gameObject.GetTransform(), nullptr, nullptr, nullptr); });
    EXPECT_NE(thrown.find("the receiver failed"), std::string::npos) << thrown;
    EXPECT_EQ(Calls(), (Strings{"OtherReceiver.Throw", "Receiver.Throw", "Receiver.Throw"}));

    // A name no script has: nothing called and nothing reported, whatever the options say.
    Calls().clear();
    for (int32_t options : {0, 1})
    {
        AnimationEvent missing = EventCalling("NoSuchMethod");
        missing.messageOptions = options;
        EXPECT_EQ(
            CaptureReports([&] { FireAnimationEvent(missing, *gameObject.GetTransform(), nullptr, nullptr, nullptr); }),
            "");
    }
    EXPECT_TRUE(Calls().empty());
}

TEST_F(AnimationEventFiring, AnInactiveObjectCallsNothing)
{
    Vorla::Component& component = Animated();
    component.GetGameObjectPtr()->SetActive(false);
    std::string reports;
    // Starts as true, so the false expected below can only have been put there by the firing.
    bool fired = true;
    reports =
        CaptureReports([&] { fired = FireAnimationEvent(EventCalling("Step"), component, nullptr, nullptr, nullptr); });
    EXPECT_FALSE(fired);
    EXPECT_EQ(reports, "");
    // The receiver does have a Step method, so the empty list is due to the inactive object and
    // not to a failed lookup.
    EXPECT_TRUE(Calls().empty());
}

TEST_F(AnimationEventFiring, UnfitReceiversAreReportedAndTheOthersStillCalled)
{
    Vorla::GameObject& gameObject = MakeObject("Animated");
    AddScript(gameObject, s_Receiver);
    AddScript(gameObject, s_OtherReceiver);
    // With each name the Receiver's method is unfit, once for the number of parameters and once
    // for the type, while the OtherReceiver's can be called.
    for (const char* name : {"TakeTwo", "TakeVector"})
    {
        SCOPED_TRACE(name);
        Calls().clear();
        const std::string reports = CaptureReports(
            [&] { FireAnimationEvent(EventCalling(name), *gameObject.GetTransform(), nullptr, nullptr, nullptr); });
        const std::string expected =
            std::string("Failed to call AnimationEvent ") + name +
            " of class Receiver.\nThe function must have either 0 or 1 parameters and the parameter can only be: "
            "string, float, int, enum, Object and AnimationEvent.";
        EXPECT_NE(reports.find(expected), std::string::npos) << reports;
        // Exactly one report: the fitting method of the second script must not be complained
        // about.
        EXPECT_EQ(CountOccurrences(reports, "Failed to call AnimationEvent"), 1u) << reports;
        // Stops the test before the next line would index an empty list.
        ASSERT_EQ(Calls().size(), 1u);
        // A search from the back limited to position 0 is a prefix test: it yields 0 only if the
        // text starts with "other ".
        EXPECT_EQ(Calls()[0].rfind("other ", 0), 0u);
    }
}

TEST_F(AnimationEventFiring, TheArgumentFollowsTheParameter)
{
    // A separate object without scripts, so it can be referenced and later destroyed while the
    // receiver's own object stays.
    Vorla::GameObject& target = MakeObject("Target");
    Vorla::Component& component = Animated();

    struct Case
    {
        const char* method;
        // Changes the event after EventCalling has filled it; a null entry leaves it as it is.
        std::function<void(AnimationEvent&)> adjust;
        const char* received;
    };

    // Each row fires one method and names the single line it must log. The unadjusted event
    // supplies 1.5, 7 and "footstep", and the parameter's type decides which is passed, so TakeInt
    // and TakeMood both get 7. An empty string arrives as an empty string, not as null, and an id
    // with no object behind it arrives as null. The row with the target itself must stay last,
    // because the check after the loop reads what it left in SeenObject.
    const Case cases[] = {
        {"TakeFloat", nullptr, "float 1.500000"},
        {"TakeInt", nullptr, "int 7"},
        {"TakeString", nullptr, "string footstep"},
        {"TakeString", [](AnimationEvent& e) { e.data = ""; }, "string "},
        {"TakeMood", nullptr, "mood 7"},
        {"TakeMood", [](AnimationEvent& e) { e.intParameter = -2; }, "mood -2"},
        {"TakeObject", nullptr, "object null"},
        // An object of another class than the parameter's does not reach the receiver.
        {"TakeTransform", [&](AnimationEvent& e) { e.objectReferenceParameter = PPtr<Object>(target.GetInstanceID()); },
         "transform null"},
        {"TakeTransform",
         [&](AnimationEvent& e) { e.objectReferenceParameter = PPtr<Object>(target.GetTransform()->GetInstanceID()); },
         "transform"},
        {"TakeObject", [](AnimationEvent& e) { e.objectReferenceParameter = PPtr<Object>(987654); }, "object null"},
        {"TakeObject", [&](AnimationEvent& e) { e.objectReferenceParameter = PPtr<Object>(target.GetInstanceID()); },
         "object"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + " -> " + c.received);
        Calls().clear();
        AnimationEvent event = EventCalling(c.method);
        // An empty std::function tests as false; calling it would throw.
        if (c.adjust)
        {
            c.adjust(event);
        }
        FireAnimationEvent(event, component, nullptr, nullptr, nullptr);
        EXPECT_EQ(Calls(), Strings{c.received});
    }
    // The last case's object came as the target's own wrapper.
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(SeenObject()), GetOrCreateScriptingWrapper(&target));

    // The referenced object destroyed: the receiver gets null.
    AnimationEvent event = EventCalling("TakeObject");
    // The id is taken before the destruction, since the reference to the target may not be used
    // afterwards. The event keeps that id, so the null must come from resolving it at firing time.
    event.objectReferenceParameter = PPtr<Object>(target.GetInstanceID());
    DestroyGameObject(target);
    Calls().clear();
    FireAnimationEvent(event, component, nullptr, nullptr, nullptr);
    EXPECT_EQ(Calls(), Strings{"object null"});
}

TEST_F(AnimationEventFiring, TheEventArgumentCarriesItsSource)
{
    Vorla::Component& component = Animated();
    AnimationEvent event = EventCalling("TakeEvent");
    event.objectReferenceParameter = PPtr<Object>(component.GetGameObjectPtr()->GetInstanceID());

    // No source: zeroed animator fields.
    FireAnimationEvent(event, component, nullptr, nullptr, nullptr);
    // Kept for comparison with the event object of the next firing, which replaces the pointer in
    // Seen.
    VorlaEngine::AnimationEvent* seen = Seen().event;
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->m_Time, 0.25f);
    EXPECT_EQ(Text(seen->m_FunctionName), "TakeEvent");
    EXPECT_EQ(Text(seen->m_StringParameter), "footstep");
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(seen->m_ObjectReferenceParameter),
              GetOrCreateScriptingWrapper(component.GetGameObjectPtr()));
    EXPECT_EQ(seen->m_FloatParameter, 1.5f);
    EXPECT_EQ(seen->m_IntParameter, 7);
    EXPECT_EQ(seen->m_MessageOptions, 1);
    EXPECT_EQ(seen->m_Source, VorlaEngine::AnimationEventSource::NoSource);
    EXPECT_EQ(seen->m_StateSender, nullptr);
    EXPECT_EQ(seen->m_AnimatorStateInfo.m_FullPath, 0);
    EXPECT_EQ(seen->m_AnimatorClipInfo.m_ClipInstanceID, 0);
    EXPECT_EQ(seen->m_AnimatorClipInfo.m_Weight, 0.0f);

    // A legacy state: its script object, the same one on the next firing.
    {
        // The state lives in this block so that its destructor runs at the closing brace, ahead of
        // the check that follows it.
        AnimationState state;
        FireAnimationEvent(event, component, &state, nullptr, nullptr);
        VorlaEngine::AnimationEvent* legacy = Seen().event;
        ASSERT_NE(legacy, seen) << "each receiver gets a new event object";
        EXPECT_EQ(legacy->m_Source, VorlaEngine::AnimationEventSource::Legacy);
        VorlaEngine::AnimationState* sender = legacy->m_StateSender;
        ASSERT_NE(sender, nullptr);
        EXPECT_EQ(sender->m_Ptr, &state);
        // The sender is the very object the state's own handle refers to, not a second wrapper for
        // the same state.
        EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(sender), GetScriptingGCHandleTarget(state.GetScriptHandle()));
        FireAnimationEvent(event, component, &state, nullptr, nullptr);
        EXPECT_EQ(Seen().event->m_StateSender, sender);
        // Carries the event out of the block, so its sender can be examined once the state is
        // gone.
        seen = legacy;
    }
    // The state gone, its script object no longer points at it.
    EXPECT_EQ(seen->m_StateSender->m_Ptr, nullptr);

    // An animator: both records, and the clip's id only while the clip exists.
    AnimatorStateInfo info;
    // All values differ from one another, so two fields copied into each other's place would be
    // noticed.
    info.m_Name = 11;
    info.m_Path = 22;
    info.m_FullPath = 33;
    info.m_NormalizedTime = 0.5f;
    info.m_Length = 2.0f;
    info.m_Tag = 44;
    info.m_Loop = 1;
    // The clip info carries just an instance id, and what matters here is whether an object with
    // that id is loaded, so a game object will do.
    Vorla::GameObject& clip = MakeObject("Clip stand-in");
    AnimatorClipInfo clipInfo{clip.GetInstanceID(), 0.75f};
    FireAnimationEvent(event, component, nullptr, &info, &clipInfo);
    VorlaEngine::AnimationEvent* animator = Seen().event;
    EXPECT_EQ(animator->m_Source, VorlaEngine::AnimationEventSource::Animator);
    EXPECT_EQ(animator->m_StateSender, nullptr);
    EXPECT_EQ(animator->m_AnimatorStateInfo.m_Name, 11);
    EXPECT_EQ(animator->m_AnimatorStateInfo.m_Path, 22);
    EXPECT_EQ(animator->m_AnimatorStateInfo.m_FullPath, 33);
    EXPECT_EQ(animator->m_AnimatorStateInfo.m_NormalizedTime, 0.5f);
    EXPECT_EQ(animator->m_AnimatorStateInfo.m_Length, 2.0f);
    EXPECT_EQ(animator->m_AnimatorStateInfo.m_Tag, 44);
    EXPECT_EQ(animator->m_AnimatorStateInfo.m_Loop, 1);
    EXPECT_EQ(animator->m_AnimatorClipInfo.m_ClipInstanceID, clip.GetInstanceID());
    EXPECT_EQ(animator->m_AnimatorClipInfo.m_Weight, 0.75f);
    // The animator's getters answer without an error for an animator's event.
    EXPECT_EQ(CaptureReports([&] { animator->get_animatorStateInfo(); }), "");
    // The opposite getter must report something, because this event has no legacy state to give.
    EXPECT_NE(CaptureReports([&] { animator->get_animationState(); }), "");

    DestroyGameObject(clip);
    FireAnimationEvent(event, component, nullptr, &info, &clipInfo);
    // clipInfo itself still holds the old id, so the zero results from the firing looking the clip
    // up. The weight does not depend on the clip and is passed on unchanged.
    EXPECT_EQ(Seen().event->m_AnimatorClipInfo.m_ClipInstanceID, 0);
    EXPECT_EQ(Seen().event->m_AnimatorClipInfo.m_Weight, 0.75f);
}

TEST_F(AnimationEventFiring, AnEnumeratorResultStartsACoroutine)
{
    Vorla::Component& component = Animated();
    FireAnimationEvent(EventCalling("Routine"), component, nullptr, nullptr, nullptr);
    // A coroutine's first step runs when it starts; a plain call of the method would run nothing.
    EXPECT_EQ(Calls(), Strings{"routine started"});
}

TEST_F(AnimationEventFiring, AReceiverCannotDestroyItsObjectDuringTheCall)
{
    Vorla::Component& component = Animated();
    // Taken before the firing, so the check afterwards does not have to go through a component
    // that would be gone if the destruction went ahead.
    const InstanceID id = component.GetGameObjectPtr()->GetInstanceID();
    // Compared again at the end: the ban on immediate destruction must be put back to its earlier
    // state, or later destroy calls would be refused too.
    const bool before = IsImmediateDestroyDisallowed();
    const std::string reports = CaptureReports(
        [&] { FireAnimationEvent(EventCalling("DestroyOwnObject"), component, nullptr, nullptr, nullptr); });
    EXPECT_EQ(Calls(), Strings{"destroy asked"});
    EXPECT_NE(FindLoadedObject(id), nullptr);
    EXPECT_NE(reports, "") << "the refusal is reported";
    EXPECT_EQ(IsImmediateDestroyDisallowed(), before);
}
