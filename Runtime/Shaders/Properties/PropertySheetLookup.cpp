/*
 * Finds the value behind a shader property name and reports where it came from. The name's tag
 * bits steer each lookup: an untagged name is searched in sheets, a tagged one in the current
 * device's built-in values, and a miss ends at a shared default, so the pointer lookups do not
 * return null. The float, vector and matrix lookups here cover just the built-in and default
 * steps; the buffer and texture lookups also search the given sheet and then the global one.
 */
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
// LookupBuffer points here when nothing is found, so a caller reads id 0 through a valid pointer.
constexpr uint64_t kLookupNoBuffer = 0;

uint32_t LookupTag(int32_t nameID)
{
    return uint32_t(nameID) & FastPropertyName::kTagMask;
}

int32_t LookupIndex(int32_t nameID)
{
    return int32_t(uint32_t(nameID) & FastPropertyName::kIndexMask);
}

// The slot lookups hand out when no default slot exists yet: no texture, dimension any.
TexEnv& NeutralTextureSlot()
{
    // Built on first use and shared by all callers, so a write through the returned slot shows up
    // in later fallbacks too.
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
const float* PropertySheet::LookupFloatElsewhere(int32_t nameID, int32_t* source)
{
    int32_t kind = kPropertySourceDefault;
    const float* value = &kLookupZeroVector.x;
    // Tested before the tag, because -1 has all its bits set and would otherwise pass for a tagged
    // id and be reported as a plain default.
    if (nameID == FastPropertyName::kNotInitialized)
    {
        kind = kPropertySourceNoName;
    }
    else if (LookupTag(nameID) == FastPropertyName::kVectorTag &&
             LookupIndex(nameID) < BuiltinShaderValues::kVectorCount)
    {
        kind = kPropertySourceBuiltin;
        value = &GetCurrentBuiltinShaderValues().vectors[LookupIndex(nameID)].x;
    }
    if (source != nullptr)
    {
        *source = kind;
    }
    return value;
}

// Works like the float lookup but hands out the whole vector; an index past the table gives zero
// and kPropertySourceDefault.
const Vector4f* PropertySheet::LookupVectorElsewhere(int32_t nameID, int32_t* source)
{
    int32_t kind = kPropertySourceDefault;
    const Vector4f* value = &kLookupZeroVector;
    if (nameID == FastPropertyName::kNotInitialized)
    {
        kind = kPropertySourceNoName;
    }
    else if (LookupTag(nameID) == FastPropertyName::kVectorTag &&
             LookupIndex(nameID) < BuiltinShaderValues::kVectorCount)
    {
        kind = kPropertySourceBuiltin;
        value = &GetCurrentBuiltinShaderValues().vectors[LookupIndex(nameID)];
    }
    if (source != nullptr)
    {
        *source = kind;
    }
    return value;
}

const Matrix4x4f* PropertySheet::LookupMatrixElsewhere(int32_t nameID, int32_t* source)
{
    int32_t kind = kPropertySourceDefault;
    const Matrix4x4f* value = &kLookupIdentityMatrix;
    if (nameID == FastPropertyName::kNotInitialized)
    {
        kind = kPropertySourceNoName;
    }
    else if (LookupTag(nameID) == FastPropertyName::kMatrixTag &&
             LookupIndex(nameID) < BuiltinShaderValues::kMatrixCount)
    {
        kind = kPropertySourceBuiltin;
        value = &GetCurrentBuiltinShaderValues().matrices[LookupIndex(nameID)];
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
        const void* inSheet = sheet != nullptr ? FindIndexed(sheet->m_BufferIndex, nameID) : nullptr;
        // A global entry that holds no buffer (a cleared one) counts as absent.
        const auto* inGlobal = static_cast<const uint64_t*>(
            globalSheet != nullptr ? FindIndexed(globalSheet->m_BufferIndex, nameID) : nullptr);
        // The sheet's entry wins even when it holds 0, while a global 0 falls through. With 0 in
        // the sheet and 7 in the global sheet the answer is 0 from the sheet; with no sheet entry
        // and 0 in the global one it is kLookupNoBuffer with the default source.
        if (inSheet != nullptr)
        {
            kind = kPropertySourceSheet;
            value = static_cast<const uint64_t*>(inSheet);
        }
        else if (inGlobal != nullptr && *inGlobal != 0)
        {
            kind = kPropertySourceGlobal;
            value = inGlobal;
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
    // For a slot with id 9 and dimension 2, a request for 2 or 5 fits and one for 4 does not; with
    // id 0 nothing fits, not even any.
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
        const auto* found = static_cast<const TextureProperty*>(FindIndexed(from->m_TextureIndex, id));
        return found != nullptr ? const_cast<TexEnv*>(&found->texEnv) : nullptr;
    };
    // Tag and index are checked before the table is read, so a vector or matrix id, or an index
    // past the end, gives null.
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
    // A tagged id is not searched in the sheets: if its built-in slot is empty or of another
    // dimension, the default slot answers at once.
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
        // The source names the place where the texture was found, not the sheet that asked. If the
        // default name leads to a global 2D slot with id 8, a request for 2D returns that slot as
        // kPropertySourceGlobal; a request for a cube map goes on to the global entry of nameID
        // itself.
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
    // Reached when the sheet has no entry, or when neither its slot nor the default it names fits.
    if (TexEnv* slot = inSheet(globalSheet, nameID); slot != nullptr && fits(*slot))
    {
        return answer(slot, kPropertySourceGlobal);
    }
    return answer(DefaultSlotFor(dimension), kPropertySourceDefault);
}

// Unlike LookupTexture this ignores the texture id, so a slot that exists but is empty still
// answers its assigned dimension; -1 means that no slot was found.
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
    const TextureProperty* found = static_cast<const TextureProperty*>(
        FindOrdinary(sheet, globalSheet, &PropertySheet::m_TextureIndex, nameID, nullptr));
    return found != nullptr ? found->texEnv.m_AssignedDimension : -1;
}

// A null state means there is no global sheet to search. With kTexDimAny a nonzero texture id is
// enough to fit, and the source is dropped.
TexEnv* LookupTexEnvAnyDimension(FastPropertyName name, const PropertySheet* sheet, const GlobalShaderState* state)
{
    int32_t source = kPropertySourceDefault;
    return PropertySheet::LookupTexture(sheet, state != nullptr ? state->sheet : nullptr, name.index, kTexDimAny,
                                        &source);
}
} // namespace Prismark
