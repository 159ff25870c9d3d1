#pragma once

#include "Runtime/Animation/ValueArray.h"
#include "Runtime/Animation/ValueArrayConstant.h"
#include "Runtime/Animation/kinovo/Allocator.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// Making, freeing, copying and looking up value arrays and their masks. Records come from the
// allocator the caller passes and go back to it; destroy accepts null. An element array whose
// storage cannot be had stays empty (count 0, offset 0); a record that cannot be had is null.
namespace kinovo
{
// `count` bytes set to `byte`, as memset sets them: the few bytes of a mask or of a frame's flags
// as overlapping words, without the cost of a call.
inline void FillBytes(void* target, uint8_t byte, size_t count)
{
    unsigned char* b = static_cast<unsigned char*>(target);
    const uint64_t word = uint64_t(byte) * 0x0101010101010101ull;
    if (count > 64)
    {
        std::memset(b, byte, count);
    }
    else if (count >= 8)
    {
        for (size_t i = 0; i + 8 <= count; i += 8)
        {
            std::memcpy(b + i, &word, 8);
        }
        std::memcpy(b + count - 8, &word, 8);
    }
    else if (count >= 4)
    {
        std::memcpy(b, &word, 4);
        std::memcpy(b + count - 4, &word, 4);
    }
    else if (count >= 2)
    {
        std::memcpy(b, &word, 2);
        std::memcpy(b + count - 2, &word, 2);
    }
    else if (count == 1)
    {
        b[0] = byte;
    }
}

// `count` mask flags set to `flag`, in the blocks the mask operations read them in: sixteen at a
// time with a last block that may overlap, so that each of their loads finds one store to take its
// bytes from rather than waiting for several to land; fewer than sixteen as FillBytes sets them.
inline void FillFlags(bool* flags, uint32_t count, bool flag)
{
    if (count < 16)
    {
        FillBytes(flags, flag ? 1 : 0, count);
        return;
    }
    const __m128i v = _mm_set1_epi8(flag ? 1 : 0);
    for (uint32_t i = 0; i + 16 <= count; i += 16)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(flags + i), v);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(flags + count - 16), v);
}

// `count` entries, entry i of kind `type` at slot i (ids 0).
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator);
// A byte copy of the first `count` entries of `source` (count at most the source's).
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, uint32_t count,
                                           memory::Allocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);

// The position of the first entry with `id` in the constant's order (not its m_Index); -1 for a
// null or empty constant or a missing id.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);

// One element per entry of each kind with storage (bools and triggers share the bool array), set to
// the kind's default: false, 0, 0, (0, 0, 0, 0), (0, 0, 0, 1), (1, 1, 1, 1).
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);
// Per kind, the first min(source, destination) elements.
void ValueArrayCopy(const ValueArray& source, ValueArray& destination);

// One cleared flag per int, float, position, quaternion and scale entry; no bool flags.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);

// The mask operations act on the five flagged kinds over the destination's counts; a source holds
// at least as many flags (both masks of one constant).
void SetValueArrayMask(ValueArrayMask& mask, bool flag);
void ValueArrayMaskCopy(ValueArrayMask& destination, const ValueArrayMask& source);
void ValueArrayMaskOr(ValueArrayMask& destination, const ValueArrayMask& source);
void ValueArrayMaskAnd(ValueArrayMask& destination, const ValueArrayMask& source);
void ValueArrayMaskInvert(ValueArrayMask& mask);
// destination = !source (two masks, not one).
void ValueArrayMaskCopyInverted(ValueArrayMask& destination, const ValueArrayMask& source);
// destination &= source, then inverse = !destination, in one pass (over the destination's counts);
// true when the source cleared a flag of the destination.
bool ValueArrayMaskAndWithInverse(ValueArrayMask& destination, const ValueArrayMask& source, ValueArrayMask& inverse);
// The same; `allSet` tells whether every flag of the destination is set after it (the inverse clear).
bool ValueArrayMaskAndWithInverse(ValueArrayMask& destination, const ValueArrayMask& source, ValueArrayMask& inverse,
                                  bool& allSet);
} // namespace kinovo
