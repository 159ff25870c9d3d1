// The per-step passes of the motion and rotation modules, their closed forms from birth, and the
// draw-time passes of the colour, size and texture-sheet modules. Each particle's random fractions
// come from a generator seeded with its seed plus the module's constant, so they repeat every step.
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Modules/WindZones.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleModules.h"
#include "Runtime/Particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace
{
// Each module has its own constant, so one particle seed gives unrelated fractions to different
// modules. A step pass and its closed form share the constant and must go on doing so, or a
// particle would follow another curve when computed from birth. Changing a value changes the look
// of existing effects.
constexpr uint32_t kVelocitySeed = 0xE0FBD834u;
constexpr uint32_t kForceSeed = 0x12460F3Bu;
constexpr uint32_t kClampVelocitySeed = 0x13371337u;
constexpr uint32_t kRotationSeed = 0x6AED452Eu;
constexpr uint32_t kRotationBySpeedSeed = 0xDEC4AEA1u;
constexpr uint32_t kSizeSeed = 0x8D2C8431u;
constexpr uint32_t kSizeBySpeedSeed = 0xF3857F6Fu;
constexpr uint32_t kColorSeed = 0x591BC05Cu;
constexpr uint32_t kColorBySpeedSeed = 0x40EB95E4u;
constexpr uint32_t kFrameSeed = 0x13740583u;
constexpr uint32_t kRandomRowSeed = 0xAF502044u;
// Vectors no longer than this are treated as having no direction, so they are not divided by their
// length.
constexpr float kDirectionEpsilon = 1e-5f;

// The lifetime field counts down, so a particle born with 5 seconds and having 2 left is at (5 -
// 2) / 5 = 0.6. The start lifetime must not be zero.
[[gnu::always_inline]] inline float NormalisedAge(const ParticleArrays& particles, size_t i)
{
    return (particles.startLifetime[i] - particles.lifetime[i]) / particles.startLifetime[i];
}

// Takes in the animated velocity too, so the by-speed modules see what the velocity module has
// added by the time they run.
float Speed(const ParticleArrays& particles, size_t i)
{
    return Magnitude(particles.velocity[i] + particles.animatedVelocity[i]);
}

// Speeds outside the module's range hold the curve's end values. With scale 0.5 and offset -0.5,
// speed 2 maps to 0.5 and speed 10 to 4.5, which is cut to 1.
float SpeedTime(const SpeedRemap& remap, float speed)
{
    return std::clamp(speed * remap.scale + remap.offset, 0.0f, 1.0f);
}

bool SystemInWorldSpace(const ParticleSystemSettings& settings)
{
    return !settings.moveWithTransform;
}

// Three constant curves give the same vector for the whole range, so the passes can evaluate and
// convert it once outside the loop.
bool AllScalar(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    return x.GetState() == kMinMaxScalar && y.GetState() == kMinMaxScalar && z.GetState() == kMinMaxScalar;
}

// A curve as one pass evaluates it, with the arithmetic of MinMaxCurve::Evaluate: copied out of the
// module so that the stores into the particle arrays cannot alias its coefficients, which the
// compiler then keeps in registers instead of reloading them for every particle.
class PassCurve
{
public:
    // A pointer to the source curve is kept for the slow path, so the module's curve must outlive
    // this object; the passes build it as a local. Curves between two constants are kept off the
    // quick path and go to the source curve.
    explicit PassCurve(const MinMaxCurve& curve)
        : m_Curve(&curve)
        , m_Min(curve.GetQuickMin())
        , m_Max(curve.GetQuickMax())
        , m_Scalar(curve.GetScalar())
        , m_IsScalar(curve.GetState() == kMinMaxScalar)
        , m_Quick(curve.IsOptimized() && curve.GetState() != kMinMaxTwoScalars)
        , m_UsesRandom(curve.UsesMinCurve())
    {
    }

    // The fraction r blends from the min side at 0 to the max side at 1. Constants ignore both
    // arguments, and curves without a usable quick form fall through to MinMaxCurve::Evaluate.
    [[gnu::always_inline]] float Evaluate(float t, float r) const
    {
        if (m_IsScalar)
        {
            return m_Scalar;
        }
        if (m_Quick)
        {
            // Without a min curve both quick forms are built from the max curve: one evaluation
            // gives both sides bit for bit.
            if (!m_UsesRandom)
            {
                const float m = m_Max.Evaluate(t);
                return (1.0f - r) * m + r * m;
            }
            return (1.0f - r) * m_Min.Evaluate(t) + r * m_Max.Evaluate(t);
        }
        return m_Curve->Evaluate(t, r);
    }

    bool UsesRandom() const { return m_UsesRandom; }

    // The common case, which the passes run in loops without branches: the quick form without a min
    // curve, whose value at the fraction 1 is 0 * m + m for the max side's m.
    bool IsPlainQuick() const { return !m_IsScalar && m_Quick && !m_UsesRandom; }

    // Stands for the whole curve only while IsPlainQuick holds; otherwise the min side or the slow
    // path is needed as well.
    const QuickCurve& Max() const { return m_Max; }

private:
    const MinMaxCurve* m_Curve;
    QuickCurve m_Min;
    QuickCurve m_Max;
    float m_Scalar;
    bool m_IsScalar;
    bool m_Quick;
    bool m_UsesRandom;
};

// The max side of a plain quick curve at each age, as 0 * m + m like the general form, in a loop
// that runs several ages at once: the segment is chosen by selects, not by an index (which would
// be a gather), and GCC is told that no caller reads the floating-point exception flags, without
// which it keeps the comparison as a branch. The values are those of QuickCurve::Evaluate.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-trapping-math")))
#endif
void EvaluateQuickBlock(const QuickCurve& curve, const float* ages, float* out, size_t count)
{
    // The split and the coefficients are read into locals first, so the writes to `out` cannot
    // force them to be loaded again in the loop.
    const float split = curve.splitTime;
    const float a0 = curve.segments[0][0], a1 = curve.segments[0][1], a2 = curve.segments[0][2],
                a3 = curve.segments[0][3];
    const float b0 = curve.segments[1][0], b1 = curve.segments[1][1], b2 = curve.segments[1][2],
                b3 = curve.segments[1][3];
    for (size_t j = 0; j < count; ++j)
    {
        const float t = ages[j];
        // The second segment is a cubic in the time since the split, the first in the time itself.
        // With a split of 0.5, an age of 0.75 evaluates the second at 0.25, while an age of
        // exactly 0.5 still belongs to the first.
        const float shifted = t - split;
        const bool second = split < t;
        const float x = second ? shifted : t;
        const float m =
            (((second ? b0 : a0) * x + (second ? b1 : a1)) * x + (second ? b2 : a2)) * x + (second ? b3 : a3);
        out[j] = 0.0f * m + m;
    }
}

bool UsesRandom(const MinMaxCurve& curve)
{
    return curve.UsesMinCurve();
}

// The per-particle helpers are forced inline: left to the compiler, the three-axis passes call
// them once per particle and reload every particle array after each call.
// The three axes of a curve triple at t with the first, second and third draw of one generator.
template <class Curve>
[[gnu::always_inline]] inline Vector3f EvaluateAxes(const Curve& x, const Curve& y, const Curve& z, float t,
                                                    ParticleRandom& random)
{
    // The draws go into named locals because C++ leaves the order of evaluating constructor
    // arguments in parentheses open. DrawFractions takes them in the same x, y, z order, which
    // gives the closed forms the same fraction on each axis.
    const float rx = random.GetFloat();
    const float ry = random.GetFloat();
    const float rz = random.GetFloat();
    return Vector3f(x.Evaluate(t, rx), y.Evaluate(t, ry), z.Evaluate(t, rz));
}

// Without a random state among the three the draws are skipped: the curves then take the max side,
// which is what any fraction gives them.
template <class Curve>
[[gnu::always_inline]] inline Vector3f EvaluateAxes(const Curve& x, const Curve& y, const Curve& z, float t,
                                                    uint32_t seed)
{
    if (!UsesRandom(x) && !UsesRandom(y) && !UsesRandom(z))
    {
        return Vector3f(x.Evaluate(t, 1.0f), y.Evaluate(t, 1.0f), z.Evaluate(t, 1.0f));
    }
    // When one axis needs a fraction, all three are drawn, so y gets the second draw whatever
    // state x is in.
    ParticleRandom random(seed);
    return EvaluateAxes(x, y, z, t, random);
}

// Although declared after the EvaluateAxes templates, this overload is found when they are
// instantiated, by argument-dependent lookup: PassCurve lives in the same unnamed namespace.
bool UsesRandom(const PassCurve& curve)
{
    return curve.UsesRandom();
}

// The curve at t with the particle's fraction for the offset, drawn only when the curve uses one.
template <class Curve>
[[gnu::always_inline]] inline float CurveAt(const Curve& curve, float t, uint32_t seed, uint32_t offset)
{
    // A fraction of 1 leaves the max side alone, as the min side is weighted by 1 - 1 = 0.
    return curve.Evaluate(t, UsesRandom(curve) ? ParticleRandomValue(seed, offset) : 1.0f);
}

// A curve's single or double integral from 0 to t, from its quick form when it has one, else from
// its piecewise polynomial; min and max blended by r as the curve itself is.
class CurveIntegral
{
public:
    // The integration is done once here, so each particle costs just an evaluation. `twice` is
    // fixed at construction, because the stored coefficients are rewritten for one kind of
    // integral and must be read by the matching call.
    CurveIntegral(const MinMaxCurve& curve, bool twice)
        : m_State(curve.GetState())
        , m_Scalar(curve.GetScalar())
        , m_Twice(twice)
        , m_Quick(curve.IsOptimized())
    {
        // The curve members stay at their defaults for a constant; Evaluate tests the state first
        // and does not touch them.
        if (m_State == kMinMaxScalar)
        {
            return;
        }
        if (m_Quick)
        {
            // These are copies, so integrating them in place leaves the module's own curve as it
            // was.
            m_QuickMin = curve.GetQuickMin();
            m_QuickMax = curve.GetQuickMax();
            if (twice)
            {
                m_QuickMin.DoubleIntegrate();
                m_QuickMax.DoubleIntegrate();
            }
            else
            {
                m_QuickMin.Integrate();
                m_QuickMax.Integrate();
            }
            return;
        }
        curve.BuildPolyCurves(m_PolyMax, m_PolyMin);
        if (twice)
        {
            m_PolyMin.DoubleIntegrate();
            m_PolyMax.DoubleIntegrate();
        }
        else
        {
            m_PolyMin.Integrate();
            m_PolyMax.Integrate();
        }
    }

    // Time is the normalised age, so the result still has to be multiplied by the start lifetime,
    // once for each integration. For a constant 3 at t = 0.5 the single integral is 1.5 and the
    // double one 0.5 * 3 * 0.25 = 0.375.
    float Evaluate(float t, float r) const
    {
        if (m_State == kMinMaxScalar)
        {
            return m_Twice ? 0.5f * m_Scalar * t * t : m_Scalar * t;
        }
        float low;
        float high;
        if (m_Quick)
        {
            low = m_Twice ? m_QuickMin.EvaluateDoubleIntegral(t) : m_QuickMin.EvaluateIntegral(t);
            high = m_Twice ? m_QuickMax.EvaluateDoubleIntegral(t) : m_QuickMax.EvaluateIntegral(t);
        }
        else
        {
            low = m_Twice ? m_PolyMin.EvaluateDoubleIntegral(t) : m_PolyMin.EvaluateIntegral(t);
            high = m_Twice ? m_PolyMax.EvaluateDoubleIntegral(t) : m_PolyMax.EvaluateIntegral(t);
        }
        return (1.0f - r) * low + r * high;
    }

private:
    int16_t m_State;
    float m_Scalar;
    bool m_Twice;
    bool m_Quick;
    QuickCurve m_QuickMin;
    QuickCurve m_QuickMax;
    PolyCurve m_PolyMin;
    PolyCurve m_PolyMax;
};

// Holds one integral per axis, built once per pass; axis k is blended with r[k], as the step
// passes pair their draws.
struct AxisIntegrals
{
    AxisIntegrals(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, bool twice)
        : axes{CurveIntegral(x, twice), CurveIntegral(y, twice), CurveIntegral(z, twice)}
    {
    }

    Vector3f Evaluate(float t, const float r[3]) const
    {
        return Vector3f(axes[0].Evaluate(t, r[0]), axes[1].Evaluate(t, r[1]), axes[2].Evaluate(t, r[2]));
    }

    CurveIntegral axes[3];
};

// Seeded and drawn in the order EvaluateAxes uses, so r[k] is the fraction the step pass gives
// axis k. It draws even when no curve needs a fraction, which changes nothing where both sides of
// a curve are equal.
void DrawFractions(uint32_t seed, float r[3])
{
    ParticleRandom random(seed);
    r[0] = random.GetFloat();
    r[1] = random.GetFloat();
    r[2] = random.GetFloat();
}

// Each axis adds how far the point lies outside the box, and nothing when it lies between the
// faces. For a box from 0 to 1 on each axis, the point (3, 0.5, -1) gives 4 + 0 + 1 = 5. Leaving
// out the square root lets the caller compare with a squared radius.
float SquaredDistanceToBox(const Vector3f& p, const MinMaxAABB& box)
{
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        const float below = box.m_Min[k] - p[k];
        const float above = p[k] - box.m_Max[k];
        const float outside = std::max({below, above, 0.0f});
        sum += outside * outside;
    }
    return sum;
}

