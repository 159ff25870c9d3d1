// The particle renderer drawing through the recording device's dynamic buffer: chunking, batching,
// gathering of renderer-less child systems, sorting, meshes and the renderer's bounds.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/tests/ParticleTestSupport.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/SubMesh.h"
#include "Runtime/Renderers/RendererSceneInterface.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace
{
// A scene that keeps the renderers added to it, with their world bounds.
class ParticleTestScene final : public IRendererScene
{
public:
    // Construction installs this scene as the global renderer scene and destruction resets that
    // pointer to null. A test declares it as a local, so it is gone before the fixture destroys
    // its systems, and no renderer then reaches a dead scene.
    ParticleTestScene() { SetRendererSceneInterface(this); }

    ~ParticleTestScene() override { SetRendererSceneInterface(nullptr); }

    // A copy would not be the installed scene, yet its destructor would still reset the global
    // pointer, so copying is disabled.
    ParticleTestScene(const ParticleTestScene&) = delete;
    ParticleTestScene& operator=(const ParticleTestScene&) = delete;

    // The handle is the node's position in the vector, so it holds only as long as no earlier node
    // is erased. The one test that uses this scene expects a single node.
    int32_t AddRenderer(BaseRenderer& renderer, const RendererNodeState& state) override
    {
        nodes.push_back({&renderer, state.worldBounds});
        return int32_t(nodes.size() - 1);
    }

    void RemoveRenderer(int32_t handle) override { nodes.erase(nodes.begin() + handle); }

    void RefreshNode(int32_t handle, const RendererNodeState& state) override
    {
        // Only the bounds are replaced. The renderer pointer stays the one given when the node was
        // added.
        nodes[size_t(handle)].bounds = state.worldBounds;
    }

    // The notifications from here on are ignored, because the tests read nothing but each node's
    // renderer and bounds.
    void MarkNodeBoundsDirty(int32_t) override {}

    void SetNodeLayer(int32_t, int32_t) override {}

    void SetNodeWillRender(int32_t, bool) override {}

    void SetNodeLODGroup(int32_t, uint16_t, uint16_t, uint32_t) override {}

    void SetPreventAddRemove(bool) override {}

    struct Node
    {
        BaseRenderer* renderer;
        AABB bounds;
    };

    std::vector<Node> nodes;
};

class ParticleDrawTest : public testing::Test
{
protected:
    // Puts all particles at one position and numbers their seeds from 0. The seed is what tells
    // the particles apart, for example when a test asks which one a sort moved to the front.
    ParticleSystem& MakeSystem(size_t count, const Vector3f& position = Vector3f(0, 0, 0))
    {
        ParticleSystem& system = objects.Make(false);
        for (size_t i = 0; i < count; ++i)
        {
            ParticleRecord record = TestParticle(1.0f, 2.0f);
            record.m_Position = position;
            record.m_RandomSeed = uint32_t(i);
            system.GetParticles().AddParticle(record);
        }
        return system;
    }

    static Transform& TransformOf(ParticleSystem& system)
    {
        return *static_cast<Transform*>(system.GetGameObjectPtr()->GetTransform());
    }

    // The chunk holds raw bytes, so they are copied into typed vertices. This fits only chunks
    // whose stride is that of ParticleQuadVertex; mesh chunks have another layout and are read by
    // offset instead.
    static std::vector<ParticleQuadVertex> Quads(const TestDynamicChunk& chunk)
    {
        std::vector<ParticleQuadVertex> quads(chunk.vertexCount);
        std::memcpy(static_cast<void*>(quads.data()), chunk.vertices.data(), quads.size() * sizeof(ParticleQuadVertex));
        return quads;
    }

    // Lists the vertex count of each chunk in draw order. Chunks pile up over draws until
    // ClearDrawnChunks, so a test that draws several times clears the list before it compares
    // sizes again.
    std::vector<uint32_t> ChunkSizes()
    {
        std::vector<uint32_t> sizes;
        for (const TestDynamicChunk& chunk : device.Get().GetDrawnChunks())
        {
            sizes.push_back(chunk.vertexCount);
        }
        return sizes;
    }

    // Every submesh gets the same triangle list, so the submesh count can vary without other
    // geometry. The caller deletes the mesh with DeleteObjectNow at the end of its test.
    static Mesh* MakeMesh(const std::vector<Vector3f>& positions, const std::vector<uint16_t>& triangles,
                          int submeshes = 1)
    {
        auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        mesh->SetSubMeshCount(uint32_t(submeshes), false);
        for (int s = 0; s < submeshes; ++s)
        {
            mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), uint32_t(s), kMeshTopologyTriangles);
        }
        return mesh;
    }

    // Members are destroyed in reverse order, so the device declared first outlives the systems
    // and renderers held by the objects below it.
    ScopedCurrentTestDevice device;
    ParticleTestObjects objects;
    ShaderChannelBindings channels;
};
} // namespace

