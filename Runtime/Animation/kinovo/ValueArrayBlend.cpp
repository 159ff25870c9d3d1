/*
 * Copies, blends, layers and subtracts arrays of animated values kind by kind: floats, ints,
 * four-component positions, scales and quaternions, with bools moved only by the gather, scatter
 * and masked copies. The public functions at the end resolve the offset pointers and hand each
 * kind to a loop in the unnamed namespace, where one mask flag decides one element. A weighted
 * blend is written to its output in one go, or its sum is built elsewhere and finished by
 * ValueArrayCompleteSum. Layers then go onto the output one call at a time, sharing an untouched
 * mask that tells whether an element still starts from the defaults. Array lengths mostly come
 * from one argument alone, so the others must be at least as long.
 */
#include "Runtime/Animation/kinovo/ValueArrayBlend.h"

#include "Runtime/Animation/kinovo/KernelMath.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace kinovo
{
namespace
{
using math::v4;

// Four mask flags as four lane masks.
inline v4 FlagLanes(const bool* mask)
{
    // Reads exactly four bytes, so callers must have four flags left from `mask` on. The copy
    // through memcpy avoids an unaligned or wrongly typed read.
    int32_t flags;
    std::memcpy(&flags, mask, 4);
    const __m128i bytes = _mm_cvtsi32_si128(flags);
    // Interleaving with zeros twice widens each byte to 32 bits, first flag in the lowest lane.
    // Flags 1,0,1,1 become the lanes 1,0,1,1, and the comparison with zero turns each 1 into all
    // bits set.
    const __m128i words = _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
    const __m128i lanes = _mm_unpacklo_epi16(words, _mm_setzero_si128());
    return _mm_castsi128_ps(_mm_cmpgt_epi32(lanes, _mm_setzero_si128()));
}

// One flag as a mask of all four lanes.
inline v4 FlagLane(bool flag)
{
    // Negating 1 gives -1, which has all 32 bits set, and 0 stays 0, so the result is a full
    // select mask either way.
    return _mm_castsi128_ps(_mm_set1_epi32(-int32_t(flag)));
}

// to[i] = mask[i] ? a[i] : b[i]; `to` may be `a` or `b`.
void SelectFloats(uint32_t count, const float* a, const float* b, const bool* mask, float* to)
{
    // Whole groups of four go through the lanes and the rest one by one: a count of 10 takes two
    // vector steps, then elements 8 and 9 singly. Stopping the groups at `i + 4 <= count` keeps
    // both the float and the flag reads inside their arrays.
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        // Both operands are loaded before the store, which is what lets `to` be one of them. The
        // unaligned loads ask nothing of the arrays' alignment.
        _mm_storeu_ps(to + i, math::Select(FlagLanes(mask + i), _mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
    }
    for (; i < count; ++i)
    {
        to[i] = mask[i] ? a[i] : b[i];
    }
}

// As SelectFloats, but one flag picks all four components of an element, so a vector is never
// mixed from both sources. `to` may again be `a` or `b`.
void SelectVectors(uint32_t count, const float4* a, const float4* b, const bool* mask, float4* to)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        math::Store(math::Select(FlagLane(mask[i]), math::Load(a[i]), math::Load(b[i])), to[i]);
    }
}

// Whether all `count` flags are set, eight a word (the last word overlapping the one before).
bool AllFlagsSet(const bool* mask, uint32_t count)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    // Fewer than eight flags cannot fill a word, and `count - 8` below would wrap around, so they
    // are tested singly. No flags at all count as all set.
    if (count < 8)
    {
        bool all = true;
        for (uint32_t i = 0; i < count; ++i)
        {
            all = all && mask[i];
        }
        return all;
    }
    uint64_t all = kOnes;
    uint64_t word;
    // A byte of `all` stays 1 only while that byte is 1 in every word read, so one clear flag
    // anywhere leaves a 0 behind.
    for (uint32_t i = 0; i + 8 <= count; i += 8)
    {
        std::memcpy(&word, mask + i, 8);
        all &= word;
    }
    // The last word picks up the flags the loop left over. With 11 flags the loop reads 0 to 7 and
    // this reads 3 to 10; reading some twice does not change an AND.
    std::memcpy(&word, mask + count - 8, 8);
    return (all & word) == kOnes;
}

// Under a mask set throughout the select is a copy of `a`, which a library copy does faster than
// the lane-by-lane select; false leaves `to` for the select.
template <class T>
bool CopyWhenAllSet(uint32_t count, const T* a, const bool* mask, T* to)
{
    // The result tells the caller whether the work is done: after true the select must be skipped,
    // after false it must run.
    if (!AllFlagsSet(mask, count))
    {
        return false;
    }
    // memcpy may not be given overlapping ranges, so copying an array onto itself is left out; the
    // values are already in place then. The two arrays must be either the same or fully apart.
    if (to != a && count != 0)
    {
        std::memcpy(to, a, size_t(count) * sizeof(T));
    }
    return true;
}