// MultiplyPackedColors of each pair, a byte at a time: the channels are independent and none
// carries into the next, so the loop runs on bytes with 16-bit products, many colours at once.
void MultiplyColorBytes(uint32_t* colors, const uint32_t* factors, size_t count)
{
    auto* bytes = reinterpret_cast<uint8_t*>(colors);
    const auto* factorBytes = reinterpret_cast<const uint8_t*>(factors);
    for (size_t k = 0; k < count * 4; ++k)
    {
        // The largest factor is 256 and the largest product 255 * 256 = 65280, so both fit in 16
        // bits. A factor byte of 255 leaves the colour byte unchanged.
        bytes[k] = uint8_t((uint16_t(bytes[k]) * uint16_t(factorBytes[k] + 1u)) >> 8);
    }
}

// c * (m + 1) >> 8 per channel with the module colour at t and the particle's byte factor.
template <class TimeOf>
void MultiplyByGradient(const MinMaxGradient& gradient, uint32_t offset, const ParticleArrays& particles,
                        uint32_t* colors, size_t first, size_t end, TimeOf timeOf)
{
    // The constant states need neither the particle's time nor the tables.
    if (gradient.minMaxState == kMinMaxGradientColor)
    {
        const uint32_t color = gradient.maxColor.GetWord();
        for (size_t i = first; i < end; ++i)
        {
            colors[i] = MultiplyPackedColors(colors[i], color);
        }
        return;
    }
    if (gradient.minMaxState == kMinMaxGradientTwoColors)
    {
        const uint32_t low = gradient.minColor.GetWord();
        const uint32_t high = gradient.maxColor.GetWord();
        const uint32_t* seeds = particles.randomSeed.Data();
        // The mixed colours go through a small stack buffer, so that mixing and multiplying run as
        // separate loops without an allocation.
        constexpr size_t kBlock = 256;
        uint32_t mixed[kBlock];
        for (size_t block = first; block < end; block += kBlock)
        {
            // The last block takes what is left: 600 particles are handled as 256, 256 and 88.
            const size_t count = std::min(kBlock, end - block);
            for (size_t j = 0; j < count; ++j)
            {
                mixed[j] = MixPackedColors(low, high, ParticleRandomByte(seeds[block + j], offset));
            }
            MultiplyColorBytes(colors + block, mixed, count);
        }
        return;
    }
    MinMaxGradientTables tables;
    // The tables are built once per call and then serve every particle of the range.
    gradient.PrepareFastEvaluation(tables);
    for (size_t i = first; i < end; ++i)
    {
        const uint32_t f = ParticleRandomByte(particles.randomSeed[i], offset);
        colors[i] = MultiplyPackedColors(colors[i], gradient.EvaluatePacked(tables, timeOf(i), f));
    }
}
} // namespace

