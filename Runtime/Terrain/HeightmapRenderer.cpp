/*
 * Picks, evens out and submits the quadtree patches of one terrain for one camera. A frame runs
 * SelectLOD on each linked renderer, then RestrictNeighbourLevels, then Render, because the later
 * steps read the states of patches in neighbouring terrains. Each patch keeps this frame's choice
 * in state and the last rendered one in previousState; Render compares the two to decide which
 * vertex buffers go back to the pool and which patches need new vertices. The buffer methods at
 * the end serve the submitted patch renderers, which receive this object as their source.
 */
#include "Runtime/Terrain/HeightmapRenderer.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/BatchVertexTransform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Renderers/Intermediate/IntermediateRenderer.h"
#include "Runtime/Renderers/Mesh/TriangleStrips.h"
#include "Runtime/Renderers/Mesh/VertexFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Terrain/PatchIndexCache.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{
constexpr Vector4f kNoScaleOffset(1.0f, 1.0f, 0.0f, 0.0f);

// Same-level neighbours by side, matching the edge mask's bits: -x, +x, +z, -z.
constexpr int32_t kSideStep[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};

constexpr uint32_t kStaleBuffers = HeightmapPatch::kVerticesStale | HeightmapPatch::kIndicesStale;
} // namespace

HeightmapRenderer::HeightmapRenderer(TerrainData* terrainData, const Vector3f& position)
    : m_Patches(kMemTerrain)
    , m_Position(position)
    , m_LightmapIndex{0xFFFF, 0xFFFF}
    , m_LightmapScaleOffset{kNoScaleOffset, kNoScaleOffset}
    , vertexBufferPool(kMemTerrain)
    , m_Scratch(new Vertex[kPatchVertexCount])
{
    // The terrain data is kept by instance id and looked up again on each use, so no pointer to it
    // is held between calls.
    m_Links.terrainData = terrainData != nullptr ? terrainData->GetInstanceID() : 0;
    // The byte offsets follow Vertex: three position floats end at 12, three normal floats at 24,
    // and two uv floats fill the stride of 32. The second texture coordinate reads the same bytes
    // as the first.
    m_Channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    m_Channels[kShaderChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
    m_Channels[kShaderChannelTexCoord0] = ChannelInfo{0, 24, kChannelFormatFloat, 2};
    m_Channels[kShaderChannelTexCoord1] = m_Channels[kShaderChannelTexCoord0];
    // Comes last because it reads m_Links.terrainData for the samples and m_Position for the world
    // bounds.
    RebuildPatches();
}

HeightmapRenderer::~HeightmapRenderer()
{
    ReleaseGpuResources();
}

const Heightmap* HeightmapRenderer::GetHeightmap() const
{
    // An id that resolves to nothing, or to an object of another type, ends as null here; callers
    // have to handle that.
    const auto* data = dynamic_cast<TerrainData*>(DereferenceInstanceID(m_Links.terrainData));
    return data != nullptr ? &data->GetHeightmap() : nullptr;
}

HeightmapPatch* HeightmapRenderer::GetPatch(int32_t x, int32_t z, int32_t level)
{
    if (m_Patches.empty() || level < 0 || level > m_Levels)
    {
        return nullptr;
    }
    // Each level up halves the side: with m_Levels 3, level 0 has 8 patches a side and level 3
    // just the root. The level check above also keeps this shift from being negative.
    const int32_t side = 1 << (m_Levels - level);
    if (x < 0 || z < 0 || x >= side || z >= side)
    {
        return nullptr;
    }
    return &m_Patches[size_t(PatchIndex(x, z, level))];
}

void HeightmapRenderer::RebuildPatches()
{
    // The buffers go back to the pool before the array is cleared or resized, since a patch
    // dropped with its buffer would lose the one handle to it.
    for (HeightmapPatch& patch : m_Patches)
    {
        GiveBackVertices(patch);
        patch.state = HeightmapPatch::kUnused;
        patch.previousState = HeightmapPatch::kUnused;
    }
    const Heightmap* map = GetHeightmap();
    if (map == nullptr || !map->HasPatches())
    {
        m_Levels = 0;
        m_Patches.clear();
        return;
    }
    m_Levels = map->m_Levels;
    int32_t start = 0;
    // Lays the levels end to end. With m_Levels 2, level 0 starts at 0 (16 patches), level 1 at 16
    // (4 patches) and level 2 at 20 (the root), and start ends at 21, the size of the array. The
    // root is thus m_Patches.back(), which the tree walks rely on.
    for (int32_t level = 0; level <= m_Levels; ++level)
    {
        m_LevelStart[level] = start;
        start += 1 << (2 * (m_Levels - level));
    }
    m_Patches.resize_initialized(size_t(start), HeightmapPatch());
    for (int32_t level = 0; level <= m_Levels; ++level)
    {
        const int32_t side = 1 << (m_Levels - level);
        for (int32_t z = 0; z < side; ++z)
        {
            for (int32_t x = 0; x < side; ++x)
            {
                HeightmapPatch& patch = m_Patches[size_t(PatchIndex(x, z, level))];
                patch.x = x;
                patch.z = z;
                patch.level = level;
                patch.error = map->GetPatchError(x, z, level);
                patch.localBounds = map->GetPatchBounds(x, z, level);
                // The terrain is only moved, never turned or scaled, so shifting the centre is
                // enough and the extents carry over.
                patch.worldBounds = patch.localBounds;
                patch.worldBounds.m_Center += m_Position;
            }
        }
    }
}

void HeightmapRenderer::ReloadPatchErrors()
{
    const Heightmap* map = GetHeightmap();
    for (HeightmapPatch& patch : m_Patches)
    {
        patch.error = map != nullptr ? map->GetPatchError(patch.x, patch.z, patch.level) : 0.0f;
        patch.flags |= HeightmapPatch::kVerticesStale;
    }
}

// Links one direction only: the neighbours need their own call to point back. The links are
// addresses of the neighbours' m_Links members, so a neighbour has to be unlinked here before it
// is destroyed.
void HeightmapRenderer::SetNeighbours(HeightmapRenderer* plusZ, HeightmapRenderer* plusX, HeightmapRenderer* minusZ,
                                      HeightmapRenderer* minusX)
{
    m_Neighbours[kPlusZ] = plusZ;
    m_Neighbours[kPlusX] = plusX;
    m_Neighbours[kMinusZ] = minusZ;
    m_Neighbours[kMinusX] = minusX;
    m_Links.top = plusZ != nullptr ? &plusZ->m_Links : nullptr;
    m_Links.right = plusX != nullptr ? &plusX->m_Links : nullptr;
    m_Links.bottom = minusZ != nullptr ? &minusZ->m_Links : nullptr;
    m_Links.left = minusX != nullptr ? &minusX->m_Links : nullptr;
}

HeightmapPatch* HeightmapRenderer::FindPatch(int32_t x, int32_t z, int32_t level, HeightmapRenderer** owner)
{
    if (owner != nullptr)
    {
        *owner = nullptr;
    }
    if (level < 0)
    {
        return nullptr;
    }
    HeightmapRenderer* renderer = this;
    // One move brings one coordinate back inside; a diagonal takes two, and nothing takes more.
    for (int32_t moves = 0;; ++moves)
    {
        // Also guards the shift below, which would be negative for a level above this renderer's
        // root.
        if (renderer->m_Patches.empty() || level > renderer->m_Levels)
        {
            return nullptr;
        }
        const int32_t n = 1 << (renderer->m_Levels - level);
        if (x >= 0 && z >= 0 && x < n && z < n)
        {
            if (owner != nullptr)
            {
                *owner = renderer;
            }
            return &renderer->m_Patches[size_t(renderer->PatchIndex(x, z, level))];
        }
        if (moves == 2)
        {
            return nullptr;
        }
        // A coordinate further out than one step matches no branch, leaves next null and ends the
        // search.
        HeightmapRenderer* next = nullptr;
        if (x == -1)
        {
            next = renderer->m_Neighbours[kMinusX];
        }
        else if (x == n)
        {
            next = renderer->m_Neighbours[kPlusX];
            x = 0;
        }
        else if (z == n)
        {
            next = renderer->m_Neighbours[kPlusZ];
            z = 0;
        }
        else if (z == -1)
        {
            next = renderer->m_Neighbours[kMinusZ];
        }
        if (next == nullptr || next->m_Patches.empty() || level > next->m_Levels)
        {
            return nullptr;
        }
        // The far edge is counted with the neighbour's own m_Levels, which is why -1 is replaced
        // only once next is known. At level 1, stepping to x = -1 into a neighbour with m_Levels 3
        // lands on x = 3; with m_Levels 2 it lands on x = 1.
        const int32_t last = (1 << (next->m_Levels - level)) - 1;
        if (x == -1)
        {
            x = last;
        }
        else if (z == -1)
        {
            z = last;
        }
        renderer = next;
    }
}

// The same test as in SelectPatch, for patches that ForceDrawn turns on later. It reads the camera
// position and splat distance stored by this renderer's own SelectLOD, so a neighbour that gets
// forced must have selected for the same camera first.
bool HeightmapRenderer::IsNear(const HeightmapPatch& patch) const
{
    return SqrDistancePointAABB(m_CameraPosition, patch.worldBounds) < m_SplatDistanceSq;
}

void HeightmapRenderer::SelectLOD(const Camera& camera, int32_t maximumLOD, float pixelError, float splatDistance)
{
    if (m_Patches.empty())
    {
        return;
    }
    m_MaxDetailLevel = maximumLOD < 0 ? 0 : std::min(maximumLOD, m_Levels);
    const float nearClip = camera.GetNear();
    // Half the field of view in radians: 60 degrees gives about 0.524.
    const float halfFov = camera.GetFieldOfView() / 360.0f * 2.0f * std::numbers::pi_v<float> * 0.5f;
    const float pixelHeight = camera.GetPixelRect().height;
    // The distance at which an error of one unit covers pixelError pixels. The near plane cancels
    // out, leaving 1 / tan(halfFov) x pixelHeight / (2 pixelError). For 90 degrees, 1000 pixels
    // and a pixelError of 5 that is 1 / 0.01 = 100: an error of 2 is accepted beyond 200 units.
    m_LODScale = (nearClip / std::fabs(nearClip * std::tan(halfFov))) / (2.0f * pixelError / pixelHeight);
    m_CameraPosition = camera.GetPosition();
    m_SplatDistanceSq = splatDistance * splatDistance;
    SelectPatch(m_Patches.back());
}

// Walks down from the root and stops at the first patch that is good enough. m_MaxDetailLevel is
// at least 0, so the level test ends the recursion before Child is asked for a level below 0. A
// patch with infinite error never passes the distance test and splits down to that level.
void HeightmapRenderer::SelectPatch(HeightmapPatch& patch)
{
    const float d2 = SqrDistancePointAABB(m_CameraPosition, patch.worldBounds);
    const float projected = m_LODScale * patch.error;
    if (d2 > projected * projected || patch.level <= m_MaxDetailLevel)
    {
        patch.state = HeightmapPatch::kDrawn;
        // Flags outlive the frame, so the near bit is cleared as well as set; the other bits stay
        // as they are.
        patch.flags = d2 < m_SplatDistanceSq ? patch.flags | HeightmapPatch::kNear
                                             : patch.flags & ~uint32_t(HeightmapPatch::kNear);
        // States are not reset at the start of a frame, so patches below may still carry the last
        // frame's choice.
        MarkDescendantsUnused(patch);
        return;
    }
    patch.state = HeightmapPatch::kSplit;
    for (int32_t i = 0; i < 4; ++i)
    {
        SelectPatch(*Child(patch, i));
    }
}

// Changes state alone and leaves previousState, by which Render later finds the buffers to give
// back. It stops at an unused child, because nothing below an unused patch is in use.
void HeightmapRenderer::MarkDescendantsUnused(const HeightmapPatch& patch)
{
    if (patch.level == 0)
    {
        return;
    }
    for (int32_t i = 0; i < 4; ++i)
    {
        HeightmapPatch& child = *Child(patch, i);
        if (child.state != HeightmapPatch::kUnused)
        {
            child.state = HeightmapPatch::kUnused;
            MarkDescendantsUnused(child);
        }
    }
}

void HeightmapRenderer::RestrictNeighbourLevels()
{
    if (!m_Patches.empty())
    {
        RestrictFrom(m_Patches.back());
    }
}

// Descends to the drawn patches and checks their four sides. A same-level neighbour that is drawn
// or split is as fine or finer. An unused one is covered by an ancestor: if its parent is in use
// the gap is one level, which stitching handles; if the parent is unused too, the gap is two or
// more and the parent is forced. For a level 0 patch at x = 3, the neighbour is x = 4 and the
// parent tested is x = 2 at level 1.
void HeightmapRenderer::RestrictFrom(HeightmapPatch& patch)
{
    if (patch.state == HeightmapPatch::kSplit)
    {
        for (int32_t i = 0; i < 4; ++i)
        {
            RestrictFrom(*Child(patch, i));
        }
        return;
    }
    if (patch.state != HeightmapPatch::kDrawn)
    {
        return;
    }
    for (const auto& step : kSideStep)
    {
        HeightmapRenderer* owner = nullptr;
        HeightmapPatch* neighbour = FindPatch(patch.x + step[0], patch.z + step[1], patch.level, &owner);
        // An unused root has no parent to look up, as with a linked terrain that has not selected
        // yet, so it is passed over.
        if (neighbour == nullptr || neighbour->state != HeightmapPatch::kUnused || neighbour->level == owner->m_Levels)
        {
            continue;
        }
        HeightmapPatch& parent = *owner->GetPatch(neighbour->x / 2, neighbour->z / 2, neighbour->level + 1);
        if (parent.state == HeightmapPatch::kUnused)
        {
            // Runs on the owner, since the parent and its ancestors are in that renderer's patch
            // array.
            owner->ForceDrawn(parent);
        }
        // What the forcing drew may lie two levels below this patch and split it in turn; its
        // children have then looked at their sides themselves.
        if (patch.state != HeightmapPatch::kDrawn)
        {
            return;
        }
    }
}

// Brings a patch into use by splitting the drawn ancestor above it, one level at a time. With a
// drawn root at level 3 and a level 1 patch wanted, the inner call splits the root into level 2
// patches, then this one splits the level 2 parent. A forced patch is one level coarser than the
// patch that asked, so the chain of further splits climbs towards the root and ends.
void HeightmapRenderer::ForceDrawn(HeightmapPatch& patch)
{
    // A root has no parent to split: the climb stops there and nothing is forced.
    if (patch.level >= m_Levels)
    {
        return;
    }
    HeightmapPatch& parent = *GetPatch(patch.x / 2, patch.z / 2, patch.level + 1);
    if (parent.state == HeightmapPatch::kUnused)
    {
        ForceDrawn(parent);
    }
    // Not drawn means either that the climb ended at an unused root, or that the parent is already
    // split and its children are in use.
    if (parent.state != HeightmapPatch::kDrawn)
    {
        return;
    }
    // Split before the children look around, so the tree stays whole while they do.
    parent.state = HeightmapPatch::kSplit;
    // All four children are drawn together, because the split parent no longer covers any of its
    // area.
    for (int32_t i = 0; i < 4; ++i)
    {
        HeightmapPatch& child = *Child(parent, i);
        child.state = HeightmapPatch::kDrawn;
        child.flags =
            IsNear(child) ? child.flags | HeightmapPatch::kNear : child.flags & ~uint32_t(HeightmapPatch::kNear);
        MarkDescendantsUnused(child);
    }
    // The new patches are finer than what was here, so they may now lie two levels from their own
    // neighbours; checking them spreads the restriction outwards. A child that an earlier one
    // caused to split is handled by descending into it.
    for (int32_t i = 0; i < 4; ++i)
    {
        RestrictFrom(*Child(parent, i));
    }
}

void HeightmapRenderer::Render(Camera& camera, int32_t layer, bool castShadows, int32_t reflectionProbeUsage,
                               const Transform* probeAnchor, Material* const* splatMaterials, int32_t splatCount,
                               Material* baseMapMaterial)
{
    m_Camera = &camera;
    m_Layer = layer;
    m_CastShadows = castShadows;
    m_ReflectionProbeUsage = reflectionProbeUsage;
    m_ProbeAnchor = probeAnchor;
    m_SplatMaterials = splatMaterials;
    // A null material array counts as no splat materials, so near patches then submit nothing.
    m_SplatCount = splatMaterials != nullptr ? std::max(splatCount, 0) : 0;
    m_BaseMapMaterial = baseMapMaterial;
    if (!m_Patches.empty())
    {
        RenderPatch(m_Patches.back());
    }
    // The camera, materials and anchor are borrowed for this call, so their pointers are dropped
    // once the walk is over.
    m_Camera = nullptr;
    m_SplatMaterials = nullptr;
    m_BaseMapMaterial = nullptr;
    m_ProbeAnchor = nullptr;
}

void HeightmapRenderer::GiveBackVertices(HeightmapPatch& patch)
{
    if (patch.vertexBuffer.buffer != nullptr)
    {
        ReleaseVertexBuffer(patch.vertexBuffer);
        patch.vertexBuffer = VertexStreamSource();
    }
    // No vertex rebuild is lost by this: RenderPatch marks the vertices stale again when a patch
    // returns to being drawn.
    patch.flags &= ~kStaleBuffers;
}

// Follows previousState, as state already holds the new choice. Buffers are given back from
// patches drawn last time, and each visited child is reset here because RenderPatch does not
// descend below a drawn patch and would leave the old value standing.
void HeightmapRenderer::ReleaseDescendants(const HeightmapPatch& patch)
{
    if (patch.level == 0)
    {
        return;
    }
    for (int32_t i = 0; i < 4; ++i)
    {
        HeightmapPatch& child = *Child(patch, i);
        if (child.previousState == HeightmapPatch::kSplit)
        {
            ReleaseDescendants(child);
        }
        else if (child.previousState == HeightmapPatch::kDrawn)
        {
            GiveBackVertices(child);
        }
        child.previousState = HeightmapPatch::kUnused;
    }
}

// A side's bit is set when the neighbour is drawn, split or absent; a finer neighbour does the
// stitching on its own side. With just the +z neighbour unused, the mask is 1 + 2 + 8 = 11.
// RestrictNeighbourLevels must have run on the linked terrains, so that an unused neighbour means
// one level coarser.
int32_t HeightmapRenderer::ComputeEdgeMask(const HeightmapPatch& patch)
{
    int32_t mask = 0;
    for (int32_t side = 0; side < 4; ++side)
    {
        const HeightmapPatch* neighbour =
            FindPatch(patch.x + kSideStep[side][0], patch.z + kSideStep[side][1], patch.level);
        if (neighbour == nullptr || neighbour->state != HeightmapPatch::kUnused)
        {
            mask |= 1 << side;
        }
    }
    return mask;
}

void HeightmapRenderer::RenderPatch(HeightmapPatch& patch)
{
    switch (patch.state)
    {
        case HeightmapPatch::kDrawn:
        {
            // A patch newly drawn gave up its vertices earlier and needs them filled again. One
            // with infinite error is refilled in every frame it is drawn.
            if (patch.previousState != HeightmapPatch::kDrawn || patch.error == std::numeric_limits<float>::infinity())
            {
                if (const Heightmap* map = GetHeightmap())
                {
                    patch.localBounds = map->GetPatchBounds(patch.x, patch.z, patch.level);
                }
                patch.flags |= HeightmapPatch::kVerticesStale;
            }
            // Masks run from 0 to 15, so the initial edgeMask of -1 differs from each of them and
            // the first draw marks the indices stale.
            const int32_t mask = ComputeEdgeMask(patch);
            if (mask != patch.edgeMask)
            {
                patch.edgeMask = mask;
                patch.flags |= HeightmapPatch::kIndicesStale;
            }
            Submit(patch);
            if (patch.previousState == HeightmapPatch::kSplit)
            {
                ReleaseDescendants(patch);
            }
            break;
        }
        case HeightmapPatch::kSplit:
            if (patch.previousState == HeightmapPatch::kDrawn)
            {
                GiveBackVertices(patch);
            }
            for (int32_t i = 0; i < 4; ++i)
            {
                RenderPatch(*Child(patch, i));
            }
            break;
        default:
            if (patch.previousState == HeightmapPatch::kDrawn)
            {
                GiveBackVertices(patch);
            }
            else if (patch.previousState == HeightmapPatch::kSplit)
            {
                ReleaseDescendants(patch);
            }
            break;
    }
    patch.previousState = patch.state;
}

// A near patch adds one renderer for each splat material, any other patch a single one with the
// base map; null materials are skipped. The bounds stay in the terrain's space, with the matrix
// carrying the move to m_Position.
void HeightmapRenderer::Submit(HeightmapPatch& patch)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    const bool near = (patch.flags & HeightmapPatch::kNear) != 0;
    const int32_t count = near ? m_SplatCount : 1;
    for (int32_t i = 0; i < count; ++i)
    {
        Material* material = near ? m_SplatMaterials[i] : m_BaseMapMaterial;
        if (material == nullptr)
        {
            continue;
        }
        QuadTreeNodeRenderer* renderer = QuadTreeNodeRenderer::Create();
        if (renderer == nullptr)
        {
            return;
        }
        renderer->Initialize(matrix, patch.localBounds, material->GetInstanceID(), m_Layer, m_CastShadows ? 2 : 0,
                             true);
        // The patch is passed as an address inside m_Patches, which RebuildPatches can move or
        // clear, so the array must stay as it is while these renderers are in use.
        renderer->Initialize(this, &patch, m_ReflectionProbeUsage, m_ProbeAnchor);
        renderer->SetLightmap(m_LightmapIndex[0], m_LightmapScaleOffset[0], 0);
        renderer->SetLightmap(m_LightmapIndex[1], m_LightmapScaleOffset[1], 1);
        m_Camera->GetIntermediateRenderers().Add(renderer);
    }
}

