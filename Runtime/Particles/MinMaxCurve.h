#pragma once

// The float value of a particle module property over a normalised time 0..1: a constant, a curve,
// or a random blend between two curves or two constants. Hot loops and closed-form integration use
// polynomial forms of the curves instead of the key search: QuickCurve (two cubic segments, for
// curves of up to three keys spanning 0..1) and PolyCurve (up to eight segments, for integration).
#include "Runtime/Core/Math/AnimationCurve.h"

#include <cstdint>

// Segment 0 serves 0 <= t <= splitTime at x = t, segment 1 serves t > splitTime at x = t - splitTime;
// each is ((c0 x + c1) x + c2) x + c3.
struct QuickCurve
{
    float segments[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    float splitTime = 1.0f;
    // The integral of segment 0 over [0, splitTime]; filled by DoubleIntegrate only.
    float firstSegmentIntegral = 0.0f;

    // False (nothing written) when the curve has more than three keys or, with two or three, does
    // not start within 0.0001 of 0 and end within 0.0001 of 1. The coefficients are scaled by `scale`.
    bool Build(const AnimationCurve& curve, float scale);

    // Inline and without a branch (the segment picked by index): the particle modules evaluate
    // curves once per particle per step at ages in no order, where a branch mispredicts.
    [[gnu::always_inline]] float Evaluate(float t) const
    {
        const int second = splitTime < t ? 1 : 0;
        const float* c = segments[second];
        const float x = second != 0 ? t - splitTime : t;
        return ((c[0] * x + c[1]) * x + c[2]) * x + c[3];
    }

    // The coefficients become those whose x-multiple is the integral from the segment start.
    void Integrate();
    // Fills firstSegmentIntegral, then the coefficients become those whose x^2-multiple is the
    // double integral from the segment start.
    void DoubleIntegrate();

    // On an integrated copy: the integral from 0 to t.
    float EvaluateIntegral(float t) const;
    // On a double-integrated copy: the double integral from 0 to t.
    float EvaluateDoubleIntegral(float t) const;
};

// Segment i covers (endTimes[i-1], endTimes[i]] (with endTimes[-1] = 0) at x = t minus its start;
// the last ends at 1.01 so that t = 1 falls inside.
struct PolyCurve
{
    static constexpr int kMaxSegments = 8;

    float segments[kMaxSegments][4] = {};
    float integrals[kMaxSegments] = {};       // the integral from 0 to each segment's start
    float doubleIntegrals[kMaxSegments] = {}; // the double integral from 0 to each segment's start
    float endTimes[kMaxSegments] = {};
    int32_t segmentCount = 0;

    // The segments a curve needs: (keys - 1), plus one before a first key later than 0 and one
    // after a last key earlier than 1; one for a curve of no key or one key.
    static int SegmentsNeeded(const AnimationCurve& curve);

    static bool Fits(const AnimationCurve& curve) { return SegmentsNeeded(curve) <= kMaxSegments; }

    // A curve that does not fit is cut to its first eight segments.
    void Build(const AnimationCurve& curve, float scale);

    float Evaluate(float t) const;

    void Integrate();
    void DoubleIntegrate();

    // On integrated and double-integrated copies; 1 beyond the last segment's end.
    float EvaluateIntegral(float t) const;
    float EvaluateDoubleIntegral(float t) const;

    float SegmentStart(int i) const { return i == 0 ? 0.0f : endTimes[i - 1]; }

    int FindSegment(float t) const;
};

enum MinMaxCurveState : int16_t
{
    kMinMaxScalar = 0,
    kMinMaxCurve = 1,
    kMinMaxTwoCurves = 2,
    kMinMaxTwoScalars = 3,
};

// Low and high over the curves times the scalar, and the unscaled high.
struct MinMaxCurveRange
{
    float low;
    float high;
    float unscaledHigh;
};

class MinMaxCurve
{
public:
    // Scalar 1 in the constant state, max curve two flat keys of 1, min curve two flat keys of 0,
    // both clamping at their ends; quick curves built.
    MinMaxCurve();