// Adds the module's velocity to animatedVelocity and does not replace it, so running the pass
// twice over a range without a reset counts the module twice. Constants, plain quick curves and
// the remaining cases each have a path of their own; they differ in speed, not in the rule they
// apply.
void VelocityModule::Update(const ParticleSystemSettings& settings, const ParticleSystemPlayback& playback,
                            ParticleArrays& particles, size_t first, size_t end) const
{
    Matrix4x4f toSimulation;
    // The matrix is read only where `convert` is true, that is, where the module's axes have to be
    // brought into the space the particles are simulated in.
    const bool convert = ModuleSpaceTransform(SystemInWorldSpace(settings), inWorldSpace, playback.emitterMatrix,
                                              playback.emitterMatrixInverse, toSimulation);
    if (AllScalar(x, y, z))
    {
        Vector3f v(x.GetScalar(), y.GetScalar(), z.GetScalar());
        v = convert ? toSimulation.MultiplyVector3(v) : v;
        for (size_t i = first; i < end; ++i)
        {
            particles.animatedVelocity[i] += v;
        }
        return;
    }
    const PassCurve cx(x);
    const PassCurve cy(y);
    const PassCurve cz(z);
    const float* startLifetime = particles.startLifetime.Data();
    const float* lifetime = particles.lifetime.Data();
    const uint32_t* seeds = particles.randomSeed.Data();
    Vector3f* animated = particles.animatedVelocity.Data();
    // The block path adds the axis values straight to the particles, so it cannot serve a module
    // that needs its vector converted.
    if (!convert && cx.IsPlainQuick() && cy.IsPlainQuick() && cz.IsPlainQuick())
    {
        // In blocks: the ages and each axis in loops of their own, which run several particles at
        // once, then the sums into the particles' vectors.
        constexpr size_t kBlock = 256;
        float ages[kBlock];
        float axes[3][kBlock];
        const QuickCurve* curves[3] = {&cx.Max(), &cy.Max(), &cz.Max()};
        for (size_t block = first; block < end; block += kBlock)
        {
            const size_t count = std::min(kBlock, end - block);
            for (size_t j = 0; j < count; ++j)
            {
                // Same formula as NormalisedAge, written on the raw arrays so that the loop can
                // run on several particles at once.
                ages[j] = (startLifetime[block + j] - lifetime[block + j]) / startLifetime[block + j];
            }
            for (int axis = 0; axis < 3; ++axis)
            {
                EvaluateQuickBlock(*curves[axis], ages, axes[axis], count);
            }
            for (size_t j = 0; j < count; ++j)
            {
                animated[block + j] += Vector3f(axes[0][j], axes[1][j], axes[2][j]);
            }
        }
        return;
    }
    for (size_t i = first; i < end; ++i)
    {
        const float t = (startLifetime[i] - lifetime[i]) / startLifetime[i];
        const Vector3f v = EvaluateAxes(cx, cy, cz, t, seeds[i] + kVelocitySeed);
        animated[i] += convert ? toSimulation.MultiplyVector3(v) : v;
    }
}

