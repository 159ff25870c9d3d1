/*
 * Implements the 27-float probe value and exposes it to scripts. Clearing and adding lights pass
 * from the public member through a reference-taking forwarder and a pointer-taking one to an
 * internal call site, which changes the probe in place. Indexing, hashing, comparison and
 * arithmetic are done here, on the fields seen as one flat array through Values(). A static
 * initialiser at the end registers the fields, methods and operators under their managed names.
 */
#include "ScriptAPI/Engine/SphericalHarmonicsL2.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/ValueTypeSupport.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <bit>
#include <type_traits>

namespace VorlaEngine::Rendering
{
// Values() walks all the fields from the address of shr0, so there must be no padding or extra
// member: 27 floats of 4 bytes make 108 bytes.
static_assert(sizeof(SphericalHarmonicsL2) == SphericalHarmonicsL2::kCount * sizeof(float));
// Keeps the probe a value that can be copied as raw bytes; a member with its own copy logic would
// stop the build here.
static_assert(std::is_trivially_copyable_v<SphericalHarmonicsL2>);

namespace
{
// The text spells the managed signature of the call. constinit makes these sites ready before any
// dynamic initialiser runs.
constinit Managed::InternalCallSite s_Clear("VorlaEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_ClearInternal("
                                            "VorlaEngine.Rendering.SphericalHarmonicsL2&)");
constinit Managed::InternalCallSite
    s_AddAmbient("VorlaEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_AddAmbientLightInternal("
                 "VorlaEngine.Color&,VorlaEngine.Rendering.SphericalHarmonicsL2&)");
constinit Managed::InternalCallSite
    s_AddDirectional("VorlaEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_AddDirectionalLightInternal("
                     "VorlaEngine.Vector3&,VorlaEngine.Color&,VorlaEngine.Rendering.SphericalHarmonicsL2&)");

using SH = SphericalHarmonicsL2;

// The flat index, wrapping in 32 bits as the script arithmetic does.
int32_t FlatIndex(int32_t rgb, int32_t coefficient)
{
    // Unsigned arithmetic gives the wrap a defined result, where signed overflow would be
    // undefined in C++. (2, 8) gives 26, the last value, and (3, 0) gives 27 and raises. With rgb
    // 477218589 and coefficient 0 the product is 2^32 + 5, which wraps to 5 and passes.
    const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(rgb) * 9u + static_cast<uint32_t>(coefficient));
    if (index < 0 || index >= SH::kCount)
    {
        Detail::RaiseIndexError(ScriptTexts::kSphericalHarmonicsIndexMessage);
    }
    return index;
}
} // namespace

void SH::Clear()
{
    ClearInternal(*this);
}

void SH::AddAmbientLight(const Color& color)
{
    // The forwarder takes a non-const reference, so the call works on a copy and the caller's
    // colour stays as it was.
    Color copy = color;
    AddAmbientLightInternal(copy, *this);
}

void SH::AddDirectionalLight(const Vector3& direction, const Color& color, float intensity)
{
    // An intensity of 0.5 gives a factor of 1 and leaves the colour as passed; an intensity of 1
    // doubles it.
    Color scaled = color * (2.0f * intensity);
    Vector3 copy = direction;
    AddDirectionalLightInternal(copy, scaled, *this);
}

void SH::ClearInternal(SH& sh)
{
    INTERNAL_CALL_ClearInternal(&sh);
}

void SH::AddAmbientLightInternal(Color& color, SH& sh)
{
    INTERNAL_CALL_AddAmbientLightInternal(&color, &sh);
}

void SH::AddDirectionalLightInternal(Vector3& direction, Color& color, SH& sh)
{
    INTERNAL_CALL_AddDirectionalLightInternal(&direction, &color, &sh);
}

void SH::INTERNAL_CALL_ClearInternal(SH* sh)
{
    s_Clear.Get<void(SH*)>()(sh);
}

void SH::INTERNAL_CALL_AddAmbientLightInternal(Color* color, SH* sh)
{
    s_AddAmbient.Get<void(Color*, SH*)>()(color, sh);
}

void SH::INTERNAL_CALL_AddDirectionalLightInternal(Vector3* direction, Color* color, SH* sh)
{
    // The function type is written by hand and must keep the order of the signature text:
    // direction, colour, then the probe that is changed.
    s_AddDirectional.Get<void(Vector3*, Color*, SH*)>()(direction, color, sh);
}

float SH::get_Item(int32_t rgb, int32_t coefficient) const
{
    return Values()[FlatIndex(rgb, coefficient)];
}

void SH::set_Item(int32_t rgb, int32_t coefficient, float value)
{
    // The index is checked before the write, so a raised error leaves the probe unchanged.
    Values()[FlatIndex(rgb, coefficient)] = value;
}

int32_t SH::GetHashCode() const
{
    // A field's hash is its bit pattern, so NaNs of one pattern hash alike though they never equal.
    uint32_t hash = 17;
    // Unsigned, so overflow wraps. The multiplication makes the order of the fields count. The
    // first step gives 17 * 23 = 391 for a field of 0.0, whose bits are all zero, and 391 +
    // 1065353216 = 1065353607 for 1.0.
    for (int32_t i = 0; i < kCount; ++i)
    {
        hash = hash * 23u + std::bit_cast<uint32_t>(Values()[i]);
    }
    return static_cast<int32_t>(hash);
}

bool SH::Equals(Managed::Object* other) const
{
    // A null from UnboxAs means there is no probe to compare with, and the answer is false without
    // reading any field.
    const SH* value = Detail::UnboxAs<SH>(other);
    return value != nullptr && *this == *value;
}

