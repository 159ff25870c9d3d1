#pragma once

#include "Platform/Managed/ManagedTypes.h"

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
} // namespace VorlaEngine::UI
