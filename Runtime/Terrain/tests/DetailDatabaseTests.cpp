// The detail database on the recording device: prototype geometry from textures and prefabs, the
// atlas (packed ahead on the loading thread or on the main thread), invalid layers, and the patch
// meshes built from painted counts.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/tests/DetailTestReports.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "tools/databuilder/TerrainSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
// The dither matrix's entries, row x & 7, column y & 7.
constexpr int kDither[8][8] = {
    {1, 49, 13, 61, 4, 52, 16, 64},   {33, 17, 45, 29, 36, 20, 48, 32}, {9, 57, 5, 53, 12, 60, 8, 56},
    {41, 25, 37, 21, 44, 28, 40, 24}, {3, 51, 15, 63, 2, 50, 14, 62},   {35, 19, 47, 31, 34, 18, 46, 30},
    {11, 59, 7, 55, 10, 58, 6, 54},   {43, 27, 39, 23, 42, 26, 38, 22},
};

// A mesh's contents copied out for exact comparison. Equality is bytewise, so it shows that two
// builds are identical, not merely close: 0.0 and -0.0 would count as different.
struct MeshBytes
{
    std::vector<Vector3f> positions;
    std::vector<Vector2f> uvs;
    std::vector<Vector2f> uvs2;
    std::vector<ColorRGBA32> colors;
    std::vector<int32_t> indices;

    bool operator==(const MeshBytes& other) const
    {
        const auto same = [](const auto& a, const auto& b)
        {
            // The sizes are compared first, so memcmp never reads past the shorter vector.
            return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0;
        };
        return same(positions, other.positions) && same(uvs, other.uvs) && same(uvs2, other.uvs2) &&
               same(colors, other.colors) && same(indices, other.indices);
    }
};

// Needs a mesh with at least one vertex, because the addresses of the first uv elements are taken.
// The vectors are sized beforehand, since the extract calls write through raw pointers.
MeshBytes ReadMesh(const Mesh& mesh)
{
    MeshBytes bytes;
    const uint32_t n = mesh.GetVertexCount();
    bytes.positions.resize(n);
    bytes.uvs.resize(n);
    bytes.uvs2.resize(n);
    bytes.colors.resize(n);
    mesh.ExtractPositions(bytes.positions.data());
    mesh.ExtractTexCoords(0, &bytes.uvs[0].x, 2);
    mesh.ExtractTexCoords(1, &bytes.uvs2[0].x, 2);
    mesh.GetColors32(bytes.colors.data());
    dynamic_array<int32_t> indices(kMemTempAlloc);
    mesh.GetTriangles(indices);
    bytes.indices.assign(indices.begin(), indices.end());
    return bytes;
}

