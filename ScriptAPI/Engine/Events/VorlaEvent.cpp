#include "ScriptAPI/Engine/Events/VorlaEvent.h"

#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/SystemReflection.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/Object.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstring>

namespace VorlaEngine::Events
{
namespace
{
using Managed::ArrayOf;
using Managed::Class;

const Managed::Method* g_FindMethodImpl = nullptr;
const Managed::Method* g_GetDelegate = nullptr;

template <class T>
T* NewConstructed(Class* klass, void (*construct)(T*))
{
    T* object = reinterpret_cast<T*>(Managed::NewObject(klass));
    if (!object)
    {
        Managed::Raise(Managed::GetCorlib().outOfMemory, "Out of memory.");
    }
    construct(object);
    return object;
}

Managed::String* TypeNameOf(const Managed::Object* object)
{
    return Managed::NewString(Managed::GetAssemblyQualifiedName(Managed::GetObjectClass(object)));
}

ArrayOf<Managed::TypeObject*>* TypeArrayOf(const std::vector<Class*>& classes)
{
    auto* types = reinterpret_cast<ArrayOf<Managed::TypeObject*>*>(
        Managed::NewArray(Managed::GetCorlib().type, static_cast<int32_t>(classes.size())));
    for (size_t i = 0; i < classes.size(); ++i)
    {
        (*types)[static_cast<int32_t>(i)] = reinterpret_cast<Managed::TypeObject*>(Managed::GetSystemType(classes[i]));
    }
    return types;
}

bool ReturnsNothing(const Managed::Method* method)
{
    Class* result = method->GetReturnClass();
    return !result || result == Managed::GetCorlib().voidClass;
}

// The type arguments of the family member the event's class is or derives from (a class such as
// a trigger's event derives from VorlaEvent`1 and adds nothing).
const std::vector<Class*>& EventArguments(const Managed::Object* event)
{
    const Class* klass = Managed::GetObjectClass(event);
    while (klass->genericArguments.empty() && klass->parent != nullptr &&
           klass->parent != Managed::ClassOf<VorlaEventBase>())
    {
        klass = klass->parent;
    }
    return klass->genericArguments;
}

// The shared bodies of the family's members.
Managed::MethodInfoObject* EventFindMethodImpl(VorlaEventFields* self, Managed::String* name,
                                               Managed::Object* targetObj)
{
    return VorlaEventBase::GetValidMethodInfo(targetObj, name, TypeArrayOf(EventArguments(self)));
}

BaseInvokableCall* EventGetDelegate(VorlaEventFields* self, Managed::Object* target,
                                    Managed::MethodInfoObject* theFunction)
{
    return InvokableCalls::New(FamilyInstance<CallFamily>(EventArguments(self)), target, theFunction);
}

void EventInvokeNone(VorlaEventFields* self)
{
    self->VorlaEventBase::Invoke(self->m_InvokeArray);
}

void EventAddListener(VorlaEventFields* self, Managed::Delegate* call)
{
    self->AddListenerDelegate(call);
}

void EventRemoveListener(VorlaEventFields* self, Managed::Delegate* call)
{
    self->RemoveListenerDelegate(call);
}

Managed::Object* InvokeEventWithOne(const Managed::Method* method, void* target, void* const* args)
{
    static_cast<VorlaEventFields*>(target)->InvokeWith(BoxFromArgument(method->GetParamClass(0), args[0]));
    return nullptr;
}

Managed::Object* InvokeStaticGetDelegate(const Managed::Method* method, void*, void* const* args)
{
    return InvokableCalls::NewFromDelegate(FamilyInstance<CallFamily>(method->klass->genericArguments),
                                           static_cast<Managed::Delegate*>(args[0]));
}

Managed::Method* AddRawMethod(Class* klass, const char* name, uint32_t flags, std::vector<Class* const*> parameters,
                              Class* const* returnSlot, Managed::MethodInvoker invoker)
{
    auto* method = new Managed::Method;
    method->name = name;
    method->klass = klass;
    method->flags = flags;
    method->paramSlots = std::move(parameters);
    method->returnSlot = returnSlot;
    method->invoker = invoker;
    klass->methods.push_back(method);
    return method;
}

void AddEventMembers(Class* klass)
{
    Managed::AddMethod<&VorlaEventFields::Construct>(klass, ".ctor", Managed::kMethodPublic, true);
    Managed::AddMethod<&EventFindMethodImpl>(klass, "FindMethod_Impl", Managed::kMethodFamily | Managed::kMethodVirtual,
                                             true);
    Managed::AddMethod<&EventGetDelegate>(klass, "GetDelegate", Managed::kMethodFamily | Managed::kMethodVirtual, true);
}

void InstantiateEvent(Class* instance)
{
    instance->parent = Managed::ClassOf<VorlaEventBase>();
    instance->instanceSize = static_cast<int32_t>(sizeof(VorlaEventFields));
    const bool single = instance->genericArguments.size() == 1;
    for (const Class* argument : instance->genericArguments)
    {
        const bool served = single ? ServesArgument(argument, {Managed::TypeSlot<Color>(), Managed::TypeSlot<float>(),
                                                               Managed::TypeSlot<Vector2>(), Managed::TypeSlot<bool>()})
                                   : ServesArgument(argument, {});
        if (!served)
        {
            return;
        }
    }
    AddEventMembers(instance);
    if (single)
    {
        Class* action = FamilyInstance<ActionFamily>(instance->genericArguments);
        Managed::AddMethod<&EventAddListener>(instance, "AddListener", Managed::kMethodPublic, true, {&action->self});
        Managed::AddMethod<&EventRemoveListener>(instance, "RemoveListener", Managed::kMethodPublic, true,
                                                 {&action->self});
        AddRawMethod(instance, "GetDelegate", Managed::kMethodPrivate | Managed::kMethodStatic, {&action->self},
                     Managed::TypeSlot<BaseInvokableCall>(), &InvokeStaticGetDelegate);
        AddRawMethod(instance, "Invoke", Managed::kMethodPublic, {&instance->genericArguments[0]->self}, nullptr,
                     &InvokeEventWithOne);
    }
}
} // namespace

Managed::Delegate* NewAction(Class* actionClass, Managed::Object* target, const Managed::Method* method)
{
    return Managed::CreateDelegateChecked(actionClass, target, method);
}

VorlaEventFields* NewEvent(Class* eventClass)
{
    if (!eventClass || !Managed::IsSubclassOf(eventClass, Managed::ClassOf<VorlaEventBase>()))
    {
        return nullptr;
    }
    auto* event = reinterpret_cast<VorlaEventFields*>(Managed::NewObject(eventClass));
    if (event)
    {
        VorlaEventFields::Construct(event);
    }
    return event;
}

void VorlaEventBase::Construct(VorlaEventBase* self)
{
    self->m_CallsDirty = true;
    self->m_Calls =
        NewConstructed<InvokableCallList>(Managed::ClassOf<InvokableCallList>(), &InvokableCallList::Construct);
    self->m_PersistentCalls =
        NewConstructed<PersistentCallGroup>(Managed::ClassOf<PersistentCallGroup>(), &PersistentCallGroup::Construct);
    self->m_TypeName = TypeNameOf(self);
}

InvokableCallList& VorlaEventBase::Calls()
{
    // An event read from data without running its constructor still gets its run-time state.
    if (!m_Calls)
    {
        m_Calls =
            NewConstructed<InvokableCallList>(Managed::ClassOf<InvokableCallList>(), &InvokableCallList::Construct);
        m_CallsDirty = true;
    }
    return *m_Calls;
}

void VorlaEventBase::OnAfterDeserialize()
{
    DirtyPersistentCalls();
    m_TypeName = TypeNameOf(this);
}

void VorlaEventBase::DirtyPersistentCalls()
{
    Calls().ClearPersistent();
    m_CallsDirty = true;
}

void VorlaEventBase::RebuildPersistentCallsIfNeeded()
{
    InvokableCallList& calls = Calls();
    if (!m_CallsDirty)
    {
        return;
    }
    // Empty already unless an earlier rebuild was cut short by a throwing stored listener.
    calls.ClearPersistent();
    if (m_PersistentCalls)
    {
        m_PersistentCalls->Initialize(&calls, this);
    }
    m_CallsDirty = false;
}

void VorlaEventBase::AddCall(BaseInvokableCall* call)
{
    Calls().AddListener(call);
}

void VorlaEventBase::RemoveListener(Managed::Object* targetObj, Managed::MethodInfoObject* method)
{
    Calls().RemoveListener(targetObj, method);
}

void VorlaEventBase::Invoke(ArrayOf<Managed::Object*>* parameters)
{
    RebuildPersistentCallsIfNeeded();
    Calls().Invoke(parameters);
}

Managed::MethodInfoObject* VorlaEventBase::FindMethod(PersistentCall* call)
{
    if (!call)
    {
        Managed::RaiseNullReference();
    }
    Class* argumentType = Managed::ClassOf<VorlaEngine::Object>();
    ArgumentCache* arguments = call->m_Arguments;
    if (arguments && arguments->m_ObjectArgumentAssemblyTypeName &&
        arguments->m_ObjectArgumentAssemblyTypeName->m_Length > 0)
    {
        if (Class* named =
                Managed::FindClassByQualifiedName(Managed::ToUtf8(arguments->m_ObjectArgumentAssemblyTypeName)))
        {
            argumentType = named;
        }
    }
    return FindMethod(call->m_MethodName, call->m_Target ? call->m_Target->AsObject() : nullptr, call->m_Mode,
                      reinterpret_cast<Managed::TypeObject*>(Managed::GetSystemType(argumentType)));
}

Managed::MethodInfoObject* VorlaEventBase::FindMethod(Managed::String* name, Managed::Object* listener,
                                                      PersistentListenerMode mode, Managed::TypeObject* argumentType)
{
    const Managed::CorlibClasses& c = Managed::GetCorlib();
    switch (mode)
    {
        case PersistentListenerMode::EventDefined:
            return FindMethod_Impl(name, listener);
        case PersistentListenerMode::Void:
            return GetValidMethodInfo(listener, name, TypeArrayOf({}));
        case PersistentListenerMode::Object:
        {
            Class* type = Managed::GetClassFromSystemType(argumentType);
            return GetValidMethodInfo(listener, name,
                                      TypeArrayOf({type ? type : Managed::ClassOf<VorlaEngine::Object>()}));
        }
        case PersistentListenerMode::Int:
            return GetValidMethodInfo(listener, name, TypeArrayOf({c.int32}));
        case PersistentListenerMode::Float:
            return GetValidMethodInfo(listener, name, TypeArrayOf({c.single}));
        case PersistentListenerMode::String:
            return GetValidMethodInfo(listener, name, TypeArrayOf({c.string}));
        case PersistentListenerMode::Bool:
            return GetValidMethodInfo(listener, name, TypeArrayOf({c.boolean}));
    }
    return nullptr;
}

Managed::MethodInfoObject* VorlaEventBase::GetValidMethodInfo(Managed::Object* obj, Managed::String* functionName,
                                                              ArrayOf<Managed::TypeObject*>* argumentTypes)
{
    if (!obj)
    {
        Managed::RaiseNullReference();
    }
    std::vector<Class*> types;
    for (int32_t i = 0; argumentTypes && i < argumentTypes->Length(); ++i)
    {
        Class* type = Managed::GetClassFromSystemType((*argumentTypes)[i]);
        if (!type)
        {
            return nullptr;
        }
        types.push_back(type);
    }
    const std::string name = functionName ? Managed::ToUtf8(functionName) : std::string();
    // Constructors and type initializers are never listeners.
    if (name.empty() || name[0] == '.')
    {
        return nullptr;
    }
    // Only public instance methods: stored data must not reach what the class keeps to itself.
    constexpr int32_t kFlags = Managed::kBindingInstance | Managed::kBindingPublic | Managed::kBindingDeclaredOnly;
    for (const Class* t = Managed::GetObjectClass(obj); t && t != Managed::GetCorlib().object; t = t->parent)
    {
        const Managed::Method* method = Managed::FindMethodBySignature(t, name, kFlags, types);
        if (!method || !ReturnsNothing(method))
        {
            continue;
        }
        bool agree = true;
        for (size_t i = 0; i < types.size() && agree; ++i)
        {
            const Class* parameter = method->GetParamClass(static_cast<int32_t>(i));
            agree =
                Managed::IsAssignableFrom(parameter, types[i]) &&
                (parameter->byvalType.kind >= Managed::kTypeBoolean && parameter->byvalType.kind <= Managed::kTypeR8) ==
                    (types[i]->byvalType.kind >= Managed::kTypeBoolean && types[i]->byvalType.kind <= Managed::kTypeR8);
        }
        if (agree)
        {
            return static_cast<Managed::MethodInfoObject*>(Managed::GetMethodInfo(method));
        }
    }
    return nullptr;
}

Managed::String* VorlaEventBase::ToString()
{
    const std::string type = Managed::GetClassFullName(Managed::GetObjectClass(this));
    return Managed::NewString(type + ScriptTexts::kEventTextSeparator + type);
}

Managed::MethodInfoObject* VorlaEventBase::FindMethod_Impl(Managed::String* name, Managed::Object* targetObj)
{
    void* args[] = {name, targetObj};
    return static_cast<Managed::MethodInfoObject*>(CallVirtual(g_FindMethodImpl, this, args));
}

BaseInvokableCall* VorlaEventBase::GetDelegate(Managed::Object* target, Managed::MethodInfoObject* theFunction)
{
    void* args[] = {target, theFunction};
    return reinterpret_cast<BaseInvokableCall*>(CallVirtual(g_GetDelegate, this, args));
}

void VorlaEventFields::Construct(VorlaEventFields* self)
{
    const int32_t count = static_cast<int32_t>(EventArguments(self).size());
    self->m_InvokeArray =
        reinterpret_cast<ArrayOf<Managed::Object*>*>(Managed::NewArray(Managed::GetCorlib().object, count));
    VorlaEventBase::Construct(self);
}

void VorlaEventFields::AddListenerDelegate(Managed::Delegate* listener)
{
    AddCall(InvokableCalls::NewFromDelegate(FamilyInstance<CallFamily>(EventArguments(this)), listener));
}

void VorlaEventFields::RemoveListenerDelegate(Managed::Delegate* listener)
{
    if (!listener)
    {
        Managed::RaiseNullReference();
    }
    RemoveListener(listener->m_Target,
                   static_cast<Managed::MethodInfoObject*>(Managed::GetMethodInfo(listener->m_Method)));
}

void VorlaEventFields::InvokeWith(Managed::Object* boxedArgument)
{
    if (Managed::GetArrayLength(m_InvokeArray) < 1)
    {
        m_InvokeArray = reinterpret_cast<ArrayOf<Managed::Object*>*>(Managed::NewArray(Managed::GetCorlib().object, 1));
    }
    (*m_InvokeArray)[0] = boxedArgument;
    VorlaEventBase::Invoke(m_InvokeArray);
}

void VorlaEventFields::InvokeWithValue(Managed::Class* valueClass, const void* value)
{
    Managed::Object* kept = Managed::GetArrayLength(m_InvokeArray) >= 1 ? (*m_InvokeArray)[0] : nullptr;
    if (kept == nullptr || Managed::GetObjectClass(kept) != valueClass)
    {
        InvokeWith(Managed::Box(valueClass, value));
        return;
    }
    std::memcpy(Managed::Unbox(kept), value, size_t(valueClass->valueSize));
    VorlaEventBase::Invoke(m_InvokeArray);
}

namespace
{
using B = VorlaEventBase;
using Former = FormerlySerializedAsAttribute;

Managed::Class* const s_Actions = []
{
    FamilyClass<ActionFamily, 0>() = Managed::RegisterActionDelegate(kEngineImage, "VorlaEngine.Events", "VorlaAction");
    FamilyClass<ActionFamily, 1>() =
        Managed::RegisterGenericActionDelegate(kEngineImage, "VorlaEngine.Events", "VorlaAction`1");
    FamilyClass<ActionFamily, 2>() =
        Managed::RegisterGenericActionDelegate(kEngineImage, "VorlaEngine.Events", "VorlaAction`2");
    FamilyClass<ActionFamily, 3>() =
        Managed::RegisterGenericActionDelegate(kEngineImage, "VorlaEngine.Events", "VorlaAction`3");
    FamilyClass<ActionFamily, 4>() =
        Managed::RegisterGenericActionDelegate(kEngineImage, "VorlaEngine.Events", "VorlaAction`4");
    return FamilyClass<ActionFamily, 0>();
}();

Managed::Class* const s_VorlaEventBase = []
{
    Managed::Class* klass =
        Managed::ClassBuilder<B>(kEngineImage, "VorlaEngine.Events", "VorlaEventBase")
            .Abstract()
            .Serializable()
            .Implements<ISerializationCallbackReceiver>()
            .Field<&B::m_Calls>("m_Calls", Managed::kFieldPrivate)
            .Field<&B::m_PersistentCalls>("m_PersistentCalls", Managed::kFieldPrivate)
            .Attribute<SerializeField>()
            .Attribute<Former>("m_PersistentListeners")
            .Field<&B::m_TypeName>("m_TypeName", Managed::kFieldPrivate)
            .Attribute<SerializeField>()
            .Field<&B::m_CallsDirty>("m_CallsDirty", Managed::kFieldPrivate)
            .Method<&B::ToString>("ToString", Managed::kMethodPublic | Managed::kMethodVirtual)
            .Method<&B::OnBeforeSerialize>("OnBeforeSerialize", Managed::kMethodPublic | Managed::kMethodVirtual)
            .Method<&B::OnAfterDeserialize>("OnAfterDeserialize", Managed::kMethodPublic | Managed::kMethodVirtual)
            .AbstractMethod<Managed::MethodInfoObject*(Managed::String*, Managed::Object*)>("FindMethod_Impl")
            .AbstractMethod<BaseInvokableCall*(Managed::Object*, Managed::MethodInfoObject*)>("GetDelegate")
            .Method<&B::DirtyPersistentCalls>("DirtyPersistentCalls", Managed::kMethodFamily)
            .Method<&B::RebuildPersistentCallsIfNeeded>("RebuildPersistentCallsIfNeeded", Managed::kMethodPrivate)
            .Method<&B::AddCall>("AddCall", Managed::kMethodFamily)
            .Method<&B::RemoveListener>("RemoveListener", Managed::kMethodFamily)
            .Method<&B::Invoke>("Invoke", Managed::kMethodFamily)
            .Method<static_cast<Managed::MethodInfoObject* (B::*)(PersistentCall*)>(&B::FindMethod)>(
                "FindMethod", Managed::kMethodFamily)
            .Method<static_cast<Managed::MethodInfoObject* (B::*)(Managed::String*, Managed::Object*,
                                                                  PersistentListenerMode, Managed::TypeObject*)>(
                &B::FindMethod)>("FindMethod", Managed::kMethodFamily)
            .Method<&B::GetValidMethodInfo>("GetValidMethodInfo")
            .Register();
    for (const Managed::Method* method : klass->methods)
    {
        g_FindMethodImpl = method->name == "FindMethod_Impl" ? method : g_FindMethodImpl;
        g_GetDelegate = method->name == "GetDelegate" ? method : g_GetDelegate;
    }
    return klass;
}();

Managed::Class* const s_VorlaEvent = []
{
    Managed::Class* klass = Managed::ClassBuilder<VorlaEvent<>>(kEngineImage, "VorlaEngine.Events", "VorlaEvent")
                                .Parent<VorlaEventBase>()
                                .Serializable()
                                .Field<&VorlaEventFields::m_InvokeArray>("m_InvokeArray", Managed::kFieldPrivate)
                                .Register();
    FamilyClass<EventFamily, 0>() = klass;
    AddEventMembers(klass);
    Managed::AddMethod<&EventInvokeNone>(klass, "Invoke", Managed::kMethodPublic, true);
    Managed::AddMethod<&EventAddListener>(klass, "AddListener", Managed::kMethodPublic, true,
                                          {&FamilyClass<ActionFamily, 0>()});
    Managed::AddMethod<&EventRemoveListener>(klass, "RemoveListener", Managed::kMethodPublic, true,
                                             {&FamilyClass<ActionFamily, 0>()});
    const char* names[] = {"VorlaEvent`1", "VorlaEvent`2", "VorlaEvent`3", "VorlaEvent`4"};
    Managed::Class** slots[] = {&FamilyClass<EventFamily, 1>(), &FamilyClass<EventFamily, 2>(),
                                &FamilyClass<EventFamily, 3>(), &FamilyClass<EventFamily, 4>()};
    for (int i = 0; i < 4; ++i)
    {
        *slots[i] = RegisterGenericDefinition("VorlaEngine.Events", names[i], Managed::TypeSlot<VorlaEventBase>(),
                                              static_cast<int32_t>(sizeof(VorlaEventFields)),
                                              Managed::kClassSerializable, &InstantiateEvent);
    }
    return klass;
}();
} // namespace
} // namespace VorlaEngine::Events
