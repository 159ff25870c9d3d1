/*
 * Builds, frees, copies and searches the constants, value arrays and masks that the blending
 * kernels run on. A constant lists typed entries; CountKinds tallies them per kind, and that tally
 * sizes both the value array and the mask made from the constant, so flag i of a kind stands for
 * element i of that kind. Creation hands back either a record or null, and the matching destroy
 * function must receive the allocator that made it. The mask operations share two byte-parallel
 * kernels, Combine and AndWithInverse, which run once per kind over the destination's counts.
 */
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"

#include "Runtime/Animation/OffsetPtrField.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace kinovo
{
namespace
{
// Elements needed per storage kind, tallied from a constant before any array is allocated.
struct KindCounts
{
    uint32_t bools = 0;
    uint32_t ints = 0;
    uint32_t floats = 0;
    uint32_t positions = 0;
    uint32_t quaternions = 0;
    uint32_t scales = 0;
};

// With countBools set, the entries float, trigger, bool, position give floats 1, bools 2,
// positions 1. Without it bools stays 0 and the rest is the same, which is how masks are sized.
KindCounts CountKinds(const ValueArrayConstant& constant, bool countBools)
{
    KindCounts counts;
    for (const ValueConstant& entry : constant.m_ValueArray)
    {
        switch (entry.m_Type)
        {
            case kValueTypeFloat:
                ++counts.floats;
                break;
            case kValueTypeInt:
                ++counts.ints;
                break;
            // Both kinds share one array, so a constant with two bools and one trigger needs three
            // bool elements.
            case kValueTypeBool:
            case kValueTypeTrigger:
                counts.bools += countBools ? 1 : 0;
                break;
            case kValueTypePosition:
                ++counts.positions;
                break;
            case kValueTypeQuaternion:
                ++counts.quaternions;
                break;
            case kValueTypeScale:
                ++counts.scales;
                break;
            // An entry of another type gets no element in any array, yet it still occupies a
            // position in the constant.
            default:
                break;
        }
    }
    return counts;
}

// Clears the count together with the storage, so that the record does not go on claiming elements
// it has lost.
template <class T>
void Free(memory::Allocator& allocator, uint32_t& count, OffsetPtr<T>& data)
{
    OffsetPtrArray::Release(allocator, data);
    count = 0;
}

// Copying 5 elements into room for 3 takes the first 3; copying 2 into room for 3 leaves the third
// element as it was.
template <class T>
void CopyPrefix(uint32_t sourceCount, const OffsetPtr<T>& source, uint32_t destinationCount, OffsetPtr<T>& destination)
{
    const uint32_t count = std::min(sourceCount, destinationCount);
    if (count != 0)
    {
        std::copy_n(source.Get(), count, destination.Get());
    }
}

// A count of 0 writes nothing: FillFlags passes it to FillBytes, where no branch matches.
void Fill(uint32_t count, OffsetPtr<bool>& flags, bool flag)
{
    FillFlags(flags.Get(), count, flag);
}

// Flags are bytes of 0 or 1, so eight of them combine as one word; `op` takes the destination's and
// the source's bytes and a word of ones in each byte it covers. An op that gives the same result
// when applied twice (`Repeatable`) ends on one last word that overlaps the one before.
template <bool Repeatable, class Op>
void Combine(uint32_t count, OffsetPtr<bool>& destination, const OffsetPtr<bool>& source, Op op)
{
    // An empty kind returns before either pointer is resolved.
    if (count == 0)
    {
        return;
    }
    bool* d = destination.Get();
    const bool* s = source.Get();
    // Loads and stores go through memcpy because `at` need not be a multiple of 8, as with the
    // overlapping last word. Both words are loaded before the store, so destination and source may
    // be the same array.
    const auto word = [&](uint32_t at)
    {
        uint64_t a;
        uint64_t b;
        std::memcpy(&a, d + at, 8);
        std::memcpy(&b, s + at, 8);
        a = op(a, b, 0x0101010101010101ull);
        std::memcpy(d + at, &a, 8);
    };
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8)
    {
        word(i);
    }
    // With 13 flags the loop covers 0 to 7, then one word at 5 covers 5 to 12, combining flags 5
    // to 7 twice. This is why `op` must be repeatable here.
    if (Repeatable && i < count && count >= 8)
    {
        word(count - 8);
        return;
    }
    // Reached with fewer than eight flags, or with the remainder of an operation that must touch
    // each flag exactly once.
    for (; i < count; ++i)
    {
        // Passing 1 as the word of ones lets the same `op` work on a single flag: an inversion of
        // a set flag computes 1 ^ 1 = 0.
        d[i] = op(uint64_t(d[i]), uint64_t(s[i]), uint64_t(1)) != 0;
    }
}

// destination &= source and inverse = !destination, sixteen flags at a time (eight for fewer than
// sixteen); true when a flag was cleared. `allSet` is cleared when a destination flag ends clear.
bool AndWithInverse(uint32_t count, OffsetPtr<bool>& destination, const OffsetPtr<bool>& source,
                    OffsetPtr<bool>& inverse, bool& allSet)
{
    // No flags means none was cleared and none ended clear, so `allSet` keeps its value.
    if (count == 0)
    {
        return false;
    }
    bool* d = destination.Get();
    const bool* s = source.Get();
    bool* n = inverse.Get();
    if (count >= 16)
    {
        const __m128i ones = _mm_set1_epi8(1);
        // `cleared` gathers by OR each flag that goes from set to clear; `kept` gathers by AND, so
        // a byte of it stays 1 only if that byte was set in every block.
        __m128i cleared = _mm_setzero_si128();
        __m128i kept = ones;
        // Repeating the last, overlapping block changes nothing.
        const auto block = [&](uint32_t at)
        {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
            // andnot inverts its first operand, giving a & ~b: set before and absent from the
            // source. It needs the old destination, which is loaded above and overwritten below.
            // On a repeated block the destination is already masked, so this adds nothing, and the
            // OR keeps what the first pass found.
            cleared = _mm_or_si128(cleared, _mm_andnot_si128(b, a));
            const __m128i both = _mm_and_si128(a, b);
            kept = _mm_and_si128(kept, both);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at), both);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(n + at), _mm_xor_si128(both, ones));
        };
        uint32_t i = 0;
        for (; i + 16 <= count; i += 16)
        {
            block(i);
        }
        // For 20 flags the loop handles 0 to 15 and this block starts at 4, covering 4 to 19.
        if (i < count)
        {
            block(count - 16);
        }
        // The comparison yields one mask bit per byte, so 0xFFFF means that all sixteen byte lanes
        // held 1 throughout. The AND with the old value lets an earlier kind's clear flag stand.
        allSet = allSet && _mm_movemask_epi8(_mm_cmpeq_epi8(kept, ones)) == 0xFFFF;
        // 0xFFFF here means that every byte of `cleared` is zero, so anything else reports a lost
        // flag.
        return _mm_movemask_epi8(_mm_cmpeq_epi8(cleared, _mm_setzero_si128())) != 0xFFFF;
    }
    uint64_t cleared = 0;
    uint64_t kept = 0x0101010101010101ull;
    // Between eight and sixteen flags the two words overlap, which changes nothing.
    const auto word = [&](uint32_t at)
    {
        uint64_t a;
        uint64_t b;
        std::memcpy(&a, d + at, 8);
        std::memcpy(&b, s + at, 8);
        // Must come before `a` is masked, since afterwards a & ~b would be zero.
        cleared |= a & ~b;
        a &= b;
        kept &= a;
        std::memcpy(d + at, &a, 8);
        a ^= 0x0101010101010101ull;
        std::memcpy(n + at, &a, 8);
    };
    if (count >= 8)
    {
        // With 11 flags the words start at 0 and 3; with exactly 8 both start at 0.
        word(0);
        word(count - 8);
        allSet = allSet && kept == 0x0101010101010101ull;
        return cleared != 0;
    }
    bool all = true;
    // Fewer than eight flags go one by one, as a whole word would run past the end of the arrays.
    for (uint32_t i = 0; i < count; ++i)
    {
        // Reads the old d[i] before the next line replaces it; the inverse and `all` then use the
        // new one. For d = 1 and s = 0 this sets `cleared`, d becomes 0, n becomes 1 and `all`
        // turns false.
        cleared |= d[i] && !s[i];
        d[i] = d[i] && s[i];
        n[i] = !d[i];
        all = all && d[i];
    }
    allSet = allSet && all;
    return cleared != 0;
}