// Plain loop for the element types without a lane version; ValueArraySelect uses it for ints.
template <class T>
void SelectElements(uint32_t count, const T* a, const T* b, const bool* mask, T* to)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        to[i] = mask[i] ? a[i] : b[i];
    }
}

// Each index is checked against the count of its own array, so an entry that points past either
// one is dropped. The indices are unsigned, so a -1 stored in one also fails the test, and an
// empty array is never read.
template <class T>
void CopyElement(uint32_t from, uint32_t fromCount, const OffsetPtr<T>& source, uint32_t to, uint32_t toCount,
                 OffsetPtr<T>& destination)
{
    if (from < fromCount && to < toCount)
    {
        destination.Get()[to] = source.Get()[from];
    }
}

// The value of `from` in `source` into the value of `to` in `destination`; entries of two kinds, of
// a kind without storage, or whose index lies past their array (a controller binding set gives a
// transform of another attribute its place in the constant as a float index) copy nothing.
inline void CopyEntryValue(const ValueConstant& from, const ValueArray& source, const ValueConstant& to,
                           ValueArray& destination)
{
    // The kinds must be equal, not merely stored alike: a trigger does not copy into a bool
    // although both live in the bool array.
    if (from.m_Type != to.m_Type)
    {
        return;
    }
    const uint32_t i = from.m_Index;
    const uint32_t j = to.m_Index;
    switch (to.m_Type)
    {
        case kValueTypeFloat:
            CopyElement(i, source.m_FloatCount, source.m_FloatValues, j, destination.m_FloatCount,
                        destination.m_FloatValues);
            break;
        case kValueTypeInt:
            CopyElement(i, source.m_IntCount, source.m_IntValues, j, destination.m_IntCount, destination.m_IntValues);
            break;
        case kValueTypeBool:
        case kValueTypeTrigger:
            CopyElement(i, source.m_BoolCount, source.m_BoolValues, j, destination.m_BoolCount,
                        destination.m_BoolValues);
            break;
        case kValueTypePosition:
            CopyElement(i, source.m_PositionCount, source.m_PositionValues, j, destination.m_PositionCount,
                        destination.m_PositionValues);
            break;
        case kValueTypeQuaternion:
            CopyElement(i, source.m_QuaternionCount, source.m_QuaternionValues, j, destination.m_QuaternionCount,
                        destination.m_QuaternionValues);
            break;
        case kValueTypeScale:
            CopyElement(i, source.m_ScaleCount, source.m_ScaleValues, j, destination.m_ScaleCount,
                        destination.m_ScaleValues);
            break;
        default:
            break;
    }
}

// The general form, which serves ints and bools; floats and four-component vectors have the more
// specialised overloads below. Comparing the flag with `Inverse` copies where it is set for false
// and where it is clear for true.
template <bool Inverse, class T>
void CopyUnderMask(uint32_t count, const OffsetPtr<T>& source, OffsetPtr<T>& destination, const OffsetPtr<bool>& flags)
{
    const T* from = source.Get();
    T* to = destination.Get();
    const bool* mask = flags.Get();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (mask[i] != Inverse)
        {
            to[i] = from[i];
        }
    }
}

// Chosen over the general form for floats, so that they are copied four at a time. Elements that
// are not copied are written back with their own value.
template <bool Inverse>
void CopyUnderMask(uint32_t count, const OffsetPtr<float>& source, OffsetPtr<float>& destination,
                   const OffsetPtr<bool>& flags)
{
    if (count == 0)
    {
        return;
    }
    float* to = destination.Get();
    // Inversion swaps the operands rather than the mask. With source 5,6, destination 1,2 and
    // flags 1,0 the inverse copy gives 1,6 and the plain one 5,2.
    if (Inverse)
    {
        SelectFloats(count, to, source.Get(), flags.Get(), to);
    }
    else
    {
        SelectFloats(count, source.Get(), to, flags.Get(), to);
    }
}

// The same operand swap for positions, quaternions and scales, with one flag for each whole
// vector.
template <bool Inverse>
void CopyUnderMask(uint32_t count, const OffsetPtr<float4>& source, OffsetPtr<float4>& destination,
                   const OffsetPtr<bool>& flags)
{
    if (count == 0)
    {
        return;
    }
    float4* to = destination.Get();
    if (Inverse)
    {
        SelectVectors(count, to, source.Get(), flags.Get(), to);
    }
    else
    {
        SelectVectors(count, source.Get(), to, flags.Get(), to);
    }
}

