// The terrain's splat materials over small shaders found by name: the passes an asset needs, what
// each pass and the base-map material are given, the template, the legacy specular values and the
// fallback shader.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "tools/databuilder/TerrainSamples.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Builds a SplatMaterials over small shader sources and compares the materials it hands out with
// the terrain data behind them. The fixture puts its own script mapper in the manager slot and
// registers the shaders there, so lookups by name end at these sources. A test makes terrain data
// with NewData and the materials with Make, then reads the passes through Passes. After a change
// to the splat database or the template, UpdateMaterials has to run before the passes show it. The
// names here run first pass, add pass, base map, while GetShader counts base map, first pass, add
// pass.
const char* const kNames[3] = {"Test/Terrain", "Test/Terrain-Add", "Test/Terrain-Base"};

// The colour and float defaults are 1, so a 0 read back from an unused slot was written by the
// materials and is not the default. There is no _Smoothness0, which the expectation on
// m_MaterialRequiresSmoothness depends on.
const char kSplatProperties[] = R"(
    _Control ("c", 2D) = "red" {}
    _Splat0 ("s", 2D) = "white" {}
    _Splat1 ("s", 2D) = "white" {}
    _Splat2 ("s", 2D) = "white" {}
    _Splat3 ("s", 2D) = "white" {}
    _Normal0 ("n", 2D) = "bump" {}
    _Normal1 ("n", 2D) = "bump" {}
    _Normal2 ("n", 2D) = "bump" {}
    _Normal3 ("n", 2D) = "bump" {}
    _Specular0 ("p", Color) = (1, 1, 1, 1)
    _Specular1 ("p", Color) = (1, 1, 1, 1)
    _Specular2 ("p", Color) = (1, 1, 1, 1)
    _Specular3 ("p", Color) = (1, 1, 1, 1)
    _Metallic0 ("m", Float) = 1
    _Metallic1 ("m", Float) = 1
    _Metallic2 ("m", Float) = 1
    _Metallic3 ("m", Float) = 1
    _MainTex ("b", 2D) = "white" {}
    _SpecColor ("c", Color) = (1, 1, 1, 1)
    _Shininess ("h", Float) = 1
    _Color ("c", Color) = (1, 1, 1, 1)
)";

// Pastes tags and dependencies into the source unchanged, so the caller supplies the quotes: tags
// as "key"="value" pairs, dependencies as whole Dependency statements. An empty string leaves the
// place blank.
std::string SplatShader(const char* name, const char* tags, const char* dependencies)
{
    return std::string("Shader \"") + name + "\" { Properties {" + kSplatProperties + "} SubShader { Tags { " + tags +
           " } Pass { } } " + dependencies + " }";
}

FastPropertyName Name(const char* name)
{
    return FastPropertyName(name);
}

