// The script-side Shader, Material and SphericalHarmonicsL2 over the shader layer's internal calls,
// on the recording device.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/SphericalHarmonicsL2.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Vector3.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using EngineAPITest::RaisedBy;
using ScriptMaterial = VorlaEngine::Material;
using ScriptShader = VorlaEngine::Shader;
using SH = VorlaEngine::Rendering::SphericalHarmonicsL2;

Managed::String* S(const char* text)
{
    return Managed::NewString(text);
}

// The resolver is a plain function pointer with no context, so the shader's id reaches it through
// this global. The fixture sets it before the resolver is installed.
InstanceID g_ErrorShaderID = 0;

// Only the local id decides; the file name is ignored. 17 must match the id the fixture registers,
// and any other id resolves to 0, meaning no object.
InstanceID ResolveErrorShader(const char*, int64_t localID)
{
    return localID == 17 ? g_ErrorShaderID : 0;
}

// The recording device, the error shader as built-in resource 17, a script mapper in its slot and
// quality settings whose current level has soft vegetation off.
class ScriptMaterials : public testing::Test
{
protected:
    ScriptMaterials()
        : previousDevice(GetUncheckedGfxDevice())
    {
        // The recording device is installed before any shader is made, and stays installed until
        // the last line of the destructor.
        SetGfxDevice(&device);
        Prismark::InitializeGlobals();
        const std::filesystem::path path = std::filesystem::path(VORLA_SHADER_DATA_DIR) / "Internal-ErrorShader.shader";
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        // MakeShader also puts the error shader in `shaders`, so the destructor deletes it along
        // with the shaders the tests make.
        g_ErrorShaderID = MakeShader(text.str())->GetInstanceID();
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        // Starts from an empty table, so the error shader is the only built-in resource that can
        // be found. The entry is added before the table is sorted and marked ready.
        resources.Clear();
        resources.SetResolver(&ResolveErrorShader);
        resources.RegisterResource(17, "Internal-ErrorShader.shader", "Shader");
        resources.SortEntries();
        resources.MarkInitialized(true);
        mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kScriptMapperSlot, mapper);
        quality = static_cast<QualitySettings*>(CreateObjectByClassID(QualitySettings::kClassID, 0, kMemBaseObject));
        // Tests that need the soft-vegetation pass turn this on themselves. Off is the starting
        // state for each test.
        quality->GetCurrentForEditing().softVegetation = false;
        SetManagerBySlot(kQualitySettingsSlot, quality);
        // The first pass has no requirement, and the second asks for soft vegetation. That gives
        // one material with a pass that the quality level can refuse and one that it cannot.
        twoPasses = MakeShader("Shader \"Test/TwoPasses\" { Properties { _Color (\"Tint\", Color) = (1, 1, 1, 1) "
                               "_MainTex (\"Base\", 2D) = \"white\" { } }\n"
                               "SubShader { Pass { } Pass { Tags { \"RequireOptions\" = \"SoftVegetation\" } } } }");
    }

    ~ScriptMaterials() override
    {
        // Materials and textures go first, while the shaders the materials use still exist.
        for (Object* object : made)
        {
            if (object != nullptr && FindLoadedObjectAt(object->GetInstanceID(), object) != nullptr)
            {
                DeleteObjectNow(object);
            }
        }
        // Each slot is emptied before its manager is deleted, so a lookup by slot cannot return a
        // deleted object.
        SetManagerBySlot(kQualitySettingsSlot, nullptr);
        DeleteObjectNow(quality);
        SetManagerBySlot(kScriptMapperSlot, nullptr);
        DeleteObjectNow(mapper);
        for (Shader* shader : shaders)
        {
            DeleteObjectNow(shader);
        }
        // Runs after all shaders are gone, and undoes the InitializeGlobals call of the
        // constructor.
        Shader::CleanupPrismark();
        GetBuiltinResourceManager().Clear();
        GetBuiltinResourceManager().SetResolver(nullptr);
        // A test may leave a made-up record here that points at `device`. It is cleared before
        // that member is destroyed.
        GetLastSetPass() = LastSetPass{};
        // The colour space is global state, and one of the tests switches it to linear.
        ClearActiveColorSpaceSettings();
        // Comes last, so that all the deletions above still run against the device the objects
        // were made on.
        SetGfxDevice(previousDevice);
    }

    // The fixture owns the result through `shaders`. A test that deletes a shader itself must also
    // take it out of that list, or the destructor would delete it a second time.
    Shader* MakeShader(const std::string& text)
    {
        auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        shader->SetScript(EngineString(text.c_str()));
        shaders.push_back(shader);
        return shader;
    }

    static ScriptShader* Wrap(Shader* shader)
    {
        return reinterpret_cast<ScriptShader*>(GetOrCreateScriptingWrapper(shader));
    }

    // A material made as script code makes one: the script object first, then its constructor.
    template <class Source>
    ScriptMaterial* NewMaterial(Source* source)
    {
        // Allocation leaves the script object without a native material; Construct makes and binds
        // one. Source may be a script shader or a script material, and its type picks the
        // overload.
        auto* self = reinterpret_cast<ScriptMaterial*>(Managed::NewObject(Managed::ClassOf<ScriptMaterial>()));
        ScriptMaterial::Construct(self, source);
        // The native material is recorded, not the script object, because it is the native side
        // that the destructor has to delete.
        made.push_back(ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(self)));
        return self;
    }

    static ::Material& Native(ScriptMaterial* material)
    {
        // The result is dereferenced at once, so the script object must still have a live native
        // material.
        return *static_cast<::Material*>(ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(material)));
    }

    TestGfxDevice device;
    GfxDevice* previousDevice;
    ScriptMapper* mapper = nullptr;
    QualitySettings* quality = nullptr;
    Shader* twoPasses = nullptr;
    std::vector<Shader*> shaders;
    std::vector<Object*> made;
};
} // namespace

