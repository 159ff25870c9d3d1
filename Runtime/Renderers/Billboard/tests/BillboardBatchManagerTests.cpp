#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Renderers/Billboard/BillboardAsset.h"
#include "Runtime/Renderers/Billboard/BillboardBatchManager.h"
#include "Runtime/Renderers/Mesh/tests/MeshDeviceTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr const char kBillboardTestShader[] = "Shader \"Test/Billboard\" {\n"
                                              "Properties {\n"
                                              "  _Tint (\"Tint\", Color) = (1, 1, 1, 1)\n"
                                              "}\n"
                                              "SubShader { Pass { } }\n"
                                              "}\n";

// A recording device, one shader and the materials and assets a test makes, deleted with the fixture.
class BillboardBatchTest : public MeshDeviceTest
{
public:
    BillboardBatchTest()
        : shader(static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemBaseObject)))
    {
        shader->Parse(kBillboardTestShader, std::strlen(kBillboardTestShader));
    }

    ~BillboardBatchTest() override
    {
        manager.reset();
        for (Object* object : objects)
        {
            DeleteObjectNow(object);
        }
        DeleteObjectNow(shader);
    }

    Material* MakeMaterial(const char* keyword = nullptr)
    {
        Material* material = Material::CreateWithShader(shader, 0);
        if (keyword != nullptr)
        {
            material->EnableKeyword(keyword);
        }
        objects.push_back(material);
        return material;
    }

    // An asset of `images` images (image i has rectangle (i, 0, 1, 1)) with a triangle outline.
    int32_t MakeAsset(const char* name, int32_t images, Material* material, bool rotatedFirst = false)
    {
        auto* asset = static_cast<BillboardAsset*>(CreateObjectByClassID(BillboardAsset::kClassID, 0, kMemDefault));
        asset->SetName(name);
        asset->SetSize(2, 1, 4);
        std::vector<Vector4f> rects;
        std::vector<uint8_t> rotated(size_t(images), 0);
        for (int32_t i = 0; i < images; ++i)
        {
            rects.push_back(Vector4f(float(i), 0, 1, 1));
        }
        if (rotatedFirst && images > 0)
        {
            rects[0] = Vector4f(0.5f, 0.25f, 0.5f, 0.25f);
            rotated[0] = 1;
        }
        asset->SetImageTexCoords(rects.data(), images);
        asset->SetRotated(rotated.data(), images);
        const Vector2f outline[3] = {{0, 0}, {1, 0}, {0, 1}};
        const uint16_t indices[3] = {0, 1, 2};
        asset->SetOutline(outline, 3, indices, 3);
        asset->SetMaterial(PPtr<Material>(material != nullptr ? material->GetInstanceID() : 0));
        objects.push_back(asset);
        return asset->GetInstanceID();
    }

    const BillboardBatchManager::Batch* BatchOf(int32_t asset) const
    {
        const BillboardBatchManager::Entry* entry = manager->FindEntry(asset);
        return entry != nullptr ? entry->batch : nullptr;
    }

    Shader* shader;
    std::vector<Object*> objects;
    std::unique_ptr<BillboardBatchManager> manager = std::make_unique<BillboardBatchManager>();
};

ColorRGBAf Property(Material& material, const std::string& name)
{
    return material.GetColor(FastPropertyName(name.c_str()));
}
} // namespace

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
    const int32_t a = MakeAsset("a", 20, MakeMaterial());
    Material* tinted = MakeMaterial();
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
    EXPECT_EQ(other.GetBatchCount(), 3u);
}

