/*
 * Tests billboard renderers from their defaults and bounds up to drawing in batches. The first
 * fixture works on a bare asset without images and checks box, angle, matrix and serialisation.
 * The second runs a scene with the real manager and registry: flushing the pending renderers
 * registers them, the two camera hooks bring their material and mesh up to date, and Render or
 * RenderBatch draws. Those steps have to come in that order, and a renderer's matrix is brought up
 * to date by asking for its world box first.
 */
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Renderers/Billboard/BillboardRenderer.h"
#include "Runtime/Renderers/Billboard/BillboardRendererRegistry.h"
#include "Runtime/Renderers/Billboard/tests/BillboardTestSupport.h"
#include "Runtime/Renderers/tests/RendererTestSupport.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Properties/tests/PropertyIdsHandedOutAnew.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Supplies one asset of width 2, bottom 1 and height 4. It has no images and no material, which is
// enough for bounds and serialisation but not for a batch.
class BillboardRendererTest : public testing::Test
{
public:
    BillboardRendererTest()
        : asset(static_cast<BillboardAsset*>(CreateObjectByClassID(BillboardAsset::kClassID, 0, kMemDefault)))
    {
        asset->SetSize(2, 1, 4);
    }

    // This body runs before the members are destroyed, so the asset goes before the renderers.
    // They name it by instance ID and hold no pointer to it.
    ~BillboardRendererTest() override { DeleteObjectNow(asset); }

    BillboardRenderer& MakeRenderer()
    {
        auto& renderer = static_cast<BillboardRenderer&>(objects.Add(objects.Make(false), BillboardRenderer::kClassID));
        renderer.SetBillboard(PPtr<BillboardAsset>(asset->GetInstanceID()));
        return renderer;
    }

    RendererTestScene scene;
    RendererTestObjects objects;
    BillboardAsset* asset;
};
} // namespace

// The one material slot exists from the start but stays empty, with ID 0, until a batch supplies a
// material; until then the renderer cannot batch.
TEST_F(BillboardRendererTest, NewRendererHasNoShadowsProbesOrBatchMaterial)
{
    BillboardRenderer& renderer = MakeRenderer();
    EXPECT_EQ(renderer.GetRendererKind(), kRendererBillboard);
    EXPECT_EQ(renderer.GetCastShadows(), 0);
    EXPECT_FALSE(renderer.GetReceiveShadows());
    EXPECT_EQ(renderer.GetLightProbeUsage(), 0);
    EXPECT_EQ(renderer.GetReflectionProbeUsage(), 0);
    EXPECT_EQ(renderer.GetMaterialCount(), 1);
    EXPECT_EQ(renderer.GetMaterial(0), 0);
    EXPECT_FALSE(renderer.CanBatch());
}

// The transform's rotation never reaches the drawn matrix: its turn about y becomes the angle, and
// turns about x or z are dropped. The matrix keeps position and scale, with the x scale used for z
// as well.
TEST_F(BillboardRendererTest, BoxScaleAndAngleFollowTheAssetAndTheTransform)
{
    struct Case
    {
        const char* name;
        Vector3f eulerDegrees;
        Vector3f scale;
        float angle;
        Vector3f drawnScale;
    };

    const float pi = 3.14159265f;
    // A scale of (2, 3, 5) is therefore drawn as (2, 3, 2). A turn of -90 degrees about y gives
    // -0.5 pi, which is expected as 1.5 pi.
    const Case cases[] = {
        {"identity", {0, 0, 0}, {1, 1, 1}, 0.0f, {1, 1, 1}},
        {"scale", {0, 0, 0}, {2, 3, 5}, 0.0f, {2, 3, 2}},
        {"-90 about y", {0, -90, 0}, {1, 1, 1}, 1.5f * pi, {1, 1, 1}},
        {"about x", {30, 0, 0}, {1, 1, 1}, 0.0f, {1, 1, 1}},
        {"about z", {0, 0, 45}, {1, 1, 1}, 0.0f, {1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BillboardRenderer& renderer = MakeRenderer();
        Transform& transform = RendererTestObjects::TransformOf(renderer);
        transform.SetPosition(Vector3f(5, 6, 7));
        transform.SetLocalRotation(EulerToQuaternion(c.eulerDegrees * (pi / 180.0f)));
        transform.SetLocalScale(c.scale);
        // Called for its effect: it brings the local box, the angle and the matrix up to date
        // before they are read.
        renderer.GetWorldAABB();
        // The box is centred on the billboard's height: bottom 1 plus half of 4 gives 3.
        EXPECT_EQ(renderer.GetLocalAABB().m_Center, Vector3f(0, 3, 0));
        EXPECT_EQ(renderer.GetLocalAABB().m_Extent, Vector3f(1, 2, 2));
        // The small offset keeps an angle just under a full turn from counting as far from zero: 2
        // pi - 0.00001 becomes 0.00009 after the wrap, close to the expected 0.0001.
        EXPECT_NEAR(std::fmod(renderer.GetAngle() + 1e-4f, 2 * pi), c.angle + 1e-4f, 1e-3f);
        const Matrix4x4f& world = renderer.GetWorldMatrix();
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                const float diagonal = row == 0 ? c.drawnScale.x : row == 1 ? c.drawnScale.y : c.drawnScale.z;
                EXPECT_NEAR(world.Get(row, column), row == column ? diagonal : 0.0f, 1e-5f) << row << column;
            }
        }
        EXPECT_EQ(world.GetPosition(), Vector3f(5, 6, 7));
    }
}

