/*
 * Implements indexing, hashing, equality and text for the script-side Vector2 and registers the
 * type with the managed runtime. Scripts reach the functions through the table at the end, which
 * is built during static initialisation. The shared float rules and the formatting come from the
 * Detail helpers.
 */
#include "ScriptAPI/Engine/Vector2.h"

#include "Runtime/Core/Math/Vector2.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/ValueTypeSupport.h"

#include <cstddef>
#include <type_traits>

namespace VorlaEngine
{
// The script and engine vectors must agree in size and in the placement of x and y; reordering or
// adding members in just one of them stops the build here.
static_assert(sizeof(Vector2) == sizeof(Vector2f) && offsetof(Vector2, x) == offsetof(Vector2f, x) &&
              offsetof(Vector2, y) == offsetof(Vector2f, y));
static_assert(std::is_trivially_copyable_v<Vector2> && std::is_trivially_copyable_v<Vector2f>);

float Vector2::operator[](int32_t index) const
{
    switch (index)
    {
        case 0:
            return x;
        case 1:
            return y;
        default:
            // RaiseIndexError does not return, so no value is needed after the switch. Negative
            // indices end up here too.
            Detail::RaiseIndexError(ScriptTexts::kVector2IndexMessage);
    }
}

void Vector2::set_Item(int32_t index, float value)
{
    switch (index)
    {
        case 0:
            x = value;
            break;
        case 1:
            y = value;
            break;
        default:
            // Raised before anything is written, so a bad index leaves both components unchanged.
            Detail::RaiseIndexError(ScriptTexts::kVector2IndexMessage);
    }
}

int32_t Vector2::GetHashCode() const
{
    // Shifting y by two bits makes the order of the components count: (1, 0) hashes to 0x3F800000,
    // but (0, 1) to 0xFE000000. HashOf maps -0 to 0, so vectors that differ only in the sign of a
    // zero hash alike, as Equals requires.
    return Detail::HashOf(x) ^ (Detail::HashOf(y) << 2);
}

bool Vector2::Equals(Managed::Object* other) const
{
    // Null and boxed values of another type both unbox to null, which makes the result false
    // before any component is read.
    const Vector2* v = Detail::UnboxAs<Vector2>(other);
    return v && Detail::SameSingle(x, v->x) && Detail::SameSingle(y, v->y);
}

Managed::String* Vector2::ToString() const
{
    const float values[] = {x, y};
    return Detail::FormatSingles(ScriptTexts::kVector2Format, values, 2);
}

namespace
{
using Managed::ClassBuilder;
using V = Vector2;

// Registered as the script constructor: it gets storage that already exists and assigns both
// components there.
void Construct(V* self, float x, float y)
{
    *self = V(x, y);
}

// The casts choose among overloaded operators, and op_Multiply is listed twice so that the float
// may stand on either side. operator[] goes in as get_Item, the counterpart of set_Item, which
// together form the script indexer. StaticField takes a pointer to non-const, hence the const_cast
// on kEpsilon; the constant must still never be written through it.
Managed::Class* const s_Vector2 = ClassBuilder<V>(kEngineImage, "VorlaEngine", "Vector2")
                                      .Field<&V::x>("x")
                                      .Field<&V::y>("y")
                                      .StaticField<float>("kEpsilon", const_cast<float*>(&V::kEpsilon),
                                                          Managed::kFieldPublic | Managed::kFieldLiteral)
                                      .Constructor<&Construct>()
                                      .Method <
                                  &V::operator[]>("get_Item")
                                       .Method<&V::set_Item>("set_Item")
                                       .Method<&V::Lerp>("Lerp")
                                       .Method<&V::Scale>("Scale")
                                       .Method<&V::Normalize>("Normalize")
                                       .Method<&V::normalized>("get_normalized")
                                       .Method<&V::magnitude>("get_magnitude")
                                       .Method<&V::sqrMagnitude>("get_sqrMagnitude")
                                       .Method<&V::SqrMagnitude>("SqrMagnitude")
                                       .Method<&V::Dot>("Dot")
                                       .Method<&V::Distance>("Distance")
                                       .Method<&V::zero>("get_zero")
                                       .Method<&V::one>("get_one")
                                       .Method<&V::up>("get_up")
                                       .Method<&V::right>("get_right")
                                       .Method<static_cast<V (*)(const V&, const V&)>(&operator+)>("op_Addition")
                                       .Method<static_cast<V (*)(const V&, const V&)>(&operator-)>("op_Subtraction")
                                       .Method<static_cast<V (*)(const V&)>(&operator-)>("op_UnaryNegation")
                                       .Method<static_cast<V (*)(const V&, float)>(&operator*)>("op_Multiply")
                                       .Method<static_cast<V (*)(float, const V&)>(&operator*)>("op_Multiply")
                                       .Method<static_cast<V (*)(const V&, float)>(&operator/)>("op_Division")
                                       .Method<static_cast<bool (*)(const V&, const V&)>(&operator==)>("op_Equality")
                                       .Method<static_cast<bool (*)(const V&, const V&)>(&operator!=)>("op_Inequality")
                                       .Method<static_cast<V (*)(const Vector3&)>(&V::op_Implicit)>("op_Implicit")
                                       .Method<static_cast<Vector3 (*)(const V&)>(&V::op_Implicit)>("op_Implicit")
                                       .Method<&V::GetHashCode>("GetHashCode")
                                       .Method<&V::Equals>("Equals")
                                       .Method<&V::ToString>("ToString")
                                       .Register();
} // namespace
} // namespace VorlaEngine
