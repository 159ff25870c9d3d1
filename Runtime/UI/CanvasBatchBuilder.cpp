/*
 * Keeps the list in which a canvas's draw elements are gathered, and turns those elements into
 * batched meshes. A slot finds its element through the list and an index, and list and slot point
 * at each other, so both sides have to be unhooked together. A build goes through four steps in a
 * fixed order: a depth from the overlaps, a sort by depth and material, a merge of equal
 * neighbours into batches, and the mesh fill. Each step relies on the order left by the one
 * before. The result is a map of records numbered from 0, in which submesh, material, property
 * block and nested flag share one index per batch.
 */
#include "Runtime/UI/CanvasBatchBuilder.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/SubMesh.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Textures/Texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

namespace UI
{
namespace
{
constexpr uint16_t kBatchMeshHideFlags = 61;
constexpr uint32_t kBatchMeshChannels = 0x9f;
// Elements are tested for overlap in blocks of this size: one combined rect per block lets a whole
// block be skipped with a single test. 40 elements make (40 + 15) / 16 = 3 blocks.
constexpr size_t kDepthBlockSize = 16;

// A build's scratch array: on the stack below 2000 bytes, else in temporary memory.
template <class T>
class ScratchArray
{
    // Elements on the stack are never destroyed one by one, which is correct only for types with a
    // trivial destructor.
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    explicit ScratchArray(size_t count)
        : m_Heap(kMemTempAlloc)
    {
        // The comparison is strict: 499 values of four bytes (1996 bytes) stay on the stack, 500
        // (2000 bytes) go to the heap.
        if (count * sizeof(T) < sizeof(m_Stack))
        {
            m_Data = reinterpret_cast<T*>(m_Stack);
            for (size_t i = 0; i < count; ++i)
            {
                new (m_Data + i) T();
            }
        }
        else
        {
            m_Heap.resize_initialized(count);
            m_Data = m_Heap.data();
        }
    }

    // m_Data may point into the object's own m_Stack, so a member-wise copy would keep pointing
    // into the source object.
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;

    T* data() { return m_Data; }

