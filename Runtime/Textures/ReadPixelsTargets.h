#pragma once

#include <cstdint>

class RenderTexture;

// What a pixel read-back needs to know of the render targets: the active render texture (none
// while drawing to the screen) and the origin of the on-screen window rectangle. The default
// answers the render textures' active target and the window rectangle of the render-target
// camera source; tests install their own.
class ReadPixelsTargets
{
public:
    virtual ~ReadPixelsTargets() = default;
    virtual RenderTexture* GetActiveRenderTexture() const;
    virtual void GetWindowOrigin(int32_t& x, int32_t& y) const;
};

// Null restores the default.
void SetReadPixelsTargets(ReadPixelsTargets* targets);
ReadPixelsTargets& GetReadPixelsTargets();
