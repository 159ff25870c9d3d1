#pragma once

// The particle sort that runs before a draw: keys by view depth or age, ordered, and the permutation
// applied in place to the particle arrays and the draw's render values.
#include "Runtime/Core/Math/Matrix4x4.h"

#include <cstdint>

class ParticleArrays;
struct ParticleRenderValues;

// Reorders the particles (and the render values with them, when given) by the sort mode: 1 by view
// depth under `matrix`, farthest first; 2 youngest first; 3 oldest first. Other modes leave
// everything as it is. Equal keys end in no particular order.
void SortParticles(const Matrix4x4f& matrix, ParticleArrays& particles, int32_t sortMode,
                   const ParticleRenderValues* values);
