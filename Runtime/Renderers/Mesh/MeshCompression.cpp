/*
 * Packs a mesh's vertex channels, indices and bone weights into bit-packed arrays and rebuilds a
 * mesh from them. Compress converts each channel to floats and packs it, dropping what can be
 * derived again: the z of normals and tangents, and the last weight of a vertex with four
 * influences. Decoding runs in two stages: CanDecompress checks counts, layout, indices and the
 * weight walk, and only then does ApplyTo write to the mesh without checking again. The texture
 * coordinate layout and the weight walk are each read the same way by the check and by ApplyTo, so
 * a change to one side must be made on the other.
 */
#include "Runtime/Renderers/Mesh/MeshCompression.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Renderers/Mesh/Mesh.h"

#include <cmath>
#include <cstring>

namespace
{
// The codes of one vertex add up to this total, so one unit is 1/31 of full weight. Reaching it is
// also what ends a vertex in the code stream, so encoder, check and decoder must share the value.
constexpr int kCompressedWeightTotal = 31;

// The channel's values as `dimension` floats per vertex, converted from the stored format.
void ExtractCompressedChannel(const Mesh& mesh, int channel, int dimension, float* out)
{
    const VertexData& data = mesh.GetVertexData();
    // Describes the caller's array as a vertex buffer with this single float channel, which lets
    // CopyChannels do the format conversion. The array must hold vertex count times dimension
    // floats.
    SingleChannelSource target =
        DescribeSingleChannelSource(out, data.GetVertexCount(), channel, kChannelFormatFloat, uint8_t(dimension));
    CopyChannels(data.GetVertexCount(), ChannelBit(channel), data.GetLayout(), data.GetDataPtr(), target.Layout(),
                 reinterpret_cast<uint8_t*>(out));
}

// Components per vertex of each texture coordinate, 0 for an absent one. The coordinates lie one
// after another in m_UV, so these numbers also decide where each one starts.
struct CompressedTexCoordLayout
{
    int dimension[4] = {};
};

CompressedTexCoordLayout GetCompressedTexCoordLayout(const CompressedMesh& record, uint32_t vertexCount)
{
    CompressedTexCoordLayout layout;
    if (record.m_UVInfo != 0)
    {
        for (int k = 0; k < 4; ++k)
        {
            const uint32_t nibble = (record.m_UVInfo >> (4 * k)) & 0xF;
            // For an m_UVInfo of 0x65, k = 0 reads 5 (4 and 1), a 2D coordinate, and k = 1 reads 6
            // (4 and 2), a 3D one; the other two read 0 and are absent.
            layout.dimension[k] = (nibble & 4) != 0 ? int(nibble & 3) + 1 : 0;
        }
    }
    else if (!record.m_UV.IsEmpty())
    {
        layout.dimension[0] = 2;
        // Without layout bits only the item count tells one coordinate from two: with 100
        // vertices, 400 items mean two 2D coordinates and any other count means one.
        layout.dimension[1] = uint64_t(record.m_UV.m_NumItems) == uint64_t(vertexCount) * 4 ? 2 : 0;
    }
    return layout;
}

// Walks the weight codes as decoding does: false when the codes would pass the last vertex or run
// out of bone indices.
bool CompressedWeightWalkFits(const uint32_t* codes, uint32_t codeCount, uint32_t indexCount, uint32_t vertexCount)
{
    uint32_t slot = 0;
    uint32_t sum = 0;
    uint32_t vertex = 0;
    uint32_t index = 0;
    for (uint32_t i = 0; i < codeCount; ++i)
    {
        // Tested before each code, because ApplyTo indexes the skin and the bone indices with
        // these values unchecked. Codes left over after the last vertex fail here too.
        if (vertex >= vertexCount || index >= indexCount)
        {
            return false;
        }
        ++index;
        // The cap keeps a huge code from wrapping the sum. Any code of 31 or more ends the vertex
        // by itself, so capping at 64 does not change the walk.
        sum += codes[i] < 64 ? codes[i] : 64;
        ++slot;
        if (sum >= kCompressedWeightTotal)
        {
            slot = 0;
            sum = 0;
            ++vertex;
        }
        else if (slot == 3)
        {
            // Three codes that stay below 31 imply a fourth influence, which has no code of its
            // own but still takes one bone index. Codes 12, 9 and 6 use four indices, while 15, 9
            // and 7 reach 31 and use three.
            if (index >= indexCount)
            {
                return false;
            }
            ++index;
            slot = 0;
            sum = 0;
            ++vertex;
        }
    }
    return true;
}
} // namespace

