/*
 * Checks curve evaluation through the cached, clamped and uncached paths, and the key edits that
 * must not leave old cached segments in use. Expected values come from hand-computed points, from
 * a double-precision Hermite formula, or from the uncached path at an equivalent time inside the
 * keys. Further cases cover wrapping, stepped keys, degenerate or NaN times, and the repair of
 * keys after reading. Several tests query a curve before editing it on purpose, so that the later
 * query meets a filled cache.
 */
#include "Runtime/Core/Math/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// As a slope this marks a stepped segment; as a time it is an invalid key.
constexpr float kInf = std::numeric_limits<float>::infinity();

// With the default zero slopes, two neighbouring keys are joined by an ease-in, ease-out curve
// rather than a line.
Keyframe Key(float time, float value, float inSlope = 0, float outSlope = 0)
{
    Keyframe k(time, value);
    k.inSlope = inSlope;
    k.outSlope = outSlope;
    return k;
}

// Goes through InsertKey, which refuses a second key at the same time, so tests that need
// coincident keys use Assign instead.
AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys, int pre = kCurveWrapClamp, int post = kCurveWrapClamp)
{
    AnimationCurve curve;
    for (const Keyframe& k : keys)
    {
        curve.InsertKey(k);
    }
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

// Double-precision Hermite reference for one segment.
double Hermite(const Keyframe& a, const Keyframe& b, double t)
{
    // Slopes are per unit of time, so they are multiplied by the segment length below. Infinite
    // slopes are not handled, so stepped segments cannot be checked with this.
    const double dx = double(b.time) - a.time;
    const double s = (t - a.time) / dx;
    return a.value * (2 * s * s * s - 3 * s * s + 1) + dx * a.outSlope * (s * s * s - 2 * s * s + s) +
           dx * b.inSlope * (s * s * s - s * s) + b.value * (3 * s * s - 2 * s * s * s);
}
} // namespace

