#pragma once

#include "Runtime/Textures/Procedural/SubstanceKit.h"

#include <cstdint>

class ProceduralMaterial;

// Fills the image input at the engine input index from its source texture, as the engine's
// request asks: transparent black without a texture, opaque red when it cannot be read.
void ApplyTextureInput(ProceduralMaterial& material, uint32_t inputIndex, const SubstanceInputTextureRecord& request);
