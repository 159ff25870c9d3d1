// The tree renderer's billboards: the leaves' cached batch meshes, the per-frame single-billboard
// meshes, the shared camera properties and the one-frame draws.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/Renderers/Intermediate/IntermediateRenderer.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/RendererPropertyBlock.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/Trees/TreeBillboardQuads.h"
#include "Runtime/Terrain/Trees/TreeBinaryTree.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr HideFlags kTreeMeshHideFlags = 61;

CachedPropertyName g_CameraRightName("_TreeBillboardCameraRight");
CachedPropertyName g_CameraUpName("_TreeBillboardCameraUp");
CachedPropertyName g_CameraFrontName("_TreeBillboardCameraFront");
CachedPropertyName g_CameraPositionName("_TreeBillboardCameraPos");
CachedPropertyName g_DistancesName("_TreeBillboardDistances");

// Has to name exactly the channels GenerateBillboardMesh writes; the same mask lays out the
// vertices and reports the change.
constexpr uint32_t kBillboardChannels = ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor) |
                                        ChannelBit(kShaderChannelTexCoord0) | ChannelBit(kShaderChannelTexCoord1);

// The caller owns the mesh and must delete it; null means it could not be created. Single
// billboards ask for a dynamic mesh because they are rewritten every frame they are drawn, while a
// leaf's vertices are written once.
Mesh* CreateBillboardMesh(const char* name, bool dynamic)
{
    auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    if (mesh == nullptr)
    {
        return nullptr;
    }
    mesh->Reset();
    mesh->AfterLoad(kAfterLoadCreatedFromCode);
    mesh->SetHideFlags(kTreeMeshHideFlags);
    mesh->SetName(name);
    if (dynamic)
    {
        mesh->MarkDynamic();
    }
    return mesh;
}

// One channel out of the interleaved vertex table into the mesh's own layout.
void WriteChannel(Mesh& mesh, int channel, uint8_t format, uint8_t dimension,
                  const std::vector<TreeBillboardVertex>& vertices, size_t offset, size_t size)
{
    // The mesh must already have its vertex count and channels, or there is nothing to point to. A
    // channel without storage is skipped.
    const MeshChannelPointer target = mesh.GetChannelPointer(channel, format, dimension);
    if (target.pointer == nullptr)
    {
        return;
    }
    const auto* from = reinterpret_cast<const uint8_t*>(vertices.data()) + offset;
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        // Source and target advance by different steps: the source by a whole TreeBillboardVertex,
        // the target by the stride the mesh reports.
        std::memcpy(target.pointer + i * target.stride, from + i * sizeof(TreeBillboardVertex), size);
    }
}

// An empty order means list order. The bounds are kept because GenerateBillboardMesh has already
// set them from the trees' boxes, and a new draw order does not move a tree.
void SetBillboardIndices(Mesh& mesh, size_t treeCount, std::span<const uint32_t> order)
{
    thread_local std::vector<uint16_t> indices;
    BuildTreeBillboardIndices(treeCount, order, indices);
    mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles,
                    kSetIndices16Bit | kSetIndicesKeepBounds);
}
} // namespace

