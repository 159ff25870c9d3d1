#include "ScriptAPI/Engine/Events/PersistentCall.h"

#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/SystemReflection.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/Engine/Object.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"

namespace VorlaEngine::Events
{
namespace
{
template <class T>
T* NewConstructed(void (*construct)(T*))
{
    T* object = reinterpret_cast<T*>(Managed::NewObject(Managed::ClassOf<T>()));
    if (!object)
    {
        Managed::Raise(Managed::GetCorlib().outOfMemory, "Out of memory.");
    }
    construct(object);
    return object;
}

ArgumentCache& RequireArguments(ArgumentCache* arguments)
{
    if (!arguments)
    {
        Managed::RaiseNullReference();
    }
    return *arguments;
}

// The class the type name of the arguments names, or VorlaEngine.Object.
Managed::Class* ObjectArgumentClass(const ArgumentCache* arguments)
{
    Managed::Class* klass = Managed::ClassOf<VorlaEngine::Object>();
    if (arguments && arguments->m_ObjectArgumentAssemblyTypeName &&
        arguments->m_ObjectArgumentAssemblyTypeName->m_Length > 0)
    {
        if (Managed::Class* named =
                Managed::FindClassByQualifiedName(Managed::ToUtf8(arguments->m_ObjectArgumentAssemblyTypeName)))
        {
            klass = named;
        }
    }
    return klass;
}
} // namespace

void PersistentCall::Construct(PersistentCall* self)
{
    self->m_Arguments = NewConstructed<ArgumentCache>(&ArgumentCache::Construct);
    self->m_CallState = VorlaEventCallState::RuntimeOnly;
}

bool PersistentCall::IsValid() const
{
    return VorlaEngine::Object::op_Inequality(m_Target, nullptr) && m_MethodName && m_MethodName->m_Length > 0;
}

BaseInvokableCall* PersistentCall::GetRuntimeCall(VorlaEventBase* theEvent)
{
    if (m_CallState == VorlaEventCallState::Off || !theEvent)
    {
        return nullptr;
    }
    Managed::MethodInfoObject* method = theEvent->FindMethod(this);
    if (!method)
    {
        return nullptr;
    }
    Managed::Object* target = m_Target ? m_Target->AsObject() : nullptr;
    switch (m_Mode)
    {
        case PersistentListenerMode::EventDefined:
            return theEvent->GetDelegate(target, method);
        case PersistentListenerMode::Void:
            return InvokableCalls::New(Managed::ClassOf<InvokableCall<>>(), target, method);
        case PersistentListenerMode::Object:
            return GetObjectCall(m_Target, method, m_Arguments);
        case PersistentListenerMode::Int:
        {
            int32_t value = RequireArguments(m_Arguments).m_IntArgument;
            return InvokableCalls::NewCached(Managed::ClassOf<CachedInvokableCall<int32_t>>(), target, method,
                                             Managed::Box(Managed::GetCorlib().int32, &value));
        }
        case PersistentListenerMode::Float:
        {
            float value = RequireArguments(m_Arguments).m_FloatArgument;
            return InvokableCalls::NewCached(Managed::ClassOf<CachedInvokableCall<float>>(), target, method,
                                             Managed::Box(Managed::GetCorlib().single, &value));
        }
        case PersistentListenerMode::String:
            return InvokableCalls::NewCached(Managed::ClassOf<CachedInvokableCall<Managed::String*>>(), target, method,
                                             RequireArguments(m_Arguments).m_StringArgument);
        case PersistentListenerMode::Bool:
        {
            bool value = RequireArguments(m_Arguments).m_BoolArgument;
            return InvokableCalls::NewCached(Managed::ClassOf<CachedInvokableCall<bool>>(), target, method,
                                             Managed::Box(Managed::GetCorlib().boolean, &value));
        }
    }
    return nullptr;
}

BaseInvokableCall* PersistentCall::GetObjectCall(VorlaEngine::Object* target, Managed::MethodInfoObject* method,
                                                 ArgumentCache* arguments)
{
    Managed::Class* type = ObjectArgumentClass(arguments);
    Managed::Class* callClass = FamilyInstance<CachedCallFamily>({type});
    const Managed::Method* constructor =
        callClass ? Managed::FindMethodBySignature(
                        callClass, ".ctor",
                        Managed::kBindingInstance | Managed::kBindingPublic | Managed::kBindingDeclaredOnly,
                        {Managed::ClassOf<VorlaEngine::Object>(), Managed::ClassOf<Managed::MethodInfoObject>(), type})
                  : nullptr;
    if (!constructor)
    {
        // The family does not serve that type: the listener has no callable form.
        return nullptr;
    }
    VorlaEngine::Object* argument = arguments ? arguments->m_ObjectArgument : nullptr;
    if (VorlaEngine::Object::op_Inequality(argument, nullptr) &&
        !Managed::IsAssignableFrom(type, Managed::GetObjectClass(argument->AsObject())))
    {
        argument = nullptr;
    }
    auto* args =
        reinterpret_cast<Managed::ArrayOf<Managed::Object*>*>(Managed::NewArray(Managed::GetCorlib().object, 3));
    (*args)[0] = target ? target->AsObject() : nullptr;
    (*args)[1] = method;
    (*args)[2] = argument ? argument->AsObject() : nullptr;
    return reinterpret_cast<BaseInvokableCall*>(Managed::InvokeWithArgumentArray(constructor, nullptr, args));
}

void PersistentCallGroup::Construct(PersistentCallGroup* self)
{
    self->m_Calls = Managed::NewList<PersistentCall*>();
}

void PersistentCallGroup::Initialize(InvokableCallList* invokableList, VorlaEventBase* vorlaEventBase)
{
    if (!m_Calls)
    {
        return;
    }
    for (int32_t i = 0; i < m_Calls->Count(); ++i)
    {
        PersistentCall* call = (*m_Calls)[i];
        if (!call || !call->IsValid())
        {
            continue;
        }
        if (BaseInvokableCall* runtimeCall = call->GetRuntimeCall(vorlaEventBase))
        {
            invokableList->AddPersistentInvokableCall(runtimeCall);
        }
    }
}

namespace
{
using A = ArgumentCache;
using P = PersistentCall;
using G = PersistentCallGroup;
using Former = FormerlySerializedAsAttribute;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

Managed::Class* const s_PersistentListenerMode =
    Managed::ClassBuilder<PersistentListenerMode>(kEngineImage, "VorlaEngine.Events", "PersistentListenerMode")
        .Register();

Managed::Class* const s_VorlaEventCallState =
    Managed::ClassBuilder<VorlaEventCallState>(kEngineImage, "VorlaEngine.Events", "VorlaEventCallState").Register();

Managed::Class* const s_ArgumentCache =
    Managed::ClassBuilder<A>(kEngineImage, "VorlaEngine.Events", "ArgumentCache")
        .Serializable()
        .Field<&A::m_ObjectArgument>("m_ObjectArgument", kPrivate)
        .Attribute<SerializeField>()
        .Attribute<Former>("objectArgument")
        .Field<&A::m_ObjectArgumentAssemblyTypeName>("m_ObjectArgumentAssemblyTypeName", kPrivate)
        .Attribute<SerializeField>()
        .Attribute<Former>("objectArgumentAssemblyTypeName")
        .Field<&A::m_IntArgument>("m_IntArgument", kPrivate)
        .Attribute<SerializeField>()
        .Attribute<Former>("intArgument")
        .Field<&A::m_FloatArgument>("m_FloatArgument", kPrivate)
        .Attribute<SerializeField>()
        .Attribute<Former>("floatArgument")
        .Field<&A::m_StringArgument>("m_StringArgument", kPrivate)
        .Attribute<SerializeField>()
        .Attribute<Former>("stringArgument")
        .Field<&A::m_BoolArgument>("m_BoolArgument", kPrivate)
        .Attribute<SerializeField>()
        .Constructor<&A::Construct>()
        .Method<&A::get_vorlaObjectArgument>("get_vorlaObjectArgument")
        .Method<&A::get_vorlaObjectArgumentAssemblyTypeName>("get_vorlaObjectArgumentAssemblyTypeName")
        .Method<&A::get_intArgument>("get_intArgument")
        .Method<&A::get_floatArgument>("get_floatArgument")
        .Method<&A::get_stringArgument>("get_stringArgument")
        .Method<&A::get_boolArgument>("get_boolArgument")
        .Register();

Managed::Class* const s_PersistentCall = Managed::ClassBuilder<P>(kEngineImage, "VorlaEngine.Events", "PersistentCall")
                                             .Serializable()
                                             .Field<&P::m_Target>("m_Target", kPrivate)
                                             .Attribute<SerializeField>()
                                             .Attribute<Former>("instance")
                                             .Field<&P::m_MethodName>("m_MethodName", kPrivate)
                                             .Attribute<SerializeField>()
                                             .Attribute<Former>("methodName")
                                             .Field<&P::m_Mode>("m_Mode", kPrivate)
                                             .Attribute<SerializeField>()
                                             .Attribute<Former>("mode")
                                             .Field<&P::m_Arguments>("m_Arguments", kPrivate)
                                             .Attribute<SerializeField>()
                                             .Attribute<Former>("arguments")
                                             .Field<&P::m_CallState>("m_CallState", kPrivate)
                                             .Attribute<SerializeField>()
                                             .Attribute<Former>("m_Enabled")
                                             .Attribute<Former>("enabled")
                                             .Constructor<&P::Construct>()
                                             .Method<&P::get_target>("get_target")
                                             .Method<&P::get_methodName>("get_methodName")
                                             .Method<&P::get_mode>("get_mode")
                                             .Method<&P::get_arguments>("get_arguments")
                                             .Method<&P::IsValid>("IsValid")
                                             .Method<&P::GetRuntimeCall>("GetRuntimeCall")
                                             .Method<&P::GetObjectCall>("GetObjectCall")
                                             .Register();

Managed::Class* const s_PersistentCallGroup =
    Managed::ClassBuilder<G>(kEngineImage, "VorlaEngine.Events", "PersistentCallGroup")
        .Serializable()
        .Field<&G::m_Calls>("m_Calls", kPrivate)
        .Attribute<SerializeField>()
        .Attribute<Former>("m_Listeners")
        .Constructor<&G::Construct>()
        .Method<&G::Initialize>("Initialize")
        .Register();
} // namespace
} // namespace VorlaEngine::Events