TEST_F(ParticleDrawTest, ASingleDrawChunksBy5333AndDrawsInViewSpaceUnderAnIdentityView)
{
    // One particle more than a chunk holds, which forces a second chunk with a single quad.
    ParticleSystem& system = MakeSystem(5334, Vector3f(0, 0, 3));
    ParticleSystemRenderer& renderer = RendererOf(system);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -10));
    device->SetViewMatrix(view);
    // The test's own SetViewMatrix call is dropped from the log here, so that the count below
    // covers the draw alone.
    device->ClearCallLog();
    renderer.Render(0, channels);
    // 5333 particles of four corners give 21,332 vertices in the first chunk, and the one left
    // over gives 4.
    EXPECT_EQ(ChunkSizes(), (std::vector<uint32_t>{5333 * 4, 4}));
    const TestDynamicChunk& chunk = device->GetDrawnChunks().front();
    EXPECT_EQ(chunk.stride, 52u);
    // Billboards go out as plain quads, four vertices in a row for each particle, so the chunk
    // carries no indices.
    EXPECT_EQ(chunk.indexCount, 0u);
    EXPECT_EQ(chunk.topology, kPrimitiveQuads);
    // The particle at z 3 lies at -7 in view space; the view is identity around each draw and the
    // camera's afterwards.
    const std::vector<ParticleQuadVertex> quads = Quads(chunk);
    EXPECT_FLOAT_EQ(quads[0].position.z, -7.0f);
    EXPECT_EQ(quads[0].color, 0xFF00FF00u);
    // Two chunks with two calls each, one to set identity and one to put the camera's view back,
    // make four.
    EXPECT_EQ(device->CountCalls("SetViewMatrix"), 4);
    // Element (2, 3) is the z translation, so -10 shows that the camera's matrix is back in place
    // after the draw.
    EXPECT_EQ(device->GetViewMatrix().Get(2, 3), -10.0f);

    // A refused chunk leaves the rest of the system undrawn this frame.
    device->ClearDrawnChunks();
    device->SetDynamicChunksFail(true);
    renderer.Render(0, channels);
    EXPECT_TRUE(device->GetDrawnChunks().empty());
    device->SetDynamicChunksFail(false);

    // No particles, or a render mode outside the table: nothing is drawn.
    renderer.SetRenderMode(9);
    renderer.Render(0, channels);
    // The valid mode is restored before the particles are removed, so the second empty draw is due
    // to the count and not to the mode.
    renderer.SetRenderMode(kRenderModeBillboard);
    system.GetParticles().Resize(0);
    renderer.Render(0, channels);
    // Nothing was cleared since the refused draw, so this one check covers both the unknown mode
    // and the empty system.
    EXPECT_TRUE(device->GetDrawnChunks().empty());
}

