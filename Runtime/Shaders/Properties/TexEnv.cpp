/*
 * Holds what a texture slot binds and keeps the slot registered with its texture object while it
 * refers to it. SetTexture and SetTextureId store the assignment, and PrepareBinding later turns
 * it into an id, trying the texture object, the stored ids, the default texture the slot names,
 * and last the default for the declared dimension. Scale, offset and UV scale meet in
 * WriteSTVector, which fills the vector the slot points to. SetMipBias and SetUVScale also tell
 * the owning sheet through an installed hook.
 */
#include "Runtime/Shaders/Properties/TexEnv.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/DefaultTextureSlots.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderTextureSource.h"

#include <cmath>

namespace Prismark
{
namespace
{
MarkPropertySheetDirtyFunction g_MarkSheetDirty = nullptr;

constexpr float kSnapEpsilon = 1e-6f;

bool IsNear(float value, float target)
{
    return std::fabs(value - target) < kSnapEpsilon;
}

// The slot a default-texture name stands for: a built-in texture name (top two bits 11) names
// that slot of the current device's built-in values, an ordinary name the global sheet's texture
// of that name. -1 and the other tagged ids name none.
const TexEnv* DefaultTextureSlot(int32_t nameID)
{
    // -1 has all its bits set, so its tag would read as the built-in texture tag; it has to be
    // sorted out first.
    if (nameID == FastPropertyName::kNotInitialized)
    {
        return nullptr;
    }
    const uint32_t tag = uint32_t(nameID) & FastPropertyName::kTagMask;
    if (tag == 0)
    {
        const PropertySheet* global = GetGlobalPropertySheet();
        if (global == nullptr)
        {
            return nullptr;
        }
        const auto found = global->GetTextures().find(FastPropertyName::FromIndex(nameID));
        return found != global->GetTextures().end() ? &found->second.texEnv : nullptr;
    }
    if (tag != FastPropertyName::kTextureTag)
    {
        return nullptr;
    }
    const int32_t index = int32_t(uint32_t(nameID) & FastPropertyName::kIndexMask);
    if (index >= BuiltinShaderValues::kTextureCount)
    {
        return nullptr;
    }
    return &GetCurrentBuiltinShaderValues().textures[index];
}

// The id a slot binds: its texture object's, else the id it resolved to.
int32_t EffectiveTextureID(const TexEnv& slot)
{
    return slot.m_Texture != nullptr ? slot.m_Texture->GetTextureID() : slot.m_ResolvedTextureID;
}
} // namespace

void SetMarkPropertySheetDirtyFunction(MarkPropertySheetDirtyFunction function)
{
    g_MarkSheetDirty = function;
}

const char* GetTextureDimensionName(int32_t dimension)
{
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return dimension >= 0 && dimension <= kTexDimAny ? kNames[dimension] : "unknown";
}

TexEnv::TexEnv(const TexEnv& other)
    : m_AssignedDimension(other.m_AssignedDimension)
    , m_DeclaredDimension(other.m_DeclaredDimension)
    , m_TextureID(other.m_TextureID)
    , m_ResolvedTextureID(other.m_ResolvedTextureID)
    , m_Texture(other.m_Texture)
    , m_OwnerSheet(other.m_OwnerSheet)
    , m_STVector(other.m_STVector)
    , m_UVScale{other.m_UVScale[0], other.m_UVScale[1]}
    , m_MipBias(other.m_MipBias)
    , m_Scale{other.m_Scale[0], other.m_Scale[1]}
    , m_Offset{other.m_Offset[0], other.m_Offset[1]}
    , m_DefaultTextureNameID(other.m_DefaultTextureNameID)
{
    // The copy is a user of its own; the texture gives it its place.
    if (m_Texture != nullptr)
    {
        m_Texture->AddSlotUser(this);
    }
}

// A slot that went away must not stay in its texture's user list.
TexEnv::~TexEnv()
{
    Release();
}

// Only the registration and the pointer go; the ids stay as they are. A second call does nothing,
// since m_Texture is null by then.
void TexEnv::Release()
{
    if (m_Texture != nullptr)
    {
        m_Texture->RemoveSlotUser(this);
        m_Texture = nullptr;
    }
}

void TexEnv::SetTexture(int32_t textureID, int32_t dimension, ShaderTextureSource* texture, Vector4f* stVector)
{
    // The old texture has to be left before m_Texture is overwritten, since Release reaches it
    // through that field. Assigning the same texture again skips this, so the slot is not
    // registered twice.
    if (texture != m_Texture)
    {
        Release();
        if (texture != nullptr)
        {
            texture->AddSlotUser(this);
        }
    }
    m_Texture = texture;
    m_TextureID = textureID;
    m_ResolvedTextureID = textureID;
    m_AssignedDimension = dimension;
    m_STVector = stVector;
    if (texture != nullptr)
    {
        m_UVScale[0] = texture->GetUVScaleX();
        m_UVScale[1] = texture->GetUVScaleY();
        m_MipBias = texture->GetMipBias();
    }
    else
    {
        m_UVScale[0] = 1.0f;
        m_UVScale[1] = 1.0f;
        m_MipBias = 0.0f;
    }
    // If the default has no id yet, the resolved id stays 0 and PrepareBinding tries again. A slot
    // that is its own default has no id to lend and is passed over.
    if (textureID == 0 && texture == nullptr)
    {
        if (const TexEnv* fallback = DefaultTextureSlot(m_DefaultTextureNameID);
            fallback != nullptr && fallback != this)
        {
            m_ResolvedTextureID = EffectiveTextureID(*fallback);
        }
    }
    // A mismatch is only reported; the assignment above stands.
    if (texture != nullptr && m_DeclaredDimension != kTexDimAny && texture->GetDimension() != m_DeclaredDimension)
    {
        ErrorString(FormatString("Error assigning %s texture to %s texture property: Dimensions must match",
                                 GetTextureDimensionName(texture->GetDimension()),
                                 GetTextureDimensionName(m_DeclaredDimension))
                        .c_str());
    }
    WriteSTVector();
}

// No texture object remains to ask, so the UV scale comes from the caller. With id 0 the resolved
// id is 0 too, which makes PrepareBinding look for the default texture.
void TexEnv::SetTextureId(int32_t textureID, float uvScaleX, float uvScaleY)
{
    Release();
    m_TextureID = textureID;
    m_ResolvedTextureID = textureID;
    m_MipBias = 0.0f;
    m_UVScale[0] = uvScaleX;
    m_UVScale[1] = uvScaleY;
    m_STVector = nullptr;
}

// Snaps to exactly 1 only when both parts are within 1e-6 of it: (1.0000001, 1) is stored as (1,
// 1), while (1.0000001, 2) keeps both as given.
void TexEnv::SetScale(float x, float y)
{
    const bool neutral = IsNear(x, 1.0f) && IsNear(y, 1.0f);
    m_Scale[0] = neutral ? 1.0f : x;
    m_Scale[1] = neutral ? 1.0f : y;
}

// Snaps as SetScale does, but around 0.
void TexEnv::SetOffset(float x, float y)
{
    const bool neutral = IsNear(x, 0.0f) && IsNear(y, 0.0f);
    m_Offset[0] = neutral ? 0.0f : x;
    m_Offset[1] = neutral ? 0.0f : y;
}

// The value lasts until the next SetTexture or SetTextureId, as both overwrite the bias.
void TexEnv::SetMipBias(float bias)
{
    m_MipBias = bias;
    MarkOwnerDirty();
}

void TexEnv::MarkOwnerDirty()
{
    if (m_OwnerSheet != nullptr && g_MarkSheetDirty != nullptr)
    {
        g_MarkSheetDirty(m_OwnerSheet);
    }
}

// The indexes follow the "_ST" vector: 0 and 1 are the scale, 2 and 3 the offset. Values are
// stored as given, without snapping, and other indexes are ignored.
void TexEnv::SetScaleOffsetComponent(int index, float value)
{
    switch (index)
    {
        case 0:
            m_Scale[0] = value;
            break;
        case 1:
            m_Scale[1] = value;
            break;
        case 2:
            m_Offset[0] = value;
            break;
        case 3:
            m_Offset[1] = value;
            break;
        default:
            return;
    }
}

void TexEnv::SetUVScale(float x, float y)
{
    m_UVScale[0] = x;
    m_UVScale[1] = y;
    WriteSTVector();
    MarkOwnerDirty();
}

// The "_ST" vector maps mesh coordinates into the part of the texture its content covers.
void TexEnv::WriteSTVector()
{
    // A null target means the slot has no vector to fill. Only the scales take the UV scale: a
    // scale of 2 with a UV scale of 0.75 gives 1.5, and the offset passes unchanged.
    if (m_STVector == nullptr)
    {
        return;
    }
    *m_STVector = Vector4f(m_Scale[0] * m_UVScale[0], m_Scale[1] * m_UVScale[1], m_Offset[0], m_Offset[1]);
}

void TexEnv::PrepareBinding(TexEnv& slot, TexEnvBindingValue& destination)
{
    int32_t textureID = 0;
    // A texture object is asked for its id at each bind, so a changed id is picked up without a
    // new assignment.
    if (slot.m_Texture != nullptr)
    {
        textureID = slot.m_Texture->GetTextureID();
    }
    else
    {
        // A nonzero result is kept in the slot, so later binds skip the search; this is why the
        // slot is not const.
        if (slot.m_ResolvedTextureID == 0)
        {
            slot.m_ResolvedTextureID = slot.m_TextureID;
            if (slot.m_ResolvedTextureID == 0)
            {
                if (const TexEnv* fallback = DefaultTextureSlot(slot.m_DefaultTextureNameID);
                    fallback != nullptr && fallback != &slot)
                {
                    slot.m_ResolvedTextureID = EffectiveTextureID(*fallback);
                }
            }
        }
        textureID = slot.m_ResolvedTextureID;
    }
    if (textureID == 0)
    {
        textureID = GetDefaultTextureIDForDimension(slot.m_DeclaredDimension);
    }
    int32_t dimension = slot.m_AssignedDimension;
    // Neither value names a concrete dimension, so 2D stands in.
    if (dimension == kTexDimNone || dimension == kTexDimAny)
    {
        dimension = kTexDim2D;
    }
    destination.textureID = textureID;
    destination.mipBias = slot.m_MipBias;
    // Only the low four bits are replaced: 0xA5 with a cube map (4) becomes 0xA4.
    destination.dimensionBits = uint8_t((destination.dimensionBits & 0xF0) | (dimension & 0x0F));
}

void TexEnv::SetBuiltinTexture(TexEnv& slot, ShaderTextureSource* texture, Vector4f* texelSize, int32_t texelSizeIndex,
                               Vector4f* decodeValues, int32_t decodeIndex)
{
    // Clearing the slot leaves the texel-size and decode vectors as they were.
    if (texture == nullptr)
    {
        slot.SetTexture(0, kTexDimNone, nullptr, nullptr);
        return;
    }
    slot.SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, nullptr);
    const Vector4f size(texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetDataWidth()),
                        float(texture->GetDataHeight()));
    const Vector4f decode =
        texture->GetHDRDecodeValues(GetActiveColorSpace() == kLinearColorSpace ? kLinearColorSpace : kGammaColorSpace);
    if (texelSize != nullptr)
    {
        *texelSize = size;
    }
    if (decodeValues != nullptr)
    {
        *decodeValues = decode;
    }
    BuiltinShaderValues& builtins = GetCurrentBuiltinShaderValues();
    // decodeIndex counts only together with a valid texelSizeIndex; an index outside the table,
    // such as -1, writes nothing.
    if (texelSizeIndex >= 0 && texelSizeIndex < BuiltinShaderValues::kVectorCount)
    {
        builtins.vectors[texelSizeIndex] = size;
        if (decodeIndex >= 0 && decodeIndex < BuiltinShaderValues::kVectorCount)
        {
            builtins.vectors[decodeIndex] = decode;
        }
    }
}
} // namespace Prismark
