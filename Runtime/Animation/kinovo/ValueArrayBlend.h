#pragma once

#include "Runtime/Animation/ValueArray.h"
#include "Runtime/Animation/ValueArrayConstant.h"

#include <cstdint>

// The kernels that move and mix whole value arrays: copies through an index map or under a mask,
// the weighted blend of several motions, a layer's blend into the layers below it, and differences.
// They never allocate and check no index (the constants that sized the arrays guarantee them).
// Quaternion sums take the shortest arc; every normalisation of a zero quaternion gives the identity.
namespace kinovo
{
// For each destination entry i: j = map[i]; when j is not -1 and both entries are of one kind,
// the source value of entry j is copied into the destination value of entry i (not when either
// index lies past its kind's values).
void ValueArrayGather(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                      const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map);
// The same copy driven by the source: for each source entry i, map[i] names the destination entry.
void ValueArrayScatter(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                       const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map);

// destination[i] = source[i] where the mask's flag i is set (clear, for the inverse), over the
// destination's counts. Bools past the mask's bool flags (a mask made from a constant has none) are
// left alone.
void ValueArrayMaskedCopy(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
void ValueArrayInverseMaskedCopy(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);

// The weighted sum of `count` (at least 1) inputs into the output where the mask is set; with
// defaults and a weight sum below 1 the defaults take the rest. Ints come from the first input of
// the strictly largest weight; bools are left alone.
void ValueArrayBlend(const ValueArray* defaults, ValueArray& output, const ValueArray* const* inputs,
                     const float* weights, uint32_t count, const ValueArrayMask& mask);

// destination[i] = mask[i] ? a[i] : b[i] over the destination's counts; bools are left alone.
void ValueArraySelect(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask, ValueArray& destination);

// Completes a weighted sum of `count` (at least 1) inputs that was added up in input order from zero
// (quaternions by shortest arc): the defaults' rest where the weights sum below 1, quaternions
// normalised. Where the mask is set, the sum then equals ValueArrayBlend's output of the same inputs
// bit for bit (ints aside, which this leaves alone); elsewhere it holds no meaningful value.
void ValueArrayCompleteSum(const ValueArray* defaults, const float* weights, uint32_t count, ValueArray& sum);

// One layer's values into the output of the layers below it, where the layer mask is set: each value
// blends against the defaults while its untouched flag is set, else against the output, and clears
// the flag. Additive layers add (quaternions: multiply by the layer weighted by `weight`); override
// layers interpolate, or copy at a weight of 1 or more. Ints take the layer's above 0.5.
void ValueArrayLayerBlend(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask,
                          bool additive, ValueArray& output, ValueArrayMask& untouched, float weight);

// values = values - reference where the mask is set (quaternions: conj(reference) ⊗ value).
void ValueArraySubtractReference(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask);
// output += weight (a - b) where the mask is set (quaternions: output ⊗ (conj(b) ⊗ a weighted)).
void ValueArrayAddDifference(const ValueArray& a, const ValueArray& b, ValueArray& output, const ValueArrayMask& mask,
                             float weight);
} // namespace kinovo