TEST_F(ScriptMaterials, SetPassChecksTheIndexAndTheQualityLevelBeforeTouchingTheRecord)
{
    ScriptMaterial* material = NewMaterial(Wrap(twoPasses));
    // The count includes the pass whose requirement is not met, so index 1 is valid and its
    // refusal below comes from the quality level.
    ASSERT_EQ(material->get_passCount(), 2);
    // Only an address to compare with. It points at the device, not at real channel bindings, and
    // must never be read through.
    const ShaderChannelBindings* const sentinel = reinterpret_cast<const ShaderChannelBindings*>(&device);
    // A recognisable record is planted first, so that any write by SetPass shows up as a change of
    // either field.
    GetLastSetPass() = LastSetPass{4242, sentinel};

    bool answer = true;
    // `answer` starts as true, so the false checked next can only have come from SetPass.
    const std::string reports = CaptureReports([&] { answer = material->SetPass(-1); });
    EXPECT_FALSE(answer);
    EXPECT_NE(reports.find("Trying to access pass -1, but material 'Test/TwoPasses' subshader (0) has only 2 valid "
                           "passes."),
              std::string::npos)
        << reports;
    // A bad index must be turned away before the record is written, so both planted values are
    // still there.
    EXPECT_EQ(GetLastSetPass().shaderInstanceID, 4242);
    EXPECT_EQ(GetLastSetPass().channels, sentinel);

    // The soft-vegetation pass is refused while the level has it off, and leaves the record alone.
    EXPECT_FALSE(material->SetPass(1));
    EXPECT_EQ(GetLastSetPass().shaderInstanceID, 4242);
    // The material and the pass index stay the same; only the quality option changes, so it alone
    // explains why the next call succeeds.
    quality->GetCurrentForEditing().softVegetation = true;
    EXPECT_TRUE(material->SetPass(1));
    EXPECT_EQ(GetLastSetPass().shaderInstanceID, twoPasses->GetInstanceID());
    // The success path replaces both fields, so the planted pointer is gone as well as the planted
    // id.
    EXPECT_NE(GetLastSetPass().channels, sentinel);
}

