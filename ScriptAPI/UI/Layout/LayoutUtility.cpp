/*
 * Answers how large a rectangle wants to be by polling the layout elements on it. The size getters
 * pick a width or height function and pass it to GetLayoutProperty, which walks the enabled
 * elements and settles priorities and ties. The preferred getters run that walk twice, once for
 * the min and once for the preferred value. Nothing is kept between calls, so a changed element
 * shows in the next answer; the component list is borrowed from ComponentListPool for the length
 * of one walk.
 */
#include "ScriptAPI/UI/Layout/LayoutUtility.h"

#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/ComponentListPool.h"
#include "ScriptAPI/UI/InstanceCheck.h"
#include "ScriptAPI/UI/Layout/LayoutInterfaces.h"

#include <limits>

namespace VorlaEngine::UI
{
namespace
{
// These small wrappers give each interface getter the plain function type Property, so one walk
// can serve all six values.
float MinWidth(ILayoutElement* e)
{
    return e->get_minWidth();
}

float PreferredWidth(ILayoutElement* e)
{
    return e->get_preferredWidth();
}

float FlexibleWidth(ILayoutElement* e)
{
    return e->get_flexibleWidth();
}

float MinHeight(ILayoutElement* e)
{
    return e->get_minHeight();
}

float PreferredHeight(ILayoutElement* e)
{
    return e->get_preferredHeight();
}

float FlexibleHeight(ILayoutElement* e)
{
    return e->get_flexibleHeight();
}
} // namespace

// Builds a fresh behaviour check for one call; a caller testing many components can hold one
// InstanceCheck and use the other overload.
bool LayoutUtility::IsEnabledForLayout(Component* component)
{
    Detail::InstanceCheck isBehaviour(Managed::ClassOf<Behaviour>());
    return IsEnabledForLayout(component, isBehaviour);
}

bool LayoutUtility::IsEnabledForLayout(Component* component, Detail::InstanceCheck& isBehaviour)
{
    if (!isBehaviour(component->AsObject()))
    {
        // Components that are not behaviours have no enabled state to ask, so they count.
        return true;
    }
    auto* behaviour = static_cast<Behaviour*>(component);
    return behaviour->get_enabled() && behaviour->get_isActiveAndEnabled();
}

float LayoutUtility::GetMinSize(RectTransform* rect, int32_t axis)
{
    return axis == 0 ? GetMinWidth(rect) : GetMinHeight(rect);
}

float LayoutUtility::GetPreferredSize(RectTransform* rect, int32_t axis)
{
    return axis == 0 ? GetPreferredWidth(rect) : GetPreferredHeight(rect);
}

float LayoutUtility::GetFlexibleSize(RectTransform* rect, int32_t axis)
{
    return axis == 0 ? GetFlexibleWidth(rect) : GetFlexibleHeight(rect);
}

float LayoutUtility::GetMinWidth(RectTransform* rect)
{
    return GetLayoutProperty(rect, &MinWidth, 0);
}

// The two walks are independent, so the min and the preferred width may come from different
// elements. A min of 120 with a preferred of 80 gives 120.
float LayoutUtility::GetPreferredWidth(RectTransform* rect)
{
    return Mathf::Max(GetLayoutProperty(rect, &MinWidth, 0), GetLayoutProperty(rect, &PreferredWidth, 0));
}

float LayoutUtility::GetFlexibleWidth(RectTransform* rect)
{
    return GetLayoutProperty(rect, &FlexibleWidth, 0);
}

float LayoutUtility::GetMinHeight(RectTransform* rect)
{
    return GetLayoutProperty(rect, &MinHeight, 0);
}

float LayoutUtility::GetPreferredHeight(RectTransform* rect)
{
    return Mathf::Max(GetLayoutProperty(rect, &MinHeight, 0), GetLayoutProperty(rect, &PreferredHeight, 0));
}

float LayoutUtility::GetFlexibleHeight(RectTransform* rect)
{
    return GetLayoutProperty(rect, &FlexibleHeight, 0);
}

float LayoutUtility::GetLayoutProperty(RectTransform* rect, Property property, float defaultValue)
{
    ILayoutElement* source = nullptr;
    return GetLayoutProperty(rect, property, defaultValue, source);
}

float LayoutUtility::GetLayoutProperty(RectTransform* rect, Property property, float defaultValue,
                                       ILayoutElement*& source)
{
    // Cleared before the early return, so the caller never reads a stale element.
    source = nullptr;
    if (!VorlaEngine::Object::op_Implicit(rect))
    {
        // This path gives 0 whatever defaultValue is.
        return 0;
    }
    ComponentListPool::ListType* components = ComponentListPool::Get();
    rect->GetComponents(VorlaEngine::Object::TypeOf<ILayoutElement>(), components);
    float result = defaultValue;
    // Starting at the lowest integer lets elements with negative priorities take part.
    int32_t bestPriority = std::numeric_limits<int32_t>::min();
    for (int32_t i = 0; i < components->Count(); ++i)
    {
        Component* component = (*components)[i];
        if (!IsEnabledForLayout(component))
        {
            continue;
        }
        auto* element = reinterpret_cast<ILayoutElement*>(component);
        const int32_t priority = element->get_layoutPriority();
        // Lower priorities are dropped before their value is asked; equal ones go on to the
        // tie-break.
        if (priority < bestPriority)
        {
            continue;
        }
        // An element without an opinion must not raise bestPriority: if priority 5 answers -1 and
        // priority 1 answers 40, the result is 40.
        const float answer = property(element);
        // A NaN answer is no opinion either.
        if (!(answer >= 0))
        {
            continue;
        }
        // A higher priority wins even with a smaller value. Priority 1 answering 100, then
        // priority 2 answering 30, gives 30; another priority 2 answering 50 then gives 50.
        if (priority > bestPriority)
        {
            result = answer;
            bestPriority = priority;
            source = element;
        }
        else if (answer > result)
        {
            result = answer;
            source = element;
        }
    }
    ComponentListPool::Release(components);
    return result;
}
} // namespace VorlaEngine::UI
