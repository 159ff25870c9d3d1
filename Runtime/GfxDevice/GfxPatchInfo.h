#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstddef>
#include <cstdint>

struct ShaderFloatParam;
struct ShaderVectorParam;

namespace Prismark
{
class PropertySheet;
struct TexEnvBindingValue;
} // namespace Prismark

// One value of a recording that is read again when the recording is replayed: where the value
// lives now (none for a missing property), its property name id and where it goes in the recording.
struct GfxPatch
{
    const void* source = nullptr;
    int32_t nameID = -1;
    int32_t destinationOffset = 0;
    int32_t textureStage = -1; // texture patches only
    int32_t reserved = 0;
};

static_assert(sizeof(void*) != 8 || sizeof(GfxPatch) == 24);

// The patch lists of one recording, by value kind.
struct GfxPatchInfo
{
    enum Kind
    {
        kFloat = 0,
        kVector = 1,
        kMatrix = 2,
        kBuffer = 3,
        kTexture = 4,
        kKindCount = 5,
    };

    explicit GfxPatchInfo(MemLabelIdentifier label = kMemGfxDevice);

    // Capacity doubles, starting at one entry.
    void Add(Kind kind, const GfxPatch& patch);
    // Empties every list and keeps the storage, before a new recording.
    void Clear();

    const dynamic_array<GfxPatch>& Get(Kind kind) const { return m_Lists[kind]; }

    size_t GetCount(Kind kind) const { return m_Lists[kind].size(); }

private:
    dynamic_array<GfxPatch> m_Lists[kKindCount];
};

// While recording, a value taken from the property sheets is baked into the recording when it
// came from the material's own sheet (or is a literal), and otherwise also remembered as a patch,
// so a replay reads its current value: found in the global sheet, a built-in value, or missing.
// Patch offsets count from `recordingBase`; `patches` may be none (nothing is remembered).
void PatchFloat(GfxPatchInfo* patches, const ShaderFloatParam& param, float* destination, const uint8_t* recordingBase,
                const Prismark::PropertySheet* sheet, const Prismark::PropertySheet* globalSheet);
// Remembers a looked-up value (found at `value` with lookup source `source`) when it can change
// after recording; the baked kinds add nothing.
void AddPropertyPatch(GfxPatchInfo* patches, GfxPatchInfo::Kind kind, int32_t source, const void* value, int32_t nameID,
                      const void* destination, const uint8_t* recordingBase);
// A vector without a name is four float parameters.
void PatchVector(GfxPatchInfo* patches, const ShaderVectorParam& param, float* destination,
                 const uint8_t* recordingBase, const Prismark::PropertySheet* sheet,
                 const Prismark::PropertySheet* globalSheet);
// Copies the texture binding of `nameID` (the slot found for `dimension`, 5 any) and, when
// `derivedValues` is given, writes (scale x times texel width, scale y times texel height, the
// binding's mip bias and dimension words). False when the property was not found.
bool PatchTexture(GfxPatchInfo* patches, int32_t nameID, int32_t textureStage, int32_t dimension,
                  Prismark::TexEnvBindingValue* destination, float* derivedValues, const uint8_t* recordingBase,
                  const Prismark::PropertySheet* sheet, const Prismark::PropertySheet* globalSheet);
