#pragma once

struct ColorRGBAf;
class Renderer;

// The real-time global-illumination runtime, when one is installed (GetIEnlighten).
class IEnlighten
{
public:
    virtual ~IEnlighten() = default;

    // An animated "_EmissionColor" of a renderer with a real-time lightmap.
    virtual void UpdateDynamicEmission(Renderer& renderer, const ColorRGBAf& color) = 0;
};
