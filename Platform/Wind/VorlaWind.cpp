/*
 * Simulates tree wind inside a record the caller owns and turns it into the vectors a shader
 * reads. Build must come first; SetParams and SetWind then only store parameters and targets.
 * Advance does the work: it moves strength and direction towards their targets, runs a random
 * gust, adds to the clocks and fills the vectors. The query functions read the same record and
 * change nothing. Callers reach most of this through one constant table of function pointers, and
 * separate records don't affect each other.
 */
#include "Platform/Wind/VorlaWind.h"

#include "Runtime/Terrain/Wind/SpeedTreeWindParams.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

namespace VorlaWind
{
namespace
{
// Snapping ends a transition: exponential approach alone never reaches its target.
constexpr float kStrengthSnap = 1e-7f;
constexpr float kSquaredDirectionSnap = 1e-12f;
// Below this a twitch oscillation counts as still and its sharpness term as 0.
constexpr float kTwitchOscillationEpsilon = 1.1920929e-7f;
// A gust's rise and fall rate at scalar 1, per second.
constexpr float kGustRate = 4.0f;
constexpr uint32_t kRandomSeed = 0x6D2B79F5u;

// Everything the object holds, in its caller's record. Plain data only, so copying the record with
// memcpy copies the simulation, its generator included.
struct WindState
{
    SpeedTreeWindParams params;
    float currentDirection[3];
    float targetDirection[3];
    float currentStrength;
    float targetStrength;
    float gust;         // added to the current strength
    float gustPeak;     // what the running gust rises towards
    float gustElapsed;  // seconds since the running gust began
    float gustDuration; // 0 while no gust rises
    uint32_t random;    // xorshift state, never 0
    uint32_t advanced;  // 0 until the first advance
    double lastTime;
    Vector4f vectors[kWindVectorCount];
    float increments[kWindClockCount];
    float clocks[kWindClockCount];
};

// The state is laid over the caller's bytes; if it outgrows them or needs a stricter alignment,
// the build stops here.
static_assert(sizeof(WindState) <= sizeof(SpeedTreeWindObject));
static_assert(alignof(WindState) <= alignof(SpeedTreeWindObject));
static_assert(std::is_trivially_copyable_v<WindState>);

// Views the record's bytes in place, without a copy. The contents mean something only after Build
// has filled them.
WindState& State(SpeedTreeWindObject& wind)
{
    return *std::launder(reinterpret_cast<WindState*>(wind.bytes));
}

const WindState& State(const SpeedTreeWindObject& wind)
{
    return *std::launder(reinterpret_cast<const WindState*>(wind.bytes));
}

// A xorshift step, which never yields 0 from a state other than 0. The top 24 bits fit a float
// exactly, so the result runs from 0 to 16777215 / 16777216 and never reaches 1.
float NextRandom01(WindState& s)
{
    uint32_t x = s.random;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s.random = x;
    return float(x >> 8) * (1.0f / 16777216.0f);
}

// The share of the remaining distance an exponential approach at `rate` covers in `step` seconds;
// a rate that is not a number jumps straight to the target, a negative one stands still.
float ApproachFactor(float rate, float step)
{
    if (step <= 0.0f || rate <= 0.0f)
    {
        return 0.0f;
    }
    // Depends on the elapsed time and not on the number of frames: at rate 2 one step of 0.5
    // covers 1 - e^-1 = 0.632 of the way, and so do two steps of 0.25.
    const float k = 1.0f - std::exp(-rate * step);
    return k >= 0.0f && k <= 1.0f ? k : 1.0f;
}

// Ends by copying the target exactly, which InTransition needs because it compares for equality.
void Approach(WindState& s, float step)
{
    const SpeedTreeWindSParams& p = s.params.m_sParams;
    // A NaN response jumps to the target even at step 0, where ApproachFactor would return 0.
    const float ks = std::isnan(p.m_fStrengthResponse) ? 1.0f : ApproachFactor(p.m_fStrengthResponse, step);
    // A step too small to move the value in single precision also ends the approach.
    const float strength = s.currentStrength + (s.targetStrength - s.currentStrength) * ks;
    const bool strengthStuck = ks > 0.0f && strength == s.currentStrength;
    s.currentStrength = strength;
    if (strengthStuck || !(std::fabs(s.targetStrength - s.currentStrength) > kStrengthSnap))
    {
        s.currentStrength = s.targetStrength;
    }

    const float kd = std::isnan(p.m_fDirectionResponse) ? 1.0f : ApproachFactor(p.m_fDirectionResponse, step);
    float d[3];
    float length2 = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // Blending and then normalising turns the vector while keeping its length at 1: half way
        // from (1, 0, 0) to (0, 1, 0) the blend is (0.5, 0.5, 0), scaled to (0.707, 0.707, 0).
        d[i] = s.currentDirection[i] + (s.targetDirection[i] - s.currentDirection[i]) * kd;
        length2 += d[i] * d[i];
    }
    // Half way between opposite directions the blend has no length: take the target.
    const float length = std::sqrt(length2);
    float distance2 = 0.0f;
    bool directionStuck = kd > 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float next = length > 1e-6f ? d[i] / length : s.targetDirection[i];
        directionStuck = directionStuck && next == s.currentDirection[i];
        s.currentDirection[i] = next;
        const float e = s.targetDirection[i] - next;
        distance2 += e * e;
    }
    if (directionStuck || !(distance2 > kSquaredDirectionSnap))
    {
        std::memcpy(s.currentDirection, s.targetDirection, sizeof(s.currentDirection));
    }
}

