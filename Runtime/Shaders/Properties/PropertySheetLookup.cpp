#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/DefaultTextureSlots.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"

namespace Prismark
{
namespace
{
// The defaults of missing properties: zero, and the identity for matrices.
constexpr Vector4f kLookupZeroVector;
constexpr Matrix4x4f kLookupIdentityMatrix = {
    {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};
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
    const Matrix4x4f* value = &kLookupIdentityMatrix;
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
        const FastPropertyName name = FastPropertyName::FromIndex(nameID);
        if (sheet != nullptr && sheet->m_ComputeBuffers.count(name) != 0)
        {
            kind = kPropertySourceSheet;
            value = &sheet->m_ComputeBuffers.find(name)->second;
        }
        else if (globalSheet != nullptr)
        {
            // A global entry that holds no buffer (a cleared one) counts as absent.
            const auto found = globalSheet->m_ComputeBuffers.find(name);
            if (found != globalSheet->m_ComputeBuffers.end() && found->second != 0)
            {
                kind = kPropertySourceGlobal;
                value = &found->second;
            }
        }
    }
    if (source != nullptr)
    {
        *source = kind;
    }
    return value;
}

// A slot fits when a texture id was assigned and its dimension is the wanted one (any fits 5).
TexEnv* PropertySheet::LookupTexture(const PropertySheet* sheet, const PropertySheet* globalSheet, int32_t nameID,
                                     int32_t dimension, int32_t* source)
{
    auto fits = [dimension](const TexEnv& slot)
    {
        return slot.m_TextureID != 0 && (dimension == kTexDimAny || slot.m_AssignedDimension == dimension);
    };
    // Binding resolves an empty slot's default texture, so slots are handed out writable.
    auto inSheet = [](const PropertySheet* from, int32_t id) -> TexEnv*
    {
        if (from == nullptr)
        {
            return nullptr;
        }
        const auto found = from->m_Textures.find(FastPropertyName::FromIndex(id));
        return found != from->m_Textures.end() ? const_cast<TexEnv*>(&found->second.texEnv) : nullptr;
    };
    auto builtin = [](int32_t id) -> TexEnv*
    {
        const int32_t index = LookupIndex(id);
        return LookupTag(id) == FastPropertyName::kTextureTag && index < BuiltinShaderValues::kTextureCount
                   ? &GetCurrentBuiltinShaderValues().textures[index]
                   : nullptr;
    };
    auto answer = [source](TexEnv* slot, int32_t kind)
    {
        if (source != nullptr)
        {
            *source = kind;
        }
        return slot;
    };

    if (nameID == FastPropertyName::kNotInitialized)
    {
        return answer(DefaultSlotFor(dimension), kPropertySourceNoName);
    }
    if (LookupTag(nameID) != 0)
    {
        if (TexEnv* slot = builtin(nameID); slot != nullptr && fits(*slot))
        {
            return answer(slot, kPropertySourceBuiltin);
        }
        return answer(DefaultSlotFor(dimension), kPropertySourceDefault);
    }
    if (TexEnv* slot = inSheet(sheet, nameID))
    {
        if (fits(*slot))
        {
            return answer(slot, kPropertySourceSheet);
        }
        // An empty sheet slot stands for the texture its default-texture name names.
        const int32_t defaultName = slot->m_DefaultTextureNameID;
        if (defaultName != FastPropertyName::kNotInitialized)
        {
            if (LookupTag(defaultName) == 0)
            {
                if (TexEnv* named = inSheet(globalSheet, defaultName); named != nullptr && fits(*named))
                {
                    return answer(named, kPropertySourceGlobal);
                }
            }
            else if (TexEnv* named = builtin(defaultName); named != nullptr && fits(*named))
            {
                return answer(named, kPropertySourceBuiltin);
            }
        }
    }
    if (TexEnv* slot = inSheet(globalSheet, nameID); slot != nullptr && fits(*slot))
    {
        return answer(slot, kPropertySourceGlobal);
    }
    return answer(DefaultSlotFor(dimension), kPropertySourceDefault);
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
