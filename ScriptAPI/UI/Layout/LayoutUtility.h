#pragma once

#include <cstdint>

// How large a rectangle wants to be, asked of every enabled layout element on it. Axis 0 is the
// width, any other axis the height.
namespace VorlaEngine
{
class Component;
class RectTransform;
} // namespace VorlaEngine

namespace VorlaEngine::UI
{
struct ILayoutElement;

namespace Detail
{
class InstanceCheck;
} // namespace Detail

struct LayoutUtility
{
    using Property = float (*)(ILayoutElement* element);

    static float GetMinSize(RectTransform* rect, int32_t axis);
    static float GetPreferredSize(RectTransform* rect, int32_t axis);
    static float GetFlexibleSize(RectTransform* rect, int32_t axis);
    static float GetMinWidth(RectTransform* rect);
    // Never below the min width.
    static float GetPreferredWidth(RectTransform* rect);
    static float GetFlexibleWidth(RectTransform* rect);
    static float GetMinHeight(RectTransform* rect);
    static float GetPreferredHeight(RectTransform* rect);
    static float GetFlexibleHeight(RectTransform* rect);

    // The answer of the highest-priority elements that answer 0 or more, the largest among them;
    // `source` gets the element answering (the first of equal answers), null when none did. A null or
    // destroyed rectangle gives 0.
    static float GetLayoutProperty(RectTransform* rect, Property property, float defaultValue);
    static float GetLayoutProperty(RectTransform* rect, Property property, float defaultValue, ILayoutElement*& source);

    // A component that is a behaviour counts only while enabled and active and enabled.
    static bool IsEnabledForLayout(Component* component);
    // The same, with `isBehaviour` answering whether the component is a behaviour.
    static bool IsEnabledForLayout(Component* component, Detail::InstanceCheck& isBehaviour);
};
} // namespace VorlaEngine::UI