void HeightmapRenderer::ReleaseGpuResources()
{
    // Moves the patches' buffers into the pool first, so that the loop below deletes them along
    // with the free ones. The stale bits are set by hand because a patch that stays drawn with the
    // same edge mask would not get them from RenderPatch.
    for (HeightmapPatch& patch : m_Patches)
    {
        if (patch.vertexBuffer.buffer != nullptr)
        {
            ReleaseVertexBuffer(patch.vertexBuffer);
            patch.vertexBuffer = VertexStreamSource();
        }
        patch.indexBuffer = nullptr;
        patch.flags |= kStaleBuffers;
    }
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device != nullptr)
    {
        // Entries before the head were handed out earlier; those buffers have come back as later
        // entries, and starting at 0 would delete them twice.
        for (size_t i = vertexBufferPoolHead; i < vertexBufferPool.size(); ++i)
        {
            device->DeleteVertexBuffer(vertexBufferPool[i].buffer);
        }
        for (IndexSlot& slot : indexBuffers)
        {
            if (slot.buffer != nullptr)
            {
                device->DeleteIndexBuffer(slot.buffer);
            }
        }
    }
    // The handles are forgotten even without a device to delete them on.
    vertexBufferPool.clear_dont_free();
    vertexBufferPoolHead = 0;
    for (IndexSlot& slot : indexBuffers)
    {
        slot = IndexSlot();
    }
    m_VertexFormat = nullptr;
}