// Keeps shaders, textures and terrain data in m_Objects for deletion, and the SplatMaterials apart
// from them because it has to go first.
class SplatMaterialsTest : public testing::Test
{
protected:
    // The device and the shader globals come before the first shader is built, and the mapper
    // before AddShader, which registers in it.
    void SetUp() override
    {
        m_Device = std::make_unique<ShaderTestBuilder::ShaderTestDevice>();
        Prismark::InitializeGlobals();
        // Kept so that TearDown can put the slot back as it was.
        m_PreviousMapper = GetManagerBySlot(kScriptMapperSlot);
        m_Mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kScriptMapperSlot, m_Mapper);
        // Carries the SplatCount tag but no Queue tag, unlike the first-pass shader below.
        AddShader("Test/Terrain-Add", SplatShader("Test/Terrain-Add", "\"SplatCount\"=\"4\"", ""));
        AddShader("Test/Terrain-Base", "Shader \"Test/Terrain-Base\" { Properties { _MainTex (\"b\", 2D) = \"white\" "
                                       "{} _SpecColor (\"c\", Color) = (1, 1, 1, 1) _Shininess (\"h\", Float) = 1 "
                                       "_Color (\"c\", Color) = (1, 1, 1, 1) } SubShader { Pass { } } }");
        // After its dependencies, which its build looks up.
        AddShader("Test/Terrain", SplatShader("Test/Terrain", "\"SplatCount\"=\"4\" \"Queue\"=\"Geometry-100\"",
                                              "Dependency \"AddPassShader\" = \"Test/Terrain-Add\" Dependency "
                                              "\"BaseMapShader\" = \"Test/Terrain-Base\""));
        // Has the same properties as the other splat shaders and lacks just the SplatCount tag, so
        // a slot left empty under it is due to the tag and not to an undeclared property.
        AddShader("Test/Untagged", SplatShader("Test/Untagged", "\"Queue\"=\"Geometry\"", ""));
        // Registered under its full name, while the fallback test looks it up as plain "Diffuse".
        AddShader("Legacy Shaders/Diffuse", "Shader \"Legacy Shaders/Diffuse\" { Properties { _MainTex (\"b\", 2D) = "
                                            "\"white\" {} } SubShader { Pass { } } }");
        m_White = NewTexture();
    }

    void TearDown() override
    {
        // The materials refer to the shaders, textures and terrain data below, so they are
        // released before any of those is deleted.
        m_Materials.reset();
        // Runs front to back. NewData inserts at the front, so terrain data is deleted before the
        // textures it refers to.
        for (Object* object : m_Objects)
        {
            DeleteObjectNow(object);
        }
        // The slot is switched back before the mapper is deleted, so it never holds a dead
        // pointer.
        SetManagerBySlot(kScriptMapperSlot, m_PreviousMapper);
        DeleteObjectNow(m_Mapper);
        // Pairs with InitializeGlobals and comes after the last shader is gone, but while the
        // device still exists.
        Shader::CleanupPrismark();
        m_Device.reset();
    }

    // Builds a shader from source and makes it known to the mapper. The name is passed apart from
    // the text, and lookups use this one, so the two have to agree.
    Shader* AddShader(const char* name, const std::string& text)
    {
        auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        // Reports made during the build are collected, and any of them fails the test with the
        // source text attached.
        const std::string log = CaptureReports([&] { shader->SetScript(EngineString(text.c_str())); });
        EXPECT_EQ(log, "") << text;
        m_Mapper->AddShader(shader->GetInstanceID(), EngineString(name));
        m_Objects.push_back(shader);
        return shader;
    }

    // The texture is 4 x 4 in the given format and lives until TearDown, so tests can keep the raw
    // pointer.
    Texture2D* NewTexture(TextureFormat format = TextureFormat::RGBA32)
    {
        auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
        EXPECT_TRUE(texture->InitTexture(4, 4, int32_t(format), 0, 1, 0));
        m_Objects.push_back(texture);
        return texture;
    }

    // Splats on the white texture, alphamaps of 4 texels, a 40 x 60 terrain.
    TerrainData& NewData(size_t splats, size_t alphamaps)
    {
        TerrainRecipe recipe;
        // The terrain has 16 intervals along a side, so 2.5 x 16 = 40 and 3.75 x 16 = 60.
        recipe.scale = Vector3f(2.5f, 1.0f, 3.75f);
        recipe.alphamapResolution = 4;
        recipe.baseMapResolution = 16;
        for (size_t s = 0; s < splats; ++s)
        {
            TerrainRecipe::Splat splat;
            splat.prototype.texture.SetInstanceID(m_White->GetInstanceID());
            splat.prototype.tileSize = Vector2f(10.0f, 20.0f);
            // The first three values are the specular colour and the fourth the metallic value.
            // Metallic grows by 0.1 with the splat, 0.1 for splat 0 up to 0.6 for splat 5, so a
            // pass that reads the wrong splat shows.
            splat.prototype.specularMetallic = Vector4f(0.25f, 0.5f, 0.75f, float(s + 1) / 10.0f);
            recipe.splats.push_back(splat);
        }
        for (size_t i = 0; i < alphamaps; ++i)
        {
            TerrainTexturePPtr reference;
            reference.SetInstanceID(NewTexture()->GetInstanceID());
            recipe.alphaTextures.push_back(reference);
        }
        TerrainData* data = MakeTerrainData(recipe);
        // At the front, so that TearDown deletes the data before the textures made for it above.
        m_Objects.insert(m_Objects.begin(), data);
        // Runs before any materials exist, since the tests compare _MainTex with the base map of
        // this database.
        CaptureReports([&] { data->GetSplatDatabase().RecalculateBasemap(false); });
        return *data;
    }

    // Replaces the materials of an earlier call. A null data or template becomes instance ID 0, an
    // empty reference. The legacy specular (51, 102, 153) and shininess 0.25 are fixed here, and
    // the tests without a template check against them.
    SplatMaterials& Make(TerrainData* data, Material* materialTemplate = nullptr, const char* const* names = kNames)
    {
        PPtr<TerrainData> dataReference;
        dataReference.SetInstanceID(data != nullptr ? data->GetInstanceID() : 0);
        PPtr<Material> templateReference;
        templateReference.SetInstanceID(materialTemplate != nullptr ? materialTemplate->GetInstanceID() : 0);
        m_Materials = std::make_unique<SplatMaterials>(dataReference, templateReference, names,
                                                       ColorRGBA32(51, 102, 153, 255), 0.25f);
        return *m_Materials;
    }

    // Asks for the current list again on each call. An update can shorten the list, so fetch it
    // anew when the number of passes may have changed. The pointers stay owned by m_Materials.
    std::vector<Material*> Passes() const
    {
        std::vector<Material*> passes;
        m_Materials->GetSplatMaterials(passes);
        return passes;
    }

    // As the first member it is destroyed last, after the device.
    ScopedGfxDeviceCaps m_Caps;
    std::unique_ptr<ShaderTestBuilder::ShaderTestDevice> m_Device;
    GameManager* m_PreviousMapper = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    // The deletion list of TearDown, in deletion order.
    std::vector<Object*> m_Objects;
    Texture2D* m_White = nullptr;
    std::unique_ptr<SplatMaterials> m_Materials;
};
} // namespace