// The renderer had an asset before, so an empty box also shows that nothing of the old bounds is
// kept.
TEST_F(BillboardRendererTest, RendererWithoutAnAssetHasAnEmptyBox)
{
    BillboardRenderer& renderer = MakeRenderer();
    renderer.SetBillboard(PPtr<BillboardAsset>());
    renderer.GetWorldAABB();
    EXPECT_EQ(renderer.GetLocalAABB().m_Extent, Vector3f(0, 0, 0));
}

TEST_F(BillboardRendererTest, RecordKeepsTheAssetThroughEveryRead)
{
    BillboardRenderer& source = MakeRenderer();
    ExpectEveryReadKeeps(source, "BillboardRenderer", objects,
                         [&](BillboardRenderer& read)
                         { EXPECT_EQ(read.GetBillboard().GetInstanceID(), asset->GetInstanceID()); });
}

namespace
{
// Billboard renderers in a test scene, drawing through the manager and registry made at start-up.
class BillboardSceneTest : public BillboardBatchTest
{
public:
    // The renderer is not registered yet when this returns; that happens when the test flushes the
    // pending renderers.
    BillboardRenderer& MakeSceneRenderer(int32_t asset, const Vector3f& position = Vector3f(0, 0, 0))
    {
        auto& renderer =
            static_cast<BillboardRenderer&>(objects3D.Add(objects3D.Make(true), BillboardRenderer::kClassID));
        renderer.SetBillboard(PPtr<BillboardAsset>(asset));
        RendererTestObjects::TransformOf(renderer).SetPosition(position);
        return renderer;
    }

    // The order matters. The manager rebuilds batches and meshes first, and the registry then
    // hands the current pair to the renderers. The other way round they would be left with the
    // pair from before the rebuild.
    static void PrepareForCamera()
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        GetBillboardBatchManager()->PrepareForCamera(1, identity);
        GetBillboardRendererRegistry()->PrepareForCamera();
    }

    static std::vector<BatchRenderObject> BatchObjects(const std::vector<BillboardRenderer*>& renderers)
    {
        std::vector<BatchRenderObject> batch;
        for (BillboardRenderer* renderer : renderers)
        {
            // Brings the matrix copied on the next lines up to date.
            renderer->GetWorldAABB();
            BatchRenderObject object;
            object.worldMatrix = renderer->GetWorldMatrix();
            object.renderer = renderer;
            batch.push_back(object);
        }
        return batch;
    }

    // Declared after the base's assets and materials, so that the renderers go first.
    RendererTestScene scene;
    // Destroyed before the scene above it, as members go in reverse order of declaration.
    RendererTestObjects objects3D;
};
} // namespace