// Entries are joined in order into a run as long as the particle total stays below 5334. 2000 +
// 3000 = 5000 fits in one chunk, while 3000 + 3000 = 6000 does not and splits into two runs. Only
// a run of two or more entries counts as a batch in the statistics.
TEST_F(ParticleDrawTest, RenderBatchDrawsRunsBelow5334ParticlesAndCountsBatchesOfTwoOrMore)
{
    struct Case
    {
        const char* what;
        // Particle counts of the entries, in batch order.
        std::vector<size_t> counts;
        // Particles expected in each drawn chunk, in draw order.
        std::vector<uint32_t> chunkParticles;
        // Entries that the statistics should count as batched, or 0 when every run holds a single
        // entry.
        int batchedObjects;
    };

    // In the third case 5334 can join neither neighbour: the run of 100 is drawn first, then the
    // large system splits into 5333 and 1, and 10 starts a new run. No run has two entries, so
    // nothing is counted as batched.
    const Case cases[] = {
        {"two of 3000 make two runs", {3000, 3000}, {3000, 3000}, 0},
        {"2000 and 3000 make one batch of two", {2000, 3000}, {5000}, 2},
        {"one of 5334 is drawn alone after the run before it", {100, 5334, 10}, {100, 5333, 1, 10}, 0},
        {"an empty entry counts among the run's entries", {10, 0, 20}, {30}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<BatchRenderObject> entries;
        for (size_t count : c.counts)
        {
            BatchRenderObject entry;
            entry.renderer = &RendererOf(MakeSystem(count));
            entries.push_back(entry);
        }
        // Both the chunk list and the statistics add up over draws, so each case starts by
        // emptying them.
        device->ClearDrawnChunks();
        device->ResetFrameStats();
        // The renderer that receives the call belongs to an empty system and is not among the
        // entries, so everything drawn comes from the entries themselves.
        RendererOf(MakeSystem(0)).RenderBatch(entries.data(), int32_t(entries.size()), true, channels);
        std::vector<uint32_t> expected;
        for (uint32_t particles : c.chunkParticles)
        {
            expected.push_back(particles * 4);
        }
        EXPECT_EQ(ChunkSizes(), expected);
        const GfxDeviceStats::BatchStats& stats = device->GetFrameStats().m_Dynamic;
        EXPECT_EQ(stats.objects, c.batchedObjects);
        // Each case with batched objects has exactly one run, so one batch is expected there and
        // none elsewhere.
        EXPECT_EQ(stats.batches, c.batchedObjects > 0 ? 1 : 0);
        if (c.batchedObjects > 0)
        {
            // A quad counts as two triangles and four vertices: the run of 5000 particles gives
            // 10,000 primitives and 20,000 vertices.
            EXPECT_EQ(stats.primitives, int32_t(c.chunkParticles[0] * 2));
            EXPECT_EQ(stats.vertices, int32_t(c.chunkParticles[0] * 4));
        }
    }

    // The run's first renderer's property block is applied for the whole run, once.
    BatchRenderObject pair[2];
    pair[0].renderer = &RendererOf(MakeSystem(10));
    pair[1].renderer = &RendererOf(MakeSystem(10));
    // Only the first renderer gets a block. The second has none of its own, and the two are still
    // expected to share one application.
    static_cast<ParticleSystemRenderer*>(pair[0].renderer)
        ->GetOrCreatePropertyBlock()
        .AddPropertyFloat(FastPropertyName("_Fade"), 0.5f);
    device->ClearCallLog();
    RendererOf(MakeSystem(0)).RenderBatch(pair, 2, true, channels);
    EXPECT_EQ(device->CountCalls("ApplyShaderProperties"), 1);

    // A refused chunk draws nothing of its run.
    BatchRenderObject entry;
    entry.renderer = &RendererOf(MakeSystem(10));
    device->ClearDrawnChunks();
    device->SetDynamicChunksFail(true);
    // A single entry with ten particles is enough to reach the refusal, this time through the
    // batch path instead of Render.
    RendererOf(MakeSystem(0)).RenderBatch(&entry, 1, true, channels);
    EXPECT_TRUE(device->GetDrawnChunks().empty());
    device->SetDynamicChunksFail(false);
}

// Builds the chain parent, child, grandchild and takes the renderer from the lower two, so that
// their particles fall to the parent's renderer. The same rule is then checked for the particle
// count, the drawn quads and the merged bounds, and again after the child gets a renderer back.
TEST_F(ParticleDrawTest, ARendererlessChildIsGatheredInWorldSpaceUntilItHasARendererOfItsOwn)
{
    ParticleSystem& parent = MakeSystem(1, Vector3f(0, 0, 0));
    ParticleSystem& child = MakeSystem(2, Vector3f(0, 1, 0));
    ParticleSystem& grandchild = MakeSystem(1, Vector3f(0, 0, 0));
    TransformOf(parent).SetLocalPosition(Vector3f(1, 0, 0));
    TransformOf(child).SetParent(&TransformOf(parent), false);
    // The offset is local to the parent, which stands at x 1, so the child ends up at x 6 in the
    // world. The grandchild gets no offset and shares that place.
    TransformOf(child).SetLocalPosition(Vector3f(5, 0, 0));
    TransformOf(grandchild).SetParent(&TransformOf(child), false);
    // MakeSystem's systems come with a renderer, so it has to be removed before a system counts as
    // renderer-less.
    DestroyObjectChecked(&RendererOf(child), true);
    DestroyObjectChecked(&RendererOf(grandchild), true);
    ParticleSystemRenderer& renderer = RendererOf(parent);
    // One particle of the parent, two of the child and one of the grandchild.
    EXPECT_EQ(CountRenderedParticles(parent), 4u);

    // Gathered particles are in world space; the child's local ones are moved by its transform.
    // The parent's stretched mode draws them all.
    renderer.SetRenderMode(kRenderModeStretched);
    renderer.Render(0, channels);
    ASSERT_EQ(ChunkSizes(), (std::vector<uint32_t>{16}));
    const std::vector<ParticleQuadVertex> quads = Quads(device->GetDrawnChunks().back());
    // Expected centres in gathering order: the parent's particle at its transform, the child's two
    // at (0, 1, 0) moved by (6, 0, 0), then the grandchild's at the child's place.
    const Vector3f centres[4] = {Vector3f(1, 0, 0), Vector3f(6, 1, 0), Vector3f(6, 1, 0), Vector3f(6, 0, 0)};
    for (int p = 0; p < 4; ++p)
    {
        SCOPED_TRACE(p);
        // Corners 0 and 3 of a stretched quad lie on either side of the head, so their midpoint is
        // the particle's own position whatever the stretch or width.
        const Vector3f head = (quads[p * 4].position + quads[p * 4 + 3].position) * 0.5f;
        EXPECT_NEAR(head.x, centres[p].x, 1e-5f);
        EXPECT_NEAR(head.y, centres[p].y, 1e-5f);
    }
    // The gathered copy was sorted, not the systems' own arrays.
    renderer.SetSortMode(kParticleSortOldestFirst);
    // Marks the child's second particle. Had the draw sorted the child's own arrays, the mark
    // could have moved to another index.
    child.GetParticles().lifetime[1] = 0.5f;
    renderer.Render(0, channels);
    EXPECT_EQ(child.GetParticles().lifetime[1], 0.5f);

    // The parent's bounds hold the descendants' particles, in the parent's frame.
    parent.GetPlayback().bounds = MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    // The boxes are set by hand, as no update runs in this test. Their limits differ so that each
    // side of the result can be traced: min x -4 comes from the grandchild, min y -1 from the
    // parent, max y 3 from the child.
    child.GetPlayback().bounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(2, 3, 1));
    grandchild.GetPlayback().bounds = MinMaxAABB(Vector3f(-4, 0, 0), Vector3f(0, 0, 0));
    MinMaxAABB box;
    MergeParticleBounds(parent, box, true);
    EXPECT_EQ(box.m_Min, Vector3f(-4, -1, -1));
    // Max x is the child's 2 as it stands: for a child that moves with its transform, the offset
    // of 5 is not added to its box.
    EXPECT_EQ(box.m_Max, Vector3f(2, 3, 1));
    // A world-space child is brought into the parent's frame, here 1 along x.
    child.GetSettings().moveWithTransform = false;
    // The box is reused with the last argument true, which starts it afresh; otherwise max x could
    // not drop from 2 to 1. The child's range of 0 to 2, less the parent's x of 1, becomes -1 to
    // 1.
    MergeParticleBounds(parent, box, true);
    EXPECT_EQ(box.m_Max, Vector3f(1, 3, 1));
    child.GetSettings().moveWithTransform = true;

    // A renderer of its own takes the child and its subtree out of the parent's draw and bounds.
    child.EnsureRenderer();
    // The grandchild still has no renderer, but it is reached only through the child, so it leaves
    // the parent's count as well and one particle remains.
    EXPECT_EQ(CountRenderedParticles(parent), 1u);
    device->ClearDrawnChunks();
    renderer.Render(0, channels);
    EXPECT_EQ(ChunkSizes(), (std::vector<uint32_t>{4}));
    MergeParticleBounds(parent, box, true);
    // With the child and its subtree left out, the result is the parent's own box again.
    EXPECT_EQ(box.m_Min, Vector3f(-1, -1, -1));
    EXPECT_EQ(box.m_Max, Vector3f(1, 1, 1));
}

