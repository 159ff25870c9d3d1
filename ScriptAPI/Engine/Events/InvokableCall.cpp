/*
 * Builds and fires the calls behind script events. An invokable call wraps a delegate and checks
 * boxed arguments against its class's type arguments; a cached call does the same with one
 * argument stored at construction. InvokableCallList keeps persistent and runtime calls apart and
 * fires a snapshot of both through BaseInvokableCall::Invoke, which dispatches on each object's
 * runtime class. The static initializers at the end register the base class, the plain call, the
 * generic definitions and the list, in that order; generic instances get their members later, from
 * the Instantiate callbacks.
 */
#include "ScriptAPI/Engine/Events/InvokableCall.h"

#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Formatting.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/SystemReflection.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/Engine/Object.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/Vector2.h"

namespace VorlaEngine::Events
{
namespace
{
using Managed::ArrayOf;
using Managed::Class;

// The abstract methods of the base class, from which Invoke and Find look up an object's override.
// Null until the s_InvokableCall initializer fills them.
const Managed::Method* g_BaseInvoke = nullptr;
const Managed::Method* g_BaseFind = nullptr;

// The type arguments that say what each argument must be: the call's own, which for a cached call
// are those of the typed call it builds on.
const std::vector<Class*>& ArgumentClasses(const Managed::Object* call)
{
    return Managed::GetObjectClass(call)->genericArguments;
}

// Turns a null from NewObject into an argument error, so callers can use the result untested.
Managed::Object* RequireNew(Class* klass)
{
    Managed::Object* object = Managed::NewObject(klass);
    if (!object)
    {
        Managed::RaiseArgument("The listener class cannot have instances.");
    }
    return object;
}

void CallConstruct(InvokableCallFields* self, Managed::Object* target, Managed::MethodInfoObject* function)
{
    // Goes first so that a null target or function raises before the function is resolved and
    // bound.
    BaseInvokableCall::Construct(self, target, function);
    // The object's own class picks the delegate type: a call over float gets the action over
    // float, and the plain call, with no type arguments, gets the family's non-generic action.
    Class* actionClass = FamilyInstance<ActionFamily>(ArgumentClasses(self));
    self->Delegate =
        Managed::CombineDelegates(self->Delegate, NewAction(actionClass, target, Managed::GetMethodFromInfo(function)));
}

void CallConstructFromDelegate(InvokableCallFields* self, Managed::Delegate* callback)
{
    self->Delegate = Managed::CombineDelegates(self->Delegate, callback);
}

void CachedConstruct(CachedInvokableCallFields* self, Managed::Object* target, Managed::MethodInfoObject* function,
                     Managed::Object* argument)
{
    // One slot of type Object, so the argument is kept boxed and CachedInvoke can pass the array
    // on as if a caller had supplied it.
    self->m_Arg1 = reinterpret_cast<ArrayOf<Managed::Object*>*>(Managed::NewArray(Managed::GetCorlib().object, 1));
    CallConstruct(self, target, function);
    (*self->m_Arg1)[0] = argument;
}

void CallInvoke(InvokableCallFields* self, ArrayOf<Managed::Object*>* args)
{
    const std::vector<Class*>& types = ArgumentClasses(self);
    const int32_t count = static_cast<int32_t>(types.size());
    // The plain call never looks at args, so null or an array of any length will do.
    if (count == 0)
    {
        if (BaseInvokableCall::AllowInvoke(self->Delegate))
        {
            Managed::InvokeDelegate(self->Delegate, nullptr, 0);
        }
        return;
    }
    if (!args)
    {
        Managed::RaiseNullReference();
    }
    if (args->Length() != count)
    {
        Managed::RaiseArgument(ScriptTexts::kListenerArgumentCountMessage);
    }
    // Every argument is checked before the target is looked at, so a wrong one raises even when
    // the delegate would then be skipped.
    for (int32_t k = 0; k < count; ++k)
    {
        BaseInvokableCall::ThrowOnInvalidArg((*args)[k], types[static_cast<size_t>(k)]);
    }
    if (!BaseInvokableCall::AllowInvoke(self->Delegate))
    {
        return;
    }
    // Four slots fit the largest definition, InvokableCall`4. For a value type a slot holds the
    // address inside the box, for a reference type the object itself: a call over Int32 given a
    // boxed 5 has values[0] pointing at that 5.
    void* values[4] = {};
    for (int32_t k = 0; k < count; ++k)
    {
        // A null has passed the type check above. For a value type it raises here; for a reference
        // type it goes to the listener as null.
        values[k] = ArgumentFromBoxed(types[static_cast<size_t>(k)], (*args)[k]);
    }
    Managed::InvokeDelegate(self->Delegate, values, count);
}

// Whatever the caller passes is ignored, and the stored argument is sent each time. It still goes
// through the count and type checks of CallInvoke.
void CachedInvoke(CachedInvokableCallFields* self, ArrayOf<Managed::Object*>*)
{
    CallInvoke(self, self->m_Arg1);
}

// Target and method must both match, so the same method on another object is not found, and a call
// without a delegate matches nothing. Methods are compared by the address of their reflection
// object, which needs GetMethodInfo to give one object per method.
bool CallFind(InvokableCallFields* self, Managed::Object* targetObj, Managed::MethodInfoObject* method)
{
    return self->Delegate && self->Delegate->m_Target == targetObj &&
           Managed::GetMethodInfo(self->Delegate->m_Method) == method;
}

// The managed constructors whose last argument is typed by the instance: boxed here from its slot.
Managed::Object* InvokeConstructFromDelegate(const Managed::Method*, void* target, void* const* args)
{
    CallConstructFromDelegate(static_cast<InvokableCallFields*>(target), static_cast<Managed::Delegate*>(args[0]));
    return nullptr;
}

Managed::Object* InvokeCachedConstruct(const Managed::Method* method, void* target, void* const* args)
{
    // The third parameter's class was set from the instance's type argument, so a float arrives as
    // an address and is boxed, while a string is passed as it is.
    CachedConstruct(static_cast<CachedInvokableCallFields*>(target), static_cast<Managed::Object*>(args[0]),
                    static_cast<Managed::MethodInfoObject*>(args[1]),
                    BoxFromArgument(method->GetParamClass(2), args[2]));
    return nullptr;
}

// Writes a method entry by hand for a signature that depends on the instance's type arguments.
// AddMethod is given a C++ function instead, whose fixed types could not name them.
Managed::Method* AddRawMethod(Class* klass, const char* name, std::vector<Class* const*> parameters,
                              Managed::MethodInvoker invoker)
{
    auto* method = new Managed::Method;
    method->name = name;
    method->klass = klass;
    method->flags = Managed::kMethodPublic;
    method->paramSlots = std::move(parameters);
    method->invoker = invoker;
    klass->methods.push_back(method);
    return method;
}

// One-argument calls serve five value types besides references, and longer ones serve references
// only: a call over Int32 passes, one over String and Int32 does not.
bool ServedByCalls(const Class* instance, bool withValueTypes)
{
    for (const Class* argument : instance->genericArguments)
    {
        if (withValueTypes ? !ServesArgument(argument, {Managed::TypeSlot<Color>(), Managed::TypeSlot<float>(),
                                                        Managed::TypeSlot<Vector2>(), Managed::TypeSlot<bool>(),
                                                        Managed::TypeSlot<int32_t>()})
                           : !ServesArgument(argument, {}))
        {
            return false;
        }
    }
    return true;
}

// The same functions serve the plain call and all generic instances, because they read the
// argument types from the object at run time.
void AddCallMembers(Class* instance)
{
    Managed::AddMethod<&CallConstruct>(instance, ".ctor", Managed::kMethodPublic, true);
    Managed::AddMethod<&CallInvoke>(instance, "Invoke", Managed::kMethodPublic | Managed::kMethodVirtual, true);
    Managed::AddMethod<&CallFind>(instance, "Find", Managed::kMethodPublic | Managed::kMethodVirtual, true);
}

void InstantiateCall(Class* instance)
{
    // Parent and size are set before the test below, so an instance that is not served still has
    // its place in the hierarchy and its layout, only no members.
    instance->parent = Managed::ClassOf<BaseInvokableCall>();
    instance->instanceSize = static_cast<int32_t>(sizeof(InvokableCallFields));
    const bool single = instance->genericArguments.size() == 1;
    if (!ServedByCalls(instance, single))
    {
        return;
    }
    AddCallMembers(instance);
    if (single)
    {
        Class* action = FamilyInstance<ActionFamily>(instance->genericArguments);
        // The parameter is the action over this instance's own type argument. Its slot lies inside
        // the action class itself, so the address stays good after this function returns.
        AddRawMethod(instance, ".ctor", {&action->self}, &InvokeConstructFromDelegate);
    }
}

void InstantiateCachedCall(Class* instance)
{
    // A cached call over float derives from the one-argument call over float, and so inherits its
    // Find.
    instance->parent = FamilyInstance<CallFamily>(instance->genericArguments);
    instance->instanceSize = static_cast<int32_t>(sizeof(CachedInvokableCallFields));
    Class* argument = instance->genericArguments.empty() ? nullptr : instance->genericArguments[0];
    // A shorter list than the one-argument call has: Color and Vector2 are missing. A null
    // argument is turned down as well, which is what makes argument->self valid below.
    if (!ServesArgument(argument,
                        {Managed::TypeSlot<float>(), Managed::TypeSlot<int32_t>(), Managed::TypeSlot<bool>()}))
    {
        return;
    }
    AddRawMethod(
        instance, ".ctor",
        {Managed::TypeSlot<VorlaEngine::Object>(), Managed::TypeSlot<Managed::MethodInfoObject>(), &argument->self},
        &InvokeCachedConstruct);
    Managed::AddMethod<&CachedInvoke>(instance, "Invoke", Managed::kMethodPublic | Managed::kMethodVirtual, true);
}
} // namespace

// Only checks and stores nothing. The target is tested first, so its error is the one raised when
// both are null.
void BaseInvokableCall::Construct(BaseInvokableCall*, Managed::Object* target, Managed::MethodInfoObject* function)
{
    if (!target)
    {
        Managed::RaiseArgumentNull(ScriptTexts::kListenerTargetParameter);
    }
    if (!function)
    {
        Managed::RaiseArgumentNull(ScriptTexts::kListenerFunctionParameter);
    }
}

void BaseInvokableCall::Invoke(ArrayOf<Managed::Object*>* args)
{
    // The script method has a single parameter, the object array, so the array pointer fills one
    // slot and is not spread over several.
    void* arguments[] = {args};
    CallVirtual(g_BaseInvoke, this, arguments);
}

bool BaseInvokableCall::Find(Managed::Object* targetObj, Managed::MethodInfoObject* method)
{
    void* arguments[] = {targetObj, method};
    Managed::Object* found = CallVirtual(g_BaseFind, this, arguments);
    // The answer comes back as a boxed bool; no object at all counts as not found.
    return found && *static_cast<bool*>(Managed::Unbox(found));
}

bool BaseInvokableCall::AllowInvoke(Managed::Delegate* delegate)
{
    if (!delegate)
    {
        Managed::RaiseNullReference();
    }
    // A static method needs no target. An instance method whose target is null gives false, and
    // CallInvoke then returns quietly instead of raising.
    return (delegate->m_Method && delegate->m_Method->IsStatic()) || delegate->m_Target != nullptr;
}

void BaseInvokableCall::ThrowOnInvalidArg(Managed::Object* arg, Class* type)
{
    // Null passes for every type, value types included; those refuse it only when the argument is
    // unboxed.
    if (!arg || Managed::IsInstanceOf(arg, type))
    {
        return;
    }
    // The order matters to the format text: item 0 is the class of the value given, item 1 the
    // class expected.
    auto* names = reinterpret_cast<ArrayOf<Managed::Object*>*>(Managed::NewArray(Managed::GetCorlib().object, 2));
    (*names)[0] = Managed::NewString(Managed::GetClassFullName(Managed::GetObjectClass(arg)));
    (*names)[1] = Managed::NewString(Managed::GetClassFullName(type));
    Managed::String* message =
        Managed::FormatComposite(Managed::NewString(ScriptTexts::kListenerArgumentTypeFormat), names);
    Managed::RaiseArgument(Managed::ToUtf8(message).c_str());
}

namespace InvokableCalls
{
// The class must be one laid out as InvokableCallFields, since the cast is unchecked. Its type
// arguments decide the delegate made and the checks done at each call.
BaseInvokableCall* New(Class* klass, Managed::Object* target, Managed::MethodInfoObject* function)
{
    auto* call = reinterpret_cast<InvokableCallFields*>(RequireNew(klass));
    CallConstruct(call, target, function);
    return call;
}

BaseInvokableCall* NewFromDelegate(Class* klass, Managed::Delegate* callback)
{
    auto* call = reinterpret_cast<InvokableCallFields*>(RequireNew(klass));
    CallConstructFromDelegate(call, callback);
    return call;
}

// The argument must already be boxed, and the class must be a cached one, because the plain layout
// has no room for m_Arg1.
BaseInvokableCall* NewCached(Class* klass, Managed::Object* target, Managed::MethodInfoObject* function,
                             Managed::Object* argument)
{
    auto* call = reinterpret_cast<CachedInvokableCallFields*>(RequireNew(klass));
    CachedConstruct(call, target, function, argument);
    return call;
}
} // namespace InvokableCalls

void InvokableCallList::Construct(InvokableCallList* self)
{
    self->m_PersistentCalls = Managed::NewList<BaseInvokableCall*>();
    self->m_RuntimeCalls = Managed::NewList<BaseInvokableCall*>();
    self->m_ExecutingCalls = Managed::NewList<BaseInvokableCall*>();
}

void InvokableCallList::AddPersistentInvokableCall(BaseInvokableCall* call)
{
    m_PersistentCalls->Add(call);
}

void InvokableCallList::AddListener(BaseInvokableCall* call)
{
    m_RuntimeCalls->Add(call);
}

void InvokableCallList::RemoveListener(Managed::Object* targetObj, Managed::MethodInfoObject* method)
{
    // Collected in one pass first, so a Find that throws removes nothing.
    std::vector<bool> matches(static_cast<size_t>(m_RuntimeCalls->Count()));
    for (int32_t i = 0; i < m_RuntimeCalls->Count(); ++i)
    {
        BaseInvokableCall* call = (*m_RuntimeCalls)[i];
        // A null entry never matches and so stays in the list.
        matches[static_cast<size_t>(i)] = call && call->Find(targetObj, method);
    }
    // Walks from the end so that a removal does not shift entries still to be visited. With
    // matches at 1 and 3, entry 3 goes first and index 1 is still right. Every match is removed,
    // so a listener added twice goes completely.
    for (int32_t i = m_RuntimeCalls->Count(); i-- > 0;)
    {
        if (matches[static_cast<size_t>(i)])
        {
            m_RuntimeCalls->RemoveAt(i);
        }
    }
}

// Leaves the runtime listeners in place.
void InvokableCallList::ClearPersistent()
{
    m_PersistentCalls->Clear();
}

void InvokableCallList::Invoke(ArrayOf<Managed::Object*>* parameters)
{
    // Copies the persistent calls, then the runtime ones, each in the order added. Since the loop
    // below runs over the copy, a listener that adds or removes another changes the next firing
    // and not this one.
    for (int32_t i = 0; i < m_PersistentCalls->Count(); ++i)
    {
        m_ExecutingCalls->Add((*m_PersistentCalls)[i]);
    }
    for (int32_t i = 0; i < m_RuntimeCalls->Count(); ++i)
    {
        m_ExecutingCalls->Add((*m_RuntimeCalls)[i]);
    }

    // Emptied on every path: a snapshot left behind by a throwing listener would run its old
    // listeners again at the next firing.
    struct EmptyOnExit
    {
        Managed::List<BaseInvokableCall*>* list;

        ~EmptyOnExit() { list->Clear(); }
    } emptyOnExit{m_ExecutingCalls};

    for (int32_t i = 0; i < m_ExecutingCalls->Count(); ++i)
    {
        BaseInvokableCall* call = (*m_ExecutingCalls)[i];
        // Raised when the entry's turn comes, so the calls before it have already run and those
        // after it do not.
        if (!call)
        {
            Managed::RaiseNullReference();
        }
        call->Invoke(parameters);
    }
}

namespace
{
using L = InvokableCallList;

// Keep Invoke ahead of Find: the next initializer takes methods[0] and methods[1] as these two.
Managed::Class* const s_BaseInvokableCall =
    Managed::ClassBuilder<BaseInvokableCall>(kEngineImage, "VorlaEngine.Events", "BaseInvokableCall")
        .Abstract()
        .AbstractMethod<void(ArrayOf<Managed::Object*>*)>("Invoke")
        .AbstractMethod<bool(Managed::Object*, Managed::MethodInfoObject*)>("Find")
        .Method<&BaseInvokableCall::AllowInvoke>("AllowInvoke", Managed::kMethodFamily)
        .Register();

// Must stay below s_BaseInvokableCall, whose methods it reads: objects at namespace scope in one
// source file are initialized in order of definition.
Managed::Class* const s_InvokableCall = []
{
    Managed::Class* klass = Managed::ClassBuilder<InvokableCall<>>(kEngineImage, "VorlaEngine.Events", "InvokableCall")
                                .Parent<BaseInvokableCall>()
                                .Field<&InvokableCallFields::Delegate>("Delegate", Managed::kFieldPrivate)
                                .Register();
    FamilyClass<CallFamily, 0>() = klass;
    AddCallMembers(klass);
    g_BaseInvoke = s_BaseInvokableCall->methods[0];
    g_BaseFind = s_BaseInvokableCall->methods[1];
    return klass;
}();

Managed::Class* const s_CallDefinitions = []
{
    const char* names[] = {"InvokableCall`1", "InvokableCall`2", "InvokableCall`3", "InvokableCall`4"};
    Managed::Class** slots[] = {&FamilyClass<CallFamily, 1>(), &FamilyClass<CallFamily, 2>(),
                                &FamilyClass<CallFamily, 3>(), &FamilyClass<CallFamily, 4>()};
    // Names and slots pair up by index: i = 0 puts InvokableCall`1 in the slot for one type
    // parameter, i = 3 puts InvokableCall`4 in the slot for four.
    for (int i = 0; i < 4; ++i)
    {
        *slots[i] = RegisterGenericDefinition("VorlaEngine.Events", names[i], Managed::TypeSlot<BaseInvokableCall>(),
                                              static_cast<int32_t>(sizeof(InvokableCallFields)), 0, &InstantiateCall);
    }
    // Has no parent slot, because the parent depends on the type argument; InstantiateCachedCall
    // sets it for each instance.
    FamilyClass<CachedCallFamily, 1>() =
        RegisterGenericDefinition("VorlaEngine.Events", "CachedInvokableCall`1", nullptr,
                                  static_cast<int32_t>(sizeof(CachedInvokableCallFields)), 0, &InstantiateCachedCall);
    return FamilyClass<CallFamily, 1>();
}();

Managed::Class* const s_InvokableCallList =
    Managed::ClassBuilder<L>(kEngineImage, "VorlaEngine.Events", "InvokableCallList")
        .Field<&L::m_PersistentCalls>("m_PersistentCalls", Managed::kFieldPrivate)
        .Field<&L::m_RuntimeCalls>("m_RuntimeCalls", Managed::kFieldPrivate)
        .Field<&L::m_ExecutingCalls>("m_ExecutingCalls", Managed::kFieldPrivate)
        .Constructor<&L::Construct>()
        .Method<&L::AddPersistentInvokableCall>("AddPersistentInvokableCall")
        .Method<&L::AddListener>("AddListener")
        .Method<&L::RemoveListener>("RemoveListener")
        .Method<&L::ClearPersistent>("ClearPersistent")
        .Method<&L::Invoke>("Invoke")
        .Register();
} // namespace
} // namespace VorlaEngine::Events
