/*
 * Keeps, for each live canvas, the set of graphics registered under it, in one instance made on
 * first use. Registering and looking up first sweep out canvases that were destroyed, so a stale
 * set is not handed back; unregistering does not sweep. Additions, removals and dropped sets move
 * one shared change count, by which a caller can tell that something it cached may be out of date.
 */
#include "ScriptAPI/UI/GraphicRegistry.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UIStatics.h"

namespace VorlaEngine::UI
{
GraphicRegistry* GraphicRegistry::s_Instance = nullptr;
GraphicRegistry::GraphicSet* GraphicRegistry::s_EmptyList = nullptr;

namespace
{
// Canvases found dead during one sweep, kept between sweeps so a sweep allocates nothing.
Managed::List<Canvas*>* s_Dead = nullptr;
} // namespace

void GraphicRegistry::Construct(GraphicRegistry* self)
{
    self->m_Graphics = Managed::NewDictionary<Canvas*, GraphicSet*>();
}

GraphicRegistry* GraphicRegistry::get_instance()
{
    if (s_Instance == nullptr)
    {
        s_Instance = reinterpret_cast<GraphicRegistry*>(Managed::NewObject(Managed::ClassOf<GraphicRegistry>()));
        Construct(s_Instance);
    }
    return s_Instance;
}

// Works in two passes: dead keys are gathered during the walk and removed after it, since removing
// inside ForEach would change the dictionary under the walk. The list is emptied at the end so the
// next sweep starts from nothing.
void GraphicRegistry::DropDestroyedCanvases()
{
    if (s_Dead == nullptr)
    {
        s_Dead = Managed::NewList<Canvas*>();
    }
    m_Graphics->ForEach(
        [](Canvas* canvas, GraphicSet*)
        {
            if (!VorlaEngine::Object::op_Implicit(canvas))
            {
                s_Dead->Add(canvas);
            }
        });
    for (int32_t i = 0; i < s_Dead->Count(); ++i)
    {
        m_Graphics->Remove((*s_Dead)[i]);
        ++s_ChangeCount;
    }
    s_Dead->Clear();
}

void GraphicRegistry::RegisterGraphicForCanvas(Canvas* c, Graphic* graphic)
{
    if (!VorlaEngine::Object::op_Implicit(c))
    {
        return;
    }
    GraphicRegistry* registry = get_instance();
    registry->DropDestroyedCanvases();
    // Moves even when the graphic is already in the set, so the count can change while the set
    // does not.
    ++s_ChangeCount;
    if (GraphicSet** found = registry->m_Graphics->Find(c))
    {
        (*found)->Add(graphic);
        return;
    }
    GraphicSet* graphics = GraphicSet::New();
    graphics->Add(graphic);
    registry->m_Graphics->Add(c, graphics);
}

// A set emptied here stays in the dictionary, ready for the canvas's next graphic.
void GraphicRegistry::UnregisterGraphicForCanvas(Canvas* c, Graphic* graphic)
{
    if (!VorlaEngine::Object::op_Implicit(c))
    {
        return;
    }
    if (GraphicSet** found = get_instance()->m_Graphics->Find(c))
    {
        ++s_ChangeCount;
        (*found)->Remove(graphic);
    }
}

// A null canvas skips the dictionary and a destroyed one has just been swept out, so both get the
// shared empty set. Anything added to that set would show up under every canvas without graphics.
GraphicRegistry::GraphicSet* GraphicRegistry::GetGraphicsForCanvas(Canvas* canvas)
{
    GraphicRegistry* registry = get_instance();
    registry->DropDestroyedCanvases();
    if (GraphicSet** found = canvas != nullptr ? registry->m_Graphics->Find(canvas) : nullptr)
    {
        return *found;
    }
    if (s_EmptyList == nullptr)
    {
        s_EmptyList = GraphicSet::New();
    }
    return s_EmptyList;
}

namespace
{
using GR = GraphicRegistry;

Managed::Class* const s_GraphicRegistry =
    Managed::ClassBuilder<GR>(kUIImage, "VorlaEngine.UI", "GraphicRegistry")
        .StaticField<GR*>("s_Instance", &GR::s_Instance, Managed::kFieldPrivate)
        .Field<&GR::m_Graphics>("m_Graphics", Managed::kFieldPrivate)
        .StaticField<GR::GraphicSet*>("s_EmptyList", &GR::s_EmptyList, Managed::kFieldPrivate)
        .StaticField<Managed::List<Canvas*>*>("s_Dead", &s_Dead, Managed::kFieldPrivate)
        .Method<&GR::get_instance>("get_instance")
        .Method<&GR::RegisterGraphicForCanvas>("RegisterGraphicForCanvas")
        .Method<&GR::UnregisterGraphicForCanvas>("UnregisterGraphicForCanvas")
        .Method<&GR::GetGraphicsForCanvas>("GetGraphicsForCanvas")
        .Register();

// Once cleared, each of these is made again on its next use.
const UIStaticsReset s_Reset(
    []
    {
        GraphicRegistry::s_Instance = nullptr;
        GraphicRegistry::s_EmptyList = nullptr;
        s_Dead = nullptr;
    });
} // namespace
} // namespace VorlaEngine::UI