TEST_F(SplatMaterialsTest, OnePassPerAlphamapWithTheSplatsOfItsFourChannels)
{
    // Six splats fill the four channels of alphamap 0 and two channels of alphamap 1, so the
    // second pass holds splats 4 and 5 in slots 0 and 1.
    TerrainData& data = NewData(6, 2);
    SplatMaterials& materials = Make(&data);
    std::vector<Material*> passes = Passes();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0]->GetShader(), materials.GetShader(1));
    EXPECT_EQ(passes[1]->GetShader(), materials.GetShader(2));
    // The first pass follows the Queue tag of its shader: Geometry is 2000, less 100 gives 1900.
    // The second pass has to come later, because it adds to what the first one drew.
    EXPECT_EQ(passes[0]->GetCustomRenderQueue(), 1900);
    EXPECT_EQ(passes[1]->GetCustomRenderQueue(), 2001);
    EXPECT_EQ(passes[1]->GetHideFlags(), 61u);

    SplatDatabase& splats = data.GetSplatDatabase();
    EXPECT_EQ(passes[1]->GetTexture(Name("_Control")), splats.GetAlphaTexture(1));
    EXPECT_EQ(passes[0]->GetTexture(Name("_MainTex")), splats.GetBasemap());
    EXPECT_EQ(passes[1]->GetTexture(Name("_Splat1")), m_White);
    // 40 x 60 over tiles of 10 x 20.
    EXPECT_EQ(passes[1]->GetTextureScale(Name("_Splat1")).x, 4.0f);
    EXPECT_EQ(passes[1]->GetTextureScale(Name("_Splat1")).y, 3.0f);
    EXPECT_FLOAT_EQ(passes[1]->GetColor(Name("_Specular1")).g, 0.5f);
    // The fourth prototype value is the metallic one and must not leak into the alpha of the
    // colour, which is 0.
    EXPECT_EQ(passes[1]->GetColor(Name("_Specular1")).a, 0.0f);
    // Slot 1 of pass 1 is splat 4 + 1 = 5, whose metallic value is (5 + 1) / 10 = 0.6.
    EXPECT_FLOAT_EQ(passes[1]->GetFloat(Name("_Metallic1")), 0.6f);
    // Splats 6 and 7 do not exist.
    for (const char* slot : {"_Splat2", "_Splat3", "_Normal3"})
    {
        EXPECT_EQ(passes[1]->GetTexture(Name(slot)), nullptr) << slot;
    }
    // Slots without a splat are zeroed, although the shader defaults are 1.
    EXPECT_EQ(passes[1]->GetColor(Name("_Specular3")).r, 0.0f);
    EXPECT_EQ(passes[1]->GetColor(Name("_Specular3")).a, 0.0f);
    EXPECT_EQ(passes[1]->GetFloat(Name("_Metallic2")), 0.0f);
    EXPECT_TRUE(splats.m_MaterialRequiresMetallic);
    EXPECT_FALSE(splats.m_MaterialRequiresSmoothness) << "no pass has _Smoothness0";

    // The base-map material takes the metallic map, since the passes are metallic.
    Material* basemap = materials.GetBasemapMaterial();
    ASSERT_NE(basemap, nullptr);
    EXPECT_EQ(basemap->GetShader(), materials.GetShader(0));
    EXPECT_EQ(basemap->GetTexture(Name("_MainTex")), splats.GetBasemap());
    EXPECT_EQ(basemap->GetTexture(Name("_MetallicTex")), splats.GetMetallicBasemap());

    // One alphamap fewer: the surplus pass goes.
    splats.m_AlphaTextures.pop_back();
    // The shorter alphamap list takes effect here and not at the pop_back.
    materials.UpdateMaterials();
    EXPECT_EQ(Passes().size(), 1u);
}

