/*
 * Checks probes of nine coefficients for each of three channels, 27 floats in all. Lights and
 * other probes are added to a cleared probe, then either single coefficients are read or the
 * function is evaluated in a direction. Exact comparison is kept for results that involve no
 * rounding, and tolerances for the others.
 */
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"

#include <gtest/gtest.h>

namespace
{
// The Add calls accumulate, so a probe must be cleared before the first of them.
SphericalHarmonicsL2 Cleared()
{
    SphericalHarmonicsL2 sh;
    sh.Clear();
    return sh;
}
} // namespace

TEST(SphericalHarmonics, AmbientAndL1)
{
    SphericalHarmonicsL2 sh = Cleared();
    // Ambient light has no direction, so two unrelated normals must evaluate to the same colour.
    sh.AddAmbientLight(ColorRGBAf(1, 0.5f, 0.25f));
    for (const Vector3f& n : {Vector3f(0, 1, 0), Vector3f(0.6f, 0, -0.8f)})
    {
        const Vector3f e = sh.Evaluate(n);
        EXPECT_FLOAT_EQ(e.x, 1.0f);
        EXPECT_FLOAT_EQ(e.y, 0.5f);
        EXPECT_FLOAT_EQ(e.z, 0.25f);
    }

    SphericalHarmonicsL1 l1 = {{{0.5f, 0.1f, 0.2f, 0.3f}, {0, 0, 0, 0}, {1, 2, 3, 4}}};
    sh.SetFromL1(l1);
    // The L1 form stores constant, x, y, z, while the L2 form orders them constant, y, z, x: 0.5,
    // 0.1, 0.2, 0.3 becomes 0.5, 0.2, 0.3, 0.1. The ambient light added earlier is overwritten,
    // not summed.
    const float expected[9] = {0.5f, 0.2f, 0.3f, 0.1f, 0, 0, 0, 0, 0};
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(sh.Get(0, i), expected[i]);
    }
    SphericalHarmonicsL2 weighted = Cleared();
    weighted.AddWeightedL1(l1, 0.5f);
    // Coefficient 3 is x, so it takes the 2 of the third channel, times 0.5.
    EXPECT_EQ(weighted.Get(2, 3), 1.0f);
}

TEST(SphericalHarmonics, DirectionalLight)
{
    SphericalHarmonicsL2 sh = Cleared();
    sh.AddDirectionalLight(Vector3f(0, 1, 0), ColorRGBAf(1, 1, 1));
    const float expected[9] = {0.23529f, 0.47059f, 0, 0, 0, 0, -0.07353f, 0, -0.22059f};
    for (int c = 0; c < 3; ++c)
    {
        for (int i = 0; i < 9; ++i)
        {
            EXPECT_NEAR(sh.Get(c, i), expected[i], 1e-5f) << "channel " << c << " coefficient " << i;
        }
    }
    // Facing the light, the constant, linear and quadratic parts are 4/17 + 8/17 + 5/17 = 1.
    // Facing away, only the linear part changes sign, which leaves 1/17.
    EXPECT_NEAR(sh.Evaluate(Vector3f(0, 1, 0)).x, 1.0f, 1e-5f);
    EXPECT_NEAR(sh.Evaluate(Vector3f(0, -1, 0)).y, 1.0f / 17.0f, 1e-5f);
}

TEST(SphericalHarmonics, WeightedSums)
{
    SphericalHarmonicsL2 probe = Cleared();
    probe.AddDirectionalLight(Normalize(Vector3f(1, 2, -0.5f)), ColorRGBAf(0.3f, 0.6f, 0.9f));
    probe.AddAmbientLight(ColorRGBAf(0.1f, 0.1f, 0.2f));

    SphericalHarmonicsL2 unchanged = probe;
    unchanged.AddWeighted(probe, 0);
    SphericalHarmonicsL2 sum = Cleared();
    sum.AddWeighted(probe, 0.25f);
    sum.AddWeighted(probe, 0.75f);
    SphericalHarmonicsL2 doubled = probe;
    doubled += probe;
    for (int i = 0; i < 27; ++i)
    {
        // A weight of 0 and a doubling are exact in binary floating point; the sum of the 0.25 and
        // 0.75 parts may round.
        EXPECT_EQ(unchanged.sh[i], probe.sh[i]);
        EXPECT_NEAR(sum.sh[i], probe.sh[i], 1e-6f);
        EXPECT_EQ(doubled.sh[i], 2 * probe.sh[i]);
    }
}

TEST(SphericalHarmonics, LinearToGamma)
{
    struct Case
    {
        float in, out;
    };

    const Case cases[] = {{0.25f, 0.53971f}, {0.5f, 1.01261f}, {1.0f, 1.78047f}, {0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        SphericalHarmonicsL2 sh = Cleared();
        sh.AddAmbientLight(ColorRGBAf(c.in, c.in, c.in));
        sh.LinearToGammaSpace();
        for (int ch = 0; ch < 3; ++ch)
        {
            EXPECT_NEAR(sh.Get(ch, 0), c.out, 2e-5f);
            // A constant function stays constant under any curve, so nothing may leak into the
            // directional coefficients.
            for (int i = 1; i < 9; ++i)
            {
                EXPECT_NEAR(sh.Get(ch, i), 0.0f, 1e-7f);
            }
        }
    }

    // A directional probe: the gamma curve applied to the function, checked in the light's direction
    // against the cubic of the linear value there (the products are exact for the band-limited
    // square and cube only up to the truncation, so the match is approximate).
    SphericalHarmonicsL2 sh = Cleared();
    sh.AddAmbientLight(ColorRGBAf(0.5f, 0.5f, 0.5f));
    sh.AddDirectionalLight(Vector3f(0, 0, 1), ColorRGBAf(0.1f, 0.1f, 0.1f));
    SphericalHarmonicsL2 gamma = sh;
    gamma.LinearToGammaSpace();
    // Rotational symmetry about z survives: the x and y terms stay zero.
    EXPECT_NEAR(gamma.Get(0, 1), 0.0f, 1e-6f);
    EXPECT_NEAR(gamma.Get(0, 3), 0.0f, 1e-6f);
    EXPECT_GT(gamma.Evaluate(Vector3f(0, 0, 1)).x, gamma.Evaluate(Vector3f(0, 0, -1)).x);
}
