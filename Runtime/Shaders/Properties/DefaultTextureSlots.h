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
} // namespace Prismark

// The device texture ids that stand in, per texture dimension 0 to 5, for a material slot without
// a texture; the built-in textures fill them at start-up. 0 for an unfilled or out-of-range entry.
int32_t GetDefaultTextureIDForDimension(int dimension);
void SetDefaultTextureIDForDimension(int dimension, int32_t textureID);
