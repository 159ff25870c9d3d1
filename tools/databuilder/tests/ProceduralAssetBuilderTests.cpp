#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/ProceduralAssetBuilder.h"
#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST(ProceduralAssetBuilder, MaterialsAndTexturesWithAndWithoutBakedDataReadBack)
{
    for (int32_t side : {0, 8})
    {
        SCOPED_TRACE(side);
        ProceduralAssets assets = MakeProceduralAssets({"Rock", 3, true, side});
        FirstScene scene;
        scene.sharedAssets.push_back(StoredObject{2, assets.material.get(), 0});
        scene.sharedAssets.push_back(StoredObject{3, assets.texture.get(), 0});
        std::vector<uint8_t> file;
        ASSERT_TRUE(BuildFirstSharedAssets(file, scene));
        SerializedFilePtr opened = OpenBytes(file);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->GetClassID(2), ProceduralMaterial::kClassID);
        EXPECT_EQ(opened->GetClassID(3), ProceduralTexture::kClassID);
        std::vector<uint8_t> materialBytes;
        std::vector<uint8_t> textureBytes;
        ASSERT_TRUE(opened->ReadObjectBytes(2, materialBytes));
        ASSERT_TRUE(opened->ReadObjectBytes(3, textureBytes));
        for (ReadKind kind : {ReadKind::kBinary, ReadKind::kTypeTreeChecked})
        {
            BuiltObject material(CreateObjectByClassID(ProceduralMaterial::kClassID, 0, kMemBaseObject));
            ReadStored(*material, materialBytes, opened->GetTypeTreeOfObject(2), kind);
            const auto& readMaterial = static_cast<const ProceduralMaterial&>(*material);
            EXPECT_STREQ(readMaterial.GetName(), "Rock");
            EXPECT_EQ(readMaterial.GetLoadingBehavior(), 3);
            EXPECT_EQ(readMaterial.GetFlags(), ProceduralMaterial::kReadable);
            ASSERT_EQ(readMaterial.GetInputs().size(), 1u);
            EXPECT_EQ(readMaterial.GetInputs()[0].name, EngineString("$randomseed"));
            EXPECT_EQ(readMaterial.GetTextureRefs().size(), 1u);

            BuiltObject texture(CreateObjectByClassID(ProceduralTexture::kClassID, 0, kMemTexture));
            ReadStored(*texture, textureBytes, opened->GetTypeTreeOfObject(3), kind);
            const auto& readTexture = static_cast<const ProceduralTexture&>(*texture);
            EXPECT_STREQ(readTexture.GetName(), "Rock_Diffuse");
            EXPECT_EQ(readTexture.HasBakedData(), side > 0);
            EXPECT_EQ(readTexture.GetBakedData(),
                      static_cast<const ProceduralTexture&>(*assets.texture).GetBakedData());
        }
    }
}
} // namespace