// The destination's counts set the lengths, so the source needs at least as many elements of each
// kind, and so does the mask for all kinds but bools.
template <bool Inverse>
void MaskedCopy(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    // Only bools are also limited by the mask's count: with 6 bools and 4 flags the last two keep
    // their values in either direction.
    CopyUnderMask<Inverse>(std::min(destination.m_BoolCount, mask.m_BoolCount), source.m_BoolValues,
                           destination.m_BoolValues, mask.m_BoolValues);
    CopyUnderMask<Inverse>(destination.m_IntCount, source.m_IntValues, destination.m_IntValues, mask.m_IntValues);
    CopyUnderMask<Inverse>(destination.m_FloatCount, source.m_FloatValues, destination.m_FloatValues,
                           mask.m_FloatValues);
    CopyUnderMask<Inverse>(destination.m_PositionCount, source.m_PositionValues, destination.m_PositionValues,
                           mask.m_PositionValues);
    CopyUnderMask<Inverse>(destination.m_QuaternionCount, source.m_QuaternionValues, destination.m_QuaternionValues,
                           mask.m_QuaternionValues);
    CopyUnderMask<Inverse>(destination.m_ScaleCount, source.m_ScaleValues, destination.m_ScaleValues,
                           mask.m_ScaleValues);
}

// Inputs are read through their element pointers, resolved once per kind.
constexpr uint32_t kInputsOnStack = 16;

// `field` is a pointer to member, so one helper serves every kind. `out` must have room for
// `count` pointers, which the callers ensure by passing at most kInputsOnStack.
template <class T, class Field>
void ResolveInputs(const ValueArray* const* inputs, uint32_t count, Field field, const T** out)
{
    for (uint32_t k = 0; k < count; ++k)
    {
        out[k] = (inputs[k]->*field).Get();
    }
}

// Sum over k of weight[k] input[k][i], plus rest defaults[i] when defaults are used, where the flag
// is set. `Blend` runs the sum over a range of inputs so that more inputs than the stack holds take
// several passes of one running sum per element.
void BlendVectors(uint32_t count, float4* out, const float4* defaults, float rest, const ValueArray* const* inputs,
                  OffsetPtr<float4> ValueArray::*field, const float* weights, uint32_t inputCount, const bool* mask)
{
    const float4* in[kInputsOnStack];
    // Forty inputs take passes of 16, 16 and 8. Without inputs the loop never runs, and the output
    // keeps its values even when there are defaults.
    for (uint32_t first = 0; first < inputCount; first += kInputsOnStack)
    {
        const uint32_t n = std::min(kInputsOnStack, inputCount - first);
        ResolveInputs(inputs + first, n, field, in);
        for (uint32_t i = 0; i < count; ++i)
        {
            // An element without its flag is left as it was in every pass.
            if (!mask[i])
            {
                continue;
            }
            // The first pass starts from zero because `out` still holds old values; later passes
            // go on from the partial sum stored there. With more than 16 inputs `out` therefore
            // must not be an input of a later pass, as it would already be overwritten.
            v4 sum = first == 0 ? _mm_setzero_ps() : math::Load(out[i]);
            for (uint32_t k = 0; k < n; ++k)
            {
                sum = _mm_add_ps(sum, _mm_mul_ps(math::Splat(weights[first + k]), math::Load(in[k][i])));
            }
            // The defaults come in on the last pass only, or they would be counted once per pass.
            // Inputs 4 and 8 at weights 0.5 and 0.25 with a default of 2 at 0.25 give 2 + 2 + 0.5
            // = 4.5.
            if (first + n == inputCount && defaults != nullptr)
            {
                sum = _mm_add_ps(sum, _mm_mul_ps(math::Splat(rest), math::Load(defaults[i])));
            }
            math::Store(sum, out[i]);
        }
    }
}

// The running sum of element i over inputs [first, first + n), from the output's partial sum on a later
// pass, with the defaults' rest on the last.
inline v4 QuaternionSum(uint32_t i, bool first, const float4* const* in, const float* weights, uint32_t n,
                        const float4* out, const float4* defaults, float rest)
{
    // `first` here says whether this is the first pass; `weights` and `in` already start at the
    // pass's own inputs, so both are indexed by `k` alone.
    v4 sum = first ? _mm_setzero_ps() : math::Load(out[i]);
    for (uint32_t k = 0; k < n; ++k)
    {
        // The terms go through QuatAccumulate instead of the plain addition used for vectors: q
        // and -q are the same rotation, yet their plain sum would be zero.
        sum = math::QuatAccumulate(sum, _mm_mul_ps(math::Splat(weights[k]), math::Load(in[k][i])));
    }
    if (defaults != nullptr)
    {
        sum = math::QuatAccumulate(sum, _mm_mul_ps(math::Splat(rest), math::Load(defaults[i])));
    }
    return sum;
}

