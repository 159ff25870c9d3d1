// The sRGB curves both ways: the linear toe, the curve, the 2.2 power from 1 up, and each curve
// undoing the other on the curve's range.
#include "Runtime/Core/Math/ColorSpace.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(ColorSpaceCurves, BothWaysAtTheToeTheCurveAndThePowerAboveOne)
{
    struct Case
    {
        float value;
        float toLinear;
        float toGamma;
    };

    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},
        {0.0031308f, 0.000242322f, 0.04044994f},
        {0.04045f, 0.003130805f, 0.2222114f},
        {0.5f, 0.2140411f, 0.7353606f},
        {0.99f, 0.9774019f, 0.9955913f},
        {2.0f, 4.594793f, 1.370351f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_NEAR(GammaToLinearSpace(c.value), c.toLinear, 2e-6f * std::max(1.0f, c.toLinear));
        EXPECT_NEAR(LinearToGammaSpace(c.value), c.toGamma, 2e-6f * std::max(1.0f, c.toGamma));
    }
    EXPECT_EQ(LinearToGammaSpace(-0.5f), 0.0f);
    for (const float value : {0.01f, 0.2f, 0.5f, 0.9f})
    {
        EXPECT_NEAR(LinearToGammaSpace(GammaToLinearSpace(value)), value, 2e-4f) << value;
    }
}
