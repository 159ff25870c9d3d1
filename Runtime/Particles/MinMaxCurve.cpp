/*
 * Turns animation curves into cubic segments with the scalar multiplied in, and evaluates,
 * integrates and bounds them. A form is built first, then Integrate or DoubleIntegrate rewrites
 * its coefficients in place, after which only the matching evaluator gives meaningful results; the
 * range functions therefore integrate a copy and keep the original for finding zeros. MinMaxCurve
 * uses its stored quick curves when both could be built, and otherwise falls back to key
 * evaluation or to temporary poly curves. The root solvers at the end supply the places where an
 * integral can turn.
 */
#include "Runtime/Particles/MinMaxCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kPolyCurveEnd = 1.01f;

// The Hermite cubic (c0..c3) of the segment between keys i and i + 1, in the time since key i.
void SegmentCoefficients(const AnimationCurve& curve, int i, float out[4])
{
    // Key i + 1 has to exist. The coefficients come highest power first, the order Cubic expects.
    AnimationCurve::Cache cache;
    curve.BuildSegmentCache(cache, i, i + 1, 0.0f);
    for (int k = 0; k < 4; ++k)
    {
        out[k] = cache.coeff[k];
    }
}

float Cubic(const float c[4], float x)
{
    return ((c[0] * x + c[1]) * x + c[2]) * x + c[3];
}

void ScaleSegment(float c[4], float scale)
{
    for (int k = 0; k < 4; ++k)
    {
        c[k] *= scale;
    }
}

// Divides each coefficient by its power plus one but leaves out the extra factor x, so the
// integral is x * Cubic(c, x). For 2x, c2 goes from 2 to 1 and the result is x * x. A second call
// would divide again.
void IntegrateSegment(float c[4])
{
    c[0] /= 4.0f;
    c[1] /= 3.0f;
    c[2] /= 2.0f;
}

// The divisors are 4 * 5, 3 * 4, 2 * 3 and 1 * 2, with x * x left for the evaluator. It expects
// the original coefficients, not those IntegrateSegment has changed: a constant 1 becomes 0.5, and
// at x = 1 the double integral is 0.5.
void DoubleIntegrateSegment(float c[4])
{
    c[0] /= 20.0f;
    c[1] /= 12.0f;
    c[2] /= 6.0f;
    c[3] /= 2.0f;
}

// The integral of an unintegrated segment over [0, length].
float SegmentIntegral(const float c[4], float length)
{
    return length * (c[3] + length * (c[2] / 2.0f + length * (c[1] / 3.0f + length * c[0] / 4.0f)));
}

// Widens a range that may already hold values. Starting from (+inf, -inf), the first value becomes
// both ends.
void Include(float value, float& low, float& high)
{
    low = std::min(low, value);
    high = std::max(high, value);
}

// Callers make sure that a is not near zero. A double root is written twice and still answers 2.
int SolveQuadratic(float a, float b, float c, float roots[2])
{
    const float discriminant = b * b - 4.0f * a * c;
    // Written as a negation so that a NaN discriminant also answers no roots.
    if (!(discriminant >= 0.0f))
    {
        return 0;
    }
    const float root = std::sqrt(discriminant);
    roots[0] = (-b + root) / (2.0f * a);
    roots[1] = (-b - root) / (2.0f * a);
    return 2;
}

// Integral extremes of one segment: where its own cubic is zero inside [0, length].
template <class Integral>
void IncludeSegmentExtremes(const float c[4], float start, float length, Integral integral, float& low, float& high)
{
    // The integral's slope is the curve itself, so c must be the unintegrated segment while the
    // callable evaluates an integrated copy in curve time. The segment's start needs no sample: it
    // is the previous segment's end, or time 0, where the integral is 0.
    float roots[3];
    const int count = SolveCubic(c[0], c[1], c[2], c[3], roots);
    for (int i = 0; i < count; ++i)
    {
        // The last poly segment runs on to 1.01, so a zero past time 1 is dropped here.
        if (roots[i] >= 0.0f && roots[i] <= length && start + roots[i] <= 1.0f)
        {
            Include(integral(start + roots[i]), low, high);
        }
    }
    // The end counts even without a zero inside, as for a curve that stays positive and whose
    // integral keeps rising.
    Include(integral(std::min(start + length, 1.0f)), low, high);
}

