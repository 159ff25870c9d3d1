/*
 * Builds a noise package, a material and a texture as three objects tied to one another by
 * instance ID. All three are created before the first link between material and texture is set,
 * since each names the other. The package's graph and the material describe the same two inputs
 * and one output twice over, so names, input order, default size and output UID must agree on both
 * sides. Baked pixels are added only when a side above 0 is asked for.
 */
#include "tools/databuilder/ProceduralAssetBuilder.h"

#include "Platform/Procedural/ProceduralKit.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstanceArchive.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A graph of the material's name: value noise of 8 cells a side, seeded by "$randomseed", 64x64
// unless "$outputsize" says otherwise.
std::vector<uint8_t> NoisePackage(const char* name)
{
    ProceduralPackageGraph graph;
    graph.name = name;
    ProceduralPackageInput seed;
    seed.uid = 1;
    seed.type = 4;
    seed.name = "$randomseed";
    ProceduralPackageInput size;
    size.uid = 2;
    size.type = 8;
    size.name = "$outputsize";
    // The size is given as powers of two: 6 stands for 2^6 = 64 texels. The integers' bytes are
    // copied into the value unchanged.
    const int32_t log2[4] = {6, 6, 0, 0};
    std::memcpy(size.value, log2, sizeof(log2));
    // Position matters: seed is input 0 and size input 1, and the material's inputs refer to them
    // by these numbers.
    graph.inputs = {seed, size};
    ProceduralPackageNode noise;
    noise.kind = kProceduralNoise;
    noise.params[0] = 8.0f;
    graph.nodes = {noise};
    graph.outputs = {{kProceduralAssetOutputUID, 0, kSubstanceFormatRGBA32}};
    return WriteProceduralPackage({graph});
}
} // namespace

ProceduralAssets MakeProceduralAssets(const ProceduralAssetDescription& description)
{
    ProceduralAssets assets;
    assets.package.reset(CreateObjectByClassID(SubstanceArchive::kClassID, 0, kMemBaseObject));
    auto& package = static_cast<SubstanceArchive&>(*assets.package);
    package.SetName(description.name);
    package.SetPackageData(NoisePackage(description.name));
    assets.material.reset(CreateObjectByClassID(ProceduralMaterial::kClassID, 0, kMemBaseObject));
    assets.texture.reset(CreateObjectByClassID(ProceduralTexture::kClassID, 0, kMemTexture));
    auto& material = static_cast<ProceduralMaterial&>(*assets.material);
    auto& texture = static_cast<ProceduralTexture&>(*assets.texture);
    material.SetName(description.name);
    material.SetPackageID(package.GetInstanceID());
    // The same string names the graph inside the package, so the two must stay equal.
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
    seed.internalIndex = 0;
    seed.alteredTexturesUID = {kProceduralAssetOutputUID};
    SubstanceInput size;
    size.name = "$outputsize";
    size.label = "Output Size";
    size.internalType = 8;
    size.internalIndex = 1;
    // The same default of 6 as in the package, but written here as floats.
    size.value.scalar[0] = size.value.scalar[1] = 6.0f;
    size.alteredTexturesUID = {kProceduralAssetOutputUID};
    material.GetInputs() = {seed, size};

    texture.SetName((std::string(description.name) + "_Diffuse").c_str());
    texture.SetSubstanceMaterialID(material.GetInstanceID());
    // The output's UID goes in the upper 32 bits. The widening must come before the shift, because
    // shifting a 32-bit value by 32 is undefined.
    texture.SetSubstanceTextureUID(uint64_t(kProceduralAssetOutputUID) << 32);
    texture.SetFormat(description.bakedSide > 0 ? 1 : 0);
    if (description.bakedSide > 0)
    {
        const int32_t side = description.bakedSide;
        std::vector<uint8_t> pixels(GetMipLevelsSize(side, side, TextureFormat::RGBA32, 1));
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            // Every fourth byte is alpha and stays opaque; the others step by 29 and wrap at 256,
            // so byte 9 holds 261 - 256 = 5. The pattern is the same on every run.
            pixels[i] = uint8_t(i % 4 == 3 ? 0xFF : i * 29);
        }
        texture.SetBakedData(std::move(pixels), TextureParameters{side, side, 1, int32_t(TextureFormat::RGBA32)});
    }
    return assets;
}