// Sums in passes as BlendVectors does, but normalises on the last pass only. A partial sum has to
// keep its length: scaling one of length 0.8 up to 1 before adding the remaining 0.2 would give
// the later inputs too little influence.
void BlendQuaternions(uint32_t count, float4* out, const float4* defaults, float rest, const ValueArray* const* inputs,
                      const float* weights, uint32_t inputCount, const bool* mask)
{
    const float4* in[kInputsOnStack];
    for (uint32_t first = 0; first < inputCount; first += kInputsOnStack)
    {
        const uint32_t n = std::min(kInputsOnStack, inputCount - first);
        const bool last = first + n == inputCount;
        // Null on all but the last pass, which keeps QuaternionSum from adding the defaults more
        // than once.
        const float4* rest4 = last ? defaults : nullptr;
        ResolveInputs(inputs + first, n, &ValueArray::m_QuaternionValues, in);
        uint32_t i = 0;
        // Only the last pass normalises, so only it gains from groups of four. On earlier passes
        // `i` stays 0 and the single loop below takes all elements.
        if (last)
        {
            // Four elements at a time share one normalisation; only flagged ones are stored.
            for (; i + 4 <= count; i += 4)
            {
                // All four sums are computed whatever their flags, which is harmless because they
                // only read; the flags are tested at the store.
                v4 q0 = QuaternionSum(i, first == 0, in, weights + first, n, out, rest4, rest);
                v4 q1 = QuaternionSum(i + 1, first == 0, in, weights + first, n, out, rest4, rest);
                v4 q2 = QuaternionSum(i + 2, first == 0, in, weights + first, n, out, rest4, rest);
                v4 q3 = QuaternionSum(i + 3, first == 0, in, weights + first, n, out, rest4, rest);
                math::Normalize4x4(q0, q1, q2, q3);
                const v4 results[4] = {q0, q1, q2, q3};
                for (uint32_t j = 0; j < 4; ++j)
                {
                    if (mask[i + j])
                    {
                        math::Store(results[j], out[i + j]);
                    }
                }
            }
        }
        // On the last pass this takes the up to three elements left over; on earlier ones it
        // stores raw partial sums.
        for (; i < count; ++i)
        {
            if (mask[i])
            {
                const v4 sum = QuaternionSum(i, first == 0, in, weights + first, n, out, rest4, rest);
                math::Store(last ? math::Normalize4(sum) : sum, out[i]);
            }
        }
    }
}

// The float version of BlendVectors, with the same passes and the same partial sums kept in `out`.
// It computes every element and applies the mask at the store instead of skipping.
void BlendFloats(uint32_t count, float* out, const float* defaults, float rest, const ValueArray* const* inputs,
                 const float* weights, uint32_t inputCount, const bool* mask)
{
    const float* in[kInputsOnStack];
    for (uint32_t first = 0; first < inputCount; first += kInputsOnStack)
    {
        const uint32_t n = std::min(kInputsOnStack, inputCount - first);
        ResolveInputs(inputs + first, n, &ValueArray::m_FloatValues, in);
        // Unlike in BlendQuaternions, `last` also requires defaults, so it means that the rest is
        // to be added now.
        const bool last = first + n == inputCount && defaults != nullptr;
        uint32_t i = 0;
        // Four floats at a time, the mask bytes widened to lane masks.
        for (; i + 4 <= count; i += 4)
        {
            v4 sum = first == 0 ? _mm_setzero_ps() : _mm_loadu_ps(out + i);
            for (uint32_t k = 0; k < n; ++k)
            {
                sum = _mm_add_ps(sum, _mm_mul_ps(math::Splat(weights[first + k]), _mm_loadu_ps(in[k] + i)));
            }
            if (last)
            {
                sum = _mm_add_ps(sum, _mm_mul_ps(math::Splat(rest), _mm_loadu_ps(defaults + i)));
            }
            int32_t flags;
            std::memcpy(&flags, mask + i, 4);
            const __m128i bytes = _mm_cvtsi32_si128(flags);
            const __m128i words = _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
            const __m128i lanes = _mm_unpacklo_epi16(words, _mm_setzero_si128());
            const v4 set = _mm_castsi128_ps(_mm_cmpgt_epi32(lanes, _mm_setzero_si128()));
            // Lanes without a flag get back the value just loaded from `out`, so they come through
            // every pass unchanged.
            _mm_storeu_ps(out + i, math::Select(set, sum, _mm_loadu_ps(out + i)));
        }
        for (; i < count; ++i)
        {
            float sum = first == 0 ? 0.0f : out[i];
            for (uint32_t k = 0; k < n; ++k)
            {
                sum += weights[first + k] * in[k][i];
            }
            if (last)
            {
                sum += rest * defaults[i];
            }
            out[i] = mask[i] ? sum : out[i];
        }
    }
}

// b: the defaults while the untouched flag is set, else the output so far.
template <class T>
inline T Base(bool untouched, const T& defaults, const T& output)
{
    return untouched ? defaults : output;
}

// Makes the same choice as Base before loading, so only the chosen vector is read.
inline v4 BaseVector(bool untouched, const float4& defaults, const float4& output)
{
    return math::Load(untouched ? defaults : output);
}

