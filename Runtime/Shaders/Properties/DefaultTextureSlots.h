#pragma once

#include <cstdint>

namespace Prismark
{
class TexEnv;

// The six process-wide slots that texture lookups fall back to when a property has no texture,
// one per texture dimension 0 to 5 (slot d has assigned and declared dimension d, no texture and
// neutral scale, offset and mip bias). Main thread only.
void CreateDefaultTextureSlots();  // a second call does nothing
void DestroyDefaultTextureSlots(); // each slot leaves its texture's user list
// Dimension 0..5; none before creation or out of range.
TexEnv* GetDefaultTextureSlot(int dimension);

// The device texture id that an empty slot binds for its declared dimension 0..5: the built-in
// default textures fill the table once they exist; 0 until then and outside the range.
int32_t GetDefaultTextureIDForDimension(int dimension);
void SetDefaultTextureIDForDimension(int dimension, int32_t textureID);
} // namespace Prismark
