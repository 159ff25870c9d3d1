#pragma once

// Which renderers and terrains of a scene belong to which real-time lighting system and atlas, as a
// scene's lightmap settings store it: the stored records and the lookups the GI runtime makes.

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

class BaseRenderer;
class BinaryReadTransfer;
class SafeReadTransfer;
class SwappedReadTransfer;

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
    // (renderer instance id, index into m_Renderers), ascending by id, one pair per id: the first
    // entry of a renderer listed more than once. Not stored; rebuilt after every read.
    std::vector<std::pair<int32_t, int32_t>> m_RendererLookup;
    // The same pairs in an open-addressed table (a power of two, at most half full; linear probing
    // from the id's multiplicative hash; free slots hold index -1), so a look-up costs one or two
    // probes instead of a binary search over every renderer. Built with m_RendererLookup.
    std::vector<std::pair<int32_t, int32_t>> m_RendererSlots;

    static const char* GetTypeString() { return "EnlightenSceneMapping"; }

    // Lookups by hash are linear and answer the first match; by renderer instance id through
    // m_RendererSlots, which a mapping built in code must build first (an emptied m_RendererLookup
    // finds nothing).
    // A stored index outside its array answers not found (null, -1, false or the zero hash).

    void BuildRendererLookup();

    // The index of the system named `inputSystemHash`, else -1.
    int32_t FindSystemIndex(const Hash128& inputSystemHash) const;
    const EnlightenSystemInformation* FindSystemInformation(const Hash128& inputSystemHash) const;
    // The atlas holding the system's output; null for a null system.
    const EnlightenSystemAtlasInformation* GetSystemAtlasInformation(const EnlightenSystemInformation* system) const;
    // The atlas of the system named `inputSystemHash`, or null.
    const EnlightenSystemAtlasInformation* FindSystemAtlasInformation(const Hash128& inputSystemHash) const;
    const EnlightenRendererInformation* FindRendererInformation(int32_t rendererInstanceID) const;
    // A terrain's (through its chunk entry) or else a renderer's instance hash; zero for neither.
    Hash128 GetInstanceHash(int32_t instanceID) const;
    // The input system hash of the renderer's system; zero for a renderer not listed.
    Hash128 GetInputSystemHashForRenderer(int32_t rendererInstanceID) const;
    // The system's first renderer, and its renderer count (0 for an index outside the systems).
    const EnlightenRendererInformation* GetRendererInformationForSystem(int32_t systemIndex) const;
    uint32_t GetSystemRendererSize(int32_t systemIndex) const;
    // The first terrain whose first system's renderer is the terrain: its first system and chunk
    // columns and rows (either may be null).
    bool FindTerrainChunks(int32_t terrainInstanceID, int32_t& firstSystemId, int32_t* chunksX, int32_t* chunksY) const;
    // The chunk counts of the first terrain whose first system is named `inputSystemHash`.
    bool GetTerrainChunkCounts(const Hash128& inputSystemHash, int32_t& chunksX, int32_t& chunksY) const;
    // Where the chunk named `inputSystemHash` lies in the terrain's UVs: (1/nx, 1/ny, column/nx,
    // row/ny). False, with `scaleOffset` untouched, when no chunk of the terrain has that name.
    bool GetTerrainChunkUVScaleOffset(int32_t terrainInstanceID, const Hash128& inputSystemHash,
                                      Vector4f& scaleOffset) const;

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
        if constexpr (std::is_same_v<TransferT, BinaryReadTransfer> || std::is_same_v<TransferT, SwappedReadTransfer> ||
                      std::is_same_v<TransferT, SafeReadTransfer>)
        {
            BuildRendererLookup();
        }
    }
};

// Where the renderer's real-time lightmap UVs lie in its system's output: the record's scale and
// offset, taken back through the renderer's own dynamic tiling when its UVs already carry it.
Vector4f CalculateDynamicLightmapST(const BaseRenderer* renderer, const EnlightenRendererInformation& record);