    // Mode 0: the scalar; mode 3: the first key values of the min and max curves blended by r;
    // modes 1 and 2: the curves at t (r blends min towards max; mode 1 has no min side). A state
    // outside 0..3 is evaluated as mode 1. The quick forms inline (forced: the compiler's own limit
    // leaves the three-axis passes calling it per particle); the key search out of line.
    [[gnu::always_inline]] float Evaluate(float t, float r) const
    {
        if (m_State == kMinMaxScalar)
        {
            return m_Scalar;
        }
        if (m_Optimized && m_State != kMinMaxTwoScalars)
        {
            return (1.0f - r) * m_QuickMin.Evaluate(t) + r * m_QuickMax.Evaluate(t);
        }
        return EvaluateSlow(t, r);
    }

    // Rebuilds both quick curves with the current scalar and state; the answer is the optimized flag.
    bool BuildQuickCurves();
    // The max form, and the min form from the min curve in states 2 and 3 (else the max curve).
    void BuildPolyCurves(PolyCurve& maxForm, PolyCurve& minForm) const;
    bool SupportsPolyCurves() const;

    MinMaxCurveRange GetRange() const;
    // Over t in 0..1, 0 always inside: the range of the integral, and of the double integral
    // (sampled at 0.05, 0.10 ... 1.00).
    void GetIntegratedRange(float& low, float& high) const;
    void GetDoubleIntegratedRange(float& low, float& high) const;

    float GetScalar() const { return m_Scalar; }

    // Every scalar change rebuilds the quick curves, into which the scalar is folded.
    void SetScalar(float scalar)
    {
        m_Scalar = scalar;
        BuildQuickCurves();
    }

    int16_t GetState() const { return m_State; }

    void SetState(int16_t state)
    {
        m_State = state;
        BuildQuickCurves();
    }

    bool IsOptimized() const { return m_Optimized; }

    bool UsesMinCurve() const { return m_State == kMinMaxTwoCurves || m_State == kMinMaxTwoScalars; }

    const QuickCurve& GetQuickMax() const { return m_QuickMax; }

    const QuickCurve& GetQuickMin() const { return m_QuickMin; }

    // Edits need BuildQuickCurves afterwards.
    AnimationCurve& EditMaxCurve() { return m_MaxCurve; }

    AnimationCurve& EditMinCurve() { return m_MinCurve; }

    const AnimationCurve& GetMaxCurve() const { return m_MaxCurve; }

    const AnimationCurve& GetMinCurve() const { return m_MinCurve; }

    // The stored "MinMaxCurve": "scalar", "maxCurve", "minCurve", "minMaxState", then alignment; every
    // read rebuilds the quick curves.
    static const char* GetTypeString() { return "MinMaxCurve"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_Scalar, "scalar");
        transfer.Transfer(m_MaxCurve, "maxCurve");
        transfer.Transfer(m_MinCurve, "minCurve");
        transfer.Transfer(m_State, "minMaxState");
        transfer.Align();
        if constexpr (requires { transfer.GetMemLabel(); })
        {
            BuildQuickCurves();
        }
    }

private:
    float EvaluateSlow(float t, float r) const;

    QuickCurve m_QuickMax;
    QuickCurve m_QuickMin;
    float m_Scalar = 1.0f;
    int16_t m_State = kMinMaxScalar;
    bool m_Optimized = false;
    AnimationCurve m_MaxCurve;
    AnimationCurve m_MinCurve;
};

// Low and high of a curve's values over its keys (the segments' extremes included); (+inf, -inf)
// for a curve without keys.
void AnimationCurveRange(const AnimationCurve& curve, float& low, float& high);

// Maps a speed into 0..1 as speed * scale + offset for the by-speed modules: scale 1 / (max - min),
// offset -min / (max - min).
struct SpeedRemap
{
    float scale;
    float offset;
    float one;
};

SpeedRemap SpeedRangeRemap(float min, float max);

// The real roots of a x^3 + b x^2 + c x + d; answers how many were written.
int SolveCubic(float a, float b, float c, float d, float roots[3]);
