// Index lists per submesh: setting, resizing, reading back as triangles, and the submesh count.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/TriangleStrips.h"

#include <algorithm>
#include <cstring>

namespace
{
// clang-format off
constexpr const char kIndicesOutOfBoundsFormat[] = "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: %d, VertexCount: %d";

// clang-format on

uint32_t ReadSuppliedIndex(const void* indices, size_t i, bool sixteenBit)
{
    // The void pointer carries no element width, so this flag alone decides how far apart the
    // elements lie. A flag that disagrees with the caller's array makes element i come from the
    // wrong bytes.
    if (sixteenBit)
    {
        return static_cast<const uint16_t*>(indices)[i];
    }
    return static_cast<const uint32_t*>(indices)[i];
}
} // namespace

bool Mesh::SetTriangles(const uint32_t* indices, uint32_t count, uint32_t submesh, int32_t topology)
{
    return SetIndices(indices, count, submesh, topology, kSetIndicesMarkCollision);
}

bool Mesh::SetTriangles(const uint16_t* indices, uint32_t count, uint32_t submesh, int32_t topology)
{
    // The 16-bit flag tells SetIndices what the untyped pointer really holds; both overloads
    // otherwise follow the same path.
    return SetIndices(indices, count, submesh, topology, kSetIndicesMarkCollision | kSetIndices16Bit);
}