// Runs each test against a recording device and owns whatever the helpers create. Tests make
// objects through the helpers, which file them in the lists that TearDown empties.
class DetailDatabaseTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The device installed before the test is remembered so that TearDown can put it back.
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
    }

    void TearDown() override
    {
        // Users go before what they use: built meshes and prefabs first, then the terrain data
        // with its atlas, and last the textures and materials they refer to. The previous device
        // returns only after all of that, so every deletion still runs with the recording device
        // installed.
        for (Object* object : m_Meshes)
        {
            DeleteObjectNow(object);
        }
        for (Vorla::GameObject* object : m_GameObjects)
        {
            DestroyGameObject(*object);
        }
        if (m_Data != nullptr)
        {
            // The atlas is made by the database and is in none of the fixture's lists, so it is
            // released here while the database still exists.
            m_Data->GetDetailDatabase().DestroyAtlas();
            DeleteObjectNow(m_Data);
        }
        for (Object* object : m_Objects)
        {
            DeleteObjectNow(object);
        }
        SetGfxDevice(m_Previous);
    }

    Texture2D* NewTexture(int width, int height)
    {
        // The pixels are not filled in, because the tests look at sizes and atlas rectangles and
        // not at picture contents.
        auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
        EXPECT_TRUE(texture->InitTexture(width, height, int32_t(TextureFormat::RGBA32), 0, 1, 0));
        m_Objects.push_back(texture);
        return texture;
    }

    static DetailPrototype TexturePrototype(const Texture2D* texture, int32_t mode)
    {
        DetailPrototype prototype;
        // A null texture becomes instance ID 0, the empty reference, which gives the tests a
        // prototype without a picture.
        prototype.prototypeTexture.SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
        prototype.renderMode = mode;
        return prototype;
    }

    // A triangle mesh; each channel only when asked.
    Mesh* NewMesh(bool uvs, bool colors, bool normals)
    {
        auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
        mesh->Reset();
        mesh->AfterLoad(kAfterLoadCreatedFromCode);
        const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->SetVertices(positions, 3);
        if (uvs)
        {
            const Vector2f coords[3] = {{0, 0}, {1, 0}, {0, 1}};
            mesh->SetUv(0, coords, 3);
        }
        // Starting from the present mask keeps the positions and uvs already set; colour and
        // normal are only added to it. The channels have to exist before GetChannelPointer can
        // hand out a place to write.
        uint32_t mask = mesh->GetChannelMask();
        mask |= colors ? ChannelBit(kShaderChannelColor) : 0;
        mask |= normals ? ChannelBit(kShaderChannelNormal) : 0;
        mesh->SetVertexCountAndChannels(3, mask);
        if (colors)
        {
            MeshChannelPointer c = mesh->GetChannelPointer(kShaderChannelColor, kChannelFormatColor, 4);
            for (int i = 0; i < 3; ++i)
            {
                // A colour far from white, so that a prototype that takes the mesh's colours can
                // be told from one that gets the white default.
                const uint8_t red[4] = {200, 10, 20, 255};
                // Vertices are stepped by the channel's stride, not by the size of the element,
                // since other channels may lie in between.
                std::memcpy(c.pointer + i * c.stride, red, 4);
            }
        }
        if (normals)
        {
            MeshChannelPointer n = mesh->GetChannelPointer(kShaderChannelNormal, kChannelFormatFloat, 3);
            for (int i = 0; i < 3; ++i)
            {
                // Points sideways on purpose: a prototype whose mesh has no normals gets (0, 1,
                // 0), so an upward normal here would not show which source was used.
                const Vector3f side(1.0f, 0.0f, 0.0f);
                std::memcpy(n.pointer + i * n.stride, &side, sizeof(side));
            }
        }
        // Three vertices and three indices: a patch made of these triangles alone has as many
        // indices as vertices, which the vertex budget test uses to tell them from quads.
        const uint16_t triangle[3] = {0, 1, 2};
        mesh->SetTriangles(triangle, 3, 0, kMeshTopologyTriangles);
        m_Meshes.push_back(mesh);
        return mesh;
    }

    // A prefab with a mesh filter (unless `filter` is clear) and a renderer of `materials` materials.
    Vorla::GameObject& NewPrefab(Mesh* mesh, int materials, bool filter)
    {
        Vorla::GameObject& object =
            filter ? CreateGameObjectWithComponents("Rock", "Transform", "MeshFilter", "MeshRenderer", nullptr)
                   : CreateGameObjectWithComponents("Rock", "Transform", "MeshRenderer", nullptr);
        m_GameObjects.push_back(&object);
        if (filter)
        {
            auto* meshFilter = static_cast<MeshFilter*>(object.FindComponentDerivedFrom(MeshFilter::kClassID));
            PPtr<Mesh> reference;
            reference.SetInstanceID(mesh != nullptr ? mesh->GetInstanceID() : 0);
            meshFilter->SetSharedMesh(reference);
        }
        auto* renderer = static_cast<Renderer*>(object.FindComponentDerivedFrom(Renderer::kClassID));
        renderer->SetMaterialCount(materials);
        // Each slot gets a material of its own. The count matters to the tests, because a prefab
        // with two materials is not accepted as a prototype.
        for (int i = 0; i < materials; ++i)
        {
            auto* material = static_cast<Material*>(CreateObjectByClassID(Material::kClassID, 0, kMemBaseObject));
            m_Objects.push_back(material);
            PPtr<Material> reference;
            reference.SetInstanceID(material->GetInstanceID());
            renderer->SetMaterial(i, reference);
        }
        return object;
    }

    static DetailPrototype MeshPrototype(const Vorla::GameObject& object, int32_t mode)
    {
        DetailPrototype prototype;
        prototype.prototype.SetInstanceID(object.GetInstanceID());
        prototype.usePrototypeMesh = 1;
        prototype.renderMode = mode;
        return prototype;
    }

    // A flat terrain of 64 x 10 x 64 with the given layers over `patches`^2 patches of S x S cells.
    DetailDatabase& MakeData(std::vector<TerrainRecipe::DetailLayer> layers, int patches, int samples)
    {
        TerrainRecipe recipe;
        recipe.levels = 1;
        // Horizontally 32 steps of 2 units make the 64. The height function returns 0.5, which at
        // a vertical scale of 10 puts the surface at y = 5.
        recipe.scale = Vector3f(64.0f / 32.0f, 10.0f, 64.0f / 32.0f);
        recipe.height = [](float, float)
        {
            return 0.5f;
        };
        recipe.details = std::move(layers);
        recipe.patchCount = patches;
        recipe.patchSamples = samples;
        // Call this once per test: TearDown deletes only the data that m_Data points to at the
        // end.
        m_Data = MakeTerrainData(recipe);
        return m_Data->GetDetailDatabase();
    }

    // Returns null when the patch has nothing to draw in this mode; only real meshes are filed for
    // deletion. The data must have been made first, as the heightmap size is read from it.
    Mesh* Build(DetailDatabase& details, int px, int pz, int mode, float density)
    {
        Mesh* mesh = details.BuildPatchMesh(px, pz, mode, m_Data->GetHeightmap().GetSize(), density);
        if (mesh != nullptr)
        {
            m_Meshes.push_back(mesh);
        }
        return mesh;
    }

    TestGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    TerrainData* m_Data = nullptr;
    std::vector<Object*> m_Objects;
    std::vector<Object*> m_Meshes;
    std::vector<Vorla::GameObject*> m_GameObjects;
};