// A system drawn on its own is sorted in place, unlike the gathered copy used when child systems
// are drawn with it. Code that holds a particle index across a sorted draw can therefore find
// another particle there.
TEST_F(ParticleDrawTest, ASortedDrawLeavesTheSystemsOwnArraysSorted)
{
    ParticleSystem& system = MakeSystem(3);
    ParticleArrays& particles = system.GetParticles();
    const float depths[3] = {-1.0f, -5.0f, -3.0f};
    for (size_t i = 0; i < 3; ++i)
    {
        particles.position[i] = Vector3f(0, 0, depths[i]);
    }
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.SetSortMode(kParticleSortByDepth);
    renderer.Render(0, channels);
    // The view looks down -z, so -5 is the farthest particle and comes first, as blending from
    // back to front needs.
    EXPECT_EQ(particles.position[0].z, -5.0f);
    EXPECT_EQ(particles.position[1].z, -3.0f);
    EXPECT_EQ(particles.position[2].z, -1.0f);
    // The particle at -5 was made second, with seed 1. Finding that seed at index 0 shows that the
    // other arrays move together with the positions.
    EXPECT_EQ(particles.randomSeed[0], 1u);
    // The drawn quads follow the same order.
    const std::vector<ParticleQuadVertex> quads = Quads(device->GetDrawnChunks().back());
    EXPECT_FLOAT_EQ(quads[0].position.z, -5.0f);
    // Each particle takes four vertices, so index 8 is the first corner of the third quad.
    EXPECT_FLOAT_EQ(quads[8].position.z, -1.0f);
}

