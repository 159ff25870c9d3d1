// Serializable events: stored listeners resolved by reflection, runtime listeners, firing order and
// the refusals of stored data that names what it must not reach.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/SystemReflection.h"
#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/Engine/Object.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gc.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EngineAPITest
{
namespace
{
using namespace VorlaEngine::Events;
using Managed::ClassOf;

// What listeners record goes here, in call order. Fire clears it before each firing, but
// VorlaEventBase::Invoke called directly does not, so a test using that path must clear it itself
// or count on the empty log SetUp leaves.
std::vector<std::string> g_Heard;

// A listener target: an engine object whose methods record what they were called with.
class Switch : public VorlaEngine::Object
{
public:
    // Tells instances apart in the log; NewSwitch also derives the instance ID and the cached
    // pointer from it.
    int32_t m_Tag;

    void Toggle() { g_Heard.push_back("toggle " + std::to_string(m_Tag)); }

    void SetLevel(int32_t level) { g_Heard.push_back("level " + std::to_string(level)); }

    // std::to_string prints a float with six decimals, so 0.25 is recorded as "ratio 0.250000".
    void SetRatio(float ratio) { g_Heard.push_back("ratio " + std::to_string(ratio)); }

    void Say(Managed::String* text) { g_Heard.push_back("say " + Text(text)); }

    void SetOn(bool on) { g_Heard.push_back(on ? "on" : "off"); }

    // Takes the base class, so any engine object fits, a Lamp as well as a Switch.
    void Take(VorlaEngine::Object* object) { g_Heard.push_back(object ? "take object" : "take null"); }

    // Takes the narrower type, so a stored Lamp does not fit and has to arrive as null.
    void TakeSwitch(Switch* other) { g_Heard.push_back(other ? "take switch" : "take switch null"); }

    void Hear(float value) { g_Heard.push_back("hear " + std::to_string(m_Tag) + " " + std::to_string(value)); }

    void Pair(Managed::String* text, Switch* other)
    {
        g_Heard.push_back("pair " + Text(text) + " " + (other ? std::to_string(other->m_Tag) : "none"));
    }

    // Public in C++ so that its address can be registered below; what makes it private to
    // reflection is the kMethodPrivate flag given there.
    void Secret() { g_Heard.push_back("secret"); }

    // The comma expression records the call and then yields 1. The return value is the point: a
    // stored listener must return nothing, so this one has to be refused.
    int32_t Count() { return static_cast<int32_t>(g_Heard.push_back("count"), 1); }

    static void Announce() { g_Heard.push_back("static"); }

    // Raises before anything is recorded, so a firing that reaches it first leaves the log empty.
    void Fail(float) { Managed::RaiseInvalidOperation("listener failed"); }

    // Adds the second switch's Hear to the event being fired.
    void Subscribe(float);

    // Subscribe receives only the event's float, so the event and the switch to add come through
    // these statics. Both must be set before an event that has Subscribe as a listener fires.
    static VorlaEvent<float>* s_Event;
    static Switch* s_Other;
};

VorlaEvent<float>* Switch::s_Event = nullptr;
Switch* Switch::s_Other = nullptr;

// An engine object that is not a Switch, for passing where only a Switch is accepted.
class Lamp : public VorlaEngine::Object
{
};

Managed::Class* const s_Lamp =
    Managed::ClassBuilder<Lamp>("Assembly-CSharp.dll", "Game", "Lamp").Parent<VorlaEngine::Object>().Register();

// The strings are the names that Store and SwitchMethod go by, so a listener can be found only
// under the name registered here. A method left out of this list cannot be resolved at all.
Managed::Class* const s_Switch = Managed::ClassBuilder<Switch>("Assembly-CSharp.dll", "Game", "Switch")
                                     .Parent<VorlaEngine::Object>()
                                     .Method<&Switch::Toggle>("Toggle")
                                     .Method<&Switch::SetLevel>("SetLevel")
                                     .Method<&Switch::SetRatio>("SetRatio")
                                     .Method<&Switch::Say>("Say")
                                     .Method<&Switch::SetOn>("SetOn")
                                     .Method<&Switch::Take>("Take")
                                     .Method<&Switch::TakeSwitch>("TakeSwitch")
                                     .Method<&Switch::Hear>("Hear")
                                     .Method<&Switch::Pair>("Pair")
                                     .Method<&Switch::Secret>("Secret", Managed::kMethodPrivate)
                                     .Method<&Switch::Count>("Count")
                                     .Method<&Switch::Announce>("Announce")
                                     .Method<&Switch::Fail>("Fail")
                                     .Method<&Switch::Subscribe>("Subscribe")
                                     .Register();

// Allocates a switch through the managed runtime and fills in by hand the fields that make it look
// alive, with no native object behind it.
Switch* NewSwitch(int32_t tag)
{
    auto* target = reinterpret_cast<Switch*>(Managed::NewObject(s_Switch));
    target->m_Tag = tag;
    // A live engine object as far as the script side can tell.
    target->m_InstanceID = 1000 + tag;
    // Being non-null is what matters: there is no object at this address, and nothing may read
    // through it. Tag 1 gives 0x1001. Setting the field to null later is how a test makes the
    // target count as destroyed.
    target->m_CachedPtr = reinterpret_cast<void*>(uintptr_t(0x1000 + tag));
    return target;
}

// Returns the first registered method of that name, or null when there is none. The comparison is
// by name alone, without looking at parameters.
const Managed::Method* SwitchMethod(const char* name)
{
    for (const Managed::Method* method : s_Switch->methods)
    {
        if (method->name == name)
        {
            return method;
        }
    }
    return nullptr;
}

// Makes a new delegate at each call. Removal still works with a second delegate over the same
// target and method, because listeners are matched by those two and not by the delegate's own
// identity. The method named must take a single float, as the cast to VorlaAction<float> is not
// checked.
VorlaAction<float>* Hearing(Switch* target, const char* method = "Hear")
{
    return static_cast<VorlaAction<float>*>(
        NewAction(ClassOf<VorlaAction<float>>(), target->AsObject(), SwitchMethod(method)));
}

// Runs as a listener of s_Event itself, so the list it adds to is the one being fired at that
// moment.
void Switch::Subscribe(float)
{
    s_Event->AddListener(Hearing(s_Other));
}

// Builds a stored call by hand, as if it had been read from saved data, and appends it to the
// event's list. The event keeps resolved calls, so it must be told that the stored ones changed.
// The returned call may still be edited freely before the first firing; after a firing, an edit
// needs another DirtyPersistentCalls to be seen.
PersistentCall* Store(VorlaEventBase* event, VorlaEngine::Object* target, const char* method,
                      PersistentListenerMode mode, VorlaEventCallState state = VorlaEventCallState::RuntimeOnly)
{
    auto* call = reinterpret_cast<PersistentCall*>(Managed::NewObject(ClassOf<PersistentCall>()));
    PersistentCall::Construct(call);
    call->m_Target = target;
    call->m_MethodName = Managed::NewString(method);
    call->m_Mode = mode;
    call->m_CallState = state;
    event->m_PersistentCalls->m_Calls->Add(call);
    event->DirtyPersistentCalls();
    return call;
}

// Fires through the typed Invoke and returns a copy of what this firing alone recorded. When a
// listener raises, the return is never reached, so tests of failures call Invoke under RaisedBy
// and look at g_Heard.
std::vector<std::string> Fire(VorlaEvent<float>* event, float value)
{
    g_Heard.clear();
    event->Invoke(value);
    return g_Heard;
}

class EventTest : public testing::Test
{
protected:
    // The log is shared by the whole file, so each test starts by dropping what the one before it
    // left.
    void SetUp() override { g_Heard.clear(); }
};
} // namespace

TEST_F(EventTest, StoredListenersFirstThenRuntimeOnesInOrderAdded)
{
    auto* event = NewEvent<VorlaEvent<float>>();
    ASSERT_NE(event, nullptr);
    Switch* stored = NewSwitch(1);
    Switch* first = NewSwitch(2);
    Switch* second = NewSwitch(3);
    event->AddListener(Hearing(first));
    // Stored between the two runtime listeners on purpose: by order of adding it would be heard
    // second, yet it is expected first.
    Store(event, stored, "Toggle", PersistentListenerMode::Void);
    event->AddListener(Hearing(second));
    EXPECT_EQ(Fire(event, 0.5f), (std::vector<std::string>{"toggle 1", "hear 2 0.500000", "hear 3 0.500000"}));

    // A listener added twice goes with one removal; removing one never added changes nothing.
    event->AddListener(Hearing(first));
    // The runtime list is now first, second, first. One removal with a newly made delegate takes
    // out both entries of the first switch, so only "hear 3" remains after the stored toggle.
    event->RemoveListener(Hearing(first));
    event->RemoveListener(Hearing(NewSwitch(9)));
    EXPECT_EQ(Fire(event, 1.0f), (std::vector<std::string>{"toggle 1", "hear 3 1.000000"}));

    // A new event without stored listeners fires its runtime ones only.
    auto* fresh = NewEvent<VorlaEvent<float>>();
    fresh->AddListener(Hearing(second));
    EXPECT_EQ(Fire(fresh, 2.0f), (std::vector<std::string>{"hear 3 2.000000"}));
    // The constructor writes the name of the closed generic type: the arity, the argument's full
    // name and the assembly, with no version.
    EXPECT_EQ(Text(fresh->m_TypeName), "VorlaEngine.Events.VorlaEvent`1[System.Single], VorlaEngine");
}

TEST_F(EventTest, TwoArgumentEventCallsStoredListenerWithItsArguments)
{
    using PairEvent = VorlaEvent<Managed::String*, Switch*>;
    auto* event = NewEvent<PairEvent>();
    ASSERT_NE(event, nullptr);
    Switch* target = NewSwitch(1);
    // EventDefined hands the event's own arguments to the method, so Pair's two parameters have to
    // match the event's two type arguments in order.
    Store(event, target, "Pair", PersistentListenerMode::EventDefined);
    auto* args =
        reinterpret_cast<Managed::ArrayOf<Managed::Object*>*>(Managed::NewArray(Managed::GetCorlib().object, 2));
    (*args)[0] = Managed::NewString("with");
    (*args)[1] = NewSwitch(2)->AsObject();
    // The qualified call picks the base class's Invoke over an object array, which checks each
    // element at run time, and not the typed Invoke.
    event->VorlaEventBase::Invoke(args);
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"pair with 2"}));
    // The second argument must be a switch.
    (*args)[1] = Managed::NewString("not a switch");
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the exception's type and leaves the message open.
    EXPECT_EQ(RaisedBy([&] { event->VorlaEventBase::Invoke(args); }).rfind("System.ArgumentException: ", 0), 0u);
}

