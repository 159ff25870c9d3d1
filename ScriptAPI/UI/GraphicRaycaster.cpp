#include "ScriptAPI/UI/GraphicRaycaster.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Ray.h"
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
#include <vector>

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

namespace
{
// What the static raycast reads of one graphic: its world corners and depth, read again only when
// the transforms, the draw order or the registry have changed since.
struct CachedGraphic
{
    Vector3f quad[4];
    // The game object's forward axis in the world, read on the first hit.
    Vector3 facing;
    bool facingRead = false;
    // Without a rect transform every point is inside.
    bool hasRect = false;
};

// What the walk over every graphic reads, apart so that it stays in few cache lines: the graphic
// the entry was read from, and the quad's bounds as QuadContainsPoint2D tests them first
// (everything for a graphic without a rect).
struct CachedBounds
{
    Graphic* graphic = nullptr;
    float minX;
    float minY;
    float maxX;
    float maxY;
    int32_t depth;
};

struct CanvasGraphicsCache
{
    GraphicRegistry::GraphicSet* set = nullptr;
    uint64_t changeCount = 0;
    uint32_t registryChangeCount = 0;
    std::vector<CachedGraphic> graphics;
    std::vector<CachedBounds> bounds;
};

struct Hit
{
    int32_t depth;
    Graphic* graphic;
    // Its cache entry; none when the walk read the graphic afresh.
    CachedGraphic* entry;
};

// A few canvases raycast in turn; their caches live until the registry changes. The pointers are
// only ever compared with a set's live items while the registry stands, so they cannot dangle.
std::vector<CanvasGraphicsCache>* s_Caches = nullptr;
// The last outermost static raycast's hits with their depths, in the order it appended them.
std::vector<Hit>* s_Hits = nullptr;
bool s_InRaycast = false;

// The entry names the graphic only once every read has succeeded: a read that raises leaves it to
// be read again.
void ReadGraphic(Graphic* graphic, CachedGraphic& entry, CachedBounds& bounds)
{
    static_assert(sizeof(Vector3) == sizeof(Vector3f));
    bounds.graphic = nullptr;
    const int32_t depth = graphic->get_depth();
    entry.facingRead = false;
    entry.hasRect =
        RectTransformUtility::GetWorldQuad(graphic->get_rectTransform(), reinterpret_cast<Vector3*>(entry.quad));
    if (!entry.hasRect)
    {
        constexpr float kInfinity = std::numeric_limits<float>::infinity();
        bounds = {graphic, -kInfinity, -kInfinity, kInfinity, kInfinity, depth};
        return;
    }
    const Vector3f* q = entry.quad;
    bounds.minX = std::min(std::min(q[0].x, q[1].x), std::min(q[2].x, q[3].x));
    bounds.maxX = std::max(std::max(q[0].x, q[1].x), std::max(q[2].x, q[3].x));
    bounds.minY = std::min(std::min(q[0].y, q[1].y), std::min(q[2].y, q[3].y));
    bounds.maxY = std::max(std::max(q[0].y, q[1].y), std::max(q[2].y, q[3].y));
    bounds.depth = depth;
    bounds.graphic = graphic;
}

CanvasGraphicsCache& CacheFor(GraphicRegistry::GraphicSet* set)
{
    if (s_Caches == nullptr)
    {
        s_Caches = new std::vector<CanvasGraphicsCache>;
        s_Hits = new std::vector<Hit>;
    }
    const uint32_t registryChanges = GraphicRegistry::GetChangeCount();
    for (CanvasGraphicsCache& cache : *s_Caches)
    {
        if (cache.registryChangeCount != registryChanges)
        {
            s_Caches->clear();
            break;
        }
        if (cache.set == set)
        {
            return cache;
        }
    }
    CanvasGraphicsCache& cache = s_Caches->emplace_back();
    cache.set = set;
    cache.registryChangeCount = registryChanges;
    return cache;
}

bool Unchanged(const CanvasGraphicsCache& cache)
{
    return cache.changeCount == RectTransformUtility::GetChangeCount() &&
           cache.registryChangeCount == GraphicRegistry::GetChangeCount();
}

// Every entry is read again when anything changed; otherwise the walk reads again only the entries
// whose graphic differs. The count is read after the reads, which may settle a rect for the first
// time.
void Refresh(CanvasGraphicsCache& cache)
{
    GraphicRegistry::GraphicSet* set = cache.set;
    const int32_t count = set->Count();
    const bool changed = cache.changeCount != RectTransformUtility::GetChangeCount();
    if (!changed && size_t(count) == cache.bounds.size())
    {
        return;
    }
    cache.changeCount = ~RectTransformUtility::GetChangeCount();
    cache.graphics.resize(size_t(count));
    cache.bounds.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        ReadGraphic((*set)[i], cache.graphics[size_t(i)], cache.bounds[size_t(i)]);
    }
    cache.changeCount = RectTransformUtility::GetChangeCount();
}

