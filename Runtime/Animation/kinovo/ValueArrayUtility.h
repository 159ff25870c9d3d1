#pragma once

#include "Runtime/Animation/ValueArray.h"
#include "Runtime/Animation/ValueArrayConstant.h"
#include "Runtime/Animation/kinovo/Allocator.h"

#include <cstdint>

// Making, freeing, copying and looking up value arrays and their masks. Records come from the
// allocator the caller passes and go back to it; destroy accepts null. An element array whose
// storage cannot be had stays empty (count 0, offset 0); a record that cannot be had is null.
namespace kinovo
{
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
} // namespace kinovo
