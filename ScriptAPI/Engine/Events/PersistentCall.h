#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// The stored listeners of an event: what a scene or prefab keeps of each (target object, method
// name, how to call it, an optional constant argument) and how one becomes a callable listener.
namespace Managed
{
struct MethodBaseObject;
struct MethodInfoObject;
struct TypeObject;
} // namespace Managed

namespace VorlaEngine
{
class Object;
}

namespace VorlaEngine::Events
{
struct BaseInvokableCall;
struct InvokableCallList;
class VorlaEventBase;

// How a stored listener is called: with the event's own arguments, with none, or with the one
// cached constant of the kind named.
enum class PersistentListenerMode : int32_t
{
    EventDefined = 0,
    Void = 1,
    Object = 2,
    Int = 3,
    Float = 4,
    String = 5,
    Bool = 6,
};

// Any state but Off makes a stored listener active in the running game.
enum class VorlaEventCallState : int32_t
{
    Off = 0,
    EditorAndRuntime = 1,
    RuntimeOnly = 2,
};

// The constant argument of a stored listener; only the field its mode names is used. The type name
// is the assembly-qualified name of the parameter type in Object mode.
struct ArgumentCache : Managed::Object
{
    VorlaEngine::Object* m_ObjectArgument;
    Managed::String* m_ObjectArgumentAssemblyTypeName;
    int32_t m_IntArgument;
    float m_FloatArgument;
    Managed::String* m_StringArgument;
    bool m_BoolArgument;

    static void Construct(ArgumentCache*) {}

    VorlaEngine::Object* get_vorlaObjectArgument() const { return m_ObjectArgument; }

    Managed::String* get_vorlaObjectArgumentAssemblyTypeName() const { return m_ObjectArgumentAssemblyTypeName; }

    int32_t get_intArgument() const { return m_IntArgument; }

    float get_floatArgument() const { return m_FloatArgument; }

    Managed::String* get_stringArgument() const { return m_StringArgument; }

    bool get_boolArgument() const { return m_BoolArgument; }
};

// One stored listener. Its data may come from a downloaded bundle: it only ever reaches public
// instance methods that return nothing.
struct PersistentCall : Managed::Object
{
    VorlaEngine::Object* m_Target;
    Managed::String* m_MethodName;
    PersistentListenerMode m_Mode;
    ArgumentCache* m_Arguments;
    VorlaEventCallState m_CallState;

    // An empty argument cache; state RuntimeOnly.
    static void Construct(PersistentCall* self);

    VorlaEngine::Object* get_target() const { return m_Target; }

    Managed::String* get_methodName() const { return m_MethodName; }

    PersistentListenerMode get_mode() const { return m_Mode; }

    ArgumentCache* get_arguments() const { return m_Arguments; }

    // A live target (a destroyed one counts as none) and a method name.
    bool IsValid() const;
    // The callable form for the event, or null when it is off or its method is not found.
    BaseInvokableCall* GetRuntimeCall(VorlaEventBase* theEvent);
    // A cached call over the type the arguments name (VorlaEngine.Object when none or unknown); a
    // cached object of another type is passed as null.
    static BaseInvokableCall* GetObjectCall(VorlaEngine::Object* target, Managed::MethodInfoObject* method,
                                            ArgumentCache* arguments);
};

// The stored listeners of one event, in stored order.
struct PersistentCallGroup : Managed::Object
{
    Managed::List<PersistentCall*>* m_Calls;

    static void Construct(PersistentCallGroup* self);
    // Appends the callable form of every valid stored listener that has one; the rest are skipped.
    void Initialize(InvokableCallList* invokableList, VorlaEventBase* vorlaEventBase);
};
} // namespace VorlaEngine::Events
