/*
 * Builds a procedural material, texture and package into a shared assets file in memory, reads
 * each object back in two ways and checks that names, inputs, baked data and package bytes
 * survive. The package bytes read back then run through the linker and engine of the procedural
 * kit, so they must still work and not merely match. The output to render is picked by the texture
 * read back, which ties the two stored objects together. Renders at two seeds must differ, which
 * shows that the seed reaches the engine.
 */
#include "Platform/Procedural/ProceduralKit.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstanceArchive.h"
#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/ProceduralAssetBuilder.h"
#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
void* RenderMalloc(size_t bytes, size_t)
{
    return std::malloc(bytes);
}

// Must stay on the same heap as RenderMalloc, since the engine is given the two as a pair.
void RenderFree(void* block)
{
    std::free(block);
}

// Level 0 of one output of the package's bytes at a seed, through our engine and linker.
std::vector<uint8_t> RenderOutput(const std::vector<uint8_t>& package, uint32_t uid, int32_t seed)
{
    // If linking, creating the handle or fetching the output fails, the result stays empty and the
    // caller's size check reports it.
    const SubstanceKit& kit = GetProceduralKit();
    SubstanceLinkerContext* linker = nullptr;
    SubstanceLinkerHandle* link = nullptr;
    SubstanceContext* context = nullptr;
    SubstanceHandle* handle = nullptr;
    const void* linked = nullptr;
    size_t size = 0;
    std::vector<uint8_t> pixels;
    kit.linkerContextInit(&linker, kSubstanceLinkerVersion, kSubstanceLinkerTarget);
    kit.linkerHandleInit(&link, linker);
    kit.contextInit(&context, nullptr, kSubstanceEngineVersion, 0);
    // Set before handleInit so that the engine allocates through std::malloc; the std::free of the
    // record's pixels below depends on it.
    kit.contextSetCallback(context, kSubstanceCallbackMalloc, reinterpret_cast<void*>(&RenderMalloc));
    kit.contextSetCallback(context, kSubstanceCallbackFree, reinterpret_cast<void*>(&RenderFree));
    // The chain stops at the first failure: linkerLink needs the pushed package and handleInit
    // needs the linked bytes.
    if (kit.linkerPushPackage(link, package.data(), package.size()) == kSubstanceOK &&
        kit.linkerLink(link, &linked, &size) == kSubstanceOK &&
        kit.handleInit(&handle, context, linked, size, nullptr) == kSubstanceOK)
    {
        // The seed is the first of four integers and the rest stay 0. It is pushed before the
        // outputs and the start, so the render sees it.
        const int32_t values[4] = {seed, 0, 0, 0};
        kit.handlePushSetInput(handle, 0, 0, 4, values, 0);
        kit.handlePushOutputs(handle, kSubstancePushOutputsByUID, &uid, 1, 0);
        kit.handleStart(handle, 0);
        SubstanceOutputRecord record{};
        if (kit.handleGetOutputs(handle, kSubstancePushOutputsByUID, uid, 1, &record) == kSubstanceOK)
        {
            const auto* bytes = static_cast<const uint8_t*>(record.pixels);
            // Four bytes a pixel, widened to size_t before multiplying: 64 x 64 gives 16384 bytes.
            // They are copied before the block is freed.
            pixels.assign(bytes, bytes + size_t(record.width) * record.height * 4);
            std::free(record.pixels);
        }
        kit.handleRelease(handle);
    }
    // The handle is already gone here. The link is released after it because the handle was made
    // from the link's bytes.
    kit.contextRelease(context);
    kit.linkerHandleRelease(link);
    kit.linkerContextRelease(linker);
    return pixels;
}