void IncludeQuickIntegralRange(const QuickCurve& curve, float& low, float& high)
{
    QuickCurve integrated = curve;
    integrated.Integrate();
    auto integral = [&](float t)
    {
        return integrated.EvaluateIntegral(t);
    };
    // For a two-key curve the split is 1, which leaves the second segment with length 0 and no
    // more than time 1 to add.
    const float split = std::clamp(curve.splitTime, 0.0f, 1.0f);
    IncludeSegmentExtremes(curve.segments[0], 0.0f, split, integral, low, high);
    IncludeSegmentExtremes(curve.segments[1], split, 1.0f - split, integral, low, high);
}

void IncludePolyIntegralRange(const PolyCurve& curve, float& low, float& high)
{
    PolyCurve integrated = curve;
    integrated.Integrate();
    auto integral = [&](float t)
    {
        return integrated.EvaluateIntegral(t);
    };
    for (int i = 0; i < curve.segmentCount; ++i)
    {
        const float start = curve.SegmentStart(i);
        // Segments are visited in time order, so nothing after this one can reach into 0..1.
        if (start > 1.0f)
        {
            break;
        }
        IncludeSegmentExtremes(curve.segments[i], start, std::max(curve.endTimes[i] - start, 0.0f), integral, low,
                               high);
    }
}

// Serves both curve forms, which share these method names. Time 0 is not sampled because its value
// is 0, which the callers already put in the range. A peak between two samples is not seen itself,
// only its neighbours 0.05 apart.
template <class Form>
void IncludeDoubleIntegralSamples(const Form& form, float& low, float& high)
{
    Form integrated = form;
    integrated.DoubleIntegrate();
    for (int i = 1; i <= 20; ++i)
    {
        Include(integrated.EvaluateDoubleIntegral(float(i) * 0.05f), low, high);
    }
}

// The two-constants state keeps its constants as the first keys of the min and max curves; a curve
// without keys counts as 0.
float FirstKeyValue(const AnimationCurve& curve)
{
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
}

// Keys at exactly 0 and 1 let the result pass QuickCurve::Build's span check.
void SetFlatCurve(AnimationCurve& curve, float value)
{
    const Keyframe keys[2] = {Keyframe(0.0f, value), Keyframe(1.0f, value)};
    curve.Assign(keys, 2);
    curve.SetPreInfinity(kCurveWrapClamp);
    curve.SetPostInfinity(kCurveWrapClamp);
}
} // namespace

bool QuickCurve::Build(const AnimationCurve& curve, float scale)
{
    const int n = curve.GetKeyCount();
    if (n > 3)
    {
        return false;
    }
    // A single key is exempt: it is a constant, so its time does not matter.
    if (n >= 2 && (std::fabs(curve.GetKey(0).time) > 0.0001f || std::fabs(curve.GetKey(n - 1).time - 1.0f) > 0.0001f))
    {
        return false;
    }
    *this = QuickCurve();
    if (n == 0)
    {
        return true;
    }
    if (n == 1)
    {
        // Both segments get the constant, so times beyond the split read it as well.
        segments[0][3] = segments[1][3] = curve.GetKey(0).value * scale;
        return true;
    }
    float secondSegmentTime = 1.0f;
    SegmentCoefficients(curve, 0, segments[0]);
    if (n == 3)
    {
        SegmentCoefficients(curve, 1, segments[1]);
        secondSegmentTime = curve.GetKey(1).time;
    }
    else
    {
        // With the split at 1 the copy serves only times above 1, where x restarts at 0: t = 1.2
        // reads the curve at 0.2.
        std::copy(segments[0], segments[0] + 4, segments[1]);
    }
    splitTime = secondSegmentTime;
    ScaleSegment(segments[0], scale);
    ScaleSegment(segments[1], scale);
    return true;
}

// No running sum is stored, since EvaluateIntegral gets the first segment's full integral by
// holding its x at splitTime.
void QuickCurve::Integrate()
{
    IntegrateSegment(segments[0]);
    IntegrateSegment(segments[1]);
}

void QuickCurve::DoubleIntegrate()
{
    // Has to come before the divisions below, because SegmentIntegral expects unintegrated
    // coefficients.
    firstSegmentIntegral = SegmentIntegral(segments[0], splitTime);
    DoubleIntegrateSegment(segments[0]);
    DoubleIntegrateSegment(segments[1]);
}

float QuickCurve::EvaluateIntegral(float t) const
{
    const float a = std::min(t, splitTime);
    const float b = std::max(t - splitTime, 0.0f);
    return a * Cubic(segments[0], a) + b * Cubic(segments[1], b);
}

float QuickCurve::EvaluateDoubleIntegral(float t) const
{
    const float a = std::min(t, splitTime);
    const float b = std::max(t - splitTime, 0.0f);
    // Past the split the inner integral starts from firstSegmentIntegral, which adds b times that
    // value. For a constant 2 split at 0.5, c3 is 1 and t = 1 gives 0.25 + 0.5 + 0.25 = 1.
    return a * a * Cubic(segments[0], a) + b * firstSegmentIntegral + b * b * Cubic(segments[1], b);
}