// A full override: the layer's values where its mask is set, which are then touched.
template <class T>
void OverrideUnderMask(uint32_t count, const T* layer, T* out, bool* untouched, const bool* mask)
{
    if (count == 0)
    {
        return;
    }
    if constexpr (std::is_same_v<T, float>)
    {
        SelectFloats(count, layer, out, mask, out);
    }
    else
    {
        SelectVectors(count, layer, out, mask, out);
    }
    // Flags are bytes of 0 or 1: eight clear at once.
    uint32_t i = 0;
    // XOR with ones turns each mask flag into its opposite, and the AND then clears the touched
    // elements. Untouched flags 1,1,0 under mask 1,0,1 become 0,1,0, so a flag already cleared is
    // never set again.
    for (; i + 8 <= count; i += 8)
    {
        uint64_t u;
        uint64_t m;
        std::memcpy(&u, untouched + i, 8);
        std::memcpy(&m, mask + i, 8);
        u &= m ^ 0x0101010101010101ull;
        std::memcpy(untouched + i, &u, 8);
    }
    for (; i < count; ++i)
    {
        untouched[i] = untouched[i] & !mask[i];
    }
}

// Puts one layer over the output. Elements outside the mask keep both their value and their
// untouched flag, so a later layer can still start them from the defaults.
void LayerBlendVectors(uint32_t count, const float4* layer, const float4* defaults, float4* out, bool* untouched,
                       const bool* mask, bool additive, float weight)
{
    const v4 w = math::Splat(weight);
    // A weight of 1 or more is a full override unless the layer is additive, and so is NaN, since
    // its comparison is false. Additive layers use the weight as it is.
    const bool interpolate = weight < 1.0f;
    if (!additive && !interpolate)
    {
        OverrideUnderMask(count, layer, out, untouched, mask);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!mask[i])
        {
            continue;
        }
        // The first layer to reach an element builds on the defaults, and later ones build on what
        // the earlier layers left in `out`.
        const v4 b = BaseVector(untouched[i], defaults[i], out[i]);
        const v4 l = math::Load(layer[i]);
        v4 r;
        if (additive)
        {
            r = _mm_add_ps(b, _mm_mul_ps(w, l));
        }
        else if (interpolate)
        {
            // Moves from the base toward the layer by the weight: base 4, layer 8 and weight 0.25
            // give 5.
            r = _mm_add_ps(b, _mm_mul_ps(w, _mm_sub_ps(l, b)));
        }
        else
        {
            r = l;
        }
        math::Store(r, out[i]);
        // Cleared once per blended element so that the next layer reads `out`; leaving it set
        // would make that layer start from the defaults and lose this one.
        untouched[i] = false;
    }
}

// Follows LayerBlendVectors step for step, with rotations combined by products and normalised
// interpolation in place of sums.
void LayerBlendQuaternions(uint32_t count, const float4* layer, const float4* defaults, float4* out, bool* untouched,
                           const bool* mask, bool additive, float weight)
{
    const v4 w = math::Splat(weight);
    const bool interpolate = weight < 1.0f;
    if (!additive && !interpolate)
    {
        OverrideUnderMask(count, layer, out, untouched, mask);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!mask[i])
        {
            continue;
        }
        const v4 b = BaseVector(untouched[i], defaults[i], out[i]);
        const v4 l = math::Load(layer[i]);
        v4 r;
        if (additive)
        {
            // The weighted layer rotation multiplies the base from the right.
            // ValueArraySubtractReference forms its differences to suit this order, and swapping
            // the operands would turn about different axes.
            r = math::QuatMul(b, math::QuatWeight(l, weight));
        }
        else if (interpolate)
        {
            // The layer is aligned to the base before the two are interpolated. The straight line
            // between unit quaternions cuts inside the unit sphere, down to a length of about 0.71
            // halfway between perpendicular ones, hence the normalisation.
            r = math::Normalize4(_mm_add_ps(b, _mm_mul_ps(w, _mm_sub_ps(math::QuatAlign(l, b), b))));
        }
        else
        {
            r = l;
        }
        math::Store(r, out[i]);
        untouched[i] = false;
    }
}

// The scalar counterpart of LayerBlendVectors, with the same base choice, override path and flag
// handling.
void LayerBlendFloats(uint32_t count, const float* layer, const float* defaults, float* out, bool* untouched,
                      const bool* mask, bool additive, float weight)
{
    const bool interpolate = weight < 1.0f;
    if (!additive && !interpolate)
    {
        OverrideUnderMask(count, layer, out, untouched, mask);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!mask[i])
        {
            continue;
        }
        const float b = Base(untouched[i], defaults[i], out[i]);
        if (additive)
        {
            out[i] = layer[i] * weight + b;
        }
        else if (interpolate)
        {
            out[i] = layer[i] * weight + (1.0f - weight) * b;
        }
        else
        {
            out[i] = layer[i];
        }
        // Even a layer of weight 0 marks its masked elements as touched. That is consistent,
        // because the base, possibly the default, has just been written to `out`.
        untouched[i] = false;
    }
}

void SubtractVectors(uint32_t count, const float4* reference, float4* values, const bool* mask)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (mask[i])
        {
            math::Store(_mm_sub_ps(math::Load(values[i]), math::Load(reference[i])), values[i]);
        }
    }
}