TEST(ProceduralAssetBuilder, MaterialsAndTexturesWithAndWithoutBakedDataReadBack)
{
    // Side 0 makes a texture without baked data and side 8 one with it.
    for (int32_t side : {0, 8})
    {
        SCOPED_TRACE(side);
        ProceduralAssets assets = MakeProceduralAssets({"Rock", 3, true, side});
        FirstScene scene;
        // The ids 2, 3 and 4 are the keys of the lookups below. The scene takes raw pointers, so
        // the assets must outlive the build.
        scene.sharedAssets.push_back(StoredObject{2, assets.material.get(), 0});
        scene.sharedAssets.push_back(StoredObject{3, assets.texture.get(), 0});
        scene.sharedAssets.push_back(StoredObject{4, assets.package.get(), 0});
        std::vector<uint8_t> file;
        ASSERT_TRUE(BuildFirstSharedAssets(file, scene));
        SerializedFilePtr opened = OpenBytes(file);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->GetClassID(2), ProceduralMaterial::kClassID);
        EXPECT_EQ(opened->GetClassID(3), ProceduralTexture::kClassID);
        EXPECT_EQ(opened->GetClassID(4), SubstanceArchive::kClassID);
        std::vector<uint8_t> materialBytes;
        std::vector<uint8_t> textureBytes;
        std::vector<uint8_t> packageBytes;
        ASSERT_TRUE(opened->ReadObjectBytes(2, materialBytes));
        ASSERT_TRUE(opened->ReadObjectBytes(3, textureBytes));
        ASSERT_TRUE(opened->ReadObjectBytes(4, packageBytes));
        // The same stored bytes are read by both paths, and both must give the same values.
        for (ReadKind kind : {ReadKind::kBinary, ReadKind::kTypeTreeChecked})
        {
            BuiltObject material(CreateObjectByClassID(ProceduralMaterial::kClassID, 0, kMemBaseObject));
            ReadStored(*material, materialBytes, opened->GetTypeTreeOfObject(2), kind);
            const auto& readMaterial = static_cast<const ProceduralMaterial&>(*material);
            EXPECT_STREQ(readMaterial.GetName(), "Rock");
            EXPECT_EQ(readMaterial.GetLoadingBehavior(), 3);
            EXPECT_EQ(readMaterial.GetFlags(), ProceduralMaterial::kReadable);
            ASSERT_EQ(readMaterial.GetInputs().size(), 2u);
            EXPECT_EQ(readMaterial.GetInputs()[0].name, EngineString("$randomseed"));
            EXPECT_EQ(readMaterial.GetInputs()[1].name, EngineString("$outputsize"));
            EXPECT_EQ(readMaterial.GetTextureRefs().size(), 1u);

            BuiltObject texture(CreateObjectByClassID(ProceduralTexture::kClassID, 0, kMemTexture));
            ReadStored(*texture, textureBytes, opened->GetTypeTreeOfObject(3), kind);
            const auto& readTexture = static_cast<const ProceduralTexture&>(*texture);
            EXPECT_STREQ(readTexture.GetName(), "Rock_Diffuse");
            EXPECT_EQ(readTexture.HasBakedData(), side > 0);
            EXPECT_EQ(readTexture.GetBakedData(),
                      static_cast<const ProceduralTexture&>(*assets.texture).GetBakedData());

            // The package read back renders the texture's output, and its seed shows.
            BuiltObject package(CreateObjectByClassID(SubstanceArchive::kClassID, 0, kMemBaseObject));
            ReadStored(*package, packageBytes, opened->GetTypeTreeOfObject(4), kind);
            const auto& readPackage = static_cast<const SubstanceArchive&>(*package);
            EXPECT_STREQ(readPackage.GetName(), "Rock");
            EXPECT_EQ(readPackage.GetPackageData(),
                      static_cast<const SubstanceArchive&>(*assets.package).GetPackageData());
            // The output's id is the upper half of the 64-bit value: 0x0000000500000007 would give
            // 5.
            const auto output = uint32_t(readTexture.GetSubstanceTextureUID() >> 32);
            const std::vector<uint8_t> first = RenderOutput(readPackage.GetPackageData(), output, 1);
            // Checked before the comparison, because an empty first render would also differ from
            // a good second one.
            EXPECT_EQ(first.size(), 64u * 64u * 4u);
            EXPECT_NE(first, RenderOutput(readPackage.GetPackageData(), output, 2));
        }
    }
}
} // namespace
