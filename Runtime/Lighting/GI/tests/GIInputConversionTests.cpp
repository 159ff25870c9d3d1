// What the kit receives from the engine: lights as input lights with the shared falloff table, the
// ambient as a cube of linear texels, and the meta pass's refusals and material tests on the
// recording device.
#include "Platform/GIKit/GIAllocator.h"
#include "Platform/GIKit/InputLight.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/BaseClasses/ObjectInternals.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Lighting/GI/GIInputConversion.h"
#include "Runtime/Lighting/GI/GIMetaPass.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Modules/ITerrainManager.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VorlaPropertySheet.h"
#include "Runtime/Textures/Image/PixelBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// Runs the conversions with a counting allocator in place, so a test also fails if memory taken
// from the kit's allocator is still held after tear-down. Lights and render settings are made on
// demand and deleted here.
class GIConversionTest : public testing::Test
{
protected:
    void SetUp() override { VorlaGI::SetAllocator(&m_Allocator); }

    void TearDown() override
    {
        // The shared falloff table outlives a single conversion, so it must be released explicitly
        // before the live count is checked.
        ReleaseGIFalloffTable();
        for (Object* object : m_Objects)
        {
            DeleteObjectNow(object);
        }
        if (m_Settings != nullptr)
        {
            // The slot is cleared first so that it does not point at deleted settings.
            SetManagerBySlot(kRenderSettingsSlot, nullptr);
            DeleteObjectNow(m_Settings);
        }
        // Colour space is global state, and one test switches it.
        ClearActiveColorSpaceSettings();
        // Checked once everything has been released, and before the allocator is taken away from
        // the kit.
        EXPECT_EQ(m_Allocator.GetLiveCount(), 0);
        VorlaGI::SetAllocator(nullptr);
    }

    // Makes a bare light without a game object, hence without a transform; the directional case
    // relies on that for its default direction. The fixture deletes the light.
    Light& MakeLight(int32_t type)
    {
        auto* light = static_cast<Light*>(CreateObjectByClassID(Light::kClassID, 0, kMemBaseObject));
        m_Objects.push_back(light);
        light->SetType(type);
        return *light;
    }

    // Created on first use and put into the manager slot, where the ambient capture can find it.
    RenderSettings& Settings()
    {
        if (m_Settings == nullptr)
        {
            m_Settings =
                static_cast<RenderSettings*>(CreateObjectByClassID(RenderSettings::kClassID, 0, kMemBaseObject));
            m_Settings->Reset();
            SetManagerBySlot(kRenderSettingsSlot, m_Settings);
        }
        return *m_Settings;
    }

    static constexpr int32_t kResolution = 8;

    // The cube's texel of a face.
    static const float* Texel(const std::vector<float>& cube, int32_t face, int32_t index = 0)
    {
        // The cube holds its faces one after another, 64 texels each at this resolution and four
        // floats per texel. Texel 9 of face 4 starts at float (4 * 64 + 9) * 4 = 1060.
        return cube.data() + (size_t(face) * kResolution * kResolution + size_t(index)) * 4;
    }

private:
    VorlaGI::CountingAllocator m_Allocator;
    std::vector<Object*> m_Objects;
    RenderSettings* m_Settings = nullptr;
};
} // namespace

