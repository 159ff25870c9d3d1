#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// VorlaEngine.Rendering.SphericalHarmonicsL2: an L2 probe of 27 singles, nine coefficients of red,
// then of green, then of blue, the layout of the engine's probe. The arithmetic is script code;
// clearing and adding lights are internal calls.
namespace VorlaEngine
{
struct Color;
struct Vector3;

namespace Rendering
{
struct SphericalHarmonicsL2
{
    float shr0 = 0.0f, shr1 = 0.0f, shr2 = 0.0f, shr3 = 0.0f, shr4 = 0.0f, shr5 = 0.0f, shr6 = 0.0f, shr7 = 0.0f,
          shr8 = 0.0f;
    float shg0 = 0.0f, shg1 = 0.0f, shg2 = 0.0f, shg3 = 0.0f, shg4 = 0.0f, shg5 = 0.0f, shg6 = 0.0f, shg7 = 0.0f,
          shg8 = 0.0f;
    float shb0 = 0.0f, shb1 = 0.0f, shb2 = 0.0f, shb3 = 0.0f, shb4 = 0.0f, shb5 = 0.0f, shb6 = 0.0f, shb7 = 0.0f,
          shb8 = 0.0f;

    static constexpr int32_t kCount = 27;

    void Clear();
    void AddAmbientLight(const Color& color);
    // The colour is scaled by 2 * intensity before the native add.
    void AddDirectionalLight(const Vector3& direction, const Color& color, float intensity);

    // Only the flat index rgb * 9 + coefficient is checked, so (0, 9) is the first green value.
    float get_Item(int32_t rgb, int32_t coefficient) const;
    void set_Item(int32_t rgb, int32_t coefficient, float value);

    int32_t GetHashCode() const;
    bool Equals(Managed::Object* other) const;

    // The private forwarders the public members call, and the internal calls behind them.
    static void ClearInternal(SphericalHarmonicsL2& sh);
    static void AddAmbientLightInternal(Color& color, SphericalHarmonicsL2& sh);
    static void AddDirectionalLightInternal(Vector3& direction, Color& color, SphericalHarmonicsL2& sh);
    static void INTERNAL_CALL_ClearInternal(SphericalHarmonicsL2* sh);
    static void INTERNAL_CALL_AddAmbientLightInternal(Color* color, SphericalHarmonicsL2* sh);
    static void INTERNAL_CALL_AddDirectionalLightInternal(Vector3* direction, Color* color, SphericalHarmonicsL2* sh);

    const float* Values() const { return &shr0; }

    float* Values() { return &shr0; }
};

// NaN never equals, so a value holding one is not equal to itself.
bool operator==(const SphericalHarmonicsL2& lhs, const SphericalHarmonicsL2& rhs);
bool operator!=(const SphericalHarmonicsL2& lhs, const SphericalHarmonicsL2& rhs);
SphericalHarmonicsL2 operator*(const SphericalHarmonicsL2& lhs, float rhs);
SphericalHarmonicsL2 operator*(float lhs, const SphericalHarmonicsL2& rhs);
SphericalHarmonicsL2 operator+(const SphericalHarmonicsL2& lhs, const SphericalHarmonicsL2& rhs);
} // namespace Rendering
} // namespace VorlaEngine
