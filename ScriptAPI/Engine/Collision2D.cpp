/*
 * Builds the class records of the 2D contact and collision types while static objects are
 * initialized, and holds the body of the game object getter. The other accessors bound here are
 * inline field reads. Each registration ties a script-side name to a C++ member, so renaming the
 * member leaves the string to be kept as it is.
 */
#include "ScriptAPI/Engine/Collision2D.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"

#include <cstddef>

namespace VorlaEngine
{
// Two 8-byte vectors at offsets 0 and 8, then two 8-byte pointers at 16 and 24, add up to 32 on a
// 64-bit build. Contacts lie inline in the array, so a changed size would shift each element after
// the first.
static_assert(sizeof(ContactPoint2D) == 32 && offsetof(ContactPoint2D, m_Collider) == 16,
              "the contact is 32 bytes: two vectors, then two references");

GameObject* Collision2D::get_gameObject()
{
    // Both arms are cast to the common base because the two pointer types do not convert to each
    // other. The test is the engine's liveness conversion, so a non-null body that is no longer
    // live also falls through to the collider.
    Component* source = VorlaEngine::Object::op_Implicit(m_Rigidbody) ? static_cast<Component*>(m_Rigidbody)
                                                                      : static_cast<Component*>(m_Collider);
    // Reached with null only when the body was not live and the collider pointer is null.
    if (source == nullptr)
    {
        Managed::RaiseNullReference();
    }
    return source->get_gameObject();
}

namespace
{
using P = ContactPoint2D;
using C = Collision2D;

Managed::Class* const s_ContactPoint2D = Managed::ClassBuilder<P>(kEngineImage, "VorlaEngine", "ContactPoint2D")
                                             .Field<&P::m_Point>("m_Point", Managed::kFieldPrivate)
                                             .Field<&P::m_Normal>("m_Normal", Managed::kFieldPrivate)
                                             .Field<&P::m_Collider>("m_Collider", Managed::kFieldPrivate)
                                             .Field<&P::m_OtherCollider>("m_OtherCollider", Managed::kFieldPrivate)
                                             .Method<&P::point>("get_point")
                                             .Method<&P::normal>("get_normal")
                                             .Register();

// The registered constructor has an empty body, so a new collision sets none of these fields
// itself.
Managed::Class* const s_Collision2D = Managed::ClassBuilder<C>(kEngineImage, "VorlaEngine", "Collision2D")
                                          .Field<&C::m_Rigidbody>("m_Rigidbody", Managed::kFieldPrivate)
                                          .Field<&C::m_Collider>("m_Collider", Managed::kFieldPrivate)
                                          .Field<&C::m_Contacts>("m_Contacts", Managed::kFieldPrivate)
                                          .Field<&C::m_RelativeVelocity>("m_RelativeVelocity", Managed::kFieldPrivate)
                                          .Field<&C::m_Enabled>("m_Enabled", Managed::kFieldPrivate)
                                          .Constructor<&C::Construct>()
                                          .Method<&C::get_collider>("get_collider")
                                          .Method<&C::get_contacts>("get_contacts")
                                          .Method<&C::get_relativeVelocity>("get_relativeVelocity")
                                          .Method<&C::get_gameObject>("get_gameObject")
                                          .Register();
} // namespace
} // namespace VorlaEngine