int PolyCurve::SegmentsNeeded(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n < 2)
    {
        return 1;
    }
    // The comparisons are exact, without QuickCurve's tolerance, and match the tests in Build.
    // Keys at 0.2, 0.5 and 0.9 need 2 + 1 + 1 = 4 segments.
    return (n - 1) + (curve.GetKey(0).time != 0.0f ? 1 : 0) + (curve.GetKey(n - 1).time != 1.0f ? 1 : 0);
}

void PolyCurve::Build(const AnimationCurve& curve, float scale)
{
    *this = PolyCurve();
    segmentCount = 1;
    endTimes[0] = kPolyCurveEnd;
    const int n = curve.GetKeyCount();
    if (n == 0)
    {
        return;
    }
    if (n == 1)
    {
        segments[0][3] = curve.GetKey(0).value * scale;
        return;
    }
    int count = 0;
    // The first key's value is held from 0 up to that key. It stays unscaled here because the loop
    // at the end scales every segment.
    if (curve.GetKey(0).time != 0.0f)
    {
        segments[count][3] = curve.GetKey(0).value;
        endTimes[count] = curve.GetKey(0).time;
        ++count;
    }
    for (int i = 0; i + 1 < n && count < kMaxSegments; ++i)
    {
        SegmentCoefficients(curve, i, segments[count]);
        endTimes[count] = curve.GetKey(i + 1).time;
        ++count;
    }
    // Holds the last key's value to the end; its end time is filled in below.
    if (curve.GetKey(n - 1).time != 1.0f && count < kMaxSegments)
    {
        segments[count][3] = curve.GetKey(n - 1).value;
        ++count;
    }
    segmentCount = count;
    // Replaces the end of whichever segment came last, also after a cut. Keys at 0, 0.5 and 1 give
    // ends of 0.5 and 1.01. With two or more keys count is at least 1, so the index is valid.
    endTimes[count - 1] = kPolyCurveEnd;
    for (int i = 0; i < count; ++i)
    {
        ScaleSegment(segments[i], scale);
    }
}

int PolyCurve::FindSegment(float t) const
{
    for (int i = 0; i < segmentCount; ++i)
    {
        // A time exactly on a boundary belongs to the earlier segment, and negative times fall to
        // the first one whose end reaches them.
        if (endTimes[i] >= t)
        {
            return i;
        }
    }
    return -1;
}

float PolyCurve::Evaluate(float t) const
{
    int i = FindSegment(t);
    if (i < 0)
    {
        // Past the end the last segment's cubic is carried on. The lower limit of 0 lets a form
        // that was never built read its zeroed first segment.
        i = std::max(segmentCount - 1, 0);
    }
    return Cubic(segments[i], t - SegmentStart(i));
}

void PolyCurve::Integrate()
{
    // The sums need the original coefficients, so they are finished in a loop of their own before
    // any segment is rewritten.
    float sum = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        integrals[i] = sum;
        sum += SegmentIntegral(segments[i], endTimes[i] - SegmentStart(i));
    }
    for (int i = 0; i < segmentCount; ++i)
    {
        IntegrateSegment(segments[i]);
    }
}

void PolyCurve::DoubleIntegrate()
{
    float sum = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        integrals[i] = sum;
        sum += SegmentIntegral(segments[i], endTimes[i] - SegmentStart(i));
    }
    for (int i = 0; i < segmentCount; ++i)
    {
        DoubleIntegrateSegment(segments[i]);
    }
    // This pass runs last because it needs both the finished integrals and the divided
    // coefficients. Each segment adds its length times the integral at its start, plus its own
    // double integral. For a constant 2 with a first segment ending at 0.5, the second starts at
    // 0.5 * 0 + 0.25 * 1 = 0.25.
    float doubleSum = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        doubleIntegrals[i] = doubleSum;
        const float length = std::max(endTimes[i] - SegmentStart(i), 0.0f);
        const float* c = segments[i];
        doubleSum +=
            length * integrals[i] + length * length * (c[3] + length * (c[2] + length * (c[1] + length * c[0])));
    }
}

float PolyCurve::EvaluateIntegral(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
    {
        return 1.0f;
    }
    const float x = t - SegmentStart(i);
    return integrals[i] + x * Cubic(segments[i], x);
}