// Exact comparison with no tolerance, ending at the first pair that differs.
bool operator==(const SH& lhs, const SH& rhs)
{
    for (int32_t i = 0; i < SH::kCount; ++i)
    {
        if (!(lhs.Values()[i] == rhs.Values()[i]))
        {
            return false;
        }
    }
    return true;
}

// Defined as the negation of ==, so the two cannot disagree: a probe holding a NaN gives true here
// even against itself.
bool operator!=(const SH& lhs, const SH& rhs)
{
    return !(lhs == rhs);
}

// Scales into a new value, so the operand is untouched. Nothing is clamped, and a negative factor
// flips the signs.
SH operator*(const SH& lhs, float rhs)
{
    SH result;
    for (int32_t i = 0; i < SH::kCount; ++i)
    {
        result.Values()[i] = lhs.Values()[i] * rhs;
    }
    return result;
}

// Forwards to the other order, so both script overloads give the same result.
SH operator*(float lhs, const SH& rhs)
{
    return rhs * lhs;
}

SH operator+(const SH& lhs, const SH& rhs)
{
    SH result;
    for (int32_t i = 0; i < SH::kCount; ++i)
    {
        result.Values()[i] = lhs.Values()[i] + rhs.Values()[i];
    }
    return result;
}

namespace
{
Managed::Class* RegisterSphericalHarmonics()
{
    Managed::ClassBuilder<SH> builder(kEngineImage, "VorlaEngine.Rendering", "SphericalHarmonicsL2");
    constexpr uint32_t kInternal = Managed::kFieldPrivate;
    // The fields carry the private flag, while get_Item and set_Item below are registered without
    // one.
    builder.Field<&SH::shr0>("shr0", kInternal)
        .Field<&SH::shr1>("shr1", kInternal)
        .Field<&SH::shr2>("shr2", kInternal)
        .Field<&SH::shr3>("shr3", kInternal)
        .Field<&SH::shr4>("shr4", kInternal)
        .Field<&SH::shr5>("shr5", kInternal)
        .Field<&SH::shr6>("shr6", kInternal)
        .Field<&SH::shr7>("shr7", kInternal)
        .Field<&SH::shr8>("shr8", kInternal)
        .Field<&SH::shg0>("shg0", kInternal)
        .Field<&SH::shg1>("shg1", kInternal)
        .Field<&SH::shg2>("shg2", kInternal)
        .Field<&SH::shg3>("shg3", kInternal)
        .Field<&SH::shg4>("shg4", kInternal)
        .Field<&SH::shg5>("shg5", kInternal)
        .Field<&SH::shg6>("shg6", kInternal)
        .Field<&SH::shg7>("shg7", kInternal)
        .Field<&SH::shg8>("shg8", kInternal)
        .Field<&SH::shb0>("shb0", kInternal)
        .Field<&SH::shb1>("shb1", kInternal)
        .Field<&SH::shb2>("shb2", kInternal)
        .Field<&SH::shb3>("shb3", kInternal)
        .Field<&SH::shb4>("shb4", kInternal)
        .Field<&SH::shb5>("shb5", kInternal)
        .Field<&SH::shb6>("shb6", kInternal)
        .Field<&SH::shb7>("shb7", kInternal)
        .Field<&SH::shb8>("shb8", kInternal);
    constexpr uint32_t kPrivate = Managed::kMethodPrivate;
    // The operators are overloaded free functions, so each cast picks one by its parameter types.
    // The two op_Multiply entries share a name and differ only in those types.
    return builder.Method<&SH::Clear>("Clear")
        .Method<&SH::AddAmbientLight>("AddAmbientLight")
        .Method<&SH::AddDirectionalLight>("AddDirectionalLight")
        .Method<&SH::ClearInternal>("ClearInternal", kPrivate)
        .Method<&SH::AddAmbientLightInternal>("AddAmbientLightInternal", kPrivate)
        .Method<&SH::AddDirectionalLightInternal>("AddDirectionalLightInternal", kPrivate)
        .Method<&SH::INTERNAL_CALL_ClearInternal>("INTERNAL_CALL_ClearInternal", kPrivate)
        .Method<&SH::INTERNAL_CALL_AddAmbientLightInternal>("INTERNAL_CALL_AddAmbientLightInternal", kPrivate)
        .Method<&SH::INTERNAL_CALL_AddDirectionalLightInternal>("INTERNAL_CALL_AddDirectionalLightInternal", kPrivate)
        .Method<&SH::get_Item>("get_Item")
        .Method<&SH::set_Item>("set_Item")
        .Method<&SH::GetHashCode>("GetHashCode")
        .Method<&SH::Equals>("Equals")
        .Method<static_cast<bool (*)(const SH&, const SH&)>(&operator==)>("op_Equality")
        .Method<static_cast<bool (*)(const SH&, const SH&)>(&operator!=)>("op_Inequality")
        .Method<static_cast<SH (*)(const SH&, float)>(&operator*)>("op_Multiply")
        .Method<static_cast<SH (*)(float, const SH&)>(&operator*)>("op_Multiply")
        .Method<static_cast<SH (*)(const SH&, const SH&)>(&operator+)>("op_Addition")
        .Register();
}

// Initialising this variable is what runs the registration when the program's statics are set up.
Managed::Class* const s_SphericalHarmonicsL2 = RegisterSphericalHarmonics();
} // namespace
} // namespace VorlaEngine::Rendering
