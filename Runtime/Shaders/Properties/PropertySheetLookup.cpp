#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/DefaultTextureSlots.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"

namespace Prismark
{
namespace
{
// The zero defaults of missing properties.
constexpr Vector4f kLookupZeroVector;
constexpr Matrix4x4f kLookupZeroMatrix = {};
constexpr uint64_t kLookupNoBuffer = 0;

uint32_t LookupTag(int32_t nameID)
{
    return uint32_t(nameID) & FastPropertyName::kTagMask;
}

int32_t LookupIndex(int32_t nameID)
{
    return int32_t(uint32_t(nameID) & FastPropertyName::kIndexMask);
}

// The value of `nameID` in the sheet, then in the global sheet, with the source kind; none when
// neither has it.
template <class Map>
const typename Map::mapped_type* LookupInSheets(const Map* sheetMap, const Map* globalMap, int32_t nameID,
                                                int32_t* source)
{
    const FastPropertyName name = FastPropertyName::FromIndex(nameID);
    if (sheetMap != nullptr)
    {
        const auto found = sheetMap->find(name);
        if (found != sheetMap->end())
        {
            *source = kPropertySourceSheet;
            return &found->second;
        }
    }
    if (globalMap != nullptr)
    {
        const auto found = globalMap->find(name);
        if (found != globalMap->end())
        {
            *source = kPropertySourceGlobal;
            return &found->second;
        }
    }
    return nullptr;
}

// The slot lookups hand out when no default slot exists yet: no texture, dimension any.
TexEnv& NeutralTextureSlot()
{
    static TexEnv slot;
    return slot;
}

TexEnv* DefaultSlotFor(int32_t dimension)
{
    if (TexEnv* slot = GetDefaultTextureSlot(dimension))
    {
        return slot;
    }
    return &NeutralTextureSlot();
}
} // namespace

// A built-in float is the x of its vector.
const float* PropertySheet::LookupFloat(const PropertySheet* sheet, const PropertySheet* globalSheet, int32_t nameID,
                                        int32_t* source)
{
    int32_t kind = kPropertySourceDefault;
    const float* value = &kLookupZeroVector.x;
    if (nameID == FastPropertyName::kNotInitialized)
    {
        kind = kPropertySourceNoName;
    }
    else if (LookupTag(nameID) != 0)
    {
        const int32_t index = LookupIndex(nameID);
        if (LookupTag(nameID) == FastPropertyName::kVectorTag && index < BuiltinShaderValues::kVectorCount)
        {
            kind = kPropertySourceBuiltin;
            value = &GetCurrentBuiltinShaderValues().vectors[index].x;
        }
    }
    else if (const float* found =
                 LookupInSheets(sheet != nullptr ? &sheet->m_Floats : nullptr,
                                globalSheet != nullptr ? &globalSheet->m_Floats : nullptr, nameID, &kind))
    {
        value = found;
    }
    if (source != nullptr)
    {
        *source = kind;
    }
    return value;
}

const Vector4f* PropertySheet::LookupVector(const PropertySheet* sheet, const PropertySheet* globalSheet,
                                            int32_t nameID, int32_t* source)
{
    int32_t kind = kPropertySourceDefault;
    const Vector4f* value = &kLookupZeroVector;
    if (nameID == FastPropertyName::kNotInitialized)
    {
        kind = kPropertySourceNoName;
    }
    else if (LookupTag(nameID) != 0)
    {
        const int32_t index = LookupIndex(nameID);
        if (LookupTag(nameID) == FastPropertyName::kVectorTag && index < BuiltinShaderValues::kVectorCount)
        {
            kind = kPropertySourceBuiltin;
            value = &GetCurrentBuiltinShaderValues().vectors[index];
        }
    }
    else if (const Vector4f* found =
                 LookupInSheets(sheet != nullptr ? &sheet->m_Vectors : nullptr,
                                globalSheet != nullptr ? &globalSheet->m_Vectors : nullptr, nameID, &kind))
    {
        value = found;
    }
    if (source != nullptr)
    {
        *source = kind;
    }
    return value;
}

const Matrix4x4f* PropertySheet::LookupMatrix(const PropertySheet* sheet, const PropertySheet* globalSheet,
                                              int32_t nameID, int32_t* source)
{
    int32_t kind = kPropertySourceDefault;
    const Matrix4x4f* value = &kLookupZeroMatrix;
    if (nameID == FastPropertyName::kNotInitialized)
    {
        kind = kPropertySourceNoName;
    }
    else if (LookupTag(nameID) != 0)
    {
        const int32_t index = LookupIndex(nameID);
        if (LookupTag(nameID) == FastPropertyName::kMatrixTag && index < BuiltinShaderValues::kMatrixCount)
        {
            kind = kPropertySourceBuiltin;
            value = &GetCurrentBuiltinShaderValues().matrices[index];
        }
    }
    else if (const Matrix4x4f* found =
                 LookupInSheets(sheet != nullptr ? &sheet->m_Matrices : nullptr,
                                globalSheet != nullptr ? &globalSheet->m_Matrices : nullptr, nameID, &kind))
    {
        value = found;
    }
    if (source != nullptr)
    {
        *source = kind;
    }
    return value;
}

// No built-in value is a buffer: a tagged id finds none.
const uint64_t* PropertySheet::LookupBuffer(const PropertySheet* sheet, const PropertySheet* globalSheet,
                                            int32_t nameID, int32_t* source)
{
    int32_t kind = kPropertySourceDefault;
    const uint64_t* value = &kLookupNoBuffer;
    if (nameID == FastPropertyName::kNotInitialized)
    {
        kind = kPropertySourceNoName;
    }
    else if (LookupTag(nameID) == 0)
    {
        if (const uint64_t* found =
                LookupInSheets(sheet != nullptr ? &sheet->m_ComputeBuffers : nullptr,
                               globalSheet != nullptr ? &globalSheet->m_ComputeBuffers : nullptr, nameID, &kind))
        {
            value = found;
        }
    }
    if (source != nullptr)
    {
        *source = kind;
    }
    return value;
}

TexEnv* PropertySheet::LookupTexture(const PropertySheet* sheet, const PropertySheet* globalSheet, int32_t nameID,
                                     int32_t dimension, int32_t* source)
{
    int32_t kind = kPropertySourceDefault;
    TexEnv* slot = nullptr;
    if (nameID == FastPropertyName::kNotInitialized)
    {
        kind = kPropertySourceNoName;
    }
    else if (LookupTag(nameID) != 0)
    {
        const int32_t index = LookupIndex(nameID);
        if (LookupTag(nameID) == FastPropertyName::kTextureTag && index < BuiltinShaderValues::kTextureCount)
        {
            kind = kPropertySourceBuiltin;
            slot = &GetCurrentBuiltinShaderValues().textures[index];
        }
    }
    else if (const TextureProperty* found =
                 LookupInSheets(sheet != nullptr ? &sheet->m_Textures : nullptr,
                                globalSheet != nullptr ? &globalSheet->m_Textures : nullptr, nameID, &kind))
    {
        // Binding resolves an empty slot's default texture, so the slot is handed out writable.
        slot = const_cast<TexEnv*>(&found->texEnv);
    }
    if (slot == nullptr)
    {
        slot = DefaultSlotFor(dimension);
    }
    if (source != nullptr)
    {
        *source = kind;
    }
    return slot;
}

int32_t PropertySheet::LookupTextureDimension(const PropertySheet* sheet, const PropertySheet* globalSheet,
                                              int32_t nameID)
{
    if (nameID == FastPropertyName::kNotInitialized)
    {
        return -1;
    }
    if (LookupTag(nameID) != 0)
    {
        const int32_t index = LookupIndex(nameID);
        if (LookupTag(nameID) == FastPropertyName::kTextureTag && index < BuiltinShaderValues::kTextureCount)
        {
            return GetCurrentBuiltinShaderValues().textures[index].m_AssignedDimension;
        }
        return -1;
    }
    int32_t kind = kPropertySourceDefault;
    const TextureProperty* found =
        LookupInSheets(sheet != nullptr ? &sheet->m_Textures : nullptr,
                       globalSheet != nullptr ? &globalSheet->m_Textures : nullptr, nameID, &kind);
    return found != nullptr ? found->texEnv.m_AssignedDimension : -1;
}

TexEnv* LookupTexEnvAnyDimension(FastPropertyName name, const PropertySheet* sheet, const GlobalShaderState* state)
{
    int32_t source = kPropertySourceDefault;
    return PropertySheet::LookupTexture(sheet, state != nullptr ? state->sheet : nullptr, name.index, kTexDimAny,
                                        &source);
}
} // namespace Prismark
