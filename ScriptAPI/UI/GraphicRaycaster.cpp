#include "ScriptAPI/UI/GraphicRaycaster.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "ScriptAPI/Engine/Attributes.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Ray.h"
#include "ScriptAPI/Engine/RectTransformUtility.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/GraphicRegistry.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UIStatics.h"

#include <algorithm>
#include <limits>

namespace VorlaEngine::UI
{
Managed::List<Graphic*>* GraphicRaycaster::s_SortedGraphics = nullptr;
GraphicRaycaster::GraphicComparison GraphicRaycaster::s_SortByDepth = nullptr;

namespace
{
bool Alive(const VorlaEngine::Object* object)
{
    return VorlaEngine::Object::op_Implicit(object);
}

int32_t CompareDepths(Graphic* g1, Graphic* g2)
{
    const int32_t d1 = g1->get_depth();
    const int32_t d2 = g2->get_depth();
    return d2 < d1 ? -1 : (d2 > d1 ? 1 : 0);
}

constexpr Vector3 kForward(0.0f, 0.0f, 1.0f);
} // namespace

void GraphicRaycaster::Construct(GraphicRaycaster* self)
{
    self->m_IgnoreReversedGraphics = true;
    self->m_BlockingObjects = BlockingObjects::None;
    self->m_BlockingMask.m_Mask = -1;
    self->m_RaycastResults = Managed::NewList<Graphic*>();
}

Canvas* GraphicRaycaster::get_canvas()
{
    if (!Alive(m_Canvas))
    {
        m_Canvas = GetComponent<Canvas>();
    }
    return m_Canvas;
}

int32_t GraphicRaycaster::get_sortOrderPriority()
{
    Canvas* canvas = get_canvas();
    if (Alive(canvas) && canvas->get_renderMode() == RenderMode::ScreenSpaceOverlay)
    {
        return canvas->get_sortingOrder();
    }
    return std::numeric_limits<int32_t>::min();
}

int32_t GraphicRaycaster::get_renderOrderPriority()
{
    Canvas* canvas = get_canvas();
    if (Alive(canvas) && canvas->get_renderMode() == RenderMode::ScreenSpaceOverlay)
    {
        return canvas->get_renderOrder();
    }
    return std::numeric_limits<int32_t>::min();
}

Camera* GraphicRaycaster::get_eventCamera()
{
    Canvas* canvas = get_canvas();
    if (!Alive(canvas))
    {
        return nullptr;
    }
    const RenderMode mode = canvas->get_renderMode();
    if (mode == RenderMode::ScreenSpaceOverlay)
    {
        return nullptr;
    }
    Camera* worldCamera = canvas->get_worldCamera();
    if (mode == RenderMode::ScreenSpaceCamera && !Alive(worldCamera))
    {
        return nullptr;
    }
    return Alive(worldCamera) ? worldCamera : Camera::get_main();
}

void GraphicRaycaster::Raycast(Canvas* canvas, Camera* eventCamera, Vector2 pointerPosition,
                               Managed::List<Graphic*>* results)
{
    GraphicRegistry::GraphicSet* foundGraphics = GraphicRegistry::GetGraphicsForCanvas(canvas);
    if (s_SortedGraphics == nullptr)
    {
        s_SortedGraphics = Managed::NewList<Graphic*>();
    }
    s_SortedGraphics->Clear();
    for (int32_t i = 0; i < foundGraphics->Count(); ++i)
    {
        Graphic* graphic = (*foundGraphics)[i];
        if (graphic->get_depth() == -1)
        {
            continue;
        }
        if (!RectTransformUtility::RectangleContainsScreenPoint(graphic->get_rectTransform(), pointerPosition,
                                                                eventCamera))
        {
            continue;
        }
        if (graphic->Raycast(pointerPosition, eventCamera))
        {
            s_SortedGraphics->Add(graphic);
        }
    }
    if (s_SortByDepth == nullptr)
    {
        s_SortByDepth = &CompareDepths;
    }
    if (s_SortedGraphics->Count() > 1)
    {
        Graphic** first = &(*s_SortedGraphics)[0];
        std::sort(first, first + s_SortedGraphics->Count(),
                  [](Graphic* a, Graphic* b) { return s_SortByDepth(a, b) < 0; });
    }
    for (int32_t i = 0; i < s_SortedGraphics->Count(); ++i)
    {
        results->Add((*s_SortedGraphics)[i]);
    }
}

void GraphicRaycaster::Raycast(EventSystems::PointerEventData* eventData,
                               Managed::List<EventSystems::RaycastResult>* resultAppendList)
{
    Canvas* canvas = get_canvas();
    if (!Alive(canvas))
    {
        return;
    }
    Camera* eventCamera = get_eventCamera();
    const Vector2 position = eventData->get_position();
    Vector2 viewport;
    if (eventCamera == nullptr)
    {
        viewport = Vector2(position.x / float(Screen::get_width()), position.y / float(Screen::get_height()));
    }
    else
    {
        const Vector3 point = eventCamera->ScreenToViewportPoint(Vector3(position.x, position.y, 0.0f));
        viewport = Vector2(point.x, point.y);
    }
    if (viewport.x < 0 || viewport.x > 1 || viewport.y < 0 || viewport.y > 1)
    {
        return;
    }
    float hitDistance = std::numeric_limits<float>::max();
    Ray ray;
    if (eventCamera != nullptr)
    {
        ray = eventCamera->ScreenPointToRay(Vector3(position.x, position.y, 0.0f));
    }
    const bool overlay = canvas->get_renderMode() == RenderMode::ScreenSpaceOverlay;
    if (!overlay && m_BlockingObjects != BlockingObjects::None && eventCamera != nullptr)
    {
        const float dist = eventCamera->get_farClipPlane() - eventCamera->get_nearClipPlane();
        if ((m_BlockingObjects == BlockingObjects::ThreeD || m_BlockingObjects == BlockingObjects::All) &&
            GetIPhysXRaycast() != nullptr)
        {
            RaycastHit hit;
            if (Physics::Raycast(ray, &hit, dist, m_BlockingMask.m_Mask))
            {
                hitDistance = hit.get_distance();
            }
        }
        if ((m_BlockingObjects == BlockingObjects::TwoD || m_BlockingObjects == BlockingObjects::All) &&
            GetIPhysics2D() != nullptr)
        {
            const RaycastHit2D hit =
                Physics2D::Raycast(Vector2(ray.m_Origin.x, ray.m_Origin.y),
                                   Vector2(ray.m_Direction.x, ray.m_Direction.y), dist, m_BlockingMask.m_Mask);
            if (Alive(hit.get_collider()))
            {
                hitDistance = hit.get_fraction() * dist;
            }
        }
    }
    m_RaycastResults->Clear();
    Raycast(canvas, eventCamera, position, m_RaycastResults);
    for (int32_t i = 0; i < m_RaycastResults->Count(); ++i)
    {
        Graphic* graphic = (*m_RaycastResults)[i];
        GameObject* go = graphic->get_gameObject();
        Transform* goTransform = go->get_transform();
        if (m_IgnoreReversedGraphics)
        {
            const Vector3 dir = goTransform->get_rotation() * kForward;
            const Vector3 towards =
                eventCamera == nullptr ? kForward : eventCamera->get_transform()->get_rotation() * kForward;
            if (!(Vector3::Dot(towards, dir) > 0))
            {
                continue;
            }
        }
        float distance = 0.0f;
        if (eventCamera != nullptr && !overlay)
        {
            const Vector3 forward = goTransform->get_forward();
            distance = Vector3::Dot(forward, goTransform->get_position() - ray.m_Origin) /
                       Vector3::Dot(forward, ray.m_Direction);
            if (distance < 0)
            {
                continue;
            }
        }
        if (distance >= hitDistance)
        {
            continue;
        }
        EventSystems::RaycastResult result;
        result.m_GameObject = go;
        result.module = this;
        result.distance = distance;
        result.index = float(resultAppendList->Count());
        result.depth = graphic->get_depth();
        result.sortingLayer = canvas->get_sortingLayerID();
        result.sortingOrder = canvas->get_sortingOrder();
        resultAppendList->Add(result);
    }
}

namespace
{
using GR = GraphicRaycaster;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

UI::Detail::EnumMember<GR::BlockingObjects> s_BlockingMembers[] = {{"None", GR::BlockingObjects::None},
                                                                   {"TwoD", GR::BlockingObjects::TwoD},
                                                                   {"ThreeD", GR::BlockingObjects::ThreeD},
                                                                   {"All", GR::BlockingObjects::All}};
Managed::Class* const s_BlockingObjects =
    UI::Detail::RegisterEnum("VorlaEngine.UI", "GraphicRaycaster/BlockingObjects", s_BlockingMembers);

void Raycast(GR* self, EventSystems::PointerEventData* eventData,
             Managed::List<EventSystems::RaycastResult>* resultAppendList)
{
    self->Raycast(eventData, resultAppendList);
}

Managed::Class* const s_GraphicRaycaster =
    Managed::ClassBuilder<GR>(kUIImage, "VorlaEngine.UI", "GraphicRaycaster")
        .Parent<EventSystems::BaseRaycaster>()
        .Attribute<RequireComponent>("VorlaEngine.Canvas")
        .Field<&GR::m_IgnoreReversedGraphics>("m_IgnoreReversedGraphics", Managed::kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("ignoreReversedGraphics")
        .Field<&GR::m_BlockingObjects>("m_BlockingObjects", Managed::kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("blockingObjects")
        .Field<&GR::m_BlockingMask>("m_BlockingMask", Managed::kFieldFamily)
        .Attribute<SerializeField>()
        .Field<&GR::m_Canvas>("m_Canvas", Managed::kFieldPrivate)
        .Field<&GR::m_RaycastResults>("m_RaycastResults", Managed::kFieldPrivate)
        .StaticField<Managed::List<Graphic*>*>("s_SortedGraphics", &GR::s_SortedGraphics, Managed::kFieldPrivate)
        .Constructor<&GR::Construct>()
        .InstanceMethod<&Raycast>("Raycast", kVirtual)
        .Method<&GR::get_eventCamera>("get_eventCamera", kVirtual)
        .Method<&GR::get_sortOrderPriority>("get_sortOrderPriority", kVirtual)
        .Method<&GR::get_renderOrderPriority>("get_renderOrderPriority", kVirtual)
        .Method<&GR::get_canvas>("get_canvas")
        .Method<&GR::get_ignoreReversedGraphics>("get_ignoreReversedGraphics")
        .Method<&GR::set_ignoreReversedGraphics>("set_ignoreReversedGraphics")
        .Method<&GR::get_blockingObjects>("get_blockingObjects")
        .Method<&GR::set_blockingObjects>("set_blockingObjects")
        .Register();

const UIStaticsReset s_Reset(
    []
    {
        GraphicRaycaster::s_SortedGraphics = nullptr;
        GraphicRaycaster::s_SortByDepth = nullptr;
    });
} // namespace
} // namespace VorlaEngine::UI
