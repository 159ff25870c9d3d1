#include "ScriptAPI/UI/ToggleGroup.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UITexts.h"

#include <cstdio>
#include <string>

namespace VorlaEngine::UI
{
namespace
{
int32_t IndexOf(Managed::List<Toggle*>* toggles, Toggle* toggle)
{
    for (int32_t i = 0; i < toggles->Count(); ++i)
    {
        if ((*toggles)[i] == toggle)
        {
            return i;
        }
    }
    return -1;
}

std::string TextOf(VorlaEngine::Object* object)
{
    return object != nullptr ? Managed::ToUtf8(object->ToString()) : std::string("null");
}
} // namespace

void ToggleGroup::Construct(ToggleGroup* self)
{
    self->m_Toggles = Managed::NewList<Toggle*>();
}

void ToggleGroup::RegisterToggle(Toggle* toggle)
{
    if (IndexOf(m_Toggles, toggle) < 0)
    {
        m_Toggles->Add(toggle);
    }
}

void ToggleGroup::UnregisterToggle(Toggle* toggle)
{
    if (const int32_t index = IndexOf(m_Toggles, toggle); index >= 0)
    {
        m_Toggles->RemoveAt(index);
    }
}

void ToggleGroup::ValidateToggleIsInGroup(Toggle* toggle)
{
    if (toggle == nullptr || IndexOf(m_Toggles, toggle) < 0)
    {
        const std::string first = TextOf(toggle);
        const std::string second = TextOf(this);
        const int size = std::snprintf(nullptr, 0, Texts::kToggleNotInGroup, first.c_str(), second.c_str());
        std::string message(size_t(size > 0 ? size : 0), '\0');
        std::snprintf(message.data(), message.size() + 1, Texts::kToggleNotInGroup, first.c_str(), second.c_str());
        Managed::RaiseArgument(message.c_str());
    }
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle)
{
    ValidateToggleIsInGroup(toggle);
    // A member's listener may change the list, so it is read afresh each step.
    for (int32_t i = 0; i < m_Toggles->Count(); ++i)
    {
        Toggle* member = (*m_Toggles)[i];
        if (VorlaEngine::Object::op_Equality(member, toggle))
        {
            continue;
        }
        member->Set(false, true);
    }
}

bool ToggleGroup::AnyTogglesOn()
{
    for (int32_t i = 0; i < m_Toggles->Count(); ++i)
    {
        Toggle* member = (*m_Toggles)[i];
        if (member->get_isOn())
        {
            return VorlaEngine::Object::op_Inequality(member, nullptr);
        }
    }
    return false;
}

Managed::Coroutine ToggleGroup::ActiveToggles()
{
    for (int32_t i = 0; i < m_Toggles->Count(); ++i)
    {
        Toggle* member = (*m_Toggles)[i];
        if (member->get_isOn())
        {
            co_yield member;
        }
    }
}

void ToggleGroup::SetAllTogglesOff()
{
    const bool oldAllowSwitchOff = m_AllowSwitchOff;
    m_AllowSwitchOff = true;
    for (int32_t i = 0; i < m_Toggles->Count(); ++i)
    {
        (*m_Toggles)[i]->Set(false, true);
    }
    m_AllowSwitchOff = oldAllowSwitchOff;
}

namespace
{
using G = ToggleGroup;

Managed::Class* const s_ToggleGroup =
    Managed::ClassBuilder<G>(kUIImage, "VorlaEngine.UI", "ToggleGroup")
        .Parent<EventSystems::UIBehaviour>()
        .Field<&G::m_AllowSwitchOff>("m_AllowSwitchOff", Managed::kFieldPrivate)
        .Attribute<SerializeField>()
        .Field<&G::m_Toggles>("m_Toggles", Managed::kFieldPrivate)
        .Constructor<&G::Construct>()
        .Method<&G::get_allowSwitchOff>("get_allowSwitchOff")
        .Method<&G::set_allowSwitchOff>("set_allowSwitchOff")
        .Method<&G::RegisterToggle>("RegisterToggle")
        .Method<&G::UnregisterToggle>("UnregisterToggle")
        .Method<&G::NotifyToggleOn>("NotifyToggleOn")
        .Method<&G::ValidateToggleIsInGroup>("ValidateToggleIsInGroup", Managed::kMethodPrivate)
        .Method<&G::AnyTogglesOn>("AnyTogglesOn")
        .Method<&G::ActiveToggles>("ActiveToggles")
        .Method<&G::SetAllTogglesOff>("SetAllTogglesOff")
        .Register();
} // namespace
} // namespace VorlaEngine::UI