// Applies one operation to the five kinds that masks made from a constant carry. The default suits
// operations whose second application changes nothing; one that toggles the destination must pass
// false.
template <bool Repeatable = true, class Op>
void CombineMasks(ValueArrayMask& destination, const ValueArrayMask& source, Op op)
{
    Combine<Repeatable>(destination.m_IntCount, destination.m_IntValues, source.m_IntValues, op);
    Combine<Repeatable>(destination.m_FloatCount, destination.m_FloatValues, source.m_FloatValues, op);
    Combine<Repeatable>(destination.m_PositionCount, destination.m_PositionValues, source.m_PositionValues, op);
    Combine<Repeatable>(destination.m_QuaternionCount, destination.m_QuaternionValues, source.m_QuaternionValues, op);
    Combine<Repeatable>(destination.m_ScaleCount, destination.m_ScaleValues, source.m_ScaleValues, op);
}
} // namespace

ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = CreateBlobRecord<ValueArrayConstant>(allocator);
    if (constant == nullptr)
    {
        return nullptr;
    }
    OffsetPtrArray::Resize(allocator, constant->m_ValueArray, count);
    // Runs to the array's own size rather than `count`, so if the storage was refused the loop
    // does nothing and the constant comes back empty, not null.
    for (uint32_t i = 0; i < constant->m_ValueArray.size; ++i)
    {
        constant->m_ValueArray[i].m_Type = type;
        // All entries are of one type, so an entry's slot within its kind equals its position.
        constant->m_ValueArray[i].m_Index = i;
    }
    return constant;
}

ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, uint32_t count,
                                           memory::Allocator& allocator)
{
    ValueArrayConstant* constant = CreateBlobRecord<ValueArrayConstant>(allocator);
    if (constant == nullptr)
    {
        return nullptr;
    }
    // A count above the source's is cut down to it, so the byte copy stays within the source.
    OffsetPtrArray::Resize(allocator, constant->m_ValueArray, std::min(count, source.m_ValueArray.size));
    if (constant->m_ValueArray.size != 0)
    {
        std::memcpy(constant->m_ValueArray.begin(), source.m_ValueArray.begin(),
                    constant->m_ValueArray.size * sizeof(ValueConstant));
    }
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
    {
        return;
    }
    // The entries go first, because the pointer to them lives inside the record released next.
    Free(allocator, constant->m_ValueArray.size, constant->m_ValueArray.data);
    allocator.Deallocate(constant);
}