// Adds the whole displacement since birth in one go, so the position must still be the one at
// birth. The curve is integrated over normalised age and multiplied by the start lifetime: a
// constant 2 units per second, a lifetime of 5 and an age of 0.6 give 2 * 0.6 * 5 = 6 units, the
// path of 3 seconds. The emitter's present matrix is applied to the entire path.
void VelocityModule::UpdateProcedural(const ParticleSystemSettings& settings, const ParticleSystemPlayback& playback,
                                      ParticleArrays& particles) const
{
    Matrix4x4f toSimulation;
    const bool convert = ModuleSpaceTransform(SystemInWorldSpace(settings), inWorldSpace, playback.emitterMatrix,
                                              playback.emitterMatrixInverse, toSimulation);
    const AxisIntegrals integrals(x, y, z, false);
    for (size_t i = 0; i < particles.GetCount(); ++i)
    {
        float r[3];
        DrawFractions(particles.randomSeed[i] + kVelocitySeed, r);
        const float t = NormalisedAge(particles, i);
        Vector3f moved = integrals.Evaluate(t, r) * particles.startLifetime[i];
        // The current velocity uses the same fractions as the integral, so displacement and
        // velocity belong to one and the same curve.
        Vector3f now(x.Evaluate(t, r[0]), y.Evaluate(t, r[1]), z.Evaluate(t, r[2]));
        if (convert)
        {
            moved = toSimulation.MultiplyVector3(moved);
            now = toSimulation.MultiplyVector3(now);
        }
        particles.position[i] += moved;
        particles.animatedVelocity[i] += now;
    }
}