// Follows one asset with two renderers through registration, a change of outline and the departure
// of one of them. The registry's list and the manager's reference count have to agree at each
// stage.
TEST_F(BillboardSceneTest, RenderersOfOneAssetShareTheirRecordAndBatch)
{
    ASSERT_NE(GetBillboardBatchManager(), nullptr);
    ASSERT_NE(GetBillboardRendererRegistry(), nullptr);
    const int32_t asset = MakeAsset("tree", 2, MakeMaterial());
    BillboardRenderer& first = MakeSceneRenderer(asset);
    BillboardRenderer& second = MakeSceneRenderer(asset);
    // Registration takes place here, so nothing about batches can be checked earlier.
    Renderer::FlushPendingRenderers();
    ASSERT_TRUE(first.IsRegistered() && second.IsRegistered());
    ASSERT_NE(first.GetBatchMaterial(), nullptr);
    ASSERT_NE(first.GetBatchMesh(), nullptr);
    EXPECT_EQ(second.GetBatchMaterial(), first.GetBatchMaterial());
    EXPECT_EQ(second.GetBatchMesh(), first.GetBatchMesh());
    EXPECT_TRUE(first.CanBatch());
    EXPECT_EQ(first.GetMaterial(0), first.GetBatchMaterial()->GetInstanceID());
    const BillboardRendererRegistry::Record* record = GetBillboardRendererRegistry()->Find(asset);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->renderers.size(), 2u);
    // Each registered renderer holds one reference on the asset's entry.
    EXPECT_EQ(GetBillboardBatchManager()->FindEntry(asset)->references, 2);

    // A new outline reaches both renderers through the camera hooks.
    auto* tree = static_cast<BillboardAsset*>(FindLoadedObject(asset));
    const Vector2f quad[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    tree->SetOutline(quad, 4, indices, 6);
    PrepareForCamera();
    // The mesh is asked for again, since a rebuild may have replaced the one seen before.
    ASSERT_NE(first.GetBatchMesh(), nullptr);
    EXPECT_EQ(first.GetBatchMesh()->GetVertexCount(), 4u);
    EXPECT_EQ(second.GetBatchMesh(), first.GetBatchMesh());

    // Leaving the scene gives up the reference and the batch; the other renderer keeps both.
    first.SetEnabled(false);
    // Disabling takes effect at once, without another flush or camera hook.
    EXPECT_FALSE(first.IsRegistered());
    EXPECT_EQ(first.GetBatchMaterial(), nullptr);
    EXPECT_EQ(first.GetBatchMesh(), nullptr);
    EXPECT_NE(second.GetBatchMaterial(), nullptr);
    EXPECT_EQ(GetBillboardBatchManager()->FindEntry(asset)->references, 1);
    EXPECT_EQ(GetBillboardRendererRegistry()->Find(asset)->renderers.size(), 1u);
}

// Covers two ways to have no batch: an asset without a material, and no asset at all. Render must
// return without touching the device in both.
TEST_F(BillboardSceneTest, RendererWithoutABatchDrawsNothing)
{
    BillboardRenderer& plain = MakeSceneRenderer(MakeAsset("plain", 2, nullptr));
    BillboardRenderer& empty = MakeSceneRenderer(0);
    Renderer::FlushPendingRenderers();
    // Setting up may have logged calls of its own, and the check below needs a log holding only
    // what Render did.
    device->ClearCallLog();
    const ShaderChannelBindings channels{};
    for (BillboardRenderer* renderer : {&plain, &empty})
    {
        EXPECT_EQ(renderer->GetBatchMaterial(), nullptr);
        EXPECT_FALSE(renderer->CanBatch());
        renderer->Render(0, channels);
    }
    EXPECT_TRUE(device->GetCallLog().empty());
    EXPECT_EQ(GetBillboardBatchManager()->FindEntry(0), nullptr);
}

TEST_F(BillboardSceneTest, RenderAppliesTheCameraOwnAndInstanceValuesThenDraws)
{
    BillboardRenderer& renderer = MakeSceneRenderer(MakeAsset("tree", 2, MakeMaterial()));
    Renderer::FlushPendingRenderers();
    PrepareForCamera();
    // Gives the renderer values of its own, one of the three sets counted below.
    renderer.GetOrCreatePropertyBlock().AddPropertyFloat(FastPropertyName("_Wind"), 2.0f);
    device->ClearCallLog();
    ShaderChannelBindings channels{};
    channels.Bind(kShaderChannelVertex, 0);
    renderer.Render(0, channels);
    const std::vector<std::string> log = device->TakeCallLog();
    std::vector<std::string> calls;
    for (const std::string& line : log)
    {
        // Keeps the call's name, the part before the first space. A line without a space is kept
        // whole, because find then returns npos.
        calls.push_back(line.substr(0, line.find(' ')));
    }
    const auto firstDraw = std::find(calls.begin(), calls.end(), "DrawBuffers");
    ASSERT_NE(firstDraw, calls.end()) << testing::PrintToString(log);
    // The three sets are the camera's shared values, the renderer's own block and the instance
    // values. Counting stops at the first draw, since values applied later would not affect it.
    EXPECT_EQ(std::count(calls.begin(), firstDraw, "ApplyShaderProperties"), 3) << testing::PrintToString(log);
}