// The count function receives the patch's two indices first and then the cell's x and y within the
// patch, and returns how many objects are painted there.
TerrainRecipe::DetailLayer Layer(DetailPrototype prototype, std::function<uint8_t(int, int, int, int)> count)
{
    TerrainRecipe::DetailLayer layer;
    layer.prototype = std::move(prototype);
    layer.count = std::move(count);
    return layer;
}
} // namespace

TEST_F(DetailDatabaseTest, PrototypesTakeAQuadOrAPrefabMeshAndUnusableOnesStayEmptyWithoutAMessage)
{
    Texture2D* grass = NewTexture(8, 8);
    Vorla::GameObject& plain = NewPrefab(NewMesh(true, false, false), 1, true);
    Vorla::GameObject& coloured = NewPrefab(NewMesh(true, true, true), 1, true);
    Vorla::GameObject& noUVs = NewPrefab(NewMesh(false, false, false), 1, true);
    Vorla::GameObject& twoMaterials = NewPrefab(NewMesh(true, false, false), 2, true);
    Vorla::GameObject& noFilter = NewPrefab(nullptr, 1, false);
    DetailDatabase& details = MakeData({}, 1, 8);
    // The first three entries are usable: a textured quad, a plain mesh, and a mesh with colours
    // and normals. Each of the other four has one flaw: no uvs, two materials, no mesh filter, no
    // texture. The loop further down therefore starts at index 3.
    details.m_DetailPrototypes = {TexturePrototype(grass, 2),     MeshPrototype(plain, 1),
                                  MeshPrototype(coloured, 1),     MeshPrototype(noUVs, 1),
                                  MeshPrototype(twoMaterials, 1), MeshPrototype(noFilter, 1),
                                  TexturePrototype(nullptr, 2)};

    // Notes about shaders are filtered out first, so the empty string says that the unusable
    // prototypes themselves caused no report.
    EXPECT_EQ(WithoutShaderNotes(CaptureReports([&] { details.RefreshPrototypes(); })), "");
    EXPECT_FALSE(details.m_PrototypesDirty);

    const DetailPrototype& quad = details.m_DetailPrototypes[0];
    ASSERT_EQ(quad.vertices.size(), 4u);
    EXPECT_EQ(quad.triangles.size(), 6u);
    EXPECT_TRUE(quad.normals.empty());
    // The corners run bottom left, top left, top right, bottom right, and the two triangles share
    // the diagonal from 0 to 2. That is why colours 0 and 3 are the bottom shade while 1 and 2 are
    // the top one.
    const uint16_t triangles[6] = {0, 1, 2, 2, 3, 0};
    const bool sameTriangles = std::equal(quad.triangles.begin(), quad.triangles.end(), triangles);
    EXPECT_TRUE(sameTriangles);
    EXPECT_EQ(quad.vertices[1], Vector3f(-0.5f, 1.0f, 0.0f));
    EXPECT_EQ(quad.vertices[3], Vector3f(0.5f, 0.0f, 0.0f));
    const ColorRGBA32 bottom(160, 160, 160, 0);
    const ColorRGBA32 top(255, 255, 255, 255);
    EXPECT_EQ(quad.colors[0], bottom);
    EXPECT_EQ(quad.colors[1], top);
    EXPECT_EQ(quad.colors[2], top);
    EXPECT_EQ(quad.colors[3], bottom);
    // One texture fills the atlas, so the uvs keep their corners.
    EXPECT_EQ(quad.uvs[0], Vector2f(0.0f, 0.0f));
    EXPECT_EQ(quad.uvs[2], Vector2f(1.0f, 1.0f));

    const DetailPrototype& white = details.m_DetailPrototypes[1];
    ASSERT_EQ(white.vertices.size(), 3u);
    // This mesh has neither colours nor normals, so white and straight up are the defaults that
    // the refresh fills in.
    EXPECT_EQ(white.colors[0], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(white.normals[2], Vector3f(0.0f, 1.0f, 0.0f));
    const DetailPrototype& red = details.m_DetailPrototypes[2];
    ASSERT_EQ(red.vertices.size(), 3u);
    EXPECT_EQ(red.colors[1], ColorRGBA32(200, 10, 20, 255));
    EXPECT_EQ(red.normals[0], Vector3f(1.0f, 0.0f, 0.0f));
    for (size_t i = 3; i < details.m_DetailPrototypes.size(); ++i)
    {
        const DetailPrototype& empty = details.m_DetailPrototypes[i];
        EXPECT_TRUE(empty.vertices.empty() && empty.uvs.empty() && empty.colors.empty() && empty.normals.empty() &&
                    empty.triangles.empty())
            << "prototype " << i;
    }

    Texture2D* atlas = details.GetAtlasTexture();
    ASSERT_NE(atlas, nullptr);
    EXPECT_NE(atlas->GetInstanceID(), 0);
    EXPECT_EQ(atlas->GetHideFlags(), HideFlags(61));
}

TEST_F(DetailDatabaseTest, AtlasPackedOnTheLoadingThreadIsRegisteredWithItsRectanglesAndNotPackedAgain)
{
    Texture2D* small = NewTexture(8, 8);
    Texture2D* wide = NewTexture(32, 16);
    DetailDatabase& details = MakeData({}, 1, 8);
    details.m_DetailPrototypes = {TexturePrototype(small, 2), TexturePrototype(wide, 0)};
    // The list names the same textures as the prototypes, in the same order, as the input for
    // packing on the loading thread.
    details.m_PreloadTextureAtlasData.resize(2);
    details.m_PreloadTextureAtlasData[0].SetInstanceID(small->GetInstanceID());
    details.m_PreloadTextureAtlasData[1].SetInstanceID(wide->GetInstanceID());

    details.AwakeFromLoadThreaded();
    Texture2D* ahead = details.GetAtlasTexture();
    ASSERT_NE(ahead, nullptr);
    // An ID of 0 means the atlas exists but is not registered yet. AwakeFromLoad must later give
    // this same object an ID instead of making another.
    EXPECT_EQ(ahead->GetInstanceID(), 0);
    const int width = ahead->GetDataWidth();
    const int height = ahead->GetDataHeight();

    // A larger texture now: packing again would grow the atlas.
    details.m_DetailPrototypes[1] = TexturePrototype(NewTexture(128, 128), 0);
    details.AwakeFromLoad();
    EXPECT_EQ(details.GetAtlasTexture(), ahead);
    EXPECT_NE(ahead->GetInstanceID(), 0);
    EXPECT_EQ(ahead->GetDataWidth(), width);
    EXPECT_EQ(ahead->GetDataHeight(), height);
    EXPECT_FALSE(details.m_PrototypesDirty);
    // The rectangles from the threaded step are held only until the prototypes have taken them
    // over, so nothing may be pending after the main thread step.
    EXPECT_EQ(details.m_PendingAtlasRects, nullptr);

    // The two prototypes' pictures share the atlas without overlapping.
    const auto box = [](const DetailPrototype& p)
    {
        // The extremes start inverted, so the first uv replaces both of them.
        Vector2f low(1e9f, 1e9f), high(-1e9f, -1e9f);
        for (const Vector2f& uv : p.uvs)
        {
            low = Vector2f(std::min(low.x, uv.x), std::min(low.y, uv.y));
            high = Vector2f(std::max(high.x, uv.x), std::max(high.y, uv.y));
        }
        return std::pair(low, high);
    };
    const auto [lowA, highA] = box(details.m_DetailPrototypes[0]);
    const auto [lowB, highB] = box(details.m_DetailPrototypes[1]);
    for (float value : {lowA.x, lowA.y, highA.x, highA.y, lowB.x, lowB.y, highB.x, highB.y})
    {
        EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << value;
    }
    // Two rectangles are apart if, on at least one axis, one ends before the other begins.
    // Equality is allowed, so pictures may share an edge.
    EXPECT_TRUE(highA.x <= lowB.x || highB.x <= lowA.x || highA.y <= lowB.y || highB.y <= lowA.y);
    // A quad left with its original uvs would span the full 0 to 1; less than that shows they were
    // mapped into the picture's own rectangle.
    EXPECT_LT(highA.x - lowA.x, 1.0f);
}

TEST_F(DetailDatabaseTest, AtlasWithATextureNotLoadedIsPackedOnTheMainThread)
{
    Texture2D* small = NewTexture(8, 8);
    DetailDatabase& details = MakeData({}, 1, 8);
    details.m_DetailPrototypes = {TexturePrototype(small, 2)};
    details.m_PreloadTextureAtlasData.resize(2);
    details.m_PreloadTextureAtlasData[0].SetInstanceID(small->GetInstanceID());
    // No object is created under this ID. One missing texture is enough to make the threaded step
    // leave the whole atlas unpacked.
    details.m_PreloadTextureAtlasData[1].SetInstanceID(987654);

    details.AwakeFromLoadThreaded();
    EXPECT_EQ(details.GetAtlasTexture(), nullptr);
    // The flag still being set is what makes AwakeFromLoad do the packing. It works from the
    // prototypes, whose only texture is 8 wide, hence an atlas width of 8.
    EXPECT_TRUE(details.m_PrototypesDirty);
    details.AwakeFromLoad();
    ASSERT_NE(details.GetAtlasTexture(), nullptr);
    EXPECT_NE(details.GetAtlasTexture()->GetInstanceID(), 0);
    EXPECT_EQ(details.GetAtlasTexture()->GetDataWidth(), 8);
}

TEST_F(DetailDatabaseTest, InvalidLayersGoWithTheirCountsAndEachIndexIsReportedOnceAscending)
{
    Texture2D* grass = NewTexture(4, 4);
    const auto everywhere = [](int, int, int, int) -> uint8_t
    {
        return 1;
    };
    // Counts that vary with x show whether the second layer's values end up in the right cells
    // after the removal.
    const auto second = [](int, int, int x, int) -> uint8_t
    {
        return uint8_t(x + 2);
    };
    DetailDatabase& details =
        MakeData({Layer(TexturePrototype(grass, 2), everywhere), Layer(TexturePrototype(grass, 2), second),
                  Layer(TexturePrototype(grass, 2), everywhere)},
                 2, 4);
    // Dropping the third prototype leaves layer index 2 in all four patches without anything to
    // refer to.
    details.m_DetailPrototypes.resize(2);
    // Patch 3 also holds an index past every prototype.
    DetailPatch& odd = details.m_Patches[3];
    odd.layerIndices.push_back(7);
    // A patch keeps one block of counts per layer index, here 4 x 4 = 16 cells, so the added index
    // needs 16 counts to keep both arrays in step.
    odd.numberOfObjects.resize_initialized(odd.numberOfObjects.size() + 16, 9);

    const std::string log = CaptureReports([&] { details.RemoveInvalidLayers(); });
    const size_t first = log.find("Detail removed: invalid detail layer 2");
    const size_t last = log.find("Detail removed: invalid detail layer 7");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(last, std::string::npos) << log;
    EXPECT_LT(first, last);
    // Searching on from the report for layer 7 shows that index 2 does not come up again after it.
    EXPECT_EQ(log.find("invalid detail layer 2", last), std::string::npos) << log;

    for (const DetailPatch& patch : details.m_Patches)
    {
        ASSERT_EQ(patch.layerIndices.size(), 2u);
        EXPECT_EQ(patch.layerIndices[1], 1);
        // Two remaining layers of 16 cells make 32. The second block starts at 16, and entry 16 +
        // 1 is the cell x = 1, y = 0, painted 1 + 2 = 3; a block stored with y first would hold 2
        // there.
        ASSERT_EQ(patch.numberOfObjects.size(), 32u);
        EXPECT_EQ(patch.numberOfObjects[16 + 1], 3) << "the second layer's counts stay in place";
    }
}

TEST_F(DetailDatabaseTest, DensityThinsCountsByTheDitherMatrix)
{
    Texture2D* grass = NewTexture(4, 4);
    DetailDatabase& details = MakeData(
        {Layer(TexturePrototype(grass, 2), [](int, int, int, int) -> uint8_t { return 1; }),
         Layer(TexturePrototype(grass, 0), [](int, int, int x, int y) -> uint8_t { return uint8_t(1 + (x + y) % 5); })},
        1, 8);
    details.RefreshPrototypes();

    // Mode 2 selects only the first layer, which has one object in each cell, so a cell ends up
    // with either one object or none.
    Mesh* half = Build(details, 0, 0, 2, 0.5f);
    ASSERT_NE(half, nullptr);
    std::map<std::pair<int, int>, int> objects;
    const MeshBytes bytes = ReadMesh(*half);
    // Each object is a quad of four vertices, so every fourth one is enough. The second uv set
    // gives the place within the patch from 0 to 1, and times 8, truncated, that is the cell: 0.3
    // becomes 2.
    for (size_t i = 0; i < bytes.uvs2.size(); i += 4)
    {
        ++objects[{int(bytes.uvs2[i].x * 8.0f), int(bytes.uvs2[i].y * 8.0f)}];
    }
    for (int y = 0; y < 8; ++y)
    {
        for (int x = 0; x < 8; ++x)
        {
            // Indexing the map creates a zero for a cell that got no object, so empty cells are
            // compared too.
            const int placed = objects[std::make_pair(x, y)];
            // At half density the entries 33 to 64 let the object through, which is 32 of the 64
            // cells in a chequered pattern. Cell (0, 0) has entry 1 and stays empty; cell (0, 1)
            // has 49 and gets its object.
            EXPECT_EQ(placed, kDither[x][y] >= 33 ? 1 : 0) << x << ", " << y;
        }
    }

    // Mode 0 selects the second layer, and at density 1 the dithering removes nothing. The counts
    // add up to 192 objects, which makes 768 vertices and 1152 indices.
    Mesh* full = Build(details, 0, 0, 0, 1.0f);
    ASSERT_NE(full, nullptr);
    int expected = 0;
    for (int y = 0; y < 8; ++y)
    {
        for (int x = 0; x < 8; ++x)
        {
            expected += 1 + (x + y) % 5;
        }
    }
    EXPECT_EQ(full->GetVertexCount(), uint32_t(expected * 4));
    EXPECT_EQ(full->GetIndexCount(), uint32_t(expected * 6));
}

TEST_F(DetailDatabaseTest, SamePatchAndDensityGiveTheSameMeshAfterOtherPatches)
{
    Texture2D* grass = NewTexture(4, 4);
    DetailPrototype prototype = TexturePrototype(grass, 2);
    // A range of widths makes the objects of a patch vary, so a random sequence that carried over
    // from one build to the next would show up in the bytes.
    prototype.minWidth = 0.5f;
    prototype.maxWidth = 1.5f;
    prototype.noiseSpread = 0.3f;
    DetailDatabase& details = MakeData(
        {Layer(prototype, [](int px, int, int x, int y) -> uint8_t { return uint8_t((x * 3 + y + px) % 4); })}, 2, 8);
    details.RefreshPrototypes();

    Mesh* first = Build(details, 0, 0, 2, 0.7f);
    // Another patch is built in between so that the third build cannot match the first merely
    // because nothing else had run.
    Mesh* other = Build(details, 1, 0, 2, 0.7f);
    Mesh* again = Build(details, 0, 0, 2, 0.7f);
    ASSERT_TRUE(first != nullptr && other != nullptr && again != nullptr);
    EXPECT_TRUE(ReadMesh(*first) == ReadMesh(*again));
    EXPECT_FALSE(ReadMesh(*first) == ReadMesh(*other));
    EXPECT_EQ(first->GetHideFlags(), HideFlags(61));
    EXPECT_NE(first->GetInstanceID(), 0);
    // Objects of patch (0, 0) lie in its quarter of the terrain, on the surface.
    for (const Vector3f& p : ReadMesh(*first).positions)
    {
        // Two patches over 64 units make each 32 wide; the slack leaves room for corners that
        // stick out past the patch's edge.
        EXPECT_TRUE(p.x >= -2.0f && p.x <= 34.0f && p.z >= -1.0f && p.z <= 34.0f) << p.x << ", " << p.z;
    }
}

TEST_F(DetailDatabaseTest, PatchOverTheVertexBudgetIsCutAndLaterLayersGetNothing)
{
    Texture2D* grass = NewTexture(4, 4);
    Vorla::GameObject& rock = NewPrefab(NewMesh(true, false, true), 1, true);
    DetailDatabase& details =
        MakeData({Layer(TexturePrototype(grass, 2), [](int, int, int, int) -> uint8_t { return 255; }),
                  Layer(MeshPrototype(rock, 2), [](int, int, int, int) -> uint8_t { return 255; })},
                 1, 16);
    details.RefreshPrototypes();

    Mesh* mesh = Build(details, 0, 0, 2, 1.0f);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 50000u);
    // 50000 vertices are 12500 quads, and at six indices each that gives 75000. Any rock would add
    // three of both and upset this ratio.
    EXPECT_EQ(mesh->GetIndexCount(), 75000u);

    // Three-vertex rocks first, then quads: the fill stops within what the count allowed.
    std::swap(details.m_DetailPrototypes[0], details.m_DetailPrototypes[1]);
    Mesh* mixed = Build(details, 0, 0, 2, 1.0f);
    ASSERT_NE(mixed, nullptr);
    // An upper limit rather than an exact number, since 50000 is not a multiple of three. Equal
    // index and vertex counts mean that no quad got in.
    EXPECT_LE(mixed->GetVertexCount(), 50000u);
    EXPECT_EQ(mixed->GetIndexCount(), mixed->GetVertexCount());
}