// Changes the lasting velocity, hence the factor dt, where the velocity module adds to the
// animated part without one. The method is not const because per-frame randomness advances the
// module's own generator.
void ForceModule::Update(const ParticleSystemSettings& settings, const ParticleSystemPlayback& playback,
                         ParticleArrays& particles, size_t first, size_t end, float dt)
{
    Matrix4x4f toSimulation;
    const bool convert = ModuleSpaceTransform(SystemInWorldSpace(settings), inWorldSpace, playback.emitterMatrix,
                                              playback.emitterMatrixInverse, toSimulation);
    if (AllScalar(x, y, z))
    {
        Vector3f a(x.GetScalar(), y.GetScalar(), z.GetScalar());
        a = (convert ? toSimulation.MultiplyVector3(a) : a) * dt;
        for (size_t i = first; i < end; ++i)
        {
            particles.velocity[i] += a;
        }
        return;
    }
    const PassCurve cx(x);
    const PassCurve cy(y);
    const PassCurve cz(z);
    for (size_t i = first; i < end; ++i)
    {
        const float t = NormalisedAge(particles, i);
        // With randomizePerFrame the generator is shared by the particles and moves on with each,
        // so the results depend on the order of ranges and do not repeat. Otherwise the seed gives
        // a particle the same fractions at each step, which are the ones the closed form uses.
        const Vector3f a = randomizePerFrame ? EvaluateAxes(cx, cy, cz, t, random)
                                             : EvaluateAxes(cx, cy, cz, t, particles.randomSeed[i] + kForceSeed);
        particles.velocity[i] += (convert ? toSimulation.MultiplyVector3(a) : a) * dt;
    }
}

