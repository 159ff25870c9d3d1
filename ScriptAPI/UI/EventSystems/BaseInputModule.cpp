#include "ScriptAPI/UI/EventSystems/BaseInputModule.h"

#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/UI/EventSystems/BaseEventData.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/UIImage.h"

#include <cmath>

namespace VorlaEngine::EventSystems
{
void BaseInputModule::Construct(BaseInputModule* self)
{
    self->m_RaycastResultCache = Managed::NewList<RaycastResult>();
}

AxisEventData* BaseInputModule::GetAxisEventData(float x, float y, float moveDeadZone)
{
    if (m_AxisEventData == nullptr)
    {
        m_AxisEventData = AxisEventData::New(get_eventSystem());
    }
    m_AxisEventData->Reset();
    m_AxisEventData->set_moveVector(Vector2(x, y));
    m_AxisEventData->set_moveDir(DetermineMoveDirection(x, y, moveDeadZone));
    return m_AxisEventData;
}

BaseEventData* BaseInputModule::GetBaseEventData()
{
    if (m_BaseEventData == nullptr)
    {
        m_BaseEventData = BaseEventData::New(get_eventSystem());
    }
    m_BaseEventData->Reset();
    return m_BaseEventData;
}

bool BaseInputModule::ShouldActivateModule()
{
    return get_enabled() && get_gameObject()->get_activeInHierarchy();
}

void BaseInputModule::OnEnable()
{
    UIBehaviour::OnEnable();
    if (m_RaycastResultCache == nullptr)
    {
        m_RaycastResultCache = Managed::NewList<RaycastResult>();
    }
    m_EventSystem = get_gameObject()->GetComponent<EventSystem>();
    if (m_EventSystem == nullptr)
    {
        Managed::RaiseNullReference();
    }
    m_EventSystem->UpdateModules();
}

void BaseInputModule::OnDisable()
{
    if (m_EventSystem == nullptr)
    {
        Managed::RaiseNullReference();
    }
    m_EventSystem->UpdateModules();
    UIBehaviour::OnDisable();
}

MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y)
{
    return DetermineMoveDirection(x, y, 0.6f);
}

MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y, float deadZone)
{
    if (x * x + y * y < deadZone * deadZone)
    {
        return MoveDirection::None;
    }
    if (std::fabs(x) > std::fabs(y))
    {
        return x > 0.0f ? MoveDirection::Right : MoveDirection::Left;
    }
    return y > 0.0f ? MoveDirection::Up : MoveDirection::Down;
}

namespace
{
using B = BaseInputModule;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

Managed::Class* const s_BaseInputModule =
    Managed::ClassBuilder<B>(UI::kUIImage, "VorlaEngine.EventSystems", "BaseInputModule")
        .Parent<UIBehaviour>()
        .Abstract()
        .Field<&B::m_RaycastResultCache>("m_RaycastResultCache", Managed::kFieldFamily)
        .Field<&B::m_AxisEventData>("m_AxisEventData", Managed::kFieldPrivate)
        .Field<&B::m_EventSystem>("m_EventSystem", Managed::kFieldPrivate)
        .Field<&B::m_BaseEventData>("m_BaseEventData", Managed::kFieldPrivate)
        .Constructor<&B::Construct>()
        .AbstractMethod<void()>("Process")
        .Method<&B::GetAxisEventData>("GetAxisEventData", kFamilyVirtual)
        .Method<&B::GetBaseEventData>("GetBaseEventData", kFamilyVirtual)
        .Method<&B::IsPointerOverGameObject>("IsPointerOverGameObject", kVirtual)
        .Method<&B::ShouldActivateModule>("ShouldActivateModule", kVirtual)
        .Method<&B::DeactivateModule>("DeactivateModule", kVirtual)
        .Method<&B::ActivateModule>("ActivateModule", kVirtual)
        .Method<&B::UpdateModule>("UpdateModule", kVirtual)
        .Method<&B::IsModuleSupported>("IsModuleSupported", kVirtual)
        .Method<&B::get_eventSystem>("get_eventSystem", Managed::kMethodFamily)
        .Method<&B::OnEnable>("OnEnable", kFamilyVirtual)
        .Method<&B::OnDisable>("OnDisable", kFamilyVirtual)
        .Method<static_cast<MoveDirection (*)(float, float)>(&B::DetermineMoveDirection)>("DetermineMoveDirection",
                                                                                          Managed::kMethodFamily)
        .Method<static_cast<MoveDirection (*)(float, float, float)>(&B::DetermineMoveDirection)>(
            "DetermineMoveDirection", Managed::kMethodFamily)
        .Register();

UI::Detail::EnumMember<MoveDirection> s_MoveDirections[] = {{"Left", MoveDirection::Left},
                                                            {"Up", MoveDirection::Up},
                                                            {"Right", MoveDirection::Right},
                                                            {"Down", MoveDirection::Down},
                                                            {"None", MoveDirection::None}};
Managed::Class* const s_MoveDirection =
    UI::Detail::RegisterEnum("VorlaEngine.EventSystems", "MoveDirection", s_MoveDirections);
} // namespace
} // namespace VorlaEngine::EventSystems
