/*
 * Exercises the manager that packs billboard assets into shared batches, from adding an asset to
 * drawing and refreshing it. Adding an asset makes an entry, and a usable asset also gets a slot
 * in a batch whose material key matches and which still has room; removing the last reference
 * undoes both. The camera hook then re-reads the assets, moves or rebuilds what changed and
 * publishes the camera's orientation as shared properties. Drawing runs from BeginBatch through
 * AddInstance to EndBatch. The instance writer and the camera source are global, so tests that
 * replace them put them back.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Renderers/Billboard/BillboardAsset.h"
#include "Runtime/Renderers/Billboard/BillboardBatchManager.h"
#include "Runtime/Renderers/Billboard/tests/BillboardTestSupport.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Reads any four-component property as a colour, so r, g, b and a stand for its first to fourth
// components in the checks below.
ColorRGBAf Property(Material& material, const std::string& name)
{
    return material.GetColor(FastPropertyName(name.c_str()));
}
} // namespace

// Four assets of eight images reach both limits at once, 4 slots and 4 * 8 = 32 images, so the
// first half alone cannot tell which limit turned the fifth away. The second half reaches the
// image limit with slots still free.
TEST_F(BillboardBatchTest, AssetsShareBatchesUpToFourSlotsAndThirtyTwoImages)
{
    Material* material = MakeMaterial();
    // Five assets of eight images: the first four fill a batch.
    std::vector<int32_t> assets;
    for (int i = 0; i < 5; ++i)
    {
        assets.push_back(MakeAsset("tree", 8, material));
        manager->AddBillboard(assets.back());
    }
    for (int i = 1; i < 4; ++i)
    {
        EXPECT_EQ(BatchOf(assets[i]), BatchOf(assets[0]));
    }
    ASSERT_NE(BatchOf(assets[4]), nullptr);
    EXPECT_NE(BatchOf(assets[4]), BatchOf(assets[0]));
    EXPECT_EQ(BatchOf(assets[0])->ImagesInUse(), 32);

    // Two of 20 images exceed 32 together; a material differing only in a per-billboard property
    // shares the key, one with another keyword does not.
    BillboardBatchManager other;
    // Each call makes a separate material object, so two assets can share a batch here only if the
    // key comes from the material's content and not from its identity.
    const int32_t a = MakeAsset("a", 20, MakeMaterial());
    Material* tinted = MakeMaterial();
    // The batch material carries properties of this name itself, one per slot, so a value set on
    // the source material must not split batches.
    tinted->SetColor(FastPropertyName("_TreeInfo1"), ColorRGBAf(7, 7, 7, 7));
    const int32_t b = MakeAsset("b", 2, tinted);
    const int32_t c = MakeAsset("c", 2, MakeMaterial("LEAVES_ON"));
    const int32_t d = MakeAsset("d", 20, MakeMaterial());
    for (int32_t asset : {a, b, c, d})
    {
        other.AddBillboard(asset);
    }
    EXPECT_EQ(other.FindEntry(a)->batch, other.FindEntry(b)->batch);
    EXPECT_NE(other.FindEntry(c)->batch, other.FindEntry(a)->batch);
    EXPECT_NE(other.FindEntry(d)->batch, other.FindEntry(a)->batch);
    // One batch holds a and b with 22 images, one holds c because of its keyword, and one holds d,
    // since 22 + 20 = 42 images would be too many.
    EXPECT_EQ(other.GetBatchCount(), 3u);
}

// Distinguishes two outcomes: an asset that cannot be batched still gets an entry, with no batch
// and no renderer material, while ID 0 gets no entry at all.
TEST_F(BillboardBatchTest, AssetsThatCannotBeBatchedStayOut)
{
    const int32_t tooMany = MakeAsset("Oak", 33, MakeMaterial());
    const std::string reports = CaptureReports([&] { manager->AddBillboard(tooMany); });
    EXPECT_NE(reports.find("Tree 'Oak' have too many billboard images (max 32)."), std::string::npos) << reports;

    const int32_t noImages = MakeAsset("bare", 0, MakeMaterial());
    const int32_t noMaterial = MakeAsset("plain", 4, nullptr);
    // Fewer rotated flags than images: refused on load, and never batched.
    const int32_t inconsistent = MakeAsset("odd", 4, MakeMaterial());
    const uint8_t rotated[2] = {0, 0};
    // The flags are cut down after the asset was made, which leaves four images with two flags.
    static_cast<BillboardAsset*>(FindLoadedObject(inconsistent))->SetRotated(rotated, 2);
    manager->AddBillboard(noImages);
    manager->AddBillboard(noMaterial);
    manager->AddBillboard(inconsistent);
    manager->AddBillboard(0);
    for (int32_t asset : {tooMany, noImages, noMaterial, inconsistent})
    {
        ASSERT_NE(manager->FindEntry(asset), nullptr);
        EXPECT_EQ(BatchOf(asset), nullptr);
        EXPECT_EQ(manager->GetRendererMaterial(asset), nullptr);
    }
    EXPECT_EQ(manager->FindEntry(0), nullptr);
    EXPECT_EQ(manager->GetBatchCount(), 0u);
}

// Entries count references: two adds need two removals before the batch goes.
TEST_F(BillboardBatchTest, LastReferenceDestroysTheBatchAndItsMaterials)
{
    const int32_t asset = MakeAsset("tree", 4, MakeMaterial());
    manager->AddBillboard(asset);
    manager->AddBillboard(asset);
    // IDs are kept instead of pointers, because the materials are destroyed below and a lookup by
    // ID can then show that they are gone.
    const int32_t rendererMaterial = manager->GetRendererMaterial(asset)->GetInstanceID();
    const int32_t treeMaterial = manager->GetTreeMaterial(asset)->GetInstanceID();
    EXPECT_NE(rendererMaterial, treeMaterial);

    manager->RemoveBillboard(asset);
    // One reference is left, so the batch and its materials must stay.
    EXPECT_EQ(manager->GetBatchCount(), 1u);
    EXPECT_NE(FindLoadedObject(rendererMaterial), nullptr);
    manager->RemoveBillboard(asset);
    EXPECT_EQ(manager->FindEntry(asset), nullptr);
    EXPECT_EQ(manager->GetBatchCount(), 0u);
    EXPECT_EQ(FindLoadedObject(rendererMaterial), nullptr);
    EXPECT_EQ(FindLoadedObject(treeMaterial), nullptr);
    // A removal without an entry has to be accepted quietly.
    manager->RemoveBillboard(asset);
}

// The images of all slots lie in one array, and each slot stores where its own begin. With 3, 5
// and 2 images the starts are 0, 3 and 3 + 5 = 8.
TEST_F(BillboardBatchTest, BatchMaterialCarriesEverySlotsAsset)
{
    Material* material = MakeMaterial();
    const int32_t first = MakeAsset("first", 3, material);
    const int32_t second = MakeAsset("second", 5, material);
    const int32_t third = MakeAsset("third", 2, material, true);
    for (int32_t asset : {first, second, third})
    {
        manager->AddBillboard(asset);
    }
    Material* batchMaterial = manager->GetRendererMaterial(third);
    ASSERT_NE(batchMaterial, nullptr);
    EXPECT_STREQ(batchMaterial->GetName(), "BillboardBatchManager Material");
    EXPECT_EQ(batchMaterial->GetHideFlags(), HideFlags(61));
    EXPECT_EQ(batchMaterial->GetShader(), shader);

    // Slot 2's images follow the eight of slots 0 and 1; its first image is rotated.
    const ColorRGBAf info = Property(*batchMaterial, "_TreeInfo2");
    // For slot 2 the first component is its image count. The second is that count divided by a
    // full turn, 2 / 6.283 or about 0.318, so that an angle in radians times this value gives a
    // position among the images. The third is the index of its first image.
    EXPECT_EQ(info.r, 2.0f);
    EXPECT_FLOAT_EQ(info.g, 1.0f / (6.2831855f / 2.0f));
    EXPECT_EQ(info.b, 8.0f);
    const ColorRGBAf size = Property(*batchMaterial, "_TreeSize2");
    EXPECT_EQ(size.r, 2.0f);
    EXPECT_EQ(size.g, 4.0f);
    EXPECT_EQ(size.b, 1.0f);
    const ColorRGBAf rotated = Property(*batchMaterial, "_ImageTexCoords8");
    EXPECT_EQ(rotated.r, 0.5f);
    EXPECT_EQ(rotated.g, 0.25f);
    // The rotated image comes out with its third and fourth components negative.
    EXPECT_EQ(rotated.b, -0.5f);
    EXPECT_EQ(rotated.a, -0.25f);
    // Image 9 is the second of slot 2 (8 + 1) and image 4 the second of slot 1 (3 + 1), so both
    // show the same value although they belong to different assets.
    EXPECT_EQ(Property(*batchMaterial, "_ImageTexCoords9").r, 1.0f);
    EXPECT_EQ(Property(*batchMaterial, "_ImageTexCoords4").r, 1.0f);
    EXPECT_EQ(Property(*batchMaterial, "_TreeInfo1").b, 3.0f);

    // A freed slot is taken again by the next asset, and the material is rebuilt without it.
    manager->RemoveBillboard(second);
    // One image goes where five were, so the images after this slot have to move.
    const int32_t fourth = MakeAsset("fourth", 1, material);
    manager->AddBillboard(fourth);
    EXPECT_EQ(BatchOf(fourth)->slots[1], manager->FindEntry(fourth));
    // Slot 2 keeps its number but its images now start at 3 + 1 = 4 instead of 8. The material is
    // fetched again, as the rebuild may have replaced the earlier one.
    EXPECT_EQ(Property(*manager->GetRendererMaterial(first), "_TreeInfo2").b, 4.0f);
}

// Instances gathered between BeginBatch and EndBatch are expanded to vertices and drawn together,
// whichever asset of the batch they show.
TEST_F(BillboardBatchTest, CollectedInstancesDrawAsOneChunk)
{
    // The writer is global state, so the one found here is put back at the end of the test.
    const BatchInstanceWriter previous = GetBatchInstanceWriter();
    SetBatchInstanceWriter(ExpandBillboardInstances);
    Material* material = MakeMaterial();
    const int32_t first = MakeAsset("first", 2, material);
    const int32_t second = MakeAsset("second", 2, material);
    const int32_t elsewhere = MakeAsset("elsewhere", 2, MakeMaterial("LEAVES_ON"));
    for (int32_t asset : {first, second, elsewhere})
    {
        manager->AddBillboard(asset);
    }
    const ShaderChannelBindings channels{};
    // The assets' own material does not open a batch; it takes the renderer material that the
    // manager built for the batch.
    EXPECT_FALSE(manager->BeginBatch(material, channels));
    ASSERT_TRUE(manager->BeginBatch(manager->GetRendererMaterial(first), channels));

    // The asset of another batch and the flat instance are left out.
    const float position[3] = {1, 2, 3};
    // Of these four, the second belongs to another batch and the third has a zero scale, which
    // leaves one instance of each asset in this batch.
    manager->AddInstance(second, position, 1, 1, 0.5f, 0);
    manager->AddInstance(elsewhere, position, 1, 1, 0, 0);
    manager->AddInstance(first, position, 0, 1, 0, 0);
    manager->AddInstance(first, position, 2, 3, 0, 0);
    manager->EndBatch();
    const std::vector<TestDynamicChunk>& chunks = device->GetDrawnChunks();
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].stride, kBillboardBatchVertexStride);
    // Two triangles remain: 2 * 3 = 6 vertices, with the second one's indices moved on by three.
    EXPECT_EQ(chunks[0].vertexCount, 6u);
    EXPECT_EQ(chunks[0].indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
    uint32_t colour = 0;
    // The colour follows three position floats, hence byte 12. Its top byte is the slot, and the
    // first vertex drawn belongs to the asset added first, which sits in slot 1.
    std::memcpy(&colour, chunks[0].vertices.data() + 12, 4);
    EXPECT_EQ(colour >> 24, 1u);

    SetBatchInstanceWriter(previous);
}

// An asset's mesh holds the outline in its first texture coordinates and the slot in the colour's
// alpha. Its positions stay at zero, so the place of a billboard has to come from elsewhere when
// the mesh is drawn.
TEST_F(BillboardBatchTest, AssetMeshCarriesItsSlotAndOutline)
{
    Material* material = MakeMaterial();
    const int32_t first = MakeAsset("first", 1, material);
    const int32_t second = MakeAsset("second", 1, material);
    const int32_t third = MakeAsset("third", 1, material);
    for (int32_t asset : {first, second, third})
    {
        manager->AddBillboard(asset);
    }
    Mesh* mesh = manager->GetMesh(third);
    ASSERT_NE(mesh, nullptr);
    // Sharing a batch does not mean sharing a mesh, since slot and outline differ by asset.
    EXPECT_NE(mesh, manager->GetMesh(first));
    EXPECT_EQ(mesh->GetHideFlags(), HideFlags(61));
    EXPECT_EQ(mesh->GetChannelMask(), 29u);
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kShaderChannelTexCoord1).dimension, 4);
    ASSERT_EQ(mesh->GetVertexCount(), 3u);

    std::vector<ColorRGBA32> colours(3);
    mesh->GetColors32(colours.data());
    std::vector<Vector3f> positions(3);
    mesh->ExtractPositions(positions.data());
    std::vector<float> outline(6);
    mesh->ExtractTexCoords(0, outline.data(), 2);
    // Filled with ones, so that the zeros expected below must have been read from the mesh.
    std::vector<float> second4(12, 1.0f);
    mesh->ExtractTexCoords(1, second4.data(), 4);
    for (int v = 0; v < 3; ++v)
    {
        // The third asset added sits in slot 2.
        EXPECT_EQ(colours[v].a, 2) << v;
        EXPECT_EQ(colours[v].r, 0) << v;
        EXPECT_EQ(positions[v], Vector3f(0, 0, 0)) << v;
    }
    EXPECT_EQ(outline, (std::vector<float>{0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(second4, std::vector<float>(12, 0.0f));
    ASSERT_EQ(mesh->GetIndexCount(), 3u);
    EXPECT_EQ(std::vector<uint16_t>(mesh->GetIndexData(), mesh->GetIndexData() + 3), (std::vector<uint16_t>{0, 1, 2}));

    manager->RemoveBillboard(third);
    EXPECT_EQ(manager->GetMesh(third), nullptr);
}

// Checks the three values the hook derives from the camera matrix. The third column is flattened
// to the ground plane and normalised to give the normal (x, 0, z), the tangent is (-z, 0, x), and
// the angle is that of the normal, counted from x towards z within one turn.
TEST_F(BillboardBatchTest, CameraHookPublishesTheCameraOrientation)
{
    struct Case
    {
        const char* name;
        Vector3f firstColumn;
        Vector3f thirdColumn;
        Vector3f tangent;
        Vector3f normal;
        float angle;
    };

    const float pi = 3.14159265f;
    // Take the tilted case: (0, 0.6, -0.8) flattens to (0, 0, -0.8) and normalises to (0, 0, -1).
    // That gives the tangent (1, 0, 0) and an angle of -0.5 pi, which wraps to 1.5 pi. Looking
    // straight up leaves nothing after flattening, so the first column becomes the tangent instead
    // and the normal follows from it.
    const Case cases[] = {
        {"looking along z", {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, 1}, 0.5f * pi},
        {"looking along x", {0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0.0f},
        {"tilted, along -z", {-1, 0, 0}, {0, 0.6f, -0.8f}, {1, 0, 0}, {0, 0, -1}, 1.5f * pi},
        {"straight up: the first column", {0, 0, 1}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f cameraToWorld;
        cameraToWorld.SetIdentity();
        for (int row = 0; row < 3; ++row)
        {
            cameraToWorld.Get(row, 0) = c.firstColumn[row];
            // The second column is left at zero, so the expected values rest on the first and
            // third columns alone.
            cameraToWorld.Get(row, 1) = 0.0f;
            cameraToWorld.Get(row, 2) = c.thirdColumn[row];
        }
        manager->PrepareForCamera(0xFFFFFFFFu, cameraToWorld);
        const MaterialPropertyBlock& block = manager->GetSharedProperties();
        const Vector4f* tangent = block.FindVector(FastPropertyName("_BillboardTangent"));
        const Vector4f* normal = block.FindVector(FastPropertyName("_BillboardNormal"));
        const float* angle = block.FindFloat(FastPropertyName("_CameraXZAngle"));
        // Asserted before use, because the checks below dereference all three pointers.
        ASSERT_TRUE(tangent != nullptr && normal != nullptr && angle != nullptr);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR((*tangent)[i], c.tangent[i], 1e-5f) << i;
            EXPECT_NEAR((*normal)[i], c.normal[i], 1e-5f) << i;
        }
        EXPECT_EQ(tangent->w, 0.0f);
        EXPECT_NEAR(*angle, c.angle, 1e-5f);
        EXPECT_NE(block.GetHash(), 0u);
    }
}

namespace
{
// Set by the test and read by ReadFaceCamera, which is passed as a function address and so cannot
// capture a local.
bool g_FaceCamera = false;

bool ReadFaceCamera()
{
    return g_FaceCamera;
}

// Reports that there is no camera and leaves both outputs untouched. The test calls
// PrepareForCamera itself with its own mask and matrix.
bool ReadNoCamera(Camera&, uint32_t&, Matrix4x4f&)
{
    return false;
}

Matrix4x4f Identity()
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    return matrix;
}
} // namespace

// The face-camera setting reaches the batch materials as a shader keyword, and a change takes
// effect at the next camera hook, not at once.
TEST_F(BillboardBatchTest, FaceCameraSettingRebuildsTheBatchMaterials)
{
    SetBillboardCameraSource(BillboardCameraSource{&ReadNoCamera, &ReadFaceCamera});
    Material* material = MakeMaterial();
    const int32_t first = MakeAsset("first", 2, material);
    const int32_t second = MakeAsset("second", 2, material);
    manager->AddBillboard(first);
    manager->AddBillboard(second);
    // Looks the material up on each call, since the hook may replace it and a pointer kept from
    // before would then dangle.
    const auto keywords = [&]
    {
        return std::string(manager->GetRendererMaterial(first)->GetShaderKeywordsString());
    };
    EXPECT_EQ(keywords().find("BILLBOARD_FACE_CAMERA_POS"), std::string::npos);

    // On first and then off again, so that removing the keyword is tested as well as adding it.
    for (bool face : {true, false})
    {
        SCOPED_TRACE(face);
        g_FaceCamera = face;
        manager->PrepareForCamera(1, Identity());
        EXPECT_EQ(keywords().find("BILLBOARD_FACE_CAMERA_POS") != std::string::npos, face) << keywords();
        EXPECT_EQ(manager->GetFaceCameraPosition(), face);
        // The rebuild must not separate assets that shared a batch.
        EXPECT_EQ(BatchOf(first), BatchOf(second));
    }
    // The camera source is global, so an empty one is set for the tests that follow.
    SetBillboardCameraSource(BillboardCameraSource{});
}

// One camera hook has to cope with three kinds of change at once. At the start the four assets
// fill all four slots of a single batch, with 10 + 10 + 2 + 2 = 24 images.
TEST_F(BillboardBatchTest, RefreshFollowsTheAssets)
{
    Material* material = MakeMaterial();
    const int32_t grows = MakeAsset("grows", 10, material);
    const int32_t stays = MakeAsset("stays", 10, material);
    const int32_t rekeyed = MakeAsset("rekeyed", 2, MakeMaterial());
    const int32_t goes = MakeAsset("goes", 2, material);
    for (int32_t asset : {grows, stays, rekeyed, goes})
    {
        manager->AddBillboard(asset);
    }
    ASSERT_EQ(BatchOf(grows), BatchOf(stays));
    ASSERT_EQ(BatchOf(rekeyed), BatchOf(stays));

    // 30 images no longer fit beside the others' 14; a keyword changes the key; a deleted asset
    // leaves its batch.
    auto* grown = static_cast<BillboardAsset*>(FindLoadedObject(grows));
    std::vector<Vector4f> rects(30, Vector4f(0, 0, 1, 1));
    std::vector<uint8_t> rotated(30, 0);
    grown->SetImageTexCoords(rects.data(), 30);
    // The flags have to grow with the rectangles; otherwise the asset would be inconsistent and
    // stay out of any batch.
    grown->SetRotated(rotated.data(), 30);
    // This asset was given a material of its own, so the keyword does not change the key of the
    // others.
    dynamic_cast<Material*>(
        FindLoadedObject(static_cast<BillboardAsset*>(FindLoadedObject(rekeyed))->GetMaterial().GetInstanceID()))
        ->EnableKeyword("LEAVES_ON");
    Object* gone = FindLoadedObject(goes);
    // Taken out of the fixture's list before the deletion, so that the list never holds a pointer
    // to a deleted object.
    objects.erase(std::find(objects.begin(), objects.end(), gone));
    DeleteObjectNow(gone);

    manager->PrepareForCamera(1, Identity());
    EXPECT_NE(BatchOf(grows), nullptr);
    EXPECT_NE(BatchOf(grows), BatchOf(stays));
    EXPECT_EQ(manager->FindEntry(grows)->imageTexCoords.size(), 30u);
    EXPECT_NE(BatchOf(rekeyed), nullptr);
    EXPECT_NE(BatchOf(rekeyed), BatchOf(stays));
    EXPECT_NE(BatchOf(rekeyed), BatchOf(grows));
    // The deleted asset was not removed from the manager, so its entry remains, without a batch.
    ASSERT_NE(manager->FindEntry(goes), nullptr);
    EXPECT_EQ(BatchOf(goes), nullptr);
    // The three batches hold one asset each: the grown one, the rekeyed one and the one that
    // stayed.
    EXPECT_EQ(manager->GetBatchCount(), 3u);
}

// Assets sharing a material are keyed once per camera, never from a key an earlier camera found.
TEST_F(BillboardBatchTest, EachCameraKeysTheSharedMaterialAfresh)
{
    Material* material = MakeMaterial();
    const int32_t first = MakeAsset("first", 2, material);
    const int32_t second = MakeAsset("second", 2, material);
    manager->AddBillboard(first);
    manager->AddBillboard(second);
    // The first camera gives the manager a chance to keep the material's key, which the second
    // camera must not reuse.
    manager->PrepareForCamera(1, Identity());
    ASSERT_NE(BatchOf(first), nullptr);
    // Copied out now, because the batch may no longer exist after the next hook.
    const uint32_t keyBefore = BatchOf(first)->key;

    material->EnableKeyword("LEAVES_ON");
    manager->PrepareForCamera(1, Identity());
    const uint32_t keyAfter = ComputeBillboardMaterialKey(material);
    ASSERT_NE(keyAfter, keyBefore);
    // Checking both assets matters: the second one could take its key from a lookup done for the
    // first.
    for (int32_t asset : {first, second})
    {
        ASSERT_NE(BatchOf(asset), nullptr);
        EXPECT_EQ(BatchOf(asset)->key, keyAfter);
    }
}

// A mesh the device may still be reading must not be rewritten. Drawing leaves a fence number on
// the entry, and the hook waits for that fence before it rebuilds the mesh.
TEST_F(BillboardBatchTest, GeometryChangeWaitsForTheDeviceBeforeTheMeshIsRebuilt)
{
    Material* material = MakeMaterial();
    const int32_t asset = MakeAsset("tree", 2, material);
    manager->AddBillboard(asset);
    const ShaderChannelBindings channels{};
    ASSERT_TRUE(manager->BeginBatch(manager->GetRendererMaterial(asset), channels));
    const float position[3] = {0, 0, 0};
    manager->AddInstance(asset, position, 1, 1, 0, 0);
    manager->AddInstance(asset, position, 1, 1, 0, 0);
    manager->EndBatch();
    const uint32_t fence = manager->FindEntry(asset)->fence;
    ASSERT_NE(fence, 0u);

    auto* tree = static_cast<BillboardAsset*>(FindLoadedObject(asset));
    const Vector2f quad[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    // Changes the asset only. The entry and its mesh keep the old triangle until a hook for a
    // matching layer runs.
    tree->SetOutline(quad, 4, indices, 6);
    const Mesh* before = manager->GetMesh(asset);
    // Empties the log, so that a wait found later must come from the hooks below.
    device->TakeCallLog();

    // A camera of layer 31 alone leaves the entry as it was.
    manager->PrepareForCamera(0x80000000u, Identity());
    EXPECT_EQ(manager->GetMesh(asset)->GetVertexCount(), 3u);
    EXPECT_EQ(manager->GetMesh(asset), before);

    manager->PrepareForCamera(1, Identity());
    const std::vector<std::string> log = device->TakeCallLog();
    // The wait has to name the fence the draw left behind, not just any fence.
    EXPECT_NE(std::find(log.begin(), log.end(), "WaitOnCPUFence " + std::to_string(fence)), log.end());
    EXPECT_EQ(manager->GetMesh(asset)->GetVertexCount(), 4u);
    EXPECT_EQ(manager->FindEntry(asset)->vertices.size(), 4u);
    // The rebuilt mesh has not been drawn yet, so there is nothing to wait for.
    EXPECT_EQ(manager->FindEntry(asset)->fence, 0u);
}
