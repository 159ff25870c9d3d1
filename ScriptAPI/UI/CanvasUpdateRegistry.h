#pragma once

#include "ScriptAPI/UI/IndexedSet.h"

#include <cstdint>

// The one place where UI elements ask to be rebuilt before the canvases are drawn. Changed elements
// queue for a layout or a graphic rebuild; on the canvas will-render notification PerformUpdate runs
// the layout queue through the three layout stages, parents first, then the graphic queue through
// the two render stages, and empties both.
namespace VorlaEngine
{
class Transform;
}

namespace VorlaEngine::UI
{
enum class CanvasUpdate : int32_t
{
    Prelayout = 0,
    Layout = 1,
    PostLayout = 2,
    PreRender = 3,
    LatePreRender = 4,
    // The number of stages; nothing is rebuilt with it.
    MaxUpdateValue = 5,
};

// What an element of the queues implements (`.Implements<ICanvasElement>()` with the three methods
// by these names); the members call the implementing object's methods.
struct ICanvasElement : Managed::Object
{
    void Rebuild(CanvasUpdate executing);
    // Decides the layout order and is the context of error reports.
    Transform* get_transform();
    bool IsDestroyed();
};

class CanvasUpdateRegistry : public Managed::Object
{
public:
    using ElementSet = Collections::IndexedSet<ICanvasElement*>;

    static CanvasUpdateRegistry* s_Instance;

    bool m_PerformingLayoutUpdate;
    bool m_PerformingGraphicUpdate;
    ElementSet* m_LayoutRebuildQueue;
    ElementSet* m_GraphicRebuildQueue;

    // Made on first use; its construction subscribes PerformUpdate to Canvas.willRenderCanvases.
    static CanvasUpdateRegistry* get_instance();

    // Added at any time, the layout stages included.
    static void RegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    // Refused with a logged error while the render stages run.
    static void RegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
    // Leaves each queue while that queue's stages do not run; refused with a logged error otherwise.
    static void UnRegisterCanvasElementForRebuild(ICanvasElement* element);
    static bool IsRebuildingLayout();
    static bool IsRebuildingGraphics();

    void InternalRegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    void InternalRegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
    void InternalUnRegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    void InternalUnRegisterCanvasElementForGraphicRebuild(ICanvasElement* element);

    // The will-render handler. Asked again while it runs (a Rebuild forcing a canvas update), the
    // inner call logs an error and returns, so the running loop keeps its queues.
    void PerformUpdate();

    // Unsubscribes and forgets the instance.
    static void ResetInstance();

private:
    static void Construct(CanvasUpdateRegistry* self);
    bool ObjectValidForUpdate(ICanvasElement* element);
    static int32_t ParentCount(Transform* child);
    static int32_t SortLayoutList(ICanvasElement* x, ICanvasElement* y);
    void RunStage(ElementSet* queue, CanvasUpdate stage);

    static const ElementSet::Comparison s_SortLayoutFunction;
};
} // namespace VorlaEngine::UI
