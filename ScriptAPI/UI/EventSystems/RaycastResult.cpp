/*
 * Implements the validity check, reset and text dump of a raycast hit, and registers the type with
 * the managed runtime. A hit stands on two references, its raycaster and its game object:
 * get_isValid tests them, Clear nulls them, and ToString dereferences both, so it is meant for
 * hits that pass the check. Registration is the initializer of a namespace-scope constant, so no
 * function here has to start it.
 */
#include "ScriptAPI/UI/EventSystems/RaycastResult.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/UI/EventSystems/BaseRaycaster.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UITexts.h"

#include <cstdio>
#include <string>

namespace VorlaEngine::EventSystems
{
bool RaycastResult::get_isValid() const
{
    // op_Implicit is used rather than a null comparison because a pointer can be non-null while
    // its engine object is already destroyed, and such a hit must count as invalid.
    return Object::op_Implicit(module) && Object::op_Implicit(m_GameObject);
}

void RaycastResult::Clear()
{
    m_GameObject = nullptr;
    module = nullptr;
    distance = 0.0f;
    index = 0.0f;
    depth = 0;
}

Managed::String* RaycastResult::ToString() const
{
    // At most six significant digits are kept: 0.5 prints as 0.5 and 1234567 as 1.23457e+06, so
    // the text fits the 32-byte buffer.
    auto number = [](double value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", value);
        return std::string(text);
    };
    // The module line shows the camera on the raycaster's own game object, or "null" where it has
    // none.
    Object* camera = module->get_gameObject()->GetComponent<Camera>();
    std::string text;
    text += UI::Texts::kNameLabel + Managed::ToUtf8(m_GameObject->get_name()) + "\n";
    text += UI::Texts::kModuleLabel + (camera != nullptr ? Managed::ToUtf8(camera->ToString()) : std::string("null")) +
            "\n";
    text += UI::Texts::kDistanceLabel + number(distance) + "\n";
    text += UI::Texts::kIndexLabel + number(index) + "\n";
    text += UI::Texts::kDepthLabel + std::to_string(depth) + "\n";
    // Both priorities are asked of the raycaster at this moment; the result holds no copy of them.
    text += UI::Texts::kSortOrderPriorityLabel + std::to_string(module->get_sortOrderPriority()) + "\n";
    text += UI::Texts::kRenderOrderPriorityLabel + std::to_string(module->get_renderOrderPriority()) + "\n";
    text += UI::Texts::kSortingLayerLabel + std::to_string(sortingLayer) + "\n";
    text += UI::Texts::kSortingOrderLabel + std::to_string(sortingOrder);
    return Managed::NewString(text);
}

namespace
{
using R = RaycastResult;

Managed::Class* const s_RaycastResult =
    Managed::ClassBuilder<R>(UI::kUIImage, "VorlaEngine.EventSystems", "RaycastResult")
        .Field<&R::m_GameObject>("m_GameObject", Managed::kFieldPrivate)
        .Field<&R::module>("module")
        .Field<&R::distance>("distance")
        .Field<&R::index>("index")
        .Field<&R::depth>("depth")
        .Field<&R::sortingLayer>("sortingLayer")
        .Field<&R::sortingOrder>("sortingOrder")
        .Method<&R::get_gameObject>("get_gameObject")
        .Method<&R::set_gameObject>("set_gameObject")
        .Method<&R::get_isValid>("get_isValid")
        .Method<&R::Clear>("Clear")
        .Method<&R::ToString>("ToString", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Register();
} // namespace
} // namespace VorlaEngine::EventSystems
