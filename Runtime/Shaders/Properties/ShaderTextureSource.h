#pragma once

#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

namespace Prismark
{
class TexEnv;
} // namespace Prismark

// What a texture slot reads of the texture bound to it. Textures implement it; a slot registers
// itself as a user so the texture can tell its slots when it changes or goes away.
class ShaderTextureSource
{
public:
    virtual ~ShaderTextureSource() = default;

    // The device texture id (a TextureID).
    virtual int32_t GetTextureID() const = 0;
    // 0 none, 1 1D, 2 2D, 3 3D, 4 cube map, 5 any.
    virtual int32_t GetDimension() const = 0;
    virtual int32_t GetDataWidth() const = 0;
    virtual int32_t GetDataHeight() const = 0;
    virtual float GetTexelSizeX() const = 0;
    virtual float GetTexelSizeY() const = 0;
    // The part of the allocated texture that its content covers (below 1 when padded).
    virtual float GetUVScaleX() const = 0;
    virtual float GetUVScaleY() const = 0;
    virtual float GetMipBias() const = 0;
    // The decode constants of the texture's "_HDR" vector for a colour space.
    virtual Vector4f GetHDRDecodeValues(ColorSpace colorSpace) const = 0;
    virtual void AddSlotUser(Prismark::TexEnv* slot) = 0;
    // The texture moves its last user into the freed place.
    virtual void RemoveSlotUser(Prismark::TexEnv* slot) = 0;
};
