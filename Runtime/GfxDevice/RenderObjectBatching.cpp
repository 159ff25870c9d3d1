// Drawing a run of render objects that share one material pass with as few draws as possible.

#include "Runtime/GfxDevice/RenderObjectBatching.h"

#include "Runtime/Core/Containers/TempArrayHolder.h"
#include "Runtime/GfxDevice/BatchVertexTransform.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ImmediateMode.h"

#include <algorithm>
#include <bit>

namespace
{
// Set through SetRenderObjectBatching and held as a bare pointer, so the installed object has to
// outlive its use here. While it is null, CanDynamicBatch answers false and the drawing entry
// points return without touching the device.
RenderObjectBatching* g_RenderObjectBatching = nullptr;

// Up to this many ranges DrawStaticBatch keeps on its stack; a batch of 83 objects is the first to
// take a temporary array instead.
constexpr int32_t kStaticBatchStackRanges = 82;
constexpr uint32_t kBatchGapChannels = 0x7Cu; // COLOR and the four texture coordinates

// An object made ready to draw: its mesh, its prepared buffers and its submesh.
struct PreparedRenderObject
{
    RenderObjectMesh info;
    MeshDrawBuffers buffers;
    SubMeshRecord submesh;
    int32_t submeshIndex = 0;
};

// Asked for the first object of a dynamic batch and for each object that would join it. A mirrored
// object therefore ends the batch before it and is later drawn alone, unless it belongs to a
// static batch, where this isn't asked.
bool IsMirroredRenderObject(const BatchRenderObject& object)
{
    return (object.transformType & kOddNegativeScaleTransform) != 0;
}

// `info` is the object's mesh information when the caller has it already.
bool PrepareRenderObject(RenderObjectBatching& access, const BatchRenderObject& object, uint32_t passMask,
                         PreparedRenderObject& out, const RenderObjectMesh* info = nullptr)
{
    if (object.renderer == nullptr)
    {
        return false;
    }
    out.info = info != nullptr ? *info : access.GetRenderObjectMesh(*object.renderer);
    if (out.info.mesh == nullptr)
    {
        return false;
    }
    const int32_t submeshCount = access.GetSubMeshCount(*out.info.mesh);
    if (submeshCount <= 0)
    {
        return false;
    }
    // An index outside the mesh is pulled to the nearest submesh: with three submeshes, -1 gives 0
    // and 5 gives 2. DrawDynamicBatch repeats this rule, so that it copies the same submesh whose
    // counts were added up during the scan.
    out.submeshIndex = object.submeshIndex < 0 ? 0 : std::min(object.submeshIndex, submeshCount - 1);
    out.submesh = access.GetSubMesh(*out.info.mesh, out.submeshIndex);
    out.buffers = MeshDrawBuffers();
    return access.FillDrawBuffers(*out.info.mesh, out.buffers, passMask, out.info.additionalStreams);
}

// Used for the statistics only. Incomplete primitives are dropped by the integer division, and an
// unlisted topology counts as 0.
int32_t RangePrimitiveCount(int32_t topology, int32_t count)
{
    switch (topology)
    {
        case kPrimitiveTriangles:
            return count / 3;
        case kPrimitiveTriangleStrip:
            return count > 2 ? count - 2 : 0;
        case kPrimitiveQuads:
            // Each quad counts as two triangles, and the division has to come first: 10 indices
            // hold two whole quads, giving 4, where multiplying first would give 5.
            return count / 4 * 2;
        case kPrimitiveLines:
            return count / 2;
        case kPrimitiveLineStrip:
            return count > 1 ? count - 1 : 0;
        case kPrimitivePoints:
            return count;
        default:
            return 0;
    }
}

// The batch transform writes float positions, normals and tangents; other formats are drawn alone.
bool HasBatchablePositions(const VertexBufferData& data, uint32_t mask)
{
    const ChannelInfo* channels = data.channels.channels;
    const auto isFloat = [&](int channel, int dimension)
    {
        return channels[channel].format == kChannelFormatFloat && channels[channel].dimension == dimension;
    };
    // Normals and tangents matter only if the batch wants them and the mesh has them. Positions
    // are checked in every case, because each batched vertex is transformed.
    const uint32_t used = mask & data.GetAvailableChannels();
    return isFloat(kShaderChannelVertex, 3) &&
           ((used & (1u << kShaderChannelNormal)) == 0 || isFloat(kShaderChannelNormal, 3)) &&
           ((used & (1u << kShaderChannelTangent)) == 0 || isFloat(kShaderChannelTangent, 4));
}

// Compares the format and dimension of colour and texture coordinates, as one vertex layout, built
// from the first mesh, serves the whole batch. Positions, normals and tangents are left to
// HasBatchablePositions, which already pins them to one format. Whether both meshes have the same
// channels is a separate test in the scan.
bool SameCopiedChannels(const VertexBufferData& a, const VertexBufferData& b, uint32_t batchMask)
{
    for (int channel = kShaderChannelColor; channel <= kShaderChannelTexCoord3; ++channel)
    {
        if ((batchMask & (1u << channel)) == 0)
        {
            continue;
        }
        const ChannelInfo& x = a.channels.channels[channel];
        const ChannelInfo& y = b.channels.channels[channel];
        if (x.format != y.format || x.dimension != y.dimension)
        {
            return false;
        }
    }
    return true;
}

// CanDynamicBatch over vertex data already in hand.
bool CanDynamicBatchData(const VertexBufferData& data, uint32_t channelMask, int32_t vertexCount)
{
    if (data.vertexCount <= 0 || vertexCount > kDynamicBatchMaxMeshVertices)
    {
        return false;
    }
    // The limit is on vertices times channels, so a pass that reads more channels batches only
    // smaller meshes: 100 vertices with three channels count as 300. Every bit of the mask counts,
    // even for a channel the mesh lacks.
    return vertexCount * std::popcount(channelMask) <= kDynamicBatchMaxMeshAttributes;
}

void DrawRenderObjectAlone(RenderObjectBatching& access, GfxDevice& device, const BatchRenderObject& object,
                           const ShaderPropertyValues* customProperties, const ShaderChannelBindings& pass)
{
    PreparedRenderObject prepared;
    if (!PrepareRenderObject(access, object, pass.sourceMask, prepared))
    {
        return;
    }
    // Nothing is set on the device until the object is known to be drawable, so a skipped object
    // leaves the device state as it was.
    if (customProperties != nullptr)
    {
        device.ApplyShaderProperties(*customProperties);
    }
    device.SetWorldMatrixAndType(object.worldMatrix, object.transformType);
    access.DrawMeshFromBuffers(prepared.buffers, *prepared.info.mesh, pass, prepared.submeshIndex,
                               prepared.info.staticFirstSubmesh);
}

// Copies the objects' submeshes into one device batch. It relies on the scan in
// RenderObjectsDynamicBatched: every object has a renderer, a mesh and at least one submesh, and
// all share the first one's topology, channels and formats. The totals are those the scan added up
// against the batch limits.
void DrawDynamicBatch(RenderObjectBatching& access, GfxDevice& device, const BatchRenderObject* objects, uint32_t count,
                      const PreparedRenderObject& first, const VertexBufferData& firstData, uint32_t batchMask,
                      int32_t vertexTotal, int32_t indexTotal, const ShaderChannelBindings& pass)
{
    const uint32_t mask = batchMask & firstData.GetAvailableChannels();
    VertexChannelLayout layout;
    const uint32_t stride =
        BuildBatchChannelLayout(mask, firstData.channels, 0, GetDefaultBatchChannelLayout(), layout);
    // The stride covers every channel in the batch mask, but the declaration exposes only those
    // the pass reads. Channels added to close a gap thus take up room in each vertex without being
    // bound.
    VertexDeclaration* declaration = device.GetVertexDeclaration(MaskChannelLayout(layout, pass.sourceMask));
    device.BeginDynamicBatching(pass, mask, stride, declaration, vertexTotal, indexTotal, first.submesh.topology);
    const bool passReadsNormals = (pass.sourceMask & (1u << kShaderChannelNormal)) != 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const BatchRenderObject& object = objects[i];
        const RenderObjectMesh info = access.GetRenderObjectMesh(*object.renderer);
        Mesh& mesh = *info.mesh;
        const int32_t submeshCount = access.GetSubMeshCount(mesh);
        const int32_t submeshIndex = object.submeshIndex < 0 ? 0 : std::min(object.submeshIndex, submeshCount - 1);
        const SubMeshRecord submesh = access.GetSubMesh(mesh, submeshIndex);
        VertexBufferData data;
        if (!access.GetVertexDataForBatching(mesh, data))
        {
            // Leaving here is balanced, because the shared mesh data is acquired only further
            // down.
            continue;
        }
        // Held across DynamicBatchMesh, which is given pointers into the mesh's vertex and index
        // data, and released once that call returns.
        const ThreadSharedObject* shared = access.AcquireSharedMeshData(mesh);
        // The inverse transpose is requested only when the transform type has this bit and the
        // pass reads normals; otherwise the flag is left out.
        const uint32_t flags =
            (object.transformType & 2u) != 0 && passReadsNormals ? kBatchInverseTransposeNormals : 0u;
        device.DynamicBatchMesh(object.worldMatrix, data, submesh.firstVertex, submesh.vertexCount,
                                access.GetSubMeshIndexData(mesh, submeshIndex), submesh.indexCount, flags);
        device.ReleaseSharedMeshData(shared);
    }
    device.EndDynamicBatching(0);
}
} // namespace