// The force integrated twice gives the displacement and integrated once the velocity gained, with
// the start lifetime squared and plain. A constant 4 over a lifetime of 2 at age 0.5 moves 0.5 * 4
// * 0.25 * 4 = 2 units and gains 4 * 0.5 * 2 = 4. A caller that moves particles by their start
// velocity has to do so beforehand, since the velocity holds the gain afterwards.
void ForceModule::UpdateProcedural(const ParticleSystemSettings& settings, const ParticleSystemPlayback& playback,
                                   ParticleArrays& particles) const
{
    Matrix4x4f toSimulation;
    const bool convert = ModuleSpaceTransform(SystemInWorldSpace(settings), inWorldSpace, playback.emitterMatrix,
                                              playback.emitterMatrixInverse, toSimulation);
    const AxisIntegrals once(x, y, z, false);
    const AxisIntegrals twice(x, y, z, true);
    for (size_t i = 0; i < particles.GetCount(); ++i)
    {
        float r[3];
        DrawFractions(particles.randomSeed[i] + kForceSeed, r);
        const float t = NormalisedAge(particles, i);
        const float lifetime = particles.startLifetime[i];
        Vector3f moved = twice.Evaluate(t, r) * (lifetime * lifetime);
        Vector3f gained = once.Evaluate(t, r) * lifetime;
        if (convert)
        {
            moved = toSimulation.MultiplyVector3(moved);
            gained = toSimulation.MultiplyVector3(gained);
        }
        particles.position[i] += moved;
        particles.velocity[i] += gained;
    }
}

// Rebuilds the zone list from the current wind zones. It has to run before Update, which reads
// nothing but this list and would otherwise work with the zones of the last call.
void ExternalForcesModule::PrepareWindZones(double timeSinceLevelLoad)
{
    zones.clear();
    for (const WindZoneRecord& record : GetWindZoneList())
    {
        const double a = timeSinceLevelLoad * M_PI * record.windPulseFrequency;
        // Three cosines of different speed make the gusts irregular. Their sum lies between -3 and
        // 3, and 0.333 brings it back to about -1 to 1. At time 0 the sum is 3, so a main wind of
        // 2 with magnitude 0.5 gives 2 * (1 + 0.5 * 3 * 0.333), or about 3.
        const float pulse = float(std::cos(a) + std::cos(0.375 * a) + std::cos(0.05 * a));
        const float strength = record.windMain * (1.0f + record.windPulseMagnitude * pulse * 0.333f);
        Zone zone;
        zone.position = record.position;
        zone.direction = record.direction;
        zone.mode = record.mode;
        zone.radius = record.radius;
        zone.strength = strength;
        zones.push_back(zone);
    }
}

// Zones add up, each changing the velocity in turn. Their positions and directions are in world
// space, so for a system simulated in the emitter's space they are first taken there by the
// inverse matrix.
void ExternalForcesModule::Update(const ParticleSystemSettings& settings, const ParticleSystemPlayback& playback,
                                  ParticleArrays& particles, size_t first, size_t end, float dt) const
{
    const bool world = SystemInWorldSpace(settings);
    for (const Zone& zone : zones)
    {
        const float s = zone.strength * multiplier;
        if (zone.mode == kWindZoneDirectional)
        {
            const Vector3f direction =
                world ? zone.direction : playback.emitterMatrixInverse.MultiplyVector3(zone.direction);
            // A directional zone acts alike on every particle, so its gain for the step is worked
            // out once.
            const Vector3f gain = direction * (s * dt);
            for (size_t i = first; i < end; ++i)
            {
                particles.velocity[i] += gain;
            }
        }
        else if (zone.mode == kWindZoneSpherical)
        {
            const Vector3f c = world ? zone.position : playback.emitterMatrixInverse.MultiplyPoint3(zone.position);
            // Skips a zone whose sphere does not reach the bounds. The force is zero from the
            // radius outwards, so nothing is lost as long as the bounds enclose the particles and
            // are in the same space as `c`.
            if (SquaredDistanceToBox(c, playback.bounds) > zone.radius * zone.radius)
            {
                continue;
            }
            for (size_t i = first; i < end; ++i)
            {
                const Vector3f toCentre = c - particles.position[i];
                const float d = Magnitude(toCentre);
                // A particle practically at the centre gets no force, as it has no direction to
                // take it in.
                const Vector3f u = d > kDirectionEpsilon ? toCentre / d : Vector3f(0.0f, 0.0f, 0.0f);
                // The strength falls off as 1 - f * f: full near the centre, 0.75 at half the
                // radius and 0 at its edge. A radius of zero sets f to 1, which gives no force and
                // avoids the division.
                const float f = zone.radius > 0.0f ? std::clamp(d / zone.radius, 0.0f, 1.0f) : 1.0f;
                particles.velocity[i] += u * (s * (1.0f - f * f) * dt);
            }
        }
    }
}