    T& operator[](size_t i) { return m_Data[i]; }

private:
    alignas(16) unsigned char m_Stack[2000];
    dynamic_array<T> m_Heap;
    T* m_Data = nullptr;
};

// What the builder reads of an element's vertices: none without an array or with a negative count.
int32_t DrawnVertexCount(const CanvasBatchElement& element)
{
    return element.vertices != nullptr && element.vertexCount > 0 ? element.vertexCount : 0;
}

// A nested canvas placeholder takes part without vertices or material, because it holds the nested
// canvas's place in the draw order. Other elements need both.
bool TakesPart(const CanvasBatchElement& element)
{
    return element.nestedCanvas != 0 || (DrawnVertexCount(element) != 0 && element.materialID != 0);
}

// Works on corners, since widths cannot be combined directly: (0, 0, 2, 2) and (3, 1, 1, 4) reach
// to x 4 and y 5, which gives (0, 0, 4, 5).
Rectf UnionRect(const Rectf& a, const Rectf& b)
{
    const float minX = std::min(a.x, b.x);
    const float minY = std::min(a.y, b.y);
    const float maxX = std::max(a.x + a.width, b.x + b.width);
    const float maxY = std::max(a.y + a.height, b.y + b.height);
    return Rectf(minX, minY, maxX - minX, maxY - minY);
}

// The low 8 bits of floor(alpha x 255 + 0.5), over 255; a value out of any sane range counts as 0.
float QuantizeCanvasAlpha(float alpha)
{
    // 0.5 gives floor(127.5 + 0.5) = 128, so the result is 128/255, about 0.502.
    const double scaled = std::floor(double(alpha) * 255.0 + 0.5);
    // The negated test also catches NaN, which fails every comparison, and it keeps the integer
    // cast below within the range of int64_t.
    if (!(std::fabs(scaled) < 1e15))
    {
        return 0.0f;
    }
    return float(int64_t(scaled) & 0xFF) / 255.0f;
}

bool ContainsNaN(const Vector3f& v)
{
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}
} // namespace

// Slots and draw lists

CanvasBatchElement* DrawElementSlot::GetElement() const
{
    // The element is looked up by index on each call, because a stored pointer would dangle once
    // the element vector grows. The returned pointer has the same limit: use it before the list is
    // next changed.
    if (list == nullptr || elementIndex < 0 || size_t(elementIndex) >= list->GetElements().size())
    {
        return nullptr;
    }
    return &list->GetElements()[size_t(elementIndex)];
}

namespace
{
// Atomic so that a build off the main thread may count too.
std::atomic<uint64_t> g_DrawOrderChangeCount{0};
} // namespace

uint64_t GetDrawOrderChangeCount()
{
    // Relaxed order is enough for a bare counter; reading it says nothing about whether other data
    // written by another thread is visible yet.
    return g_DrawOrderChangeCount.load(std::memory_order_relaxed);
}

void CountDrawOrderChange()
{
    g_DrawOrderChangeCount.fetch_add(1, std::memory_order_relaxed);
}

// Leaves the slot's own fields to the list, which also has to drop its pointer to the slot. A slot
// in no list is left as it is.
void DrawElementSlot::Release()
{
    if (list != nullptr)
    {
        list->ReleaseSlot(*this);
    }
}

// The list stores the address of the slot and dereferences it in Clear, so a slot must stay at one
// address and be released before it is destroyed.
void CanvasDrawList::AddElement(DrawElementSlot& slot)
{
    slot.list = this;
    CountDrawOrderChange();
    // Both indices are taken before the push, so they name the entries about to be added. They can
    // differ, as unslotted elements take no slot entry: after one slotted and one unslotted
    // element the next slot gets element 2 and slot 1.
    slot.elementIndex = int32_t(m_Elements.size());
    slot.slotIndex = int32_t(m_Slots.size());
    m_Elements.emplace_back();
    m_Slots.push_back(&slot);
    MarkChangedAndRegather();
}

// The reference is valid only until the next element is added, since the vector may then move its
// storage.
CanvasBatchElement& CanvasDrawList::AddUnslottedElement()
{
    elementsChanged = true;
    return m_Elements.emplace_back();
}

// Takes the slot out without shifting anything: its entry becomes null and its element stays in
// the vector, so the indices held by other slots remain right. The element goes when the list is
// cleared, which is why a regather is requested.
void CanvasDrawList::ReleaseSlot(DrawElementSlot& slot)
{
    // A slot that has since joined another list belongs to that one, so its link must not be cut
    // here.
    if (slot.list != this)
    {
        return;
    }
    if (slot.slotIndex >= 0 && size_t(slot.slotIndex) < m_Slots.size() && m_Slots[size_t(slot.slotIndex)] == &slot)
    {
        m_Slots[size_t(slot.slotIndex)] = nullptr;
    }
    slot.Detach();
    MarkChangedAndRegather();
}

// Slots are detached before the vectors are emptied; otherwise they would keep indices that later
// name other elements. Null entries come from released slots, and slots now in another list are
// passed over. The vectors keep their capacity for the next gathering.
void CanvasDrawList::Clear()
{
    for (DrawElementSlot* slot : m_Slots)
    {
        if (slot != nullptr && slot->list == this)
        {
            slot->Detach();
        }
    }
    m_Slots.clear();
    m_Elements.clear();
}

void CanvasDrawList::Destroy()
{
    Clear();
    // Swapping with an empty vector gives the storage back, which clear() does not do.
    std::vector<DrawElementSlot*>().swap(m_Slots);
    std::vector<CanvasBatchElement>().swap(m_Elements);
}

// Batch meshes

CanvasBatchMesh::~CanvasBatchMesh()
{
    Release();
}

// Creates the mesh on first use and then returns the same one until Release. The record owns it,
// so callers must not delete it or hold it across a rebuild.
Mesh& CanvasBatchMesh::EnsureMesh()
{
    if (mesh == nullptr)
    {
        mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
        mesh->Reset();
        mesh->AfterLoad(kAfterLoadCreatedFromCode);
        mesh->SetHideFlags(HideFlags(kBatchMeshHideFlags));
        mesh->SetName("BatchedMesh");
    }
    return *mesh;
}

AABB CanvasBatchMesh::GetBounds() const
{
    // A record without a mesh, such as one left behind by ReleaseBatchMeshes, reports an empty box
    // at the origin.
    return mesh != nullptr ? mesh->GetLocalAABB() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void CanvasBatchMesh::Release()
{
    if (mesh != nullptr)
    {
        DeleteObjectNow(mesh);
        // The null lets Release run again, as it does from the destructor after an explicit
        // release, without deleting the mesh twice.
        mesh = nullptr;
    }
    std::vector<InstanceID>().swap(materialIDs);
    std::vector<std::unique_ptr<MaterialPropertyBlock>>().swap(propertyBlocks);
    std::vector<uint8_t>().swap(nestedFlags);
}

// Empties the records but leaves them in the map. After a build that needs fewer meshes than the
// last, the higher indices therefore still exist with no mesh and empty arrays.
void ReleaseBatchMeshes(CanvasBatchMeshMap& meshes)
{
    for (auto& entry : meshes)
    {
        entry.second.Release();
    }
}

// Geometry of elements

Rectf ComputeElementRect(const MinMaxAABB& localBounds, const Matrix4x4f& matrix)
{
    // Transforms the eight corners of the box and keeps the x and y extent of the results; z
    // affects the rect only through the matrix. All eight are needed because a rotation can make
    // any of them the outermost.
    const Vector3f& lo = localBounds.m_Min;
    const Vector3f& hi = localBounds.m_Max;
    float minX = std::numeric_limits<float>::infinity();
    float minY = minX;
    float maxX = -minX;
    float maxY = -minX;
    for (int corner = 0; corner < 8; ++corner)
    {
        // The three bits of the number select the high or low side of each axis: corner 5 is
        // binary 101 and takes hi.x, lo.y, hi.z.
        const Vector3f p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        Vector3f q = matrix.MultiplyPoint3(p);
        // The empty box of an element without vertices turns every corner into NaN, and so into the
        // rect 0, 0, 0, 0.
        if (ContainsNaN(q))
        {
            q = Vector3f(0, 0, 0);
        }
        minX = std::min(minX, q.x);
        minY = std::min(minY, q.y);
        maxX = std::max(maxX, q.x);
        maxY = std::max(maxY, q.y);
    }
    return Rectf(minX, minY, maxX - minX, maxY - minY);
}

bool CanvasRectsOverlap(const Rectf& a, const Rectf& b)
{
    // Touching edges count as overlap, since the comparisons are strict: spans 0 to 10 and 10 to
    // 20 overlap.
    return !(a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y);
}

// Depths, sort, merge

void AssignDrawElementDepths(const CanvasBatchElement* elements, size_t count, int32_t* depths)
{
    // Gives each element the lowest depth that still draws it after the earlier elements it
    // overlaps. Elements that overlap nothing earlier get 0 and can be batched together however
    // far apart they were gathered.
    const size_t blockCount = (count + kDepthBlockSize - 1) / kDepthBlockSize;
    ScratchArray<Rectf> blockRects(blockCount);
    for (size_t i = 0; i < count; ++i)
    {
        const CanvasBatchElement& element = elements[i];
        const size_t block = i / kDepthBlockSize;
        // The first element of a block replaces the rect, as a union with the initial value would
        // stretch it. Elements that take no part still widen the rect, which costs at most some
        // extra tests because the inner loop checks each element itself.
        blockRects[block] = i % kDepthBlockSize == 0 ? element.rect : UnionRect(blockRects[block], element.rect);
        if (!TakesPart(element))
        {
            depths[i] = -1;
            continue;
        }
        int32_t depth = 0;
        for (size_t b = 0; b <= block; ++b)
        {
            if (!CanvasRectsOverlap(blockRects[b], element.rect))
            {
                continue;
            }
            // In the element's own block only those gathered before it are compared, as later
            // depths are not yet written.
            const size_t end = std::min(i, (b + 1) * kDepthBlockSize);
            for (size_t j = b * kDepthBlockSize; j < end; ++j)
            {
                if (depths[j] < 0 || !CanvasRectsOverlap(elements[j].rect, element.rect))
                {
                    continue;
                }
                const bool same =
                    elements[j].materialID == element.materialID && elements[j].textureID == element.textureID;
                // An overlapped element with the same material and texture can share the depth; a
                // different one must lie below. Take three overlapping elements with materials 5,
                // 8, 5 and one texture: the first gets 0, the second 1, and the third max(0, 1 +
                // 1) = 2.
                depth = std::max(depth, same ? depths[j] : depths[j] + 1);
            }
        }
        depths[i] = depth;
    }
}

// Sorts small keys and then copies each element once into its place. `sorted` needs room for
// `count` elements; the return value says how many were written, without those of depth -1.
size_t SortDrawElements(const CanvasBatchElement* elements, size_t count, const int32_t* depths,
                        CanvasBatchElement* sorted)
{
    ScratchArray<ElementSortKey> keys(count);
    for (size_t i = 0; i < count; ++i)
    {
        keys[i] =
            ElementSortKey{depths[i], int32_t(i), elements[i].orderKey, elements[i].materialID, elements[i].textureID};
    }
    // Stable, so placeholders of one depth keep their gathering order.
    std::stable_sort(keys.data(), keys.data() + count,
                     [](const ElementSortKey& a, const ElementSortKey& b)
                     {
                         // Depth comes first because it carries the overlap order. Within a depth
                         // the elements do not need a particular order, so grouping by material
                         // and texture is free to bring equal ones together.
                         if (a.depth != b.depth)
                         {
                             return a.depth < b.depth;
                         }
                         if (a.materialID != b.materialID)
                         {
                             return a.materialID < b.materialID;
                         }
                         if (a.textureID != b.textureID)
                         {
                             return a.textureID < b.textureID;
                         }
                         return a.orderKey < b.orderKey;
                     });
    size_t written = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (keys[i].depth != -1)
        {
            sorted[written++] = elements[size_t(keys[i].elementIndex)];
        }
    }
    return written;
}

// Joins neighbouring elements with equal material and texture into batches. `batches` needs room
// for `count` entries, as in the worst case nothing joins. The batches point into `sorted`, which
// must outlive them.
size_t MergeDrawElements(const CanvasBatchElement* sorted, size_t count, CanvasBatch* batches)
{
    size_t batchCount = 0;
    size_t i = 0;
    while (i < count)
    {
        CanvasBatch& batch = batches[batchCount++];
        batch.firstElement = sorted + i;
        // A placeholder forms a batch of its own and ends the run before it, so the nested canvas
        // keeps its position between the batches around it.
        if (sorted[i].nestedCanvas != 0)
        {
            batch.vertexCount = 0;
            batch.elementCount = 1;
            batch.drawable = 0;
            ++i;
            continue;
        }
        int64_t vertices = 0;
        size_t end = i;
        // Depth is not compared, so a run may cross into the next depth: (depth, material) pairs
        // (0,3), (0,7), (1,7), (1,9) with one texture give three batches, the middle one holding
        // both 7s. The order stays right because the elements remain in sorted order inside the
        // batch.
        while (end < count && sorted[end].nestedCanvas == 0 && sorted[end].materialID == sorted[i].materialID &&
               sorted[end].textureID == sorted[i].textureID)
        {
            vertices += DrawnVertexCount(sorted[end]);
            ++end;
        }
        // Summed in 64 bits and clamped, so an overflow cannot come out as a small or negative
        // count that would pass the vertex limit.
        batch.vertexCount = int32_t(std::min<int64_t>(vertices, std::numeric_limits<int32_t>::max()));
        batch.elementCount = int32_t(end - i);
        batch.drawable = 1;
        i = end;
    }
    return batchCount;
}

// Mesh fill

void FillBatchMesh(const CanvasBatch* batches, size_t first, size_t last, CanvasBatchMesh& record, float canvasAlpha)
{
    // Writes the batches from `first` up to, not including, `last` into one mesh and its record.
    // Vertices are already transformed and tinted here, so elements with different matrices and
    // colours can share a submesh.
    Mesh& mesh = record.EnsureMesh();
    const size_t batchCount = last - first;
    int64_t total = 0;
    for (size_t b = first; b < last; ++b)
    {
        total += batches[b].vertexCount;
    }

    // BuildCanvasBatches splits between batches but not inside one, so this is reached when a
    // single batch exceeds the limit.
    if (total > kMaxCanvasBatchVertices)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "Canvas element contains more than %d vertices. This is not supported",
                      kMaxCanvasBatchVertices);
        ErrorString(message);
        mesh.SetSubMeshCount(0, false);
    }
    else
    {
        const uint32_t vertexCount = uint32_t(total);
        // Sizing comes before the channel pointers are fetched, because they point into the vertex
        // data laid out here.
        mesh.SetVertexCountAndChannels(vertexCount, kBatchMeshChannels);
        mesh.SetSubMeshCount(uint32_t(batchCount), false);

        const float q = QuantizeCanvasAlpha(canvasAlpha);
        const bool linear = GetActiveColorSpace() == kLinearColorSpace;

        MeshChannelPointer positions = mesh.GetChannelPointer(kShaderChannelVertex, kChannelFormatFloat, 3);
        MeshChannelPointer normals = mesh.GetChannelPointer(kShaderChannelNormal, kChannelFormatFloat, 3);
        MeshChannelPointer colors = mesh.GetChannelPointer(kShaderChannelColor, kChannelFormatColor, 4);
        MeshChannelPointer uv0 = mesh.GetChannelPointer(kShaderChannelTexCoord0, kChannelFormatFloat, 2);
        MeshChannelPointer uv1 = mesh.GetChannelPointer(kShaderChannelTexCoord1, kChannelFormatFloat, 2);
        MeshChannelPointer tangents = mesh.GetChannelPointer(kShaderChannelTangent, kChannelFormatFloat, 4);
        // A mesh of placeholders alone has no vertices and needs no pointers, but it must still
        // run the loop to set up its submeshes.
        const bool writable = vertexCount == 0 || (positions.pointer != nullptr && normals.pointer != nullptr &&
                                                   colors.pointer != nullptr && uv0.pointer != nullptr &&
                                                   uv1.pointer != nullptr && tangents.pointer != nullptr);

        MinMaxAABB meshBox;
        bool anyBox = false;
        uint32_t written = 0;
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        for (size_t b = first; b < last && writable; ++b)
        {
            const CanvasBatch& batch = batches[b];
            const uint32_t batchStart = written;
            MinMaxAABB box;
            if (batch.drawable != 0)
            {
                for (int32_t e = 0; e < batch.elementCount; ++e)
                {
                    const CanvasBatchElement& element = batch.firstElement[e];
                    const int32_t count = DrawnVertexCount(element);
                    if (count == 0)
                    {
                        continue;
                    }
                    // In linear colour space the tint and, further down, the vertex colour are
                    // both converted, so that they are multiplied in the same space. Alpha is not
                    // converted.
                    ColorRGBAf tint = element.color;
                    if (linear)
                    {
                        tint.r = GammaToLinearSpace(tint.r);
                        tint.g = GammaToLinearSpace(tint.g);
                        tint.b = GammaToLinearSpace(tint.b);
                    }
                    // Three alphas are multiplied: the element's own, its colour's and the
                    // canvas's. 0.5, 0.8 and 1 give 0.4.
                    tint.a = element.alpha * tint.a * q;

                    const Matrix4x4f& m = element.matrix;
                    float normalScale = 1.0f;
                    const Vector3f column0 = m.GetAxis(0);
                    const float length =
                        std::sqrt(column0.x * column0.x + column0.y * column0.y + column0.z * column0.z);
                    // Undoes the matrix's scale, measured on its first column, so that normals and
                    // tangents keep their length: a scale of 2 gives 0.5, and a unit normal stays
                    // a unit normal. A column of nearly zero length keeps 1 and avoids the
                    // division.
                    if (length > 1e-6f)
                    {
                        normalScale = 1.0f / length;
                    }
                    for (int32_t v = 0; v < count; ++v)
                    {
                        const UIVertex& source = element.vertices[v];
                        const uint32_t at = written++;
                        const Vector3f position = m.MultiplyPoint3(source.position);
                        Vector3f normal = m.MultiplyVector3(source.normal);
                        normal = Vector3f(normal.x * normalScale, normal.y * normalScale, normal.z * normalScale);
                        const Vector3f tangent3 =
                            m.MultiplyVector3(Vector3f(source.tangent.x, source.tangent.y, source.tangent.z));
                        // w is not part of the direction, so it is passed on without the matrix or
                        // the scale.
                        const float tangent[4] = {tangent3.x * normalScale, tangent3.y * normalScale,
                                                  tangent3.z * normalScale, source.tangent.w};
                        ColorRGBAf color(source.color.r / 255.0f, source.color.g / 255.0f, source.color.b / 255.0f,
                                         source.color.a / 255.0f);
                        if (linear)
                        {
                            color.r = GammaToLinearSpace(color.r);
                            color.g = GammaToLinearSpace(color.g);
                            color.b = GammaToLinearSpace(color.b);
                        }
                        color = ColorRGBAf(color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a);
                        const ColorRGBA32 bytes = ColorRGBA32::FromColorRGBAf(color);

                        // Each channel is addressed by its own stride, as the channels may be
                        // interleaved, and the sizes copied match the formats requested above.
                        std::memcpy(positions.pointer + size_t(at) * positions.stride, &position, 12);
                        std::memcpy(normals.pointer + size_t(at) * normals.stride, &normal, 12);
                        std::memcpy(colors.pointer + size_t(at) * colors.stride, &bytes, 4);
                        std::memcpy(uv0.pointer + size_t(at) * uv0.stride, &source.uv0, 8);
                        std::memcpy(uv1.pointer + size_t(at) * uv1.stride, &source.uv1, 8);
                        std::memcpy(tangents.pointer + size_t(at) * tangents.stride, tangent, 16);
                        box.Encapsulate(position);
                    }
                }
            }
            // A batch that wrote no vertices has an untouched box, which must not enter the mesh's
            // bounds.
            if (written > batchStart)
            {
                if (!anyBox)
                {
                    meshBox = box;
                    anyBox = true;
                }
                else
                {
                    meshBox.Encapsulate(box);
                }
            }

            // Whole quads of this batch only: a remainder below four vertices gets no indices.
            const uint32_t quads = uint32_t(batch.drawable != 0 ? batch.vertexCount : 0) / 4;
            indices.resize_uninitialized(size_t(quads) * 6);
            for (uint32_t quad = 0; quad < quads; ++quad)
            {
                // Indices count from the start of the mesh, not of the batch. With batchStart 8,
                // quad 1 has k = 12 and the triangles 12, 13, 14 and 14, 15, 12. The vertex limit
                // has to keep these values within 16 bits.
                const uint16_t k = uint16_t(batchStart + quad * 4);
                uint16_t* out = indices.data() + size_t(quad) * 6;
                out[0] = k;
                out[1] = uint16_t(k + 1);
                out[2] = uint16_t(k + 2);
                out[3] = uint16_t(k + 2);
                out[4] = uint16_t(k + 3);
                out[5] = k;
            }
            const uint32_t submesh = uint32_t(b - first);
            // Also called with no indices, so a placeholder gets an empty submesh and the submesh
            // numbers stay in step with the record's arrays.
            mesh.WriteSubMeshIndices(submesh, indices.data(), uint32_t(indices.size()), kMeshTopologyTriangles,
                                     kSetIndices16Bit);
            mesh.UpdateSubMeshVertexRange(submesh);
            mesh.RecalculateSubMeshBounds(submesh);
        }
        mesh.SetBounds(anyBox ? meshBox.ToAABB() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
        mesh.MarkDataChanged(kBatchMeshChannels, true);
    }

    record.materialIDs.assign(batchCount, 0);
    // Cleared before the resize so that no block of an earlier fill survives; entries without a
    // texture stay null.
    record.propertyBlocks.clear();
    record.propertyBlocks.resize(batchCount);
    record.nestedFlags.assign(batchCount, 0);
    for (size_t j = 0; j < batchCount; ++j)
    {
        const CanvasBatch& batch = batches[first + j];
        if (batch.drawable == 0)
        {
            record.nestedFlags[j] = 1;
            continue;
        }
        // The first element speaks for the whole batch, as the merge only joins equal material and
        // texture IDs.
        record.materialIDs[j] = batch.firstElement->materialID;
        Object* texture = FindLoadedObject(batch.firstElement->textureID);
        // The ID may name an object that is not loaded or is not a texture, and the cast below is
        // valid only after this check.
        if (batch.firstElement->textureID != 0 && texture != nullptr && texture->IsDerivedFrom(Texture::kClassID))
        {
            const Texture& resolved = static_cast<const Texture&>(*texture);
            auto block = std::make_unique<MaterialPropertyBlock>();
            block->AddPropertyTexture(FastPropertyName("_MainTex"), resolved.GetDimension(), resolved.GetTextureID());
            record.propertyBlocks[j] = std::move(block);
        }
    }
}

