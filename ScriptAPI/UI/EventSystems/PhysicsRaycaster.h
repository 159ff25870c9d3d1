#pragma once

#include "ScriptAPI/Engine/LayerMask.h"
#include "ScriptAPI/UI/EventSystems/BaseRaycaster.h"

#include <cstdint>

// VorlaEngine.EventSystems.PhysicsRaycaster and Physics2DRaycaster: find the scene objects with 3D
// or 2D colliders under a screen point, seen through the camera on the raycaster's game object or
// else the main camera. Where the physics module of their kind is not running they hit nothing.
namespace VorlaEngine
{
struct Ray;
struct RaycastHit;
} // namespace VorlaEngine

namespace VorlaEngine::EventSystems
{
class PhysicsRaycaster : public BaseRaycaster
{
public:
    static constexpr int32_t kNoEventMaskSet = -1;
    // The depth reported without a camera, behind every camera.
    static constexpr int32_t kNoCameraDepth = 0xFFFFFF;

    using HitComparison = int32_t (*)(RaycastHit lhs, RaycastHit rhs);

    Camera* m_EventCamera;
    LayerMask m_EventMask;

    // Nearest first; made on first need.
    static HitComparison s_RaycastHitComparer;

    static void Construct(PhysicsRaycaster* self);

    Camera* get_eventCamera() override;
    virtual int32_t get_depth();
    // The camera's culling mask and the event mask; -1 without a camera.
    int32_t get_finalEventMask();

    LayerMask get_eventMask() const { return m_EventMask; }

    void set_eventMask(LayerMask value) { m_EventMask = value; }

    void Raycast(PointerEventData* eventData, Managed::List<RaycastResult>* resultAppendList) override;

protected:
    // The event camera's ray through the pointer and its clip range; null without a live camera.
    Camera* PointerRay(PointerEventData* eventData, Ray& ray, float& distance);
};

class Physics2DRaycaster : public PhysicsRaycaster
{
public:
    static void Construct(Physics2DRaycaster* self);

    // The hits in the query's order: the event system sorts them by their sprites' sorting.
    void Raycast(PointerEventData* eventData, Managed::List<RaycastResult>* resultAppendList) override;
};
} // namespace VorlaEngine::EventSystems