float PolyCurve::EvaluateDoubleIntegral(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
    {
        return 1.0f;
    }
    const float x = t - SegmentStart(i);
    // The middle term carries the integral gathered before this segment across it, as
    // firstSegmentIntegral does in the quick form.
    return doubleIntegrals[i] + x * integrals[i] + x * x * Cubic(segments[i], x);
}

namespace
{
// Both quick curves of a default curve: its state takes the max curve, flat at 1, for each.
const QuickCurve& DefaultQuickCurve()
{
    // A function-local static is initialised once, even when several threads construct their first
    // curve together.
    static const QuickCurve quick = []
    {
        AnimationCurve flat;
        SetFlatCurve(flat, 1.0f);
        QuickCurve built;
        built.Build(flat, 1.0f);
        return built;
    }();
    return quick;
}
} // namespace

// The quick curves are copied in and not derived from the keys set here, so a change to these
// default keys, scalar or state has to be made in DefaultQuickCurve as well.
MinMaxCurve::MinMaxCurve()
{
    SetFlatCurve(m_MaxCurve, 1.0f);
    SetFlatCurve(m_MinCurve, 0.0f);
    // What BuildQuickCurves gives for these keys, built once: every system builds two dozen of these.
    m_QuickMax = DefaultQuickCurve();
    m_QuickMin = DefaultQuickCurve();
    m_Optimized = true;
}

float MinMaxCurve::EvaluateSlow(float t, float r) const
{
    switch (m_State)
    {
        case kMinMaxScalar:
            return m_Scalar;
        case kMinMaxTwoScalars:
            // r = 0 gives the min constant and r = 1 the max. With scalar 2, first keys 0.5 and
            // 1.5 and r = 0.25, the result is 0.75 * 1 + 0.25 * 3 = 1.5.
            return (1.0f - r) * (FirstKeyValue(m_MinCurve) * m_Scalar) + r * (FirstKeyValue(m_MaxCurve) * m_Scalar);
        default:
            break;
    }
    if (m_Optimized)
    {
        return (1.0f - r) * m_QuickMin.Evaluate(t) + r * m_QuickMax.Evaluate(t);
    }
    if (m_State == kMinMaxTwoCurves)
    {
        return r * (m_MaxCurve.Evaluate(t) * m_Scalar) + (1.0f - r) * (m_MinCurve.Evaluate(t) * m_Scalar);
    }
    // Reached for one curve and for unknown states; r has no influence.
    return m_MaxCurve.Evaluate(t) * m_Scalar;
}

bool MinMaxCurve::BuildQuickCurves()
{
    // Both builds run even if the first is refused. A refused form keeps its old coefficients, and
    // the cleared flag keeps Evaluate from reading them.
    const bool maxBuilt = m_QuickMax.Build(m_MaxCurve, m_Scalar);
    // Without a min curve both forms are equal, so blending by r gives the same value for any r
    // and Evaluate needs no branch on the state.
    const bool minBuilt = m_QuickMin.Build(UsesMinCurve() ? m_MinCurve : m_MaxCurve, m_Scalar);
    m_Optimized = maxBuilt && minBuilt;
    return m_Optimized;
}

void MinMaxCurve::BuildPolyCurves(PolyCurve& maxForm, PolyCurve& minForm) const
{
    maxForm.Build(m_MaxCurve, m_Scalar);
    minForm.Build(UsesMinCurve() ? m_MinCurve : m_MaxCurve, m_Scalar);
}

bool MinMaxCurve::SupportsPolyCurves() const
{
    // The min curve's key count matters only in the states that read it.
    return PolyCurve::Fits(m_MaxCurve) && (!UsesMinCurve() || PolyCurve::Fits(m_MinCurve));
}

MinMaxCurveRange MinMaxCurve::GetRange() const
{
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();
    AnimationCurveRange(m_MaxCurve, low, high);
    if (UsesMinCurve())
    {
        AnimationCurveRange(m_MinCurve, low, high);
    }
    return MinMaxCurveRange{m_Scalar * low, m_Scalar * high, high};
}

void MinMaxCurve::GetIntegratedRange(float& low, float& high) const
{
    // The integral at time 0 is 0, so the range starts there; this also covers the start of the
    // first segment.
    low = 0.0f;
    high = 0.0f;
    if (m_Optimized)
    {
        IncludeQuickIntegralRange(m_QuickMax, low, high);
        IncludeQuickIntegralRange(m_QuickMin, low, high);
        return;
    }
    // The poly forms live only for this call, since the object stores none.
    PolyCurve maxForm;
    PolyCurve minForm;
    BuildPolyCurves(maxForm, minForm);
    IncludePolyIntegralRange(maxForm, low, high);
    IncludePolyIntegralRange(minForm, low, high);
}