TEST_F(EventTest, ListenersChangedWhileFiringTakeEffectNextTime)
{
    auto* event = NewEvent<VorlaEvent<float>>();
    // Set before firing, because Subscribe reads both statics.
    Switch::s_Event = event;
    Switch::s_Other = NewSwitch(5);
    event->AddListener(Hearing(NewSwitch(4), "Subscribe"));
    // Subscribe records nothing itself, and the listener it adds during this firing is not called
    // yet, so nothing is heard.
    EXPECT_EQ(Fire(event, 1.0f), std::vector<std::string>{});
    // The switch added by the first firing is heard once. Subscribe runs again here and adds
    // another entry; if that took effect at once, there would be two lines.
    EXPECT_EQ(Fire(event, 2.0f), (std::vector<std::string>{"hear 5 2.000000"}));
}

// A value event fired every frame keeps the box it made at its first firing: later firings
// allocate nothing, each hears its own value, and a box a caller handed in through the object
// array is never written.
TEST_F(EventTest, AValueEventReusesItsOwnBoxOnly)
{
    auto* event = NewEvent<VorlaEvent<float>>();
    event->AddListener(Hearing(NewSwitch(1)));
    // The first firing makes the box, so it has to happen before the byte count is taken.
    EXPECT_EQ(Fire(event, 1.0f), (std::vector<std::string>{"hear 1 1.000000"}));
    // The collector's total of bytes ever allocated never goes down, so a collection between the
    // two readings cannot hide an allocation.
    const size_t before = GC_get_total_bytes();
    EXPECT_EQ(Fire(event, 2.0f), (std::vector<std::string>{"hear 1 2.000000"}));
    EXPECT_EQ(Fire(event, 3.0f), (std::vector<std::string>{"hear 1 3.000000"}));
    // The log's strings and vectors live on the ordinary C++ heap, which this counter does not
    // see; only managed allocations would show.
    EXPECT_EQ(GC_get_total_bytes() - before, 0u);

    const float held = 7.0f;
    // The box holds its own copy of 7, so a change to it can only come through the box itself.
    Managed::Object* callers = Managed::Box(ClassOf<float>(), &held);
    auto* args =
        reinterpret_cast<Managed::ArrayOf<Managed::Object*>*>(Managed::NewArray(Managed::GetCorlib().object, 1));
    (*args)[0] = callers;
    // The direct base Invoke below does not clear the log, which still holds the line of the
    // firing with 3.
    g_Heard.clear();
    event->VorlaEventBase::Invoke(args);
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"hear 1 7.000000"}));
    // Fired after the caller's box went through the event: had the event kept that box as its own,
    // this firing would write 4 into it.
    EXPECT_EQ(Fire(event, 4.0f), (std::vector<std::string>{"hear 1 4.000000"}));
    EXPECT_EQ(*static_cast<float*>(Managed::Unbox(callers)), 7.0f);
}

