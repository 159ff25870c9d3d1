#include "ScriptAPI/Engine/Vector4.h"

#include "Runtime/Core/Math/Vector4.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/ValueTypeSupport.h"

#include <cstddef>
#include <type_traits>

namespace VorlaEngine
{
static_assert(sizeof(Vector4) == sizeof(Vector4f) && offsetof(Vector4, x) == offsetof(Vector4f, x) &&
              offsetof(Vector4, y) == offsetof(Vector4f, y) && offsetof(Vector4, z) == offsetof(Vector4f, z) &&
              offsetof(Vector4, w) == offsetof(Vector4f, w));
static_assert(std::is_trivially_copyable_v<Vector4> && std::is_trivially_copyable_v<Vector4f>);

float Vector4::operator[](int32_t index) const
{
    switch (index)
    {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        case 3:
            return w;
        default:
            Detail::RaiseIndexError(ScriptTexts::kVector4IndexMessage);
    }
}

void Vector4::set_Item(int32_t index, float value)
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
        case 3:
            w = value;
            break;
        default:
            Detail::RaiseIndexError(ScriptTexts::kVector4IndexMessage);
    }
}

int32_t Vector4::GetHashCode() const
{
    return Detail::HashOf(x) ^ (Detail::HashOf(y) << 2) ^ (Detail::HashOf(z) >> 2) ^ (Detail::HashOf(w) >> 1);
}

bool Vector4::Equals(Managed::Object* other) const
{
    const Vector4* v = Detail::UnboxAs<Vector4>(other);
    return v && Detail::SameSingle(x, v->x) && Detail::SameSingle(y, v->y) && Detail::SameSingle(z, v->z) &&
           Detail::SameSingle(w, v->w);
}

Managed::String* Vector4::ToString() const
{
    const float values[] = {x, y, z, w};
    return Detail::FormatSingles(ScriptTexts::kVector4Format, values, 4);
}

namespace
{
using Managed::ClassBuilder;
using V = Vector4;

void Construct(V* self, float x, float y, float z, float w)
{
    *self = V(x, y, z, w);
}

void Construct2(V* self, float x, float y)
{
    *self = V(x, y);
}

Managed::Class* const s_Vector4 = ClassBuilder<V>(kEngineImage, "VorlaEngine", "Vector4")
                                      .Field<&V::x>("x")
                                      .Field<&V::y>("y")
                                      .Field<&V::z>("z")
                                      .Field<&V::w>("w")
                                      .Constructor<&Construct>()
                                      .Constructor<&Construct2>()
                                      .Method <
                                  &V::operator[]>("get_Item")
                                       .Method<&V::set_Item>("set_Item")
                                       .Method<&V::Dot>("Dot")
                                       .Method<&V::SqrMagnitude>("SqrMagnitude")
                                       .Method<&V::sqrMagnitude>("get_sqrMagnitude")
                                       .Method<&V::zero>("get_zero")
                                       .Method<&V::one>("get_one")
                                       .Method<static_cast<V (*)(const V&, const V&)>(&operator-)>("op_Subtraction")
                                       .Method<static_cast<V (*)(const V&, float)>(&operator*)>("op_Multiply")
                                       .Method<static_cast<V (*)(float, const V&)>(&operator*)>("op_Multiply")
                                       .Method<static_cast<V (*)(const V&, float)>(&operator/)>("op_Division")
                                       .Method<static_cast<bool (*)(const V&, const V&)>(&operator==)>("op_Equality")
                                       .Method<static_cast<bool (*)(const V&, const V&)>(&operator!=)>("op_Inequality")
                                       .Method<static_cast<V (*)(const Vector3&)>(&V::op_Implicit)>("op_Implicit")
                                       .Method<static_cast<V (*)(const Vector2&)>(&V::op_Implicit)>("op_Implicit")
                                       .Method<&V::GetHashCode>("GetHashCode")
                                       .Method<&V::Equals>("Equals")
                                       .Method<&V::ToString>("ToString")
                                       .Register();
} // namespace
} // namespace VorlaEngine
