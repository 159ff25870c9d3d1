#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Maps engine texture ids to the device's native textures. Open addressing over a power-of-two
// bucket count (at least 32) that doubles past half full and shrinks below a fifth full. Not
// locked: the thread that owns the device is the only one using it.
class TextureIdMap
{
public:
    TextureIdMap();
    ~TextureIdMap();
    TextureIdMap(const TextureIdMap&) = delete;
    TextureIdMap& operator=(const TextureIdMap&) = delete;

    // Installs the empty and deleted keys (-1, -2) the first time; later calls do nothing.
    void Initialize();
    bool IsReady() const;

    // Inserts, or replaces the value of an existing entry.
    void Register(TextureID id, uint64_t native);
    void Unregister(TextureID id);
    // The low 32 bits of the native texture, 0 when none is registered.
    uint32_t Lookup(TextureID id) const;
    // The whole native value (devices whose textures are addresses), 0 when none is registered.
    uint64_t LookupValue(TextureID id) const;
    size_t GetEntryCount() const;
    size_t GetBucketCount() const;

private:
    struct Table;
    std::unique_ptr<Table> m_Table;
};

// The process-wide map behind RegisterNativeTexture and its siblings.
TextureIdMap& GetTextureIdMap();