// A linear scan, so the cost grows with the constant. Should two entries share an id, the earlier
// one is found.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
    {
        return -1;
    }
    const ValueConstant* entries = constant->m_ValueArray.begin();
    for (uint32_t i = 0; i < constant->m_ValueArray.size; ++i)
    {
        if (entries[i].m_ID == id)
        {
            return int32_t(i);
        }
    }
    return -1;
}

ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    ValueArray* values = CreateBlobRecord<ValueArray>(allocator);
    if (values == nullptr)
    {
        return nullptr;
    }
    // Bools are counted here, unlike for a mask, because the value array stores them.
    const KindCounts counts = CountKinds(constant, true);
    // Fresh elements hold false, 0 and (0, 0, 0, 0); only quaternions and scales need filling.
    // A short array would be indexed past its end by the kernels, so a refused one fails the whole.
    if (!OffsetPtrArray::Resize(allocator, values->m_BoolCount, values->m_BoolValues, counts.bools) ||
        !OffsetPtrArray::Resize(allocator, values->m_IntCount, values->m_IntValues, counts.ints) ||
        !OffsetPtrArray::Resize(allocator, values->m_FloatCount, values->m_FloatValues, counts.floats) ||
        !OffsetPtrArray::Resize(allocator, values->m_PositionCount, values->m_PositionValues, counts.positions) ||
        !OffsetPtrArray::Resize(allocator, values->m_QuaternionCount, values->m_QuaternionValues, counts.quaternions) ||
        !OffsetPtrArray::Resize(allocator, values->m_ScaleCount, values->m_ScaleValues, counts.scales))
    {
        // Gives back the arrays obtained before the refusal along with the record, so the caller
        // has nothing to free.
        DestroyValueArray(values, allocator);
        return nullptr;
    }
    // Zeros would be no rotation at all and a scale of zero, hence the identity quaternion and
    // unit scale. A kind without elements has count 0, and nothing is written.
    std::fill_n(values->m_QuaternionValues.Get(), values->m_QuaternionCount, float4(0.0f, 0.0f, 0.0f, 1.0f));
    std::fill_n(values->m_ScaleValues.Get(), values->m_ScaleCount, float4(1.0f, 1.0f, 1.0f, 1.0f));
    return values;
}

