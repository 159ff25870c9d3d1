#pragma once

#include <cstdint>

// VorlaEngine.SystemInfo: the device's processors and the graphics device's capabilities.
namespace VorlaEngine
{
// VorlaEngine.RenderTextureFormat travels as its code; the engine knows codes 0 to 21.
enum class RenderTextureFormat : int32_t
{
};

struct SystemInfo
{
    static int32_t get_processorCount();
    static int32_t get_graphicsShaderLevel();
    static bool get_supportsRenderTextures();
    static bool get_supportsImageEffects();
    static bool get_supports3DTextures();
    static bool get_supportsComputeShaders();
    // An unknown format raises System.ArgumentException.
    static bool SupportsRenderTextureFormat(RenderTextureFormat format);
};
} // namespace VorlaEngine
