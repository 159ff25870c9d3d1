/*
 * Exercises materials from their saved values through the property sheet built from them to what a
 * device draws. MaterialShaderScope supplies the built-in error shader and owns the shaders and
 * materials of a test. The MaterialTest cases run on a recording device and check conversion,
 * merging, serialization, textures, keywords, hashes and dirty marks. The later fixtures use a
 * headless OpenGL ES context, draw with real shaders and compare pixels. In all of them the device
 * has to be current before the scope is made, and the scope has to go before the device does.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::FileSystem, TestSetup::EngineClasses, TestSetup::ManagerTable,
                 TestSetup::PersistentManager);

namespace
{
// The resolver is a plain function without a context argument, so the error shader's id reaches it
// through this global. MaterialShaderScope sets it before it installs the resolver.
InstanceID g_MaterialErrorShaderID = 0;

InstanceID MaterialResolveResource(const char*, int64_t localID)
{
    // Local id 17 is the one the scope registers; for other ids the answer is 0, the id of no
    // object.
    return localID == 17 ? g_MaterialErrorShaderID : 0;
}

// A file that cannot be opened gives an empty string and no error here. Binary mode keeps the line
// ends as they are stored.
std::string MaterialReadDataFile(const char* name)
{
    std::ifstream file(std::string(VORLA_SHADER_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The properties cover the cases the tests tell apart: a plain colour, a colour and a float marked
// [Gamma], an unmarked float, a vector and two texture slots. _SrcBlend is named by the first
// pass's Blend, so it alone among them feeds render state. The Queue tag gives the 3000 and the
// two passes give the pass count that the first test expects.
const char* const kMaterialShaderText = "Shader \"Test/Material\" {\n"
                                        "Properties {\n"
                                        "  _MainTex (\"Main\", 2D) = \"white\" {}\n"
                                        "  _DetailTex (\"Detail\", 2D) = \"black\" {}\n"
                                        "  _Color (\"Tint\", Color) = (1, 1, 1, 1)\n"
                                        "  [Gamma] _GammaColor (\"Gamma tint\", Color) = (1, 1, 1, 1)\n"
                                        "  [Gamma] _GammaFloat (\"Gamma float\", Float) = 1\n"
                                        "  _Plain (\"Plain\", Float) = 0.25\n"
                                        "  _Offsets (\"Offsets\", Vector) = (0, 0, 0, 0)\n"
                                        "  _SrcBlend (\"Src\", Float) = 1\n"
                                        "}\n"
                                        "SubShader { Tags { \"Queue\"=\"Transparent\" \"RenderType\"=\"Fade\" }\n"
                                        "  Pass { Blend [_SrcBlend] Zero }\n"
                                        "  Pass { }\n"
                                        "}\n"
                                        "}";

// The error shader registered as the built-in resource with local id 17, the shaders a test makes
// and the materials it keeps, deleted in that order when the scope goes.
class MaterialShaderScope
{
public:
    MaterialShaderScope()
    {
        Prismark::InitializeGlobals();
        // The error shader goes through MakeShader like the others, so it is on the shaders list
        // and the destructor needs no extra step for it.
        errorShader = MakeShader(MaterialReadDataFile("Internal-ErrorShader.shader"));
        g_MaterialErrorShaderID = errorShader->GetInstanceID();
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        resources.Clear();
        resources.SetResolver(&MaterialResolveResource);
        resources.RegisterResource(17, "Internal-ErrorShader.shader", "Shader");
        resources.SortEntries();
        resources.MarkInitialized(true);
    }

    ~MaterialShaderScope()
    {
        // Materials go first because they refer to shaders. Deleting a shader while a material
        // still used it would leave that material pointing at a destroyed object.
        for (Material* material : materials)
        {
            DeleteObjectNow(material);
        }
        for (Shader* made : shaders)
        {
            DeleteObjectNow(made);
        }
        // A test may have switched to linear space; clearing the setting keeps its conversions out
        // of the next test.
        ClearActiveColorSpaceSettings();
        Shader::CleanupPrismark();
        GetBuiltinResourceManager().Clear();
        GetBuiltinResourceManager().SetResolver(nullptr);
    }

    // A copy would hold the same raw pointers and delete the objects a second time.
    MaterialShaderScope(const MaterialShaderScope&) = delete;
    MaterialShaderScope& operator=(const MaterialShaderScope&) = delete;

    // The text is parsed at once on the current device. The scope owns the result, so callers must
    // not delete it.
    Shader* MakeShader(const std::string& text)
    {
        auto* made = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        made->SetScript(EngineString(text.c_str()));
        shaders.push_back(made);
        return made;
    }

    // Hands the material to the scope for deletion and returns it, so that a creating call can be
    // wrapped in one expression. A material must be kept once, as the destructor deletes each
    // entry of the list.
    Material* Keep(Material* material)
    {
        materials.push_back(material);
        return material;
    }

    Shader* errorShader = nullptr;
    std::vector<Shader*> shaders;
    std::vector<Material*> materials;
};

// A recording device, the shader scope and the shader above.
class MaterialTest : public testing::Test
{
protected:
    // The members are set up in the order they are declared: device, scope, then the shortcuts
    // into the scope and the test shader. Parsing needs the device, and destruction runs in
    // reverse, so the scope deletes its objects while the device still exists.
    MaterialTest()
        : errorShader(scope.errorShader)
        , shaders(scope.shaders)
        , shader(scope.MakeShader(kMaterialShaderText))
    {
    }

    Material* Keep(Material* material) { return scope.Keep(material); }

    Material* MakeMaterial() { return Keep(Material::CreateWithShader(shader, 0)); }

    ShaderTestBuilder::ShaderTestDevice device;
    MaterialShaderScope scope;
    Shader* errorShader;
    // A reference to the scope's own list, so a shader that a test pushes here is deleted with the
    // rest.
    std::vector<Shader*>& shaders;
    Shader* shader;
};

// Writes the object into fixed size blocks and then copies them out through a block reader, which
// gives the record as one contiguous vector whatever its length.
std::vector<uint8_t> MaterialWriteRecord(Object& object)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    object.Transfer_BinaryWrite(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), int32_t(bytes.size()), BlockMemoryCacheWriter::kBlockSize);
    // An object that wrote nothing would leave no bytes to copy and no valid place to put them.
    if (!bytes.empty())
    {
        cacher.ReadDirect(bytes.data(), 0, bytes.size());
    }
    return bytes;
}

void MaterialReadRecord(Object& object, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> padded = bytes;
    // The eight zero bytes are slack behind the record. The reader is still told the true length,
    // so the limit it checks counts against is that of the record and not of the padded buffer.
    padded.resize(bytes.size() + 8, 0);
    uint8_t* blocks[] = {padded.data()};
    MemoryCacherReadBlocks cacher(blocks, int32_t(bytes.size()), padded.size());
    BinaryReadTransfer transfer(0, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    object.Transfer_BinaryRead(transfer);
    transfer.GetCachedReader().End();
}

// Little-endian words and padded strings of a hand-made record.
void MaterialPushWord(std::vector<uint8_t>& bytes, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes.push_back(uint8_t(word >> (8 * i)));
    }
}

void MaterialPushFloat(std::vector<uint8_t>& bytes, float value)
{
    uint32_t word = 0;
    // Copying the bytes takes the float's bit pattern without breaking the aliasing rules.
    std::memcpy(&word, &value, 4);
    MaterialPushWord(bytes, word);
}

void MaterialPushString(std::vector<uint8_t>& bytes, const std::string& text)
{
    MaterialPushWord(bytes, uint32_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    // The padding goes by the whole vector's size, which works because the pieces before it also
    // end on a multiple of four. "_Twice" takes 4 bytes of length, 6 of text and 2 of padding, 12
    // in all.
    while (bytes.size() % 4 != 0)
    {
        bytes.push_back(0);
    }
}

float MaterialSheetFloat(const Material& material, const char* name)
{
    // This reads the sheet directly, past the conversion that GetFloat applies, so a test sees the
    // stored value. A name that is absent throws from at() and cannot pass for 0.
    return material.GetPropertySheet()->GetFloats().at(FastPropertyName(name));
}

// The reference points into the sheet's map, so read it before the sheet is rebuilt.
const Vector4f& MaterialSheetVector(const Material& material, const char* name)
{
    return material.GetPropertySheet()->GetVectors().at(FastPropertyName(name));
}
} // namespace

TEST_F(MaterialTest, QueuePassCountAndTagsComeFromTheShaderUnlessOverridden)
{
    Material* material = MakeMaterial();
    EXPECT_STREQ(material->GetName(), "Test/Material");
    EXPECT_EQ(material->GetEffectiveRenderQueue(), 3000);
    // Zero is a real override and not a way to say none; a negative value such as -5 gives the
    // queue back to the shader.
    material->SetCustomRenderQueue(0);
    EXPECT_EQ(material->GetEffectiveRenderQueue(), 0);
    material->SetCustomRenderQueue(-5);
    EXPECT_EQ(material->GetEffectiveRenderQueue(), 3000);
    EXPECT_EQ(material->GetPassCount(), 2);
    EXPECT_EQ(material->GetTag("RenderType", true, "none"), "Fade");
    EXPECT_EQ(material->GetTag("Missing", false, "none"), "none");

    // Without a shader the error shader serves drawing, but tags stay unanswered.
    Material* bare = Keep(Material::NewMaterial(4, kMemBaseObject));
    EXPECT_EQ(bare->GetShader(), errorShader);
    EXPECT_EQ(bare->GetTag("RenderType", false, "none"), "none");
}

TEST_F(MaterialTest, GammaPropertiesConvertOnlyInLinearSpace)
{
    Material* material = MakeMaterial();
    const FastPropertyName gammaFloat("_GammaFloat");
    const FastPropertyName plain("_Plain");
    const FastPropertyName gammaColor("_GammaColor");
    const FastPropertyName color("_Color");

    struct Case
    {
        // The field stored is what the sheet must hold, while set is what goes in and has to come
        // back from GetFloat.
        bool linear;
        const char* property;
        float set;
        float stored;
    };

    // The values pick out the branches of the sRGB curve. 0.04045 is the end of the straight part
    // and is divided by 12.92, giving about 0.00313. 0.5 takes the power part and gives about
    // 0.214. 2.0 lies above 1 and follows a plain power of 2.2, giving about 4.59.
    const Case cases[] = {
        {false, "_GammaFloat", 0.04045f, 0.04045f},
        {true, "_Plain", 0.04045f, 0.04045f},
        {true, "_GammaFloat", 0.04045f, 0.04045f / 12.92f},
        {true, "_GammaFloat", 2.0f, std::pow(2.0f, 2.2f)},
        {true, "_GammaFloat", 0.5f, std::pow((0.5f + 0.055f) / 1.055f, 2.4f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.property) + " " + std::to_string(c.set));
        SetActiveColorSpaceSettings(c.linear ? kLinearColorSpace : kGammaColorSpace, true);
        // The same material is used throughout, so the last case leaves _GammaFloat at 0.5, and
        // the second leaves _Plain at 0.04045. Checks further down rely on both.
        material->SetFloat(FastPropertyName(c.property), c.set);
        EXPECT_EQ(MaterialSheetFloat(*material, c.property), c.stored);
        EXPECT_NEAR(material->GetFloat(FastPropertyName(c.property)), c.set, 1e-4f);
    }
    // The saved value is the one set.
    EXPECT_EQ(material->GetSavedProperties().m_Floats.at(gammaFloat), 0.5f);

    SetActiveColorSpaceSettings(kLinearColorSpace, true);
    material->SetFloat(gammaFloat, 0.0f);
    EXPECT_EQ(material->GetFloat(gammaFloat), 0.0f);
    // A negative value has no place on the curve and reads back as 0.
    material->SetFloat(gammaFloat, -1.0f);
    EXPECT_EQ(material->GetFloat(gammaFloat), 0.0f);
    EXPECT_EQ(material->GetFloat(plain), 0.04045f);

    material->SetColor(gammaColor, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_NEAR(MaterialSheetVector(*material, "_GammaColor").x, 0.214f, 0.001f);
    // SetColor converts red, green and blue and leaves alpha as given, so w stays 0.5.
    EXPECT_EQ(MaterialSheetVector(*material, "_GammaColor").w, 0.5f);
    EXPECT_NEAR(material->GetColor(gammaColor).g, 0.5f, 1e-4f);
    // Set by index, the fourth component is treated as a gamma float like any other, so here alpha
    // does become 0.214.
    material->SetColorIndexed(gammaColor, 3, 0.5f);
    EXPECT_NEAR(MaterialSheetVector(*material, "_GammaColor").w, 0.214f, 0.001f);
    // Colour properties are gamma ones; a vector is not.
    material->SetColor(color, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_NEAR(MaterialSheetVector(*material, "_Color").x, 0.214f, 0.001f);
    // The declared type decides and not the setter: _Offsets is a Vector, so a colour written to
    // it stays 0.5 even in linear space.
    material->SetColor(FastPropertyName("_Offsets"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(MaterialSheetVector(*material, "_Offsets").x, 0.5f);
}

TEST_F(MaterialTest, SavedPropertiesGainTheShadersDefaultsAndKeepUndeclaredEntries)
{
    Material* material = Keep(Material::NewMaterial(4, kMemBaseObject));
    // This refers to the material's own record, so the checks below see what SetShader adds to it.
    VorlaPropertySheet& saved = material->GetWritableSavedProperties();
    saved.m_Colors[FastPropertyName("_GammaColor")] = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    saved.m_Floats[FastPropertyName("_Undeclared")] = 7.0f;
    // The colour space is chosen before the shader, because SetShader builds the sheet and
    // converts the saved colour on the way into it.
    SetActiveColorSpaceSettings(kLinearColorSpace, true);
    material->SetShader(shader);

    EXPECT_EQ(saved.m_Floats.at(FastPropertyName("_Plain")), 0.25f);
    EXPECT_EQ(saved.m_Floats.at(FastPropertyName("_Undeclared")), 7.0f);
    EXPECT_EQ(saved.m_TexEnvs.count(FastPropertyName("_MainTex")), 1u);
    EXPECT_EQ(saved.m_TexEnvs.count(FastPropertyName("_DetailTex")), 1u);
    // The texture's scale-and-offset vector is carried by its slot.
    EXPECT_EQ(saved.m_Colors.count(FastPropertyName("_MainTex_ST")), 0u);
    // The three are _Color, _GammaColor and _Offsets, since vectors and colours share one map.
    EXPECT_EQ(saved.m_Colors.size(), 3u);
    // The saved colour reaches the sheet converted, and the record keeps what it held.
    EXPECT_NEAR(MaterialSheetVector(*material, "_GammaColor").x, 0.214f, 0.001f);
    EXPECT_EQ(MaterialSheetVector(*material, "_GammaColor").w, 0.5f);
    EXPECT_EQ(saved.m_Colors.at(FastPropertyName("_GammaColor")).r, 0.5f);
    EXPECT_FALSE(material->GetPropertySheet()->HasProperty(FastPropertyName("_Undeclared")));

    // A value only the sheet has goes with the next rebuild.
    material->SetFloat(FastPropertyName("_SheetOnly"), 3.0f);
    EXPECT_TRUE(material->HasProperty(FastPropertyName("_SheetOnly")));
    material->RebuildPropertySheet();
    EXPECT_FALSE(material->HasProperty(FastPropertyName("_SheetOnly")));

    material->SetTextureScale(FastPropertyName("_MainTex"), Vector2f(2.0f, 3.0f));
    EXPECT_EQ(material->GetTextureScale(FastPropertyName("_MainTex")).y, 3.0f);
    EXPECT_EQ(saved.m_TexEnvs.at(FastPropertyName("_MainTex")).m_Scale.x, 2.0f);
    // A slot that does not exist answers with the neutral scale of 1.
    EXPECT_EQ(material->GetTextureScale(FastPropertyName("_Nothing")).x, 1.0f);
}

// Writes one changed material in three file forms, loads each back through the persistent manager
// and compares the result with the original. Every kind of saved value is changed first, so that a
// field left unread would show up as its default.
TEST_F(MaterialTest, RecordReadsBackInEveryFormWithItsDecodedContent)
{
    Material* material = MakeMaterial();
    material->SetName("Written");
    material->SetTextureScale(FastPropertyName("_MainTex"), Vector2f(2.0f, 3.0f));
    material->SetTextureOffset(FastPropertyName("_DetailTex"), Vector2f(0.5f, 0.25f));
    material->SetFloat(FastPropertyName("_Plain"), 0.75f);
    material->SetColor(FastPropertyName("_Color"), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    material->EnableKeyword("MATERIAL_TEST_ON");
    material->SetCustomRenderQueue(2450);

    struct Case
    {
        const char* name;
        bool trees;
        bool bigEndian;
    };

    const Case cases[] = {
        {"material-checked", true, false}, {"material-binary", false, false}, {"material-swapped", true, true}};
    FileSystem::Get().MountMemoryFileSystem();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedFileWriter writer(c.trees);
        writer.SetBigEndian(c.bigEndian);
        writer.AddObject(1, *material);
        // The shader goes into the same file under id 2, so the material's reference to it can be
        // resolved on loading. The check on GetShaderPPtr depends on this.
        writer.AddObject(2, *shader);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.WriteToMemory(bytes));
        const std::string file = std::string("mem:/") + c.name;
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), file.c_str()));
        // A stream stays loaded for the process: each run opens its own archive.
        static int s_Opened = 0;
        // The counter runs on over the cases and repeated runs of the test. The first path in a
        // process is "archive:/CAB-material-checked-1/CAB-material-checked", and the second case
        // gets -2.
        const std::string path =
            std::string("archive:/CAB-") + c.name + "-" + std::to_string(++s_Opened) + "/CAB-" + c.name;
        ASSERT_TRUE(GetPersistentManager().LoadExternalStream(path.c_str(), file.c_str(), 256, 0, -1));
        // Dereferencing the id loads the object; the cast gives null if it turned out to be of
        // another type.
        auto* read = dynamic_cast<Material*>(
            DereferenceInstanceID(GetPersistentManager().GetInstanceIDForPathAndLocalID(path.c_str(), 1)));
        ASSERT_NE(read, nullptr);
        Keep(read);
        const InstanceID readShader = GetPersistentManager().GetInstanceIDForPathAndLocalID(path.c_str(), 2);
        // Loading the material may have loaded its shader as well. If so, it joins the scope's
        // list, so that it is deleted after the materials and does not outlive the test.
        if (auto* loadedShader = dynamic_cast<Shader*>(FindLoadedObject(readShader)))
        {
            shaders.push_back(loadedShader);
        }
        EXPECT_STREQ(read->GetName(), "Written");
        EXPECT_EQ(read->GetShaderPPtr(), readShader);
        EXPECT_EQ(read->GetShaderKeywordsString(), "MATERIAL_TEST_ON");
        EXPECT_EQ(read->GetShaderKeywords(), material->GetShaderKeywords());
        EXPECT_EQ(read->GetCustomRenderQueue(), 2450);
        const VorlaPropertySheet& want = material->GetSavedProperties();
        const VorlaPropertySheet& got = read->GetSavedProperties();
        EXPECT_EQ(got.m_Floats, want.m_Floats);
        // Equal sizes together with at() for each wanted name prove that both maps have the same
        // names; at() alone would let extra entries through.
        ASSERT_EQ(got.m_Colors.size(), want.m_Colors.size());
        for (const auto& [name, color] : want.m_Colors)
        {
            EXPECT_EQ(got.m_Colors.at(name).b, color.b) << name.GetName();
        }
        ASSERT_EQ(got.m_TexEnvs.size(), want.m_TexEnvs.size());
        for (const auto& [name, texEnv] : want.m_TexEnvs)
        {
            EXPECT_EQ(got.m_TexEnvs.at(name).m_Scale.y, texEnv.m_Scale.y) << name.GetName();
            EXPECT_EQ(got.m_TexEnvs.at(name).m_Offset.x, texEnv.m_Offset.x) << name.GetName();
        }
        // Looks past the saved record: the loaded material must also have built a sheet with the
        // value in it.
        EXPECT_EQ(MaterialSheetFloat(*read, "_Plain"), 0.75f);
    }
}

TEST_F(MaterialTest, HandMadeRecordsKeepTheFirstOfTwoNamesAndEmptyOnesWriteThreeZeroCounts)
{
    Material* material = Keep(Material::NewMaterial(4, kMemBaseObject));
    std::vector<uint8_t> empty = MaterialWriteRecord(*material);
    // The record ends with the three counts of the empty saved properties.
    ASSERT_GE(empty.size(), 12u);
    EXPECT_EQ(std::vector<uint8_t>(empty.end() - 12, empty.end()), std::vector<uint8_t>(12, 0));

    // The record is put together by hand in the order the material reads it, because a map could
    // never write the same name twice.
    std::vector<uint8_t> bytes;
    MaterialPushString(bytes, "Hand made");
    MaterialPushWord(bytes, 0); // m_Shader: file id and path id
    MaterialPushWord(bytes, 0);
    MaterialPushWord(bytes, 0);
    MaterialPushString(bytes, "");
    MaterialPushWord(bytes, 5);
    MaterialPushWord(bytes, uint32_t(-1));
    MaterialPushWord(bytes, 0); // no textures
    // Two floats follow under one name. The reader has to take both off the stream and keep the
    // 1.0 that came first.
    MaterialPushWord(bytes, 2);
    MaterialPushString(bytes, "_Twice");
    MaterialPushFloat(bytes, 1.0f);
    MaterialPushString(bytes, "_Twice");
    MaterialPushFloat(bytes, 2.0f);
    MaterialPushWord(bytes, 0); // no colours
    MaterialReadRecord(*material, bytes);
    EXPECT_STREQ(material->GetName(), "Hand made");
    EXPECT_EQ(material->GetSavedProperties().m_Floats.size(), 1u);
    EXPECT_EQ(material->GetSavedProperties().m_Floats.at(FastPropertyName("_Twice")), 1.0f);

    // A count that cannot fit the remaining bytes refuses the record; the material keeps its values.
    std::vector<uint8_t> bad = bytes;
    // Removes the colour count and both float entries, which take 16 bytes each: 12 for the name
    // and 4 for the value. The record then ends with the float count of 2, so the huge word stands
    // where the first name's length is read, with nothing behind it.
    bad.resize(bad.size() - 4 - 2 * 16);
    MaterialPushWord(bad, 0x10000000);
    const std::string reports = CaptureReports([&] { MaterialReadRecord(*material, bad); });
    EXPECT_NE(reports.find("Material " + std::to_string(material->GetInstanceID())), std::string::npos) << reports;
    // The value is the one from the good record above, so the refused read did not empty the map
    // either.
    EXPECT_EQ(material->GetSavedProperties().m_Floats.at(FastPropertyName("_Twice")), 1.0f);
}

namespace
{
// Collects every reference a remap visits.
class MaterialReferenceCollector : public GenerateIDFunctor
{
public:
    int32_t MapInstanceID(int32_t instanceID, int32_t) override
    {
        ids.push_back(instanceID);
        // Returning the id unchanged makes the remap a pure visit that leaves the material's
        // references as they were.
        return instanceID;
    }

    std::vector<int32_t> ids;
};
} // namespace

TEST_F(MaterialTest, RemapVisitsTheShaderAndEverySavedTexture)
{
    Material* material = MakeMaterial();
    VorlaPropertySheet& saved = material->GetWritableSavedProperties();
    // No textures with these ids need to exist: the remap passes on the stored ids. "_Kept" is not
    // declared by the shader, which shows that the walk follows the saved record and not the
    // declared slots.
    saved.m_TexEnvs[FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(1234);
    saved.m_TexEnvs[FastPropertyName("_Kept")].m_Texture = PPtr<Texture>(5678);
    MaterialReferenceCollector collector;
    RemapTransfer transfer(0, false);
    transfer.SetGenerateIDFunctor(&collector);
    material->Transfer_Remap(transfer);
    std::sort(collector.ids.begin(), collector.ids.end());
    // The 0 is the empty _DetailTex slot, which is visited as well. Both lists are sorted because
    // the order of the visits is not part of the check and the shader's id can fall anywhere among
    // the others.
    std::vector<int32_t> expected = {0, shader->GetInstanceID(), 1234, 5678};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(collector.ids, expected);
}

TEST_F(MaterialTest, TexturesAreSavedByIdAndBoundInTheSheet)
{
    Material* material = MakeMaterial();
    auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    ASSERT_TRUE(texture->InitTexture(4, 4, int32_t(TextureFormat::RGBA32), 0, 1, 0));
    const FastPropertyName mainTex("_MainTex");
    material->SetTexture(mainTex, texture);
    EXPECT_EQ(material->GetTexture(mainTex), texture);
    EXPECT_EQ(material->GetSavedProperties().m_TexEnvs.at(mainTex).m_Texture.GetInstanceID(), texture->GetInstanceID());
    // The sheet holds the texture as a ShaderTextureSource, so the pointer is converted to that
    // type before the two are compared.
    EXPECT_EQ(material->GetPropertySheet()->GetTextures().at(mainTex).texEnv.m_Texture,
              static_cast<ShaderTextureSource*>(texture));
    // A rebuilt sheet binds the saved texture again.
    material->RebuildPropertySheet();
    EXPECT_EQ(material->GetPropertySheet()->GetTextures().at(mainTex).texEnv.m_Texture,
              static_cast<ShaderTextureSource*>(texture));
    // Setting null clears the slot, so nothing refers to the texture when it is deleted below. The
    // test made the texture itself, and the scope knows nothing of it.
    material->SetTexture(mainTex, nullptr);
    EXPECT_EQ(material->GetTexture(mainTex), nullptr);
    EXPECT_EQ(material->GetTexture(FastPropertyName("_NotSaved")), nullptr);
    DeleteObjectNow(texture);
}

// The data builder stores shaders unparsed and sets the textures of the materials over them: the
// texture is saved although the shader names no slot yet, and the sheet binds it once the shader is
// parsed (else the slot's default "white" texture is drawn in its place).
TEST_F(MaterialTest, ATextureSetOverAnUnparsedShaderIsSavedAndBoundOnceItParses)
{
    auto* unparsed = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
    shaders.push_back(unparsed);
    // This stores the text and a name without building anything, so the shader has no properties
    // for the material to take defaults from.
    unparsed->SetTextWithoutParsing(EngineString(kMaterialShaderText), EngineString("Test/Material"));
    Material* material = Keep(Material::NewMaterial(4, kMemBaseObject));
    material->SetShader(unparsed);
    auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    ASSERT_TRUE(texture->InitTexture(4, 4, int32_t(TextureFormat::Alpha8), 0, 1, 0));
    const FastPropertyName mainTex("_MainTex");
    material->SetTexture(mainTex, texture);
    // With no slot declared, the answer has to come from the saved record. _DetailTex was never
    // set and has not been added from the defaults yet, so it reads as null.
    EXPECT_EQ(material->GetTexture(mainTex), texture);
    EXPECT_EQ(material->GetTexture(FastPropertyName("_DetailTex")), nullptr);

    // From here on the shader declares its slots. The rebuild then joins the declared _MainTex
    // with the texture saved earlier.
    ASSERT_TRUE(unparsed->SetScript(EngineString(kMaterialShaderText)));
    material->RebuildPropertySheet();
    ASSERT_NE(material->GetPropertySheet(), nullptr);
    EXPECT_EQ(material->GetPropertySheet()->GetTextures().at(mainTex).texEnv.m_Texture,
              static_cast<ShaderTextureSource*>(texture));
    EXPECT_EQ(material->GetTexture(mainTex), texture);
    DeleteObjectNow(texture);
}

TEST_F(MaterialTest, InstancesCopiesAndKeywords)
{
    Material* material = MakeMaterial();
    material->EnableKeyword("MATERIAL_TEST_A");
    material->SetFloat(FastPropertyName("_Plain"), 0.5f);
    Object* renderer = shader; // any object stands in for the renderer's id

    // The copy belongs to the given renderer and has its own name, sheet and sheet owner, so
    // changing it leaves the source material alone.
    Material* copy = Keep(Material::GetInstantiatedMaterial(material, renderer, 1));
    ASSERT_NE(copy, material);
    EXPECT_STREQ(copy->GetName(), "Test/Material (Instance)");
    EXPECT_EQ(copy->GetOwnerRenderer(), renderer->GetInstanceID());
    EXPECT_EQ(copy->GetShaderKeywords(), material->GetShaderKeywords());
    EXPECT_EQ(copy->GetSavedProperties().m_Floats, material->GetSavedProperties().m_Floats);
    EXPECT_NE(copy->GetPropertySheet(), material->GetPropertySheet());
    EXPECT_EQ(copy->GetPropertySheet()->GetOwner(), copy);
    // Asked again with a material that this renderer already owns, the call returns that material.
    // Without this, repeated calls would pile up copies and " (Instance)" suffixes.
    EXPECT_EQ(Material::GetInstantiatedMaterial(copy, renderer, 1), copy);
    EXPECT_STREQ(copy->GetName(), "Test/Material (Instance)");

    // Unlike an instance, a material made from another one takes over the saved values but starts
    // without keywords.
    Material* made = Keep(Material::CreateWithMaterial(material, 0));
    EXPECT_TRUE(made->GetShaderKeywords().IsEmpty());
    EXPECT_EQ(made->GetShaderKeywordsString(), "");
    EXPECT_EQ(made->GetSavedProperties().m_Floats.at(FastPropertyName("_Plain")), 0.5f);

    const ShaderKeywordMask before = material->GetShaderKeywords();
    const std::string text = material->GetShaderKeywordsString().c_str();
    const int32_t count = ShaderKeyword::GetKeywordCount();
    // Brings the hashes up to date and clears the dirty mark, so that the check after
    // DisableKeyword shows the effect of that call alone.
    material->UpdateStateHashes();
    // Looking up an unknown keyword registers it, so the keyword count grows by one. The
    // material's own mask and text do not change, and for that reason it must not turn dirty.
    material->DisableKeyword("MATERIAL_TEST_NEVER_SEEN");
    EXPECT_EQ(ShaderKeyword::GetKeywordCount(), count + 1);
    EXPECT_EQ(material->GetShaderKeywords(), before);
    EXPECT_EQ(material->GetShaderKeywordsString(), text.c_str());
    EXPECT_FALSE(material->IsStateDirty());

    // The new text replaces the whole set: MATERIAL_TEST_A is gone, and the names given as C, B
    // come back as B, C.
    material->SetShaderKeywordsFromString("MATERIAL_TEST_C MATERIAL_TEST_B");
    EXPECT_EQ(material->GetShaderKeywordsString(), "MATERIAL_TEST_B MATERIAL_TEST_C");
    EXPECT_TRUE(material->IsStateDirty());
}

TEST_F(MaterialTest, ContentHashCoversSavedDataOnly)
{
    Material* first = MakeMaterial();
    Material* second = MakeMaterial();
    EXPECT_EQ(first->ComputeHash(), second->ComputeHash());
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // Neither the matrix nor the undeclared float enters the saved record; both live in the sheet
    // alone and so leave the hash as it was. _Plain is declared and saved, so moving it from 0.25
    // to 0.9 changes the hash.
    second->SetMatrix(FastPropertyName("_SomeMatrix"), matrix);
    second->SetFloat(FastPropertyName("_NotDeclared"), 4.0f);
    EXPECT_EQ(first->ComputeHash(), second->ComputeHash());
    second->SetFloat(FastPropertyName("_Plain"), 0.9f);
    EXPECT_NE(first->ComputeHash(), second->ComputeHash());
}

TEST_F(MaterialTest, StatePropertiesAndReparseMarkMaterialsDirty)
{
    Material* material = MakeMaterial();
    EXPECT_FALSE(material->IsStateDirty());
    // _Plain is not used by any pass's state, so changing it must not cost a rebuild of the state.
    // _SrcBlend below is read by the first pass's Blend.
    material->SetFloat(FastPropertyName("_Plain"), 0.5f);
    EXPECT_FALSE(material->IsStateDirty());
    const uint32_t hash = material->GetStateKeyHash();
    material->SetFloat(FastPropertyName("_SrcBlend"), 5.0f);
    EXPECT_TRUE(material->IsStateDirty());
    // The key hash is worked out here and not in SetFloat, which merely marks the material. The
    // comparison has to come after this call.
    material->UpdateStateHashes();
    EXPECT_NE(material->GetStateKeyHash(), hash);
    EXPECT_FALSE(material->IsStateDirty());

    Shader::ReparseAll({shader->GetInstanceID()});
    // The states built from the shader may have changed with its text, so its materials are marked
    // although none of their values moved.
    EXPECT_TRUE(material->IsStateDirty());
}

namespace
{
// Throws from the pass count, which every own-shader pass set-up calls.
class MaterialThrowingDevice : public ShaderTestBuilder::ShaderTestDevice
{
public:
    void IncrementSetPassCount() override { throw std::runtime_error("refused"); }
};
} // namespace

TEST_F(MaterialTest, SetPassMergesTheKeywordsForTheCallOnly)
{
    Material* material = MakeMaterial();
    material->EnableKeyword("MATERIAL_TEST_PASS");
    ShaderKeywordState state;
    state.wordCount = 2;
    // The bits are arbitrary but differ between the two words, so a restore that missed one of
    // them would be seen.
    state.mask.words[0] = 0x1;
    state.mask.words[1] = 0x2;
    const ShaderKeywordMask before = state.mask;
    device.ClearCallLog();
    material->SetPass(0, state);
    // The caller's state is used as the working mask during the call, so the material's
    // MATERIAL_TEST_PASS bit has to be taken out again before the call returns.
    EXPECT_EQ(state.mask, before);
    EXPECT_FALSE(device.GetCallLog().empty());

    // Shadow casting asked of a shader without a shadow-caster pass draws nothing.
    device.ClearCallLog();
    EXPECT_EQ(material->SetShadowCasterPass(0, state), nullptr);
    EXPECT_EQ(material->SetShadowCasterPassWithShader(errorShader, state, 0), nullptr);
    EXPECT_TRUE(device.GetCallLog().empty());

    MaterialThrowingDevice throwing;
    // The exception leaves SetPass midway, with the keywords merged. The mask must be put back
    // during unwinding too, or the caller's state would keep the material's keywords.
    EXPECT_THROW(material->SetPass(0, state), std::runtime_error);
    EXPECT_EQ(state.mask, before);
}

namespace
{
// Draws "_Color" over the whole target; positions go straight to clip space.
const char* const kMaterialMesaShaderText = "Shader \"Test/MesaColor\" {\n"
                                            "Properties { _Color (\"Tint\", Color) = (1, 1, 1, 1) }\n"
                                            "SubShader { Pass { Cull Off ZTest Always ZWrite Off\n"
                                            "  Program \"vp\" { SubProgram \"gles3\" { Bind \"vertex\" Vertex\n"
                                            "\"!!GLES3#version 300 es\n"
                                            "#ifdef VERTEX\n"
                                            "in highp vec4 _glesVertex;\n"
                                            "void main() { gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
                                            "#endif\n"
                                            "#ifdef FRAGMENT\n"
                                            "uniform lowp vec4 _Color;\n"
                                            "out lowp vec4 o;\n"
                                            "void main() { o = _Color; }\n"
                                            "#endif\n"
                                            "\" } }\n"
                                            "  Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } }\n"
                                            "} } }";

// The OpenGL ES 3 device on a 32 x 32 headless context, drawing into its back buffer.
class MaterialsOnMesa : public GlesTest
{
protected:
    static constexpr int kTargetSize = 32;

    // The context is made once for the suite and shared by its tests, while SetUp makes a new
    // device on it for each of them.
    static void SetUpTestSuite()
    {
        s_Setup = std::make_unique<GlesTestContext>(kTargetSize, kTargetSize);
        s_Context = s_Setup->Get();
    }

    void SetUp() override
    {
        GlesTest::SetUp();
        CaptureReports([&] { m_Device = std::make_unique<GfxDeviceGLES30>(); });
        // The device that was current before is remembered, and TearDown puts it back so that
        // later tests do not see this one.
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(m_Device.get());
        SetRealGfxDevice(m_Device.get());
        m_Device->InvalidateState();
        const int32_t viewport[4] = {0, 0, kTargetSize, kTargetSize};
        m_Device->SetViewport(viewport);
        RegisterGlslProgramCreatorGLES();
        // The scope parses the error shader as it is made, so the device must already be current
        // and the program creator registered.
        m_Scope = std::make_unique<MaterialShaderScope>();
    }

    void TearDown() override
    {
        // The order matters here. Materials and shaders go while their device is still current,
        // the buffer is deleted by the device that made it, and the device itself goes last, after
        // the current pointer has left it.
        m_Scope.reset();
        ShaderStageBinding none[kShaderTypeCount];
        m_Device->SetShadersThreadable(none);
        if (m_Buffer != nullptr)
        {
            m_Device->DeleteVertexBuffer(m_Buffer);
        }
        SetGfxDevice(m_Previous);
        SetRealGfxDevice(nullptr);
        m_Device.reset();
    }

    // One triangle past the corners covers the target.
    void Draw(const ShaderChannelBindings& bindings)
    {
        // The corners (-1, -1), (3, -1) and (-1, 3) put the long edge through (1, 1), so the whole
        // clip square from -1 to 1 is inside one triangle.
        const float triangle[12] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
        // The buffer is filled on the first draw and reused by later ones; TearDown deletes it if
        // it was ever made.
        if (m_Buffer == nullptr)
        {
            m_Buffer = m_Device->CreateVertexBuffer();
            m_Device->UpdateVertexBuffer(m_Buffer, 0, 0, sizeof(triangle), triangle, 0);
        }
        VertexChannelLayout layout{};
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 4};
        VertexStreamSource stream;
        stream.buffer = m_Buffer;
        // A vertex is four floats of 4 bytes, x, y, z and w.
        stream.stride = 16;
        DrawBuffersRange range;
        range.vertexCount = 3;
        m_Device->DrawBuffers(nullptr, &stream, 1, &range, 1, m_Device->GetVertexDeclaration(layout), bindings);
    }

    std::vector<uint8_t> CentrePixel()
    {
        std::vector<uint8_t> pixels(size_t(kTargetSize) * kTargetSize * 4);
        GfxReadbackImage image;
        image.pixels = pixels.data();
        image.width = kTargetSize;
        image.height = kTargetSize;
        image.rowBytes = kTargetSize * 4;
        EXPECT_TRUE(m_Device->ReadbackImage(0, 0, kTargetSize, kTargetSize, image));
        // On the 32 x 32 target this is row 16, column 16: (16 * 32 + 16) * 4 = 2112 bytes in.
        const size_t centre = (size_t(kTargetSize / 2) * kTargetSize + kTargetSize / 2) * 4;
        return std::vector<uint8_t>(pixels.begin() + long(centre), pixels.begin() + long(centre) + 4);
    }

    GfxDevice* m_Previous = nullptr;
    std::unique_ptr<GfxDeviceGLES> m_Device;
    std::unique_ptr<MaterialShaderScope> m_Scope;
    VertexBuffer* m_Buffer = nullptr;
};
} // namespace

TEST_F(MaterialsOnMesa, SetPassDrawsTheMaterialsColourAndABlockOverridesIt)
{
    Shader* shader = nullptr;
    // The reports are captured so that a failed compile can be shown with the assertion that it
    // breaks.
    const std::string log = CaptureReports([&] { shader = m_Scope->MakeShader(kMaterialMesaShaderText); });
    ASSERT_TRUE(shader->IsSupported()) << log;
    Material* material = m_Scope->Keep(Material::CreateWithShader(shader, 0));
    const FastPropertyName color("_Color");
    material->SetColor(color, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));

    const ShaderChannelBindings* bindings = material->SetPass(0, GetGlobalKeywordState());
    ASSERT_NE(bindings, nullptr) << log;
    Draw(*bindings);
    EXPECT_EQ(CentrePixel(), (std::vector<uint8_t>{0, 255, 0, 255}));

    MaterialPropertyBlock block;
    block.AddPropertyColor(color, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // These are pointers into the block's own storage, so the block must stay alive and unchanged
    // until they have been applied.
    ShaderPropertyValues values;
    values.records = block.GetPropertiesBegin();
    values.recordCount = int32_t(block.GetPropertyCount());
    values.values = block.GetValuesBegin();
    values.valueCount = int32_t(block.GetValueCount());
    // The pass is set again first and the block applied after it. SetPass brings in the material's
    // green, so in the other order green would replace the block's red.
    bindings = material->SetPass(0, GetGlobalKeywordState());
    ASSERT_NE(bindings, nullptr);
    m_Device->ApplyShaderProperties(values);
    Draw(*bindings);
    EXPECT_EQ(CentrePixel(), (std::vector<uint8_t>{255, 0, 0, 255}));
}

namespace
{
// Multiplies "_Color" by "_MainTex" sampled at the pixel's place on the 32 x 32 target.
const char* const kMaterialMesaTextureShaderText =
    "Shader \"Test/MesaTexture\" {\n"
    "Properties { _Color (\"Tint\", Color) = (1, 1, 1, 1) _MainTex (\"Main\", 2D) = \"white\" {} }\n"
    "SubShader { Pass { Cull Off ZTest Always ZWrite Off\n"
    "  Program \"vp\" { SubProgram \"gles3\" { Bind \"vertex\" Vertex\n"
    "\"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\n"
    "void main() { gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform lowp vec4 _Color;\n"
    "uniform sampler2D _MainTex;\n"
    "out lowp vec4 o;\n"
    "void main() { o = _Color * texture(_MainTex, gl_FragCoord.xy / 32.0); }\n"
    "#endif\n"
    "\" } }\n"
    "  Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } }\n"
    "} } }";

// What the frame left: the render target and the back buffer, read back.
struct MesaFrame
{
    std::vector<uint8_t> target;
    std::vector<uint8_t> backBuffer;
};

std::vector<uint8_t> ReadTarget(GfxDevice& device, int size)
{
    // The fill value marks bytes that the readback never wrote, so they do not look like black or
    // transparent pixels.
    std::vector<uint8_t> pixels(size_t(size) * size * 4, 0xCD);
    GfxReadbackImage image;
    image.pixels = pixels.data();
    image.width = size;
    image.height = size;
    image.rowBytes = size * 4;
    EXPECT_TRUE(device.ReadbackImage(0, 0, size, size, image));
    return pixels;
}

// 50 draws with two materials: 25 small triangles into a render target, then 24 over the back
// buffer sampling that target and one sampling an uploaded 4 x 4 texture, then a present.
MesaFrame DrawMesaScene(GfxDevice& device, int size)
{
    MesaFrame frame;
    // The scope is made inside the frame, so the shaders are built on the device passed in and
    // deleted when the function returns, while that device still exists.
    MaterialShaderScope scope;
    RegisterGlslProgramCreatorGLES();
    Shader* colorShader = scope.MakeShader(kMaterialMesaShaderText);
    Shader* textureShader = scope.MakeShader(kMaterialMesaTextureShaderText);
    EXPECT_TRUE(colorShader->IsSupported());
    EXPECT_TRUE(textureShader->IsSupported());
    Material* red = scope.Keep(Material::CreateWithShader(colorShader, 0));
    Material* tinted = scope.Keep(Material::CreateWithShader(textureShader, 0));
    red->SetColor(FastPropertyName("_Color"), ColorRGBAf(1.0f, 0.25f, 0.0f, 1.0f));
    tinted->SetColor(FastPropertyName("_Color"), ColorRGBAf(0.5f, 1.0f, 1.0f, 1.0f));

    // Five by five cells in clip space, a triangle in the lower left of each.
    std::vector<float> vertices;
    for (int cell = 0; cell < 25; ++cell)
    {
        // Cell 7 is column 2 of row 1, so its corner is at -0.2, -0.6. A cell is 0.4 wide and its
        // triangle 0.35, which leaves a strip of clear colour between neighbours.
        const float x = -1.0f + 0.4f * float(cell % 5);
        const float y = -1.0f + 0.4f * float(cell / 5);
        const float corners[12] = {x, y, 0, 1, x + 0.35f, y, 0, 1, x, y + 0.35f, 0, 1};
        vertices.insert(vertices.end(), corners, corners + 12);
    }
    const float cover[12] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
    // The covering triangle comes after the 25 small ones, so it is drawn as number 25.
    vertices.insert(vertices.end(), cover, cover + 12);
    VertexBuffer* buffer = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(buffer, 0, 0, vertices.size() * sizeof(float), vertices.data(), 0);
    VertexChannelLayout layout{};
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 4};
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    auto draw = [&](Material* material, int triangle, TextureID texture)
    {
        const ShaderChannelBindings* bindings = material->SetPass(0, GetGlobalKeywordState());
        // Within the lambda a failed assertion ends this one draw and not the scene.
        ASSERT_NE(bindings, nullptr);
        if (texture != TextureID())
        {
            // The texture is bound after SetPass, which applies the material's own bindings. Done
            // before it, the slot's default white texture would take its place.
            device.SetTexture(kShaderFragment, 0, 0, texture, 2, 0.0f);
        }
        VertexStreamSource stream;
        stream.buffer = buffer;
        stream.stride = 16;
        DrawBuffersRange range;
        // Vertices lie three to a triangle without indices, so triangle 25 starts at vertex 75.
        range.firstVertex = triangle * 3;
        range.vertexCount = 3;
        device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, *bindings);
    };

    const TextureID uploaded = device.CreateTextureID();
    // One colour throughout, so filtering leaves it as it is.
    std::vector<uint8_t> texels;
    for (int i = 0; i < 16; ++i)
    {
        texels.insert(texels.end(), {0, 68, 136, 255});
    }
    device.UploadTexture2D(uploaded, 2, texels.data(), int32_t(texels.size()), 4, 4, int32_t(TextureFormat::RGBA32), 1,
                           0, 0, 0);
    const TextureID targetTexture = device.CreateTextureID();
    RenderSurfaceRef color = device.CreateRenderColorSurface(targetTexture, size, size, 1, 1, 2, 0, 0);
    RenderSurfaceRef depth = device.CreateRenderDepthSurface(TextureID(), size, size, 1, 2, 0, 0);

    device.BeginFrame();
    const int32_t viewport[4] = {0, 0, size, size};
    RenderTargetBinding targets;
    targets.color[0] = color;
    targets.depth = depth;
    targets.colorCount = 1;
    device.SetRenderTargets(targets);
    device.SetViewport(viewport);
    const float clearTarget[4] = {0.0f, 0.0f, 0.5f, 1.0f};
    device.Clear(kClearColor | kClearDepth, clearTarget, 1.0f, 0);
    for (int triangle = 0; triangle < 25; ++triangle)
    {
        draw(red, triangle, TextureID());
    }
    // The target is read while it is still bound; after the switch below, a readback would give
    // the back buffer.
    frame.target = ReadTarget(device, size);

    RenderTargetBinding backBuffer;
    backBuffer.color[0] = device.GetBackBufferColorSurface();
    backBuffer.depth = device.GetBackBufferDepthSurface();
    backBuffer.colorCount = 1;
    device.SetRenderTargets(backBuffer);
    device.SetViewport(viewport);
    const float clearBack[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    device.Clear(kClearColor | kClearDepth, clearBack, 1.0f, 0);
    draw(tinted, 25, uploaded);
    // The count starts at 1, so the lower left cell keeps the uploaded texture that the covering
    // draw put there. With 25, 1 and 24 draws the frame comes to fifty.
    for (int triangle = 1; triangle < 25; ++triangle)
    {
        draw(tinted, triangle, targetTexture);
    }
    // Read before the present, because the content of a back buffer need not survive it.
    frame.backBuffer = ReadTarget(device, size);
    device.EndFrame();
    device.PresentFrame();

    // The shaders are taken off the device before the scope deletes them at the end of the
    // function. Which call does this depends on the kind of device, and the cast below is valid
    // only because IsThreadable answered yes.
    ShaderStageBinding none[kShaderTypeCount];
    if (device.IsThreadable())
    {
        static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(none);
    }
    else
    {
        device.SetShadersMainThread(none);
    }
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
    device.DeleteTexture(uploaded);
    device.DeleteVertexBuffer(buffer);
    return frame;
}

// A 32 x 32 headless context; the devices are made per route.
class MaterialsOnMesaThroughTheClient : public GlesTest
{
protected:
    static void SetUpTestSuite()
    {
        s_Setup = std::make_unique<GlesTestContext>(32, 32);
        s_Context = s_Setup->Get();
    }
};
} // namespace

// The same frame through a client calling the device directly, a threaded client and the bare
// device reads back pixel for pixel alike.
TEST_F(MaterialsOnMesaThroughTheClient, AFrameOfFiftyDrawsReadsBackAlikeOnEveryRoute)
{
    constexpr int kSize = 32;
    RegisterGfxDeviceGLESCreators();
    RegisterGfxDeviceClientCreator();
    GfxDevice* previous = GetUncheckedGfxDevice();
    std::vector<MesaFrame> frames;
    // The order fixes the meaning of the results: frames[0] is the bare device that the others are
    // compared with, then come the direct client and the threaded one.
    for (const uint32_t flags : {uint32_t(kGfxCreateDirect), 0u, uint32_t(kGfxCreateThreaded)})
    {
        SCOPED_TRACE(flags);
        std::unique_ptr<GfxDevice> device;
        CaptureReports([&] { device.reset(CreateGraphicsDevice(11, flags)); });
        ASSERT_NE(device, nullptr);
        SetGfxDevice(device.get());
        frames.push_back(DrawMesaScene(*device, kSize));
        // The earlier device is made current before this one is destroyed, so the global pointer
        // never refers to a dead device.
        SetGfxDevice(previous);
        device.reset();
    }
    // The creator and the threading mode are global to the process and would otherwise carry over
    // into later tests.
    SetGfxDeviceClientCreator(nullptr);
    SetGfxThreadingMode(0);

    const MesaFrame& bare = frames[0];
    // The target's lower left cell is the material's colour, its upper right corner the clear.
    EXPECT_EQ(std::vector<uint8_t>(bare.target.begin(), bare.target.begin() + 4),
              (std::vector<uint8_t>{255, 64, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(bare.target.end() - 4, bare.target.end()), (std::vector<uint8_t>{0, 0, 128, 255}));
    // The back buffer's lower left pixel samples the upload; one inside the second cell samples
    // the target there, both times the tint.
    auto pixel = [&](int x, int y)
    {
        // Rows follow each other without gaps at four bytes a pixel, so pixel (7, 1) starts at (32
        // + 7) * 4 = 156.
        const auto at = bare.backBuffer.begin() + (y * kSize + x) * 4;
        return std::vector<uint8_t>(at, at + 4);
    };
    EXPECT_EQ(pixel(0, 0), (std::vector<uint8_t>{0, 68, 136, 255}));
    // A cell is 6.4 pixels wide, so column 7 lies in the second cell. The target holds 255, 64, 0
    // there, and the tint halves the red to 128.
    EXPECT_EQ(pixel(7, 1), (std::vector<uint8_t>{128, 64, 0, 255}));
    for (size_t i = 1; i < frames.size(); ++i)
    {
        SCOPED_TRACE(i == 1 ? "direct client" : "threaded client");
        // Comparing inside EXPECT_TRUE reports a mismatch without printing both images of 4096
        // bytes.
        EXPECT_TRUE(frames[i].target == bare.target);
        EXPECT_TRUE(frames[i].backBuffer == bare.backBuffer);
    }
}

namespace
{
// The colour shader above without its property, so "_Color" is the global sheet's.
std::string MesaGlobalColorShaderText()
{
    std::string text = kMaterialMesaShaderText;
    const size_t properties = text.find("Properties");
    // Cuts from the word to the end of its line, newline included. This relies on the block
    // standing on a single line in the source text; one spread over several lines would leave its
    // tail behind.
    text.erase(properties, text.find('\n', properties) + 1 - properties);
    return text;
}
} // namespace

// A material pass recorded once takes the global colour of each call, through a client calling
// the device directly and through a threaded one.
TEST_F(MaterialsOnMesaThroughTheClient, ARecordedPassReadsTheGlobalColourOfEachCall)
{
    constexpr int kSize = 32;
    RegisterGfxDeviceGLESCreators();
    RegisterGfxDeviceClientCreator();
    GfxDevice* previous = GetUncheckedGfxDevice();
    // The bare device is left out, because the test records through the client interface and casts
    // the created device to GfxDeviceClient.
    for (const uint32_t flags : {0u, uint32_t(kGfxCreateThreaded)})
    {
        SCOPED_TRACE(flags);
        std::unique_ptr<GfxDevice> created;
        CaptureReports([&] { created.reset(CreateGraphicsDevice(11, flags)); });
        auto* client = static_cast<GfxDeviceClient*>(created.get());
        ASSERT_NE(client, nullptr);
        SetGfxDevice(client);
        {
            // The inner block ends the scope while the client is still current, so materials and
            // shaders are deleted before the client is replaced and destroyed.
            MaterialShaderScope scope;
            RegisterGlslProgramCreatorGLES();
            Shader* shader = scope.MakeShader(MesaGlobalColorShaderText());
            ASSERT_TRUE(shader->IsSupported());
            Material* material = scope.Keep(Material::CreateWithShader(shader, 0));
            Prismark::PropertySheet* global = Prismark::GetGlobalPropertySheet();
            ASSERT_NE(global, nullptr);
            const FastPropertyName color("_Color");
            // Set before the recording, so that a list which froze this value would go on drawing
            // red in the calls below.
            global->SetVector(color, Vector4f(1.0f, 0.0f, 0.0f, 1.0f));

            const float triangle[12] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
            VertexBuffer* buffer = client->CreateVertexBuffer();
            client->UpdateVertexBuffer(buffer, 0, 0, sizeof(triangle), triangle, 0);
            VertexChannelLayout layout{};
            layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 4};
            VertexDeclaration* declaration = client->GetVertexDeclaration(layout);
            const int32_t viewport[4] = {0, 0, kSize, kSize};
            client->SetViewport(viewport);

            ASSERT_TRUE(client->BeginDisplayListRecording());
            const ShaderChannelBindings* bindings = material->SetPass(0, GetGlobalKeywordState());
            GfxDisplayList* made = nullptr;
            ASSERT_TRUE(client->EndDisplayListRecording(&made, global));
            // Checked after the recording has been ended, so a failure here does not leave the
            // client recording.
            ASSERT_NE(bindings, nullptr);
            auto* list = static_cast<ThreadedDisplayList*>(made);
            // Draws with whatever pass is in effect and returns the first pixel. The triangle
            // covers the whole target, so one pixel speaks for all of them.
            auto drawnColour = [&]
            {
                VertexStreamSource stream;
                stream.buffer = buffer;
                stream.stride = 16;
                DrawBuffersRange range;
                range.vertexCount = 3;
                client->DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, *bindings);
                const std::vector<uint8_t> pixels = ReadTarget(*client, kSize);
                return std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4);
            };
            // No call of the list is needed for the first draw: once the recording has ended, the
            // recorded pass is in effect as well.
            EXPECT_EQ(drawnColour(), (std::vector<uint8_t>{255, 0, 0, 255}));
            global->SetVector(color, Vector4f(0.0f, 1.0f, 0.0f, 1.0f));
            // The list is not recorded again. It has to look up _Color in the sheet passed with
            // this call, which gives green here and blue after the next change.
            client->CallDisplayList(list, global);
            EXPECT_EQ(drawnColour(), (std::vector<uint8_t>{0, 255, 0, 255}));
            global->SetVector(color, Vector4f(0.0f, 0.0f, 1.0f, 1.0f));
            client->CallDisplayList(list, global);
            EXPECT_EQ(drawnColour(), (std::vector<uint8_t>{0, 0, 255, 255}));

            // The recording handed the list out as a raw pointer, so the test gives up its
            // reference by hand. The shaders are then unbound before the scope deletes them.
            ThreadSharedObject::Release(list, kMemNewDelete);
            ShaderStageBinding none[kShaderTypeCount];
            client->SetShadersMainThread(none);
            client->DeleteVertexBuffer(buffer);
        }
        SetGfxDevice(previous);
        created.reset();
    }
    SetGfxDeviceClientCreator(nullptr);
    SetGfxThreadingMode(0);
}
