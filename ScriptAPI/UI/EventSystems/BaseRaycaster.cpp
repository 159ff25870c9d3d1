#include "ScriptAPI/UI/EventSystems/BaseRaycaster.h"

#include "Platform/Managed/Collections.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UIStatics.h"

namespace VorlaEngine::EventSystems
{
Managed::List<BaseRaycaster*>* RaycasterManager::s_Raycasters = nullptr;

namespace
{
int32_t IndexOf(Managed::List<BaseRaycaster*>* list, BaseRaycaster* raycaster)
{
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        if ((*list)[i] == raycaster)
        {
            return i;
        }
    }
    return -1;
}
} // namespace

void BaseRaycaster::OnEnable()
{
    UIBehaviour::OnEnable();
    RaycasterManager::AddRaycaster(this);
}

void BaseRaycaster::OnDisable()
{
    RaycasterManager::RemoveRaycasters(this);
    UIBehaviour::OnDisable();
}

void RaycasterManager::AddRaycaster(BaseRaycaster* baseRaycaster)
{
    Managed::List<BaseRaycaster*>* raycasters = GetRaycasters();
    if (IndexOf(raycasters, baseRaycaster) < 0)
    {
        raycasters->Add(baseRaycaster);
    }
}

void RaycasterManager::RemoveRaycasters(BaseRaycaster* baseRaycaster)
{
    Managed::List<BaseRaycaster*>* raycasters = GetRaycasters();
    const int32_t index = IndexOf(raycasters, baseRaycaster);
    if (index >= 0)
    {
        raycasters->RemoveAt(index);
    }
}

Managed::List<BaseRaycaster*>* RaycasterManager::GetRaycasters()
{
    if (s_Raycasters == nullptr)
    {
        s_Raycasters = Managed::NewList<BaseRaycaster*>();
    }
    return s_Raycasters;
}

namespace
{
using B = BaseRaycaster;
using M = RaycasterManager;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

Managed::Class* const s_BaseRaycaster =
    Managed::ClassBuilder<B>(UI::kUIImage, "VorlaEngine.EventSystems", "BaseRaycaster")
        .Parent<UIBehaviour>()
        .Abstract()
        .AbstractMethod<void(PointerEventData*, Managed::List<RaycastResult>*)>("Raycast")
        .AbstractMethod<Camera*()>("get_eventCamera")
        .Method<&B::get_priority>("get_priority", kVirtual)
        .Method<&B::get_sortOrderPriority>("get_sortOrderPriority", kVirtual)
        .Method<&B::get_renderOrderPriority>("get_renderOrderPriority", kVirtual)
        .Method<&B::OnEnable>("OnEnable", kFamilyVirtual)
        .Method<&B::OnDisable>("OnDisable", kFamilyVirtual)
        .Register();

struct RaycasterManagerTag : Managed::Object
{
};

Managed::Class* const s_RaycasterManager =
    Managed::ClassBuilder<RaycasterManagerTag>(UI::kUIImage, "VorlaEngine.EventSystems", "RaycasterManager")
        .StaticClass()
        .StaticField<Managed::List<BaseRaycaster*>*>("s_Raycasters", &M::s_Raycasters, Managed::kFieldPrivate)
        .Method<&M::AddRaycaster>("AddRaycaster")
        .Method<&M::RemoveRaycasters>("RemoveRaycasters")
        .Method<&M::GetRaycasters>("GetRaycasters")
        .Register();

const UI::UIStaticsReset s_Reset(
    []
    {
        if (RaycasterManager::s_Raycasters != nullptr)
        {
            RaycasterManager::s_Raycasters->Clear();
        }
    });
} // namespace
} // namespace VorlaEngine::EventSystems
