/*
 * Sets up a shader, materials and billboard assets with known contents for tests of the batch
 * manager. The make functions build on one another: a material uses the shader parsed in the
 * constructor, and an asset can refer to a material. Assets are handed out as instance IDs, the
 * key by which BatchOf finds the manager's entry and its batch. Materials and assets gather in one
 * vector, which the destructor walks.
 */
#pragma once

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Renderers/Billboard/BillboardAsset.h"
#include "Runtime/Renderers/Billboard/BillboardBatchManager.h"
#include "Runtime/Renderers/Mesh/tests/MeshDeviceTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <cstring>
#include <memory>
#include <vector>

inline constexpr const char kBillboardTestShader[] = "Shader \"Test/Billboard\" {\n"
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
        // Members are destroyed only after this body has run, so without the explicit reset the
        // manager would outlive the objects deleted below.
        manager.reset();
        for (Object* object : objects)
        {
            DeleteObjectNow(object);
        }
        // Goes last because the materials in the vector were created with this shader.
        DeleteObjectNow(shader);
    }

    // The fixture keeps ownership, so a test must not delete the returned material itself.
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
        const Vector2f outline[3] = {{0, 0}, {1, 0}, {0, 1}};
        const uint16_t indices[3] = {0, 1, 2};
        return MakeAssetWithOutline(name, images, material, rotatedFirst, outline, 3, indices, 3);
    }

    int32_t MakeAssetWithOutline(const char* name, int32_t images, Material* material, bool rotatedFirst,
                                 const Vector2f* outline, int32_t vertexCount, const uint16_t* indices,
                                 int32_t indexCount)
    {
        auto* asset = static_cast<BillboardAsset*>(CreateObjectByClassID(BillboardAsset::kClassID, 0, kMemDefault));
        asset->SetName(name);
        asset->SetSize(2, 1, 4);
        std::vector<Vector4f> rects;
        std::vector<uint8_t> rotated(size_t(images), 0);
        for (int32_t i = 0; i < images; ++i)
        {
            // The x value equals the image index, which makes each rectangle distinct.
            rects.push_back(Vector4f(float(i), 0, 1, 1));
        }
        if (rotatedFirst && images > 0)
        {
            // With 3 images the rectangles become (0.5, 0.25, 0.5, 0.25), (1, 0, 1, 1) and (2, 0,
            // 1, 1), and the flags 1, 0, 0. The count check above keeps index 0 valid, as both
            // vectors are empty for zero images.
            rects[0] = Vector4f(0.5f, 0.25f, 0.5f, 0.25f);
            rotated[0] = 1;
        }
        asset->SetImageTexCoords(rects.data(), images);
        asset->SetRotated(rotated.data(), images);
        asset->SetOutline(outline, vertexCount, indices, indexCount);
        asset->SetMaterial(PPtr<Material>(material != nullptr ? material->GetInstanceID() : 0));
        objects.push_back(asset);
        return asset->GetInstanceID();
    }

    // Null means either that the manager has no entry for the asset or that its entry has no
    // batch; a test that must tell them apart has to call FindEntry.
    const BillboardBatchManager::Batch* BatchOf(int32_t asset) const
    {
        const BillboardBatchManager::Entry* entry = manager->FindEntry(asset);
        return entry != nullptr ? entry->batch : nullptr;
    }

    Shader* shader;
    std::vector<Object*> objects;
    std::unique_ptr<BillboardBatchManager> manager = std::make_unique<BillboardBatchManager>();
};
