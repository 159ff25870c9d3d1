#pragma once

// Diffuse lighting at a point as second-order spherical harmonics, per colour channel, stored in
// evaluation-ready form: for a unit normal (x, y, z) each channel is
//   sh0 + sh1*y + sh2*z + sh3*x + sh4*x*y + sh5*y*z + sh6*(3*z*z - 1) + sh7*x*z + sh8*(x*x - y*y).

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstddef>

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

    // Stored as its 27 floats "sh[ 0]" .. "sh[26]".
    static constexpr size_t kMinimumSerializedSize = 108;

    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        static const char* const kNames[27] = {
            "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
            "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
            "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]",
        };
        for (int i = 0; i < 27; ++i)
        {
            transfer.Transfer(sh[i], kNames[i]);
        }
    }
};