// The first entry from `from` on that is drawn and holds the point (or meets the camera ray), or the
// set's count. An entry whose graphic is no longer the set's at its index is read again first.
int32_t NextCandidate(CanvasGraphicsCache& cache, int32_t from, Vector2 point, const ::Ray* ray)
{
    GraphicRegistry::GraphicSet* set = cache.set;
    const int32_t count = set->Count();
    Graphic* const* items = count > 0 ? &(*set->m_List)[0] : nullptr;
    CachedBounds* bounds = cache.bounds.data();
    const float x = point.x;
    const float y = point.y;
    for (int32_t i = from; i < count; ++i)
    {
        CachedBounds& b = bounds[i];
        if (b.graphic != items[i]) [[unlikely]]
        {
            ReadGraphic(items[i], cache.graphics[size_t(i)], b);
        }
        if (b.depth == -1)
        {
            continue;
        }
        if (ray == nullptr && (x < b.minX || x > b.maxX || y < b.minY || y > b.maxY))
        {
            continue;
        }
        const CachedGraphic& entry = cache.graphics[size_t(i)];
        if (!entry.hasRect)
        {
            return i;
        }
        if (ray != nullptr ? IntersectRayTriangle(*ray, entry.quad[0], entry.quad[1], entry.quad[2]) ||
                                 IntersectRayTriangle(*ray, entry.quad[0], entry.quad[2], entry.quad[3])
                           : QuadContainsPoint2D(entry.quad, x, y))
        {
            return i;
        }
    }
    return count;
}
} // namespace