// Works in two phases: all checks run first, then WriteSubMeshIndices edits the buffer and the
// vertex range and bounds are brought into line with it. A refusal therefore returns false with
// the index buffer and the submesh list still unedited. With kSetIndicesOnlyResize the pointer may
// be null for a non-zero count, because no supplied value is read.
bool Mesh::SetIndices(const void* indices, uint32_t count, uint32_t submesh, int32_t topology, uint32_t flags)
{
    UnshareData();
    const bool onlyResize = (flags & kSetIndicesOnlyResize) != 0;
    if (indices == nullptr && count != 0 && !onlyResize)
    {
        ErrorStringObject("failed setting triangles. triangles is NULL", GetInstanceID());
        return false;
    }
    if (submesh >= m_SubMeshes.size())
    {
        ErrorStringObject("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    // Only plain triangle lists need whole triples: 7 indices are refused here but accepted as a
    // strip. The rule holds for a pure resize too.
    if (topology == kMeshTopologyTriangles && count % 3 != 0)
    {
        ErrorStringObject("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
                          GetInstanceID());
        return false;
    }
    if (!onlyResize)
    {
        const bool sixteenBit = (flags & kSetIndices16Bit) != 0;
        const uint32_t vertexCount = GetVertexCount();
        // Valid indices run from 0 to vertexCount - 1, so with 4 vertices an index of 4 is
        // refused. A mesh without vertices accepts only an empty list.
        for (uint32_t i = 0; i < count; ++i)
        {
            if (ReadSuppliedIndex(indices, i, sixteenBit) >= vertexCount)
            {
                const EngineString message = FormatString(kIndicesOutOfBoundsFormat, int(count), int(vertexCount));
                ErrorStringObject(message.c_str(), GetInstanceID());
                return false;
            }
        }
    }

    WriteSubMeshIndices(submesh, indices, count, topology, flags);

    if ((flags & kSetIndicesWholeMesh) != 0)
    {
        SubMesh& first = m_SubMeshes[0];
        first.firstVertex = 0;
        first.vertexCount = GetVertexCount();
        first.localAABB = m_LocalAABB;
    }
    else
    {
        // The range is worked out from the indices just stored, so this has to follow
        // WriteSubMeshIndices.
        UpdateSubMeshVertexRange(submesh);
        if ((flags & kSetIndicesKeepBounds) == 0)
        {
            RecalculateSubMeshBounds(submesh);
            NotifyBoundsChanged();
        }
    }
    if ((flags & kSetIndicesMarkCollision) != 0)
    {
        m_Collision.MarkChanged();
    }
    MarkDataChanged(0, true);
    return true;
}

// Resizes one submesh's slice of the shared index buffer in place, moves the slices behind it, and
// then fills in the new values unless only a resize was asked for. It checks nothing itself:
// SetIndices has already made sure that the submesh exists and the buffer is unshared.
void Mesh::WriteSubMeshIndices(uint32_t submesh, const void* indices, uint32_t count, int32_t topology, uint32_t flags)
{
    dynamic_array<uint8_t>& buffer = m_SharedMeshData->m_IndexBuffer;
    SubMesh& target = m_SubMeshes[submesh];
    // Both clamps keep the old slice inside the buffer even if the submesh claims more than is
    // there. With a 10-byte buffer, firstByte 6 and 4 indices, oldBytes becomes 4 rather than 8.
    const size_t first = std::min<size_t>(target.firstByte, buffer.size());
    const size_t oldBytes = std::min<size_t>(size_t(target.indexCount) * 2, buffer.size() - first);
    const size_t newBytes = size_t(count) * 2;
    if (newBytes > oldBytes)
    {
        // Zero bytes at the end of the old range; everything behind moves up.
        const size_t grow = newBytes - oldBytes;
        const size_t oldSize = buffer.size();
        buffer.resize_uninitialized(oldSize + grow);
        uint8_t* at = buffer.data() + first + oldBytes;
        // Source and destination overlap when the tail is longer than the growth, hence memmove.
        // Going from 3 to 6 indices at offset 0 gives grow = 6, and the bytes from offset 6 on
        // move to offset 12.
        std::memmove(at + grow, at, oldSize - (first + oldBytes));
        std::memset(at, 0, grow);
    }
    else if (newBytes < oldBytes)
    {
        // Bytes leave from the start of the range.
        buffer.erase(buffer.begin() + first, buffer.begin() + first + (oldBytes - newBytes));
    }
    target.firstByte = uint32_t(first);
    target.indexCount = count;
    target.topology = topology;
    // Submeshes lie end to end in list order, so each later start follows from the one before. If
    // submesh 0 starts at byte 0 and now has 6 indices, submesh 1 starts at byte 12.
    for (size_t i = submesh + 1; i < m_SubMeshes.size(); ++i)
    {
        m_SubMeshes[i].firstByte = m_SubMeshes[i - 1].firstByte + 2 * m_SubMeshes[i - 1].indexCount;
    }
    if ((flags & kSetIndicesOnlyResize) != 0 || indices == nullptr)
    {
        return;
    }
    uint8_t* out = buffer.data() + first;
    if ((flags & kSetIndices16Bit) != 0)
    {
        std::memcpy(out, indices, newBytes);
        return;
    }
    const uint32_t* wide = static_cast<const uint32_t*>(indices);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint16_t value = uint16_t(wide[i]); // the low 16 bits
        std::memcpy(out + size_t(i) * 2, &value, sizeof(value));
    }
}

void Mesh::UpdateSubMeshVertexRange(uint32_t submesh)
{
    if (submesh >= m_SubMeshes.size())
    {
        return;
    }
    SubMesh& target = m_SubMeshes[submesh];
    const dynamic_array<uint8_t>& buffer = m_SharedMeshData->m_IndexBuffer;
    // Counts only indices the buffer can supply, so the loop below stays inside it.
    const uint32_t count = GetAvailableIndexCount(target, buffer.size());
    // Without this exit, the starting values of low and high would survive and high - low + 1
    // would wrap around.
    if (count == 0)
    {
        target.firstVertex = 0;
        target.vertexCount = 0;
        return;
    }
    // Starts at the largest 16-bit value so that the first index read replaces it or equals it.
    // Indices 4, 7, 5 end with low 4 and high 7, a range of 4 vertices from vertex 4, although
    // vertex 6 is unused.
    uint32_t low = 0xFFFF;
    uint32_t high = 0;
    const uint8_t* bytes = buffer.data() + target.firstByte;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t index = ReadMeshIndex(bytes, i);
        low = std::min(low, index);
        high = std::max(high, index);
    }
    target.firstVertex = low;
    target.vertexCount = high - low + 1;
}

