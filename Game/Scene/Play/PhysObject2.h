#pragma once

#include "Game/Scene/Play/LevelObject2.h"
#include "Platform/Managed/CollectionTypes.h"

namespace VorlaEngine
{
class BoxCollider2D;
class CircleCollider2D;
class Collider2D;
class Rigidbody2D;
class Transform;
struct Collision2D;
} // namespace VorlaEngine

namespace Game::Scene
{
class PhysGround;
class TrackPos;

// A level object that moves under the 2D physics and that the player grabs, aims and flicks. It
// caches its body and colliders, puts a ground strip (PhysGround) under itself, and throws itself
// along the aiming target's vector when flicked.
//
// SelectionStart, SelectionEnd, Flick and FlickCancel are virtual on the script side: the object's
// class's own method runs in place of the base's. The Base... forms are the base bodies.
class PhysObject2 : public LevelObject2
{
public:
    // The flick's impulse per unit of power.
    static constexpr float kFlickImpulse = 1100.0f;
    // Above this upward speed the ground strip registers nothing.
    static constexpr float kRisingSpeed = 64.0f;
    static constexpr int32_t kGroundStripLayer = 19;
    static constexpr int32_t kElevatorLayer = 14;

    VorlaEngine::Rigidbody2D* Rigidbody;
    VorlaEngine::Collider2D* Collider;
    VorlaEngine::BoxCollider2D* BoxCollider;
    VorlaEngine::CircleCollider2D* CircleCollider;
    VorlaEngine::Transform* transform;
    bool IsGrabbable;
    bool IsGrounded;
    // Seconds grounded without a break.
    float GroundTime;
    bool FreezeWhenGrounded;
    PhysGround* GroundDetector;
    TrackPos* PosTracker;

    // The template bodies the aiming target makes; nothing here reads them.
    static VorlaEngine::Rigidbody2D* DummySquare;
    static VorlaEngine::Rigidbody2D* DummyCircle;

    static void Construct(PhysObject2* self);
    void Awake();
    void CreateHandicapZone();

    // Touch input's call on the pressed object, with that object: the previous selection ends,
    // `po2` becomes the target's object and its own SelectionStart runs.
    void SelectionStart(PhysObject2* po2);
    void SelectionStart();
    void SelectionEnd();
    void Flick();
    void FlickCancel();

    void BaseSelectionStart();
    void BaseSelectionEnd();
    void BaseFlick();

    void BaseFlickCancel() {}

    // Harmless by contract: touch input calls it when a touch ends over an airborne object.
    void LateSelectionEnd() {}

    void ScaleMaterial() {}

    void OnCollisionEnter2D(VorlaEngine::Collision2D* collision);

    // Largest minus smallest; the list must not be empty.
    static float Range(Managed::List<float>* list);
    static float Average(Managed::List<float>* list);
};
} // namespace Game::Scene
