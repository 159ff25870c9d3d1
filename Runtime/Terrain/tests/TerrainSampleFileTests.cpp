// The recipe's patch data, and the data builder's terrain sample as written: its stored terrain data
// reads back as the sample's recipe makes it. The sample test needs the folder the command wrote
// (VORLA_TERRAIN_SAMPLE_FOLDER); without it it is skipped. With its textures read too, the sample
// builds its base map.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Physics3D/Kit/VorlaPhys.h"
#include "Runtime/Physics3D/PhysicsModule.h"
#include "Runtime/Physics3D/tests/PhysicsTestSupport.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedReference.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "tools/databuilder/TerrainSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The sizes are compared first because std::equal reads as many elements from b as a has. The two
// containers may be of different types.
template <class A, class B>
bool SameElements(const A& a, const B& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Lets a unique_ptr own terrain data that has to be destroyed through DeleteObjectNow and not with
// delete. The pointer does not call it when it is null.
struct DeleteData
{
    void operator()(TerrainData* data) const { DeleteObjectNow(data); }
};

using DataPtr = std::unique_ptr<TerrainData, DeleteData>;

// References read as the local ids of the file's own objects.
class LocalIDTranslator final : public SerializedReferenceTranslator
{
public:
    // Installs itself as the current translator for as long as it lives and keeps the one it
    // replaced. Reads that depend on it belong inside its scope.
    LocalIDTranslator()
        : m_Previous(SetSerializedReferenceTranslator(this))
    {
    }

    // Puts the earlier translator back, so nested translators have to end in the reverse order of
    // their creation, as locals do.
    ~LocalIDTranslator() override { SetSerializedReferenceTranslator(m_Previous); }

    void InstanceIDToSerializedReference(int32_t instanceID, int32_t& fileID, int64_t& pathID) override
    {
        fileID = 0;
        pathID = instanceID;
    }

    int32_t SerializedReferenceToInstanceID(int32_t fileID, int64_t pathID) override
    {
        // File 0 is the file being read. Its path id becomes the instance ID unchanged, so an ID
        // read this way can be passed straight back to the file, as the test does with GetClassID.
        // A reference into another file becomes -1.
        return fileID == 0 ? int32_t(pathID) : -1;
    }

private:
    SerializedReferenceTranslator* m_Previous;
};

// References into the first external file become their path ids; all others -1.
class FirstExternalTranslator final : public SerializedReferenceTranslator
{
public:
    FirstExternalTranslator()
        : m_Previous(SetSerializedReferenceTranslator(this))
    {
    }

    ~FirstExternalTranslator() override { SetSerializedReferenceTranslator(m_Previous); }

    void InstanceIDToSerializedReference(int32_t instanceID, int32_t& fileID, int64_t& pathID) override
    {
        fileID = 1;
        pathID = instanceID;
    }

    int32_t SerializedReferenceToInstanceID(int32_t fileID, int64_t pathID) override
    {
        // The counterpart for a scene that refers to its shared assets: path 7 in external file 1
        // becomes 7, while path 7 in the scene's own file becomes -1.
        return fileID == 1 ? int32_t(pathID) : -1;
    }

private:
    SerializedReferenceTranslator* m_Previous;
};

// The physics manager and module in place, so that the heightmap can build its physics field.
class TerrainSampleFile : public PhysicsSceneTest
{
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        // Comes after the base class's SetUp, and TearDown undoes the two in the reverse order.
        CreatePhysicsModule();
    }

    void TearDown() override
    {
        DestroyPhysicsModule();
        PhysicsSceneTest::TearDown();
    }
};
} // namespace