void GraphicRaycaster::Raycast(Canvas* canvas, Camera* eventCamera, Vector2 pointerPosition,
                               Managed::List<Graphic*>* results)
{
    GraphicRegistry::GraphicSet* foundGraphics = GraphicRegistry::GetGraphicsForCanvas(canvas);
    if (s_SortedGraphics == nullptr)
    {
        s_SortedGraphics = Managed::NewList<Graphic*>();
    }
    s_SortedGraphics->Clear();
    // A raycast filter that raycasts again gets the uncached tests and hits of its own, so that the
    // outer walk's cache and hits stay as they are.
    std::vector<Hit> nestedHits;
    const bool nested = s_InRaycast;
    CanvasGraphicsCache* cache = nullptr;
    if (!nested)
    {
        cache = &CacheFor(foundGraphics);
        Refresh(*cache);
    }
    std::vector<Hit>& hits = nested ? nestedHits : *s_Hits;
    hits.clear();
    s_InRaycast = true;
    // The native test of a dead camera falls back to the screen, as it does without one.
    ::Ray ray;
    const bool useRay = cache != nullptr && eventCamera != nullptr && Alive(eventCamera);
    if (useRay)
    {
        const Ray cameraRay = eventCamera->ScreenPointToRay(Vector3(pointerPosition.x, pointerPosition.y, 0.0f));
        ray = ::Ray(Vector3f(cameraRay.m_Origin.x, cameraRay.m_Origin.y, cameraRay.m_Origin.z),
                    Vector3f(cameraRay.m_Direction.x, cameraRay.m_Direction.y, cameraRay.m_Direction.z));
    }
    int32_t count = foundGraphics->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Graphic* graphic = nullptr;
        int32_t depth = -1;
        CachedGraphic* entry = nullptr;
        if (cache != nullptr)
        {
            i = NextCandidate(*cache, i, pointerPosition, useRay ? &ray : nullptr);
            if (i == count)
            {
                break;
            }
            graphic = cache->bounds[size_t(i)].graphic;
            depth = cache->bounds[size_t(i)].depth;
            entry = &cache->graphics[size_t(i)];
        }
        else
        {
            graphic = (*foundGraphics)[i];
            if (graphic->get_depth() == -1)
            {
                continue;
            }
            if (!RectTransformUtility::RectangleContainsScreenPoint(graphic->get_rectTransform(), pointerPosition,
                                                                    eventCamera))
            {
                continue;
            }
        }
        if (graphic->Raycast(pointerPosition, eventCamera))
        {
            hits.push_back({depth, graphic, entry});
        }
        // A raycast filter may move, reorder or register graphics: the rest is then read afresh.
        count = foundGraphics->Count();
        if (cache != nullptr && (!Unchanged(*cache) || size_t(count) != cache->graphics.size()))
        {
            cache = nullptr;
        }
    }
    s_InRaycast = nested;
    if (s_SortByDepth == nullptr)
    {
        s_SortByDepth = &CompareDepths;
    }
    if (cache == nullptr)
    {
        for (Hit& hit : hits)
        {
            hit.depth = hit.graphic->get_depth();
            hit.entry = nullptr;
        }
    }
    // The depths are the graphics' own, so this is the order the comparison gives.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.depth > b.depth; });
    for (const Hit& hit : hits)
    {
        s_SortedGraphics->Add(hit.graphic);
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
    // The hits' depths are those the static raycast sorted by, in its order, which is
    // m_RaycastResults's; a raycast nested in a filter keeps its hits apart and reads them again.
    const std::vector<Hit>* hits = s_InRaycast ? nullptr : s_Hits;
    Raycast(canvas, eventCamera, position, m_RaycastResults);
    if (m_RaycastResults->Count() == 0)
    {
        return;
    }
    if (hits == nullptr)
    {
        hits = s_InRaycast ? nullptr : s_Hits;
    }
    // Read once: nothing below changes the canvas.
    const int32_t sortingLayer = canvas->get_sortingLayerID();
    const int32_t sortingOrder = canvas->get_sortingOrder();
    Vector3 towards = kForward;
    if (m_IgnoreReversedGraphics && eventCamera != nullptr)
    {
        towards = eventCamera->get_transform()->get_rotation() * kForward;
    }
    for (int32_t i = 0; i < m_RaycastResults->Count(); ++i)
    {
        Graphic* graphic = (*m_RaycastResults)[i];
        GameObject* go = graphic->get_gameObject();
        Transform* goTransform = nullptr;
        if (m_IgnoreReversedGraphics)
        {
            // The cached axis is the rotation's while the transforms stand, as the hit's entry is.
            CachedGraphic* entry = hits != nullptr ? (*hits)[size_t(i)].entry : nullptr;
            Vector3 dir;
            if (entry != nullptr && entry->facingRead)
            {
                dir = entry->facing;
            }
            else
            {
                goTransform = go->get_transform();
                dir = goTransform->get_rotation() * kForward;
                if (entry != nullptr)
                {
                    entry->facing = dir;
                    entry->facingRead = true;
                }
            }
            if (!(Vector3::Dot(towards, dir) > 0))
            {
                continue;
            }
        }
        float distance = 0.0f;
        if (eventCamera != nullptr && !overlay)
        {
            if (goTransform == nullptr)
            {
                goTransform = go->get_transform();
            }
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
        result.depth = hits != nullptr ? (*hits)[size_t(i)].depth : graphic->get_depth();
        result.sortingLayer = sortingLayer;
        result.sortingOrder = sortingOrder;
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
        if (s_Caches != nullptr)
        {
            s_Caches->clear();
        }
    });
} // namespace
} // namespace VorlaEngine::UI