// Property IDs can be handed out anew, so an ID kept by the drawing code may come to mean another
// name. The instance values must still go out under their own name.
TEST_F(BillboardSceneTest, TheInstanceValuesKeepTheirNameAfterTheNamesAreHandedOutAnew)
{
    BillboardRenderer& renderer = MakeSceneRenderer(MakeAsset("tree", 2, MakeMaterial()));
    Renderer::FlushPendingRenderers();
    PrepareForCamera();
    ShaderChannelBindings channels{};
    channels.Bind(kShaderChannelVertex, 0);
    // Drawn once beforehand, so that any ID the renderer keeps has been looked up before the names
    // change.
    renderer.Render(0, channels);
    HandKeptPropertyIdToAnotherName(FastPropertyName("_InstanceData"));
    // Looked up again after the change; an ID taken earlier would be the outdated one.
    const FastPropertyName instanceData("_InstanceData");
    device->ClearCallLog();
    renderer.Render(0, channels);
    const std::vector<int32_t>& applied = device->GetAppliedPropertyNames();
    EXPECT_NE(std::find(applied.begin(), applied.end(), instanceData.index), applied.end());
}

// Runs the chunk rules through a real draw. Chunks of several instances go out as dynamic
// geometry, while an instance alone in its chunk is drawn plainly from its mesh.
TEST_F(BillboardSceneTest, RenderBatchCutsTheInstancesIntoChunks)
{
    struct Case
    {
        const char* name;
        int32_t vertices;
        int32_t indices;
        int32_t instances;
        bool dynamicBatching;
        std::vector<uint32_t> chunkVertexCounts;
        int plainDraws;
    };

    // Two instances of 20001 indices pass 32000 together, so four give two chunks of 2 * 3 = 6
    // vertices. Two of 40000 vertices would pass 65536, so each stands alone and no dynamic chunk
    // appears.
    const Case cases[] = {
        {"small ones batch together", 3, 3, 3, true, {9}, 0},
        {"without dynamic batching each draws alone", 3, 3, 3, false, {}, 3},
        {"20001 indices: two a chunk", 3, 20001, 4, true, {6, 6}, 0},
        {"40000 vertices: one a chunk", 40000, 3, 2, true, {}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All the points coincide, since only the counts matter here.
        std::vector<Vector2f> outline(size_t(c.vertices), Vector2f(0.5f, 0.5f));
        std::vector<uint16_t> indices(size_t(c.indices));
        for (size_t i = 0; i < indices.size(); ++i)
        {
            // Wraps round, so that 20001 indices still refer to three vertices.
            indices[i] = uint16_t(i % size_t(c.vertices));
        }
        const int32_t asset = MakeAssetWithOutline("tree", 2, MakeMaterial(), false, outline.data(), c.vertices,
                                                   indices.data(), c.indices);
        std::vector<BillboardRenderer*> renderers;
        for (int32_t i = 0; i < c.instances; ++i)
        {
            renderers.push_back(&MakeSceneRenderer(asset, Vector3f(float(i), 0, 0)));
        }
        Renderer::FlushPendingRenderers();
        PrepareForCamera();
        const std::vector<BatchRenderObject> batch = BatchObjects(renderers);
        // Clearing the call log does not empty the list of drawn chunks, so the chunks of this
        // case are counted from here.
        const size_t chunksBefore = device->GetDrawnChunks().size();
        device->ClearCallLog();
        ShaderChannelBindings channels{};
        channels.Bind(kShaderChannelVertex, 0);
        // One renderer draws for the whole batch; the others take part only through their entries
        // in the array.
        renderers[0]->RenderBatch(batch.data(), int32_t(batch.size()), c.dynamicBatching, channels);

        EXPECT_EQ(device->CountCalls("DrawBuffers"), c.plainDraws);
        const std::vector<TestDynamicChunk>& chunks = device->GetDrawnChunks();
        // Asserted, because the loop below indexes the chunks by the expected count.
        ASSERT_EQ(chunks.size() - chunksBefore, c.chunkVertexCounts.size());
        for (size_t k = 0; k < c.chunkVertexCounts.size(); ++k)
        {
            const TestDynamicChunk& chunk = chunks[chunksBefore + k];
            EXPECT_EQ(chunk.vertexCount, c.chunkVertexCounts[k]) << k;
            // Indices count from the start of their own chunk, so none may reach its vertex count.
            EXPECT_TRUE(std::all_of(chunk.indices.begin(), chunk.indices.end(),
                                    [&](uint16_t index) { return index < chunk.vertexCount; }))
                << k;
        }
        for (BillboardRenderer* renderer : renderers)
        {
            // The renderers of this case must be gone before the next one fills the same scene.
            objects3D.Destroy(*renderer->GetGameObjectPtr());
        }
    }
}
