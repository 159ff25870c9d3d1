#pragma once

#include "Platform/Managed/Corlib.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Component.h"
#include "ScriptAPI/Engine/Ray.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

// The few 3D physics members the scripts use: gravity, ray casts, the hit records and a collider's
// bounds. Their internal calls belong to the 3D physics layer; until it registers them, each member
// raises the runtime's missing-method exception.
namespace VorlaEngine
{
class Collider : public Component
{
public:
    Bounds get_bounds();

    // Internal calls.
    void INTERNAL_get_bounds(Bounds* value);
};

struct RaycastHit
{
    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_FaceID = 0;
    float m_Distance = 0.0f;
    Vector2 m_UV;
    Collider* m_Collider = nullptr;

    Vector3 get_point() const { return m_Point; }

    Vector3 get_normal() const { return m_Normal; }

    float get_distance() const { return m_Distance; }

    Collider* get_collider() const { return m_Collider; }
};

// What an OnControllerColliderHit handler receives: the moving controller, the collider it met and
// the contact, filled by the native 3D physics.
struct ControllerColliderHit : Managed::Object
{
    Collider* m_Controller;
    Collider* m_Collider;
    Vector3 m_Point;
    Vector3 m_Normal;
    Vector3 m_MoveDirection;
    float m_MoveLength;
    int32_t m_Push;

    static void Construct(ControllerColliderHit*) {}

    Collider* get_controller() { return m_Controller; }

    Collider* get_collider() { return m_Collider; }

    Vector3 get_point() { return m_Point; }

    Vector3 get_normal() { return m_Normal; }

    Vector3 get_moveDirection() { return m_MoveDirection; }

    float get_moveLength() { return m_MoveLength; }
};

class Physics
{
public:
    static Vector3 get_gravity();
    static void set_gravity(const Vector3& value);

    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hitInfo, float maxDistance,
                        int32_t layerMask);
    static bool Raycast(const Ray& ray, RaycastHit* hitInfo, float maxDistance, int32_t layerMask);
    static Managed::ArrayOf<RaycastHit>* RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask);
    static Managed::ArrayOf<RaycastHit>* RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                    int32_t layermask);

    // Internal calls.
    static bool Internal_Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hitInfo,
                                 float maxDistance, int32_t layermask);
};
} // namespace VorlaEngine