TEST_F(ParticleDrawTest, MeshParticlesTurnAboutTheirAxisAndScaleByTheirSize)
{
    // One vertex on each axis, so that the turn's effect on x, y and z can be read separately.
    Mesh* mesh = MakeMesh({Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)}, {0, 1, 2});
    ParticleSystem& system = MakeSystem(2, Vector3f(10, 0, 0));
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.SetRenderMode(kRenderModeMesh);
    renderer.SetMesh(0, PPtr<Mesh>(mesh->GetInstanceID()));
    // SetMesh fills a slot and CacheMeshes builds the list that the draw works from, so it has to
    // follow the slot changes.
    renderer.CacheMeshes();
    ParticleArrays& particles = system.GetParticles();
    // The axis array is optional and must exist before AxisOfRotation is written to.
    particles.EnsureAxisOfRotation();
    for (size_t i = 0; i < 2; ++i)
    {
        particles.size[i] = 2.0f;
        particles.rotation[i] = std::numbers::pi_v<float>;
        particles.AxisOfRotation()[i] = Vector3f(0, 0, 0);
    }
    renderer.Render(0, channels);
    ASSERT_EQ(device->GetDrawnChunks().size(), 1u);
    const TestDynamicChunk& chunk = device->GetDrawnChunks().back();
    EXPECT_EQ(chunk.topology, kPrimitiveTriangles);
    // Position and colour alone for a pass that reads neither normals nor tangents.
    ASSERT_EQ(chunk.stride, 16u);
    // Two particles with three vertices each share the chunk. The second copy's indices are
    // shifted by 3 so that they point at its own vertices.
    ASSERT_EQ(chunk.vertexCount, 6u);
    EXPECT_EQ(chunk.indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
    // A zero axis turns about +y: half a turn takes x to -x and z to -z, doubled in size.
    const Vector3f expected[3] = {Vector3f(8, 0, 0), Vector3f(10, 2, 0), Vector3f(10, 0, -2)};
    // Checks the first particle's copy. Its vertex (1, 0, 0) turns to (-1, 0, 0), doubles to (-2,
    // 0, 0) and lands at x 8 once the particle's x of 10 is added.
    for (int v = 0; v < 3; ++v)
    {
        Vector3f position;
        std::memcpy(&position, chunk.vertices.data() + size_t(v) * chunk.stride, sizeof position);
        EXPECT_NEAR(position.x, expected[v].x, 1e-5f);
        EXPECT_NEAR(position.y, expected[v].y, 1e-5f);
        EXPECT_NEAR(position.z, expected[v].z, 1e-5f);
        uint32_t color = 0;
        // The colour follows the 12 bytes of position, which together make up the stride of 16.
        std::memcpy(&color, chunk.vertices.data() + size_t(v) * chunk.stride + 12, sizeof color);
        // The particle's colour times a white mesh: each byte (c x 256) >> 8.
        EXPECT_EQ(color, 0xFF00FF00u);
    }
    DeleteObjectNow(mesh);
}