void SetRenderObjectBatching(RenderObjectBatching* batching)
{
    g_RenderObjectBatching = batching;
}

RenderObjectBatching* GetRenderObjectBatching()
{
    return g_RenderObjectBatching;
}

bool CanDynamicBatch(Mesh& mesh, uint32_t channelMask, int32_t vertexCount)
{
    VertexBufferData data;
    return g_RenderObjectBatching != nullptr && g_RenderObjectBatching->GetVertexDataForBatching(mesh, data) &&
           CanDynamicBatchData(data, channelMask, vertexCount);
}

// Fills the holes between the lowest and highest colour or texture coordinate channel in the mask,
// leaving other channels alone. For 0x25 the gap bits are 0x24, lowest 2 and highest 5, so the
// span is 0x3F without 0x03, which is 0x3C, and the result is 0x3D. The early return is needed
// because a zero mask has no highest bit to shift by.
uint32_t GetBatchChannelMask(uint32_t passChannelMask)
{
    const uint32_t gaps = passChannelMask & kBatchGapChannels;
    if (gaps == 0)
    {
        return passChannelMask;
    }
    const int lowest = std::countr_zero(gaps);
    const int highest = 31 - std::countl_zero(gaps);
    const uint32_t span = ((1u << (highest + 1)) - 1u) & ~((1u << lowest) - 1u);
    return passChannelMask | span;
}

