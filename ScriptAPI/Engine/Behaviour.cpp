/*
 * Carries script calls on behaviours into the engine and lets the engine call back into scripts by
 * method name. Behaviour and MonoBehaviour methods add no logic of their own: they pass this and
 * their arguments to a native function that a call site identifies by its signature text.
 * SetupCoroutine goes the other way, using reflection to run a named script method with at most
 * one argument. The initialisers at the end describe the three classes to the managed runtime,
 * parent before child.
 */
#include "ScriptAPI/Engine/Behaviour.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/SystemReflection.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

namespace VorlaEngine
{
namespace
{
// The text names the native function by managed class, method and parameter types, while the C++
// types are given separately at each Get call. The compiler cannot compare the two, so a change to
// one needs the same change in the other: System.Single here means float there. Being constinit,
// the sites are ready before any dynamic initialiser runs.
constinit Managed::InternalCallSite s_GetEnabled("VorlaEngine.Behaviour::get_enabled()");
constinit Managed::InternalCallSite s_SetEnabled("VorlaEngine.Behaviour::set_enabled(System.Boolean)");
constinit Managed::InternalCallSite s_GetIsActiveAndEnabled("VorlaEngine.Behaviour::get_isActiveAndEnabled()");
constinit Managed::InternalCallSite s_Invoke("VorlaEngine.MonoBehaviour::Invoke(System.String,System.Single)");
constinit Managed::InternalCallSite s_CancelInvoke("VorlaEngine.MonoBehaviour::CancelInvoke(System.String)");
constinit Managed::InternalCallSite
    s_StartCoroutineAuto("VorlaEngine.MonoBehaviour::StartCoroutine_Auto(System.Collections.IEnumerator)");
constinit Managed::InternalCallSite
    s_StartCoroutineByName("VorlaEngine.MonoBehaviour::StartCoroutine(System.String,System.Object)");
constinit Managed::InternalCallSite s_StopCoroutineByName("VorlaEngine.MonoBehaviour::StopCoroutine(System.String)");
constinit Managed::InternalCallSite s_StopCoroutineViaEnumerator(
    "VorlaEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)");
constinit Managed::InternalCallSite
    s_StopCoroutineAuto("VorlaEngine.MonoBehaviour::StopCoroutine_Auto(VorlaEngine.Coroutine)");

// InvokeMethod, Public, NonPublic and Instance; the same with Static in place of Instance.
constexpr int32_t kInvokeInstanceFlags =
    Managed::kBindingInvokeMethod | Managed::kBindingPublic | Managed::kBindingNonPublic | Managed::kBindingInstance;
constexpr int32_t kInvokeStaticFlags =
    Managed::kBindingInvokeMethod | Managed::kBindingPublic | Managed::kBindingNonPublic | Managed::kBindingStatic;
// Pins the sums to the numeric values of System.Reflection.BindingFlags: 256 + 16 + 32 + 4 = 308
// for instance methods and 256 + 16 + 32 + 8 = 312 for static ones. The number goes to managed
// reflection as a plain integer, so a wrong constant would otherwise show up only as a failed
// lookup at run time.
static_assert(kInvokeInstanceFlags == 308 && kInvokeStaticFlags == 312);

using M = MonoBehaviour;
using Managed::String;

// Packs the optional argument in the object array that reflection expects. Null means "no
// argument" and not "one null argument", so a script method called through here cannot be handed
// an explicit null.
Managed::Array* SingleArgument(Managed::Object* variable)
{
    if (!variable)
    {
        return nullptr;
    }
    // The element type is System.Object, so the array can hold a variable of whatever class.
    Managed::Array* args = Managed::NewArray(Managed::GetCorlib().object, 1);
    Managed::ArrayAt<Managed::Object*>(args, 0) = variable;
    return args;
}
} // namespace

bool Behaviour::get_enabled()
{
    return s_GetEnabled.Get<bool(Behaviour*)>()(this);
}

void Behaviour::set_enabled(bool value)
{
    s_SetEnabled.Get<void(Behaviour*, bool)>()(this, value);
}

bool Behaviour::get_isActiveAndEnabled()
{
    return s_GetIsActiveAndEnabled.Get<bool(Behaviour*)>()(this);
}

void MonoBehaviour::Invoke(String* methodName, float time)
{
    s_Invoke.Get<void(M*, String*, float)>()(this, methodName, time);
}

void MonoBehaviour::CancelInvoke(String* methodName)
{
    s_CancelInvoke.Get<void(M*, String*)>()(this, methodName);
}

// Also the target of the inline StartCoroutine(Enumerator*), so both script-visible names end in
// the same native call.
Coroutine* MonoBehaviour::StartCoroutine_Auto(Enumerator* routine)
{
    return s_StartCoroutineAuto.Get<Coroutine*(M*, Enumerator*)>()(this, routine);
}

// The overload without a value arrives here with value set to nullptr.
Coroutine* MonoBehaviour::StartCoroutine(String* methodName, Managed::Object* value)
{
    return s_StartCoroutineByName.Get<Coroutine*(M*, String*, Managed::Object*)>()(this, methodName, value);
}

void MonoBehaviour::StopCoroutine(String* methodName)
{
    s_StopCoroutineByName.Get<void(M*, String*)>()(this, methodName);
}

void MonoBehaviour::StopCoroutineViaEnumerator_Auto(Enumerator* routine)
{
    s_StopCoroutineViaEnumerator.Get<void(M*, Enumerator*)>()(this, routine);
}

void MonoBehaviour::StopCoroutine_Auto(Coroutine* routine)
{
    s_StopCoroutineAuto.Get<void(M*, Coroutine*)>()(this, routine);
}

// Static, so it needs no component; the message goes on to Debug::Log unchanged.
void MonoBehaviour::print(Managed::Object* message)
{
    Debug::Log(message);
}

Managed::Object* SetupCoroutine::InvokeMember(Managed::Object* behaviour, String* name, Managed::Object* variable)
{
    if (!behaviour)
    {
        Managed::RaiseNullReference();
    }
    // The type comes from the object's own class and not from a declared base, so methods of the
    // derived script class are found.
    Managed::Object* type = Managed::GetSystemType(Managed::GetObjectClass(behaviour));
    return Managed::InvokeMemberOfType(type, name, kInvokeInstanceFlags, behaviour, SingleArgument(variable));
}

Managed::Object* SetupCoroutine::InvokeStatic(Managed::TypeObject* klass, String* name, Managed::Object* variable)
{
    if (!klass)
    {
        Managed::RaiseNullReference();
    }
    // klass is already a System.Type object and needs no class lookup. The target is nullptr
    // because a static method has no instance.
    return Managed::InvokeMemberOfType(klass, name, kInvokeStaticFlags, nullptr, SingleArgument(variable));
}

namespace
{
// Initialisers within one source file run from top to bottom, so Behaviour is registered before
// MonoBehaviour names it as parent. Keep that order.
Managed::Class* const s_Behaviour = Managed::ClassBuilder<Behaviour>(kEngineImage, "VorlaEngine", "Behaviour")
                                        .Parent<Component>()
                                        .Method<&Behaviour::get_enabled>("get_enabled")
                                        .Method<&Behaviour::set_enabled>("set_enabled")
                                        .Method<&Behaviour::get_isActiveAndEnabled>("get_isActiveAndEnabled")
                                        .Register();

// The casts pick one overload each, since the bare name of an overloaded method cannot serve as a
// template argument. Overloads share one managed name and differ by parameter types.
Managed::Class* const s_MonoBehaviour =
    Managed::ClassBuilder<M>(kEngineImage, "VorlaEngine", "MonoBehaviour")
        .Parent<Behaviour>()
        .Method<&M::Invoke>("Invoke")
        .Method<&M::CancelInvoke>("CancelInvoke")
        .Method<static_cast<Coroutine* (M::*)(Enumerator*)>(&M::StartCoroutine)>("StartCoroutine")
        .Method<&M::StartCoroutine_Auto>("StartCoroutine_Auto")
        .Method<static_cast<Coroutine* (M::*)(String*, Managed::Object*)>(&M::StartCoroutine)>("StartCoroutine")
        .Method<static_cast<Coroutine* (M::*)(String*)>(&M::StartCoroutine)>("StartCoroutine")
        .Method<static_cast<void (M::*)(String*)>(&M::StopCoroutine)>("StopCoroutine")
        .Method<static_cast<void (M::*)(Enumerator*)>(&M::StopCoroutine)>("StopCoroutine")
        .Method<&M::StopCoroutineViaEnumerator_Auto>("StopCoroutineViaEnumerator_Auto")
        .Method<static_cast<void (M::*)(Coroutine*)>(&M::StopCoroutine)>("StopCoroutine")
        .Method<&M::StopCoroutine_Auto>("StopCoroutine_Auto")
        .Method<&M::print>("print")
        .Register();

Managed::Class* const s_SetupCoroutine =
    Managed::ClassBuilder<SetupCoroutine>(kEngineImage, "VorlaEngine", "SetupCoroutine")
        .Method<&SetupCoroutine::InvokeMember>("InvokeMember")
        .Method<&SetupCoroutine::InvokeStatic>("InvokeStatic")
        .Register();
} // namespace
} // namespace VorlaEngine
