/*
 * Checks the curve code of the particle system against closed forms, hand-computed values and
 * numeric integration. Small helpers build curves and set states, and most tests walk a table of
 * cases or compare a fast form with a slower reference. The quick form takes up to three keys, the
 * poly form takes more segments, and the general evaluator is the yardstick for both. The integral
 * tests work on copies, since integrating changes a curve form in place.
 */
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Hands the keys over in the order given, without sorting or checking them. The read repair test
// depends on this, as it passes shuffled and non-finite times through here.
AnimationCurve CurveOf(std::vector<Keyframe> keys)
{
    AnimationCurve curve;
    curve.Assign(keys.data(), int(keys.size()));
    return curve;
}

// Slopes default to zero, so a key made from time and value alone is flat on both sides, and two
// such keys of equal value give a constant.
Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// Goes through the edit accessors and setters only. Tests then ask IsOptimized on the result
// without calling BuildQuickCurves themselves, so they also cover that the quick forms are current
// after these calls.
MinMaxCurve CurveState(const AnimationCurve& maxCurve, const AnimationCurve& minCurve, int16_t state, float scalar)
{
    MinMaxCurve curve;
    curve.EditMaxCurve() = maxCurve;
    curve.EditMinCurve() = minCurve;
    curve.SetState(state);
    curve.SetScalar(scalar);
    return curve;
}

// The integral of f over [0, t] by Simpson's rule.
template <class F>
double Integrate(F f, double t, int steps = 2000)
{
    // Simpson's rule pairs the intervals, so steps has to be even; the callers use 2000 and 200.
    const double h = t / steps;
    double sum = f(0.0) + f(t);
    for (int i = 1; i < steps; ++i)
    {
        // Inner points weigh 4 at odd and 2 at even indices, while the two ends, already in the
        // sum, weigh 1.
        sum += f(i * h) * (i % 2 == 1 ? 4.0 : 2.0);
    }
    return sum * h / 3.0;
}
} // namespace

TEST(ParticleRandom, SeedsAndDrawsAsTheXorshiftGenerator)
{
    // Each state word is the previous one times 1812433253 plus 1, modulo 2^32: seed 0 gives 0, 1,
    // 1812433254 and 1900727103.
    ParticleRandom random(0);
    EXPECT_EQ(random.GetState().x, 0u);
    EXPECT_EQ(random.GetState().y, 1u);
    EXPECT_EQ(random.GetState().z, 1812433254u);
    EXPECT_EQ(random.GetState().w, 1900727103u);

    const uint32_t w0 = 1900727103u;
    // With x = 0 the shifted x term vanishes, so the first draw is just w ^ (w >> 19). Its low 23
    // bits over 8388607 make the float.
    EXPECT_EQ(ParticleRandomValue(0, 0), float((w0 ^ (w0 >> 19)) & 0x7FFFFFu) / 8388607.0f);
    // All 23 low bits set gives exactly 1, so the range includes both ends. The next check sets
    // only the bits above them, which are ignored, and gives 0.
    EXPECT_FLOAT_EQ(ParticleRandom::ToParticleFloat(0x7FFFFFu), 1.0f);
    EXPECT_EQ(ParticleRandom::ToParticleFloat(0xFF800000u), 0.0f);

    // The offset is added to the seed modulo 2^32; the closed form of the first draw holds for any
    // seed and offset.
    for (uint32_t seed : {0u, 7u, 0xFFFFFFF0u, 123456789u})
    {
        const uint32_t offset = 0x591BC05Cu;
        // Unsigned addition wraps: seed 0xFFFFFFF0 plus the offset is 0x591BC04C.
        const uint32_t x0 = seed + offset;
        const uint32_t t = x0 ^ (x0 << 11);
        // Three seeding steps folded into one: the factor is 1812433253 cubed and the constant is
        // its square plus itself plus 1, both modulo 2^32.
        const uint32_t w = x0 * 1790253981u + 1900727103u;
        const uint32_t expected = w ^ (w >> 19) ^ t ^ (t >> 8);
        EXPECT_EQ(ParticleRandomBits(seed, offset), expected);
        // The byte is bits 15 to 22 of the draw, the top eight of the 23 bits that the float form
        // uses.
        EXPECT_EQ(ParticleRandomByte(seed, offset), (expected >> 15) & 0xFFu);
    }
}

