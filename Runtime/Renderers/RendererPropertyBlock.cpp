#include "Runtime/Renderers/RendererPropertyBlock.h"

#include "Runtime/Renderers/Renderer.h"

const ShaderPropertyValues* GetRendererPropertyValues(const Renderer&)
{
    return nullptr;
}

void ApplyRendererPropertyBlock(const Renderer&) {}
