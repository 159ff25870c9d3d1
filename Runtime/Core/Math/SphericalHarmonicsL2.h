#pragma once

// Diffuse lighting at a point as second-order spherical harmonics, per colour channel, stored in
// evaluation-ready form: for a unit normal (x, y, z) each channel is
//   sh0 + sh1*y + sh2*z + sh3*x + sh4*x*y + sh5*y*z + sh6*(3*z*z - 1) + sh7*x*z + sh8*(x*x - y*y).

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"

// Per channel: constant, x, y and z terms, in the same evaluation-ready form.
struct SphericalHarmonicsL1
{
    float sh[3][4];
};

struct SphericalHarmonicsL2
{
    static constexpr int kCoefficientCount = 9;
    static constexpr int kChannelCount = 3;

    // Channel-major: coefficients 0-8 of red, then green, then blue.
    float sh[kCoefficientCount * kChannelCount];

    float& Get(int channel, int coefficient) { return sh[channel * kCoefficientCount + coefficient]; }

    float Get(int channel, int coefficient) const { return sh[channel * kCoefficientCount + coefficient]; }

    void Clear();
    SphericalHarmonicsL2& operator+=(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    void SetFromL1(const SphericalHarmonicsL1& l1);
    void AddWeightedL1(const SphericalHarmonicsL1& l1, float weight);
    void AddAmbientLight(const ColorRGBAf& color);
    // `direction` points towards the light and is used as given (not normalised).
    void AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color);
    // Adjusts a probe baked in linear space for rendering in gamma space.
    void LinearToGammaSpace();

    // The lighting for a unit normal (r, g, b in x, y, z).
    Vector3f Evaluate(const Vector3f& normal) const;
};