TEST(MinMaxCurve, EvaluatesEveryStateAndBuildsTheQuickForms)
{
    struct Case
    {
        const char* what;
        MinMaxCurve curve;
        float t;
        float r;
        float expected;
    };

    // Slopes of 1 at both keys make the value equal to the time, so the expected results can be
    // read off t.
    const AnimationCurve ramp = CurveOf({Key(0, 0, 1, 1), Key(1, 1, 1, 1)});
    const AnimationCurve two = CurveOf({Key(0, 2), Key(1, 2)});
    // The two keys differ on purpose: at t = 0.5 this curve is at 6, but the two-constants case
    // with r = 1 expects 5 * 2 = 10, which shows that this state reads the first key and not the
    // time.
    const AnimationCurve five = CurveOf({Key(0, 5), Key(1, 7)});
    // r runs from the minimum curve at 0 to the maximum curve at 1. For the blend at t = 0.5, r =
    // 0.25 gives 0.75 * 2 + 0.25 * 0.5 = 1.625. State 9 is none of the named ones and evaluates as
    // a single curve, 0.25 * 2 = 0.5.
    const Case cases[] = {
        {"default at 0", MinMaxCurve(), 0.0f, 0.0f, 1.0f},
        {"default at 1 with r 1", MinMaxCurve(), 1.0f, 1.0f, 1.0f},
        {"two constants, r 0", CurveState(five, two, kMinMaxTwoScalars, 2.0f), 0.5f, 0.0f, 4.0f},
        {"two constants, r 1", CurveState(five, two, kMinMaxTwoScalars, 2.0f), 0.5f, 1.0f, 10.0f},
        {"curve ignores r", CurveState(ramp, two, kMinMaxCurve, 3.0f), 0.5f, 0.0f, 1.5f},
        {"two curves blend", CurveState(ramp, two, kMinMaxTwoCurves, 1.0f), 0.5f, 0.25f, 0.75f * 2.0f + 0.25f * 0.5f},
        {"two constants of empty curves", CurveState(AnimationCurve(), AnimationCurve(), kMinMaxTwoScalars, 2.0f), 0.0f,
         0.5f, 0.0f},
        {"unknown state as a curve", CurveState(ramp, two, 9, 2.0f), 0.25f, 0.0f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(c.curve.Evaluate(c.t, c.r), c.expected);
    }

    const MinMaxCurve constant;
    const MinMaxCurveRange range = constant.GetRange();
    EXPECT_EQ(range.low, 1.0f);
    EXPECT_EQ(range.high, 1.0f);

    // A default curve starts with the quick forms and flag that a rebuild gives.
    const MinMaxCurve built;
    MinMaxCurve rebuilt;
    // This call does the rebuild that the two comparisons below look at, so it has to come first.
    EXPECT_EQ(rebuilt.BuildQuickCurves(), built.IsOptimized());
    // Compares bytes, so the coefficients must be identical and not merely close.
    EXPECT_EQ(std::memcmp(&built.GetQuickMax(), &rebuilt.GetQuickMax(), sizeof(QuickCurve)), 0);
    EXPECT_EQ(std::memcmp(&built.GetQuickMin(), &rebuilt.GetQuickMin(), sizeof(QuickCurve)), 0);
}

TEST(QuickCurve, QualifiesCurvesOfUpToThreeKeysSpanningZeroToOne)
{
    struct Case
    {
        const char* what;
        std::vector<Keyframe> keys;
        bool qualifies;
        float split;
    };

    // The ends of the range have a tolerance: a first key at 0.00005 still counts as 0, one at
    // 0.001 does not. A single key may lie anywhere because it describes a constant.
    const Case cases[] = {
        {"no key", {}, true, 1.0f},
        {"one key anywhere", {Key(0.5f, 3)}, true, 1.0f},
        {"two keys", {Key(0, 1), Key(1, 2)}, true, 1.0f},
        {"three keys", {Key(0, 1), Key(0.3f, 2), Key(1, 0)}, true, 0.3f},
        {"first key at 0.00005", {Key(0.00005f, 1), Key(1, 2)}, true, 1.0f},
        {"first key at 0.001", {Key(0.001f, 1), Key(1, 2)}, false, 0.0f},
        {"last key short of 1", {Key(0, 1), Key(0.9f, 2)}, false, 0.0f},
        {"four keys", {Key(0, 1), Key(0.2f, 2), Key(0.6f, 0), Key(1, 1)}, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QuickCurve quick;
        // A refused curve is expected to read 0 here afterwards, so Build may not leave a split
        // time behind when it returns false.
        quick.splitTime = 0.0f;
        EXPECT_EQ(quick.Build(CurveOf(c.keys), 1.0f), c.qualifies);
        EXPECT_FLOAT_EQ(quick.splitTime, c.split);
    }

    // A two-key curve at t = 1 stays in segment 0 at x = 1.
    QuickCurve quick;
    ASSERT_TRUE(quick.Build(CurveOf({Key(0, 0, 0, 3), Key(1, 1, 0, 0)}), 2.0f));
    // A large value planted in the second segment would show up if Evaluate chose that segment at
    // the split time 1. The expected 2 is the last key's value 1 times the scalar 2.
    quick.segments[1][3] = 1000.0f;
    EXPECT_FLOAT_EQ(quick.Evaluate(1.0f), 2.0f);
}

TEST(QuickCurve, MatchesTheGeneralEvaluationTimesTheScalar)
{
    // The middle key has different slopes on its two sides, so a segment built from the wrong one
    // would miss the reference.
    const AnimationCurve curve = CurveOf({Key(0, 1, 0, 2), Key(0.4f, 3, -1, 0.5f), Key(1, -2, 4, 0)});
    const MinMaxCurve minMax = CurveState(curve, curve, kMinMaxCurve, 1.5f);
    // Without this the loop could compare the general evaluator with itself.
    ASSERT_TRUE(minMax.IsOptimized());
    for (float t = 0.0f; t <= 1.0f; t += 0.05f)
    {
        SCOPED_TRACE(t);
        EXPECT_NEAR(minMax.Evaluate(t, 0.3f), curve.Evaluate(t) * 1.5f, 1e-4f);
    }
    // Four keys cannot be optimized; the general evaluator serves.
    const AnimationCurve four = CurveOf({Key(0, 0), Key(0.25f, 1), Key(0.75f, -1), Key(1, 0)});
    // The minimum curve alone would qualify; one curve with four keys is enough to make the pair
    // unoptimized.
    const MinMaxCurve slow = CurveState(four, curve, kMinMaxTwoCurves, 2.0f);
    EXPECT_FALSE(slow.IsOptimized());
    // r = 1 selects the maximum curve, whose key at 0.25 has value 1, times the scalar 2.
    EXPECT_FLOAT_EQ(slow.Evaluate(0.25f, 1.0f), 2.0f);
}

TEST(PolyCurve, AddsConstantSegmentsOutsideTheKeys)
{
    const AnimationCurve curve = CurveOf({Key(0.2f, 1), Key(0.8f, 3)});
    // One segment runs between the keys, and a constant one is added before 0.2 and after 0.8.
    EXPECT_EQ(PolyCurve::SegmentsNeeded(curve), 3);
    PolyCurve poly;
    poly.Build(curve, 2.0f);
    ASSERT_EQ(poly.segmentCount, 3);
    EXPECT_FLOAT_EQ(poly.endTimes[0], 0.2f);
    EXPECT_FLOAT_EQ(poly.endTimes[1], 0.8f);
    // The last segment ends a little past 1, so t = 1 still falls inside it.
    EXPECT_FLOAT_EQ(poly.endTimes[2], 1.01f);
    EXPECT_FLOAT_EQ(poly.Evaluate(0.1f), 2.0f);
    EXPECT_NEAR(poly.Evaluate(0.5f), curve.Evaluate(0.5f) * 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(poly.Evaluate(1.0f), 6.0f);

    std::vector<Keyframe> nine;
    for (int i = 0; i < 9; ++i)
    {
        // Nine keys from 0 to 1 need only the eight segments between them.
        nine.push_back(Key(float(i) / 8.0f, float(i % 3)));
    }
    EXPECT_EQ(PolyCurve::SegmentsNeeded(CurveOf(nine)), 8);
    EXPECT_TRUE(PolyCurve::Fits(CurveOf(nine)));
    // Moving the last key below 1 calls for a trailing constant segment. That makes nine, one more
    // than fits.
    nine.back().time = 0.99f;
    EXPECT_FALSE(PolyCurve::Fits(CurveOf(nine)));
    EXPECT_TRUE(PolyCurve::Fits(AnimationCurve()));
}

TEST(CurveIntegration, QuickAndPolyFormsMatchNumericIntegrals)
{
    const AnimationCurve quickShape = CurveOf({Key(0, 1, 0, 2), Key(0.4f, 3, -1, 0.5f), Key(1, -2, 4, 0)});
    const AnimationCurve polyShape = CurveOf({Key(0.1f, 1, 0, 1), Key(0.5f, -1, 2, 2), Key(0.7f, 2, 0, 0)});
    QuickCurve quick;
    ASSERT_TRUE(quick.Build(quickShape, 2.0f));
    PolyCurve poly;
    poly.Build(polyShape, 2.0f);
    // Integration replaces the coefficients, so the plain forms are kept for the numeric
    // reference. An integrated copy must be read with the evaluator that matches it.
    QuickCurve quickOnce = quick;
    quickOnce.Integrate();
    QuickCurve quickTwice = quick;
    quickTwice.DoubleIntegrate();
    PolyCurve polyOnce = poly;
    polyOnce.Integrate();
    PolyCurve polyTwice = poly;
    polyTwice.DoubleIntegrate();
    auto quickValue = [&](double t)
    {
        return double(quick.Evaluate(float(t)));
    };
    auto polyValue = [&](double t)
    {
        return double(poly.Evaluate(float(t)));
    };
    // The times include the quick curve's split at 0.4 and the end at 1, where picking the wrong
    // segment would show.
    for (double t : {0.05, 0.3, 0.4, 0.55, 0.9, 1.0})
    {
        SCOPED_TRACE(t);
        EXPECT_NEAR(quickOnce.EvaluateIntegral(float(t)), Integrate(quickValue, t), 1e-3);
        EXPECT_NEAR(polyOnce.EvaluateIntegral(float(t)), Integrate(polyValue, t), 1e-3);
        auto quickIntegral = [&](double s)
        {
            // Nested integration multiplies the steps: 200 by 200 is about 40,000 evaluations for
            // each time, where 2000 by 2000 would be four million.
            return Integrate(quickValue, s, 200);
        };
        auto polyIntegral = [&](double s)
        {
            return Integrate(polyValue, s, 200);
        };
        EXPECT_NEAR(quickTwice.EvaluateDoubleIntegral(float(t)), Integrate(quickIntegral, t, 200), 1e-3);
        EXPECT_NEAR(polyTwice.EvaluateDoubleIntegral(float(t)), Integrate(polyIntegral, t, 200), 1e-3);
    }
    // 1.5 lies beyond the last end time, so no segment holds it, and both evaluators then return
    // exactly 1.
    EXPECT_EQ(polyOnce.EvaluateIntegral(1.5f), 1.0f);
    EXPECT_EQ(polyTwice.EvaluateDoubleIntegral(1.5f), 1.0f);
}

TEST(MinMaxCurve, RangesTakeTheExtremesInsideSegments)
{
    // A bump between two zero keys: its top lies inside the segment, not at a key.
    const AnimationCurve bump = CurveOf({Key(0, 0, 4, 4), Key(1, 0, -4, -4)});
    const AnimationCurve dip = CurveOf({Key(0, -1), Key(1, -1)});
    const MinMaxCurve curve = CurveState(bump, dip, kMinMaxTwoCurves, 2.0f);
    // The bump is 4t - 4t^2. Looking at its keys alone would give a high of 0 instead of 1 * 2 =
    // 2, and the low is the flat -1 times 2.
    const MinMaxCurveRange range = curve.GetRange();
    EXPECT_NEAR(range.high, 2.0f, 1e-5f); // the bump peaks at 1 at t = 0.5
    EXPECT_NEAR(range.unscaledHigh, 1.0f, 1e-5f);
    EXPECT_NEAR(range.low, -2.0f, 1e-5f);

    // The integral of a curve that crosses zero is largest where the curve crosses, not at the end.
    const AnimationCurve falling = CurveOf({Key(0, 1, -2, -2), Key(1, -1, -2, -2)});
    // The curve is 1 - 2t and its integral t - t^2, which is 0 at both ends and 0.25 at t = 0.5.
    const MinMaxCurve integrated = CurveState(falling, falling, kMinMaxCurve, 1.0f);
    float low = 0.0f;
    float high = 0.0f;
    integrated.GetIntegratedRange(low, high);
    EXPECT_NEAR(high, 0.25f, 1e-4f);
    EXPECT_NEAR(low, 0.0f, 1e-4f);
    // The same through the poly forms (a curve the quick form refuses).
    MinMaxCurve fourKeys =
        CurveState(CurveOf({Key(0, 1, -2, -2), Key(0.25f, 0.5f, -2, -2), Key(0.5f, 0, -2, -2), Key(1, -1, -2, -2)}),
                   falling, kMinMaxCurve, 1.0f);
    ASSERT_FALSE(fourKeys.IsOptimized());
    fourKeys.GetIntegratedRange(low, high);
    EXPECT_NEAR(high, 0.25f, 1e-4f);

    // Doubly integrated, sampled at 20 times: a constant 2 gives t^2, at most 1.
    MinMaxCurve constant = CurveState(CurveOf({Key(0, 1), Key(1, 1)}), dip, kMinMaxCurve, 2.0f);
    // The single-curve state leaves the minimum curve out; had the dip at -1 been used, the low
    // would be negative.
    constant.GetDoubleIntegratedRange(low, high);
    EXPECT_EQ(low, 0.0f);
    EXPECT_NEAR(high, 1.0f, 1e-5f);
}

TEST(SolveCubic, FindsTheRealRootsOfEachDegree)
{
    struct Case
    {
        const char* what;
        float a, b, c, d;
        std::vector<float> roots;
    };

    // The first row is (x - 1)(x - 2)(x - 3). A leading coefficient of 0.00001 is treated as zero,
    // and so is a quadratic one of 0.000001, which leaves 2x - 1 = 0 with the root 0.5.
    const Case cases[] = {
        {"three roots", 1, -6, 11, -6, {1, 2, 3}},  {"one real root", 1, 0, 1, -2, {1}},
        {"scaled cubic", 2, -2, -8, 8, {-2, 1, 2}}, {"quadratic below the cubic limit", 0.00001f, 1, -3, 2, {1, 2}},
        {"linear", 0, 0.000001f, 2, -1, {0.5f}},    {"constant", 0, 0, 0, 1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        float roots[3];
        const int count = SolveCubic(c.a, c.b, c.c, c.d, roots);
        std::vector<float> found(roots, roots + count);
        // The solver's order is not part of the check. Sorting also puts near-equal roots side by
        // side, which the merging by unique needs.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end(), [](float x, float y) { return std::fabs(x - y) < 1e-3f; }),
                    found.end());
        // Stops the test on a mismatch, since the loop below indexes both lists by the same count.
        ASSERT_EQ(found.size(), c.roots.size());
        for (size_t i = 0; i < found.size(); ++i)
        {
            EXPECT_NEAR(found[i], c.roots[i], 2e-3f);
        }
    }
}

TEST(SpeedRangeRemap, MapsTheRangeOntoZeroToOne)
{
    const SpeedRemap remap = SpeedRangeRemap(2.0f, 6.0f);
    // Together the two equations fix the scale at 1 / (6 - 2) = 0.25 and the offset at -0.5.
    EXPECT_FLOAT_EQ(2.0f * remap.scale + remap.offset, 0.0f);
    EXPECT_FLOAT_EQ(6.0f * remap.scale + remap.offset, 1.0f);
    EXPECT_EQ(remap.one, 1.0f);
}

TEST(AnimationCurveRecord, ReadRepairDropsNonFiniteTimesAndSortsKeys)
{
    AnimationCurve curve = CurveOf({Key(0.7f, 3), Key(NAN, 9), Key(0.1f, 1), Key(INFINITY, 8), Key(0.4f, 2)});
    // NaN compares false with any time, so keys holding it have to go before sorting can give a
    // defined order. The finite times 0.1, 0.4 and 0.7 remain, with values 1, 2 and 3.
    curve.RepairKeysAfterRead();
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(0).value, 1.0f);
    EXPECT_EQ(curve.GetKey(1).value, 2.0f);
    EXPECT_EQ(curve.GetKey(2).value, 3.0f);
}