MeshCompressionBits GetMeshCompressionBits(uint8_t level)
{
    switch (level)
    {
        case 0:
            return {};
        case 1:
            return {20, 8, 16, 8};
        case 2:
            return {16, 8, 10, 6};
        default:
            return {10, 6, 8, 4};
    }
}

// The record is reset first, so a channel the mesh lacks leaves its array empty, which is how
// ApplyTo learns that the channel is absent.
void CompressedMesh::Compress(const Mesh& mesh, const MeshCompressionBits& bits)
{
    const uint32_t n = mesh.GetVertexCount();
    const VertexData& data = mesh.GetVertexData();
    *this = CompressedMesh();

    dynamic_array<float> scratch(kMemTempAlloc);
    scratch.resize_initialized(size_t(n) * 3, 0.0f);
    const uint32_t positionCount = data.HasChannel(kShaderChannelVertex) ? n : 0;
    ExtractCompressedChannel(mesh, kShaderChannelVertex, 3, scratch.data());
    // Written even for no vertices: the empty array keeps its infinite bounds.
    m_Vertices.PackFloats(scratch.data(), 3, 3 * sizeof(float), int(positionCount), bits.positions, false);

    const dynamic_array<uint8_t>& indexBytes = mesh.GetSharedMeshData().m_IndexBuffer;
    // The index buffer is raw bytes holding 16-bit indices, so the number of indices is half its
    // size.
    dynamic_array<uint16_t> indices(indexBytes.size() / 2, kMemTempAlloc);
    if (!indices.empty())
    {
        std::memcpy(indices.data(), indexBytes.data(), indices.size() * 2);
    }
    m_Triangles.PackInts(indices.data(), uint32_t(indices.size()));

    size_t uvFloats = 0;
    for (int k = 0; k < 4; ++k)
    {
        const uint32_t d = data.GetChannel(kShaderChannelTexCoord0 + k).dimension;
        if (d > 0 && d <= 4)
        {
            // The low two bits can hold dimensions 1 to 4 only, so other dimensions are left out
            // here and in the copy loop below. Both loops must apply the same test, or the offsets
            // would not match the total.
            m_UVInfo |= ((d - 1) | 4u) << (4 * k);
            uvFloats += size_t(d) * n;
        }
    }
    if (uvFloats != 0)
    {
        dynamic_array<float> uv(uvFloats, kMemTempAlloc);
        size_t offset = 0;
        for (int k = 0; k < 4; ++k)
        {
            const int d = data.GetChannel(kShaderChannelTexCoord0 + k).dimension;
            if (d > 0 && d <= 4)
            {
                mesh.ExtractTexCoords(k, uv.data() + offset, d);
                offset += size_t(d) * n;
            }
        }
        // All coordinates go in as one vector of uvFloats components, so they share a single range
        // and bit size. The decoder can still read them per channel, because it only needs the
        // item offset at which each one begins.
        m_UV.PackFloats(uv.data(), int(uvFloats), int(uvFloats * sizeof(float)), 1, bits.texCoords, true);
    }

    dynamic_array<uint32_t> signs(kMemTempAlloc);
    if (data.HasChannel(kShaderChannelNormal) && n != 0)
    {
        ExtractCompressedChannel(mesh, kShaderChannelNormal, 3, scratch.data());
        // Two components are taken at a stride of three floats, so x and y are packed and z is
        // skipped. The decoder gets z back from unit length, so a normal of another length does
        // not keep that length.
        m_Normals.PackFloats(scratch.data(), 2, 3 * sizeof(float), int(n), bits.normals, false);
        signs.resize_uninitialized(n);
        for (uint32_t v = 0; v < n; ++v)
        {
            // The square root in the decoder loses the sign of z, so it is kept as one value per
            // vertex; a z of exactly 0 counts as not positive.
            signs[v] = scratch[v * 3 + 2] > 0.0f ? 1 : 0;
        }
        m_NormalSigns.PackInts(signs.data(), n);
    }
    if (data.HasChannel(kShaderChannelTangent) && n != 0)
    {
        // Tangents have four components, so the buffer shared with positions and normals has to
        // grow before they are extracted.
        scratch.resize_initialized(size_t(n) * 4, 0.0f);
        ExtractCompressedChannel(mesh, kShaderChannelTangent, 4, scratch.data());
        m_Tangents.PackFloats(scratch.data(), 2, 4 * sizeof(float), int(n), bits.normals, false);
        signs.resize_uninitialized(size_t(n) * 2);
        for (uint32_t v = 0; v < n; ++v)
        {
            // Two signs per vertex, z then w, in the order that the decoder's step of 2 expects.
            signs[v * 2] = scratch[v * 4 + 2] > 0.0f ? 1 : 0;
            signs[v * 2 + 1] = scratch[v * 4 + 3] > 0.0f ? 1 : 0;
        }
        m_TangentSigns.PackInts(signs.data(), n * 2);
    }
    if (data.HasChannel(kShaderChannelColor) && n != 0)
    {
        dynamic_array<ColorRGBAf> colors(n, kMemTempAlloc);
        mesh.GetColorsFloat(colors.data());
        m_FloatColors.PackFloats(reinterpret_cast<const float*>(colors.data()), 4, sizeof(ColorRGBAf), int(n),
                                 bits.colors, false);
    }

    const dynamic_array<BoneInfluence>& skin = mesh.GetSharedMeshData().m_Skin;
    if (!skin.empty())
    {
        dynamic_array<uint32_t> codes(kMemTempAlloc);
        dynamic_array<uint32_t> boneIndices(kMemTempAlloc);
        for (const BoneInfluence& influence : skin)
        {
            int last = 0;
            for (int j = 1; j < 4; ++j)
            {
                // The highest slot with a non-zero weight. Zero slots before it still get a code,
                // since the decoder assigns codes to slots by position.
                last = influence.weight[j] != 0.0f ? j : last;
            }
            uint32_t sum = 0;
            // Stops as soon as the codes reach 31, because the decoder moves to the next vertex at
            // that point and would take a further code as belonging to it.
            for (int j = 0; j < 3 && j <= last && sum <= 30; ++j)
            {
                const float scaled = influence.weight[j] * float(kCompressedWeightTotal);
                // Truncates, so the rounding error is always a shortfall that the steps below can
                // make up. Negative weights and NaN become 0, and weights too large for the range
                // become 63.
                const uint32_t code = scaled > 0.0f ? (scaled < 64.0f ? uint32_t(scaled) : 63u) : 0u;
                codes.push_back(code);
                boneIndices.push_back(uint32_t(influence.boneIndex[j]));
                sum += code;
            }
            if (last <= 2 && sum <= 30)
            {
                // The shortfall goes to the last code so that the sum reaches 31 and ends the
                // vertex. Weights 0.5, 0.3 and 0.2 give 15, 9 and 6, a sum of 30, and the last
                // code becomes 7. With all weights zero the single code becomes 31, so the vertex
                // decodes to full weight on its first bone.
                codes.back() += kCompressedWeightTotal - sum;
            }
            else if (last == 3 && sum <= 30)
            {
                // The fourth weight is implied. Weights 0.4, 0.3, 0.2 and 0.1 give 12, 9 and 6, a
                // sum of 27, and the decoder assigns the missing 4/31 to this bone.
                boneIndices.push_back(uint32_t(influence.boneIndex[3]));
            }
        }
        m_Weights.PackInts(codes.data(), uint32_t(codes.size()));
        m_BoneIndices.PackInts(boneIndices.data(), uint32_t(boneIndices.size()));
    }
}