void TreeRenderer::GenerateBillboardMesh(Mesh& mesh, std::span<const int64_t> trees, bool withIndices)
{
    // The callers already pass slices within this limit. Cutting here keeps the vertex count
    // within 16-bit indices: 16,384 trees of four vertices use 0 to 65,535.
    trees = trees.first(std::min(trees.size(), kMaxTreesPerBillboardMesh));
    std::vector<Vector4f> areas;
    // Gathers the atlas area of each imposter by index for the quad builder; without imposters the
    // list stays empty.
    if (m_Imposters != nullptr)
    {
        areas.resize(m_Imposters->GetAreaCount());
        for (size_t i = 0; i < areas.size(); ++i)
        {
            areas[i] = m_Imposters->GetArea(i);
        }
    }
    // Kept per thread, so the buffer's capacity serves later calls.
    thread_local std::vector<TreeBillboardVertex> vertices;
    AABB bounds;
    BuildTreeBillboardQuads(*m_Database, trees, areas, m_TerrainPosition, m_TerrainSize, vertices, bounds);

    mesh.Clear(true);
    // Fixes the vertex layout, so it comes after the clearing and before the first channel is
    // written.
    mesh.SetVertexCountAndChannels(uint32_t(vertices.size()), kBillboardChannels);
    WriteChannel(mesh, kShaderChannelVertex, kChannelFormatFloat, 3, vertices, offsetof(TreeBillboardVertex, position),
                 sizeof(Vector3f));
    WriteChannel(mesh, kShaderChannelColor, kChannelFormatColor, 4, vertices, offsetof(TreeBillboardVertex, color), 4);
    WriteChannel(mesh, kShaderChannelTexCoord0, kChannelFormatFloat, 2, vertices, offsetof(TreeBillboardVertex, uv0),
                 2 * sizeof(float));
    WriteChannel(mesh, kShaderChannelTexCoord1, kChannelFormatFloat, 2, vertices, offsetof(TreeBillboardVertex, uv1),
                 2 * sizeof(float));
    mesh.SetSubMeshCount(1, false);
    mesh.SetBounds(bounds);
    mesh.MarkDataChanged(kBillboardChannels, false);
    // Batch meshes skip this step, since PrepareBatchMesh writes their indices in the leaf's draw
    // order. The count is that of the shortened list, so indices and vertices agree.
    if (withIndices)
    {
        SetBillboardIndices(mesh, trees.size(), {});
    }
}

void TreeRenderer::PrepareBatchMesh(TreeBinaryTreeNode& leaf)
{
    if (leaf.batchMeshes.empty())
    {
        // 16-bit indices reach 16,384 trees: a larger leaf (trees at one spot never split) gets
        // as many meshes as it needs.
        const size_t count = leaf.trees.size();
        // A leaf of 40,000 trees gets three meshes, of 16,384, 16,384 and 7,232 trees.
        for (size_t first = 0; first < count; first += kMaxTreesPerBillboardMesh)
        {
            Mesh* mesh = CreateBillboardMesh("tree billboard", false);
            if (mesh == nullptr)
            {
                break;
            }
            const size_t slice = std::min(kMaxTreesPerBillboardMesh, count - first);
            GenerateBillboardMesh(*mesh, std::span<const int64_t>(leaf.trees).subspan(first, slice), false);
            leaf.batchMeshes.push_back(mesh);
        }
        // New meshes have no indices yet, so the index step below must run even if the order
        // itself did not change.
        leaf.drawOrderChanged = true;
    }
    // Set before the early return, because a leaf left pending would lose its meshes later in the
    // same Render.
    leaf.batchState = TreeBinaryTreeNode::kBatchUsed;
    if (!leaf.drawOrderChanged)
    {
        return;
    }
    leaf.drawOrderChanged = false;
    const size_t count = leaf.trees.size();
    // A draw order that does not cover the whole leaf is not used; the meshes then take list
    // order.
    const bool ordered = leaf.drawOrder.size() == count;
    thread_local std::vector<uint32_t> order;
    for (size_t k = 0; k < leaf.batchMeshes.size(); ++k)
    {
        const size_t first = k * kMaxTreesPerBillboardMesh;
        // Uses the same slicing as the creation above, so mesh k again covers the trees from first
        // onwards. The leaf's tree list must not change while its meshes exist.
        const size_t slice = std::min(kMaxTreesPerBillboardMesh, count - first);
        order.clear();
        if (ordered)
        {
            for (uint32_t j : leaf.drawOrder)
            {
                // Picks this mesh's trees out of the leaf-wide order and makes them relative to
                // its first tree, keeping their sequence. Tree 20,000 belongs to mesh 1 and
                // becomes 3,616 there.
                if (j >= first && j < first + slice)
                {
                    order.push_back(uint32_t(j - first));
                }
            }
        }
        SetBillboardIndices(*leaf.batchMeshes[k], slice, order);
    }
}

