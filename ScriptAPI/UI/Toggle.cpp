#include "ScriptAPI/UI/Toggle.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/BaseEventData.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"
#include "ScriptAPI/UI/EventSystems/InterfaceOperation.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/ToggleGroup.h"
#include "ScriptAPI/UI/UIImage.h"

namespace VorlaEngine::UI
{
using EventSystems::BaseEventData;
using EventSystems::PointerEventData;

namespace
{
constexpr float kFadeDuration = 0.1f;
} // namespace

void Toggle::Construct(Toggle* self)
{
    Selectable::Construct(self);
    self->toggleTransition = ToggleTransition::Fade;
    self->onValueChanged = Events::NewEvent<ToggleEvent>();
}

void Toggle::set_group(ToggleGroup* value)
{
    SetToggleGroup(value, true);
    PlayEffect(true);
}

void Toggle::SetToggleGroup(ToggleGroup* newGroup, bool setMemberValue)
{
    ToggleGroup* old = m_Group;
    if (VorlaEngine::Object::op_Implicit(old))
    {
        old->UnregisterToggle(this);
    }
    if (setMemberValue)
    {
        m_Group = newGroup;
    }
    if (VorlaEngine::Object::op_Implicit(m_Group) && IsActive())
    {
        m_Group->RegisterToggle(this);
    }
    if (VorlaEngine::Object::op_Implicit(newGroup) && !VorlaEngine::Object::op_Equality(newGroup, old) && m_IsOn &&
        IsActive())
    {
        m_Group->NotifyToggleOn(this);
    }
}

void Toggle::Set(bool value, bool sendCallback)
{
    if (value == m_IsOn)
    {
        return;
    }
    m_IsOn = value;
    if (VorlaEngine::Object::op_Implicit(m_Group) && IsActive())
    {
        if (m_IsOn)
        {
            m_Group->NotifyToggleOn(this);
        }
        else if (!m_Group->AnyTogglesOn() && !m_Group->get_allowSwitchOff())
        {
            m_IsOn = true;
            m_Group->NotifyToggleOn(this);
        }
    }
    PlayEffect(toggleTransition == ToggleTransition::None);
    if (sendCallback && onValueChanged != nullptr)
    {
        onValueChanged->Invoke(m_IsOn);
    }
}

void Toggle::PlayEffect(bool instant)
{
    if (VorlaEngine::Object::op_Equality(graphic, nullptr))
    {
        return;
    }
    graphic->CrossFadeAlpha(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : kFadeDuration, true);
}

void Toggle::InternalToggle()
{
    if (!IsActive() || !IsInteractable())
    {
        return;
    }
    Set(!m_IsOn, true);
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    SetToggleGroup(m_Group, false);
    PlayEffect(true);
}

void Toggle::Start()
{
    PlayEffect(true);
}

void Toggle::OnDisable()
{
    SetToggleGroup(nullptr, false);
    Selectable::OnDisable();
}

void Toggle::Rebuild(CanvasUpdate) {}

void Toggle::OnPointerClick(PointerEventData* eventData)
{
    if (eventData == nullptr || eventData->get_button() != PointerEventData::InputButton::Left)
    {
        return;
    }
    InternalToggle();
}

void Toggle::OnSubmit(BaseEventData*)
{
    InternalToggle();
}

namespace
{
using T = Toggle;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

void ConstructToggleEvent(T::ToggleEvent* self)
{
    Events::VorlaEventFields::Construct(self);
}

Detail::EnumMember<T::ToggleTransition> s_Transitions[] = {{"None", T::ToggleTransition::None},
                                                           {"Fade", T::ToggleTransition::Fade}};
Managed::Class* const s_ToggleTransition =
    Detail::RegisterEnum("VorlaEngine.UI", "Toggle/ToggleTransition", s_Transitions);

Managed::Class* const s_ToggleEvent =
    Managed::ClassBuilder<T::ToggleEvent>(kUIImage, "VorlaEngine.UI", "Toggle/ToggleEvent")
        .Parent<Events::VorlaEvent<bool>>()
        .Serializable()
        .Constructor<&ConstructToggleEvent>()
        .Register();

Managed::Class* const s_Toggle =
    Managed::ClassBuilder<T>(kUIImage, "VorlaEngine.UI", "Toggle")
        .Parent<Selectable>()
        .Implements<EventSystems::IPointerClickHandler>()
        .Implements<EventSystems::ISubmitHandler>()
        .Implements<ICanvasElement>()
        .Field<&T::toggleTransition>("toggleTransition")
        .Field<&T::graphic>("graphic")
        .Field<&T::m_Group>("m_Group", Managed::kFieldPrivate)
        .Attribute<SerializeField>()
        .Field<&T::onValueChanged>("onValueChanged")
        .Field<&T::m_IsOn>("m_IsOn", Managed::kFieldPrivate)
        .Attribute<SerializeField>()
        .Constructor<&T::Construct>()
        .Method<&T::OnEnable>("OnEnable", kFamilyVirtual)
        .Method<&T::Start>("Start", kFamilyVirtual)
        .Method<&T::OnDisable>("OnDisable", kFamilyVirtual)
        .Method<&T::Rebuild>("Rebuild", kVirtual)
        .Method<&T::OnPointerClick>("OnPointerClick", kVirtual)
        .Method<&T::OnSubmit>("OnSubmit", kVirtual)
        .Method<&T::IsDestroyed>("IsDestroyed", kVirtual)
        .Method<&T::get_transformForRebuild>("get_transform", kVirtual)
        .Method<&T::get_group>("get_group")
        .Method<&T::set_group>("set_group")
        .Method<&T::get_isOn>("get_isOn")
        .Method<&T::set_isOn>("set_isOn")
        .Method<static_cast<void (T::*)(bool)>(&T::Set)>("Set")
        .Method<static_cast<void (T::*)(bool, bool)>(&T::Set)>("Set", Managed::kMethodPrivate)
        .Method<&T::SetToggleGroup>("SetToggleGroup", Managed::kMethodPrivate)
        .Method<&T::PlayEffect>("PlayEffect", Managed::kMethodPrivate)
        .Method<&T::InternalToggle>("InternalToggle", Managed::kMethodPrivate)
        .Register();

const bool s_UnboxedAnswers = []
{
    Detail::InterfaceOperation::RegisterUnboxedBody(Managed::TypeSlot<T>(), "IsDestroyed",
                                                    Detail::UnboxedBodyOf<&T::IsDestroyed>());
    return true;
}();
} // namespace
} // namespace VorlaEngine::UI
