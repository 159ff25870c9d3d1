#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/UI/EventSystems/InterfaceOperation.h"

#include <cstdint>

// The interfaces through which components take part in automatic layout. A component registers
// `.Implements<ILayoutElement>()` (and so on) with public virtual methods of these names; the members
// here call the implementing object's methods. Axis 0 is horizontal, axis 1 vertical.
namespace VorlaEngine::UI
{
// Answers size questions; a negative size means no opinion on that size.
struct ILayoutElement : Managed::Object
{
    void CalculateLayoutInputHorizontal();
    void CalculateLayoutInputVertical();
    float get_minWidth();
    float get_preferredWidth();
    float get_flexibleWidth();
    float get_minHeight();
    float get_preferredHeight();
    float get_flexibleHeight();
    int32_t get_layoutPriority();
};

struct ILayoutController : Managed::Object
{
    void SetLayoutHorizontal();
    void SetLayoutVertical();
};

// Sets the rectangles of its children.
struct ILayoutGroup : ILayoutController
{
};

// Sets its own rectangle; runs before the groups on the same rectangle.
struct ILayoutSelfController : ILayoutController
{
};

struct ILayoutIgnorer : Managed::Object
{
    bool get_ignoreLayout();
};

// Lets the size questions reach T's own getters (registered for T by these names) without boxing
// their answers; `classSlot` is T's managed class slot. Called once, from a static initialiser.
template <class T>
bool RegisterUnboxedLayoutAnswers(Managed::Class* const* classSlot)
{
    using Detail::InterfaceOperation;
    using Detail::UnboxedBodyOf;
    InterfaceOperation::RegisterUnboxedBody(classSlot, "get_minWidth", UnboxedBodyOf<&T::get_minWidth>());
    InterfaceOperation::RegisterUnboxedBody(classSlot, "get_preferredWidth", UnboxedBodyOf<&T::get_preferredWidth>());
    InterfaceOperation::RegisterUnboxedBody(classSlot, "get_flexibleWidth", UnboxedBodyOf<&T::get_flexibleWidth>());
    InterfaceOperation::RegisterUnboxedBody(classSlot, "get_minHeight", UnboxedBodyOf<&T::get_minHeight>());
    InterfaceOperation::RegisterUnboxedBody(classSlot, "get_preferredHeight", UnboxedBodyOf<&T::get_preferredHeight>());
    InterfaceOperation::RegisterUnboxedBody(classSlot, "get_flexibleHeight", UnboxedBodyOf<&T::get_flexibleHeight>());
    InterfaceOperation::RegisterUnboxedBody(classSlot, "get_layoutPriority", UnboxedBodyOf<&T::get_layoutPriority>());
    return true;
}
} // namespace VorlaEngine::UI