TEST(TerrainRecipe, SamplesPatchBoundsAndErrors)
{
    // A ramp along x: every patch's surface is exact, so only rounding separates it from the samples.
    TerrainRecipe ramp;
    // Two levels give 4 x 4 patches of 16 steps a side, so 64 steps and 65 samples along each
    // axis.
    ramp.levels = 2;
    ramp.scale = Vector3f(1.0f, 100.0f, 1.0f);
    ramp.height = [](float u, float)
    {
        return u;
    };
    DataPtr data(MakeTerrainData(ramp));
    const Heightmap& map = data->GetHeightmap();
    ASSERT_EQ(map.m_Width, 65);
    ASSERT_EQ(map.m_Heights.size(), 65u * 65u);
    // The x index is multiplied by the width, so this is x = 64, z = 3. There u is 1, which is
    // stored as 32766; at x = 32 it is half of that.
    EXPECT_EQ(map.m_Heights[64 * 65 + 3], 32766);
    EXPECT_EQ(map.m_Heights[32 * 65 + 3], 16383);
    // One error for each patch of every level: 16 + 4 + 1 = 21. The heights below hold a lowest
    // and a highest value for each, 42 in all.
    ASSERT_EQ(map.m_PrecomputedError.size(), 21u);
    ASSERT_EQ(map.m_MinMaxPatchHeights.size(), 42u);
    // Level 0, patch (3, 0): samples 48 to 64 along x.
    EXPECT_NEAR(map.m_MinMaxPatchHeights[2 * 3], 0.75f, 1e-4f);
    // Patch p keeps its lowest height at 2 * p and its highest at 2 * p + 1, as fractions of the
    // vertical scale. The low end, 0.75 * 32766 = 24574.5, is not a whole raw value, which is why
    // its check allows more slack.
    EXPECT_NEAR(map.m_MinMaxPatchHeights[2 * 3 + 1], 1.0f, 1e-6f);
    // The top patch spans everything.
    EXPECT_EQ(map.m_MinMaxPatchHeights[2 * 20], 0.0f);
    // The top patch comes last, at index 16 + 4 = 20.
    EXPECT_EQ(map.m_MinMaxPatchHeights[2 * 20 + 1], 1.0f);
    for (float error : map.m_PrecomputedError)
    {
        // Errors are in world units, unlike the heights above. The limit is one raw height step at
        // a scale of 100, about 0.003 units.
        EXPECT_LT(error, 100.0f / 32766.0f);
    }

    // A single spike between vertices of level 1: missed by the level-1 patch's surface only.
    TerrainRecipe spike = ramp;
    // The copy keeps the ramp's two levels and its scale of 100, and changes the surface only.
    spike.height = [](float u, float v)
    {
        // The exact comparison works because 1/64 is a power of two and has an exact float value.
        // Only sample (1, 1) is raised.
        return u == 1.0f / 64.0f && v == 1.0f / 64.0f ? 0.5f : 0.0f;
    };
    // Deletes the ramp's data, so the reference named map must not be used from here on.
    data.reset(MakeTerrainData(spike));
    const Heightmap& spiky = data->GetHeightmap();
    EXPECT_EQ(spiky.m_PrecomputedError[0], 0.0f) << "level 0 draws every sample";
    // Level 1 starts after the 16 patches of level 0; its first patch holds the spike.
    EXPECT_NEAR(spiky.m_PrecomputedError[16], 50.0f, 0.01f);
    EXPECT_EQ(spiky.m_PrecomputedError[17], 0.0f);
    // The patch's height range still takes in the spike its surface misses, so the bounds cover
    // the full data at every level.
    EXPECT_NEAR(spiky.m_MinMaxPatchHeights[2 * 16 + 1], 0.5f, 1e-4f);
}

TEST(TerrainRecipe, AlphamapsHoldFourLayersAMap)
{
    TerrainRecipe recipe = SmallTerrainRecipe();
    // A map holds one layer in each of its four channels, so a fifth layer needs a second map and
    // lands in that map's red channel.
    recipe.splats.resize(5);
    recipe.splats[4].weight = [](float, float v)
    {
        // Reaches 2 at v = 1, beyond full weight, to show that the stored byte stops at 255.
        return v * 2.0f;
    }; // clamped above v = 0.5
    const std::vector<std::vector<ColorRGBA32>> maps = TerrainRecipeAlphamaps(recipe);
    ASSERT_EQ(maps.size(), 2u);
    ASSERT_EQ(maps[0].size(), 16u * 16u);
    // Rows run along v, texels along u: grass fades out along u as rock fades in.
    EXPECT_EQ(maps[0][0], ColorRGBA32(255, 0, 0, 0));
    // Index 15 is the last texel of the first row, at the far end of u.
    EXPECT_EQ(maps[0][15], ColorRGBA32(0, 255, 0, 0));
    EXPECT_EQ(maps[1][0], ColorRGBA32(0, 0, 0, 0));
    // Index 15 * 16 is the first texel of the last row, at the far end of v, where the fifth layer
    // has full weight. Together with the zero at index 0 it shows that rows follow v.
    EXPECT_EQ(maps[1][15 * 16], ColorRGBA32(255, 0, 0, 0));
}

