/*
 * Implements the parts of the script quaternion that are not inline and registers the type. Look
 * rotation, inversion and Euler conversion each go through a public method that copies its
 * arguments and an INTERNAL_CALL method that hands the addresses of those copies to native code.
 * Hashing, equality and text work directly on the four components. The layout checks matter
 * because native code reads and returns these values as its own quaternion type.
 */
#include "ScriptAPI/Engine/Quaternion.h"

#include "Platform/Managed/Invocation.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/MathInternalCalls.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/ValueTypeSupport.h"

#include <cstddef>
#include <type_traits>

namespace VorlaEngine
{
static_assert(sizeof(Quaternion) == sizeof(Quaternionf) && offsetof(Quaternion, x) == offsetof(Quaternionf, x) &&
              offsetof(Quaternion, y) == offsetof(Quaternionf, y) &&
              offsetof(Quaternion, z) == offsetof(Quaternionf, z) &&
              offsetof(Quaternion, w) == offsetof(Quaternionf, w));
static_assert(std::is_trivially_copyable_v<Quaternion> && std::is_trivially_copyable_v<Quaternionf>);

namespace
{
// Resolved on first use; the values travel by the address of a local copy.
constinit Managed::InternalCallSite s_LookRotation(MathInternalCalls::kLookRotation);
constinit Managed::InternalCallSite s_Inverse(MathInternalCalls::kQuaternionInverse);
constinit Managed::InternalCallSite s_FromEulerRad(MathInternalCalls::kFromEulerRad);
} // namespace

Quaternion Quaternion::INTERNAL_CALL_LookRotation(Vector3& forward, Vector3& upwards)
{
    return s_LookRotation.Get<Quaternion(Vector3*, Vector3*)>()(&forward, &upwards);
}

// The internal call takes non-const addresses, so the const arguments are copied to locals first;
// the caller's vectors stay out of native reach.
Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards)
{
    Vector3 f = forward;
    Vector3 u = upwards;
    return INTERNAL_CALL_LookRotation(f, u);
}

// Same path as the two-argument form, with the world up vector filled in.
Quaternion Quaternion::LookRotation(const Vector3& forward)
{
    Vector3 f = forward;
    Vector3 u = Vector3::up();
    return INTERNAL_CALL_LookRotation(f, u);
}

Quaternion Quaternion::INTERNAL_CALL_Inverse(Quaternion& rotation)
{
    return s_Inverse.Get<Quaternion(Quaternion*)>()(&rotation);
}

// For a unit rotation the result undoes it. For other lengths it does not: (0, 0, 0, 2) gives
// itself back, and the product of the two has w = 4, not 1.
Quaternion Quaternion::Inverse(const Quaternion& rotation)
{
    Quaternion r = rotation;
    return INTERNAL_CALL_Inverse(r);
}

Quaternion Quaternion::INTERNAL_CALL_Internal_FromEulerRad(Vector3& euler)
{
    return s_FromEulerRad.Get<Quaternion(Vector3*)>()(&euler);
}

// Expects radians. Euler in the header converts first, so Euler(0, 90, 0) arrives here as about
// (0, 1.5708, 0).
Quaternion Quaternion::Internal_FromEulerRad(const Vector3& euler)
{
    Vector3 e = euler;
    return INTERNAL_CALL_Internal_FromEulerRad(e);
}

// The shifts make the order of the components count. Without them, four equal components would
// cancel under XOR and all hash to 0.
int32_t Quaternion::GetHashCode() const
{
    return Detail::HashOf(x) ^ (Detail::HashOf(y) << 2) ^ (Detail::HashOf(z) >> 2) ^ (Detail::HashOf(w) >> 1);
}

// Null from the unboxing gives false. The test goes component by component and is not the opposite
// of operator!=: (0, 0, 0, 0.5) equals itself here, yet its dot product of 0.25 makes operator!=
// report a difference.
bool Quaternion::Equals(Managed::Object* other) const
{
    const Quaternion* q = Detail::UnboxAs<Quaternion>(other);
    return q && Detail::SameSingle(x, q->x) && Detail::SameSingle(y, q->y) && Detail::SameSingle(z, q->z) &&
           Detail::SameSingle(w, q->w);
}

// Borrows the four-component vector format; the count passed must match the array.
Managed::String* Quaternion::ToString() const
{
    const float values[] = {x, y, z, w};
    return Detail::FormatSingles(ScriptTexts::kVector4Format, values, 4);
}

namespace
{
using Managed::ClassBuilder;
using Q = Quaternion;

// Stores the components as given, without normalising them.
void Construct(Q* self, float x, float y, float z, float w)
{
    *self = Q(x, y, z, w);
}

// The casts choose between the two products, rotation by rotation and rotation by point, which
// share the name op_Multiply.
Managed::Class* const s_Quaternion =
    ClassBuilder<Q>(kEngineImage, "VorlaEngine", "Quaternion")
        .Field<&Q::x>("x")
        .Field<&Q::y>("y")
        .Field<&Q::z>("z")
        .Field<&Q::w>("w")
        .Constructor<&Construct>()
        .Method<&Q::identity>("get_identity")
        .Method<&Q::Dot>("Dot")
        .Method<static_cast<Q (*)(const Q&, const Q&)>(&operator*)>("op_Multiply")
        .Method<static_cast<Vector3 (*)(const Q&, const Vector3&)>(&operator*)>("op_Multiply")
        .Method<static_cast<bool (*)(const Q&, const Q&)>(&operator!=)>("op_Inequality")
        .Method<&Q::Euler>("Euler")
        .Method<static_cast<Q (*)(const Vector3&, const Vector3&)>(&Q::LookRotation)>("LookRotation")
        .Method<static_cast<Q (*)(const Vector3&)>(&Q::LookRotation)>("LookRotation")
        .Method<&Q::INTERNAL_CALL_LookRotation>("INTERNAL_CALL_LookRotation", Managed::kMethodPrivate)
        .Method<&Q::Inverse>("Inverse")
        .Method<&Q::INTERNAL_CALL_Inverse>("INTERNAL_CALL_Inverse", Managed::kMethodPrivate)
        .Method<&Q::Internal_FromEulerRad>("Internal_FromEulerRad", Managed::kMethodPrivate)
        .Method<&Q::INTERNAL_CALL_Internal_FromEulerRad>("INTERNAL_CALL_Internal_FromEulerRad", Managed::kMethodPrivate)
        .Method<&Q::GetHashCode>("GetHashCode")
        .Method<&Q::Equals>("Equals")
        .Method<&Q::ToString>("ToString")
        .Register();
} // namespace
} // namespace VorlaEngine
