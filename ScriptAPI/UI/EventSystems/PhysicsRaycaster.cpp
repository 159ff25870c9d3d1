/*
 * Turns a pointer position into raycast results by casting a ray from the event camera into the 3D
 * or 2D physics scene. Both Raycast methods get the ray from PointerRay, limit the cast to
 * get_finalEventMask, write the first hit's point and normal to the event data and append one
 * result per hit. The 3D form sorts its hits by distance; the 2D form keeps the order it receives
 * and adds sprite sorting values. Without a module, a camera or a hit, the event data and the list
 * stay untouched.
 */
#include "ScriptAPI/UI/EventSystems/PhysicsRaycaster.h"

#include "Platform/Managed/Collections.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Ray.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/UIImage.h"

#include <algorithm>
#include <cmath>

namespace VorlaEngine::EventSystems
{
PhysicsRaycaster::HitComparison PhysicsRaycaster::s_RaycastHitComparer = nullptr;

namespace
{
bool Alive(const Object* object)
{
    return Object::op_Implicit(object);
}

// Three-way order by distance: 2 against 5 gives -1, 5 against 2 gives 1, equal distances give 0.
int32_t CompareHitDistances(RaycastHit lhs, RaycastHit rhs)
{
    return lhs.get_distance() < rhs.get_distance() ? -1 : (lhs.get_distance() > rhs.get_distance() ? 1 : 0);
}

// The pointer has no depth of its own, so z is 0.
Vector3 ScreenPoint(PointerEventData* eventData)
{
    return Vector3(eventData->get_position().x, eventData->get_position().y, 0.0f);
}
} // namespace

void PhysicsRaycaster::Construct(PhysicsRaycaster* self)
{
    self->m_EventMask.m_Mask = kNoEventMaskSet;
}

// The camera on this object is kept once found and looked up again if it has been destroyed. The
// main camera is not kept, so a change of main camera, or a Camera added here later, is seen on
// the next call. The result can still be null, so callers test it.
Camera* PhysicsRaycaster::get_eventCamera()
{
    if (!Alive(m_EventCamera))
    {
        m_EventCamera = get_gameObject()->GetComponent<Camera>();
    }
    return Alive(m_EventCamera) ? m_EventCamera : Camera::get_main();
}

int32_t PhysicsRaycaster::get_depth()
{
    Camera* camera = get_eventCamera();
    // The cast drops the fraction, so cameras with depths 1.2 and 1.8 both report 1.
    return Alive(camera) ? static_cast<int32_t>(camera->get_depth()) : kNoCameraDepth;
}

int32_t PhysicsRaycaster::get_finalEventMask()
{
    Camera* camera = get_eventCamera();
    // A layer must be both drawn by the camera and set in the event mask: culling mask 0b0111 with
    // event mask 0b0101 leaves 0b0101.
    return Alive(camera) ? camera->get_cullingMask() & m_EventMask.m_Mask : kNoEventMaskSet;
}

// Shared by the 3D and 2D casts. Null means no camera, and ray and distance are then left as the
// caller set them.
Camera* PhysicsRaycaster::PointerRay(PointerEventData* eventData, Ray& ray, float& distance)
{
    Camera* camera = get_eventCamera();
    if (!Alive(camera))
    {
        return nullptr;
    }
    ray = camera->ScreenPointToRay(ScreenPoint(eventData));
    // The cast is as long as the depth between the clip planes: near 0.5 and far 100 give 99.5.
    distance = camera->get_farClipPlane() - camera->get_nearClipPlane();
    return camera;
}

void PhysicsRaycaster::Raycast(PointerEventData* eventData, Managed::List<RaycastResult>* resultAppendList)
{
    // Without the 3D module there is nothing to hit.
    if (GetIPhysXRaycast() == nullptr)
    {
        return;
    }
    Ray ray;
    float distance = 0.0f;
    if (PointerRay(eventData, ray, distance) == nullptr)
    {
        return;
    }
    Managed::ArrayOf<RaycastHit>* hits = Physics::RaycastAll(ray, distance, get_finalEventMask());
    // A null array counts as no hits.
    const int32_t count = hits != nullptr ? hits->m_Length : 0;
    if (count == 0)
    {
        return;
    }
    RaycastHit* first = &Managed::ArrayAt<RaycastHit>(hits, 0);
    // A single hit needs no sorting, so the comparer is set only when two or more hits first
    // occur. A comparer already in the static is kept and used.
    if (count > 1)
    {
        if (s_RaycastHitComparer == nullptr)
        {
            s_RaycastHitComparer = &CompareHitDistances;
        }
        // Sorts the hit array in place, so element 0 is the nearest from here on. The sort is
        // stable: hits at equal distance keep the order the cast gave them.
        std::stable_sort(first, first + count,
                         [](const RaycastHit& lhs, const RaycastHit& rhs)
                         { return s_RaycastHitComparer(lhs, rhs) < 0; });
    }
    eventData->set_worldPosition(first[0].get_point());
    eventData->set_worldNormal(first[0].get_normal());
    for (int32_t i = 0; i < count; ++i)
    {
        RaycastResult result;
        // A hit without a collider still yields a result, with a null game object.
        result.m_GameObject = first[i].get_collider() != nullptr ? first[i].get_collider()->get_gameObject() : nullptr;
        result.module = this;
        result.distance = first[i].get_distance();
        // The count before the add is this result's position in the whole list. If other
        // raycasters left 3 results, two hits here get 3 and 4.
        result.index = static_cast<float>(resultAppendList->Count());
        resultAppendList->Add(result);
    }
}

void Physics2DRaycaster::Construct(Physics2DRaycaster* self)
{
    self->m_EventMask.m_Mask = kNoEventMaskSet;
}

void Physics2DRaycaster::Raycast(PointerEventData* eventData, Managed::List<RaycastResult>* resultAppendList)
{
    // Without the 2D module there is nothing to hit.
    if (GetIPhysics2D() == nullptr)
    {
        return;
    }
    Ray ray;
    float distance = 0.0f;
    Camera* camera = PointerRay(eventData, ray, distance);
    if (camera == nullptr)
    {
        return;
    }
    Managed::ArrayOf<RaycastHit2D>* hits =
        Physics2D::RaycastAll(Vector2(ray.m_Origin), Vector2(ray.m_Direction), distance, get_finalEventMask());
    const int32_t count = hits != nullptr ? hits->m_Length : 0;
    if (count == 0)
    {
        return;
    }
    // No sort comes before this, so the point and normal belong to whichever hit the cast returned
    // first.
    const RaycastHit2D& firstHit = Managed::ArrayAt<RaycastHit2D>(hits, 0);
    // 2D hits have only x and y; z is filled with 0.
    eventData->set_worldPosition(Vector3(firstHit.get_point().x, firstHit.get_point().y, 0.0f));
    eventData->set_worldNormal(Vector3(firstHit.get_normal().x, firstHit.get_normal().y, 0.0f));
    const Vector3 cameraPosition = camera->get_transform()->get_position();
    for (int32_t i = 0; i < count; ++i)
    {
        const RaycastHit2D& hit = Managed::ArrayAt<RaycastHit2D>(hits, i);
        GameObject* object = hit.get_collider() != nullptr ? hit.get_collider()->get_gameObject() : nullptr;
        // Only a SpriteRenderer on the hit object itself counts; without one, sorting layer and
        // order are 0.
        SpriteRenderer* sprite = Alive(object) ? object->GetComponent<SpriteRenderer>() : nullptr;
        // A hit without a transform is measured as if it lay at the world origin.
        Transform* transform = hit.get_transform();
        const Vector3 offset =
            (transform != nullptr ? transform->get_position() : Vector3(0.0f, 0.0f, 0.0f)) - cameraPosition;
        RaycastResult result;
        result.m_GameObject = object;
        result.module = this;
        // The distance runs from the camera to the object's position, not to the hit point, and
        // includes z. An offset of (3, 4, 12) gives the root of 169, which is 13.
        result.distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        result.index = static_cast<float>(resultAppendList->Count());
        result.sortingLayer = Alive(sprite) ? sprite->get_sortingLayerID() : 0;
        result.sortingOrder = Alive(sprite) ? sprite->get_sortingOrder() : 0;
        resultAppendList->Add(result);
    }
}

namespace
{
using P = PhysicsRaycaster;
using P2 = Physics2DRaycaster;
constexpr const char* kNamespace = "VorlaEngine.EventSystems";
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

// The static field is registered by address, so the constant needs a variable to hold it.
int32_t s_NoEventMaskSet = P::kNoEventMaskSet;

Managed::Class* const s_PhysicsRaycaster =
    Managed::ClassBuilder<P>(UI::kUIImage, kNamespace, "PhysicsRaycaster")
        .Parent<BaseRaycaster>()
        .StaticField<int32_t>("kNoEventMaskSet", &s_NoEventMaskSet, Managed::kFieldFamily | Managed::kFieldLiteral)
        .Field<&P::m_EventCamera>("m_EventCamera", Managed::kFieldFamily)
        .Field<&P::m_EventMask>("m_EventMask", Managed::kFieldFamily)
        .Attribute<SerializeField>()
        .Constructor<&P::Construct>()
        .Method<&P::Raycast>("Raycast", kVirtual)
        .Method<&P::get_eventCamera>("get_eventCamera", kVirtual)
        .Method<&P::get_depth>("get_depth", kVirtual)
        .Method<&P::get_finalEventMask>("get_finalEventMask")
        .Method<&P::get_eventMask>("get_eventMask")
        .Method<&P::set_eventMask>("set_eventMask")
        .Register();

// Initialisers in one file run from top to bottom, so the parent class above is registered first.
// Only the constructor and Raycast are given here; camera, depth and mask come from the parent.
Managed::Class* const s_Physics2DRaycaster = Managed::ClassBuilder<P2>(UI::kUIImage, kNamespace, "Physics2DRaycaster")
                                                 .Parent<PhysicsRaycaster>()
                                                 .Constructor<&P2::Construct>()
                                                 .Method<&P2::Raycast>("Raycast", kVirtual)
                                                 .Register();
} // namespace
} // namespace VorlaEngine::EventSystems
