/*
 * Supplies the out-of-line members of the two colour types and registers both with the managed
 * runtime. Hashing goes through Vector4, equality through a channel-by-channel test of the unboxed
 * value, and text through the shared formatting helpers. The compile-time checks at the top tie
 * the script structs to the engine's colour structs, and the small construct functions near the
 * end give the class builder something to bind as constructors.
 */
#include "ScriptAPI/Engine/Color.h"

#include "Runtime/Core/Math/Color.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/ValueTypeSupport.h"

#include <cstddef>
#include <type_traits>

namespace VorlaEngine
{
// Offsets are compared as well as sizes, since four floats in another channel order would have the
// same total size and pass a size check alone.
static_assert(sizeof(Color) == sizeof(ColorRGBAf) && offsetof(Color, r) == offsetof(ColorRGBAf, r) &&
              offsetof(Color, g) == offsetof(ColorRGBAf, g) && offsetof(Color, b) == offsetof(ColorRGBAf, b) &&
              offsetof(Color, a) == offsetof(ColorRGBAf, a));
// The same check for the byte colour: exchanging r and b would still give four bytes, but the
// channels would trade places when the memory is read as the engine's type.
static_assert(sizeof(Color32) == sizeof(ColorRGBA32) && offsetof(Color32, r) == offsetof(ColorRGBA32, r) &&
              offsetof(Color32, g) == offsetof(ColorRGBA32, g) && offsetof(Color32, b) == offsetof(ColorRGBA32, b) &&
              offsetof(Color32, a) == offsetof(ColorRGBA32, a));
// Trivially copyable types can be moved as raw bytes; adding a user-written copy constructor or
// destructor to either struct stops the build here.
static_assert(std::is_trivially_copyable_v<Color> && std::is_trivially_copyable_v<Color32>);

// A colour hashes the same as the Vector4 it converts to.
int32_t Color::GetHashCode() const
{
    return Vector4(*this).GetHashCode();
}

// A null result from the unboxing answers false before a channel is read. Channels are compared
// with SameSingle, while operator== uses Vector4's comparison, so the two need not follow the same
// rule; change them separately and with care.
bool Color::Equals(Managed::Object* other) const
{
    const Color* c = Detail::UnboxAs<Color>(other);
    return c && Detail::SameSingle(r, c->r) && Detail::SameSingle(g, c->g) && Detail::SameSingle(b, c->b) &&
           Detail::SameSingle(a, c->a);
}

Managed::String* Color::ToString() const
{
    // The array order decides which channel each argument of the format receives, and the count
    // passed below must match its length.
    const float values[] = {r, g, b, a};
    return Detail::FormatSingles(ScriptTexts::kColorFormat, values, 4);
}

Managed::String* Color32::ToString() const
{
    const uint8_t bytes[] = {r, g, b, a};
    Managed::Object* values[4];
    for (int32_t i = 0; i < 4; ++i)
    {
        // The formatter takes objects, so each byte is boxed under the byte class. The address
        // comes from the array, which lets the loop reach the channels by index.
        values[i] = Managed::Box(Managed::ClassOf<uint8_t>(), &bytes[i]);
    }
    return Detail::FormatObjects(ScriptTexts::kColor32Format, values, 4);
}

namespace
{
using Managed::ClassBuilder;
using C = Color;

// C++ gives no way to take a constructor's address, so a plain function that assigns into the
// storage it is given stands in for it.
void Construct(C* self, float r, float g, float b, float a)
{
    *self = C(r, g, b, a);
}

// Alpha comes from the three-channel constructor: (0.2, 0.4, 0.6) is stored as (0.2, 0.4, 0.6, 1).
void Construct3(C* self, float r, float g, float b)
{
    *self = C(r, g, b);
}

void Construct32(Color32* self, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    *self = Color32(r, g, b, a);
}

// The casts pick one function from each overload set; without them the template argument would be
// ambiguous. Three entries share the name op_Multiply and two share op_Implicit, told apart by
// their parameter and return types.
Managed::Class* const s_Color = ClassBuilder<C>(kEngineImage, "VorlaEngine", "Color")
                                    .Field<&C::r>("r")
                                    .Field<&C::g>("g")
                                    .Field<&C::b>("b")
                                    .Field<&C::a>("a")
                                    .Constructor<&Construct>()
                                    .Constructor<&Construct3>()
                                    .Method<&C::red>("get_red")
                                    .Method<&C::green>("get_green")
                                    .Method<&C::blue>("get_blue")
                                    .Method<&C::white>("get_white")
                                    .Method<&C::black>("get_black")
                                    .Method<&C::yellow>("get_yellow")
                                    .Method<&C::magenta>("get_magenta")
                                    .Method<&C::gray>("get_gray")
                                    .Method<&C::grey>("get_grey")
                                    .Method<&C::Lerp>("Lerp")
                                    .Method<static_cast<C (*)(const C&, const C&)>(&operator+)>("op_Addition")
                                    .Method<static_cast<C (*)(const C&, const C&)>(&operator*)>("op_Multiply")
                                    .Method<static_cast<C (*)(const C&, float)>(&operator*)>("op_Multiply")
                                    .Method<static_cast<C (*)(float, const C&)>(&operator*)>("op_Multiply")
                                    .Method<static_cast<bool (*)(const C&, const C&)>(&operator==)>("op_Equality")
                                    .Method<static_cast<bool (*)(const C&, const C&)>(&operator!=)>("op_Inequality")
                                    .Method<static_cast<C (*)(const Vector4&)>(&C::op_Implicit)>("op_Implicit")
                                    .Method<static_cast<Vector4 (*)(const C&)>(&C::op_Implicit)>("op_Implicit")
                                    .Method<&C::GetHashCode>("GetHashCode")
                                    .Method<&C::Equals>("Equals")
                                    .Method<&C::ToString>("ToString")
                                    .Register();

// Unlike Color, this type registers no equality or hash member. The two op_Implicit entries are
// the script-side way between the byte and float forms.
Managed::Class* const s_Color32 = ClassBuilder<Color32>(kEngineImage, "VorlaEngine", "Color32")
                                      .Field<&Color32::r>("r")
                                      .Field<&Color32::g>("g")
                                      .Field<&Color32::b>("b")
                                      .Field<&Color32::a>("a")
                                      .Constructor<&Construct32>()
                                      .Method<static_cast<Color32 (*)(const C&)>(&Color32::op_Implicit)>("op_Implicit")
                                      .Method<static_cast<C (*)(const Color32&)>(&Color32::op_Implicit)>("op_Implicit")
                                      .Method<&Color32::ToString>("ToString")
                                      .Register();
} // namespace
} // namespace VorlaEngine
