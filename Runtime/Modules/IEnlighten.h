#pragma once

#include <cstdint>

struct ColorRGBAf;
class Renderer;

// The real-time global-illumination runtime, when one is installed (GetIEnlighten).
class IEnlighten
{
public:
    virtual ~IEnlighten() = default;

    // An animated "_EmissionColor" of a renderer with a real-time lightmap; true when the colour
    // reached its system's emission.
    virtual bool UpdateRendererEmission(Renderer& renderer, const ColorRGBAf& color) = 0;
    // The renderer's system renders its albedo and emission again in the next update; false for a
    // renderer of no system.
    virtual bool MarkRendererSystemDirty(int32_t rendererInstanceID) = 0;
};
