#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Corlib.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Component.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

// The script-side 2D physics: the static Physics2D with gravity and the line, ray and box casts,
// Rigidbody2D, the colliders, PhysicsMaterial2D, the hit record and ForceMode2D. Every member
// forwards to one internal call of the 2D physics module, resolved once.
namespace VorlaEngine
{
class Transform;

enum class ForceMode2D : int32_t
{
    Force = 0,
    Impulse = 1,
};

class Rigidbody2D : public Component
{
public:
    void MovePosition(const Vector2& position);
    Vector2 get_velocity();
    void set_velocity(const Vector2& value);
    // Degrees per second.
    float get_angularVelocity();
    void set_angularVelocity(float value);
    void set_mass(float value);
    float get_gravityScale();
    void set_gravityScale(float value);
    bool get_isKinematic();
    void set_isKinematic(bool value);
    void set_fixedAngle(bool value);
    void AddForce(const Vector2& force, ForceMode2D mode);

    // Internal calls.
    static void INTERNAL_CALL_MovePosition(Rigidbody2D* self, Vector2* position);
    void INTERNAL_get_velocity(Vector2* value);
    void INTERNAL_set_velocity(Vector2* value);
    static void INTERNAL_CALL_AddForce(Rigidbody2D* self, Vector2* force, ForceMode2D mode);
};

class PhysicsMaterial2D : public Object
{
public:
    float get_bounciness();
    float get_friction();
};

class Collider2D : public Behaviour
{
public:
    bool get_isTrigger();
    void set_isTrigger(bool value);
    Vector2 get_offset();
    void set_offset(const Vector2& value);
    // attachedRigidbody: the body carrying the collider's fixtures; null without fixtures or on a static body.
    Rigidbody2D* get_attachedRigidbody();
    Bounds get_bounds();
    PhysicsMaterial2D* get_sharedMaterial();
    void set_sharedMaterial(PhysicsMaterial2D* value);

    // Internal calls.
    void INTERNAL_get_offset(Vector2* value);
    void INTERNAL_set_offset(Vector2* value);
    void INTERNAL_get_bounds(Bounds* value);
};

class BoxCollider2D : public Collider2D
{
public:
    Vector2 get_size();
    void set_size(const Vector2& value);

    // Internal calls.
    void INTERNAL_get_size(Vector2* value);
    void INTERNAL_set_size(Vector2* value);
};

class CircleCollider2D : public Collider2D
{
public:
    float get_radius();
    void set_radius(float value);
};

class EdgeCollider2D : public Collider2D
{
public:
    // A new array each time.
    Managed::ArrayOf<Vector2>* get_points();
    // Fewer than two points are refused with an error and the collider keeps its points.
    void set_points(Managed::ArrayOf<Vector2>* value);
};

// A query's hit, the layout of the native hit record (40 bytes); all zero when nothing was hit.
struct RaycastHit2D
{
    Vector2 m_Centroid;
    Vector2 m_Point;
    Vector2 m_Normal;
    float m_Distance = 0.0f;
    float m_Fraction = 0.0f;
    Collider2D* m_Collider = nullptr;

    Vector2 get_point() const { return m_Point; }

    Vector2 get_normal() const { return m_Normal; }

    float get_fraction() const { return m_Fraction; }

    Collider2D* get_collider() const { return m_Collider; }

    // Null unless the collider is a live engine object.
    Rigidbody2D* get_rigidbody() const;
    // The live rigid body's Transform, else the live collider's, else null.
    Transform* get_transform() const;
};

class Physics2D
{
public:
    // Made by the class's static initialiser; nothing else uses it.
    static Managed::List<Rigidbody2D*>* m_LastDisabledRigidbody2D;

    static Vector2 get_gravity();
    static void set_gravity(const Vector2& value);

    static RaycastHit2D Linecast(const Vector2& start, const Vector2& end, int32_t layerMask);
    static RaycastHit2D Linecast(const Vector2& start, const Vector2& end, int32_t layerMask, float minDepth,
                                 float maxDepth);
    // Every layer but layer 2.
    static Managed::ArrayOf<RaycastHit2D>* LinecastAll(const Vector2& start, const Vector2& end);
    static Managed::ArrayOf<RaycastHit2D>* LinecastAll(const Vector2& start, const Vector2& end, int32_t layerMask);
    static RaycastHit2D Raycast(const Vector2& origin, const Vector2& direction, float distance, int32_t layerMask);
    static RaycastHit2D Raycast(const Vector2& origin, const Vector2& direction, float distance, int32_t layerMask,
                                float minDepth, float maxDepth);
    static Managed::ArrayOf<RaycastHit2D>* RaycastAll(const Vector2& origin, const Vector2& direction, float distance,
                                                      int32_t layerMask);
    static RaycastHit2D BoxCast(const Vector2& origin, const Vector2& size, float angle, const Vector2& direction,
                                float distance, int32_t layerMask);
    static RaycastHit2D BoxCast(const Vector2& origin, const Vector2& size, float angle, const Vector2& direction,
                                float distance, int32_t layerMask, float minDepth, float maxDepth);

    // Internal calls.
    static void Internal_Linecast(const Vector2& start, const Vector2& end, int32_t layerMask, float minDepth,
                                  float maxDepth, RaycastHit2D* raycastHit);
    static void Internal_Raycast(const Vector2& origin, const Vector2& direction, float distance, int32_t layerMask,
                                 float minDepth, float maxDepth, RaycastHit2D* raycastHit);
    static void Internal_BoxCast(const Vector2& origin, const Vector2& size, float angle, const Vector2& direction,
                                 float distance, int32_t layerMask, float minDepth, float maxDepth,
                                 RaycastHit2D* raycastHit);

private:
    // The class's static initialiser, run before any static member does its work.
    static void EnsureInitialized();
};
} // namespace VorlaEngine
