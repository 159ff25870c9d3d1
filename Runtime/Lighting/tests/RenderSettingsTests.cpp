/*
 * These tests check what a scene's render settings push to the graphics device, store on disk and
 * hand to other managers. The typical path sets plain fields, calls a method that applies them
 * (such as `AfterLoad`, `ApplyFog` or `SetupAmbient`), then reads the result from the built-in
 * shader vectors, the global keyword mask, the fixed-function getters or another manager. One
 * fixture holds a bare settings object; the other adds lights, halos, cubemaps and reflection
 * probes, with the settings installed in their manager slot. Slots, keyword mask, colour space and
 * built-in resource table are process-wide, so state changed here can reach later tests unless it
 * is put back.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredLoopSteps.h"
#include "Runtime/Camera/RenderLoops/ForwardLighting.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopServices.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/ReflectionProbeCapture.h"
#include "Runtime/Lighting/ReflectionProbesManager.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SkyboxDrawing.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Shaders/FixedFunctionApply.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/ColorSpaceCurves.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
Vector4f BuiltinVector(const char* name)
{
    // `EXPECT_TRUE` records a failure but does not leave the function, so an unknown name would go
    // on with -1. The check in the return keeps that from indexing the vector array.
    int index = -1;
    EXPECT_TRUE(GetBuiltinVectorIndex(name, &index)) << name;
    return index >= 0 ? GetCurrentBuiltinShaderValues().vectors[index] : Vector4f();
}

// Reads the global mask, not the settings, so it sees what `ApplyFog` last wrote there.
bool FogKeyword(int keyword)
{
    return GetGlobalKeywordState().mask.IsEnabled(keyword);
}

// A fresh settings object, as scene loading makes one from code; deleted with the test.
class RenderSettingsTest : public testing::Test
{
protected:
    RenderSettingsTest()
        : settings(static_cast<RenderSettings*>(CreateObjectByClassID(RenderSettings::kClassID, 0, kMemBaseObject)))
    {
        // The tests rely on the values `Reset` gives, such as fog off, exponential-squared mode
        // and one reflection bounce, and set only the fields they are about.
        settings->Reset();
    }

    ~RenderSettingsTest() override
    {
        DeleteObjectNow(settings);
        ClearActiveColorSpaceSettings();
        // The mask is global: a fog keyword left enabled here would still be on when the next test
        // checks that none is.
        GetGlobalKeywordState().mask = ShaderKeywordMask();
    }

    RenderSettings* settings;
};

TEST_F(RenderSettingsTest, FogReachesTheDeviceVectorsAndOneKeyword)
{
    // Fog is off after `Reset`, and that state is pushed too: start and end are moved far out and
    // the parameters are zeroed, while the colour is still sent.
    settings->AfterLoad(0);
    EXPECT_EQ(BuiltinVector("vorla_FogStart"), Vector4f(10000.0f, 10000.0f, 10000.0f, 10000.0f));
    EXPECT_EQ(BuiltinVector("vorla_FogEnd"), Vector4f(20000.0f, 20000.0f, 20000.0f, 20000.0f));
    EXPECT_EQ(BuiltinVector("vorla_FogParams"), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(BuiltinVector("vorla_FogColor"), Vector4f(0.5f, 0.5f, 0.5f, 1.0f)) << "gamma space keeps the colour";
    EXPECT_FALSE(FogKeyword(kKeywordFogLinear) || FogKeyword(kKeywordFogExp) || FogKeyword(kKeywordFogExp2));

    // The fields are plain data, so changing them does nothing on the device. Mode and density are
    // set first because `SetUseFog` is the call that pushes them.
    settings->m_FogMode = RenderSettings::kFogExponential;
    settings->m_FogDensity = 0.5f;
    settings->SetUseFog(true);
    const Vector4f exponential = BuiltinVector("vorla_FogParams");
    // x is density / sqrt(ln 2) and y is density / ln 2: 0.5 / 0.8325546 = 0.6005612 and 0.5 /
    // 0.6931472 = 0.7213475.
    EXPECT_FLOAT_EQ(exponential.x, 0.6005612f);
    EXPECT_FLOAT_EQ(exponential.y, 0.7213475f);
    EXPECT_EQ(exponential.z, 0.0f);
    EXPECT_TRUE(FogKeyword(kKeywordFogExp));
    EXPECT_FALSE(FogKeyword(kKeywordFogLinear) || FogKeyword(kKeywordFogExp2));
    // Fixed-function passes and flares read the scene's settings in their slot.
    EXPECT_EQ(Prismark::GetGlobalFogMode(), 0) << "not the scene's settings yet";
    SetManagerBySlot(kRenderSettingsSlot, settings);
    EXPECT_EQ(Prismark::GetGlobalFogMode(), RenderSettings::kFogExponential);
    EXPECT_EQ(Prismark::GetGlobalFogDensity(), 0.5f);

    settings->m_FogMode = RenderSettings::kFogLinear;
    settings->m_LinearFogStart = 10.0f;
    settings->m_LinearFogEnd = 110.0f;
    // Fog is already on, so the new mode and range are pushed by calling `ApplyFog` directly.
    settings->ApplyFog();
    const Vector4f linear = BuiltinVector("vorla_FogParams");
    // z is -1 / (end - start) and w is end / (end - start): with 10 and 110 the range is 100,
    // giving -0.01 and 1.1. Distance * z + w is then 1 at the start and 0 at the end.
    EXPECT_FLOAT_EQ(linear.z, -0.01f);
    EXPECT_FLOAT_EQ(linear.w, 1.1f);
    EXPECT_TRUE(FogKeyword(kKeywordFogLinear));
    EXPECT_FALSE(FogKeyword(kKeywordFogExp));

    // Switching fog off around a pass and on again restores what was there.
    settings->SetUseFog(false);
    EXPECT_FALSE(FogKeyword(kKeywordFogLinear));
    settings->SetUseFog(true);
    EXPECT_TRUE(FogKeyword(kKeywordFogLinear));
    EXPECT_EQ(BuiltinVector("vorla_FogParams"), linear);

    settings->SetUseFog(false);
    // The fields still hold linear mode and a density of 0.5; the global getters report 0 because
    // fog is off.
    EXPECT_EQ(Prismark::GetGlobalFogMode(), 0);
    EXPECT_EQ(Prismark::GetGlobalFogDensity(), 0.0f);
    settings->SetUseFog(true);

    // A range too small to divide by gives no linear terms.
    settings->m_LinearFogEnd = settings->m_LinearFogStart + 0.00001f;
    // The range is about 0.00001, where a plain division would make z about -100000. Both linear
    // terms are zero instead.
    settings->ApplyFog();
    EXPECT_EQ(BuiltinVector("vorla_FogParams").z, 0.0f);
    EXPECT_EQ(BuiltinVector("vorla_FogParams").w, 0.0f);
}

// The amount is 1 - exp(-density * distance). With 0.1 and 10 the exponent is -1, so each mode
// tried gives about 0.632.
TEST_F(RenderSettingsTest, FogAmountIgnoresTheModeAndNeedsFogOn)
{
    settings->m_FogDensity = 0.1f;
    // Density is already set, so the zero comes from `m_Fog` being off after `Reset`.
    EXPECT_EQ(settings->GetFogAmount(10.0f), 0.0f);
    settings->m_Fog = true;
    for (int32_t mode : {1, 2, 3, 7})
    {
        settings->m_FogMode = mode;
        EXPECT_NEAR(settings->GetFogAmount(10.0f), 1.0f - std::exp(-1.0f), 1e-6f) << mode;
    }
}

// Each field starts outside its range. Density is raised to 0, halo strength is cut to 1, the
// resolution is raised to 2 and the bounces are held between 1 and 5.
TEST_F(RenderSettingsTest, CheckConsistencyBringsFieldsIntoRange)
{
    settings->m_FogDensity = -1.0f;
    settings->m_HaloStrength = 2.0f;
    settings->m_DefaultReflectionResolution = 1;
    settings->m_LinearFogStart = 50.0f;
    settings->m_LinearFogEnd = 20.0f;
    settings->m_ReflectionBounces = 0;
    settings->CheckConsistency();
    EXPECT_EQ(settings->m_FogDensity, 0.0f);
    EXPECT_EQ(settings->m_HaloStrength, 1.0f);
    EXPECT_EQ(settings->m_DefaultReflectionResolution, 2);
    // A linear end below the start is moved to just past it, start + 0.01, so 50 and 20 become 50
    // and 50.01 and the range stays above zero.
    EXPECT_FLOAT_EQ(settings->m_LinearFogEnd, 50.01f);
    EXPECT_EQ(settings->m_ReflectionBounces, 1);
    settings->m_ReflectionBounces = 7;
    settings->CheckConsistency();
    EXPECT_EQ(settings->m_ReflectionBounces, 5);
}

TEST_F(RenderSettingsTest, FinalAmbientProbeFollowsTheAmbientMode)
{
    // Flat, and a skybox mode without a skybox: only the constant terms, the sky colour's.
    for (int32_t mode : {RenderSettings::kAmbientFlat, RenderSettings::kAmbientSkybox})
    {
        SCOPED_TRACE(mode);
        settings->m_AmbientMode = mode;
        settings->m_AmbientSkyColor = ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f);
        settings->m_AmbientIntensity = 1.0f;
        // Changing the ambient fields leaves the cached final probe as it was; this call
        // recomputes it from the mode, colours and intensity.
        settings->UpdateFinalAmbientProbe();
        SphericalHarmonicsL2 flat;
        flat.Clear();
        flat.AddAmbientLight(settings->m_AmbientSkyColor);
        // A probe holds 27 floats, nine coefficients for each of three colour channels.
        for (int i = 0; i < 27; ++i)
        {
            EXPECT_FLOAT_EQ(settings->GetFinalAmbientProbe().sh[i], flat.sh[i]) << i;
        }
        // Without this, two probes that were both all zero would pass the comparison above.
        EXPECT_NE(settings->GetFinalAmbientProbe().sh[0], 0.0f);
    }

    // Three equal colours are the flat probe too.
    const SphericalHarmonicsL2 flat = settings->GetFinalAmbientProbe();
    settings->m_AmbientMode = RenderSettings::kAmbientTrilight;
    settings->m_AmbientEquatorColor = settings->m_AmbientSkyColor;
    settings->m_AmbientGroundColor = settings->m_AmbientSkyColor;
    settings->UpdateFinalAmbientProbe();
    for (int i = 0; i < 27; ++i)
    {
        // The tolerance is needed because the three-colour route sums its terms differently from
        // the flat one and may round differently.
        EXPECT_NEAR(settings->GetFinalAmbientProbe().sh[i], flat.sh[i], 1e-6f) << i;
    }

    // The stored probe times the intensity, in gamma space the gamma probe.
    settings->m_AmbientMode = RenderSettings::kAmbientCustom;
    settings->m_AmbientIntensity = 0.5f;
    settings->m_AmbientProbeInGamma.Clear();
    // Index 4 is not a constant term, so this shows that the whole probe is scaled: 2.0 * 0.5 =
    // 1.0.
    settings->m_AmbientProbeInGamma.sh[4] = 2.0f;
    settings->UpdateFinalAmbientProbe();
    EXPECT_FLOAT_EQ(settings->GetFinalAmbientProbe().sh[4], 1.0f);
}

TEST_F(RenderSettingsTest, ResetKeepsTheSkyboxAndTheStoredProbes)
{
    // No object with this ID has to exist, since the test compares only the stored number and
    // never resolves the reference.
    settings->SetSkyboxMaterial(1234);
    settings->m_AmbientProbe.sh[3] = 0.25f;
    settings->m_Fog = true;
    settings->m_FogMode = 1;
    settings->m_ReflectionBounces = 4;
    // The fixture has already reset the object once, so this second call shows what survives on an
    // object in use.
    settings->Reset();
    EXPECT_EQ(settings->m_SkyboxMaterial.GetInstanceID(), 1234);
    EXPECT_EQ(settings->m_AmbientProbe.sh[3], 0.25f);
    EXPECT_FALSE(settings->m_Fog);
    EXPECT_EQ(settings->m_FogMode, RenderSettings::kFogExponentialSquared);
    EXPECT_EQ(settings->m_ReflectionBounces, 1);
}

TEST_F(RenderSettingsTest, StoredFieldsTakeFourHundredAndEightBytesAndReadBack)
{
    settings->m_Fog = true;
    settings->m_FogColor = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    settings->m_AmbientMode = RenderSettings::kAmbientTrilight;
    // The last of the 27 coefficients, so a probe that was cut short or shifted in the stream
    // would show up.
    settings->m_AmbientProbe.sh[26] = 3.0f;
    settings->m_ReflectionBounces = 3;
    settings->SetSkyboxMaterial(77);

    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& transfer) { settings->Transfer_BinaryWrite(transfer); });
    // The exact size pins the stored layout: adding, removing or resizing a stored field changes
    // it and affects data already written in this form.
    EXPECT_EQ(bytes.size(), 408u);

    auto* read = static_cast<RenderSettings*>(CreateObjectByClassID(RenderSettings::kClassID, 0, kMemBaseObject));
    // The plain binary read is given no type tree, so `Transfer_BinaryRead` must take the fields
    // in the order and sizes that `Transfer_BinaryWrite` used.
    TransferTest::Read<BinaryReadTransfer>(bytes, 0,
                                           [&](BinaryReadTransfer& transfer) { read->Transfer_BinaryRead(transfer); });
    EXPECT_TRUE(read->m_Fog);
    EXPECT_EQ(read->m_FogColor, settings->m_FogColor);
    EXPECT_EQ(read->m_AmbientMode, RenderSettings::kAmbientTrilight);
    EXPECT_EQ(read->m_AmbientProbe.sh[26], 3.0f);
    EXPECT_EQ(read->m_ReflectionBounces, 3);
    EXPECT_EQ(read->m_SkyboxMaterial.GetInstanceID(), 77);
    DeleteObjectNow(read);
}

TEST_F(RenderSettingsTest, TypeTreeDescribesTheStoredFields)
{
    TypeTree tree;
    GenerateTypeTree(*settings, "RenderSettings", tree, 0);
    // The layout version sits on the root node, where the checked read looks for it when it
    // decides whether old values need converting.
    EXPECT_EQ(tree.GetNode(0).version, RenderSettings::kLayoutVersion);
    const std::string dump = TransferTest::DumpTree(tree);
    // Each entry is the field name, type, byte size and flags as the dump prints them. They are
    // searched for as substrings, so their order in the tree is not tested here.
    for (const char* line :
         {" m_Fog bool 1 0x4800", " m_SkyboxMaterial PPtr<Material> 12 0x800", " sh[ 0] float 4 0x0",
          " sh[26] float 4 0x0", " m_Sun PPtr<Light> 12 0x0", " m_GeneratedSkyboxReflection PPtr<Cubemap> 12 0x800"})
    {
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
    }
    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& transfer) { settings->Transfer_BinaryWrite(transfer); });
    // The size worked out from the tree must match what the writer produced. A field present in
    // only one of the two would make checked reads go out of step.
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
}

TEST_F(RenderSettingsTest, OlderLayoutsStoredTheIntensitiesInLinearTerms)
{
    // The expected numbers below are for linear colour space; the fixture's destructor clears this
    // setting again.
    SetActiveColorSpaceSettings(kLinearColorSpace, true);

    struct Case
    {
        int32_t mode;
        float ambientIntensity;
    };

    // Trilight ambient kept its intensity; every mode converts the reflection intensity.
    const Case cases[] = {{RenderSettings::kAmbientFlat, 0.7354f}, {RenderSettings::kAmbientTrilight, 0.5f}};
    // The conversion is the linear-to-gamma sRGB curve: 1.055 * 0.5^(1/2.4) - 0.055 = 0.7354. Flat
    // mode applies it to both intensities, trilight only to the reflection intensity, so its
    // ambient stays 0.5.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        settings->m_AmbientMode = c.mode;
        settings->m_AmbientIntensity = 0.5f;
        settings->m_ReflectionIntensity = 0.5f;
        TypeTree tree;
        GenerateTypeTree(*settings, "RenderSettings", tree, 0);
        // Only the version in the tree is changed. The bytes keep the current layout, so any
        // difference in the values read comes from the conversion for older versions.
        tree.GetNode(0).version = 5;
        const std::vector<uint8_t> bytes =
            TransferTest::Write(0, [&](BinaryWriteTransfer& transfer) { settings->Transfer_BinaryWrite(transfer); });

        auto* read = static_cast<RenderSettings*>(CreateObjectByClassID(RenderSettings::kClassID, 0, kMemBaseObject));
        // The target starts from defaults, so the mode and both intensities checked below must
        // come from the stream.
        read->Reset();
        TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& transfer) { read->Transfer_SafeRead(transfer); });
        EXPECT_EQ(read->m_AmbientMode, c.mode);
        EXPECT_NEAR(read->m_AmbientIntensity, c.ambientIntensity, 1e-4f);
        EXPECT_NEAR(read->m_ReflectionIntensity, 0.7354f, 1e-4f);
        DeleteObjectNow(read);
    }
}

// A checked read is all or nothing here: when the data runs out part way, the object keeps the
// values it had before, including those whose bytes did arrive.
TEST_F(RenderSettingsTest, ACheckedReadCutShortLeavesEveryStoredField)
{
    settings->m_FogDensity = 0.25f;
    settings->m_AmbientProbe.sh[20] = 2.0f;
    TypeTree tree;
    GenerateTypeTree(*settings, "RenderSettings", tree, 0);
    std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& transfer) { settings->Transfer_BinaryWrite(transfer); });
    // Other values in the bytes, of which only the first half arrive.
    for (uint8_t& byte : bytes)
    {
        // The fill differs from what the settings hold, so even one field taken from the damaged
        // stream would change the bytes compared at the end.
        byte = 0x7F;
    }
    // The tree still describes the full layout, so the read runs past the end of the data half way
    // through.
    bytes.resize(bytes.size() / 2);
    // Writing the object out before and after compares all the stored fields at once, and covers
    // fields added later without a change here.
    const std::vector<uint8_t> before =
        TransferTest::Write(0, [&](BinaryWriteTransfer& transfer) { settings->Transfer_BinaryWrite(transfer); });
    bool corrupt = false;
    {
        ScopedReportCapture reports;
        TransferTest::SafeRead(tree, bytes, 0,
                               [&](SafeReadTransfer& transfer)
                               {
                                   settings->Transfer_SafeRead(transfer);
                                   // The transfer is reachable only inside this callback, so its
                                   // state is copied out here.
                                   corrupt = transfer.IsCorrupt();
                               });
    }
    EXPECT_TRUE(corrupt);
    EXPECT_EQ(TransferTest::Write(0, [&](BinaryWriteTransfer& transfer) { settings->Transfer_BinaryWrite(transfer); }),
              before);
}

TEST_F(RenderSettingsTest, AmbientReachesTheDeviceVectorsConvertedForTheColourSpace)
{
    settings->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    settings->m_AmbientIntensity = 0.5f;
    settings->SetupAmbient();
    // Colour and alpha are both multiplied by the intensity: 0.5 * 0.5 = 0.25 and 1.0 * 0.5 = 0.5.
    // The fixed-function colour is half of that again, 0.125.
    EXPECT_EQ(BuiltinVector("vorla_AmbientSky"), Vector4f(0.25f, 0.25f, 0.25f, 0.5f));
    EXPECT_FLOAT_EQ(settings->GetFixedFunctionAmbient().r, 0.125f);

    SetActiveColorSpaceSettings(kLinearColorSpace, true);
    settings->SetupAmbient();
    const Vector4f linear = BuiltinVector("vorla_AmbientSky");
    // The product is converted, not the colour alone: 0.25 becomes about 0.051, whereas converting
    // 0.5 first and then scaling would give about 0.107.
    EXPECT_FLOAT_EQ(linear.x, GammaToLinearSpace(0.25f));
    EXPECT_EQ(linear.w, 0.5f) << "alpha is scaled, never converted";
}
} // namespace

TEST_F(RenderSettingsTest, ForwardLightsTakeTheFinalAmbientProbeOfTheScenesSettings)
{
    const IForwardLightManager& lights = GetForwardLightManager();
    float probe[kForwardSHCoefficientCount];
    // The filler shows that `GetAmbientProbe` writes zeros itself when there are no settings, and
    // does not just leave the caller's array alone.
    std::fill(probe, probe + kForwardSHCoefficientCount, 9.0f);
    lights.GetAmbientProbe(probe);
    EXPECT_TRUE(std::all_of(probe, probe + kForwardSHCoefficientCount, [](float v) { return v == 0.0f; }))
        << "no settings in the slot";

    settings->m_AmbientMode = RenderSettings::kAmbientFlat;
    settings->m_AmbientSkyColor = ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f);
    settings->m_AmbientIntensity = 1.0f;
    settings->UpdateFinalAmbientProbe();
    // The light manager finds the settings through this slot, and the same `lights` reference sees
    // them from the next call on.
    SetManagerBySlot(kRenderSettingsSlot, settings);
    lights.GetAmbientProbe(probe);
    // The probe has been copied into the local array, so the slot can be emptied before the
    // comparison and does not keep an object the fixture is about to delete.
    SetManagerBySlot(kRenderSettingsSlot, nullptr);
    for (int i = 0; i < kForwardSHCoefficientCount; ++i)
    {
        EXPECT_EQ(probe[i], settings->GetFinalAmbientProbe().sh[i]) << i;
    }
}

TEST(RenderSettingsClass, ItsHooksMakeTheLightAndProbeManagersAndTheirServicesAndTakeThemAway)
{
    // The registered hooks are the class's own; the start-up already ran them.
    const ClassLifecycleHooks* hooks = FindClassHooks(RenderSettings::kClassID);
    ASSERT_NE(hooks, nullptr);
    EXPECT_EQ(hooks->initialize, &RenderSettings::InitializeClass);
    EXPECT_EQ(hooks->cleanup, &RenderSettings::CleanupClass);
    ASSERT_NE(GetLightManager(), nullptr);
    ASSERT_NE(GetReflectionProbesManager(), nullptr);
    const IForwardLightManager* forward = &GetForwardLightManager();
    const IDeferredLightManager* deferred = &GetDeferredLightManager();

    RenderSettings::CleanupClass();
    EXPECT_EQ(GetLightManager(), nullptr);
    EXPECT_EQ(GetReflectionProbesManager(), nullptr);
    EXPECT_EQ(GetCameraRenderServices().lightCount, nullptr);
    EXPECT_EQ(GetCameraRenderServices().findActiveLights, nullptr);
    EXPECT_NE(&GetForwardLightManager(), forward);
    EXPECT_NE(&GetDeferredLightManager(), deferred);

    // This is also what puts the process back in order, since later tests use the managers the
    // start-up made.
    RenderSettings::InitializeClass();
    EXPECT_NE(GetLightManager(), nullptr);
    EXPECT_NE(GetReflectionProbesManager(), nullptr);
    EXPECT_NE(GetCameraRenderServices().lightCount, nullptr);
    EXPECT_NE(GetCameraRenderServices().findActiveLights, nullptr);
    // A second initialisation installs services at the same addresses as before, not new ones.
    EXPECT_EQ(&GetForwardLightManager(), forward);
    EXPECT_EQ(&GetDeferredLightManager(), deferred);
}

namespace
{
// The scene's render settings in their slot, a halo manager, lights on their own game objects,
// cubemaps and a fresh reflection-probes manager; all put back with the fixture.
class RenderSettingsSceneTest : public testing::Test
{
protected:
    RenderSettingsSceneTest()
    {
        // The manager is process-wide and keeps the default reflection it was last given, so it is
        // rebuilt to start each test without one from an earlier test.
        ReflectionProbesManager::CleanupClass();
        ReflectionProbesManager::InitializeClass();
        m_Halos = static_cast<HaloManager*>(CreateObjectByClassID(HaloManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kHaloManagerSlot, m_Halos);
        m_Halos->AfterLoad(kAfterLoadCreatedFromCode);
        settings = static_cast<RenderSettings*>(CreateObjectByClassID(RenderSettings::kClassID, 0, kMemBaseObject));
        settings->Reset();
        // Installed before any light is made, because a light's halo takes its size from the
        // strength in these settings when it is created.
        SetManagerBySlot(kRenderSettingsSlot, settings);
    }

    // The order matters: lights go while the halo manager still exists, then the assets, and each
    // slot is emptied before its object is deleted so that no look-up returns a dead pointer.
    ~RenderSettingsSceneTest() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        {
            DestroyGameObject(**it);
        }
        for (Object* asset : m_Assets)
        {
            DeleteObjectNow(asset);
        }
        SetManagerBySlot(kRenderSettingsSlot, nullptr);
        DeleteObjectNow(settings);
        SetManagerBySlot(kHaloManagerSlot, nullptr);
        DestroyObjectChecked(m_Halos, true);
        GetBuiltinResourceManager().Clear();
        // The resolver returns an ID held in a global that names an asset just deleted, so it is
        // removed along with the table.
        GetBuiltinResourceManager().SetResolver(nullptr);
        ReflectionProbesManager::CleanupClass();
        ReflectionProbesManager::InitializeClass();
        GetGlobalKeywordState().mask = ShaderKeywordMask();
    }

    Light& MakeLight(int32_t type, float intensity)
    {
        // The names after the first are component classes, and the null pointer ends the variable
        // argument list.
        Vorla::GameObject& object = CreateGameObjectWithComponents("Light", "Transform", "Light", nullptr);
        // The game object owns the light, so the fixture keeps the object and destroys the light
        // through it. A test that destroys one itself must also take it off this list.
        m_Objects.push_back(&object);
        auto& light = *static_cast<Light*>(object.FindComponentOfExactClass(Light::kClassID));
        light.SetType(type);
        light.SetIntensity(intensity);
        return light;
    }

    Cubemap& MakeCubemap()
    {
        auto* cube = static_cast<Cubemap*>(CreateObjectByClassID(Cubemap::kClassID, 0, kMemTexture));
        EXPECT_TRUE(cube->InitTexture(4, 4, int32_t(TextureFormat::RGBA32), 0, 6, 0));
        m_Assets.push_back(cube);
        return *cube;
    }

    RenderSettings* settings = nullptr;
    HaloManager* m_Halos = nullptr;
    std::vector<Vorla::GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
};

// The resolver is a plain function and cannot capture anything, so the test passes it the
// texture's ID through this global. It must be set before `AfterLoad` looks the cookie up.
InstanceID g_SoftCookieID = 0;

InstanceID ResolveSoftCookie(const char*, int64_t localID)
{
    return localID == 10001 ? g_SoftCookieID : 0;
}

TEST_F(RenderSettingsSceneTest, AfterLoadRefreshesLightsUnlessAskedNotTo)
{
    Light& first = MakeLight(Light::kTypePoint, 1.0f);
    Light& second = MakeLight(Light::kTypePoint, 1.0f);
    for (Light* light : {&first, &second})
    {
        light->SetRange(4.0f);
        light->SetDrawHalo(true);
    }
    ASSERT_EQ(m_Halos->GetRecords().size(), 2u);
    // The halos were sized with the strength after Reset; a new strength reaches them only through
    // the refresh of every light.
    EXPECT_FLOAT_EQ(m_Halos->GetRecords()[0].size, 0.5f * 4.0f);
    settings->m_HaloStrength = 0.25f;
    // Passing 1 skips the light refresh, so the records keep their old size; passing 0 below runs
    // it. Reports are captured because `AfterLoad` can complain about a missing built-in cookie.
    CaptureReports([&] { settings->AfterLoad(1); });
    EXPECT_FLOAT_EQ(m_Halos->GetRecords()[0].size, 0.5f * 4.0f);
    CaptureReports([&] { settings->AfterLoad(0); });
    for (const auto& record : m_Halos->GetRecords())
    {
        EXPECT_FLOAT_EQ(record.size, 0.25f * 4.0f);
    }
}

TEST_F(RenderSettingsSceneTest, AfterLoadHandsTheDefaultReflectionOfTheModeToTheProbes)
{
    const Cubemap& generated = MakeCubemap();
    const Cubemap& custom = MakeCubemap();
    settings->m_GeneratedSkyboxReflection.SetInstanceID(generated.GetInstanceID());
    settings->m_CustomReflection.SetInstanceID(custom.GetInstanceID());
    settings->m_ReflectionIntensity = 0.5f;

    struct Case
    {
        int32_t mode;
        const Cubemap* expected;
    };

    // Mode 0 takes the generated cubemap and 1 the custom one; the unlisted value 7 goes the same
    // way as 1.
    const Case cases[] = {{0, &generated}, {1, &custom}, {7, &custom}};
    ReflectionProbesManager& probes = *GetReflectionProbesManager();
    for (const Case& c : cases)
    {
        settings->m_DefaultReflectionMode = c.mode;
        CaptureReports([&] { settings->AfterLoad(1); });
        EXPECT_EQ(probes.GetDefaultSetup().probes[0].source, c.expected) << c.mode;
        // The reflection intensity travels in the x component of the probe's decode values, here
        // unchanged at 0.5.
        EXPECT_EQ(probes.GetDefaultSetup().probes[0].hdrDecodeValues.x, 0.5f) << c.mode;
    }
    // An unresolved reference hands 0: the probes fall back to their black cube.
    settings->m_CustomReflection.SetInstanceID(-123456);
    // The mode is still 7 from the last case, so the custom reference, which now resolves to
    // nothing, is the one consulted.
    CaptureReports([&] { settings->AfterLoad(1); });
    EXPECT_NE(probes.GetDefaultSetup().probes[0].source, &custom);
    EXPECT_NE(probes.GetDefaultSetup().probes[0].source, &generated);
}

TEST_F(RenderSettingsSceneTest, AnUnresolvedCookieBecomesTheBuiltinSoftCookie)
{
    auto* soft = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    m_Assets.push_back(soft);
    g_SoftCookieID = soft->GetInstanceID();
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    resources.Clear();
    resources.SetResolver(&ResolveSoftCookie);
    // The ID must match the one `ResolveSoftCookie` answers to; other IDs resolve to 0. The table
    // is filled, sorted and marked initialised before the load below uses it.
    resources.RegisterResource(10001, "Soft.psd", "Texture2D");
    resources.SortEntries();
    resources.MarkInitialized(true);
    settings->m_SpotCookie.SetInstanceID(-654321);
    CaptureReports([&] { settings->AfterLoad(1); });
    EXPECT_EQ(settings->GetSpotCookie(), soft);

    // Without it in the table the cookie stays none, and the look-up says so.
    resources.Clear();
    // The table is marked initialised while empty, so the look-up finds a ready table without the
    // cookie.
    resources.MarkInitialized(true);
    // Set again so that the second load also starts from a reference that does not resolve.
    settings->m_SpotCookie.SetInstanceID(-654321);
    const std::string reports = CaptureReports([&] { settings->AfterLoad(1); });
    EXPECT_EQ(settings->GetSpotCookie(), nullptr);
    EXPECT_NE(reports.find("Soft.psd"), std::string::npos) << reports;
}

TEST_F(RenderSettingsSceneTest, TheSunIsTheStoredLightElseTheMainLight)
{
    EXPECT_EQ(settings->GetSun(), nullptr);
    Light& bright = MakeLight(Light::kTypeDirectional, 4.0f);
    Light& dim = MakeLight(Light::kTypeDirectional, 0.5f);
    // With no stored sun the brighter directional light is chosen, 4.0 against 0.5. The dim one is
    // then stored, so its return shows that the stored light wins over brightness.
    EXPECT_EQ(settings->GetSun(), &bright);
    settings->m_Sun.SetInstanceID(dim.GetInstanceID());
    EXPECT_EQ(settings->GetSun(), &dim);

    // The skybox gets the sun's -z and final colour.
    GetTransformOf(*dim.GetGameObjectPtr())->SetLocalEulerAngles(Vector3f(0.0f, 90.0f, 0.0f));
    ScopedCurrentTestDevice device;
    SetupSkyboxSun(device.Get());
    int index = 0;
    ASSERT_TRUE(GetBuiltinVectorIndex("_WorldSpaceLightPos0", &index));
    const Vector4f direction = device->GetBuiltinValues().vectors[index];
    // Turning 90 degrees about y takes the forward axis (0, 0, 1) to (1, 0, 0), and the shader
    // gets its opposite, (-1, 0, 0). The w of 0 marks a direction, not a position.
    EXPECT_NEAR(direction.x, -1.0f, 1e-5f);
    EXPECT_NEAR(direction.z, 0.0f, 1e-5f);
    EXPECT_EQ(direction.w, 0.0f);
    ASSERT_TRUE(GetBuiltinVectorIndex("_LightColor0", &index));
    const ColorRGBAf& color = dim.GetFinalColor();
    EXPECT_EQ(device->GetBuiltinValues().vectors[index], Vector4f(color.r, color.g, color.b, color.a));
    {
        const ProbeCaptureScope capturing;
        SetupSkyboxSun(device.Get());
        // While a reflection probe is being captured the sun colour is sent as zero. `index` still
        // refers to `_LightColor0` here.
        EXPECT_EQ(device->GetBuiltinValues().vectors[index], Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    }

    // With the stored light gone, the main light again.
    DestroyGameObject(*dim.GetGameObjectPtr());
    // The dim light was made last, so this removes exactly the object just destroyed; otherwise
    // the fixture would destroy it a second time.
    m_Objects.pop_back();
    // `m_Sun` still holds the dim light's ID. It no longer resolves, so `GetSun` falls back to the
    // main light.
    EXPECT_EQ(settings->GetSun(), &bright);
}
} // namespace

namespace
{
// Keeps the spherical-harmonics vectors the device holds when it is drawn.
class AmbientProbeRenderer final : public BaseRenderer
{
public:
    AmbientProbeRenderer()
        : BaseRenderer(kRendererMesh)
    {
    }

    // The vectors are copied at the moment of drawing because they are set for the object being
    // drawn and may change once the loop moves on.
    void Render(int32_t, const ShaderChannelBindings&) override
    {
        for (int i = 0; i < 3; ++i)
        {
            seen[i] = BuiltinVector(kNames[i]);
        }
        ++draws;
    }

    // Refusing batches means the loop draws this renderer through `Render`, where the values are
    // recorded.
    bool CanBatch() const override { return false; }

    int32_t GetLayer() const override { return 0; }

    int32_t GetMaterialCount() const override { return 1; }

    int32_t GetMaterial(int32_t) const override { return 0; }

    void UpdateTransformInfo() override {}

    static constexpr const char* kNames[3] = {"vorla_SHAr", "vorla_SHAg", "vorla_SHAb"};
    Vector4f seen[3];
    // Lets a test tell a draw that saw zeros from no draw at all.
    int draws = 0;
};

// The least a render loop needs from a camera: an identity projection, no shadow maps and no
// command buffers, so the ambient calls in the log come from the loop.
class AmbientLoopCamera final : public RenderLoopCamera
{
public:
    void Clear() override {}

    void SetupRender(ShaderKeywordState&, uint32_t) override {}

    void ExecuteCommandBuffers(int32_t) override {}

    bool TargetTakesSRGBWrites() const override { return false; }

    Matrix4x4f GetProjectionMatrix() const override { return Matrix4x4f().SetIdentity(); }

    bool FindShadowMap(const ActiveLight&, ShadowMapResult&) const override { return false; }

    void StoreShadowMap(const ActiveLight&, const ShadowMapResult&) override {}
};
} // namespace

TEST_F(RenderSettingsSceneTest, TheLoopsPushTheScenesAmbientOncePerCameraAndWithoutSettingsTheDefaults)
{
    // A loaded scene's trilight ambient and the built-in soft cookie.
    auto* soft = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    m_Assets.push_back(soft);
    g_SoftCookieID = soft->GetInstanceID();
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    resources.Clear();
    resources.SetResolver(&ResolveSoftCookie);
    resources.RegisterResource(10001, "Soft.psd", "Texture2D");
    resources.SortEntries();
    resources.MarkInitialized(true);
    // The three colours differ in every channel, so a swapped vector or channel would be noticed.
    settings->m_AmbientMode = RenderSettings::kAmbientTrilight;
    settings->m_AmbientSkyColor = ColorRGBAf(0.8f, 0.2f, 0.1f, 1.0f);
    settings->m_AmbientEquatorColor = ColorRGBAf(0.1f, 0.6f, 0.2f, 1.0f);
    settings->m_AmbientGroundColor = ColorRGBAf(0.0f, 0.1f, 0.7f, 1.0f);
    settings->m_AmbientIntensity = 0.75f;
    settings->m_SpotCookie.SetInstanceID(0);
    // The settings go through `AfterLoad`, as those of a loaded scene do, and not through a direct
    // `UpdateFinalAmbientProbe` call. It must follow the field changes above.
    CaptureReports([&] { settings->AfterLoad(kAfterLoadFromFile); });

    ScopedCurrentTestDevice device;
    Prismark::InitializeGlobals();
    auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
    // The pass is tagged `ForwardBase` so that the forward loop draws it with the object's ambient
    // harmonics set.
    shader->SetScript(
        EngineString("Shader \"Test/AmbientBase\" { SubShader { Pass { Tags { \"LightMode\"=\"ForwardBase\" } } } }"));
    // The material starts on the error shader, which the empty resource table reports missing.
    Material* material = nullptr;
    CaptureReports([&] { material = Material::CreateWithShader(shader, 0); });
    AmbientProbeRenderer renderer;
    CullResults results;
    results.nodes.resize_initialized(1);
    results.nodes[0].renderer = &renderer;
    results.nodes[0].worldAABB = AABB(Vector3f(0, 0, -1), Vector3f(0.5f, 0.5f, 0.5f));
    dynamic_array<RenderNode> nodes;
    RenderNode& node = nodes.emplace_back();
    node.material = material;
    node.shader = shader;
    node.queue = 2000;
    // The node points into `results.nodes`, so that array must not be resized while the loops run.
    node.visibleNode = &results.nodes[0];
    node.sortDistance = -1.0f;
    node.lightmapIndices = 0xFFFFFFFFu;
    AmbientLoopCamera camera;
    ShaderKeywordState context;
    RenderLoopRun run;
    run.camera = &camera;
    run.results = &results;
    run.passContext = &context;
    run.viewMatrix.SetIdentity();
    // Left empty, so the harmonics seen at the draw hold the scene's ambient and nothing added by
    // lights.
    ActiveLights lights;

    device->SetCallLogging(true);
    const auto ambientCalls = [&]
    {
        std::vector<std::string> calls;
        for (const std::string& line : device->GetCallLog())
        {
            // `rfind` from position 0 matches only at the start of the line, making this a prefix
            // test.
            if (line.rfind("SetAmbient", 0) == 0)
            {
                calls.push_back(line);
            }
        }
        return calls;
    };
    const auto fixedFunction = [&]
    {
        const ColorRGBAf c = settings->GetFixedFunctionAmbient();
        char line[160];
        // The text must match the device's log format exactly, `%g` included, because whole
        // strings are compared.
        std::snprintf(line, sizeof(line), "SetAmbient %g %g %g %g", c.r, c.g, c.b, c.a);
        return std::string(line);
    };

    device->ClearCallLog();
    ForwardRenderLoop(run, nodes, true, false, lights, false, true);
    // Comparing with a one-element list checks the count as well as the value: a second push for
    // the same camera would fail.
    EXPECT_EQ(ambientCalls(), std::vector<std::string>{fixedFunction()});
    const auto scaled = [](const ColorRGBAf& c)
    {
        // Gamma space applies no conversion, so the expected vector is colour times intensity,
        // with alpha 1 * 0.75. The sky's red, for example, is 0.8 * 0.75 = 0.6.
        return Vector4f(c.r * 0.75f, c.g * 0.75f, c.b * 0.75f, 0.75f);
    };
    EXPECT_EQ(BuiltinVector("vorla_AmbientSky"), scaled(settings->m_AmbientSkyColor));
    EXPECT_EQ(BuiltinVector("vorla_AmbientEquator"), scaled(settings->m_AmbientEquatorColor));
    EXPECT_EQ(BuiltinVector("vorla_AmbientGround"), scaled(settings->m_AmbientGroundColor));
    // Without lights the object's harmonics are the final ambient probe, red, green and blue.
    ASSERT_EQ(renderer.draws, 1);
    const float* c = settings->GetFinalAmbientProbe().sh;
    for (int k = 0; k < 3; ++k)
    {
        // Each channel takes nine consecutive coefficients, so red starts at 0, green at 9 and
        // blue at 18. For green the vector is sh[12], sh[10], sh[11] and sh[9] - sh[15].
        const float* channel = c + 9 * k;
        EXPECT_EQ(renderer.seen[k], Vector4f(channel[3], channel[1], channel[2], channel[0] - channel[6])) << k;
    }
    // Rules out the case where the probe and the device vector agree only because both are zero.
    EXPECT_NE(renderer.seen[2], Vector4f(0, 0, 0, 0));
    // The vertex-lit loop sets the same fixed-function ambient, once.
    device->ClearCallLog();
    // The log is emptied first, so the single entry expected here can only come from this loop.
    VertexLitRenderLoop(run, nodes, true, lights, false, false);
    EXPECT_EQ(ambientCalls(), std::vector<std::string>{fixedFunction()});

    // The deferred loops: the sky colour times the intensity, and the soft cookie for spots without.
    DeferredLoopSteps::SetDeferredAmbient();
    EXPECT_EQ(BuiltinVector("vorla_Ambient"), scaled(settings->m_AmbientSkyColor));
    // No spot cookie was stored, so the deferred light manager reports the built-in one that
    // `AfterLoad` put in its place.
    EXPECT_EQ(GetDeferredLightManager().GetDefaultSpotCookie(), soft->GetInstanceID());

    // Slot 19 empty: nothing pushed, the interfaces' defaults.
    SetManagerBySlot(kRenderSettingsSlot, nullptr);
    device->ClearCallLog();
    // Cleared so that the count of one below belongs to this run. `seen` still holds the earlier
    // non-zero values, so the zeros checked next must come from the new draw.
    renderer.draws = 0;
    ForwardRenderLoop(run, nodes, true, false, lights, false, true);
    EXPECT_TRUE(ambientCalls().empty());
    ASSERT_EQ(renderer.draws, 1);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(renderer.seen[k], Vector4f(0, 0, 0, 0)) << k;
    }
    DeferredLoopSteps::SetDeferredAmbient();
    EXPECT_EQ(BuiltinVector("vorla_Ambient"), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(GetDeferredLightManager().GetDefaultSpotCookie(), 0);
    SetManagerBySlot(kRenderSettingsSlot, settings);

    // The material refers to the shader and so goes first. The last call undoes
    // `InitializeGlobals`, all while the test device declared above is still current.
    DeleteObjectNow(material);
    DeleteObjectNow(shader);
    Shader::CleanupPrismark();
}