TEST_F(TerrainSampleFile, HoldsTheRecipesTerrain)
{
    const char* folder = std::getenv("VORLA_TERRAIN_SAMPLE_FOLDER");
    if (folder == nullptr)
    {
        GTEST_SKIP() << "VORLA_TERRAIN_SAMPLE_FOLDER is not set";
    }
    std::ifstream in(std::string(folder) + "/sharedassets0.assets", std::ios::binary);
    ASSERT_TRUE(in.good());
    // The extra parentheses keep this from being parsed as a function declaration. Stream buffer
    // iterators copy the raw bytes and skip no whitespace.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SerializedFilePtr file(new SerializedFile());
    ASSERT_TRUE(file->InitWithReader(std::make_unique<MemoryCacherRead>(bytes, 256, "sample"), nullptr, 0));
    std::vector<int64_t> ids;
    file->ListObjectIDs(ids);
    // Stays -1 until the terrain data is found, which lets the loop notice a second one and the
    // check after it notice that there is none.
    int64_t terrainID = -1;
    for (int64_t id : ids)
    {
        if (file->GetClassID(id) == TerrainData::kClassID)
        {
            ASSERT_EQ(terrainID, -1) << "one terrain data";
            terrainID = id;
        }
    }
    ASSERT_NE(terrainID, -1);
    std::vector<uint8_t> stored;
    ASSERT_TRUE(file->ReadObjectBytes(terrainID, stored));

    // Building the recipe again in memory gives the reference for all that follows: the layout
    // first, then heights, details and trees.
    DataPtr expected(MakeTerrainData(TerrainSampleRecipe()));
    TypeTree tree;
    GenerateTypeTree(*expected, "TerrainData", tree, 0);
    ASSERT_NE(file->GetTypeTreeOfObject(terrainID), nullptr);
    // The stored layout is compared with the current one before any value is read. A field added
    // or moved then shows up as a difference in the text, not as odd values further down.
    EXPECT_EQ(TransferTest::DumpTree(*file->GetTypeTreeOfObject(terrainID)), TransferTest::DumpTree(tree));

    DataPtr read(static_cast<TerrainData*>(CreateObjectByClassID(TerrainData::kClassID, 0, kMemBaseObject)));
    {
        // In force for this one read only. Afterwards the references inside the data hold path ids
        // of this file.
        LocalIDTranslator translator;
        TransferTest::Read<BinaryReadTransfer>(stored, kReadWriteFromSerializedFile,
                                               [&](auto& t) { read->Transfer_BinaryRead(t); });
    }
    EXPECT_STREQ(read->GetName(), "Terrain Sample");

    // The scene's terrain object places this data with the component's defaults.
    {
        std::ifstream sceneIn(std::string(folder) + "/mainData", std::ios::binary);
        ASSERT_TRUE(sceneIn.good());
        std::vector<uint8_t> sceneBytes((std::istreambuf_iterator<char>(sceneIn)), std::istreambuf_iterator<char>());
        SerializedFilePtr scene(new SerializedFile());
        ASSERT_TRUE(scene->InitWithReader(std::make_unique<MemoryCacherRead>(sceneBytes, 256, "scene"), nullptr, 0));
        std::vector<int64_t> sceneIDs;
        scene->ListObjectIDs(sceneIDs);
        std::vector<int64_t> terrains;
        for (int64_t id : sceneIDs)
        {
            if (scene->GetClassID(id) == Terrain::kClassID)
            {
                terrains.push_back(id);
            }
        }
        ASSERT_EQ(terrains.size(), 1u);
        std::vector<uint8_t> terrainBytes;
        ASSERT_TRUE(scene->ReadObjectBytes(terrains[0], terrainBytes));
        auto* terrain = static_cast<Terrain*>(CreateObjectByClassID(Terrain::kClassID, 0, kMemBaseObject));
        {
            // The scene reaches the terrain data through its external files, so this read needs
            // the other translator.
            FirstExternalTranslator translator;
            TransferTest::Read<BinaryReadTransfer>(terrainBytes, kReadWriteFromSerializedFile,
                                                   [&](auto& t) { terrain->Transfer_BinaryRead(t); });
        }
        // The scene's reference has to carry the same path id under which the shared assets store
        // the terrain data.
        EXPECT_EQ(terrain->m_TerrainData.GetInstanceID(), int32_t(terrainID));
        EXPECT_EQ(terrain->m_TreeDistance, 5000.0f);
        EXPECT_EQ(terrain->m_MaterialType, 0);
        EXPECT_EQ(terrain->m_LightmapIndex, Terrain::kNoLightmap);
        // Only EXPECT checks stand between the object's creation and this line, so a failed one
        // does not leave it behind.
        DeleteObjectNow(terrain);
    }

    const Heightmap& map = read->GetHeightmap();
    const Heightmap& want = expected->GetHeightmap();
    // Three levels of doubling over 16 steps: 16 * 8 = 128 steps, 129 samples a side and 129 * 129
    // = 16641 heights.
    EXPECT_EQ(map.m_Width, 129);
    EXPECT_EQ(map.m_Height, 129);
    EXPECT_EQ(map.m_Levels, 3);
    EXPECT_EQ(map.m_Scale.y, 16.0f);
    EXPECT_EQ(map.m_Heights.size(), 16641u);
    // Compared exactly, floats included: the file has to hold the very values the recipe produces.
    EXPECT_TRUE(SameElements(map.m_Heights, want.m_Heights));
    EXPECT_TRUE(SameElements(map.m_PrecomputedError, want.m_PrecomputedError));
    EXPECT_TRUE(SameElements(map.m_MinMaxPatchHeights, want.m_MinMaxPatchHeights));

    const SplatDatabase& splats = read->GetSplatDatabase();
    ASSERT_EQ(splats.m_Splats.size(), 2u);
    EXPECT_EQ(splats.m_Splats[1].tileSize.x, 8.0f);
    // Every reference names an object of the file of the right class.
    constexpr int32_t kTexture2D = 28;
    constexpr int32_t kGameObject = 1;
    // The IDs are path ids of this file, thanks to the translator used for the read, so the file
    // can be asked for their class.
    EXPECT_EQ(file->GetClassID(splats.m_Splats[0].texture.GetInstanceID()), kTexture2D);
    EXPECT_EQ(file->GetClassID(splats.m_Splats[1].texture.GetInstanceID()), kTexture2D);
    EXPECT_NE(splats.m_Splats[0].texture.GetInstanceID(), splats.m_Splats[1].texture.GetInstanceID());
    // Two layers fit into the four channels of a single alpha texture.
    ASSERT_EQ(splats.m_AlphaTextures.size(), 1u);
    EXPECT_EQ(file->GetClassID(splats.m_AlphaTextures[0].GetInstanceID()), kTexture2D);
    EXPECT_EQ(splats.m_AlphamapResolution, 128);

    const DetailDatabase& details = read->GetDetailDatabase();
    const DetailDatabase& wantDetails = expected->GetDetailDatabase();
    ASSERT_EQ(details.m_DetailPrototypes.size(), 1u);
    EXPECT_EQ(details.m_DetailPrototypes[0].renderMode, 2);
    EXPECT_EQ(details.m_PatchCount, 8);
    EXPECT_EQ(details.m_PatchSamples, 8);
    // One entry for each patch of the 8 x 8 grid.
    ASSERT_EQ(details.m_Patches.size(), 64u);
    int painted = 0;
    for (size_t i = 0; i < details.m_Patches.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(SameElements(details.m_Patches[i].layerIndices, wantDetails.m_Patches[i].layerIndices));
        EXPECT_TRUE(SameElements(details.m_Patches[i].numberOfObjects, wantDetails.m_Patches[i].numberOfObjects));
        // Counts the patches with any detail at all. Without it, the comparisons above would also
        // pass if both sides were empty.
        painted += details.m_Patches[i].layerIndices.empty() ? 0 : 1;
    }
    EXPECT_EQ(painted, 9);

    const TreeDatabase& trees = read->GetTreeDatabase();
    const TreeDatabase& wantTrees = expected->GetTreeDatabase();
    ASSERT_EQ(trees.m_TreePrototypes.size(), 1u);
    EXPECT_EQ(file->GetClassID(trees.m_TreePrototypes[0].prefab.GetInstanceID()), kGameObject);
    EXPECT_EQ(file->GetClassID(details.m_DetailPrototypes[0].prototypeTexture.GetInstanceID()), kTexture2D);
    ASSERT_EQ(trees.m_Instances.size(), 180u);
    for (size_t i = 0; i < trees.m_Instances.size(); ++i)
    {
        // Compares the bytes and not the numbers, so even 0.0 against -0.0 counts as a difference.
        EXPECT_EQ(std::memcmp(&trees.m_Instances[i], &wantTrees.m_Instances[i], 36), 0) << "tree " << i;
    }

    // The heights the recipe's hills give, within one raw step; and a kit ray from above the centre
    // meets the physics height field on the interpolated surface.
    const TerrainRecipe recipe = TerrainSampleRecipe();
    // The height one raw unit stands for. It serves as the tolerance for the stored heights and
    // again as the height scale of the physics geometry.
    const float step = map.m_Scale.y / float(Heightmap::kFullHeight);
    // Every eighth sample, 0 to 128 with both borders included: 17 along each axis, 289 in all.
    for (int32_t i = 0; i < map.m_Width; i += 8)
    {
        for (int32_t j = 0; j < map.m_Height; j += 8)
        {
            // The recipe's function may leave 0 to 1, while the stored heights are limited to that
            // range, so the expected value is clamped as well.
            const float fraction = std::clamp(recipe.height(float(i) / 128.0f, float(j) / 128.0f), 0.0f, 1.0f);
            EXPECT_NEAR(map.GetHeight(i, j).first, fraction * map.m_Scale.y, step) << i << ", " << j;
        }
    }
    // Needs the physics module that the fixture creates.
    VorlaPhys::HeightField* field = read->GetHeightmap().GetPhysicsHeightField();
    ASSERT_NE(field, nullptr);
    const VorlaPhys::HeightFieldGeometry geometry(field, step, map.m_Scale.x, map.m_Scale.z);
    const Vector3f size = map.GetSize();
    VorlaPhys::RaycastHit hit;
    // From 100 units up and 200 long, the ray passes through the whole height range of 0 to 16.
    // The offsets from the centre differ, 0.3 along x and 0.7 along z, so a mix-up of the two axes
    // would sample another spot.
    ASSERT_EQ(VorlaPhys::GetKit()->RaycastGeometry(Vector3f(0.5f * size.x + 0.3f, 100.0f, 0.5f * size.z + 0.7f),
                                                   Vector3f(0.0f, -1.0f, 0.0f), geometry, VorlaPhys::Transform(),
                                                   200.0f, VorlaPhys::HitFlag::eDEFAULT, 1, &hit),
              1u);
    // The same point as the ray's, given as fractions of the terrain's size.
    EXPECT_NEAR(hit.position.y, map.GetInterpolatedHeight(0.5f + 0.3f / size.x, 0.5f + 0.7f / size.z), 1e-3f);

    // With the file's own textures the colour base map shows grass over low ground and rock over
    // high ground: each texel one speckle of its layer's two colours, at full weight (x 255 >> 8).
    TestGfxDevice device;
    // The test device stands in as the global one while the base map is built; the earlier device
    // goes back at the end.
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(&device);
    SplatDatabase& layers = read->GetSplatDatabase();
    std::vector<Object*> textures;
    for (int32_t id : {layers.m_Splats[0].texture.GetInstanceID(), layers.m_Splats[1].texture.GetInstanceID(),
                       layers.m_AlphaTextures[0].GetInstanceID()})
    {
        std::vector<uint8_t> textureBytes;
        ASSERT_TRUE(file->ReadObjectBytes(id, textureBytes));
        // Each texture is created under its path id as instance ID. That is the number the
        // references in the terrain data already hold, so they find these objects without being
        // changed.
        auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, id, kMemTexture));
        ASSERT_NE(texture, nullptr);
        textures.push_back(texture);
        TransferTest::Read<BinaryReadTransfer>(textureBytes, kReadWriteFromSerializedFile,
                                               [&](auto& t) { texture->Transfer_BinaryRead(t); });
    }
    ASSERT_TRUE(layers.RecalculateBasemap(false));
    const Texture2D* basemap = layers.GetBasemap();
    ASSERT_NE(basemap, nullptr);
    std::vector<uint8_t> weights;
    // The weights come interleaved, one byte a layer: with two layers, grass is at texel * 2 and
    // rock at texel * 2 + 1.
    ASSERT_TRUE(layers.GetAlphamaps(weights, true));
    const int32_t side = basemap->GetDataWidth();
    const int32_t alphaSide = layers.m_AlphamapResolution;
    const uint8_t* pixels = basemap->GetPixelStore()->GetImageData(0);
    const auto inRange = [](uint8_t value, float low, float high)
    {
        // Mirrors the scaling by 255 / 256 at full weight and allows 2 either way. For 0.2 to 0.3
        // the low end is 51 * 255 / 256 = 50 and the high end 77 * 255 / 256 = 76, so 48 to 78
        // pass.
        return value + 2 >= int(low * 255.0f) * 255 / 256 && value <= int(high * 255.0f + 1.0f) * 255 / 256 + 2;
    };
    int grass = 0;
    int rock = 0;
    for (int32_t row = 0; row < side; row += 5)
    {
        for (int32_t column = 0; column < side; column += 5)
        {
            // Finds the alphamap texel under this base map texel, as the two may differ in size.
            // Multiplying before dividing matters: row / side alone would be 0 for every row.
            const size_t alphaTexel =
                size_t(row * alphaSide / side) * size_t(alphaSide) + size_t(column * alphaSide / side);
            const uint8_t* texel = pixels + (size_t(row) * size_t(side) + size_t(column)) * 4;
            // Only texels where one layer has full weight are checked. Where the two blend, the
            // colour lies between both ranges and the texel is passed over.
            if (weights[alphaTexel * 2] == 255)
            {
                ++grass;
                EXPECT_TRUE(inRange(texel[0], 0.2f, 0.3f) && inRange(texel[1], 0.5f, 0.65f) &&
                            inRange(texel[2], 0.15f, 0.2f))
                    << "grass at " << column << ", " << row;
            }
            else if (weights[alphaTexel * 2 + 1] == 255)
            {
                ++rock;
                EXPECT_TRUE(inRange(texel[0], 0.45f, 0.6f) && inRange(texel[1], 0.42f, 0.58f) &&
                            inRange(texel[2], 0.4f, 0.55f))
                    << "rock at " << column << ", " << row;
            }
        }
    }
    // Makes sure that the loop met plenty of both layers, so the colour checks cannot pass by
    // never running.
    EXPECT_GT(grass, 100);
    EXPECT_GT(rock, 100);
    // The base maps go first, while their source textures and the test device are still in place.
    layers.DestroyBasemaps();
    for (Object* texture : textures)
    {
        DeleteObjectNow(texture);
    }
    SetGfxDevice(previous);
    // Done by hand because locals are destroyed in reverse order: the device was declared later
    // and would otherwise go before the terrain data.
    read.reset();
}
