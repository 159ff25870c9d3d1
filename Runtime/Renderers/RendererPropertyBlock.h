#pragma once

struct ShaderPropertyValues;
class Renderer;

// The renderer's property block in the device's form; null without a block or with an empty one.
const ShaderPropertyValues* GetRendererPropertyValues(const Renderer& renderer);
// Hands the renderer's property block to the device for the following draws; nothing without one.
void ApplyRendererPropertyBlock(const Renderer& renderer);
