/*
 * Saves and loads a baked navigation asset field by field, with one template serving every
 * transfer type. The order of the calls is the stored layout, so reading and writing stay in step
 * by sharing the same code. NavMeshData::Transfer reaches the nested records through its lists,
 * and on a read each tile blob of the other byte order is turned native as soon as it has arrived.
 * Since the manager reads these arrays in place, the asset is withdrawn from it before a read
 * replaces them or a deletion frees them.
 */
#include "Runtime/Navigation/NavMeshData.h"

#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Navigation/Mesh/NavTileBlob.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <type_traits>

namespace
{
constexpr int32_t kNavMeshDataVersion = 1;

// A swapped read is foreign by its type, while a safe read knows only at run time. Other
// transfers, writes included, get false.
template <class TransferT>
bool ReadsOtherByteOrder(const TransferT& transfer)
{
    if constexpr (std::is_same_v<TransferT, SwappedReadTransfer>)
    {
        return true;
    }
    else if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        return transfer.ConvertEndianess();
    }
    else
    {
        return false;
    }
}

// The five bake floats under their stored record name.
struct ParamsRecord
{
    // Held by reference, so a record built on the stack reads straight into the asset's own
    // parameters.
    VorlaNav::NavMeshParams& params;

    static const char* GetTypeString() { return "NavMeshParams"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(params.tileSize, "tileSize");
        transfer.Transfer(params.walkableHeight, "walkableHeight");
        transfer.Transfer(params.walkableRadius, "walkableRadius");
        transfer.Transfer(params.walkableClimb, "walkableClimb");
        transfer.Transfer(params.cellSize, "cellSize");
    }
};

struct BoundsRecord
{
    AABB& box;

    static const char* GetTypeString() { return "AABB"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(box.m_Center, "m_Center", kMathRecordMetaFlag);
        transfer.Transfer(box.m_Extent, "m_Extent", kMathRecordMetaFlag);
    }
};

// A vector of vectors whose element node carries the math-record flag in the type tree.
template <class TransferT, class Container>
void TransferVectorArray(TransferT& transfer, Container& data, const char* name)
{
    if constexpr (std::is_same_v<TransferT, TypeTreeTransfer>)
    {
        // The plain container call below has no place for an element flag, so the nodes are built
        // by hand: the field, its array, then one element that describes them all. The container's
        // contents are not visited, so an empty one yields the same nodes.
        transfer.BeginField(name, CommonName::Vector(), &data, 0);
        transfer.BeginArrayField(CommonName::Array(), CommonName::Array(), nullptr, 0);
        Vector3f element;
        transfer.Transfer(element, CommonName::Data(), kMathRecordMetaFlag);
        transfer.EndArrayField();
        transfer.EndField();
    }
    else
    {
        transfer.Transfer(data, name);
    }
}

// A blob of the other byte order becomes native; a blob that cannot be converted keeps its bytes
// and is refused when the mesh inserts it.
void ConvertTileToNative(dynamic_array<uint8_t>& data)
{
    // The cast relies on the caller, which passes no empty blob and none above INT32_MAX bytes.
    const int32_t size = int32_t(data.size());
    if (!VorlaNav::dtNavMeshHeaderSwapEndian(data.data(), size))
    {
        ErrorString(kNavMeshHeaderSwapError);
        return;
    }
    // Comes second because the sections are located from the header's counts, which must be native
    // by then.
    if (!VorlaNav::dtNavMeshDataSwapEndian(data.data(), size))
    {
        ErrorString(kNavMeshDataSwapError);
    }
}
} // namespace

template <class TransferT>
void NavMeshTileData::Transfer(TransferT& transfer)
{
    transfer.Transfer(m_MeshData, "m_MeshData");
    // The blob can have any byte length, so the stream is realigned before the next field.
    transfer.Align();
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        // A blob longer than the int32 the mesh takes can never be inserted; it is left as read.
        if (ReadsOtherByteOrder(transfer) && !m_MeshData.empty() && m_MeshData.size() <= size_t(INT32_MAX))
        {
            ConvertTileToNative(m_MeshData);
        }
    }
}

template <class TransferT>
void HeightmapData::Transfer(TransferT& transfer)
{
    transfer.Transfer(position, "position", kMathRecordMetaFlag);
    transfer.Transfer(terrainData, "terrainData");
}

template <class TransferT>
void HeightMeshBVNode::Transfer(TransferT& transfer)
{
    transfer.Transfer(min, "min", kMathRecordMetaFlag);
    transfer.Transfer(max, "max", kMathRecordMetaFlag);
    transfer.Transfer(i, "i");
    transfer.Transfer(n, "n");
}

template <class TransferT>
void HeightMeshData::Transfer(TransferT& transfer)
{
    TransferVectorArray(transfer, m_Vertices, "m_Vertices");
    transfer.Transfer(m_Indices, "m_Indices");
    // Bounds are stored before the nodes, though the struct declares them after; following the
    // declared order instead would misread existing binary data.
    BoundsRecord bounds{m_Bounds};
    transfer.Transfer(bounds, "m_Bounds");
    transfer.Transfer(m_Nodes, "m_Nodes");
}

template <class TransferT>
void AutoOffMeshLinkData::Transfer(TransferT& transfer)
{
    transfer.Transfer(m_Start, "m_Start", kMathRecordMetaFlag);
    transfer.Transfer(m_End, "m_End", kMathRecordMetaFlag);
    transfer.Transfer(m_Radius, "m_Radius");
    // Two bytes here and one each for area and direction make four, so the record is 12 + 12 + 4 +
    // 4 = 32 bytes and needs no Align.
    transfer.Transfer(m_LinkType, "m_LinkType");
    transfer.Transfer(m_Area, "m_Area");
    transfer.Transfer(m_LinkDirection, "m_LinkDirection");
}

NavMeshData::NavMeshData(MemLabelIdentifier label)
    : NamedObject(label)
{
}

// The withdrawal comes before the base cleanup, while the tile and height arrays are still alive.
void NavMeshData::CleanupBeforeDelete()
{
    // Without a manager nothing can hold the asset's bytes.
    if (NavigationManager* manager = GetNavigationManager())
    {
        manager->RemoveData(this);
    }
    NamedObject::CleanupBeforeDelete();
}

template <class TransferT>
void NavMeshData::Transfer(TransferT& transfer)
{
    transfer.DeclareVersion(kNavMeshDataVersion);
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        // The mesh and the height query read the members in place: a read replaces them.
        if (NavigationManager* manager = GetNavigationManager())
        {
            manager->RemoveData(this);
        }
    }
    // Nothing here hands the asset back to the manager once the read is done.
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_NavMeshTiles, "m_NavMeshTiles");
    ParamsRecord params{m_NavMeshParams};
    transfer.Transfer(params, "m_NavMeshParams");
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
    transfer.Transfer(m_HeightMeshes, "m_HeightMeshes");
    transfer.Transfer(m_OffMeshLinks, "m_OffMeshLinks");
}

VORLA_IMPLEMENT_TRANSFERS_UNDER(NavMeshData, "NavMeshData")
