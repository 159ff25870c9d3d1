#pragma once

#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

class ShaderTextureSource;

namespace Prismark
{
class PropertySheet;

enum TextureDimension : int32_t
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDimAny = 5,
};

// The 16-byte value a program parameter receives for a texture slot.
struct TexEnvBindingValue
{
    int32_t textureID;
    int32_t reserved;
    float mipBias;
    // Low 4 bits: the dimension; the high 4 bits belong to the destination.
    uint8_t dimensionBits;
    uint8_t padding[3];
};

static_assert(sizeof(TexEnvBindingValue) == 16);

// One texture slot of a property sheet, also used for the device's built-in texture bindings.
class TexEnv
{
public:
    TexEnv() = default;
    // A copy is a further user of the same texture.
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv& other) = delete;
    ~TexEnv();

    // Stops being a user of the texture; the slot keeps its ids.
    void Release();
    // Binds a texture (or only an id when `texture` is none). Without an id the texture the slot's
    // default-texture name stands for is used: a built-in texture, or the global sheet's texture. A
    // texture object whose dimension differs from the declared one is reported and kept.
    void SetTexture(int32_t textureID, int32_t dimension, ShaderTextureSource* texture, Vector4f* stVector);
    // A device texture id without a texture object: mip bias 0, no "_ST" vector.
    void SetTextureId(int32_t textureID, float uvScaleX, float uvScaleY);
    // The scale and offset setters only store; the owner sheet writes "_ST" from them.
    // When both values lie within 1e-6 of 1 the scale is stored as exactly (1, 1).
    void SetScale(float x, float y);
    // When both values lie within 1e-6 of 0 the offset is stored as exactly (0, 0).
    void SetOffset(float x, float y);
    // 0 scale x, 1 scale y, 2 offset x, 3 offset y; no snapping.
    void SetScaleOffsetComponent(int index, float value);
    // Writes the "_ST" vector and marks the owner sheet dirty.
    void SetUVScale(float x, float y);
    // The texture's level-of-detail bias, which the slot binds with; marks the owner sheet dirty.
    void SetMipBias(float bias);

    // The texture (resolved from the id or the default name when the slot has no texture object,
    // else the built-in default texture of the declared dimension), the mip bias and the dimension
    // (0 and 5 become 2) in the low four bits of the flags byte.
    static void PrepareBinding(TexEnv& slot, TexEnvBindingValue& destination);
    // One of the device's built-in textures: without a texture the slot is cleared. The texel
    // size (1/width, 1/height, width, height) and the decode values go to the out vectors when
    // given and to the built-in vectors of the indices that are not -1 (the decode vector only
    // with a texel-size index).
    static void SetBuiltinTexture(TexEnv& slot, ShaderTextureSource* texture, Vector4f* texelSize,
                                  int32_t texelSizeIndex, Vector4f* decodeValues, int32_t decodeIndex);

    int32_t m_AssignedDimension = kTexDimAny;
    int32_t m_DeclaredDimension = kTexDimAny;
    int32_t m_TextureID = 0;
    int32_t m_ResolvedTextureID = 0;
    ShaderTextureSource* m_Texture = nullptr;
    PropertySheet* m_OwnerSheet = nullptr;
    Vector4f* m_STVector = nullptr;
    float m_UVScale[2] = {1.0f, 1.0f};
    float m_MipBias = 0.0f;
    float m_Scale[2] = {1.0f, 1.0f};
    float m_Offset[2] = {0.0f, 0.0f};
    int32_t m_DefaultTextureNameID = -1;
    // The slot's place in its texture's user list, kept by the texture; -1 without one.
    int32_t m_TextureUserIndex = -1;

private:
    void WriteSTVector();
    void MarkOwnerDirty();
};

// Materials install how a slot marks its owner sheet's cached render state dirty; none until they exist.
using MarkPropertySheetDirtyFunction = void (*)(PropertySheet* sheet);
void SetMarkPropertySheetDirtyFunction(MarkPropertySheetDirtyFunction function);

const char* GetTextureDimensionName(int32_t dimension);
} // namespace Prismark
