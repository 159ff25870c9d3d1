#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/UI/IndexedSet.h"

#include <cstdint>

// VorlaEngine.UI.GraphicRegistry: the enabled graphics under each canvas, which the graphic
// raycaster tests. A canvas's set lives until the canvas is destroyed: a set whose canvas no longer
// exists is dropped by the next registration or look-up.
namespace VorlaEngine
{
class Canvas;
}

namespace VorlaEngine::UI
{
class Graphic;

class GraphicRegistry : public Managed::Object
{
public:
    using GraphicSet = Collections::IndexedSet<Graphic*>;

    static GraphicRegistry* s_Instance;
    // Always empty: the answer for a canvas without graphics.
    static GraphicSet* s_EmptyList;

    Managed::Dictionary<Canvas*, GraphicSet*>* m_Graphics;

    static GraphicRegistry* get_instance();

    // Nothing for a canvas that does not exist; a second registration is ignored.
    static void RegisterGraphicForCanvas(Canvas* c, Graphic* graphic);
    static void UnregisterGraphicForCanvas(Canvas* c, Graphic* graphic);
    // The canvas's set, to read only.
    static GraphicSet* GetGraphicsForCanvas(Canvas* canvas);

    // Moves with every registration, unregistration and dropped set: while it stands, a set's
    // graphics stay alive and a cache of what they were still names the same objects.
    static uint32_t GetChangeCount() { return s_ChangeCount; }

private:
    static inline uint32_t s_ChangeCount = 0;

    static void Construct(GraphicRegistry* self);
    void DropDestroyedCanvases();
};
} // namespace VorlaEngine::UI