TEST(AnimationCurve, HermiteSegmentsCachedAndUncached)
{
    const AnimationCurve flat = MakeCurve({Key(0, 0), Key(1, 1)});
    // With flat tangents the value is 3 * s^2 - 2 * s^3; at 0.25 that is 0.1875 - 0.03125 =
    // 0.15625.
    EXPECT_FLOAT_EQ(flat.Evaluate(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(flat.EvaluateClamped(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(flat.EvaluateUncached(0.25f), 0.15625f);

    // Slopes equal to the rise over the segment reduce the Hermite curve to the straight line
    // value = t.
    const AnimationCurve line = MakeCurve({Key(0, 0, 1, 1), Key(1, 1, 1, 1)});
    for (float t : {0.1f, 0.3f, 0.77f})
    {
        EXPECT_NEAR(line.Evaluate(t), t, 1e-6f);
    }

    // Several segments, queried forwards, backwards and at random, against the double reference.
    const AnimationCurve curve =
        MakeCurve({Key(0, 1, 0, 2), Key(0.5f, -1, 3, -1), Key(2, 4, 0.5f, 0.5f), Key(2.5f, 0, -2, 1), Key(4, 2)});
    // Neighbouring queries sometimes share a segment (0.1 and 0.2) and sometimes jump back (3.0 to
    // 0.4), exercising both reuse and replacement of the cached segment.
    const float times[] = {0.1f, 0.2f, 0.6f, 1.9f, 2.1f, 3.9f, 3.0f, 0.4f, 2.2f, 0.05f, 1.0f};
    for (float t : times)
    {
        SCOPED_TRACE(t);
        int l = 0;
        // Finds the last key at or before t. It needs t below the final key time, 4, or l + 1
        // would run past the end.
        while (curve.GetKey(l + 1).time <= t)
        {
            ++l;
        }
        const double expected = Hermite(curve.GetKey(l), curve.GetKey(l + 1), t);
        EXPECT_NEAR(curve.Evaluate(t), expected, 1e-5);
        EXPECT_NEAR(curve.EvaluateClamped(t), expected, 1e-5);
        EXPECT_NEAR(curve.EvaluateUncached(t), expected, 1e-5);
    }
}

TEST(AnimationCurve, OneKeyEmptyAndSteppedKeys)
{
    for (int mode : {kCurveWrapPingPong, kCurveWrapRepeat, kCurveWrapClamp})
    {
        // A single key has no length to wrap over, so its value is expected at any time in each
        // mode.
        const AnimationCurve one = MakeCurve({Key(1, 7)}, mode, mode);
        EXPECT_EQ(one.Evaluate(-3), 7.0f);
        EXPECT_EQ(one.Evaluate(12), 7.0f);
        EXPECT_EQ(one.EvaluateClamped(5), 7.0f);
    }
    const AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(1), 0.0f);
    EXPECT_EQ(empty.EvaluateClamped(1), 0.0f);
    // The range of an empty curve is reversed, so no time lies inside it.
    EXPECT_EQ(empty.GetTimeRange().first, kInf);
    EXPECT_EQ(empty.GetTimeRange().second, -kInf);

    // An infinite outgoing slope holds the left value over the whole segment; the jump to 5
    // happens exactly at the right key.
    const AnimationCurve stepped = MakeCurve({Key(0, 2, 0, kInf), Key(1, 5)});
    for (float t : {0.0f, 0.3f, 0.999f})
    {
        EXPECT_EQ(stepped.Evaluate(t), 2.0f);
        EXPECT_EQ(stepped.EvaluateUncached(t), 2.0f);
    }
    EXPECT_EQ(stepped.Evaluate(1), 5.0f);
    // An infinite incoming slope on the right key steps the segment just as well.
    const AnimationCurve steppedIn = MakeCurve({Key(0, 2), Key(1, 5, kInf, 0)});
    EXPECT_EQ(steppedIn.Evaluate(0.5f), 2.0f);
}

TEST(AnimationCurve, WrapModes)
{
    const Keyframe keys[] = {Key(0, 0, 0, 1), Key(0.7f, 3, -1, 2), Key(2, 1, 1, 0)};

    struct Case
    {
        const char* what;
        int pre, post;
        float t, equivalent;
    };

    // The keys span 0 to 2, so repeating has period 2 and ping-pong period 4. Repeat takes 5.5 to
    // 5.5 - 4 = 1.5 and -0.5 to 1.5; ping-pong mirrors 3 to 4 - 3 = 1 and takes 4.5 to 0.5.
    const Case cases[] = {
        {"repeat at the last key", kCurveWrapClamp, kCurveWrapRepeat, 2, 0},
        {"repeat after", kCurveWrapClamp, kCurveWrapRepeat, 3, 1},
        {"repeat twice after", kCurveWrapClamp, kCurveWrapRepeat, 5.5f, 1.5f},
        {"repeat before", kCurveWrapRepeat, kCurveWrapClamp, -0.5f, 1.5f},
        {"ping-pong after", kCurveWrapClamp, kCurveWrapPingPong, 3, 1},
        {"ping-pong further", kCurveWrapClamp, kCurveWrapPingPong, 4.5f, 0.5f},
        {"ping-pong before", kCurveWrapPingPong, kCurveWrapClamp, -0.5f, 0.5f},
        {"unknown mode repeats", 7, 7, 3, 1},
        {"clamp after", kCurveWrapClamp, kCurveWrapClamp, 9, 2},
        {"clamp before", kCurveWrapClamp, kCurveWrapClamp, -9, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimationCurve curve;
        curve.Assign(keys, 3);
        curve.SetPreInfinity(c.pre);
        curve.SetPostInfinity(c.post);
        // The equivalent time lies within the keys, so the reference value itself does not depend
        // on wrapping.
        const float expected = curve.EvaluateUncached(c.equivalent);
        EXPECT_NEAR(curve.Evaluate(c.t), expected, 1e-5f);
        // At time 2 Evaluate wraps to 0 and gives the first value, 0, while the uncached path
        // gives the last key's 1.
        if (c.t != 2)
        {
            // At exactly the last key the uncached path counts the time as inside the keys.
            EXPECT_NEAR(curve.EvaluateUncached(c.t), expected, 1e-5f);
        }
        // Evaluate again through the (possibly shifted) cache.
        EXPECT_NEAR(curve.Evaluate(c.t), expected, 1e-5f);
    }
}

TEST(AnimationCurve, ClampCacheCoversTheThousandBeforeTheFirstKey)
{
    // Times before 0 must give the first key's 4 whether they are answered from the cache or after
    // a rebuild; times past 1 give 8.
    const AnimationCurve curve = MakeCurve({Key(0, 4), Key(1, 8)});
    EXPECT_EQ(curve.Evaluate(-5), 4.0f);
    EXPECT_EQ(curve.Evaluate(-1004), 4.0f); // cached
    EXPECT_EQ(curve.Evaluate(-2000), 4.0f); // rebuilt
    EXPECT_EQ(curve.EvaluateClamped(-2000), 4.0f);
    EXPECT_EQ(curve.EvaluateClamped(3), 8.0f);
}

TEST(AnimationCurve, CoincidentKeysAndDegenerateRanges)
{
    // Keys closer than 1e-4 evaluate finitely in the cached path.
    const AnimationCurve close = MakeCurve({Key(0, 0), Key(0.00001f, 1), Key(1, 1)});
    // Only finiteness is required here, as the exact value inside so short a segment is not
    // pinned.
    EXPECT_TRUE(std::isfinite(close.Evaluate(0.000005f)));
    EXPECT_TRUE(std::isfinite(close.EvaluateUncached(0.000005f)));

    // All keys at one time with repeating and ping-pong modes: no division by zero.
    AnimationCurve same;
    // Two keys at time 1 make a range of zero length, which a wrap would otherwise use as its
    // period.
    const Keyframe keys[] = {Key(1, 3), Key(1, 5)};
    same.Assign(keys, 2);
    for (int mode : {kCurveWrapRepeat, kCurveWrapPingPong})
    {
        same.SetPreInfinity(mode);
        same.SetPostInfinity(mode);
        // Covers times before, exactly at and after the shared key time.
        for (float t : {-4.0f, 0.5f, 1.0f, 7.0f})
        {
            SCOPED_TRACE(t);
            EXPECT_TRUE(std::isfinite(same.Evaluate(t)));
            EXPECT_TRUE(std::isfinite(same.EvaluateUncached(t)));
        }
    }

    // NaN times stay within the keys.
    const AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1), Key(2, 0)}, kCurveWrapRepeat, kCurveWrapRepeat);
    // NaN compares false with every key time, so a search gets no usable ordering from it. The
    // results are ignored; the calls just have to return.
    curve.Evaluate(std::nanf(""));
    curve.EvaluateClamped(std::nanf(""));
    curve.EvaluateUncached(std::nanf(""));
}

TEST(AnimationCurve, EditingKeys)
{
    AnimationCurve curve = MakeCurve({Key(1, 1), Key(2, 2)});
    // InsertKey returns the new key's index, or -1 with the existing key left untouched when the
    // time is taken.
    EXPECT_EQ(curve.InsertKey(Key(1, 9)), -1);
    EXPECT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(0).value, 1.0f);
    EXPECT_EQ(curve.InsertKey(Key(0, 0)), 0);
    // The keys are now at 0, 1 and 2, so 1.5 lands at index 2 and moves the last one up.
    EXPECT_EQ(curve.InsertKey(Key(1.5f, 0)), 2);
    EXPECT_EQ(curve.InsertKey(Key(3, 0)), 4);
    EXPECT_EQ(curve.GetTimeRange(), std::make_pair(0.0f, 3.0f));

    // Erasing keys behind a cached segment: the stale cache and hint are not used.
    EXPECT_EQ(curve.Evaluate(2.5f), curve.EvaluateUncached(2.5f));
    // The end index is exclusive: keys 2, 3 and 4 (times 1.5, 2 and 3) go, leaving (0, 0) and (1,
    // 1). Time 2.5, just evaluated from a removed segment, must now clamp to 1.
    curve.EraseKeys(2, 5);
    EXPECT_EQ(curve.GetKeyCount(), 2);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
    EXPECT_EQ(curve.Evaluate(2.5f), 1.0f);
    // Indices outside the curve are cut to the valid range, so this empties it.
    curve.EraseKeys(-3, 100);
    EXPECT_EQ(curve.GetKeyCount(), 0);

    // A hint past the end of the keys (as from a cache built before keys were dropped in place).
    AnimationCurve edited = MakeCurve({Key(0, 0), Key(1, 1), Key(2, 2), Key(3, 3)});
    int l = -1, r = -1;
    // The hint 17 exceeds the four keys and must not be used as an index; time 1.5 still resolves
    // to keys 1 and 2.
    edited.FindSegment(17, 1.5f, l, r);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(r, 2);
    // At the last key there is no right neighbour, so both indices name that key.
    edited.FindSegment(-1, 3.0f, l, r);
    EXPECT_EQ(l, 3);
    EXPECT_EQ(r, 3);

    AnimationCurve stretched = MakeCurve({Key(0, 0, 1, 1), Key(1, 1, 1, 1)});
    // Evaluating first also fills the cache, so the comparison after stretching would expose a
    // leftover segment.
    const float before = stretched.Evaluate(0.5f);
    // Times double and slopes halve, so slope times segment length stays 1 and the shape is kept:
    // time 1 now gives what 0.5 gave before.
    stretched.StretchTime(2);
    EXPECT_EQ(stretched.GetKey(1).time, 2.0f);
    EXPECT_EQ(stretched.GetKey(0).outSlope, 0.5f);
    EXPECT_FLOAT_EQ(stretched.Evaluate(1), before);
    stretched.StretchTime(0); // refused: the curve keeps its shape
    EXPECT_EQ(stretched.GetKey(1).time, 2.0f);
    EXPECT_EQ(stretched.GetKey(0).outSlope, 0.5f);
}

