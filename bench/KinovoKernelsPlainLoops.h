#pragma once

#include <cstdint>

// Plain scalar loops of the arithmetic the animation kernels do, built with -O3 -march=x86-64-v2 for
// the compiler to vectorise as it can: the kernels' speed aim is measured against them.
struct PlainVector
{
    alignas(16) float v[4];
};

struct PlainTransform
{
    PlainVector t, q, s;
};

// The weighted blend of `inputs` value sets (floats, positions, quaternions with the shortest arc and
// a normalisation) where the mask flags are set.
void PlainBlend(const float* const* floats, const PlainVector* const* positions, const PlainVector* const* quaternions,
                const float* weights, int inputs, int floatCount, int vectorCount, const bool* mask, float* outFloats,
                PlainVector* outPositions, PlainVector* outQuaternions);
// global[i] = global[parent[i]] ∘ local[i], global[0] = local[0].
void PlainLocalToGlobal(const int32_t* parents, const PlainTransform* local, PlainTransform* global, int count);
