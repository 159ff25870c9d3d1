/*
 * Implements the box queries, hashing, comparison and text of Bounds, and registers the type for
 * scripts. A query passes through three layers: the public const method, an Internal_ static, and
 * an INTERNAL_CALL_ static that calls native code with raw pointers. Constant inputs are copied on
 * the way, because the last layer takes mutable references. Native code can read a Bounds directly
 * as its own AABB, which the layout checks below guarantee.
 */
#include "ScriptAPI/Engine/Bounds.h"

#include "Platform/Managed/Invocation.h"
#include "Runtime/Core/Math/AABB.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/MathInternalCalls.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/ValueTypeSupport.h"

#include <cstddef>
#include <type_traits>

namespace VorlaEngine
{
// Size and both member offsets must agree, since a Bounds* is handed to native code that works on
// AABB. Reordering or adding a field in either type stops the build here instead of giving wrong
// boxes at run time.
static_assert(sizeof(Bounds) == sizeof(AABB) && offsetof(Bounds, m_Center) == offsetof(AABB, m_Center) &&
              offsetof(Bounds, m_Extents) == offsetof(AABB, m_Extent));
static_assert(std::is_trivially_copyable_v<Bounds> && std::is_trivially_copyable_v<AABB>);

namespace
{
// The signature texts come from shared constants in MathInternalCalls and are not spelt out here.
constinit Managed::InternalCallSite s_Contains(MathInternalCalls::kBoundsContains);
constinit Managed::InternalCallSite s_SqrDistance(MathInternalCalls::kBoundsSqrDistance);
constinit Managed::InternalCallSite s_IntersectRay(MathInternalCalls::kBoundsIntersectRay);
constinit Managed::InternalCallSite s_ClosestPoint(MathInternalCalls::kBoundsClosestPoint);
} // namespace

bool Bounds::INTERNAL_CALL_Internal_Contains(Bounds& m, Vector3& point)
{
    return s_Contains.Get<bool(Bounds*, Vector3*)>()(&m, &point);
}

bool Bounds::Internal_Contains(const Bounds& m, const Vector3& point)
{
    // The copies give the native call mutable storage while the caller's box and point stay const.
    // Anything written through those pointers ends with the copies.
    Bounds box = m;
    Vector3 p = point;
    return INTERNAL_CALL_Internal_Contains(box, p);
}

bool Bounds::Contains(const Vector3& point) const
{
    return Internal_Contains(*this, point);
}

float Bounds::INTERNAL_CALL_Internal_SqrDistance(Bounds& m, Vector3& point)
{
    return s_SqrDistance.Get<float(Bounds*, Vector3*)>()(&m, &point);
}

float Bounds::Internal_SqrDistance(const Bounds& m, const Vector3& point)
{
    Bounds box = m;
    Vector3 p = point;
    return INTERNAL_CALL_Internal_SqrDistance(box, p);
}

float Bounds::SqrDistance(const Vector3& point) const
{
    return Internal_SqrDistance(*this, point);
}

bool Bounds::INTERNAL_CALL_Internal_IntersectRay(Ray& ray, Bounds& bounds, float& distance)
{
    return s_IntersectRay.Get<bool(Ray*, Bounds*, float*)>()(&ray, &bounds, &distance);
}

// Makes no copies, unlike the other Internal_ helpers: its parameters are already mutable, and the
// public IntersectRay has copied the ray and the box before calling.
bool Bounds::Internal_IntersectRay(Ray& ray, Bounds& bounds, float& distance)
{
    return INTERNAL_CALL_Internal_IntersectRay(ray, bounds, distance);
}

// The ray and box are copies but distance is the caller's own variable, so the native result lands
// there directly. Nothing here sets it on a miss; test the returned bool before using it.
bool Bounds::IntersectRay(const Ray& ray, float& distance) const
{
    Ray r = ray;
    Bounds box = *this;
    return Internal_IntersectRay(r, box, distance);
}

bool Bounds::IntersectRay(const Ray& ray) const
{
    // A throwaway target, because the native function needs somewhere to write the distance.
    float distance = 0.0f;
    return IntersectRay(ray, distance);
}

Vector3 Bounds::INTERNAL_CALL_Internal_GetClosestPoint(Bounds& bounds, Vector3& point)
{
    return s_ClosestPoint.Get<Vector3(Bounds*, Vector3*)>()(&bounds, &point);
}

Vector3 Bounds::Internal_GetClosestPoint(const Bounds& bounds, const Vector3& point)
{
    Bounds box = bounds;
    Vector3 p = point;
    return INTERNAL_CALL_Internal_GetClosestPoint(box, p);
}

Vector3 Bounds::ClosestPoint(const Vector3& point) const
{
    return Internal_GetClosestPoint(*this, point);
}

int32_t Bounds::GetHashCode() const
{
    // The shift makes the order of the two vectors count. With hashes 5 and 3 the result is 5 ^ 12
    // = 9; swapped, it is 3 ^ 20 = 23. Without the shift both would give 6, and a box whose centre
    // equals its extents would hash to 0.
    return m_Center.GetHashCode() ^ (m_Extents.GetHashCode() << 2);
}

namespace
{
// Vector3.Equals without the boxing.
bool SameVector(const Vector3& a, const Vector3& b)
{
    return Detail::SameSingle(a.x, b.x) && Detail::SameSingle(a.y, b.y) && Detail::SameSingle(a.z, b.z);
}
} // namespace

// Compares component by component through SameSingle, not with the vector == that operator== uses,
// so the two tests are not interchangeable.
bool Bounds::Equals(Managed::Object* other) const
{
    // A null result, meaning the object did not unbox as Bounds, makes the answer false.
    const Bounds* b = Detail::UnboxAs<Bounds>(other);
    return b && SameVector(m_Center, b->m_Center) && SameVector(m_Extents, b->m_Extents);
}

Managed::String* Bounds::ToString() const
{
    // Boxing wraps copies of the vectors as objects, the form FormatObjects takes.
    Managed::Object* values[] = {Managed::Box(Managed::ClassOf<Vector3>(), &m_Center),
                                 Managed::Box(Managed::ClassOf<Vector3>(), &m_Extents)};
    return Detail::FormatObjects(ScriptTexts::kBoundsFormat, values, 2);
}

Managed::String* Bounds::ToString(Managed::String* format) const
{
    // Here the vectors are turned into strings first, so format applies to their components and
    // not to the surrounding text.
    Managed::Object* values[] = {m_Center.ToString(format), m_Extents.ToString(format)};
    return Detail::FormatObjects(ScriptTexts::kBoundsFormat, values, 2);
}

namespace
{
using Managed::ClassBuilder;
using B = Bounds;

// Takes the full size, which the Bounds constructor halves: size (2, 4, 6) is stored as extents
// (1, 2, 3).
void Construct(B* self, Vector3 center, Vector3 size)
{
    *self = B(center, size);
}

// Accessors are registered under the property names get_ and set_, although the C++ getters lack
// the prefix. The Internal_ layers are registered as private. The casts on operator== and
// operator!= select the Bounds versions.
Managed::Class* const s_Bounds =
    ClassBuilder<B>(kEngineImage, "VorlaEngine", "Bounds")
        .Field<&B::m_Center>("m_Center", Managed::kFieldPrivate)
        .Field<&B::m_Extents>("m_Extents", Managed::kFieldPrivate)
        .Constructor<&Construct>()
        .Method<&B::center>("get_center")
        .Method<&B::set_center>("set_center")
        .Method<&B::extents>("get_extents")
        .Method<&B::set_extents>("set_extents")
        .Method<&B::size>("get_size")
        .Method<&B::set_size>("set_size")
        .Method<&B::min>("get_min")
        .Method<&B::set_min>("set_min")
        .Method<&B::max>("get_max")
        .Method<&B::set_max>("set_max")
        .Method<&B::SetMinMax>("SetMinMax")
        .Method<static_cast<void (B::*)(const Vector3&)>(&B::Encapsulate)>("Encapsulate")
        .Method<static_cast<void (B::*)(const B&)>(&B::Encapsulate)>("Encapsulate")
        .Method<static_cast<void (B::*)(float)>(&B::Expand)>("Expand")
        .Method<static_cast<void (B::*)(const Vector3&)>(&B::Expand)>("Expand")
        .Method<&B::Intersects>("Intersects")
        .Method<&B::Contains>("Contains")
        .Method<&B::Internal_Contains>("Internal_Contains", Managed::kMethodPrivate)
        .Method<&B::INTERNAL_CALL_Internal_Contains>("INTERNAL_CALL_Internal_Contains", Managed::kMethodPrivate)
        .Method<&B::SqrDistance>("SqrDistance")
        .Method<&B::Internal_SqrDistance>("Internal_SqrDistance", Managed::kMethodPrivate)
        .Method<&B::INTERNAL_CALL_Internal_SqrDistance>("INTERNAL_CALL_Internal_SqrDistance", Managed::kMethodPrivate)
        .Method<static_cast<bool (B::*)(const Ray&) const>(&B::IntersectRay)>("IntersectRay")
        .Method<static_cast<bool (B::*)(const Ray&, float&) const>(&B::IntersectRay)>("IntersectRay")
        .Method<&B::Internal_IntersectRay>("Internal_IntersectRay", Managed::kMethodPrivate)
        .Method<&B::INTERNAL_CALL_Internal_IntersectRay>("INTERNAL_CALL_Internal_IntersectRay", Managed::kMethodPrivate)
        .Method<&B::ClosestPoint>("ClosestPoint")
        .Method<&B::Internal_GetClosestPoint>("Internal_GetClosestPoint", Managed::kMethodPrivate)
        .Method<&B::INTERNAL_CALL_Internal_GetClosestPoint>("INTERNAL_CALL_Internal_GetClosestPoint",
                                                            Managed::kMethodPrivate)
        .Method<static_cast<bool (*)(const B&, const B&)>(&operator==)>("op_Equality")
        .Method<static_cast<bool (*)(const B&, const B&)>(&operator!=)>("op_Inequality")
        .Method<&B::GetHashCode>("GetHashCode")
        .Method<&B::Equals>("Equals")
        .Method<static_cast<Managed::String* (B::*)() const>(&B::ToString)>("ToString")
        .Method<static_cast<Managed::String* (B::*)(Managed::String*) const>(&B::ToString)>("ToString")
        .Register();
} // namespace
} // namespace VorlaEngine