// While gustDuration is above 0 the gust climbs towards its peak; after that it decays to 0. A new
// gust can begin during the decay and climbs from whatever is left.
void Gust(WindState& s, float step)
{
    const SpeedTreeWindSParams& p = s.params.m_sParams;
    if (step > 0.0f && s.gustDuration <= 0.0f && p.m_fGustFrequency > 0.0f)
    {
        // The chance of at least one event within the step: a frequency of 0.5 per second over 0.1
        // seconds gives 1 - e^-0.05, about 0.049.
        const float chance = 1.0f - std::exp(-p.m_fGustFrequency * step);
        if (NextRandom01(s) < chance)
        {
            // Drawn only when a gust begins. The number and order of draws decide which values
            // later gusts get from the same state.
            const float a = NextRandom01(s);
            const float b = NextRandom01(s);
            s.gustPeak = (p.m_fGustStrengthMin + (p.m_fGustStrengthMax - p.m_fGustStrengthMin) * a) * s.currentStrength;
            s.gustDuration = p.m_fGustDurationMin + (p.m_fGustDurationMax - p.m_fGustDurationMin) * b;
            s.gustElapsed = 0.0f;
            if (!(s.gustDuration > 0.0f) || !std::isfinite(s.gustPeak))
            {
                s.gustDuration = 0.0f;
                s.gustPeak = 0.0f;
            }
        }
    }
    if (s.gustDuration > 0.0f)
    {
        s.gust += (s.gustPeak - s.gust) * ApproachFactor(kGustRate * p.m_fGustRiseScalar, step);
        s.gustElapsed += step;
        if (!(s.gustElapsed < s.gustDuration))
        {
            s.gustDuration = 0.0f;
        }
    }
    else
    {
        s.gust -= s.gust * ApproachFactor(kGustRate * p.m_fGustFallScalar, step);
        if (!(std::fabs(s.gust) > kStrengthSnap))
        {
            s.gust = 0.0f;
        }
    }
    if (!std::isfinite(s.gust))
    {
        s.gust = 0.0f;
    }
}

float TwitchSharpness(float sharpness, float oscillation)
{
    return oscillation < kTwitchOscillationEpsilon ? 0.0f : 10.0f * sharpness / oscillation;
}