// Adds to the end of out and never clears it, which lets GetTriangles gather several submeshes
// into one list. Lines and points are reported and add nothing.
void Mesh::AppendTriangles(const SubMesh& submesh, dynamic_array<int32_t>& out) const
{
    const dynamic_array<uint8_t>& buffer = m_SharedMeshData->m_IndexBuffer;
    if (submesh.topology != kMeshTopologyTriangles && submesh.topology != kMeshTopologyTriangleStrip &&
        submesh.topology != kMeshTopologyQuads)
    {
        ErrorStringObject("Failed getting triangles. Submesh topology is lines or points.", GetInstanceID());
        return;
    }
    const uint32_t count = GetAvailableIndexCount(submesh, buffer.size());
    if (count == 0)
    {
        return;
    }
    dynamic_array<uint16_t> indices(count, kMemTempAlloc);
    // The buffer holds raw bytes, so they are copied into a real uint16_t array before being read
    // as such.
    std::memcpy(indices.data(), buffer.data() + submesh.firstByte, size_t(count) * 2);
    switch (submesh.topology)
    {
        case kMeshTopologyTriangles:
            for (uint16_t index : indices)
            {
                out.push_back(index);
            }
            break;
        case kMeshTopologyTriangleStrip:
            AppendStripAsTriangles32(indices.data(), count, out);
            break;
        default:
            // Each quad is split along its first and third corner: 0, 1, 2, 3 becomes 0, 1, 2 and
            // 0, 2, 3. The condition drops an incomplete last quad, so 6 indices yield one quad.
            for (uint32_t q = 0; q + 3 < count; q += 4)
            {
                const int32_t quad[6] = {indices[q], indices[q + 1], indices[q + 2],
                                         indices[q], indices[q + 2], indices[q + 3]};
                for (int32_t index : quad)
                {
                    out.push_back(index);
                }
            }
            break;
    }
}

void Mesh::GetTriangles(dynamic_array<int32_t>& out) const
{
    out.clear();
    for (const SubMesh& submesh : m_SubMeshes)
    {
        AppendTriangles(submesh, out);
    }
}

// Adds to whatever out already holds, unlike the overload for the whole mesh, which clears it
// first. False means a bad submesh index; a submesh of lines or points still returns true with
// nothing added.
bool Mesh::GetTriangles(dynamic_array<int32_t>& out, uint32_t submesh) const
{
    if (submesh >= m_SubMeshes.size())
    {
        ErrorStringObject("Failed getting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    AppendTriangles(m_SubMeshes[submesh], out);
    return true;
}

void Mesh::SetSubMeshCount(uint32_t count, bool recomputeBounds)
{
    UnshareData();
    dynamic_array<uint8_t>& buffer = m_SharedMeshData->m_IndexBuffer;
    if (count == 0)
    {
        buffer.clear();
        m_SubMeshes.clear();
        return;
    }
    if (count < m_SubMeshes.size())
    {
        // Since the slices are packed in list order, cutting at the start of the first dropped
        // submesh removes the indices of all dropped ones. The minimum keeps a start beyond the
        // end from enlarging the buffer.
        buffer.resize_uninitialized(std::min<size_t>(m_SubMeshes[count].firstByte, buffer.size()));
        m_SubMeshes.resize_uninitialized(count);
        return;
    }
    if (count > m_SubMeshes.size())
    {
        SubMesh added;
        // Every added submesh starts at the current end of the buffer, so the existing slices keep
        // their place.
        added.firstByte = uint32_t(buffer.size());
        m_SubMeshes.resize_initialized(count, added);
        if (recomputeBounds)
        {
            RecalculateBounds();
            NotifyBoundsChanged();
        }
    }
}
