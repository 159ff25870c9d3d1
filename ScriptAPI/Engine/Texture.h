#pragma once

#include "ScriptAPI/Engine/Object.h"

#include <cstdint>

// The script-side texture classes and the render-buffer value that names one surface of a target.
namespace VorlaEngine
{
class Texture : public Object
{
};

class Texture2D : public Texture
{
};

class RenderTexture : public Texture
{
};

// VorlaEngine.RenderBuffer: the render texture it belongs to (0 for a display's buffer) and the
// native surface.
struct RenderBuffer
{
    int32_t m_RenderTextureInstanceID = 0;
    void* m_BufferPtr = nullptr;
};
} // namespace VorlaEngine