void HeightmapRenderer::SetLightmapIndex(int32_t slot, uint16_t index)
{
    if (slot == 0 || slot == 1)
    {
        m_LightmapIndex[slot] = index;
    }
}

void HeightmapRenderer::SetLightmapScaleOffset(int32_t slot, const Vector4f& scaleOffset)
{
    if (slot == 0 || slot == 1)
    {
        m_LightmapScaleOffset[slot] = scaleOffset;
    }
}

// Builds the buffer of a mask on first use and shares it among the patches with that mask, so
// callers must not delete it. A failure returns null with a count of 0 and leaves the slot empty,
// so the next call tries again.
IndexBuffer* HeightmapRenderer::GetIndexBuffer(int32_t edgeMask, int32_t& indexCount)
{
    IndexSlot& slot = indexBuffers[edgeMask & 15];
    if (slot.buffer == nullptr)
    {
        GfxDevice* device = GetUncheckedGfxDevice();
        uint32_t stripCount = 0;
        const uint16_t* strip = GetPatchIndexStrip(uint32_t(edgeMask), stripCount);
        if (device == nullptr || strip == nullptr)
        {
            indexCount = 0;
            return nullptr;
        }
        dynamic_array<uint16_t> triangles(kMemTempAlloc);
        AppendStripAsTriangles(strip, stripCount, triangles);
        slot.buffer = device->CreateIndexBuffer();
        if (slot.buffer == nullptr)
        {
            indexCount = 0;
            return nullptr;
        }
        device->UpdateIndexBuffer(slot.buffer, 0, 0, triangles.size() * sizeof(uint16_t), triangles.data(), 0);
        slot.count = int32_t(triangles.size());
    }
    indexCount = slot.count;
    return slot.buffer;
}