TEST_F(BillboardBatchTest, AssetsThatCannotBeBatchedStayOut)
{
    const int32_t tooMany = MakeAsset("Oak", 33, MakeMaterial());
    const std::string reports = CaptureReports([&] { manager->AddBillboard(tooMany); });
    EXPECT_NE(reports.find("Tree 'Oak' have too many billboard images (max 32)."), std::string::npos) << reports;

    const int32_t noImages = MakeAsset("bare", 0, MakeMaterial());
    const int32_t noMaterial = MakeAsset("plain", 4, nullptr);
    manager->AddBillboard(noImages);
    manager->AddBillboard(noMaterial);
    manager->AddBillboard(0);
    for (int32_t asset : {tooMany, noImages, noMaterial})
    {
        ASSERT_NE(manager->FindEntry(asset), nullptr);
        EXPECT_EQ(BatchOf(asset), nullptr);
        EXPECT_EQ(manager->GetRendererMaterial(asset), nullptr);
    }
    EXPECT_EQ(manager->FindEntry(0), nullptr);
    EXPECT_EQ(manager->GetBatchCount(), 0u);
}

TEST_F(BillboardBatchTest, LastReferenceDestroysTheBatchAndItsMaterials)
{
    const int32_t asset = MakeAsset("tree", 4, MakeMaterial());
    manager->AddBillboard(asset);
    manager->AddBillboard(asset);
    const int32_t rendererMaterial = manager->GetRendererMaterial(asset)->GetInstanceID();
    const int32_t treeMaterial = manager->GetTreeMaterial(asset)->GetInstanceID();
    EXPECT_NE(rendererMaterial, treeMaterial);

    manager->RemoveBillboard(asset);
    EXPECT_EQ(manager->GetBatchCount(), 1u);
    EXPECT_NE(FindLoadedObject(rendererMaterial), nullptr);
    manager->RemoveBillboard(asset);
    EXPECT_EQ(manager->FindEntry(asset), nullptr);
    EXPECT_EQ(manager->GetBatchCount(), 0u);
    EXPECT_EQ(FindLoadedObject(rendererMaterial), nullptr);
    EXPECT_EQ(FindLoadedObject(treeMaterial), nullptr);
    manager->RemoveBillboard(asset);
}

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
    EXPECT_EQ(rotated.b, -0.5f);
    EXPECT_EQ(rotated.a, -0.25f);
    EXPECT_EQ(Property(*batchMaterial, "_ImageTexCoords9").r, 1.0f);
    EXPECT_EQ(Property(*batchMaterial, "_ImageTexCoords4").r, 1.0f);
    EXPECT_EQ(Property(*batchMaterial, "_TreeInfo1").b, 3.0f);

    // A freed slot is taken again by the next asset, and the material is rebuilt without it.
    manager->RemoveBillboard(second);
    const int32_t fourth = MakeAsset("fourth", 1, material);
    manager->AddBillboard(fourth);
    EXPECT_EQ(BatchOf(fourth)->slots[1], manager->FindEntry(fourth));
    EXPECT_EQ(Property(*manager->GetRendererMaterial(first), "_TreeInfo2").b, 4.0f);
}

TEST_F(BillboardBatchTest, CollectedInstancesDrawAsOneChunk)
{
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
    EXPECT_FALSE(manager->BeginBatch(material, channels));
    ASSERT_TRUE(manager->BeginBatch(manager->GetRendererMaterial(first), channels));

    // The asset of another batch and the flat instance are left out.
    const float position[3] = {1, 2, 3};
    manager->AddInstance(second, position, 1, 1, 0.5f, 0);
    manager->AddInstance(elsewhere, position, 1, 1, 0, 0);
    manager->AddInstance(first, position, 0, 1, 0, 0);
    manager->AddInstance(first, position, 2, 3, 0, 0);
    manager->EndBatch();
    const std::vector<TestDynamicChunk>& chunks = device->GetDrawnChunks();
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].stride, kBillboardBatchVertexStride);
    EXPECT_EQ(chunks[0].vertexCount, 6u);
    EXPECT_EQ(chunks[0].indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
    uint32_t colour = 0;
    std::memcpy(&colour, chunks[0].vertices.data() + 12, 4);
    EXPECT_EQ(colour >> 24, 1u);

    SetBatchInstanceWriter(previous);
}
