#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"

#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/UI/UIImage.h"

namespace VorlaEngine::EventSystems
{
bool UIBehaviour::IsActive()
{
    return get_enabled() && get_isActiveAndEnabled() && get_gameObject()->get_activeInHierarchy();
}

bool UIBehaviour::IsDestroyed()
{
    return Object::op_Equality(this, nullptr);
}

namespace
{
using U = UIBehaviour;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

Managed::Class* const s_UIBehaviour =
    Managed::ClassBuilder<U>(UI::kUIImage, "VorlaEngine.EventSystems", "UIBehaviour")
        .Parent<MonoBehaviour>()
        .Abstract()
        .Method<&U::Awake>("Awake", kFamilyVirtual)
        .Method<&U::OnEnable>("OnEnable", kFamilyVirtual)
        .Method<&U::Start>("Start", kFamilyVirtual)
        .Method<&U::OnDisable>("OnDisable", kFamilyVirtual)
        .Method<&U::OnDestroy>("OnDestroy", kFamilyVirtual)
        .VirtualMethod<&U::IsActive>("IsActive")
        .Method<&U::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kFamilyVirtual)
        .Method<&U::OnBeforeTransformParentChanged>("OnBeforeTransformParentChanged", kFamilyVirtual)
        .Method<&U::OnTransformParentChanged>("OnTransformParentChanged", kFamilyVirtual)
        .Method<&U::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", kFamilyVirtual)
        .Method<&U::OnCanvasGroupChanged>("OnCanvasGroupChanged", kFamilyVirtual)
        .Method<&U::IsDestroyed>("IsDestroyed")
        .Register();
} // namespace
} // namespace VorlaEngine::EventSystems