void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
{
    if (values == nullptr)
    {
        return;
    }
    Free(allocator, values->m_BoolCount, values->m_BoolValues);
    Free(allocator, values->m_IntCount, values->m_IntValues);
    Free(allocator, values->m_FloatCount, values->m_FloatValues);
    Free(allocator, values->m_PositionCount, values->m_PositionValues);
    Free(allocator, values->m_QuaternionCount, values->m_QuaternionValues);
    Free(allocator, values->m_ScaleCount, values->m_ScaleValues);
    allocator.Deallocate(values);
}

// Covers bools too, unlike the mask operations. Each kind is cut to its own shorter side, and
// destination elements beyond that keep their values.
void ValueArrayCopy(const ValueArray& source, ValueArray& destination)
{
    CopyPrefix(source.m_BoolCount, source.m_BoolValues, destination.m_BoolCount, destination.m_BoolValues);
    CopyPrefix(source.m_IntCount, source.m_IntValues, destination.m_IntCount, destination.m_IntValues);
    CopyPrefix(source.m_FloatCount, source.m_FloatValues, destination.m_FloatCount, destination.m_FloatValues);
    CopyPrefix(source.m_PositionCount, source.m_PositionValues, destination.m_PositionCount,
               destination.m_PositionValues);
    CopyPrefix(source.m_QuaternionCount, source.m_QuaternionValues, destination.m_QuaternionCount,
               destination.m_QuaternionValues);
    CopyPrefix(source.m_ScaleCount, source.m_ScaleValues, destination.m_ScaleCount, destination.m_ScaleValues);
}

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    ValueArrayMask* mask = CreateBlobRecord<ValueArrayMask>(allocator);
    if (mask == nullptr)
    {
        return nullptr;
    }
    // Passing false keeps bools and triggers out of the tally; no bool flags are allocated below.
    const KindCounts counts = CountKinds(constant, false);
    if (!OffsetPtrArray::Resize(allocator, mask->m_IntCount, mask->m_IntValues, counts.ints) ||
        !OffsetPtrArray::Resize(allocator, mask->m_FloatCount, mask->m_FloatValues, counts.floats) ||
        !OffsetPtrArray::Resize(allocator, mask->m_PositionCount, mask->m_PositionValues, counts.positions) ||
        !OffsetPtrArray::Resize(allocator, mask->m_QuaternionCount, mask->m_QuaternionValues, counts.quaternions) ||
        !OffsetPtrArray::Resize(allocator, mask->m_ScaleCount, mask->m_ScaleValues, counts.scales))
    {
        DestroyValueArrayMask(mask, allocator);
        return nullptr;
    }
    return mask;
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator)
{
    if (mask == nullptr)
    {
        return;
    }
    // A mask filled by hand may hold bool flags too.
    Free(allocator, mask->m_BoolCount, mask->m_BoolValues);
    Free(allocator, mask->m_IntCount, mask->m_IntValues);
    Free(allocator, mask->m_FloatCount, mask->m_FloatValues);
    Free(allocator, mask->m_PositionCount, mask->m_PositionValues);
    Free(allocator, mask->m_QuaternionCount, mask->m_QuaternionValues);
    Free(allocator, mask->m_ScaleCount, mask->m_ScaleValues);
    allocator.Deallocate(mask);
}