// Gives a unit direction in xyz and the distance in w. With BranchWindAnchor at the origin, wind
// (1, 0, 0), no offset, a branch length of 2 and a scale of 3, the result is (1, 0, 0, 6). Zero
// lengths are caught before they are divided by.
Vector4f Anchor(const WindState& s)
{
    const SpeedTreeWindParams& w = s.params;
    const float* c = s.currentDirection;
    float n[3] = {c[0], c[1] + w.m_sParams.m_fAnchorOffset, c[2]};
    const float nLength = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const float reach = w.m_fMaxBranchLevel1Length * w.m_sParams.m_fAnchorDistanceScale;
    float a[3];
    for (int i = 0; i < 3; ++i)
    {
        a[i] = w.BranchWindAnchor[i] + (nLength != 0.0f ? n[i] / nLength : 0.0f) * reach;
    }
    const float aLength = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    if (aLength == 0.0f)
    {
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    return Vector4f(a[0] / aLength, a[1] / aLength, a[2] / aLength, aLength);
}

// Advance passes the current strength plus the gust, clamped to 0..1, and the curves are sampled
// at that value. A clock's index must match the oscillation curve that drives it: the twitch of
// leaf group 1 uses curve 5 with clock 5, and that of group 2 curve 8 with clock 8.
void ComposeVectors(WindState& s, float strength)
{
    const SpeedTreeWindParams& w = s.params;
    const SpeedTreeWindSParams& p = w.m_sParams;
    const SpeedTreeBranchWindLevel& b1 = p.BranchLevel1;
    const SpeedTreeBranchWindLevel& b2 = p.BranchLevel2;
    const SpeedTreeWindGroup& l1 = p.LeafGroup1;
    const SpeedTreeWindGroup& l2 = p.LeafGroup2;
    const float* clock = s.clocks;
    auto curve = [strength](const float(&x)[kWindCurveSamples])
    {
        return SampleWindCurve(x, strength);
    };
    const float adherence1 = w.IsOptionSet(kWindBranchDirectional1) ? w.m_fMaxBranchLevel1Length : 1.0f;
    const float adherence2 = w.IsOptionSet(kWindBranchDirectional2) ? w.m_fMaxBranchLevel1Length : 1.0f;

    Vector4f* v = s.vectors;
    v[kWindVector] = Vector4f(s.currentDirection[0], s.currentDirection[1], s.currentDirection[2], strength);
    v[kWindGlobal] = Vector4f(clock[0], curve(p.m_afGlobalDistance),
                              p.m_fGlobalHeight == 0.0f ? 1.0f : 1.0f / p.m_fGlobalHeight, p.m_fGlobalHeightExponent);
    v[kWindBranch] = Vector4f(clock[1], curve(b1.m_afDistance), clock[2], curve(b2.m_afDistance));
    v[kWindBranchTwitch] = Vector4f(b1.m_fTwitch, b1.m_fTwitchFreqScale, b2.m_fTwitch, b2.m_fTwitchFreqScale);
    v[kWindBranchWhip] = Vector4f(curve(b1.m_afWhip), curve(b2.m_afWhip), 0.0f, 0.0f);
    v[kWindBranchAnchor] = Anchor(s);
    v[kWindBranchAdherences] =
        Vector4f(curve(p.m_afGlobalDirectionAdherence), curve(b1.m_afDirectionAdherence) * adherence1,
                 curve(b2.m_afDirectionAdherence) * adherence2, 0.0f);
    v[kWindTurbulences] = Vector4f(b1.m_fTurbulence, b2.m_fTurbulence, 0.0f, 0.0f);
    v[kWindLeaf1Ripple] = Vector4f(clock[3], curve(l1.m_afRippleDistance), l1.m_fLeewardScalar, 0.0f);
    v[kWindLeaf1Tumble] =
        Vector4f(clock[4], curve(l1.m_afTumbleFlip), curve(l1.m_afTumbleTwist), curve(l1.m_afTumbleDirectionAdherence));
    v[kWindLeaf1Twitch] = Vector4f(curve(l1.m_afTwitchThrow),
                                   TwitchSharpness(l1.m_fTwitchSharpness, curve(p.m_afOscillation[5])), clock[5], 0.0f);
    v[kWindLeaf2Ripple] = Vector4f(clock[6], curve(l2.m_afRippleDistance), l2.m_fLeewardScalar, 0.0f);
    v[kWindLeaf2Tumble] =
        Vector4f(clock[7], curve(l2.m_afTumbleFlip), curve(l2.m_afTumbleTwist), curve(l2.m_afTumbleDirectionAdherence));
    v[kWindLeaf2Twitch] = Vector4f(curve(l2.m_afTwitchThrow),
                                   TwitchSharpness(l2.m_fTwitchSharpness, curve(p.m_afOscillation[8])), clock[8], 0.0f);
    v[kWindFrondRipple] =
        Vector4f(clock[9], curve(p.m_afFrondRippleDistance), p.m_fFrondRippleTile, p.m_fFrondRippleLightingScalar);
}

void Build(SpeedTreeWindObject& wind)
{
    // With advanced at 0 the first Advance takes no time, and until then the vectors and clocks
    // read as 0.
    std::memset(wind.bytes, 0, sizeof(wind.bytes));
    WindState& s = State(wind);
    ResetSpeedTreeWindParams(s.params);
    s.currentDirection[0] = 1.0f;
    s.targetDirection[0] = 1.0f;
    // The memset has just left 0 here, and a xorshift state of 0 would stay 0 for ever. The fixed
    // seed gives every new record the same random sequence.
    s.random = kRandomSeed;
}

void SetParams(SpeedTreeWindObject& wind, const SpeedTreeWindParams& params)
{
    std::memcpy(&State(wind).params, &params, sizeof(params));
}

void SetWind(SpeedTreeWindObject& wind, const Vector3f& direction, float strength)
{
    WindState& s = State(wind);
    // A direction without a usable length keeps the last one; the caller passes unit vectors.
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (length > 0.0f && std::isfinite(length))
    {
        s.targetDirection[0] = direction.x / length;
        s.targetDirection[1] = direction.y / length;
        s.targetDirection[2] = direction.z / length;
    }
    // A negative, NaN or infinite strength becomes 0. Values above 1 are kept here, since Advance
    // clamps only the sum with the gust.
    s.targetStrength = strength >= 0.0f && std::isfinite(strength) ? strength : 0.0f;
}

void Advance(SpeedTreeWindObject& wind, bool enabled, double time)
{
    WindState& s = State(wind);
    double dt = 0.0;
    if (s.advanced != 0)
    {
        dt = time - s.lastTime;
        // Time that stands still, runs backwards or is NaN counts as no step, and so does a
        // disabled wind.
        if (!(dt > 0.0) || !enabled)
        {
            dt = 0.0;
        }
    }
    s.advanced = 1;
    // Stored even while disabled, so the pause isn't caught up later: after a disabled call at 20,
    // an enabled one at 20.1 steps by 0.1.
    s.lastTime = time;
    // Bounded so that the conversion stays defined for any times the caller passes.
    const float step = float(std::min(dt, double(FLT_MAX)));

    // Must come before Gust, which scales a new gust's peak by the strength just reached.
    Approach(s, step);
    Gust(s, step);
    float strength = s.currentStrength + s.gust;
    strength = strength >= 0.0f ? (strength <= 1.0f ? strength : 1.0f) : 0.0f;
    for (int i = 0; i < kWindClockCount; ++i)
    {
        // Adding step times rate keeps a clock continuous when the strength changes, where total
        // time times rate would jump. A step of 0.02 at a rate of 5 adds 0.1.
        s.increments[i] = step * SampleWindCurve(s.params.m_sParams.m_afOscillation[i], strength);
        s.clocks[i] += s.increments[i];
    }
    ComposeVectors(s, strength);
}

// Exact comparison works because Approach ends on the target itself. The gust isn't counted, so
// this can be false while one still runs.
bool InTransition(const SpeedTreeWindObject& wind)
{
    const WindState& s = State(wind);
    return s.currentStrength != s.targetStrength || s.currentDirection[0] != s.targetDirection[0] ||
           s.currentDirection[1] != s.targetDirection[1] || s.currentDirection[2] != s.targetDirection[2];
}

float CurrentStrength(const SpeedTreeWindObject& wind)
{
    return State(wind).currentStrength;
}

Vector3f TargetDirection(const SpeedTreeWindObject& wind)
{
    const WindState& s = State(wind);
    return Vector3f(s.targetDirection[0], s.targetDirection[1], s.targetDirection[2]);
}

// Points into the record, so the next Advance changes the values behind it and the pointer lasts
// no longer than the record.
const Vector4f* ShaderVectors(const SpeedTreeWindObject& wind)
{
    return State(wind).vectors;
}

const float* ClockIncrements(const SpeedTreeWindObject& wind)
{
    return State(wind).increments;
}

// Filled by position, so the order must follow the members of TreeWindKit.
const TreeWindKit kKit = {
    &Build,           &SetParams,       &SetWind,       &Advance,         &InTransition,
    &CurrentStrength, &TargetDirection, &ShaderVectors, &ClockIncrements,
};
} // namespace

void InstallVorlaWind()
{
    SetTreeWindKit(&kKit);
}

const TreeWindKit& WindKitEntries()
{
    return kKit;
}

// The sums of all increments since Build, read outside the table; ClockIncrements gives only what
// the latest Advance added.
const float* AccumulatedClocks(const SpeedTreeWindObject& wind)
{
    return State(wind).clocks;
}
} // namespace VorlaWind