void TreeRenderer::SetBillboardCameraProperties(const Camera& camera, float treeDistanceSquared)
{
    if (!m_RenderTextureMode || m_Imposters == nullptr)
    {
        return;
    }
    const Matrix4x4f& axes = m_Imposters->GetCameraOrientationMatrix();
    float pitchFactor = 0.0f;
    float verticalFactor = 0.1f;
    m_Imposters->GetBillboardParams(pitchFactor, verticalFactor);
    const Vector3f right = axes.GetAxis(0);
    const Vector3f up = axes.GetAxis(1);
    const Vector3f front = axes.GetAxis(2);
    const Vector3f position = camera.GetPosition();
    MaterialPropertyBlock& block = *m_BillboardProperties;
    // The block is reused each frame, so the old entries go before the new ones are added.
    block.Clear();
    block.AddPropertyVector(g_CameraRightName.Get(), Vector4f(right.x, right.y, right.z, 0.0f));
    // The spare w components carry scalars: the vertical factor here and the pitch factor with the
    // camera position.
    block.AddPropertyVector(g_CameraUpName.Get(), Vector4f(up.x, up.y, up.z, verticalFactor));
    block.AddPropertyVector(g_CameraFrontName.Get(), Vector4f(front.x, front.y, front.z, 0.0f));
    block.AddPropertyVector(g_CameraPositionName.Get(), Vector4f(position.x, position.y, position.z, pitchFactor));
    block.AddPropertyVector(g_DistancesName.Get(), Vector4f(treeDistanceSquared, 0.0f, 0.0f, 0.0f));
    // The hash covers the finished block, so it follows the last property. The values are then
    // assigned in place, which keeps the address given to the renderers unchanged.
    block.ComputeHash();
    *m_BillboardValues = GetPropertyValues(block);
}

void TreeRenderer::DrawBillboardMesh(Mesh& mesh, Material* material, int32_t layer, Camera& camera)
{
    // The quads were built with the terrain's position and size, so the draw needs no transform of
    // its own.
    Matrix4x4f identity;
    identity.SetIdentity();
    MeshIntermediateRenderer* renderer =
        MeshIntermediateRenderer::Create(identity, &mesh, material != nullptr ? material->GetInstanceID() : 0, layer, 1,
                                         true, 0, &camera.GetIntermediateRenderers());
    if (renderer != nullptr)
    {
        // The renderer gets a pointer, not its own set of values, so m_BillboardValues must
        // outlive the queued draw and all draws of a frame share it.
        renderer->SetCustomProperties(m_BillboardValues.get());
    }
}

void TreeRenderer::DrawBatches(Camera& camera)
{
    for (TreeBinaryTreeNode* leaf : m_Batches)
    {
        for (Mesh* mesh : leaf->batchMeshes)
        {
            DrawBillboardMesh(*mesh, m_BillboardMaterial, m_Layer, camera);
        }
    }
}

void TreeRenderer::DrawSingleBillboards(Camera& camera)
{
    const size_t count = m_SingleBillboards.size();
    // Rounds up: 16,384 trees need one mesh, 20,000 need two.
    const size_t needed = (count + kMaxTreesPerBillboardMesh - 1) / kMaxTreesPerBillboardMesh;
    // Surplus meshes of a fuller frame are deleted; the others are kept and refilled.
    while (m_SingleBillboardMeshes.size() > needed)
    {
        DeleteObjectNow(m_SingleBillboardMeshes.back());
        m_SingleBillboardMeshes.pop_back();
    }
    for (size_t k = 0; k < needed; ++k)
    {
        // Each pass adds the missing mesh or returns, so k never runs past the end of the list. If
        // creation fails, the slices queued so far remain and the rest are not drawn this frame.
        if (k == m_SingleBillboardMeshes.size())
        {
            Mesh* mesh = CreateBillboardMesh("tree billboard", true);
            if (mesh == nullptr)
            {
                return;
            }
            m_SingleBillboardMeshes.push_back(mesh);
        }
        const size_t first = k * kMaxTreesPerBillboardMesh;
        const size_t slice = std::min(kMaxTreesPerBillboardMesh, count - first);
        Mesh& mesh = *m_SingleBillboardMeshes[k];
        // Render has sorted the list by distance. Consecutive slices with indices in list order
        // carry that order through each mesh and from one mesh to the next.
        GenerateBillboardMesh(mesh, std::span<const int64_t>(m_SingleBillboards).subspan(first, slice), true);
        DrawBillboardMesh(mesh, m_BillboardMaterial, m_Layer, camera);
    }
}
