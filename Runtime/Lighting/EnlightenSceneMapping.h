#pragma once

// Which renderers and terrains of a scene belong to which real-time lighting system and atlas, as a
// scene's lightmap settings store it: the stored records and the lookups the GI runtime makes.

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <vector>

struct EnlightenRendererInformation
{
    PPtr<Object> renderer;
    Vector4f dynamicLightmapSTInSystem;
    int32_t systemId = 0;
    SerializedHash128 instanceHash;

    static constexpr size_t kMinimumSerializedSize = 48;

    static const char* GetTypeString() { return "EnlightenRendererInformation"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(renderer, "renderer");
        transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem", kMathRecordMetaFlag);
        transfer.Transfer(systemId, "systemId");
        transfer.Transfer(instanceHash, "instanceHash");
    }
};

struct EnlightenSystemInformation
{
    uint32_t rendererIndex = 0;
    uint32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    SerializedHash128 inputSystemHash;
    SerializedHash128 radiositySystemHash;

    static constexpr size_t kMinimumSerializedSize = 52;

    static const char* GetTypeString() { return "EnlightenSystemInformation"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(rendererIndex, "rendererIndex");
        transfer.Transfer(rendererSize, "rendererSize");
        transfer.Transfer(atlasIndex, "atlasIndex");
        transfer.Transfer(atlasOffsetX, "atlasOffsetX");
        transfer.Transfer(atlasOffsetY, "atlasOffsetY");
        transfer.Transfer(inputSystemHash, "inputSystemHash");
        transfer.Transfer(radiositySystemHash, "radiositySystemHash");
    }
};

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize = 0;
    SerializedHash128 atlasHash;
    int32_t firstSystemId = 0;

    static constexpr size_t kMinimumSerializedSize = 24;

    static const char* GetTypeString() { return "EnlightenSystemAtlasInformation"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(atlasSize, "atlasSize");
        transfer.Transfer(atlasHash, "atlasHash");
        transfer.Transfer(firstSystemId, "firstSystemId");
    }
};

struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;

    static constexpr size_t kMinimumSerializedSize = 12;

    static const char* GetTypeString() { return "EnlightenTerrainChunksInformation"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(firstSystemId, "firstSystemId");
        transfer.Transfer(numChunksInX, "numChunksInX");
        transfer.Transfer(numChunksInY, "numChunksInY");
    }
};

struct EnlightenSceneMapping
{
    std::vector<EnlightenRendererInformation> m_Renderers;
    std::vector<EnlightenSystemInformation> m_Systems;
    std::vector<EnlightenSystemAtlasInformation> m_SystemAtlases;
    std::vector<EnlightenTerrainChunksInformation> m_TerrainChunks;

    static const char* GetTypeString() { return "EnlightenSceneMapping"; }

    // Whether a system's data is named by `hash` (a linear search).
    bool HasRadiositySystem(const Hash128& hash) const
    {
        for (const EnlightenSystemInformation& system : m_Systems)
        {
            if (system.radiositySystemHash.hash == hash)
            {
                return true;
            }
        }
        return false;
    }

    // The data hash of every system, in system order.
    void GetRadiositySystemHashes(std::vector<Hash128>& hashes) const
    {
        hashes.clear();
        for (const EnlightenSystemInformation& system : m_Systems)
        {
            hashes.push_back(system.radiositySystemHash.hash);
        }
    }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_Renderers, "m_Renderers");
        transfer.Transfer(m_Systems, "m_Systems");
        transfer.Transfer(m_SystemAtlases, "m_SystemAtlases");
        transfer.Transfer(m_TerrainChunks, "m_TerrainChunks");
    }
};