bool CompressedMesh::IsValid() const
{
    // Item counts are numbers of single values, not of vertices: three per position, two per
    // packed normal or tangent, four per colour. The 64-bit n keeps the products from wrapping.
    const uint32_t v = m_Vertices.m_NumItems;
    const uint64_t n = v / 3;
    return v % 3 == 0 && (m_Normals.IsEmpty() || (m_Normals.m_NumItems == 2 * n && m_NormalSigns.m_NumItems == n)) &&
           (m_Tangents.IsEmpty() ||
            (m_Tangents.m_NumItems == 2 * n && m_TangentSigns.m_NumItems == m_Tangents.m_NumItems)) &&
           (m_FloatColors.IsEmpty() || m_FloatColors.m_NumItems == 4 * n);
}

// The order matters: item counts are bounded and each array is found consistent before anything is
// unpacked, since the buffers below are sized from those counts.
bool CompressedMesh::CanDecompress(dynamic_array<uint16_t>* checkedIndices) const
{
    if (!IsValid())
    {
        return false;
    }
    // A packed array of bit size 0 carries no bytes whatever its item count, so a few bytes of a
    // corrupt record could otherwise ask for gigabytes: the vertices stay within what a mesh holds
    // and the indices within kMaxCompressedIndexCount.
    if (m_Vertices.m_NumItems / 3 > Mesh::kMaxVertexCount || m_Triangles.m_NumItems > kMaxCompressedIndexCount)
    {
        return false;
    }
    const PackedFloatVector* floats[] = {&m_Vertices, &m_UV, &m_Normals, &m_Tangents, &m_FloatColors};
    for (const PackedFloatVector* array : floats)
    {
        if (!array->IsConsistent())
        {
            return false;
        }
    }
    const PackedIntVector* ints[] = {&m_Weights, &m_NormalSigns, &m_TangentSigns, &m_BoneIndices, &m_Triangles};
    for (const PackedIntVector* array : ints)
    {
        if (!array->IsConsistent())
        {
            return false;
        }
    }
    const uint32_t n = m_Vertices.m_NumItems / 3;
    const CompressedTexCoordLayout layout = GetCompressedTexCoordLayout(*this, n);
    uint64_t uvItems = 0;
    for (int d : layout.dimension)
    {
        uvItems += uint64_t(d) * n;
    }
    // Surplus items are accepted; only a shortage would make ApplyTo read past the end of the
    // array.
    if (uvItems > m_UV.m_NumItems)
    {
        return false;
    }
    dynamic_array<uint32_t> values(kMemTempAlloc);
    // Values of at most 16 bits can be unpacked straight into the caller's 16-bit array without
    // losing anything, so these are also the final indices.
    if (checkedIndices != nullptr && m_Triangles.m_BitSize <= 16)
    {
        checkedIndices->resize_uninitialized(m_Triangles.m_NumItems);
        m_Triangles.UnpackInts(checkedIndices->data());
        uint32_t largest = 0;
        for (uint16_t index : *checkedIndices)
        {
            largest = index > largest ? index : largest;
        }
        // The empty test lets a record without vertices or triangles pass, where the largest index
        // 0 would otherwise fail against an n of 0.
        if (!checkedIndices->empty() && largest >= n)
        {
            return false;
        }
    }
    else
    {
        // Unpacked at full width so that a wide value is compared as stored. Cut to 16 bits, 65536
        // would look like index 0 and pass.
        values.resize_uninitialized(m_Triangles.m_NumItems);
        m_Triangles.UnpackInts(values.data());
        for (uint32_t index : values)
        {
            if (index >= n)
            {
                return false;
            }
        }
        if (checkedIndices != nullptr)
        {
            // An emptied array no longer matches the item count, which makes ApplyTo decode the
            // indices itself.
            checkedIndices->clear();
        }
    }
    if (!m_Weights.IsEmpty())
    {
        // Every three codes at most finish a vertex, so a longer walk cannot fit; the count is
        // checked before the codes are unpacked, since a data-less array may claim any count.
        if (uint64_t(m_Weights.m_NumItems) > 3ull * n)
        {
            return false;
        }
        values.resize_uninitialized(m_Weights.m_NumItems);
        m_Weights.UnpackInts(values.data());
        if (!CompressedWeightWalkFits(values.data(), m_Weights.m_NumItems, m_BoneIndices.m_NumItems, n))
        {
            return false;
        }
    }
    return true;
}