// Bool flags, if the mask has any, keep their state.
void SetValueArrayMask(ValueArrayMask& mask, bool flag)
{
    Fill(mask.m_IntCount, mask.m_IntValues, flag);
    Fill(mask.m_FloatCount, mask.m_FloatValues, flag);
    Fill(mask.m_PositionCount, mask.m_PositionValues, flag);
    Fill(mask.m_QuaternionCount, mask.m_QuaternionValues, flag);
    Fill(mask.m_ScaleCount, mask.m_ScaleValues, flag);
}

void ValueArrayMaskCopy(ValueArrayMask& destination, const ValueArrayMask& source)
{
    // Ignores the destination's old flags, so writing the overlapping word again stores the same
    // bytes.
    CombineMasks(destination, source, [](uint64_t, uint64_t s, uint64_t) { return s; });
}

void ValueArrayMaskOr(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CombineMasks(destination, source, [](uint64_t d, uint64_t s, uint64_t) { return d | s; });
}

void ValueArrayMaskAnd(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CombineMasks(destination, source, [](uint64_t d, uint64_t s, uint64_t) { return d & s; });
}

void ValueArrayMaskCopyInverted(ValueArrayMask& destination, const ValueArrayMask& source)
{
    // The result depends on the source alone, which makes it repeatable. Given one mask as both
    // arguments, the overlap would read flags already inverted and turn them back;
    // ValueArrayMaskInvert handles that case.
    CombineMasks(destination, source, [](uint64_t, uint64_t s, uint64_t ones) { return s ^ ones; });
}

bool ValueArrayMaskAndWithInverse(ValueArrayMask& destination, const ValueArrayMask& source, ValueArrayMask& inverse)
{
    // Receives the all-set result, which this overload drops.
    bool allSet = true;
    return ValueArrayMaskAndWithInverse(destination, source, inverse, allSet);
}

bool ValueArrayMaskAndWithInverse(ValueArrayMask& destination, const ValueArrayMask& source, ValueArrayMask& inverse,
                                  bool& allSet)
{
    // Starts true because the kinds can only turn it false. A mask with no flags therefore ends
    // with `allSet` true and a return value of false.
    allSet = true;
    // Most masks hold two or three of the five kinds; an empty one costs no call.
    const auto kind =
        [&allSet](uint32_t count, OffsetPtr<bool>& to, const OffsetPtr<bool>& from, OffsetPtr<bool>& inverted)
    {
        return count != 0 && AndWithInverse(count, to, from, inverted, allSet);
    };
    bool cleared = kind(destination.m_IntCount, destination.m_IntValues, source.m_IntValues, inverse.m_IntValues);
    // Joined with |= and not ||, which would skip the remaining kinds once one had lost a flag and
    // leave their destination and inverse flags unwritten.
    cleared |= kind(destination.m_FloatCount, destination.m_FloatValues, source.m_FloatValues, inverse.m_FloatValues);
    cleared |= kind(destination.m_PositionCount, destination.m_PositionValues, source.m_PositionValues,
                    inverse.m_PositionValues);
    cleared |= kind(destination.m_QuaternionCount, destination.m_QuaternionValues, source.m_QuaternionValues,
                    inverse.m_QuaternionValues);
    cleared |= kind(destination.m_ScaleCount, destination.m_ScaleValues, source.m_ScaleValues, inverse.m_ScaleValues);
    return cleared;
}

void ValueArrayMaskInvert(ValueArrayMask& mask)
{
    // Flipping a flag twice restores it, so the overlapping last word is ruled out. Ten flags are
    // done as one word for 0 to 7, then 8 and 9 singly. The mask stands in as its own source,
    // which the operation ignores.
    CombineMasks<false>(mask, mask, [](uint64_t d, uint64_t, uint64_t ones) { return d ^ ones; });
}
} // namespace kinovo