TEST_F(ScriptMaterials, ConstructorsRefuseANullOrDestroyedSourceAndMakeNothing)
{
    ScriptMaterial* source = NewMaterial(Wrap(twoPasses));
    Shader* doomed = MakeShader("Shader \"Test/Doomed\" { SubShader { Pass { } } }");
    // The wrapper has to be obtained while the shader is alive. It outlives the native object and
    // then serves as the destroyed source.
    ScriptShader* doomedWrapper = Wrap(doomed);
    DeleteObjectNow(doomed);
    // The doomed shader was the last one added, so pop_back removes exactly that entry and the
    // destructor does not delete it again. Making another shader in between would break this.
    shaders.pop_back();

    struct Case
    {
        const char* what;
        // std::function is needed because the destroyed-shader case captures the wrapper, and a
        // capturing lambda does not convert to a plain function pointer.
        std::function<void(ScriptMaterial*)> construct;
    };

    const Case cases[] = {
        {"null shader",
         [](ScriptMaterial* self)
         {
             ScriptMaterial::Construct(self, static_cast<ScriptShader*>(nullptr));
         }},
        {"destroyed shader",
         [&](ScriptMaterial* self)
         {
             ScriptMaterial::Construct(self, doomedWrapper);
         }},
        {"null source",
         [](ScriptMaterial* self)
         {
             ScriptMaterial::Construct(self, static_cast<ScriptMaterial*>(nullptr));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh script object for each case, so that one failed construction cannot influence
        // the next. It is not added to `made`, since no native material should come of it.
        auto* self = reinterpret_cast<ScriptMaterial*>(Managed::NewObject(Managed::ClassOf<ScriptMaterial>()));
        // Called without a list to fill, so only the number of materials is used. Comparing it
        // before and after catches a native material that was made and then abandoned.
        const size_t before = FindObjectsOfClass(::Material::kClassID, nullptr, false);
        EXPECT_EQ(RaisedBy([&] { c.construct(self); }), "System.NullReferenceException: ");
        // After a refused construction the script object must stay unbound.
        EXPECT_EQ(self->GetCachedPtr(), nullptr);
        EXPECT_EQ(FindObjectsOfClass(::Material::kClassID, nullptr, false), before);
    }
    ScriptMaterial* copy = NewMaterial(source);
    // Constructing from a material takes over its shader: the copy refers to the same instance id
    // and not to a new shader.
    EXPECT_EQ(Native(copy).GetShaderPPtr(), twoPasses->GetInstanceID());
}

TEST_F(ScriptMaterials, PropertyMembersReachTheMaterial)
{
    ScriptMaterial* material = NewMaterial(Wrap(twoPasses));
    // A float cannot hold 16777217, so the nearest value is stored.
    material->SetInt(S("_Count"), 16777217);
    // The value was set as an integer and is read back as a float, so both go to the same stored
    // number. 16777217 is 2^24 + 1, and a float has 24 significant bits, which leaves 16777216.
    EXPECT_EQ(material->GetFloat(S("_Count")), 16777216.0f);

    // A property the shader does not have gives the neutral scale (1, 1) and raises nothing.
    const VorlaEngine::Vector2 scale = material->GetTextureScale(S("_Missing"));
    EXPECT_EQ(scale.x, 1.0f);
    EXPECT_EQ(scale.y, 1.0f);

    // The main-texture members go through "_MainTex", the colour through "_Color".
    auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    // Handed to `made` before the first assertion, so it is deleted even if the test stops early.
    made.push_back(texture);
    ASSERT_TRUE(texture->InitTexture(4, 4, int32_t(TextureFormat::ARGB32), 0, 1, 0));
    material->set_mainTexture(reinterpret_cast<VorlaEngine::Texture*>(GetOrCreateScriptingWrapper(texture)));
    // Checked from both sides: the native material holds the texture under the property name, and
    // the script getter leads back to the same native object.
    EXPECT_EQ(Native(material).GetTexture(FastPropertyName("_MainTex")), texture);
    EXPECT_EQ(ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(material->get_mainTexture())), texture);
    material->set_mainTextureScale({2.0f, 3.0f});
    // Read through the explicit property name, which shows that the shortcut wrote to "_MainTex"
    // and not to some other slot.
    EXPECT_EQ(Native(material).GetTextureScale(FastPropertyName("_MainTex")), Vector2f(2.0f, 3.0f));
    EXPECT_EQ(material->get_mainTextureScale().y, 3.0f);
    material->set_color(VorlaEngine::Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(Native(material).GetColor(FastPropertyName("_Color")).g, 0.5f);
    EXPECT_TRUE(material->HasProperty(S("_Color")));
    // The cast picks the string overload. A null name answers false here, while an unconstructed
    // material raises below.
    EXPECT_FALSE(material->HasProperty(static_cast<Managed::String*>(nullptr)));

    EXPECT_EQ(RaisedBy(
                  [] {
                      // Allocated but never constructed, so no native material stands behind it
                      // and the setter has to raise.
                      reinterpret_cast<ScriptMaterial*>(Managed::NewObject(Managed::ClassOf<ScriptMaterial>()))
                          ->SetFloat(1, 2.0f);
                  }),
              "System.NullReferenceException: ");
}

TEST_F(ScriptMaterials, ShaderMembersFindShadersAndSetGlobalValuesUnconverted)
{
    EXPECT_EQ(ScriptShader::PropertyToID(nullptr), -1);
    EXPECT_EQ(ScriptShader::PropertyToID(S("_Glow")), ScriptShader::PropertyToID(S("_Glow")));
    // Needed beside the check above: two failed lookups would both give -1 and would look equal.
    EXPECT_NE(ScriptShader::PropertyToID(S("_Glow")), -1);

    // In linear mode a colour conversion would change the middle components; an sRGB value of 0.5,
    // for example, becomes about 0.21. Equal values below therefore show that the vector was
    // stored as given.
    SetActiveColorSpaceSettings(kLinearColorSpace, true);
    ASSERT_EQ(GetActiveColorSpace(), kLinearColorSpace);
    ScriptShader::SetGlobalVector(S("_GlobalTint"), VorlaEngine::Vector4(1.0f, 0.5f, 0.25f, 1.0f));
    int32_t source = 0;
    // Looks in the global property sheet directly, with no local sheet passed, so no script getter
    // can hide a conversion.
    const Vector4f* stored = Prismark::PropertySheet::LookupVector(nullptr, Prismark::GetGlobalPropertySheet(),
                                                                   FastPropertyName("_GlobalTint").index, &source);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(*stored, Vector4f(1.0f, 0.5f, 0.25f, 1.0f));
    ScriptShader::SetGlobalInt(S("_GlobalCount"), 3);
    const float* count = Prismark::PropertySheet::LookupFloat(nullptr, Prismark::GetGlobalPropertySheet(),
                                                              FastPropertyName("_GlobalCount").index, &source);
    ASSERT_NE(count, nullptr);
    // An integer global is kept as a float, just as SetInt does on a material.
    EXPECT_EQ(*count, 3.0f);

    // An old built-in name finds the shader under its current one.
    Shader* diffuse = MakeShader("Shader \"Legacy Shaders/Diffuse\" { SubShader { Pass { } } }");
    // Find goes through the mapper, so the shader has to be entered there under its full name
    // before the lookup.
    mapper->AddShader(diffuse->GetInstanceID(), EngineString(diffuse->GetName()));
    ScriptShader* found = ScriptShader::Find(S("Diffuse"));
    EXPECT_EQ(ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(found)), diffuse);
    EXPECT_TRUE(found->get_isSupported());
    // An unknown name answers null, although the error shader is available as a resource.
    EXPECT_EQ(ScriptShader::Find(S("Test/Nowhere")), nullptr);
}

TEST(ScriptSphericalHarmonics, IndexingHashingEqualityAndLights)
{
    SH sh;
    for (int32_t i = 0; i < SH::kCount; ++i)
    {
        // Each coefficient gets a value of its own, so reading the wrong one cannot pass by
        // chance.
        sh.Values()[i] = float(i + 1);
    }
    // Only the flat index is checked.
    EXPECT_EQ(sh.get_Item(0, 9), sh.shg0);
    // The flat index is rgb * 9 + coefficient: 2 * 9 - 1 = 17, which is the last green value. A
    // coefficient out of range is accepted as long as the sum falls within 0 to 26.
    EXPECT_EQ(sh.get_Item(2, -1), sh.shg8);
    // These pairs land just outside the range: 3 * 9 + 0 = 27, 0 * 9 - 1 = -1 and 2 * 9 + 9 = 27.
    for (const std::pair<int32_t, int32_t>& index : {std::pair{3, 0}, std::pair{0, -1}, std::pair{2, 9}})
    {
        const int32_t rgb = index.first;
        const int32_t coefficient = index.second;
        SCOPED_TRACE(rgb * 100 + coefficient);
        EXPECT_EQ(RaisedBy([&] { (void)sh.get_Item(rgb, coefficient); }).rfind("System.IndexOutOfRangeException", 0),
                  0u);
        // The setter must make the same check, or a bad index would write outside the 27 values.
        EXPECT_EQ(RaisedBy([&] { sh.set_Item(rgb, coefficient, 1.0f); }).rfind("System.IndexOutOfRangeException", 0),
                  0u);
    }

    SH ambient;
    ambient.Clear();
    ambient.AddAmbientLight(VorlaEngine::Color(1.0f, 2.0f, 3.0f, 4.0f));
    for (int32_t i = 0; i < SH::kCount; ++i)
    {
        // Ambient light fills only the first coefficient of each channel, at 0, 9 and 18. The
        // alpha of 4 must not appear anywhere.
        const float expected = i == 0 ? 1.0f : i == 9 ? 2.0f : i == 18 ? 3.0f : 0.0f;
        EXPECT_EQ(ambient.Values()[i], expected) << i;
    }

    SH directional;
    directional.Clear();
    // The script call takes an intensity of 0.5, and the native call below takes the same colour
    // with no intensity. Equal results mean that 0.5 stands for a factor of 1, so the script side
    // doubles the intensity.
    directional.AddDirectionalLight(VorlaEngine::Vector3(0.0f, 1.0f, 0.0f), VorlaEngine::Color(1.0f, 0.5f, 0.25f, 1.0f),
                                    0.5f);
    SphericalHarmonicsL2 native;
    native.Clear();
    native.AddDirectionalLight(Vector3f(0.0f, 1.0f, 0.0f), ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    for (int32_t i = 0; i < SH::kCount; ++i)
    {
        EXPECT_EQ(directional.Values()[i], native.sh[i]) << i;
    }

    // A NaN never equals, though two values of the same bits hash alike.
    SH a = ambient;
    a.shb4 = std::numeric_limits<float>::quiet_NaN();
    // Copying keeps the bits of the NaN, so `a` and `b` match in every bit and still compare as
    // unequal.
    SH b = a;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    // Equals on a boxed value follows operator==, so the NaN makes it false here too.
    EXPECT_FALSE(a.Equals(Managed::Box(Managed::ClassOf<SH>(), &b)));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_TRUE(ambient.Equals(Managed::Box(Managed::ClassOf<SH>(), &ambient)));
    const VorlaEngine::Vector4 vector(1.0f, 2.0f, 3.0f, 4.0f);
    // A boxed value of another type is unequal and raises nothing.
    EXPECT_FALSE(ambient.Equals(Managed::Box(Managed::ClassOf<VorlaEngine::Vector4>(), &vector)));
    EXPECT_NE(ambient.GetHashCode(), directional.GetHashCode());

    const SH sum = ambient + ambient;
    const SH doubled = 2.0f * ambient;
    EXPECT_TRUE(sum == doubled);
    // Scaling is defined with the number on either side, and both forms must give the same values.
    EXPECT_TRUE(ambient * 2.0f == doubled);
    // The green ambient term was 2, so adding the set to itself gives 4.
    EXPECT_EQ(sum.shg0, 4.0f);
}
