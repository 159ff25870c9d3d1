/*
 * Checks the built-in shader vectors that SetBuiltinTimeShaderParams computes from the time, the
 * time source and the active colour space. Each row fills the globals read by a replacement time
 * source, sets or clears the colour space, runs the update and compares one named vector on the
 * current test device. At the end the same values are read through PropertySheet::LookupFloat,
 * which also reports where a value came from.
 */
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderTimeValues.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Globals, because the time source is a plain function pointer whose parameters are all outputs
// and carry no context.
double g_SourceTime = 0.0;
float g_SourceDelta = 0.0f;
float g_SourceSmoothDelta = 0.0f;

void ReadTestShaderTime(double& time, float& deltaTime, float& smoothDeltaTime)
{
    time = g_SourceTime;
    deltaTime = g_SourceDelta;
    smoothDeltaTime = g_SourceSmoothDelta;
}

// An unknown name fails the expectation and yields a default vector, so the test goes on without
// indexing the array at -1.
Vector4f TimeVector(TestGfxDevice& device, const char* name)
{
    int index = -1;
    EXPECT_TRUE(GetBuiltinVectorIndex(name, &index)) << name;
    return index >= 0 ? device.GetBuiltinValues().vectors[index] : Vector4f();
}
} // namespace

TEST(BuiltinTimeValues, TimeDeltasAndColorSpaceVectors)
{
    // Never passed on as a colour space; it selects the branch that clears the settings.
    constexpr int kUnset = -2;

    struct Case
    {
        float time;
        double sourceTime;
        float delta;
        float smoothDelta;
        int colorSpace; // kUnset: no colour-space setting
        const char* name;
        Vector4f expected;
    };

    const float pi = 3.1415927f;
    // _Time is (t/20, t, 2t, 3t), so 10 gives 0.5, 10, 20, 30; the row with time -1 takes the
    // source's 4 instead and gives 0.2, 4, 8, 12. _SinTime and _CosTime use t/8, t/4, t/2 and t.
    // vorla_DeltaTime is the delta, its inverse, the smooth delta and its inverse, with both
    // deltas held to 0.005 to 0.2: a delta of 0 becomes 0.005 and 200, a delta of 1 becomes 0.2
    // and 5.
    const Case cases[] = {
        {10.0f, 0.0, 0.1f, 0.1f, kGammaColorSpace, "_Time", Vector4f(0.5f, 10.0f, 20.0f, 30.0f)},
        {10.0f, 0.0, 0.1f, 0.1f, kGammaColorSpace, "_PiTime",
         Vector4f(std::fmod(10.0f, pi), std::fmod(20.0f, pi), std::fmod(30.0f, pi), std::fmod(40.0f, pi))},
        {-1.0f, 4.0, 0.1f, 0.1f, kGammaColorSpace, "_Time", Vector4f(0.2f, 4.0f, 8.0f, 12.0f)},
        {2.0f, 0.0, 0.1f, 0.1f, kGammaColorSpace, "_SinTime",
         Vector4f(std::sin(0.25f), std::sin(0.5f), std::sin(1.0f), std::sin(2.0f))},
        {2.0f, 0.0, 0.1f, 0.1f, kGammaColorSpace, "_CosTime",
         Vector4f(std::cos(0.25f), std::cos(0.5f), std::cos(1.0f), std::cos(2.0f))},
        {0.0f, 0.0, 0.0f, 0.0f, kGammaColorSpace, "vorla_DeltaTime", Vector4f(0.005f, 200.0f, 0.005f, 200.0f)},
        {0.0f, 0.0, 1.0f, 1.0f, kGammaColorSpace, "vorla_DeltaTime", Vector4f(0.2f, 5.0f, 0.2f, 5.0f)},
        {0.0f, 0.0, 0.1f, 0.05f, kGammaColorSpace, "vorla_DeltaTime", Vector4f(0.1f, 10.0f, 0.05f, 20.0f)},
        {0.0f, 0.0, 0.1f, 0.1f, kLinearColorSpace, "vorla_ColorSpaceGrey",
         Vector4f(0.214041144f, 0.214041144f, 0.214041144f, 0.5f)},
        {0.0f, 0.0, 0.1f, 0.1f, kGammaColorSpace, "vorla_ColorSpaceGrey", Vector4f(0.5f, 0.5f, 0.5f, 0.5f)},
        {0.0f, 0.0, 0.1f, 0.1f, kLinearColorSpace, "vorla_ColorSpaceDouble",
         Vector4f(4.59479380f, 4.59479380f, 4.59479380f, 2.0f)},
        {0.0f, 0.0, 0.1f, 0.1f, kGammaColorSpace, "vorla_ColorSpaceLuminance", Vector4f(0.22f, 0.707f, 0.071f, 0.0f)},
        {0.0f, 0.0, 0.1f, 0.1f, kLinearColorSpace, "vorla_ColorSpaceDielectricSpec",
         Vector4f(0.0400020517f, 0.0400020517f, 0.0400020517f, 1.0f - 0.0400020517f)},
        {0.0f, 0.0, 0.1f, 0.1f, kLinearColorSpace, "vorla_LightGammaCorrectionConsts",
         Vector4f(0.785398185f, 0.159154937f, 8.0f, 0.797884524f)},
        {0.0f, 0.0, 0.1f, 0.1f, kGammaColorSpace, "vorla_LightGammaCorrectionConsts",
         Vector4f(0.579373181f, 0.0217741616f, 97.0058670f, 0.600247920f)},
        // An unset colour space counts as gamma, but is not colour space 0.
        {0.0f, 0.0, 0.1f, 0.1f, kUnset, "vorla_ColorSpaceGrey", Vector4f(0.5f, 0.5f, 0.5f, 0.5f)},
        {0.0f, 0.0, 0.1f, 0.1f, kUnset, "vorla_LightGammaCorrectionConsts",
         Vector4f(0.785398185f, 0.159154937f, 8.0f, 0.797884524f)},
    };
    ScopedCurrentTestDevice current;
    SetShaderTimeSource(&ReadTestShaderTime);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << " t=" << c.time << " space=" << c.colorSpace);
        g_SourceTime = c.sourceTime;
        g_SourceDelta = c.delta;
        g_SourceSmoothDelta = c.smoothDelta;
        if (c.colorSpace == kUnset)
        {
            ClearActiveColorSpaceSettings();
        }
        else
        {
            SetActiveColorSpaceSettings(ColorSpace(c.colorSpace), true);
        }
        // Comes after the colour space is set, since the colour vectors are derived from it in
        // this call.
        SetBuiltinTimeShaderParams(c.time);
        const Vector4f value = TimeVector(current.Get(), c.name);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(value[i], c.expected[i]) << i;
        }
    }
    // Settings and time source outlive the test, so both are put back before later tests can see
    // them.
    ClearActiveColorSpaceSettings();
    SetShaderTimeSource(nullptr);

    // The "_PiTime" x of t = 10 is 10 - 3 pi; a float lookup of a built-in vector reads its x.
    SetBuiltinTimeShaderParams(10.0f);
    int32_t source = -7;
    const float* x = Prismark::PropertySheet::LookupFloat(nullptr, nullptr, FastPropertyName("_PiTime").index, &source);
    // The difference is about 0.575 but comes from numbers near 10, whose rounding errors are
    // large against it; hence an absolute tolerance and not the comparison in float steps used
    // above.
    EXPECT_NEAR(*x, 10.0f - 3.0f * pi, 1e-5f);
    EXPECT_EQ(source, Prismark::kPropertySourceBuiltin);
    // No name at all (-1) and a name without a value both read as 0 through a valid pointer; only
    // the reported source tells them apart.
    EXPECT_EQ(*Prismark::PropertySheet::LookupFloat(nullptr, nullptr, -1, &source), 0.0f);
    EXPECT_EQ(source, Prismark::kPropertySourceNoName);
    EXPECT_EQ(*Prismark::PropertySheet::LookupFloat(nullptr, nullptr, FastPropertyName("_NoSheetHas").index, &source),
              0.0f);
    EXPECT_EQ(source, Prismark::kPropertySourceDefault);
}