TEST_F(DetailDatabaseTest, BillboardCornersSitAtTheObjectWithTheirOffsetsAndTheBoundsGrow)
{
    Texture2D* grass = NewTexture(4, 4);
    DetailPrototype prototype = TexturePrototype(grass, 0);
    // Equal minimum and maximum fix the size, so the offsets below can be checked exactly.
    prototype.minWidth = prototype.maxWidth = 2.0f;
    prototype.minHeight = prototype.maxHeight = 3.0f;
    DetailDatabase& details =
        MakeData({Layer(prototype, [](int, int, int x, int y) -> uint8_t { return x == 2 && y == 5 ? 1 : 0; })}, 1, 8);
    details.RefreshPrototypes();

    EXPECT_EQ(Build(details, 0, 0, 2, 1.0f), nullptr) << "nothing of the waving mode";
    EXPECT_EQ(Build(details, 0, 0, 1, 1.0f), nullptr);
    Mesh* mesh = Build(details, 0, 0, 0, 1.0f);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetVertexCount(), 4u);
    const MeshBytes bytes = ReadMesh(*mesh);
    for (int i = 1; i < 4; ++i)
    {
        // All four vertices sit at the object's own point. What separates the corners is the
        // offset stored in the tangent channel.
        EXPECT_EQ(bytes.positions[i], bytes.positions[0]);
    }
    EXPECT_NEAR(bytes.positions[0].y, 5.0f, 0.01f);
    const MeshChannelPointerConst tangents =
        mesh->GetChannelPointerConst(kShaderChannelTangent, kChannelFormatFloat, 4);
    ASSERT_NE(tangents.pointer, nullptr);
    // Width 2 gives half a unit-pair to each side, -1 and 1, and height 3 lifts the two top
    // corners. The order is that of the plain quad: bottom left, top left, top right, bottom
    // right.
    const float expected[4][4] = {{-1, 0, 0, 0}, {-1, 3, 0, 0}, {1, 3, 0, 0}, {1, 0, 0, 0}};
    for (int i = 0; i < 4; ++i)
    {
        float t[4];
        std::memcpy(t, tangents.pointer + i * tangents.stride, sizeof(t));
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_FLOAT_EQ(t[c], expected[i][c]) << i << ", " << c;
        }
    }
    const AABB& bounds = mesh->GetLocalAABB();
    // Bounds taken from the positions alone would be a single point. They are expected to reach 3
    // to each side in x and z, and upwards from the object by its height of 3, hence half extent
    // 1.5 around a centre 1.5 higher.
    EXPECT_NEAR(bounds.m_Extent.x, 3.0f, 1e-4f);
    EXPECT_NEAR(bounds.m_Extent.z, 3.0f, 1e-4f);
    EXPECT_NEAR(bounds.m_Extent.y, 1.5f, 1e-4f);
    EXPECT_NEAR(bounds.m_Center.y, bytes.positions[0].y + 1.5f, 1e-4f);
}

