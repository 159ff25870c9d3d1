/*
 * Supplies the bodies of the test's managed classes and registers those classes with the managed
 * runtime. Registration happens in the initialisers of namespace-level constants, before main
 * runs, and goes down the file so that a base class from this file comes before the classes
 * derived from it. Script-side methods reach the engine through internal calls, while Raiser's
 * methods call engine operations directly. The stack trace helper follows static switches that
 * tests set to make it fail.
 */
#include "Platform/Managed/Binding/tests/ScriptingTestClasses.h"

#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Scripting/DelayedInvoke.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace ScriptingTest
{
using Managed::ClassBuilder;

void MonoBehaviour::Invoke(Managed::String* methodName, float time)
{
    // Static, so the call site is set up once, on the first call, and reused afterwards.
    static Managed::InternalCallSite site("VorlaEngine.MonoBehaviour::Invoke(string,single)");
    // The object itself goes first, ahead of the parameters in the signature text. The function
    // type given here must agree with that text and with the engine's function, because the
    // compiler cannot compare them.
    site.Get<void(Managed::Object*, Managed::String*, float)>()(AsObject(), methodName, time);
}

void MonoBehaviour::CancelInvoke(Managed::String* methodName)
{
    static Managed::InternalCallSite site("VorlaEngine.MonoBehaviour::CancelInvoke(string)");
    site.Get<void(Managed::Object*, Managed::String*)>()(AsObject(), methodName);
}

void Counter::Fail()
{
    Managed::RaiseInvalidOperation("counter failed");
}

// The raise ends the call, so no bool ever reaches the caller.
bool Counter::FailReady()
{
    Managed::RaiseInvalidOperation("not ready");
}

Managed::String* StackTraceUtility::ExtractStackTrace()
{
    // The switches and s_Trace are static and keep their values from test to test, so a test that
    // changes one has to put it back.
    if (s_ExtractThrows)
    {
        Managed::RaiseInvalidOperation("no trace");
    }
    return Managed::NewString(s_Trace);
}

// The prefix marks text that has passed through here: "Game.Counter:Update ()" comes back as
// "processed: Game.Counter:Update ()". The flag is ignored.
Managed::String* StackTraceUtility::PostprocessStacktrace(Managed::String* text, bool)
{
    if (s_PostprocessThrows)
    {
        Managed::RaiseInvalidOperation("no postprocess");
    }
    return Managed::NewString("processed: " + Managed::ToUtf8(text));
}

void StackTraceUtility::SetProjectFolder(Managed::String*)
{
    // Counts calls and drops the folder, so tests can tell how often it was set but not to what.
    ++s_ProjectFolderCalls;
}

void StackTraceUtility::ExtractStringFromExceptionInternal(Managed::Object* exception, Managed::String*& message,
                                                           Managed::String*& stackTrace)
{
    // Raises before either output is written, so the caller's two variables keep whatever they
    // held.
    if (s_ExtractStringThrows)
    {
        Managed::RaiseArgument("cannot describe");
    }
    // The cast is unchecked; the caller must pass an object whose class derives from
    // ExceptionObject.
    auto* e = reinterpret_cast<Managed::ExceptionObject*>(exception);
    // Joins class name and message, so a VorlaException with the message "bad 7" becomes
    // "VorlaException: bad 7". The stack trace is handed over as stored, without a copy.
    message = Managed::NewString(Managed::GetObjectClass(exception)->name + ": " + Managed::ToUtf8(e->m_Message));
    stackTrace = e->m_StackTrace;
}

void Raiser::RaiseLong()
{
    std::string text(6000, 'x');
    // The text is passed as an argument and not as the format, so the formatting has to carry all
    // 6000 characters through one %s.
    RaiseArgumentException("%s", text.c_str());
}

void Raiser::RaiseVorla()
{
    RaiseVorlaException("bad %d", 7);
}

void Raiser::RaiseNullIfNull(Managed::Object* reference)
{
    RaiseIfNull(reference);
}

void Raiser::InvokeRepeating(Managed::Object* self, Managed::String* methodName, float delay, float rate)
{
    auto* object = reinterpret_cast<ScriptingObjectPtr>(self);
    // Only the instance id goes on to the engine, not the object, so the object needs its id set
    // beforehand and is looked up again when the call fires. A refused rate raises from inside
    // this call.
    InvokeDelayed(GetScriptingObjectInstanceID(object), reinterpret_cast<ScriptingStringPtr>(methodName), delay, rate);
}

namespace
{
// Has no accessor below; the tests find the class by its namespace and name, so both strings must
// stay in step with them.
Managed::Class* const s_Raiser = ClassBuilder<Raiser>("Assembly-CSharp.dll", "Game", "Raiser")
                                     .Method<&Raiser::RaiseLong>("RaiseLong")
                                     .Method<&Raiser::RaiseVorla>("RaiseVorla")
                                     .Method<&Raiser::RaiseNullIfNull>("RaiseNullIfNull")
                                     .Method<&Raiser::InvokeRepeating>("InvokeRepeating")
                                     .Register();

Managed::Class* const s_EngineObject = ClassBuilder<EngineObject>("VorlaEngine.dll", "VorlaEngine", "Object")
                                           .Field<&EngineObject::m_InstanceID>("m_InstanceID", Managed::kFieldPrivate)
                                           .Field<&EngineObject::m_CachedPtr>("m_CachedPtr", Managed::kFieldPrivate)
                                           .Register();

// Also stands in for engine classes derived from it that have no managed class here, such as the
// registry's Transform.
Managed::Class* const s_Component =
    ClassBuilder<Component>("VorlaEngine.dll", "VorlaEngine", "Component").Parent<EngineObject>().Register();

Managed::Class* const s_Behaviour =
    ClassBuilder<Behaviour>("VorlaEngine.dll", "VorlaEngine", "Behaviour").Parent<Component>().Register();

// Invoke and CancelInvoke are not registered again on Counter, though the tests ask Counter for
// them, so the method search has to climb to this parent.
Managed::Class* const s_MonoBehaviour = ClassBuilder<MonoBehaviour>("VorlaEngine.dll", "VorlaEngine", "MonoBehaviour")
                                            .Parent<Behaviour>()
                                            .Method<&MonoBehaviour::Invoke>("Invoke")
                                            .Method<&MonoBehaviour::CancelInvoke>("CancelInvoke")
                                            .Register();

// Lives in the audio namespace only, as the engine's audio classes do.
Managed::Class* const s_AudioSource =
    ClassBuilder<AudioSource>("VorlaEngine.dll", "VorlaEngine.Audio", "AudioSource").Parent<Behaviour>().Register();

Managed::Class* const s_ScriptableObject =
    ClassBuilder<ScriptableObject>("VorlaEngine.dll", "VorlaEngine", "ScriptableObject")
        .Parent<EngineObject>()
        .Register();

// This name is what the tests read back from a raised exception, and it starts the text built by
// ExtractStringFromExceptionInternal.
Managed::Class* const s_VorlaException =
    ClassBuilder<VorlaException>("VorlaEngine.dll", "VorlaEngine", "VorlaException")
        .Parent<Managed::ExceptionObject>()
        .Register();

// The engine finds these methods by the names given as strings. Renaming ExtractStackTrace here
// would leave the common classes' extractStackTrace null.
Managed::Class* const s_StackTraceUtility =
    ClassBuilder<StackTraceUtility>("VorlaEngine.dll", "VorlaEngine", "StackTraceUtility")
        .Method<&StackTraceUtility::ExtractStackTrace>("ExtractStackTrace")
        .Method<&StackTraceUtility::PostprocessStacktrace>("PostprocessStacktrace")
        .Method<&StackTraceUtility::SetProjectFolder>("SetProjectFolder")
        .Method<&StackTraceUtility::ExtractStringFromExceptionInternal>("ExtractStringFromExceptionInternal")
        .Register();

// The empty namespace puts the class at the top level. Methods are found by the strings listed
// here, so a new method of Counter needs its own entry before a test can call it by name.
Managed::Class* const s_Counter = ClassBuilder<Counter>("Assembly-CSharp.dll", "", "Counter")
                                      .Parent<MonoBehaviour>()
                                      .Field<&Counter::m_Count>("m_Count")
                                      .Field<&Counter::m_Total>("m_Total")
                                      .Method<&Counter::Update>("Update")
                                      .Method<&Counter::Tick>("Tick")
                                      .Method<&Counter::Fail>("Fail")
                                      .Method<&Counter::IsReady>("IsReady")
                                      .Method<&Counter::FailReady>("FailReady")
                                      .Method<&Counter::Sum>("Sum")
                                      .Method<&Counter::Scale>("Scale")
                                      .Method<&Counter::Length>("Length")
                                      .Method<&Counter::Single>("Single")
                                      .Method<&Counter::Ten>("Ten")
                                      .Method<&Counter::Overloaded>("Overloaded")
                                      .Register();
} // namespace

// The accessors return constants filled during static initialisation. Code that runs from another
// source file's static initialiser may still get null, so call them from main onwards.
Managed::Class* CounterClass()
{
    return s_Counter;
}

Managed::Class* MonoBehaviourClass()
{
    return s_MonoBehaviour;
}

Managed::Class* BehaviourClass()
{
    return s_Behaviour;
}

Managed::Class* AudioSourceClass()
{
    return s_AudioSource;
}

Managed::Class* EngineObjectClass()
{
    return s_EngineObject;
}

Managed::Class* ScriptableObjectClass()
{
    return s_ScriptableObject;
}
} // namespace ScriptingTest