TEST_F(GIConversionTest, LightsBecomeInputLightsOfTheirKind)
{
    {
        SCOPED_TRACE("spot of 30 degrees");
        Light& light = MakeLight(Light::kTypeSpot);
        light.SetSpotAngle(30.0f);
        light.SetRange(7.0f);
        VorlaGI::InputLight input;
        ASSERT_TRUE(ConvertLightForGI(light, input));
        EXPECT_EQ(input.type, VorlaGI::kInputLightSpot);
        // The outer angle is the full cone in radians: 30 degrees is 0.5235988.
        EXPECT_FLOAT_EQ(input.outerAngle, 0.5235988f);
        // The inner cone is narrowed in tangent space, on the half angle: tan(0.2618) = 0.26795,
        // times 0.71875 is 0.19259, whose arc tangent doubled is 0.3805.
        EXPECT_NEAR(input.innerAngle, 2.0f * std::atan(std::tan(0.2617994f) * 0.71875f), 1e-6f);
        EXPECT_NEAR(input.innerAngle, 0.3805f, 1e-3f);
        EXPECT_FLOAT_EQ(input.range, 7.0f);
        EXPECT_EQ(input.position.w, 1.0f);
        EXPECT_EQ(input.falloff, GetGIFalloffTable());
    }
    {
        SCOPED_TRACE("point: no direction, no angles; white at intensity 2");
        Light& light = MakeLight(Light::kTypePoint);
        light.SetIntensity(2.0f);
        VorlaGI::InputLight input;
        ASSERT_TRUE(ConvertLightForGI(light, input));
        EXPECT_EQ(input.type, VorlaGI::kInputLightPoint);
        EXPECT_EQ(input.direction, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_EQ(input.outerAngle, 0.0f);
        EXPECT_EQ(input.innerAngle, 0.0f);
        // Intensity goes through the gamma curve for the colour, 2 to the power 2.2 = 4.595, while
        // w keeps the plain 2.
        EXPECT_NEAR(input.colour.x, std::pow(2.0f, 2.2f), 1e-4f);
        EXPECT_NEAR(input.colour.x, 4.595f, 1e-3f);
        EXPECT_FLOAT_EQ(input.colour.w, 2.0f);
    }
    {
        SCOPED_TRACE("directional");
        VorlaGI::InputLight input;
        ASSERT_TRUE(ConvertLightForGI(MakeLight(Light::kTypeDirectional), input));
        EXPECT_EQ(input.type, VorlaGI::kInputLightDirectional);
        EXPECT_EQ(input.direction, Vector4f(0.0f, 0.0f, 1.0f, 0.0f)) << "a light without a transform points along +z";
    }
    {
        SCOPED_TRACE("no bounce: not sent, type set");
        Light& light = MakeLight(Light::kTypeSpot);
        light.SetBounceIntensity(0.0f);
        VorlaGI::InputLight input;
        EXPECT_FALSE(ConvertLightForGI(light, input));
        EXPECT_EQ(input.type, VorlaGI::kInputLightSpot);
    }
    {
        SCOPED_TRACE("area light: not sent");
        VorlaGI::InputLight input;
        // Set to a value the conversion must overwrite, so the -1 below shows that the type is
        // written even for a refused light.
        input.type = 5;
        EXPECT_FALSE(ConvertLightForGI(MakeLight(Light::kTypeArea), input));
        EXPECT_EQ(input.type, -1);
    }
}

TEST_F(GIConversionTest, TheSharedFalloffTableSamplesTheEngineCurve)
{
    const VorlaGI::FalloffTable* table = GetGIFalloffTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(GetGIFalloffTable(), table) << "made once";
    // The entries run from far to near: the first two are zero, entry 2 is about 0.079 and entry
    // 14 about 0.887.
    EXPECT_EQ(table->values[0], 0.0f);
    EXPECT_EQ(table->values[1], 0.0f);
    // The distance is squared first: 0.68138516 squared is 0.46429, so the value is 1 / (1 +
    // 11.607) = 0.07932.
    EXPECT_NEAR(table->values[2], 1.0f / (1.0f + 25.0f * 0.68138516f * 0.68138516f), 1e-6f);
    EXPECT_NEAR(table->values[2], 0.07932f, 1e-4f);
    EXPECT_NEAR(table->values[14], 0.88688f, 1e-3f);
    EXPECT_EQ(table->values[15], VorlaGI::DefaultFalloffTable().values[15]) << "the kit's own value";
    for (const float s : kGIFalloffSampleDistances)
    {
        EXPECT_LT(s * s, 0.64000005f) << "no sample reaches the faded tail";
    }
    // GIFalloff takes the squared distance. Above 0.64 a linear fade sets in: at 0.82 the curve
    // gives 1 / 21.5 = 0.0465 and the fade halves it to 0.0233. Past 1 the result is zero.
    EXPECT_NEAR(GIFalloff(0.82f), 1.0f / (1.0f + 25.0f * 0.82f) * (1.0f - (0.82f - 0.64000005f) / 0.35999995f), 1e-6f);
    EXPECT_EQ(GIFalloff(1.5f), 0.0f);
}

TEST_F(GIConversionTest, TheAmbientBecomesACubeOfLinearTexels)
{
    // Filled with -1, which none of the colours contains, so a texel the capture skipped would
    // fail the comparison.
    std::vector<float> cube(size_t(6) * kResolution * kResolution * 4, -1.0f);
    RenderSettings& settings = Settings();
    {
        SCOPED_TRACE("gradient");
        settings.m_AmbientMode = RenderSettings::kAmbientTrilight;
        settings.m_AmbientIntensity = 1.0f;
        settings.m_AmbientSkyColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
        settings.m_AmbientEquatorColor = ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f);
        settings.m_AmbientGroundColor = ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f);
        ASSERT_TRUE(CaptureGIEnvironment(kResolution, cube.data()));
        const float red[4] = {1, 0, 0, 1};
        const float green[4] = {0, 1, 0, 1};
        const float blue[4] = {0, 0, 1, 1};
        // Face 2 looks up and gets the sky colour, face 3 looks down and gets the ground colour,
        // and the four sides get the equator colour. Components of 0 and 1 are the same in gamma
        // and linear space, so no conversion shows here.
        const float* expected[6] = {green, green, red, blue, green, green};
        for (int32_t face = 0; face < 6; ++face)
        {
            for (int c = 0; c < 4; ++c)
            {
                EXPECT_FLOAT_EQ(Texel(cube, face, kResolution * kResolution - 1)[c], expected[face][c]) << face;
            }
        }
    }
    {
        SCOPED_TRACE("flat, and skybox mode without a material");
        // Skybox mode without a material has to fall back to the flat sky colour, so both modes
        // expect the same texels.
        for (const int32_t mode : {int32_t(RenderSettings::kAmbientFlat), int32_t(RenderSettings::kAmbientSkybox)})
        {
            settings.m_AmbientMode = mode;
            settings.m_AmbientSkyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.75f);
            ASSERT_TRUE(CaptureGIEnvironment(kResolution, cube.data()));
            for (int32_t face = 0; face < 6; ++face)
            {
                // Gamma 0.5 is 0.2140 in linear space; alpha is not converted.
                EXPECT_NEAR(Texel(cube, face, 5)[0], 0.2140f, 1e-4f);
                EXPECT_NEAR(Texel(cube, face, 5)[2], 0.2140f, 1e-4f);
                EXPECT_FLOAT_EQ(Texel(cube, face, 5)[3], 0.75f) << "alpha as stored";
            }
        }
    }
    EXPECT_FALSE(CaptureGIEnvironment(kResolution, nullptr));
}

