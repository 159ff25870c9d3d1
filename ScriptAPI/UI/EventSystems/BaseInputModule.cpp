#include "ScriptAPI/UI/EventSystems/BaseInputModule.h"

#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/BaseEventData.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/ExecuteEvents.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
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
    // Without an event system OnEnable already raised; a second exception here would add nothing.
    if (Object::op_Implicit(m_EventSystem))
    {
        m_EventSystem->UpdateModules();
    }
    UIBehaviour::OnDisable();
}

RaycastResult BaseInputModule::FindFirstRaycast(Managed::List<RaycastResult>* candidates)
{
    for (int32_t i = 0; i < candidates->Count(); ++i)
    {
        if (Object::op_Implicit((*candidates)[i].m_GameObject))
        {
            return (*candidates)[i];
        }
    }
    return RaycastResult();
}

GameObject* BaseInputModule::FindCommonRoot(GameObject* g1, GameObject* g2)
{
    if (!Object::op_Implicit(g1) || !Object::op_Implicit(g2))
    {
        return nullptr;
    }
    for (Transform* t1 = g1->get_transform(); Object::op_Implicit(t1); t1 = t1->get_parent())
    {
        for (Transform* t2 = g2->get_transform(); Object::op_Implicit(t2); t2 = t2->get_parent())
        {
            if (Object::op_Equality(t1, t2))
            {
                return t1->get_gameObject();
            }
        }
    }
    return nullptr;
}

void BaseInputModule::HandlePointerExitAndEnter(PointerEventData* currentPointerData, GameObject* newEnterTarget)
{
    GameObject* oldEnter = currentPointerData->get_pointerEnter();
    if (Object::op_Equality(oldEnter, newEnterTarget))
    {
        return;
    }
    GameObject* commonRoot = FindCommonRoot(oldEnter, newEnterTarget);
    if (Object::op_Implicit(oldEnter))
    {
        Transform* stop = Object::op_Implicit(commonRoot) ? commonRoot->get_transform() : nullptr;
        for (Transform* t = oldEnter->get_transform(); Object::op_Implicit(t); t = t->get_parent())
        {
            if (stop != nullptr && Object::op_Equality(t, stop))
            {
                break;
            }
            ExecuteEvents::Execute(t->get_gameObject(), currentPointerData, ExecuteEvents::get_pointerExitHandler());
        }
    }
    if (Object::op_Implicit(newEnterTarget))
    {
        for (Transform* t = newEnterTarget->get_transform(); Object::op_Implicit(t); t = t->get_parent())
        {
            GameObject* object = t->get_gameObject();
            if (Object::op_Equality(object, commonRoot))
            {
                break;
            }
            ExecuteEvents::Execute(object, currentPointerData, ExecuteEvents::get_pointerEnterHandler());
        }
    }
    currentPointerData->set_pointerEnter(newEnterTarget);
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
        .Method<&B::FindFirstRaycast>("FindFirstRaycast", Managed::kMethodFamily)
        .Method<&B::FindCommonRoot>("FindCommonRoot", Managed::kMethodFamily)
        .Method<&B::HandlePointerExitAndEnter>("HandlePointerExitAndEnter", Managed::kMethodFamily)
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
