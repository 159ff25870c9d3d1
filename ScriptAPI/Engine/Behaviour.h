#pragma once

#include "ScriptAPI/Engine/Component.h"

namespace Managed
{
class Coroutine;
struct TypeObject;
} // namespace Managed

// VorlaEngine.Behaviour, VorlaEngine.MonoBehaviour and VorlaEngine.SetupCoroutine: components that
// switch on and off, the base of every script component with its coroutines, delayed calls and
// print, and the reflection helper native code calls script methods by name through.
namespace VorlaEngine
{
struct Coroutine;

// System.Collections.IEnumerator in signatures.
using Enumerator = Managed::Coroutine;

class Behaviour : public Component
{
public:
    // Internal calls.
    bool get_enabled();
    // Joins or leaves the update lists.
    void set_enabled(bool value);
    // Enabled and on a game object that is active in the hierarchy.
    bool get_isActiveAndEnabled();
};

class MonoBehaviour : public Behaviour
{
public:
    // Internal calls. The starts step the coroutine once at once and answer null when it ended
    // in that step; a null routine or name raises System.NullReferenceException "(null)".
    void Invoke(Managed::String* methodName, float time);
    void CancelInvoke(Managed::String* methodName);
    Coroutine* StartCoroutine_Auto(Enumerator* routine);
    Coroutine* StartCoroutine(Managed::String* methodName, Managed::Object* value);
    void StopCoroutine(Managed::String* methodName);
    void StopCoroutineViaEnumerator_Auto(Enumerator* routine);
    void StopCoroutine_Auto(Coroutine* routine);

    Coroutine* StartCoroutine(Enumerator* routine) { return StartCoroutine_Auto(routine); }

    Coroutine* StartCoroutine(Managed::String* methodName) { return StartCoroutine(methodName, nullptr); }

    void StopCoroutine(Enumerator* routine) { StopCoroutineViaEnumerator_Auto(routine); }

    void StopCoroutine(Coroutine* routine) { StopCoroutine_Auto(routine); }

    // Debug.Log (message).
    static void print(Managed::Object* message);
};

struct SetupCoroutine : Managed::Object
{
    // System.Type.InvokeMember of name on behaviour's class with the instance methods, public or
    // not; variable, when not null, is the one argument.
    static Managed::Object* InvokeMember(Managed::Object* behaviour, Managed::String* name, Managed::Object* variable);
    // The same over klass's static methods.
    static Managed::Object* InvokeStatic(Managed::TypeObject* klass, Managed::String* name, Managed::Object* variable);
};
} // namespace VorlaEngine