// Sixteen-bit indices reach 65,536 vertices, so a second copy of this mesh would not fit in the
// chunk. The vertex count alone closes the batch here, as 900 indices a copy is little.
TEST_F(ParticleDrawTest, AMeshBatchClosesBeforeItsVerticesPassWhatSixteenBitIndicesReach)
{
    // 40,000 vertices and 300 triangles: two copies would take 80,000 vertices.
    std::vector<Vector3f> positions(40000, Vector3f(0, 0, 0));
    std::vector<uint16_t> triangles;
    for (uint16_t t = 0; t < 300; ++t)
    {
        // The third corner counts down from the last vertex, so the indices use the top of the
        // range: 39999 for the first triangle and 39999 - 299 = 39700 for the last.
        triangles.insert(triangles.end(), {uint16_t(t * 3), uint16_t(t * 3 + 1), uint16_t(39999 - t)});
    }
    Mesh* mesh = MakeMesh(positions, triangles);
    ParticleSystem& system = MakeSystem(3);
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.SetRenderMode(kRenderModeMesh);
    renderer.SetMesh(0, PPtr<Mesh>(mesh->GetInstanceID()));
    renderer.CacheMeshes();
    renderer.Render(0, channels);
    ASSERT_EQ(ChunkSizes(), (std::vector<uint32_t>{40000, 40000, 40000}));
    for (const TestDynamicChunk& chunk : device->GetDrawnChunks())
    {
        ASSERT_EQ(chunk.indices.size(), 900u);
        // Every chunk starts again at vertex 0, so each copy keeps the mesh's own indices
        // unshifted.
        EXPECT_EQ(chunk.indices[2], 39999);
        EXPECT_EQ(chunk.indices[899], 39700);
    }
    DeleteObjectNow(mesh);
}