TEST_F(GIConversionTest, AFloatFaceInLinearSpaceIsScaledOnly)
{
    PixelBuffer face(kResolution, kResolution, TextureFormat::ARGBFloat128);
    ASSERT_TRUE(face.HasData());
    // The face stores alpha first and the cube stores it last, so the four distinct values reveal
    // a wrong component order.
    const float texel[4] = {1.0f, 0.5f, 0.25f, 2.0f}; // A, R, G, B
    for (int32_t i = 0; i < kResolution * kResolution; ++i)
    {
        std::memcpy(face.data + size_t(i) * 16, texel, 16);
    }
    std::vector<float> cube(size_t(6) * kResolution * kResolution * 4, 0.0f);
    SetActiveColorSpaceSettings(kLinearColorSpace, true);
    ASSERT_TRUE(ConvertGIEnvironmentFace(face, 0.5f, 4, kResolution, cube.data()));
    // The scale itself is converted to linear even in linear space: 0.5 becomes 0.2140, so red
    // comes out as 0.5 * 0.2140 = 0.107. Alpha stays at 1 without the scale.
    const float k = GammaToLinearSpace(0.5f);
    EXPECT_FLOAT_EQ(Texel(cube, 4, 9)[0], 0.5f * k);
    EXPECT_FLOAT_EQ(Texel(cube, 4, 9)[1], 0.25f * k);
    EXPECT_FLOAT_EQ(Texel(cube, 4, 9)[2], 2.0f * k);
    EXPECT_FLOAT_EQ(Texel(cube, 4, 9)[3], 1.0f);
    EXPECT_EQ(Texel(cube, 3, 0)[0], 0.0f) << "other faces untouched";

    // In gamma space the texel is converted too, before scaling: 0.2140 * 0.2140 = 0.0458.
    SetActiveColorSpaceSettings(kGammaColorSpace, true);
    ASSERT_TRUE(ConvertGIEnvironmentFace(face, 0.5f, 4, kResolution, cube.data()));
    EXPECT_FLOAT_EQ(Texel(cube, 4, 9)[0], GammaToLinearSpace(0.5f) * k) << "converted outside linear space";

    // A face in another pixel format is refused and not reinterpreted.
    PixelBuffer wrong(kResolution, kResolution, TextureFormat::RGBA32);
    EXPECT_FALSE(ConvertGIEnvironmentFace(wrong, 1.0f, 0, kResolution, cube.data()));
}

TEST(GIMetaPass, EmissionPassesAdmitMaterialsByTheirGIFlags)
{
    struct Case
    {
        uint32_t giFlags;
        int32_t passFlags;
        bool admitted;
    };

    // Bit 1 admits a material to the realtime pass and bit 2 to the baked one, and a bit shared
    // with the pass flags is enough. Bit 4 overrules both: 5 is 4 + 1 and 6 is 4 + 2, and neither
    // is admitted even when both passes are asked for. Flags of 0 match nothing.
    const Case cases[] = {
        {2, kGIMetaRealtimeEmissive, false},
        {2, kGIMetaRealtimeEmissive | kGIMetaBakedEmissive, true},
        {1, kGIMetaRealtimeEmissive, true},
        {5, kGIMetaRealtimeEmissive | kGIMetaBakedEmissive, false},
        {6, kGIMetaRealtimeEmissive | kGIMetaBakedEmissive, false},
        {0, kGIMetaRealtimeEmissive | kGIMetaBakedEmissive, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsMaterialAdmittedToEmission(c.giFlags, c.passFlags), c.admitted) << c.giFlags << " " << c.passFlags;
    }
}