// Limits the sum of lasting and animated velocity, then stores the limited sum less the animated
// part, so that the two add up to the limit again. With 6 and 4 along one axis, a bound of 5 and
// full dampening, the stored velocity becomes 5 - 4 = 1. No time step enters, so the dampening
// acts once per call.
void ClampVelocityModule::Update(const ParticleSystemSettings& settings, const ParticleSystemPlayback& playback,
                                 ParticleArrays& particles, size_t first, size_t end) const
{
    const auto limit = [this](float value, float bound)
    {
        // Dampening is the share of the excess that is removed: value 10, bound 4 and dampen 0.25
        // give 4 * 0.25 + 10 * 0.75 = 8.5. At 1 the value drops to the bound at once, at 0 it
        // stays as it is.
        return value > bound ? bound * dampen + value * (1.0f - dampen) : value;
    };
    if (!separateAxis)
    {
        for (size_t i = first; i < end; ++i)
        {
            const Vector3f v = particles.velocity[i] + particles.animatedVelocity[i];
            const float bound =
                CurveAt(magnitude, NormalisedAge(particles, i), particles.randomSeed[i], kClampVelocitySeed);
            const float speed = Magnitude(v);
            const Vector3f direction = speed > kDirectionEpsilon ? v / speed : Vector3f(0.0f, 0.0f, 0.0f);
            particles.velocity[i] = direction * limit(speed, bound) - particles.animatedVelocity[i];
        }
        return;
    }
    Matrix4x4f toSimulation;
    Matrix4x4f toModule;
    // Both directions are needed, because the limits apply along the module's axes: the velocity
    // is taken there, limited, and brought back before it is stored.
    const bool convert = ModuleSpaceTransforms(SystemInWorldSpace(settings), inWorldSpace, playback.emitterMatrix,
                                               playback.emitterMatrixInverse, toSimulation, toModule);
    for (size_t i = first; i < end; ++i)
    {
        Vector3f v = particles.velocity[i] + particles.animatedVelocity[i];
        v = convert ? toModule.MultiplyVector3(v) : v;
        const Vector3f bound =
            EvaluateAxes(x, y, z, NormalisedAge(particles, i), particles.randomSeed[i] + kClampVelocitySeed);
        Vector3f clamped;
        for (int k = 0; k < 3; ++k)
        {
            const float c = v[k];
            // The limit applies to the size of a component and its sign is put back afterwards, so
            // with full dampening -10 against a bound of 4 becomes -4.
            clamped[k] = std::copysign(limit(std::fabs(c), bound[k]), c);
        }
        clamped = convert ? toSimulation.MultiplyVector3(clamped) : clamped;
        particles.velocity[i] = clamped - particles.animatedVelocity[i];
    }
}

// Adds to the angular velocity, so the array has to be reset between steps by whoever runs them.
// Particles without that array are left alone, since there is nowhere to store the result.
void RotationModule::Update(ParticleArrays& particles, size_t first, size_t end) const
{
    if (!particles.HasAngularVelocity())
    {
        return;
    }
    ParticleAttribute<float>& angular = particles.AngularVelocity();
    for (size_t i = first; i < end; ++i)
    {
        angular[i] += CurveAt(curve, NormalisedAge(particles, i), particles.randomSeed[i], kRotationSeed);
    }
}

void RotationModule::UpdateProcedural(ParticleArrays& particles) const
{
    const CurveIntegral integral(curve, false);
    for (size_t i = 0; i < particles.GetCount(); ++i)
    {
        const float r = ParticleRandomValue(particles.randomSeed[i], kRotationSeed);
        particles.rotation[i] += particles.startLifetime[i] * integral.Evaluate(NormalisedAge(particles, i), r);
    }
}

// The curve is read at the particle's present speed, not its age, so the passes that change
// velocity have to come first if their effect is to count.
void RotationBySpeedModule::Update(ParticleArrays& particles, size_t first, size_t end) const
{
    if (!particles.HasAngularVelocity())
    {
        return;
    }
    const SpeedRemap remap = SpeedRangeRemap(range.x, range.y);
    ParticleAttribute<float>& angular = particles.AngularVelocity();
    for (size_t i = first; i < end; ++i)
    {
        angular[i] +=
            CurveAt(curve, SpeedTime(remap, Speed(particles, i)), particles.randomSeed[i], kRotationBySpeedSeed);
    }
}

