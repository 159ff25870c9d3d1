#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstddef>
#include <cstdint>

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