// Draws all the objects with one DrawBuffers call, one range per object, from a single set of
// buffers. Each submesh index is looked up in the one mesh passed in, so the caller must group
// only objects that share this vertex data.
void DrawStaticBatch(Mesh& mesh, const MeshDrawBuffers& buffers, const BatchRenderObject* objects, int32_t count,
                     const ShaderChannelBindings& pass)
{
    RenderObjectBatching* access = g_RenderObjectBatching;
    if (access == nullptr || count <= 0 || !HasGfxDevice())
    {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // One matrix serves the whole batch: the first object's, with transform type 0. The other
    // objects' matrices are not read.
    device.SetWorldMatrixAndType(objects[0].worldMatrix, 0);
    const bool tessellation = device.IsShaderActive(kShaderHull) || device.IsShaderActive(kShaderDomain);
    DrawBuffersRange stackRanges[kStaticBatchStackRanges];
    // Declared at function level because `ranges` may point into it until DrawBuffers has
    // returned. For small counts it is asked for zero bytes and not used.
    TempArrayHolder heapRanges(count > kStaticBatchStackRanges ? size_t(count) * sizeof(DrawBuffersRange) : 0);
    DrawBuffersRange* ranges =
        count > kStaticBatchStackRanges ? static_cast<DrawBuffersRange*>(heapRanges.Get()) : stackRanges;
    const int32_t submeshCount = access->GetSubMeshCount(mesh);
    int32_t primitives = 0;
    int32_t vertices = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t submesh = std::clamp(objects[i].submeshIndex, 0, submeshCount > 0 ? submeshCount - 1 : 0);
        ranges[i] = access->GetSubMeshDrawRange(mesh, submesh, tessellation);
        primitives += RangePrimitiveCount(ranges[i].topology, ranges[i].indexCount);
        vertices += ranges[i].vertexCount;
    }
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, ranges, count, buffers.declaration,
                       pass);
    device.AddStaticBatchStats(primitives, vertices, count);
}

