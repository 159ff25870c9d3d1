#pragma once

class MaterialPropertyBlock;
struct ShaderPropertyValues;
class Renderer;

// The block's records and values as the device reads them; they stay the block's.
ShaderPropertyValues GetPropertyValues(const MaterialPropertyBlock& block);
// Hands a block that is not the renderer's own to the device for the following draws; nothing for an
// empty one.
void ApplyPropertyBlock(const MaterialPropertyBlock& block);

// The renderer's property block in the device's form; null without a block or with an empty one.
const ShaderPropertyValues* GetRendererPropertyValues(const Renderer& renderer);
// Hands the renderer's property block to the device for the following draws; nothing without one.
void ApplyRendererPropertyBlock(const Renderer& renderer);
