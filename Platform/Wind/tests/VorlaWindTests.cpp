// VorlaWind's wind object: calm building, transitions that end, the zero first step, plain-data
// copies, the curves over the effective strength, the clocks and the shader vectors' composition.
#include "Platform/Wind/VorlaWind.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
const TreeWindKit& Kit()
{
    return VorlaWind::WindKitEntries();
}

// Zero-filled, as the engine's pools hand records out, then built.
std::unique_ptr<SpeedTreeWindObject> NewWind(const SpeedTreeWindParams* params = nullptr)
{
    auto wind = std::make_unique<SpeedTreeWindObject>();
    std::memset(wind.get(), 0, sizeof(SpeedTreeWindObject));
    Kit().build(*wind);
    if (params != nullptr)
    {
        Kit().setParams(*wind, *params);
    }
    return wind;
}

// Advances in steps of `step` from `time` until the transition ends; answers the time reached.
double Settle(SpeedTreeWindObject& wind, double time, double step)
{
    for (int i = 0; i < 100000 && Kit().inTransition(wind); ++i)
    {
        time += step;
        Kit().advance(wind, true, time);
    }
    return time;
}

Vector4f Vec(const SpeedTreeWindObject& wind, SpeedTreeWindVector which)
{
    return Kit().shaderVectors(wind)[which];
}

void FillCurve(float (&curve)[kWindCurveSamples], float first, float stepBy)
{
    for (int i = 0; i < kWindCurveSamples; ++i)
    {
        curve[i] = first + stepBy * float(i);
    }
}
} // namespace

TEST(VorlaWind, InstallsItselfAsTheEnginesKit)
{
    SetTreeWindKit(nullptr);
    VorlaWind::InstallVorlaWind();
    EXPECT_EQ(GetTreeWindKit(), &Kit());
    SetTreeWindKit(nullptr);
}

TEST(VorlaWind, IsCalmAfterBuildingAndTheFirstAdvanceIsAZeroStep)
{
    SpeedTreeWindParams params = MakeDefaultSpeedTreeWindParams();
    for (auto& row : params.m_sParams.m_afOscillation)
    {
        FillCurve(row, 3.0f, 0.0f);
    }
    auto wind = NewWind(&params);
    EXPECT_FALSE(Kit().inTransition(*wind));
    EXPECT_EQ(Kit().currentStrength(*wind), 0.0f);

    Kit().advance(*wind, true, 250.0);
    for (int i = 0; i < kWindClockCount; ++i)
    {
        EXPECT_EQ(Kit().clockIncrements(*wind)[i], 0.0f) << "clock " << i;
    }
    const Vector4f v = Vec(*wind, kWindVector);
    const Vector3f target = Kit().targetDirection(*wind);
    EXPECT_EQ(Vector3f(v.x, v.y, v.z), target) << "current and target direction agree";
    EXPECT_EQ(v.w, 0.0f);

    Kit().advance(*wind, true, 250.5);
    EXPECT_FLOAT_EQ(Kit().clockIncrements(*wind)[0], 1.5f);
    EXPECT_FALSE(Kit().inTransition(*wind));
}