// Adds `weight` times (a - b) to the output in place. Elements outside the mask are left alone.
void AddVectorDifferences(uint32_t count, const float4* a, const float4* b, float4* out, const bool* mask, float weight)
{
    const v4 w = math::Splat(weight);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (mask[i])
        {
            const v4 d = _mm_mul_ps(w, _mm_sub_ps(math::Load(a[i]), math::Load(b[i])));
            math::Store(_mm_add_ps(math::Load(out[i]), d), out[i]);
        }
    }
}
} // namespace

// The map has one slot per destination entry, holding the index of the source entry to read or -1
// for none. Several destinations may read one source. Any index other than -1 is used unchecked,
// so it must lie within the source's entries.
void ValueArrayGather(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                      const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map)
{
    const ValueConstant* from = sourceConstant.m_ValueArray.begin();
    const ValueConstant* to = destinationConstant.m_ValueArray.begin();
    for (uint32_t i = 0; i < destinationConstant.m_ValueArray.size; ++i)
    {
        if (map[i] != -1)
        {
            CopyEntryValue(from[map[i]], source, to[i], destination);
        }
    }
}

// The reverse direction: the map has one slot per source entry and names the destination. The map
// {2, -1} writes source 0 to destination 2 and drops source 1. If two sources name one
// destination, the later one wins.
void ValueArrayScatter(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                       const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map)
{
    const ValueConstant* from = sourceConstant.m_ValueArray.begin();
    const ValueConstant* to = destinationConstant.m_ValueArray.begin();
    for (uint32_t i = 0; i < sourceConstant.m_ValueArray.size; ++i)
    {
        if (map[i] != -1)
        {
            CopyEntryValue(from[i], source, to[map[i]], destination);
        }
    }
}

// Overwrites the destination where the flag is set and leaves everything else in it alone.
void ValueArrayMaskedCopy(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    MaskedCopy<false>(source, destination, mask);
}

// Overwrites where the flag is clear, the exact complement of ValueArrayMaskedCopy over the flags
// the mask holds.
void ValueArrayInverseMaskedCopy(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    MaskedCopy<true>(source, destination, mask);
}

// Needs at least one input, since the ints are read from the chosen one whatever the count. Bools
// in the output are not touched.
void ValueArrayBlend(const ValueArray* defaults, ValueArray& output, const ValueArray* const* inputs,
                     const float* weights, uint32_t count, const ValueArrayMask& mask)
{
    float sum = 0.0f;
    uint32_t chosen = 0;
    for (uint32_t k = 0; k < count; ++k)
    {
        sum += weights[k];
        // A comparison with a NaN is false, so a NaN weight never changes the choice.
        if (weights[k] > weights[chosen])
        {
            chosen = k;
        }
    }
    // The defaults fill only what the weights leave below 1: weights 0.5 and 0.25 leave 0.25 for
    // them. A sum above 1 is not scaled back, and its negative rest goes unused because `rest` is
    // null then. A NaN sum also leaves the defaults out.
    const bool useDefaults = defaults != nullptr && sum < 1.0f;
    const ValueArray* rest = useDefaults ? defaults : nullptr;
    const float restWeight = 1.0f - sum;

    BlendVectors(output.m_PositionCount, output.m_PositionValues.Get(),
                 rest != nullptr ? rest->m_PositionValues.Get() : nullptr, restWeight, inputs,
                 &ValueArray::m_PositionValues, weights, count, mask.m_PositionValues.Get());
    BlendVectors(output.m_ScaleCount, output.m_ScaleValues.Get(), rest != nullptr ? rest->m_ScaleValues.Get() : nullptr,
                 restWeight, inputs, &ValueArray::m_ScaleValues, weights, count, mask.m_ScaleValues.Get());
    BlendQuaternions(output.m_QuaternionCount, output.m_QuaternionValues.Get(),
                     rest != nullptr ? rest->m_QuaternionValues.Get() : nullptr, restWeight, inputs, weights, count,
                     mask.m_QuaternionValues.Get());
    BlendFloats(output.m_FloatCount, output.m_FloatValues.Get(), rest != nullptr ? rest->m_FloatValues.Get() : nullptr,
                restWeight, inputs, weights, count, mask.m_FloatValues.Get());

    // Ints cannot be mixed, so all come from the input with the largest weight. The comparison
    // above is strict, so a tie such as 0.5 and 0.5 keeps the earlier input.
    const int32_t* ints = inputs[chosen]->m_IntValues.Get();
    int32_t* out = output.m_IntValues.Get();
    const bool* intMask = mask.m_IntValues.Get();
    for (uint32_t i = 0; i < output.m_IntCount; ++i)
    {
        out[i] = intMask[i] ? ints[i] : out[i];
    }
}