TEST_F(EventTest, StoredModesCallWithTheirConstantAndStateOffIsNeverCalled)
{
    // One stored call and what a firing with 3.0 must record; an empty list means the method must
    // not be called.
    struct Case
    {
        const char* what;
        const char* method;
        PersistentListenerMode mode;
        VorlaEventCallState state;
        std::vector<std::string> heard;
    };

    // The constant modes must ignore the event's 3.0: the Int case hears 7, and only EventDefined
    // hears 3. The last two rows name a method that would otherwise run, so their silence comes
    // from the call state in one and the mode in the other.
    const Case cases[] = {
        {"int constant", "SetLevel", PersistentListenerMode::Int, VorlaEventCallState::RuntimeOnly, {"level 7"}},
        {"float constant",
         "SetRatio",
         PersistentListenerMode::Float,
         VorlaEventCallState::RuntimeOnly,
         {"ratio 0.250000"}},
        {"string constant", "Say", PersistentListenerMode::String, VorlaEventCallState::RuntimeOnly, {"say hi"}},
        {"bool constant", "SetOn", PersistentListenerMode::Bool, VorlaEventCallState::EditorAndRuntime, {"on"}},
        {"event's own argument",
         "Hear",
         PersistentListenerMode::EventDefined,
         VorlaEventCallState::RuntimeOnly,
         {"hear 1 3.000000"}},
        {"off", "Toggle", PersistentListenerMode::Void, VorlaEventCallState::Off, {}},
        {"unknown mode", "Toggle", PersistentListenerMode(42), VorlaEventCallState::RuntimeOnly, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* event = NewEvent<VorlaEvent<float>>();
        PersistentCall* call = Store(event, NewSwitch(1), c.method, c.mode, c.state);
        // Every constant is filled in for every case, so a mode that read the wrong field would
        // record a different value. No DirtyPersistentCalls is needed, as the new event has not
        // fired yet.
        call->m_Arguments->m_IntArgument = 7;
        call->m_Arguments->m_FloatArgument = 0.25f;
        call->m_Arguments->m_StringArgument = Managed::NewString("hi");
        call->m_Arguments->m_BoolArgument = true;
        EXPECT_EQ(Fire(event, 3.0f), c.heard);
    }
}

TEST_F(EventTest, ObjectModeCachesAnObjectOfTheParameterType)
{
    auto* event = NewEvent<VorlaEvent<float>>();
    PersistentCall* call = Store(event, NewSwitch(1), "Take", PersistentListenerMode::Object);
    Lamp* lamp = reinterpret_cast<Lamp*>(Managed::NewObject(s_Lamp));
    // Without a non-null cached pointer the lamp would count as destroyed and could not stand for
    // a live argument.
    lamp->m_CachedPtr = reinterpret_cast<void*>(uintptr_t(0x2000));
    call->m_Arguments->m_ObjectArgument = lamp;
    EXPECT_EQ(Fire(event, 0.0f), (std::vector<std::string>{"take object"}));

    // A method taking a switch, a cached lamp: the lamp is passed as null.
    call->m_MethodName = Managed::NewString("TakeSwitch");
    // The method and the argument's type name change together, so that both describe a call taking
    // a Switch while the cached argument is still the lamp.
    call->m_Arguments->m_ObjectArgumentAssemblyTypeName = Managed::NewString("Game.Switch, Assembly-CSharp");
    // The event has already fired and kept its resolved call to Take; without this the edit would
    // go unnoticed.
    event->DirtyPersistentCalls();
    EXPECT_EQ(Fire(event, 0.0f), (std::vector<std::string>{"take switch null"}));
    // A type name the runtime cannot make a cached call over, or no such type: never a crash.
    for (const char* name : {"System.Void, mscorlib", "System.Int64, mscorlib", "Game.Nothing, Assembly-CSharp"})
    {
        SCOPED_TRACE(name);
        call->m_MethodName = Managed::NewString("Take");
        call->m_Arguments->m_ObjectArgumentAssemblyTypeName = Managed::NewString(name);
        event->DirtyPersistentCalls();
        const std::vector<std::string> heard = Fire(event, 0.0f);
        // Both outcomes are accepted: the call is dropped, or Take gets the lamp as before. What
        // counts is that the firing returns normally.
        EXPECT_TRUE(heard.empty() || heard == std::vector<std::string>{"take object"});
    }
    // A destroyed target counts as none.
    call->m_Arguments->m_ObjectArgumentAssemblyTypeName = nullptr;
    // With the type name cleared, the call is again the one that recorded "take object" at the
    // start, so the silence below is due to the target alone.
    call->m_Target->m_CachedPtr = nullptr;
    event->DirtyPersistentCalls();
    EXPECT_EQ(Fire(event, 0.0f), std::vector<std::string>{});
}

TEST_F(EventTest, StoredDataReachesOnlyPublicInstanceMethodsReturningNothing)
{
    // Secret is private, Count returns a value and Announce is static, and each would leave a line
    // if it ran. The rest are a constructor, inherited methods that return values, and an empty
    // name, which must be passed over without an error.
    for (const char* method : {"Secret", "Count", "Announce", ".ctor", "GetInstanceID", "ToString", "GetType", ""})
    {
        SCOPED_TRACE(method);
        auto* event = NewEvent<VorlaEvent<float>>();
        // Void mode asks for a method without parameters, which Secret, Count and Announce are, so
        // they are not turned down for their argument lists.
        Store(event, NewSwitch(1), method, PersistentListenerMode::Void);
        EXPECT_EQ(Fire(event, 0.0f), std::vector<std::string>{});
    }
}

TEST_F(EventTest, WrongArgumentsRaiseAndAThrowingListenerLeavesNoSnapshot)
{
    auto* event = NewEvent<VorlaEvent<float>>();
    event->AddListener(Hearing(NewSwitch(1)));
    auto* args =
        reinterpret_cast<Managed::ArrayOf<Managed::Object*>*>(Managed::NewArray(Managed::GetCorlib().object, 1));
    (*args)[0] = Managed::NewString("not a float");
    EXPECT_EQ(RaisedBy([&] { event->VorlaEventBase::Invoke(args); }).rfind("System.ArgumentException: ", 0), 0u);
    // Null passes the type check; a value parameter cannot take it.
    (*args)[0] = nullptr;
    // Here the error comes from unboxing null into a float, a step later than the type check that
    // raised ArgumentException above.
    EXPECT_EQ(RaisedBy([&] { event->VorlaEventBase::Invoke(args); }).rfind("System.NullReferenceException", 0), 0u);
    auto* two =
        reinterpret_cast<Managed::ArrayOf<Managed::Object*>*>(Managed::NewArray(Managed::GetCorlib().object, 2));
    // A new array's elements are null, which would pass the type check, so this refusal is about
    // the count: two arguments for an event of one.
    EXPECT_EQ(RaisedBy([&] { event->VorlaEventBase::Invoke(two); }).rfind("System.ArgumentException: ", 0), 0u);

    auto* failing = NewEvent<VorlaEvent<float>>();
    Switch* failer = NewSwitch(2);
    failing->AddListener(Hearing(failer, "Fail"));
    failing->AddListener(Hearing(NewSwitch(3)));
    // The listener's exception reaches the caller as it was raised, without a wrapper around it.
    EXPECT_EQ(RaisedBy([&] { failing->Invoke(1.0f); }), "System.InvalidOperationException: listener failed");
    // Switch 3 comes after the failing listener and is not reached. The log has not been cleared
    // since SetUp, so this also shows that none of the refused calls above ran a listener.
    EXPECT_EQ(g_Heard, std::vector<std::string>{});
    failing->RemoveListener(Hearing(failer, "Fail"));
    // Only the current listeners run: nothing of the cut-short firing is left to run again.
    EXPECT_EQ(failing->m_Calls->m_ExecutingCalls->Count(), 0);
    EXPECT_EQ(Fire(failing, 2.0f), (std::vector<std::string>{"hear 3 2.000000"}));
}
} // namespace EngineAPITest
