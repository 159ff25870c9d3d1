#pragma once

#include "ScriptAPI/Engine/Component.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Vector2.h"

// VorlaEngine.ContactPoint2D and VorlaEngine.Collision2D: what an OnCollision...2D handler receives,
// seen from the receiver's side. The native 2D physics fills the fields; the script side only reads
// them.
namespace VorlaEngine
{
struct ContactPoint2D
{
    Vector2 m_Point;
    Vector2 m_Normal;
    Collider2D* m_Collider;
    Collider2D* m_OtherCollider;

    Vector2 point() const { return m_Point; }

    Vector2 normal() const { return m_Normal; }
};

struct Collision2D : Managed::Object
{
    Rigidbody2D* m_Rigidbody;
    Collider2D* m_Collider;
    Managed::ArrayOf<ContactPoint2D>* m_Contacts;
    Vector2 m_RelativeVelocity;
    bool m_Enabled;

    static void Construct(Collision2D*) {}

    Collider2D* get_collider() { return m_Collider; }

    // The array itself, not a copy.
    Managed::ArrayOf<ContactPoint2D>* get_contacts() { return m_Contacts; }

    Vector2 get_relativeVelocity() { return m_RelativeVelocity; }

    // The body's game object while the body is a live engine object, else the collider's; a null
    // collider then raises System.NullReferenceException.
    GameObject* get_gameObject();
};
} // namespace VorlaEngine