// Replaces the contents of `meshes` with a fresh build. The scratch arrays live until the end of
// the function, which the batches need since they point into `sorted`.
void BuildCanvasBatches(const CanvasBatchElement* elements, size_t count, CanvasBatchMeshMap& meshes, float canvasAlpha)
{
    ReleaseBatchMeshes(meshes);

    ScratchArray<int32_t> depths(count);
    AssignDrawElementDepths(elements, count, depths.data());
    ScratchArray<CanvasBatchElement> sorted(count);
    const size_t drawn = SortDrawElements(elements, count, depths.data(), sorted.data());
    // Sized by the drawn elements, the most batches a merge can return.
    ScratchArray<CanvasBatch> batches(drawn);
    const size_t batchCount = MergeDrawElements(sorted.data(), drawn, batches.data());

    int32_t index = 0;
    // Record 0 gets a mesh even when there is nothing to draw.
    meshes[index].EnsureMesh();
    int64_t total = 0;
    size_t start = 0;
    for (size_t i = 0; i < batchCount; ++i)
    {
        // Batches are packed whole and in draw order, and a new mesh begins when the next one
        // would pass the limit. If the limit were 100, batches of 60, 30 and 20 would give one
        // mesh with 60 + 30 = 90 and a second with 20. A sum exactly at the limit still fits.
        if (total + batches[i].vertexCount > kMaxCanvasBatchVertices)
        {
            FillBatchMesh(batches.data(), start, i, meshes[index], canvasAlpha);
            ++index;
            meshes[index].EnsureMesh();
            total = batches[i].vertexCount;
            start = i;
        }
        else
        {
            total += batches[i].vertexCount;
        }
    }
    // The loop fills a mesh only when it starts another, so the last range is still open here.
    if (batchCount != 0)
    {
        FillBatchMesh(batches.data(), start, batchCount, meshes[index], canvasAlpha);
    }
}
} // namespace UI