// Multiplies what `sizes` already holds, so the start sizes must be filled in beforehand. The
// buffer is indexed by particle, not from `first`, and so has to reach up to `end`. Both paths
// apply the same factor.
void SizeModule::Update(const ParticleArrays& particles, float* sizes, size_t first, size_t end) const
{
    const PassCurve form(curve);
    if (form.IsPlainQuick())
    {
        const float* startLifetime = particles.startLifetime.Data();
        const float* lifetime = particles.lifetime.Data();
        constexpr size_t kBlock = 256;
        float ages[kBlock];
        float values[kBlock];
        for (size_t block = first; block < end; block += kBlock)
        {
            const size_t count = std::min(kBlock, end - block);
            for (size_t j = 0; j < count; ++j)
            {
                ages[j] = (startLifetime[block + j] - lifetime[block + j]) / startLifetime[block + j];
            }
            EvaluateQuickBlock(form.Max(), ages, values, count);
            for (size_t j = 0; j < count; ++j)
            {
                // A curve dipping below zero gives size 0 here, where a negative factor would turn
                // the quad or mesh inside out.
                sizes[block + j] *= std::max(values[j], 0.0f);
            }
        }
        return;
    }
    for (size_t i = first; i < end; ++i)
    {
        const float c = CurveAt(form, NormalisedAge(particles, i), particles.randomSeed[i], kSizeSeed);
        sizes[i] *= std::max(c, 0.0f);
    }
}

// Scales by speed on top of what the array already holds, so it combines with SizeModule by
// multiplication and their order matters only to rounding.
void SizeBySpeedModule::Update(const ParticleArrays& particles, float* sizes, size_t first, size_t end) const
{
    const SpeedRemap remap = SpeedRangeRemap(range.x, range.y);
    for (size_t i = first; i < end; ++i)
    {
        const float c =
            CurveAt(curve, SpeedTime(remap, Speed(particles, i)), particles.randomSeed[i], kSizeBySpeedSeed);
        sizes[i] *= std::max(c, 0.0f);
    }
}

// Multiplies the module colour into `colors`, which must already hold the particles' start
// colours. The age is passed as a function, so it is worked out only for gradients that vary over
// time.
void ColorModule::Apply(const ParticleArrays& particles, uint32_t* colors, size_t first, size_t end) const
{
    MultiplyByGradient(gradient, kColorSeed, particles, colors, first, end,
                       [&particles](size_t i) { return NormalisedAge(particles, i); });
}

// Shares the blending with ColorModule and differs in the time it supplies and in the random
// constant. The lambda holds references to locals, which is sound because it is used up before the
// call returns.
void ColorBySpeedModule::Apply(const ParticleArrays& particles, uint32_t* colors, size_t first, size_t end) const
{
    const SpeedRemap remap = SpeedRangeRemap(range.x, range.y);
    MultiplyByGradient(gradient, kColorBySpeedSeed, particles, colors, first, end,
                       [&particles, &remap](size_t i) { return SpeedTime(remap, Speed(particles, i)); });
}

// Gives each particle a position in the sheet as a fraction, not a tile number. Animation type 0
// runs through the whole sheet; other types stay within one row, whose height is 1 / tilesY of the
// range. That division needs tilesY to be non-zero.
void UVModule::ComputeFrames(const ParticleArrays& particles, float* frames, size_t first, size_t end) const
{
    const float span = 1.0f / float(tilesY);
    // Start of the fixed row, the same for every particle: with 4 rows and row 2 it is 0.25 *
    // floor(4 * 0.25 * 2) = 0.5.
    const float fixedStart = span * std::floor(float(tilesY) * span * float(rowIndex));
    for (size_t i = first; i < end; ++i)
    {
        const uint32_t seed = particles.randomSeed[i];
        const float f = frameOverTime.Evaluate(NormalisedAge(particles, i), ParticleRandomValue(seed, kFrameSeed));
        const float repeated = f * cycles;
        // Keeps the fractional part, so the animation repeats `cycles` times: a curve value of 0.9
        // with 3 cycles gives 2.7 and so 0.7. A whole number wraps to 0, so a curve that ends at 1
        // returns to the first frame there.
        const float u = repeated - std::floor(repeated);
        if (animationType == 0)
        {
            frames[i] = u;
            continue;
        }
        // A random row comes from the seed and a constant of its own, so a particle stays in its
        // row for life. A value of 0.6 with 4 rows gives floor(2.4) = 2 and a start of 0.5; with u
        // = 0.5 the frame value is then 0.5 + 0.5 * 0.25 = 0.625.
        const float start =
            randomRow ? span * std::floor(float(tilesY) * ParticleRandomValue(seed, kRandomRowSeed)) : fixedStart;
        frames[i] = start + u * span;
    }
}