// Fills the shared m_Scratch and uploads it, so two calls must not overlap. On each failure the
// result has no buffer and vertexCount stays 0. The vertices are computed before a buffer is
// taken, so a patch outside the quadtree costs the pool nothing.
VertexStreamSource HeightmapRenderer::AcquireVertexBuffer(int32_t x, int32_t z, int32_t level, int32_t& vertexCount)
{
    vertexCount = 0;
    GfxDevice* device = GetUncheckedGfxDevice();
    const Heightmap* map = GetHeightmap();
    if (device == nullptr || map == nullptr)
    {
        return VertexStreamSource();
    }
    Vertex* vertices = m_Scratch.get();
    if (!map->FillPatchVertices({vertices->position, kVertexStride}, {vertices->normal, kVertexStride},
                                {vertices->uv, kVertexStride}, x, z, level, &m_Links))
    {
        return VertexStreamSource();
    }
    VertexStreamSource source;
    if (vertexBufferPoolHead < vertexBufferPool.size())
    {
        // Advancing the head takes the oldest buffer without shifting the array. Any pooled buffer
        // fits any patch, since each holds 289 vertices of 32 bytes, 9248 in all.
        source = vertexBufferPool[vertexBufferPoolHead++];
        if (vertexBufferPoolHead == vertexBufferPool.size())
        {
            vertexBufferPool.clear_dont_free();
            vertexBufferPoolHead = 0;
        }
    }
    else
    {
        source.buffer = device->CreateVertexBuffer();
        source.stride = kVertexStride;
        if (source.buffer == nullptr)
        {
            return VertexStreamSource();
        }
    }
    device->UpdateVertexBuffer(source.buffer, 1, 0, sizeof(Vertex) * kPatchVertexCount, vertices, 0);
    vertexCount = kPatchVertexCount;
    return source;
}

void HeightmapRenderer::ReleaseVertexBuffer(const VertexStreamSource& buffer)
{
    if (buffer.buffer == nullptr)
    {
        return;
    }
    // Reuse the taken front before growing.
    if (vertexBufferPoolHead > 0 && vertexBufferPool.size() == vertexBufferPool.capacity())
    {
        vertexBufferPool.erase(vertexBufferPool.begin(), vertexBufferPool.begin() + vertexBufferPoolHead);
        vertexBufferPoolHead = 0;
    }
    vertexBufferPool.push_back(buffer);
}

VertexFormat* HeightmapRenderer::GetVertexFormat()
{
    // While there is no format manager the cache stays null and the next call asks again.
    if (m_VertexFormat == nullptr)
    {
        if (VertexFormatManager* formats = GetVertexFormatManager())
        {
            m_VertexFormat = formats->GetVertexFormat(m_Channels);
        }
    }
    return m_VertexFormat;
}
