#include "tools/databuilder/ProceduralAssetBuilder.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"

#include <string>
#include <vector>

ProceduralAssets MakeProceduralAssets(const ProceduralAssetDescription& description)
{
    ProceduralAssets assets;
    assets.material.reset(CreateObjectByClassID(ProceduralMaterial::kClassID, 0, kMemBaseObject));
    assets.texture.reset(CreateObjectByClassID(ProceduralTexture::kClassID, 0, kMemTexture));
    auto& material = static_cast<ProceduralMaterial&>(*assets.material);
    auto& texture = static_cast<ProceduralTexture&>(*assets.texture);
    material.SetName(description.name);
    material.SetPrototypeName(description.name);
    material.SetLoadingBehavior(description.loadingBehavior);
    if (description.readable)
    {
        material.SetFlag(ProceduralMaterial::kReadable);
    }
    material.GetTextureRefs().push_back(PPtr<ProceduralTexture>(texture.GetInstanceID()));
    SubstanceInput seed;
    seed.name = "$randomseed";
    seed.label = "Random Seed";
    seed.internalType = 4;
    material.GetInputs().push_back(seed);

    texture.SetName((std::string(description.name) + "_Diffuse").c_str());
    texture.SetSubstanceMaterialID(material.GetInstanceID());
    texture.SetFormat(description.bakedSide > 0 ? 1 : 0);
    if (description.bakedSide > 0)
    {
        const int32_t side = description.bakedSide;
        std::vector<uint8_t> pixels(GetMipLevelsSize(side, side, TextureFormat::RGBA32, 1));
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            pixels[i] = uint8_t(i % 4 == 3 ? 0xFF : i * 29);
        }
        texture.SetBakedData(std::move(pixels), TextureParameters{side, side, 1, int32_t(TextureFormat::RGBA32)});
    }
    return assets;
}