TEST(AnimationCurve, VectorAndQuaternionStepping)
{
    AnimationCurveVector3 vector;
    KeyframeTpl<Vector3f> a(0, Vector3f(0, 0, 0)), b(1, Vector3f(1, 1, 1));
    // Stepping is per axis for vectors: x holds its left value 0 while y and z blend to 0.5.
    a.outSlope = Vector3f(kInf, 0, 0);
    vector.InsertKey(a);
    vector.InsertKey(b);
    const Vector3f v = vector.EvaluateClamped(0.5f);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_FLOAT_EQ(v.y, 0.5f);
    EXPECT_FLOAT_EQ(v.z, 0.5f);
    EXPECT_EQ(vector.EvaluateClamped(2).x, 1.0f);

    // Slopes of a quaternion key start with four zeros, w included.
    EXPECT_EQ(KeyframeTpl<Quaternionf>(0, Quaternionf()).inSlope, Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(KeyframeTpl<Quaternionf>().outSlope, Quaternionf(0, 0, 0, 0));
    AnimationCurveQuaternion empty;
    // An empty quaternion curve gives four zeros, which is not a rotation, so callers need at
    // least one key.
    EXPECT_EQ(empty.EvaluateClamped(1), Quaternionf(0, 0, 0, 0));

    AnimationCurveQuaternion rotation;
    KeyframeTpl<Quaternionf> qa(0, Quaternionf(0, 0, 0, 1)), qb(1, Quaternionf(0, 1, 0, 0));
    qa.outSlope = Quaternionf(0, 0, 0, 0);
    qa.inSlope = Quaternionf(0, 0, 0, 0);
    // One infinite component is enough to hold the whole quaternion, unlike the per-axis stepping
    // of vectors.
    qb.inSlope = Quaternionf(0, 0, kInf, 0);
    qb.outSlope = Quaternionf(0, 0, 0, 0);
    rotation.InsertKey(qa);
    rotation.InsertKey(qb);
    EXPECT_EQ(rotation.EvaluateClamped(0.5f), Quaternionf(0, 0, 0, 1)); // all four held
    qb.inSlope = Quaternionf(0, 0, 0, 0);
    // Writing through GetKeys changes a key behind the cache, so InvalidateCache has to follow or
    // the earlier held segment could still answer.
    rotation.GetKeys()[1] = qb;
    rotation.InvalidateCache();
    const Quaternionf blended = rotation.EvaluateClamped(0.5f);
    // With zero slopes both keys weigh 0.5 at the midpoint, giving (0, 0.5, 0, 0.5) with length
    // about 0.707.
    EXPECT_FLOAT_EQ(blended.y, 0.5f); // not normalised
    EXPECT_FLOAT_EQ(blended.w, 0.5f);
}

TEST(AnimationCurve, KeysReadBackAreFiniteAndInTimeOrder)
{
    struct Case
    {
        const char* what;
        std::vector<float> times;
        std::vector<float> expected;
    };

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"in order", {0, 1, 1, 2}, {0, 1, 1, 2}},
        {"out of order, equal times kept in order", {2, 1, 0.5f, 1}, {0.5f, 1, 1, 2}},
        {"not finite", {0, nan, 1, kInf, -kInf}, {0, 1}},
        {"both", {3, nan, 1}, {1, 3}},
        {"none", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimationCurve curve;
        for (size_t i = 0; i < c.times.size(); ++i)
        {
            // The value records the original position, so the order of equal times can be checked
            // after sorting.
            Keyframe key(c.times[i], float(i));
            // Appends directly, since InsertKey would sort the keys and refuse duplicates before
            // the repair could be tested.
            curve.GetKeys().push_back(key);
        }
        curve.RepairKeysAfterRead();
        std::vector<float> times;
        for (int i = 0; i < curve.GetKeyCount(); ++i)
        {
            times.push_back(curve.GetKey(i).time);
        }
        EXPECT_EQ(times, c.expected);
        // Selects the out-of-order case by its data. Its keys at time 1 carry values 1 and 3, and
        // after the key at 0.5 the one with value 1 must come first.
        if (c.times.size() == 4 && c.expected.size() == 4 && c.times[0] == 2)
        {
            EXPECT_EQ(curve.GetKey(1).value, 1.0f) << "the first key at 1 stays before the second";
        }
    }
}