TEST(GIMetaPass, AlbedoNeedsARealDevice)
{
    ScopedCurrentTestDevice device;
    ScopedReportCapture reports;
    GIRenderEntries entries;
    GIRenderEntry entry;
    entry.instanceID = 12345;
    entries.push_back(entry);
    // A recognisable pattern, so the last check shows that the refusal leaves the output buffer
    // untouched.
    std::vector<uint32_t> albedo(16, 0xABCDEF01u);
    EXPECT_FALSE(RenderGIAlbedo(8, 8, entries, albedo.data(), 1, 1, kGIMetaAlbedo, true, nullptr));
    EXPECT_TRUE(reports.HasReport("Error: Global Illumination requires a graphics device to render albedo."));
    EXPECT_EQ(albedo, std::vector<uint32_t>(16, 0xABCDEF01u));
}

namespace
{
// A component answering the terrain's class id, registered under an id of its own.
class FakeTerrain final : public Vorla::Component
{
public:
    FakeTerrain()
        : Component(kMemBaseObject)
    {
    }

    // Lets a plain component be taken for a terrain wherever the class id decides.
    int32_t ClassIDOfInstance() const override { return 218; }
};

// The terrain manager of a terrain module: one material for every terrain, no GI mesh.
class FakeTerrainManager final : public ITerrainManager
{
public:
    Material* GetBaseMapMaterial(const Vorla::Component&) const override { return material; }

    int32_t GetMainTexturePropertyName() const override { return FastPropertyName("_MainTex").index; }

    Material* material = nullptr;
};
} // namespace

TEST(GIMetaPass, ATerrainEntryLeavesItsMaterialsMainTexAtOneAndZero)
{
    ScopedCurrentTestDevice device;
    // Objects are destroyed through the object model, which runs only the destructor.
    alignas(FakeTerrain) unsigned char storage[sizeof(FakeTerrain)];
    auto* terrain = new (storage) FakeTerrain();
    // The id must be set before registering, because the map files the object under it and the
    // render entry finds the terrain by it.
    ObjectInternals::SetInstanceID(*terrain, -987650);
    ASSERT_TRUE(RegisterObjectInIDMap(*terrain));
    // A material without a shader: drawing it is not what is tested.
    ScopedReportCapture reports;
    FakeTerrainManager terrains;
    terrains.material = static_cast<Material*>(CreateObjectByClassID(Material::kClassID, 0, kMemBaseObject));
    ASSERT_NE(terrains.material, nullptr);
    const FastPropertyName mainTex("_MainTex");
    // With no shader to declare _MainTex, the material has no such slot yet; it is added by hand
    // so that the scale and offset have somewhere to go.
    terrains.material->GetWritableSavedProperties().m_TexEnvs[mainTex] = VorlaTexEnv();
    terrains.material->SetTextureScale(mainTex, Vector2f(3.0f, 4.0f));
    terrains.material->SetTextureOffset(mainTex, Vector2f(0.5f, 0.25f));
    ITerrainManager* previous = GetITerrainManager();
    SetITerrainManager(&terrains);

    GIRenderEntries entries;
    GIRenderEntry entry;
    entry.instanceID = terrain->GetInstanceID();
    // These values also differ from the expected one and zero, so neither the material's earlier
    // transform nor the entry's could pass for a reset.
    entry.terrainScale = Vector2f(0.5f, 0.5f);
    entry.terrainOffset = Vector2f(0.5f, 0.0f);
    entries.push_back(entry);
    ASSERT_EQ(FindLoadedObject(terrain->GetInstanceID()), terrain);
    ASSERT_EQ(GetITerrainManager(), &terrains);
    RenderGIObjects(kGIMetaAlbedo, entries, kGIMetaPassAlbedo);
    const VorlaTexEnv& after = terrains.material->GetSavedProperties().m_TexEnvs.at(mainTex);
    EXPECT_EQ(after.m_Scale, Vector2f(1.0f, 1.0f));
    EXPECT_EQ(after.m_Offset, Vector2f(0.0f, 0.0f));

    // The manager lives on this stack frame, so the earlier one goes back before it disappears.
    SetITerrainManager(previous);
    DeleteObjectNow(terrains.material);
    // Taken out of the id map before its destructor runs, so the id cannot lead to a dead object.
    ObjectInternals::EraseFromIDMap(*terrain);
    ObjectInternals::Destroy(*terrain);
}