TEST_F(SplatMaterialsTest, ANormalMapAddsTheKeywordAndItsAbsenceRemovesIt)
{
    TerrainData& data = NewData(1, 1);
    SplatMaterials& materials = Make(&data);
    const int keyword = ShaderKeyword::Create("_TERRAIN_NORMAL_MAP");
    EXPECT_FALSE(Passes()[0]->GetShaderKeywords().IsEnabled(keyword));
    data.GetSplatDatabase().m_Splats[0].normalMap.SetInstanceID(NewTexture()->GetInstanceID());
    // The normal map was set directly in the database, so the pass learns of it through this call.
    materials.UpdateMaterials();
    EXPECT_TRUE(Passes()[0]->GetShaderKeywords().IsEnabled(keyword));
    EXPECT_NE(Passes()[0]->GetTexture(Name("_Normal0")), nullptr);
    // Taking the map away has to switch the keyword off on the same material, or the pass would go
    // on using the normal-map variant.
    data.GetSplatDatabase().m_Splats[0].normalMap.SetInstanceID(0);
    materials.UpdateMaterials();
    EXPECT_FALSE(Passes()[0]->GetShaderKeywords().IsEnabled(keyword));
}

TEST_F(SplatMaterialsTest, AShaderWithoutTheSplatCountTagGetsOnlyTheBaseMap)
{
    TerrainData& data = NewData(2, 1);
    const char* const names[3] = {"Test/Untagged", "Test/Terrain-Add", "Test/Terrain-Base"};
    Make(&data, nullptr, names);
    Material* pass = Passes()[0];
    EXPECT_EQ(pass->GetTexture(Name("_MainTex")), data.GetSplatDatabase().GetBasemap());
    EXPECT_EQ(pass->GetTexture(Name("_Splat0")), nullptr);
    EXPECT_EQ(pass->GetTexture(Name("_Control")), nullptr);
}

