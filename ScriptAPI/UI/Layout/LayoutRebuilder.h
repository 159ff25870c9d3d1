#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"

#include <cstdint>

// One layout pass over a subtree of rect transforms. Marking a rectangle climbs to the topmost
// parent reached through an unbroken chain of enabled layout groups and queues that root once; in
// the Layout stage the root's subtree is walked for sizes bottom-up, then for rectangles top-down,
// the horizontal axis first, so heights may depend on widths.
namespace VorlaEngine
{
class Component;
class RectTransform;
} // namespace VorlaEngine

namespace VorlaEngine::UI
{
template <class T>
class ObjectPool;

class LayoutRebuilder : public Managed::Object
{
public:
    using ComponentAction = void (*)(Component* component);

    RectTransform* m_ToRebuild;
    int32_t m_CachedHasFromTrasnform;

    // Rebuilders come from here and go back once the registry no longer holds them, so a steady
    // stream of marks allocates nothing.
    static ObjectPool<LayoutRebuilder>* s_Rebuilders;

    static void Initialize(LayoutRebuilder* self, RectTransform* controller);

    static void MarkLayoutForRebuild(RectTransform* rect);
    // Runs the whole pass on `layoutRoot` now, outside the registry.
    static void ForceRebuildLayoutImmediate(RectTransform* layoutRoot);
    static void ReapplyDrivenProperties(RectTransform* driven);

    void Rebuild(CanvasUpdate executing);
    Transform* get_transform();
    bool IsDestroyed();
    bool Equals(LayoutRebuilder* other);

    int32_t GetHashCode() { return m_CachedHasFromTrasnform; }

    Managed::String* ToString();

    static void StripDisabledBehavioursFromList(Managed::List<Component*>* components);

private:
    static void PerformLayoutCalculation(RectTransform* rect, ComponentAction action);
    static void PerformLayoutControl(RectTransform* rect, ComponentAction action);
    static bool ValidLayoutGroup(RectTransform* parent);
    static bool ValidController(RectTransform* layoutRoot);
    static void MarkLayoutRootForRebuild(RectTransform* controller);
};
} // namespace VorlaEngine::UI