TEST(VorlaWind, ASetWindIsInTransitionUntilItSettlesOnTheTarget)
{
    auto wind = NewWind();
    Kit().advance(*wind, true, 0.0);
    Kit().setWind(*wind, Vector3f(0.0f, 0.0f, 1.0f), 0.8f);
    EXPECT_TRUE(Kit().inTransition(*wind));
    EXPECT_EQ(Kit().targetDirection(*wind), Vector3f(0.0f, 0.0f, 1.0f));

    // The approach is smooth: strength rises without overshooting, the direction stays a unit vector.
    float previous = 0.0f;
    double time = 0.0;
    for (int i = 0; i < 5; ++i)
    {
        time += 0.05;
        Kit().advance(*wind, true, time);
        const float strength = Kit().currentStrength(*wind);
        EXPECT_GT(strength, previous);
        EXPECT_LT(strength, 0.8f);
        previous = strength;
        const Vector4f v = Vec(*wind, kWindVector);
        EXPECT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1.0f, 1e-5f);
    }
    EXPECT_TRUE(Kit().inTransition(*wind));

    time = Settle(*wind, time, 0.05);
    EXPECT_FALSE(Kit().inTransition(*wind));
    EXPECT_LT(time, 30.0) << "the snap ends the transition";
    EXPECT_EQ(Kit().currentStrength(*wind), 0.8f);
    const Vector4f v = Vec(*wind, kWindVector);
    EXPECT_EQ(Vector3f(v.x, v.y, v.z), Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(v.w, 0.8f);

    // Opposite to the current direction the blend passes through no length and still settles.
    Kit().setWind(*wind, Vector3f(0.0f, 0.0f, -1.0f), 0.0f);
    Settle(*wind, time, 0.05);
    EXPECT_EQ(Kit().targetDirection(*wind), Vector3f(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(Kit().currentStrength(*wind), 0.0f);
}

TEST(VorlaWind, AMemcpyCopyAdvancedInStepWithItsSourceStaysIdentical)
{
    SpeedTreeWindParams params = MakeDefaultSpeedTreeWindParams();
    params.m_sParams.m_fGustFrequency = 3.0f;
    for (auto& row : params.m_sParams.m_afOscillation)
    {
        FillCurve(row, 0.5f, 0.25f);
    }
    auto source = NewWind(&params);
    Kit().setWind(*source, Vector3f(0.6f, 0.0f, 0.8f), 0.5f);
    double time = 0.0;
    for (int i = 0; i < 20; ++i)
    {
        Kit().advance(*source, true, time += 0.1);
    }
    auto copy = std::make_unique<SpeedTreeWindObject>();
    std::memcpy(copy.get(), source.get(), sizeof(SpeedTreeWindObject));

    bool gusted = false;
    for (int i = 0; i < 300; ++i)
    {
        time += 0.1;
        if (i == 150)
        {
            Kit().setWind(*source, Vector3f(0.0f, 1.0f, 0.0f), 0.9f);
            Kit().setWind(*copy, Vector3f(0.0f, 1.0f, 0.0f), 0.9f);
        }
        Kit().advance(*source, true, time);
        Kit().advance(*copy, true, time);
        ASSERT_EQ(
            std::memcmp(Kit().shaderVectors(*source), Kit().shaderVectors(*copy), sizeof(Vector4f) * kWindVectorCount),
            0)
            << "step " << i;
        ASSERT_EQ(
            std::memcmp(Kit().clockIncrements(*source), Kit().clockIncrements(*copy), sizeof(float) * kWindClockCount),
            0);
        gusted |= Vec(*source, kWindVector).w != std::fmin(Kit().currentStrength(*source), 1.0f);
    }
    EXPECT_TRUE(gusted) << "the gusts ran, and ran alike in both";
}

TEST(VorlaWind, CurvesAreSampledAtTheEffectiveStrength)
{
    float curve[kWindCurveSamples];
    FillCurve(curve, 10.0f, 1.0f); // X_i = 10 + i

    struct Case
    {
        float strength;
        float expected;
    };

    const Case cases[] = {
        {0.0f, 10.0f}, {1.0f, 19.0f}, {0.5f, 14.5f}, {2.0f, 19.0f}, {-1.0f, 10.0f}, {NAN, 10.0f}, {0.99f, 18.91f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.strength);
        EXPECT_NEAR(SampleWindCurve(curve, c.strength), c.expected, 1e-4f);
    }
}

TEST(VorlaWind, AtFullStrengthEveryCurveGivesItsLastValueAndTheVectorsFollowTheBlock)
{
    SpeedTreeWindParams p = MakeDefaultSpeedTreeWindParams();
    SpeedTreeWindSParams& s = p.m_sParams;
    // Every curve ramps to a value of its own at _9.
    FillCurve(s.m_afGlobalDistance, 0.0f, 1.0f);                      // 9
    FillCurve(s.m_afGlobalDirectionAdherence, 0.0f, 2.0f);            // 18
    FillCurve(s.BranchLevel1.m_afDistance, 0.0f, 3.0f);               // 27
    FillCurve(s.BranchLevel2.m_afDistance, 0.0f, 4.0f);               // 36
    FillCurve(s.BranchLevel1.m_afWhip, 0.0f, 5.0f);                   // 45
    FillCurve(s.BranchLevel2.m_afWhip, 0.0f, 6.0f);                   // 54
    FillCurve(s.BranchLevel1.m_afDirectionAdherence, 0.0f, 7.0f);     // 63
    FillCurve(s.BranchLevel2.m_afDirectionAdherence, 0.0f, 8.0f);     // 72
    FillCurve(s.LeafGroup1.m_afRippleDistance, 1.0f, 1.0f);           // 10
    FillCurve(s.LeafGroup1.m_afTumbleFlip, 2.0f, 1.0f);               // 11
    FillCurve(s.LeafGroup1.m_afTumbleTwist, 3.0f, 1.0f);              // 12
    FillCurve(s.LeafGroup1.m_afTumbleDirectionAdherence, 4.0f, 1.0f); // 13
    FillCurve(s.LeafGroup1.m_afTwitchThrow, 5.0f, 1.0f);              // 14
    FillCurve(s.LeafGroup2.m_afRippleDistance, 6.0f, 1.0f);           // 15
    FillCurve(s.LeafGroup2.m_afTumbleFlip, 7.0f, 1.0f);               // 16
    FillCurve(s.LeafGroup2.m_afTumbleTwist, 8.0f, 1.0f);              // 17
    FillCurve(s.LeafGroup2.m_afTumbleDirectionAdherence, 9.0f, 1.0f); // 18
    FillCurve(s.LeafGroup2.m_afTwitchThrow, 10.0f, 1.0f);             // 19
    FillCurve(s.m_afFrondRippleDistance, 11.0f, 1.0f);                // 20
    // Clock R runs at R + 1 at full strength; row 8 stays below the twitch threshold.
    for (int row = 0; row < kWindOscillationRows; ++row)
    {
        FillCurve(s.m_afOscillation[row], 0.0f, float(row + 1) / 9.0f);
    }
    FillCurve(s.m_afOscillation[8], 0.0f, 0.0f);
    s.m_fGlobalHeight = 0.0f;
    s.m_fAnchorOffset = 0.0f;
    s.m_fAnchorDistanceScale = 2.0f;
    p.BranchWindAnchor[0] = 0.0f;
    p.BranchWindAnchor[1] = 4.0f;
    p.BranchWindAnchor[2] = 0.0f;
    p.m_fMaxBranchLevel1Length = 1.5f;
    p.m_abOptions[kWindBranchDirectional1] = 7; // any non-zero byte sets a flag

    auto wind = NewWind(&p);
    Kit().advance(*wind, true, 0.0);
    Kit().setWind(*wind, Vector3f(1.0f, 0.0f, 0.0f), 1.0f);
    double time = Settle(*wind, 0.0, 0.25);
    Kit().advance(*wind, true, time + 0.5);

    float clocks[kWindClockCount];
    std::memcpy(clocks, VorlaWind::AccumulatedClocks(*wind), sizeof(clocks));
    for (int i = 0; i < kWindClockCount; ++i)
    {
        EXPECT_NEAR(Kit().clockIncrements(*wind)[i], i == 8 ? 0.0f : 0.5f * float(i + 1), 1e-5f) << "clock " << i;
    }
    // Anchor: (0, 4, 0) + (1, 0, 0) * 1.5 * 2 = (3, 4, 0), length 5.
    const Vector4f expected[kWindVectorCount] = {
        {1.0f, 0.0f, 0.0f, 1.0f},
        {clocks[0], 9.0f, 1.0f, 2.0f},
        {clocks[1], 27.0f, clocks[2], 36.0f},
        {0.75f, 0.3f, 0.75f, 0.3f},
        {45.0f, 54.0f, 0.0f, 0.0f},
        {0.6f, 0.8f, 0.0f, 5.0f},
        {18.0f, 63.0f * 1.5f, 72.0f, 0.0f},
        {0.3f, 0.3f, 0.0f, 0.0f},
        {clocks[3], 10.0f, 1.0f, 0.0f},
        {clocks[4], 11.0f, 12.0f, 13.0f},
        {14.0f, 10.0f * 20.0f / 6.0f, clocks[5], 0.0f},
        {clocks[6], 15.0f, 1.0f, 0.0f},
        {clocks[7], 16.0f, 17.0f, 18.0f},
        {19.0f, 0.0f, clocks[8], 0.0f},
        {clocks[9], 20.0f, 10.0f, 1.0f},
    };
    for (int i = 0; i < kWindVectorCount; ++i)
    {
        SCOPED_TRACE(i);
        const Vector4f v = Vec(*wind, SpeedTreeWindVector(i));
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(v[c], expected[i][c], 1e-4f) << "component " << c;
        }
    }
    EXPECT_GT(clocks[9], 0.0f);
}

TEST(VorlaWind, TheGlobalHeightAndAnchorHaveTheirOwnZeroCases)
{
    SpeedTreeWindParams p = MakeDefaultSpeedTreeWindParams(); // height 50, no anchor
    auto wind = NewWind(&p);
    Kit().advance(*wind, true, 0.0);
    EXPECT_FLOAT_EQ(Vec(*wind, kWindGlobal).z, 1.0f / 50.0f);
    const Vector4f anchor = Vec(*wind, kWindBranchAnchor);
    EXPECT_EQ(anchor.x, 0.0f);
    EXPECT_EQ(anchor.y, 0.0f);
    EXPECT_EQ(anchor.z, 0.0f);
    EXPECT_EQ(anchor.w, 0.0f);
    // No oscillation: both twitch sharpness terms are 0 rather than a division by zero.
    EXPECT_EQ(Vec(*wind, kWindLeaf1Twitch).y, 0.0f);
    EXPECT_EQ(Vec(*wind, kWindLeaf2Twitch).y, 0.0f);
}

TEST(VorlaWind, ADisabledAdvanceHoldsTheWindAndItsClocks)
{
    SpeedTreeWindParams p = MakeDefaultSpeedTreeWindParams();
    FillCurve(p.m_sParams.m_afOscillation[0], 1.0f, 0.0f);
    auto wind = NewWind(&p);
    Kit().advance(*wind, true, 0.0);
    Kit().setWind(*wind, Vector3f(0.0f, 1.0f, 0.0f), 0.5f);
    Kit().advance(*wind, false, 1.0);
    EXPECT_EQ(Kit().currentStrength(*wind), 0.0f);
    EXPECT_EQ(Kit().clockIncrements(*wind)[0], 0.0f);
    Kit().advance(*wind, true, 1.5);
    EXPECT_FLOAT_EQ(Kit().clockIncrements(*wind)[0], 0.5f) << "the step counts from the disabled advance";
    EXPECT_GT(Kit().currentStrength(*wind), 0.0f);
}