void MinMaxCurve::GetDoubleIntegratedRange(float& low, float& high) const
{
    low = 0.0f;
    high = 0.0f;
    if (m_Optimized)
    {
        IncludeDoubleIntegralSamples(m_QuickMax, low, high);
        IncludeDoubleIntegralSamples(m_QuickMin, low, high);
        return;
    }
    PolyCurve maxForm;
    PolyCurve minForm;
    BuildPolyCurves(maxForm, minForm);
    IncludeDoubleIntegralSamples(maxForm, low, high);
    IncludeDoubleIntegralSamples(minForm, low, high);
}

// Widens the caller's range and leaves it untouched for a curve without keys, so the caller seeds
// it and can pass the same pair for a second curve.
void AnimationCurveRange(const AnimationCurve& curve, float& low, float& high)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
    {
        return;
    }
    Include(curve.GetKey(0).value, low, high);
    for (int i = 0; i + 1 < n; ++i)
    {
        float c[4];
        SegmentCoefficients(curve, i, c);
        const float start = curve.GetKey(i).time;
        const float end = curve.GetKey(i + 1).time;
        // The derivative 3 c0 h^2 + 2 c1 h + c2.
        const float a = 3.0f * c[0];
        const float b = 2.0f * c[1];
        float roots[2];
        int count = 0;
        // A nearly linear derivative would make the quadratic formula divide by almost zero. For c
        // = (0, -4, 4, 0) on 0..1, b is -8, the root is 0.5 and the value there is 1, while both
        // ends are 0.
        if (std::fabs(a) < 0.00001f)
        {
            if (std::fabs(b) > 0.00001f)
            {
                roots[count++] = -c[2] / b;
            }
        }
        else
        {
            count = SolveQuadratic(a, b, c[2], roots);
        }
        for (int k = 0; k < count; ++k)
        {
            // A root on the segment's end is left out because the end is included below anyway.
            if (roots[k] >= 0.0f && start + roots[k] < end)
            {
                Include(Cubic(c, roots[k]), low, high);
            }
        }
        Include(Cubic(c, end - start), low, high);
    }
}

SpeedRemap SpeedRangeRemap(float min, float max)
{
    const float scale = 1.0f / (max - min);
    return SpeedRemap{scale, -min * scale, 1.0f};
}

// Finds one real root, divides it out and solves the remaining quadratic; smaller leading
// coefficients drop to the lower degrees. Roots come in no promised order and may repeat. For x^3
// - 6x^2 + 11x - 6, p is -1 and q is 0, which gives 3 first, then 2 and 1 from x^2 - 3x + 2.
int SolveCubic(float a, float b, float c, float d, float roots[3])
{
    if (std::fabs(a) >= 0.0001f)
    {
        // x = y - B/3 turns x^3 + B x^2 + C x + D into y^3 + p y + q.
        const double B = double(b) / a;
        const double C = double(c) / a;
        const double D = double(d) / a;
        const double p = C - B * B / 3.0;
        const double q = 2.0 * B * B * B / 27.0 - B * C / 3.0 + D;
        const double discriminant = q * q / 4.0 + p * p * p / 27.0;
        double y;
        if (discriminant >= 0.0)
        {
            const double root = std::sqrt(discriminant);
            y = std::cbrt(-q / 2.0 + root) + std::cbrt(-q / 2.0 - root);
        }
        else
        {
            // A negative discriminant implies a negative p, so the square root is real and the
            // radius is not zero. The clamp catches rounding that would push the cosine just past
            // 1 and make acos return NaN.
            const double radius = std::sqrt(-p / 3.0);
            const double angle = std::acos(std::clamp(-q / (2.0 * radius * radius * radius), -1.0, 1.0));
            y = 2.0 * radius * std::cos(angle / 3.0);
        }
        const double x = y - B / 3.0;
        roots[0] = float(x);
        // Deflated: x^2 + (B + x0) x + (C + x0 (B + x0)).
        const double e = B + x;
        const double f = C + x * e;
        const double deflated = e * e - 4.0 * f;
        if (deflated >= 0.0)
        {
            const double root = std::sqrt(deflated);
            roots[1] = float((-e + root) / 2.0);
            roots[2] = float((-e - root) / 2.0);
            return 3;
        }
        return 1;
    }
    if (std::fabs(b) >= 0.00001f)
    {
        return SolveQuadratic(b, c, d, roots);
    }
    if (c != 0.0f)
    {
        roots[0] = -d / c;
        return 1;
    }
    // Only a constant is left. A segment that is zero throughout also answers no roots, and its
    // integral is then covered by the end sample alone.
    return 0;
}