bool CompressedMesh::Decompress(Mesh& mesh) const
{
    if (!CanDecompress())
    {
        ErrorStringObject("Corrupt compressed mesh", mesh.GetInstanceID());
        return false;
    }
    ApplyTo(mesh);
    return true;
}

void CompressedMesh::ApplyTo(Mesh& mesh, const dynamic_array<uint16_t>* checkedIndices) const
{
    const uint32_t n = m_Vertices.m_NumItems / 3;

    dynamic_array<uint16_t> decoded(kMemTempAlloc);
    // The size comparison catches an array that CanDecompress cleared; the indices are then
    // decoded here.
    if (checkedIndices == nullptr || checkedIndices->size() != m_Triangles.m_NumItems)
    {
        decoded.resize_uninitialized(m_Triangles.m_NumItems);
        m_Triangles.UnpackInts(decoded.data());
        checkedIndices = &decoded;
    }
    const dynamic_array<uint16_t>& indices = *checkedIndices;
    // From here on the mesh is written to. Its data is made its own first, so that other holders
    // of the shared data do not see the changes.
    mesh.UnshareData();
    dynamic_array<uint8_t>& indexBuffer = mesh.m_SharedMeshData->m_IndexBuffer;
    indexBuffer.resize_uninitialized(indices.size() * 2);
    if (!indices.empty())
    {
        std::memcpy(indexBuffer.data(), indices.data(), indices.size() * 2);
    }

    const CompressedTexCoordLayout layout = GetCompressedTexCoordLayout(*this, n);
    VertexChannelFormats formats = DefaultChannelFormats;
    uint32_t mask = 0;
    mask |= m_Vertices.IsEmpty() ? 0 : ChannelBit(kShaderChannelVertex);
    mask |= m_Normals.IsEmpty() ? 0 : ChannelBit(kShaderChannelNormal);
    mask |= m_Tangents.IsEmpty() ? 0 : ChannelBit(kShaderChannelTangent);
    for (int k = 0; k < 4; ++k)
    {
        if (layout.dimension[k] != 0)
        {
            mask |= ChannelBit(kShaderChannelTexCoord0 + k);
            formats[kShaderChannelTexCoord0 + k] = {kChannelFormatFloat, uint8_t(layout.dimension[k])};
        }
    }
    bool colorBytes = false;
    if (!m_FloatColors.IsEmpty())
    {
        mask |= ChannelBit(kShaderChannelColor);
        // Colours whose whole packed range lies within 0 to 1 fit the byte format. A range such as
        // 0 to 2 would be clipped by it, so those stay floats.
        colorBytes = m_FloatColors.m_Start >= 0.0f && m_FloatColors.m_Start + m_FloatColors.m_Range <= 1.0f;
        formats[kShaderChannelColor] =
            colorBytes ? ChannelFormat{kChannelFormatColor, 4} : ChannelFormat{kChannelFormatFloat, 4};
    }
    // The old vertices are dropped first, so the new layout is not filled by converting them.
    mesh.SetVertexCountAndChannelsWithFormats(0, 0, 0, formats);
    // The weights come next: having them decides the stream split of the vertex layout.
    dynamic_array<BoneInfluence>& skin = mesh.m_SharedMeshData->m_Skin;
    if (m_Weights.IsEmpty())
    {
        skin.clear();
    }
    else
    {
        dynamic_array<uint32_t> codes(m_Weights.m_NumItems, kMemTempAlloc);
        dynamic_array<uint32_t> boneIndices(m_BoneIndices.m_NumItems, kMemTempAlloc);
        m_Weights.UnpackInts(codes.data());
        m_BoneIndices.UnpackInts(boneIndices.data());
        skin.clear();
        skin.resize_initialized(n);
        // Vertices the codes do not reach keep zero weights.
        uint32_t slot = 0;
        uint32_t sum = 0;
        uint32_t vertex = 0;
        uint32_t p = 0;
        for (uint32_t code : codes)
        {
            BoneInfluence& influence = skin[vertex];
            // Turns a code back into a fraction of 31: 15 becomes about 0.484 where 0.5 was
            // packed.
            influence.weight[slot] = float(double(code) / kCompressedWeightTotal);
            influence.boneIndex[slot] = int32_t(boneIndices[p++]);
            sum += code < 64 ? code : 64;
            ++slot;
            if (sum >= kCompressedWeightTotal)
            {
                // An early end, such as a single code of 31, leaves slots without a code; they are
                // set to no influence.
                for (uint32_t j = slot; j < 4; ++j)
                {
                    influence.weight[j] = 0.0f;
                    influence.boneIndex[j] = 0;
                }
                slot = 0;
                sum = 0;
                ++vertex;
            }
            else if (slot == 3)
            {
                // The sum is below 31 here, so the remainder is positive: after codes 12, 9 and 6
                // the fourth weight is 4/31. Its bone index is the next one in the stream, so p
                // has to advance a second time.
                influence.weight[3] = float(double(kCompressedWeightTotal - sum) / kCompressedWeightTotal);
                influence.boneIndex[3] = int32_t(boneIndices[p++]);
                slot = 0;
                sum = 0;
                ++vertex;
            }
        }
    }
    mesh.ClearDerivedCaches();

    // Lays out the vertices with the skin already in place. The channel pointers below must be
    // fetched after this call, since it sets up the storage they point into.
    mesh.SetVertexCountAndChannelsWithFormats(n, mask, mask, formats);
    mesh.RestoreColorOrder(false);

    if (n != 0 && !m_Vertices.IsEmpty())
    {
        MeshChannelPointer positions = mesh.GetChannelPointer(kShaderChannelVertex, kChannelFormatFloat, 3);
        m_Vertices.UnpackFloats(reinterpret_cast<float*>(positions.pointer), 3, int(positions.stride), 0, -1);
    }
    int uvOffset = 0;
    for (int k = 0; k < 4 && n != 0; ++k)
    {
        const int d = layout.dimension[k];
        if (d == 0)
        {
            continue;
        }
        MeshChannelPointer uv = mesh.GetChannelPointer(kShaderChannelTexCoord0 + k, kChannelFormatFloat, uint8_t(d));
        // Each coordinate is a run of d * n items, in the order Compress wrote them. With 100
        // vertices, a 2D and then a 3D coordinate start at items 0 and 200.
        m_UV.UnpackFloats(reinterpret_cast<float*>(uv.pointer), d, int(uv.stride), uvOffset, int(n));
        uvOffset += d * int(n);
    }

    dynamic_array<float> xy(kMemTempAlloc);
    dynamic_array<uint32_t> signs(kMemTempAlloc);
    // Shared by normals (dimension 3, one sign per vertex) and tangents (dimension 4, two signs
    // per vertex). It relies on IsValid having matched the sign count to the vertices, as the
    // signs are indexed without a check.
    auto rebuild = [&](const PackedFloatVector& packed, const PackedIntVector& signArray, int channel, int dimension)
    {
        xy.resize_uninitialized(size_t(n) * 2);
        signs.resize_uninitialized(signArray.m_NumItems);
        packed.UnpackFloats(xy.data(), 2, 2 * sizeof(float), 0, int(n));
        signArray.UnpackInts(signs.data());
        MeshChannelPointer out = mesh.GetChannelPointer(channel, kChannelFormatFloat, uint8_t(dimension));
        const uint32_t signStep = uint32_t(dimension) == 4 ? 2 : 1;
        for (uint32_t v = 0; v < n; ++v)
        {
            float x = xy[v * 2];
            float y = xy[v * 2 + 1];
            float z = 0.0f;
            // For a unit vector z squared is what x and y leave over: x = 0.6 and y = 0 give 0.64,
            // so z is 0.8 before its sign is applied.
            const float zz = 1.0f - x * x - y * y;
            if (zz >= 0.0f)
            {
                z = std::sqrt(zz);
            }
            else
            {
                // Rounding in the packed values can push x and y just outside the unit circle. The
                // vector is then scaled back onto it with z left at 0; the length is above 1 here,
                // so the division is well defined.
                const float length = std::sqrt(x * x + y * y);
                x /= length;
                y /= length;
            }
            if (signs[v * signStep] == 0)
            {
                z = -z;
            }
            float value[4] = {x, y, z, 0.0f};
            if (dimension == 4)
            {
                value[3] = signs[v * 2 + 1] != 0 ? 1.0f : -1.0f;
            }
            std::memcpy(out.pointer + size_t(v) * out.stride, value, sizeof(float) * size_t(dimension));
        }
    };
    if (n != 0 && !m_Normals.IsEmpty())
    {
        rebuild(m_Normals, m_NormalSigns, kShaderChannelNormal, 3);
    }
    if (n != 0 && !m_Tangents.IsEmpty())
    {
        rebuild(m_Tangents, m_TangentSigns, kShaderChannelTangent, 4);
    }

    if (n != 0 && !m_FloatColors.IsEmpty())
    {
        // Every element is decoded, so the buffer is not cleared first.
        dynamic_array<float> colors(kMemTempAlloc);
        colors.resize_uninitialized(size_t(n) * 4);
        m_FloatColors.UnpackFloats(colors.data(), 4, 4 * sizeof(float), 0, int(n));
        if (colorBytes)
        {
            MeshChannelPointer out = mesh.GetChannelPointer(kShaderChannelColor, kChannelFormatColor, 4);
            for (uint32_t v = 0; v < n; ++v)
            {
                for (int c = 0; c < 4; ++c)
                {
                    float value = colors[v * 4 + c];
                    // Clamped before the conversion, because a float outside the range of uint8_t
                    // has no defined result when cast. Adding 0.5 rounds to nearest: 0.5 gives
                    // 127.5 and is stored as 128.
                    value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
                    out.pointer[size_t(v) * out.stride + c] = uint8_t(value * 255.0f + 0.5f);
                }
            }
            mesh.ApplyDeviceColorOrder(true);
        }
        else
        {
            MeshChannelPointer out = mesh.GetChannelPointer(kShaderChannelColor, kChannelFormatFloat, 4);
            for (uint32_t v = 0; v < n; ++v)
            {
                std::memcpy(out.pointer + size_t(v) * out.stride, &colors[v * 4], 4 * sizeof(float));
            }
        }
    }
}