// Walks the run from `s`, grows a group up to `e`, draws it and goes on from `e`. Groups are made
// only of neighbours, so the objects' order is kept. Since `e` starts at `s + 1`, each pass moves
// forward even when nothing can be joined.
void RenderObjectsDynamicBatched(const BatchRenderRun& run, const ShaderChannelBindings& pass)
{
    RenderObjectBatching* access = g_RenderObjectBatching;
    if (access == nullptr || run.objects == nullptr || run.count == 0 || !HasGfxDevice())
    {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // The first object's custom properties stand for the whole run and are applied once before any
    // batch, so objects with different ones must not be put in the same run.
    const ShaderPropertyValues* customProperties =
        run.objects[0].renderer != nullptr ? access->GetCustomProperties(*run.objects[0].renderer) : nullptr;
    if (customProperties != nullptr)
    {
        device.ApplyShaderProperties(*customProperties);
    }
    const uint32_t passMask = pass.sourceMask;
    const uint32_t batchMask = GetBatchChannelMask(passMask);
    uint32_t s = 0;
    while (s < run.count)
    {
        const BatchRenderObject& firstObject = run.objects[s];
        PreparedRenderObject first;
        if (!PrepareRenderObject(*access, firstObject, passMask, first))
        {
            ++s;
            continue;
        }
        const bool firstIsStrip = first.submesh.topology == kPrimitiveTriangleStrip;
        uint32_t e = s + 1;
        if (first.info.staticBatchIndex != 0)
        {
            int32_t indexTotal = first.submesh.indexCount;
            for (; e < run.count; ++e)
            {
                PreparedRenderObject next;
                // The channel comparison is limited to what the pass reads; a difference in any
                // other channel doesn't split the batch.
                if (!PrepareRenderObject(*access, run.objects[e], passMask, next) ||
                    next.info.staticBatchIndex != first.info.staticBatchIndex ||
                    next.submesh.topology != first.submesh.topology ||
                    next.buffers.vertexData != first.buffers.vertexData ||
                    ((next.buffers.availableChannels ^ first.buffers.availableChannels) & passMask) != 0)
                {
                    break;
                }
                // For strips, each added object is charged three extra indices: strips of 10 and
                // 20 indices count as 10 + 23 = 33.
                const int32_t added = next.submesh.indexCount + (firstIsStrip ? 3 : 0);
                if (indexTotal + added > kStaticBatchMaxIndices)
                {
                    break;
                }
                indexTotal += added;
            }
            DrawStaticBatch(*first.info.mesh, first.buffers, run.objects + s, int32_t(e - s), pass);
            s = e;
            continue;
        }

        int32_t vertexTotal = first.submesh.vertexCount;
        int32_t indexTotal = first.submesh.indexCount + (firstIsStrip ? 1 : 0);
        VertexBufferData firstData;
        // The order of these tests matters: GetVertexDataForBatching fills `firstData`, which the
        // tests after it read. If any test fails, `e` stays at `s + 1` and the object is drawn
        // alone, so DrawDynamicBatch never sees an unfilled `firstData`.
        const bool batchable = run.dynamicBatching && access->GetVertexDataForBatching(*first.info.mesh, firstData) &&
                               HasBatchablePositions(firstData, batchMask) &&
                               CanDynamicBatchData(firstData, batchMask, first.submesh.vertexCount) &&
                               indexTotal <= kDynamicBatchMaxFirstIndices && !IsMirroredRenderObject(firstObject) &&
                               first.submesh.topology != kPrimitiveLineStrip && first.info.additionalStreams == nullptr;
        if (batchable)
        {
            const uint32_t firstChannels = firstData.GetAvailableChannels() & batchMask;
            for (; e < run.count; ++e)
            {
                const BatchRenderObject& object = run.objects[e];
                if (IsMirroredRenderObject(object) || object.renderer == nullptr)
                {
                    break;
                }
                const RenderObjectMesh info = access->GetRenderObjectMesh(*object.renderer);
                // An object of a static batch ends this group, so that the next pass of the outer
                // loop can start a static batch with it.
                if (info.mesh == nullptr || info.staticBatchIndex != 0 || info.additionalStreams != nullptr)
                {
                    break;
                }
                PreparedRenderObject next;
                VertexBufferData data;
                // The mesh information fetched above is handed over so that it isn't looked up a
                // second time.
                if (!PrepareRenderObject(*access, object, passMask, next, &info) ||
                    next.submesh.topology != first.submesh.topology ||
                    !access->GetVertexDataForBatching(*next.info.mesh, data) ||
                    !CanDynamicBatchData(data, batchMask, next.submesh.vertexCount))
                {
                    break;
                }
                const int32_t addedIndices = next.submesh.indexCount + (firstIsStrip ? 3 : 0);
                // The vertex total must stay below its limit, while the index total may reach its
                // own. Strips of 10 and 20 indices count here as 11 + 23 = 34, one more than in a
                // static batch, because the first strip is charged an extra index too.
                if (vertexTotal + next.submesh.vertexCount >= kDynamicBatchVertexLimit ||
                    indexTotal + addedIndices > kDynamicBatchMaxIndices)
                {
                    break;
                }
                if (!HasBatchablePositions(data, batchMask) || !SameCopiedChannels(firstData, data, batchMask) ||
                    (data.GetAvailableChannels() & batchMask) != firstChannels)
                {
                    break;
                }
                vertexTotal += next.submesh.vertexCount;
                indexTotal += addedIndices;
            }
        }
        if (first.submesh.vertexCount == 0 || first.submesh.indexCount == 0)
        {
            s = e;
            continue;
        }
        // A group of one skips the copying and is drawn straight from its mesh's own buffers.
        if (e - s >= 2)
        {
            DrawDynamicBatch(*access, device, run.objects + s, e - s, first, firstData, batchMask, vertexTotal,
                             indexTotal, pass);
        }
        else
        {
            for (uint32_t i = s; i < e; ++i)
            {
                DrawRenderObjectAlone(*access, device, run.objects[i], customProperties, pass);
            }
        }
        s = e;
    }
}