TEST_F(SplatMaterialsTest, ATemplateIsCopiedOnlyWhenItsHashChanges)
{
    TerrainData& data = NewData(5, 2);
    Material* materialTemplate = Material::CreateWithShader(m_Mapper->FindShaderByName("Test/Terrain"), 0);
    m_Objects.push_back(materialTemplate);
    materialTemplate->SetColor(Name("_Color"), ColorRGBAf(0.5f, 0.0f, 0.0f, 1.0f));
    SplatMaterials& materials = Make(&data, materialTemplate);
    for (Material* pass : Passes())
    {
        EXPECT_EQ(pass->GetColor(Name("_Color")).r, 0.5f);
        // A blue mark on the pass itself. A second copy of the template would overwrite it with
        // red 0.5 and blue 0.
        pass->SetColor(Name("_Color"), ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    }
    materials.UpdateMaterials();
    EXPECT_EQ(Passes()[1]->GetColor(Name("_Color")).b, 1.0f) << "an unchanged template is not copied again";

    // Changing a property changes the hash, so the next update copies the template over both
    // passes and the blue mark goes.
    materialTemplate->SetColor(Name("_Color"), ColorRGBAf(0.25f, 0.0f, 0.0f, 1.0f));
    materials.UpdateMaterials();
    for (Material* pass : Passes())
    {
        EXPECT_EQ(pass->GetColor(Name("_Color")).r, 0.25f);
    }
    EXPECT_EQ(materials.GetBasemapMaterial()->GetColor(Name("_Color")).r, 0.25f);
    // A template leaves the legacy values alone.
    EXPECT_EQ(Passes()[0]->GetFloat(Name("_Shininess")), 1.0f);
}

TEST_F(SplatMaterialsTest, WithoutATemplateTheLegacySpecularFollowsEveryUpdate)
{
    TerrainData& data = NewData(1, 1);
    SplatMaterials& materials = Make(&data);
    Material* pass = Passes()[0];
    // Make passes green 102, and 102 / 255 = 0.4.
    EXPECT_FLOAT_EQ(pass->GetColor(Name("_SpecColor")).g, 0.4f);
    EXPECT_EQ(pass->GetFloat(Name("_Shininess")), 0.25f);
    materials.SetLegacySpecular(ColorRGBA32(255, 0, 0, 255), 0.75f);
    // A value written by hand, so the 0.75 below shows that the update writes the legacy values
    // again and to the same material object.
    pass->SetFloat(Name("_Shininess"), 9.0f);
    materials.UpdateMaterials();
    EXPECT_EQ(pass->GetFloat(Name("_Shininess")), 0.75f);
    EXPECT_EQ(materials.GetBasemapMaterial()->GetFloat(Name("_Shininess")), 0.75f);
    EXPECT_EQ(materials.GetBasemapMaterial()->GetColor(Name("_SpecColor")).r, 1.0f);

    // Without terrain data the texture slots are cleared and no base-map material is kept.
    materials.SetTerrainData(PPtr<TerrainData>());
    EXPECT_EQ(Passes()[0]->GetTexture(Name("_Splat0")), nullptr);
    EXPECT_EQ(Passes()[0]->GetTexture(Name("_MainTex")), nullptr);
    EXPECT_EQ(materials.GetBasemapMaterial(), nullptr);
}

TEST_F(SplatMaterialsTest, MissingShadersFallBackToDiffuseWithOneError)
{
    TerrainData& data = NewData(1, 1);
    const char* const names[3] = {"Test/Gone", "Test/Gone-Add", "Test/Gone-Base"};
    // All three names are unknown to the mapper, yet the message may appear once, not once for
    // each name.
    std::string log = CaptureReports([&] { Make(&data, nullptr, names); });
    EXPECT_EQ(CountOccurrences(log, "Unable to find shaders used for the terrain engine. Please include "
                                    "Nature/Terrain/Diffuse shader in Graphics settings."),
              1u)
        << log;
    // The mapper finds "Legacy Shaders/Diffuse" under this short name.
    Shader* diffuse = m_Mapper->FindShaderByName("Diffuse");
    ASSERT_NE(diffuse, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(m_Materials->GetShader(i), diffuse);
    }
    // Found by name, the dependencies come from the first pass.
    CaptureReports([&] { m_Materials.reset(); });
    // The old materials were reset first because Make constructs the new object before its
    // assignment would release the old one.
    log = CaptureReports([&] { Make(&data); });
    EXPECT_EQ(CountOccurrences(log, "Unable to find shaders"), 0u) << log;
    EXPECT_EQ(m_Materials->GetShader(2), m_Mapper->FindShaderByName("Test/Terrain-Add"));
}