TEST_F(ParticleDrawTest, CachedMeshesSkipOtherSubmeshCountsAndADeletedMeshEndsTheList)
{
    // Two submeshes make this mesh unfit for particles. It sits in slot 0 so that the cached list
    // has to close up over it.
    Mesh* split = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {0, 1, 2}, 2);
    Mesh* first = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {0, 1, 2});
    Mesh* second =
        MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)}, {0, 1, 2, 1, 3, 2});
    Mesh* broken = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {0, 1, 2});
    ParticleSystem& system = MakeSystem(40);
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.SetRenderMode(kRenderModeMesh);
    renderer.SetMesh(0, PPtr<Mesh>(split->GetInstanceID()));
    renderer.SetMesh(1, PPtr<Mesh>(first->GetInstanceID()));
    renderer.SetMesh(2, PPtr<Mesh>(second->GetInstanceID()));
    renderer.CacheMeshes();
    // Cached indices are not slot numbers: the mesh of slot 1 is at 0 and that of slot 2 at 1.
    EXPECT_EQ(renderer.GetCachedMesh(0), first);
    EXPECT_EQ(renderer.GetCachedMesh(1), second);
    EXPECT_EQ(renderer.GetCachedMesh(2), nullptr);
    EXPECT_EQ(renderer.GetMeshTriangles(1).size(), 6u);
    // The renderer is registered as a user of the mesh, which is how a deletion can reach it.
    // Caching again must not register it twice.
    EXPECT_EQ(first->GetUsers().size(), 1u);
    renderer.CacheMeshes();
    EXPECT_EQ(first->GetUsers().size(), 1u);

    // The random value chooses between the two meshes: both are drawn.
    renderer.Render(0, channels);
    ASSERT_EQ(device->GetDrawnChunks().size(), 1u);
    const uint32_t vertices = device->GetDrawnChunks().back().vertexCount;
    // Forty particles would give 120 vertices with the first mesh alone and 160 with the second
    // alone, so a count strictly between them proves that both were used.
    EXPECT_GT(vertices, 40u * 3u);
    EXPECT_LT(vertices, 40u * 4u);

    // Deleting the first mesh stops it and the one after it from drawing until the next load.
    DeleteObjectNow(first);
    EXPECT_EQ(renderer.GetCachedMesh(0), nullptr);
    // The deleted entry leaves a gap and the next one keeps its index. The draw stops at the first
    // null, so the second mesh is not reached although it is still alive.
    EXPECT_EQ(renderer.GetCachedMesh(1), second);
    device->ClearDrawnChunks();
    renderer.Render(0, channels);
    EXPECT_TRUE(device->GetDrawnChunks().empty());
    // Loading builds the list anew: the split mesh and the deleted one are passed over and the
    // second moves to index 0, which gives 40 x 4 = 160 vertices.
    renderer.AfterLoad(0);
    EXPECT_EQ(renderer.GetCachedMesh(0), second);
    renderer.Render(0, channels);
    EXPECT_EQ(ChunkSizes(), (std::vector<uint32_t>{160}));

    // The cached triangles are a copy: a mesh given fewer triangles and then fewer vertices since
    // would have them reach past its vertices, so it is not drawn.
    renderer.SetMesh(0, PPtr<Mesh>(broken->GetInstanceID()));
    renderer.CacheMeshes();
    const uint16_t none[3] = {0, 0, 0};
    // The new indices all name vertex 0 and so stay valid for two vertices. The cached copy still
    // holds 0, 1, 2, where 2 is past the end.
    ASSERT_TRUE(broken->SetTriangles(none, 3, 0, kMeshTopologyTriangles));
    const Vector3f two[2] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0)};
    broken->SetVertices(two, 2);
    ASSERT_EQ(broken->GetVertexCount(), 2u);
    device->ClearDrawnChunks();
    renderer.Render(0, channels);
    // The second mesh is still in slot 2, yet nothing at all is drawn: the unfit mesh ends the
    // whole draw, not just the particles that would have picked it.
    EXPECT_TRUE(device->GetDrawnChunks().empty());

    DeleteObjectNow(split);
    DeleteObjectNow(second);
    DeleteObjectNow(broken);
}