// Fills the destination from `a` where the flag is set and from `b` elsewhere, with lengths taken
// from the destination. Bools are not selected.
void ValueArraySelect(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask, ValueArray& destination)
{
    if (destination.m_IntCount != 0)
    {
        SelectElements(destination.m_IntCount, a.m_IntValues.Get(), b.m_IntValues.Get(), mask.m_IntValues.Get(),
                       destination.m_IntValues.Get());
    }
    // CopyWhenAllSet has already done the copy when it returns true, so the select runs only for a
    // mask with at least one clear flag.
    if (destination.m_FloatCount != 0 && !CopyWhenAllSet(destination.m_FloatCount, a.m_FloatValues.Get(),
                                                         mask.m_FloatValues.Get(), destination.m_FloatValues.Get()))
    {
        SelectFloats(destination.m_FloatCount, a.m_FloatValues.Get(), b.m_FloatValues.Get(), mask.m_FloatValues.Get(),
                     destination.m_FloatValues.Get());
    }
    const auto vectors = [](uint32_t count, const OffsetPtr<float4>& from, const OffsetPtr<float4>& other,
                            const OffsetPtr<bool>& flags, OffsetPtr<float4>& to)
    {
        if (count != 0 && !CopyWhenAllSet(count, from.Get(), flags.Get(), to.Get()))
        {
            SelectVectors(count, from.Get(), other.Get(), flags.Get(), to.Get());
        }
    };
    vectors(destination.m_PositionCount, a.m_PositionValues, b.m_PositionValues, mask.m_PositionValues,
            destination.m_PositionValues);
    vectors(destination.m_QuaternionCount, a.m_QuaternionValues, b.m_QuaternionValues, mask.m_QuaternionValues,
            destination.m_QuaternionValues);
    vectors(destination.m_ScaleCount, a.m_ScaleValues, b.m_ScaleValues, mask.m_ScaleValues, destination.m_ScaleValues);
}

// Finishes a sum whose inputs were added already weighted, giving it the defaults' share and unit
// quaternions. The weights must be the ones the sum was made with. There is no mask, so every
// element is completed, and ints and bools stay as they are.
void ValueArrayCompleteSum(const ValueArray* defaults, const float* weights, uint32_t count, ValueArray& sum)
{
    float total = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
    {
        total += weights[k];
    }
    // The same rule as in ValueArrayBlend: a total of 0.75 adds a quarter of the defaults, while a
    // total of 1 or more adds nothing.
    const ValueArray* rest = defaults != nullptr && total < 1.0f ? defaults : nullptr;
    const v4 restWeight = math::Splat(1.0f - total);
    if (rest != nullptr)
    {
        const auto addRest = [&](uint32_t n, float4* out, const float4* from)
        {
            for (uint32_t i = 0; i < n; ++i)
            {
                math::Store(_mm_add_ps(math::Load(out[i]), _mm_mul_ps(restWeight, math::Load(from[i]))), out[i]);
            }
        };
        addRest(sum.m_PositionCount, sum.m_PositionValues.Get(), rest->m_PositionValues.Get());
        addRest(sum.m_ScaleCount, sum.m_ScaleValues.Get(), rest->m_ScaleValues.Get());
        const float restScalar = 1.0f - total;
        float* floats = sum.m_FloatValues.Get();
        const float* restFloats = rest->m_FloatValues.Get();
        for (uint32_t i = 0; i < sum.m_FloatCount; ++i)
        {
            floats[i] = floats[i] + restScalar * restFloats[i];
        }
    }
    float4* q = sum.m_QuaternionValues.Get();
    const float4* restQ = rest != nullptr ? rest->m_QuaternionValues.Get() : nullptr;
    // Runs with or without defaults, because the summed quaternions still have to be normalised.
    // The defaults' share goes in first, as normalising before it would change its proportion.
    for (uint32_t i = 0; i < sum.m_QuaternionCount; ++i)
    {
        v4 s = math::Load(q[i]);
        if (restQ != nullptr)
        {
            s = math::QuatAccumulate(s, _mm_mul_ps(restWeight, math::Load(restQ[i])));
        }
        math::Store(math::Normalize4(s), q[i]);
    }
}

