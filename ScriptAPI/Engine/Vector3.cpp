#include "ScriptAPI/Engine/Vector3.h"

#include "Runtime/Core/Math/Vector3.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/ValueTypeSupport.h"

#include <cstddef>
#include <type_traits>

namespace VorlaEngine
{
static_assert(sizeof(Vector3) == sizeof(Vector3f) && offsetof(Vector3, x) == offsetof(Vector3f, x) &&
              offsetof(Vector3, y) == offsetof(Vector3f, y) && offsetof(Vector3, z) == offsetof(Vector3f, z));
static_assert(std::is_trivially_copyable_v<Vector3> && std::is_trivially_copyable_v<Vector3f>);

float Vector3::operator[](int32_t index) const
{
    switch (index)
    {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        default:
            Detail::RaiseIndexError(ScriptTexts::kVector3IndexMessage);
    }
}

void Vector3::set_Item(int32_t index, float value)
{
    switch (index)
    {
        case 0:
            x = value;
            break;
        case 1:
            y = value;
            break;
        case 2:
            z = value;
            break;
        default:
            Detail::RaiseIndexError(ScriptTexts::kVector3IndexMessage);
    }
}

int32_t Vector3::GetHashCode() const
{
    return Detail::HashOf(x) ^ (Detail::HashOf(y) << 2) ^ (Detail::HashOf(z) >> 2);
}

bool Vector3::Equals(Managed::Object* other) const
{
    const Vector3* v = Detail::UnboxAs<Vector3>(other);
    return v && Detail::SameSingle(x, v->x) && Detail::SameSingle(y, v->y) && Detail::SameSingle(z, v->z);
}

Managed::String* Vector3::ToString() const
{
    const float values[] = {x, y, z};
    return Detail::FormatSingles(ScriptTexts::kVector3Format, values, 3);
}

Managed::String* Vector3::ToString(Managed::String* format) const
{
    const float values[] = {x, y, z};
    return Detail::FormatSinglesWith(ScriptTexts::kVector3FormattedFormat, values, 3, format);
}

namespace
{
using Managed::ClassBuilder;
using V = Vector3;

void Construct(V* self, float x, float y, float z)
{
    *self = V(x, y, z);
}

void Construct2(V* self, float x, float y)
{
    *self = V(x, y);
}

Managed::Class* const
    s_Vector3 = ClassBuilder<V>(kEngineImage, "VorlaEngine", "Vector3")
                    .Field<&V::x>("x")
                    .Field<&V::y>("y")
                    .Field<&V::z>("z")
                    .StaticField<float>("kEpsilon", const_cast<float*>(&V::kEpsilon),
                                        Managed::kFieldPublic | Managed::kFieldLiteral)
                    .Constructor<&Construct>()
                    .Constructor<&Construct2>()
                    .Method <
                &V::operator[]>("get_Item")
                     .Method<&V::set_Item>("set_Item")
                     .Method<&V::Lerp>("Lerp")
                     .Method<&V::MoveTowards>("MoveTowards")
                     .Method<&V::Reflect>("Reflect")
                     .Method<static_cast<V (*)(const V&)>(&V::Normalize)>("Normalize")
                     .Method<static_cast<void (V::*)()>(&V::Normalize)>("Normalize")
                     .Method<&V::normalized>("get_normalized")
                     .Method<&V::Dot>("Dot")
                     .Method<&V::Distance>("Distance")
                     .Method<&V::Magnitude>("Magnitude")
                     .Method<&V::magnitude>("get_magnitude")
                     .Method<&V::SqrMagnitude>("SqrMagnitude")
                     .Method<&V::sqrMagnitude>("get_sqrMagnitude")
                     .Method<&V::Min>("Min")
                     .Method<&V::Max>("Max")
                     .Method<&V::zero>("get_zero")
                     .Method<&V::one>("get_one")
                     .Method<&V::forward>("get_forward")
                     .Method<&V::back>("get_back")
                     .Method<&V::up>("get_up")
                     .Method<&V::down>("get_down")
                     .Method<&V::left>("get_left")
                     .Method<&V::right>("get_right")
                     .Method<static_cast<V (*)(const V&, const V&)>(&operator+)>("op_Addition")
                     .Method<static_cast<V (*)(const V&, const V&)>(&operator-)>("op_Subtraction")
                     .Method<static_cast<V (*)(const V&)>(&operator-)>("op_UnaryNegation")
                     .Method<static_cast<V (*)(const V&, float)>(&operator*)>("op_Multiply")
                     .Method<static_cast<V (*)(float, const V&)>(&operator*)>("op_Multiply")
                     .Method<static_cast<V (*)(const V&, float)>(&operator/)>("op_Division")
                     .Method<static_cast<bool (*)(const V&, const V&)>(&operator==)>("op_Equality")
                     .Method<static_cast<bool (*)(const V&, const V&)>(&operator!=)>("op_Inequality")
                     .Method<&V::GetHashCode>("GetHashCode")
                     .Method<&V::Equals>("Equals")
                     .Method<static_cast<Managed::String* (V::*)() const>(&V::ToString)>("ToString")
                     .Method<static_cast<Managed::String* (V::*)(Managed::String*) const>(&V::ToString)>("ToString")
                     .Register();
} // namespace
} // namespace VorlaEngine