TEST_F(ParticleDrawTest, TheWorldBoundsTakePositionAndRotationButNotScale)
{
    ParticleSystem& system = MakeSystem(0);
    ParticleSystemRenderer& renderer = RendererOf(system);
    Transform& transform = TransformOf(system);
    transform.SetLocalPosition(Vector3f(10, 0, 0));
    // A quarter turn about z: sine and cosine of 45 degrees are both the square root of 0.5.
    transform.SetLocalRotation(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    transform.SetLocalScale(Vector3f(5, 5, 5));
    renderer.SetLocalBounds(AABB(Vector3f(1, 0, 0), Vector3f(1, 2, 3)));
    // Setting the local bounds puts the renderer on the pending list, where the next flush picks
    // it up.
    EXPECT_TRUE(renderer.IsPending());
    const AABB world = renderer.GetWorldAABB();
    // The local centre (1, 0, 0) turns to (0, 1, 0) and moves to (10, 1, 0). The extents 1 and 2
    // swap between x and y and 3 stays on z; a scale of 5 would have shown up in all of them.
    EXPECT_NEAR(world.m_Center.x, 10.0f, 1e-5f);
    EXPECT_NEAR(world.m_Center.y, 1.0f, 1e-5f);
    EXPECT_NEAR(world.m_Extent.x, 2.0f, 1e-5f);
    EXPECT_NEAR(world.m_Extent.y, 1.0f, 1e-5f);
    EXPECT_NEAR(world.m_Extent.z, 3.0f, 1e-5f);
    // The bounds the scene reads through the base are the same.
    const AABB& cached = static_cast<BaseRenderer&>(renderer).GetWorldAABB();
    EXPECT_NEAR(cached.m_Center.y, 1.0f, 1e-5f);
    EXPECT_NEAR(cached.m_Extent.x, 2.0f, 1e-5f);
}

TEST_F(ParticleDrawTest, TheUpdateMakesStretchedTailsPartOfTheBoundsAndGivesMeshParticlesAnAxis)
{
    ParticleSystem& system = MakeSystem(1, Vector3f(0, 0, 0));
    // With a start size of zero the lower limit expected below is the tail's own, without any
    // padding.
    system.GetInitialModule().startSize.SetScalar(0.0f);
    ParticleArrays& particles = system.GetParticles();
    particles.velocity[0] = Vector3f(0, 0, 1);
    particles.size[0] = 1.0f;
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.SetRenderMode(kRenderModeStretched);
    renderer.SetVelocityScale(0.5f);
    system.PrepareUpdate(0.0f);
    system.UpdateBounds();
    // The tail at -(0.5 + 2 x 1 / 1) along the velocity.
    EXPECT_FLOAT_EQ(system.GetPlayback().bounds.m_Min.z, -2.5f);

    EXPECT_FALSE(particles.HasAxisOfRotation());
    renderer.SetRenderMode(kRenderModeMesh);
    // The axis arrays appear here and not when the mode is set, so an update has to be prepared
    // after the change to mesh mode.
    system.PrepareUpdate(0.0f);
    EXPECT_TRUE(particles.HasAxisOfRotation());
    // The staging particles need the axis as well, since their records and the live ones have to
    // carry the same arrays.
    EXPECT_TRUE(system.GetStagingParticles().HasAxisOfRotation());
}

TEST_F(ParticleDrawTest, TheRendererEntersTheSceneOnlyBesideAParticleSystemWithItsBounds)
{
    ParticleTestScene scene;
    ParticleSystem& system = MakeSystem(0);
    ParticleSystemRenderer& renderer = RendererOf(system);
    // Activation makes the renderer eligible, and the flush is what actually adds it to the scene.
    // The handle is -1 as long as it is not in one.
    system.GetGameObjectPtr()->Activate();
    Renderer::FlushPendingRenderers();
    EXPECT_NE(renderer.GetSceneHandle(), -1);

    // The update's bounds queue the renderer; the flush refreshes its node with them.
    TransformOf(system).SetLocalPosition(Vector3f(0, 5, 0));
    system.GetPlayback().bounds = MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    // FinishUpdate hands the system's bounds to its renderer; writing them into the playback state
    // alone would not reach the scene.
    system.FinishUpdate();
    Renderer::FlushPendingRenderers();
    ASSERT_NE(renderer.GetSceneHandle(), -1);
    // Still one node: the second flush refreshed the existing entry instead of adding another.
    ASSERT_EQ(scene.nodes.size(), 1u);
    EXPECT_EQ(scene.nodes[0].renderer, &renderer);
    // The box is centred on the system's origin, so its world centre is the transform's position
    // and the extent stays 1.
    EXPECT_EQ(scene.nodes[0].bounds.m_Center, Vector3f(0, 5, 0));
    EXPECT_EQ(scene.nodes[0].bounds.m_Extent, Vector3f(1, 1, 1));

    // Without the system beside it the renderer is taken off the pending list and stays out.
    auto* alone =
        static_cast<ParticleSystemRenderer*>(CreateObjectByClassID(ParticleSystem::kRendererClassID, 0, kMemRenderer));
    // Bounds are set so that missing bounds cannot be what keeps this renderer out. It was created
    // on its own, with no game object or system.
    alone->SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    alone->UpdateSceneRegistration();
    EXPECT_FALSE(alone->IsPending());
    EXPECT_EQ(alone->GetSceneHandle(), -1);
    DeleteObjectNow(alone);
}