TEST_F(DetailDatabaseTest, TheTerrainSampleGrowsGrassOnlyInTheNinePatchesNearTheCamera)
{
    TerrainRecipe recipe = TerrainSampleRecipe();
    // The sample recipe gets a texture created by this test, and it has to be set before the data
    // is made from the recipe.
    recipe.details[0].prototype.prototypeTexture.SetInstanceID(NewTexture(8, 8)->GetInstanceID());
    // Assigned to the fixture's member directly instead of through MakeData, so that Build can use
    // it and TearDown deletes it.
    m_Data = MakeTerrainData(recipe);
    DetailDatabase& details = m_Data->GetDetailDatabase();
    // Called without the threaded step before it, so the atlas and the prototypes are prepared
    // here on the main thread.
    details.AwakeFromLoad();
    int grown = 0;
    for (int pz = 0; pz < 8; ++pz)
    {
        for (int px = 0; px < 8; ++px)
        {
            Mesh* mesh = Build(details, px, pz, DetailDatabase::kWavingGrass, 1.0f);
            // Columns 3 to 5 and rows 0 to 2 form the 3 x 3 block that has grass; each of the
            // other 55 patches must give null.
            const bool near = px >= 3 && px <= 5 && pz <= 2;
            ASSERT_EQ(mesh != nullptr, near) << px << ", " << pz;
            if (mesh != nullptr)
            {
                // 1024 vertices are 256 quads in each of these patches.
                EXPECT_EQ(mesh->GetVertexCount(), 1024u);
                ++grown;
            }
        }
    }
    EXPECT_EQ(grown, 9);
}
