#pragma once

#include "ScriptAPI/Engine/LayerMask.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/UI/EventSystems/BaseRaycaster.h"

#include <cstdint>

// VorlaEngine.UI.GraphicRaycaster: the raycaster of a canvas. It reports the canvas's drawn graphics
// under the pointer, front-most first, optionally leaving out graphics that face away from the
// camera or lie behind a 3D or 2D physics object a ray from the event camera hits first. Where the
// physics module of a kind is not running, nothing of that kind blocks.
namespace VorlaEngine
{
class Canvas;
}

namespace VorlaEngine::UI
{
class Graphic;

class GraphicRaycaster : public EventSystems::BaseRaycaster
{
public:
    enum class BlockingObjects : int32_t
    {
        None = 0,
        TwoD = 1,
        ThreeD = 2,
        All = 3,
    };

    using GraphicComparison = int32_t (*)(Graphic* g1, Graphic* g2);

    bool m_IgnoreReversedGraphics;
    BlockingObjects m_BlockingObjects;
    LayerMask m_BlockingMask;
    Canvas* m_Canvas;
    Managed::List<Graphic*>* m_RaycastResults;

    static Managed::List<Graphic*>* s_SortedGraphics;
    // Greatest depth first; made on first use.
    static GraphicComparison s_SortByDepth;

    static void Construct(GraphicRaycaster* self);

    bool get_ignoreReversedGraphics() { return m_IgnoreReversedGraphics; }

    void set_ignoreReversedGraphics(bool value) { m_IgnoreReversedGraphics = value; }

    BlockingObjects get_blockingObjects() { return m_BlockingObjects; }

    void set_blockingObjects(BlockingObjects value) { m_BlockingObjects = value; }

    Canvas* get_canvas();

    int32_t get_sortOrderPriority() override;
    int32_t get_renderOrderPriority() override;
    Camera* get_eventCamera() override;
    void Raycast(EventSystems::PointerEventData* eventData,
                 Managed::List<EventSystems::RaycastResult>* resultAppendList) override;

private:
    // Appends the canvas's hit graphics to `results`, greatest depth first.
    static void Raycast(Canvas* canvas, Camera* eventCamera, Vector2 pointerPosition, Managed::List<Graphic*>* results);
};
} // namespace VorlaEngine::UI