// Called once per layer on the same output and untouched mask, and the order of calls matters
// since each layer builds on the result of those before it. Lengths come from the layer. Bools are
// not blended.
void ValueArrayLayerBlend(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask,
                          bool additive, ValueArray& output, ValueArrayMask& untouched, float weight)
{
    LayerBlendVectors(layer.m_PositionCount, layer.m_PositionValues.Get(), defaults.m_PositionValues.Get(),
                      output.m_PositionValues.Get(), untouched.m_PositionValues.Get(), layerMask.m_PositionValues.Get(),
                      additive, weight);
    LayerBlendVectors(layer.m_ScaleCount, layer.m_ScaleValues.Get(), defaults.m_ScaleValues.Get(),
                      output.m_ScaleValues.Get(), untouched.m_ScaleValues.Get(), layerMask.m_ScaleValues.Get(),
                      additive, weight);
    LayerBlendQuaternions(layer.m_QuaternionCount, layer.m_QuaternionValues.Get(), defaults.m_QuaternionValues.Get(),
                          output.m_QuaternionValues.Get(), untouched.m_QuaternionValues.Get(),
                          layerMask.m_QuaternionValues.Get(), additive, weight);
    LayerBlendFloats(layer.m_FloatCount, layer.m_FloatValues.Get(), defaults.m_FloatValues.Get(),
                     output.m_FloatValues.Get(), untouched.m_FloatValues.Get(), layerMask.m_FloatValues.Get(), additive,
                     weight);

    // NaN is not above 0.5: the lower layers' ints stay.
    const bool takeLayer = weight > 0.5f;
    const int32_t* layerInts = layer.m_IntValues.Get();
    const int32_t* defaultInts = defaults.m_IntValues.Get();
    int32_t* out = output.m_IntValues.Get();
    const bool* mask = layerMask.m_IntValues.Get();
    bool* fresh = untouched.m_IntValues.Get();
    for (uint32_t i = 0; i < layer.m_IntCount; ++i)
    {
        if (mask[i])
        {
            // Ints switch over instead of blending: a weight of 0.6 takes the layer's int, exactly
            // 0.5 keeps the base. `additive` makes no difference to them.
            out[i] = takeLayer ? layerInts[i] : Base(fresh[i], defaultInts[i], out[i]);
            // Cleared even when the layer's int was not taken, because `out` now holds the base
            // value, which the next layer can build on.
            fresh[i] = false;
        }
    }
}

// Turns masked values into differences from the reference, in the form an additive layer expects:
// value 5 with reference 3 becomes 2, and adding that at weight 1 to a base of 3 gives 5 again.
// Ints and bools are unchanged.
void ValueArraySubtractReference(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask)
{
    SubtractVectors(values.m_PositionCount, reference.m_PositionValues.Get(), values.m_PositionValues.Get(),
                    mask.m_PositionValues.Get());
    SubtractVectors(values.m_ScaleCount, reference.m_ScaleValues.Get(), values.m_ScaleValues.Get(),
                    mask.m_ScaleValues.Get());
    const float4* referenceQ = reference.m_QuaternionValues.Get();
    float4* q = values.m_QuaternionValues.Get();
    const bool* quaternionMask = mask.m_QuaternionValues.Get();
    for (uint32_t i = 0; i < values.m_QuaternionCount; ++i)
    {
        if (quaternionMask[i])
        {
            // The conjugate undoes a unit rotation, so reference times result gives back the
            // value. It stands on the left because additive layers multiply their rotation onto
            // the right of the base.
            math::Store(math::Normalize4(math::QuatMul(math::QuatConj(math::Load(referenceQ[i])), math::Load(q[i]))),
                        q[i]);
        }
    }
    const float* referenceF = reference.m_FloatValues.Get();
    float* f = values.m_FloatValues.Get();
    const bool* floatMask = mask.m_FloatValues.Get();
    for (uint32_t i = 0; i < values.m_FloatCount; ++i)
    {
        f[i] = floatMask[i] ? f[i] - referenceF[i] : f[i];
    }
}

// Moves the output by a weighted share of the way from `b` to `a`, reading lengths from the output
// and leaving ints and bools alone.
void ValueArrayAddDifference(const ValueArray& a, const ValueArray& b, ValueArray& output, const ValueArrayMask& mask,
                             float weight)
{
    AddVectorDifferences(output.m_PositionCount, a.m_PositionValues.Get(), b.m_PositionValues.Get(),
                         output.m_PositionValues.Get(), mask.m_PositionValues.Get(), weight);
    AddVectorDifferences(output.m_ScaleCount, a.m_ScaleValues.Get(), b.m_ScaleValues.Get(), output.m_ScaleValues.Get(),
                         mask.m_ScaleValues.Get(), weight);
    const float4* qa = a.m_QuaternionValues.Get();
    const float4* qb = b.m_QuaternionValues.Get();
    float4* q = output.m_QuaternionValues.Get();
    const bool* quaternionMask = mask.m_QuaternionValues.Get();
    for (uint32_t i = 0; i < output.m_QuaternionCount; ++i)
    {
        if (quaternionMask[i])
        {
            // conj(b) times a is the rotation that leads from `b` to `a` when applied on the
            // right. It is weighted first and then multiplied onto the right of the output, whose
            // result is normalised again.
            const v4 d = math::QuatWeight(math::QuatMul(math::QuatConj(math::Load(qb[i])), math::Load(qa[i])), weight);
            math::Store(math::Normalize4(math::QuatMul(math::Load(q[i]), d)), q[i]);
        }
    }
    const float* fa = a.m_FloatValues.Get();
    const float* fb = b.m_FloatValues.Get();
    float* f = output.m_FloatValues.Get();
    const bool* floatMask = mask.m_FloatValues.Get();
    for (uint32_t i = 0; i < output.m_FloatCount; ++i)
    {
        // With a = 10, b = 4 and weight 0.5 the output grows by 3; without the flag it keeps its
        // value.
        f[i] = floatMask[i] ? f[i] + weight * (fa[i] - fb[i]) : f[i];
    }
}
} // namespace kinovo
