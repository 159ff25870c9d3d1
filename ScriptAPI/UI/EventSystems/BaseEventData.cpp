#include "ScriptAPI/UI/EventSystems/BaseEventData.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/UI/EventSystems/BaseInputModule.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/UIImage.h"

namespace VorlaEngine::EventSystems
{
namespace
{
EventSystem& Owner(BaseEventData* data)
{
    if (data->m_EventSystem == nullptr)
    {
        Managed::RaiseNullReference();
    }
    return *data->m_EventSystem;
}

template <class T>
T* NewData(EventSystem* eventSystem)
{
    auto* data = reinterpret_cast<T*>(Managed::NewObject(Managed::ClassOf<T>()));
    T::Construct(data, eventSystem);
    return data;
}
} // namespace

void BaseEventData::Construct(BaseEventData* self, EventSystem* eventSystem)
{
    self->m_EventSystem = eventSystem;
    self->m_Used = false;
}

BaseEventData* BaseEventData::New(EventSystem* eventSystem)
{
    return NewData<BaseEventData>(eventSystem);
}

BaseInputModule* BaseEventData::get_currentInputModule()
{
    return Owner(this).get_currentInputModule();
}

GameObject* BaseEventData::get_selectedObject()
{
    return Owner(this).get_currentSelectedGameObject();
}

void BaseEventData::set_selectedObject(GameObject* value)
{
    Owner(this).SetSelectedGameObject(value, this);
}

void AxisEventData::Construct(AxisEventData* self, EventSystem* eventSystem)
{
    BaseEventData::Construct(self, eventSystem);
    self->m_MoveVector = Vector2(0.0f, 0.0f);
    self->m_MoveDir = MoveDirection::None;
}

AxisEventData* AxisEventData::New(EventSystem* eventSystem)
{
    return NewData<AxisEventData>(eventSystem);
}

namespace
{
using B = BaseEventData;
using A = AxisEventData;
constexpr const char* kNamespace = "VorlaEngine.EventSystems";

Managed::Class* const s_BaseEventData =
    Managed::ClassBuilder<B>(UI::kUIImage, kNamespace, "BaseEventData")
        .Field<&B::m_EventSystem>("m_EventSystem", Managed::kFieldPrivate)
        .Field<&B::m_Used>("m_Used", Managed::kFieldPrivate)
        .Constructor<&B::Construct>()
        .Method<&B::Reset>("Reset", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&B::Use>("Use", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&B::get_used>("get_used", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&B::get_currentInputModule>("get_currentInputModule")
        .Method<&B::get_selectedObject>("get_selectedObject")
        .Method<&B::set_selectedObject>("set_selectedObject")
        .Register();

Managed::Class* const s_AxisEventData =
    Managed::ClassBuilder<A>(UI::kUIImage, kNamespace, "AxisEventData")
        .Parent<B>()
        .Field<&A::m_MoveVector>("<moveVector>k__BackingField", Managed::kFieldPrivate)
        .Field<&A::m_MoveDir>("<moveDir>k__BackingField", Managed::kFieldPrivate)
        .Constructor<&A::Construct>()
        .Method<&A::get_moveVector>("get_moveVector")
        .Method<&A::set_moveVector>("set_moveVector")
        .Method<&A::get_moveDir>("get_moveDir")
        .Method<&A::set_moveDir>("set_moveDir")
        .Register();

UI::Detail::EnumMember<EventHandle> s_EventHandles[] = {{"Unused", EventHandle::Unused}, {"Used", EventHandle::Used}};
Managed::Class* const s_EventHandle = UI::Detail::RegisterEnum(kNamespace, "EventHandle", s_EventHandles);
} // namespace
} // namespace VorlaEngine::EventSystems
