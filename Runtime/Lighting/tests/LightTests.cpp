// The light component: its stored record in every read, the repairs of a loaded light, the light
// texture and keyword it picks, and how enabling, disabling and moving it reach the light manager,
// the halo and flare managers and a camera's active lights.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/tests/LightTestSupport.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A snapshot of the light's stored state, used to compare lights and to show that a refused read
// changed nothing.
std::vector<uint8_t> WriteLight(Light& light)
{
    return TransferTest::Write(0, [&](BinaryWriteTransfer& t) { light.Transfer_BinaryWrite(t); });
}

// Lights on their own game objects with transforms, a scene halo manager, and textures and flares
// made on request; all destroyed with the fixture.
class LightTest : public testing::Test
{
protected:
    // The halo manager is put into its slot before any light exists, because a light that draws a
    // halo registers with the manager found there.
    LightTest()
    {
        m_Halos = static_cast<HaloManager*>(CreateObjectByClassID(HaloManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kHaloManagerSlot, m_Halos);
        m_Halos->AfterLoad(kAfterLoadCreatedFromCode);
    }

    // The order matters. Game objects go first, newest to oldest, while the halo manager and the
    // assets their lights refer to still exist. The slot is emptied before the manager is
    // destroyed, so nothing can reach it through the slot afterwards.
    ~LightTest() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        {
            DestroyGameObject(**it);
        }
        for (Object* asset : m_Assets)
        {
            DeleteObjectNow(asset);
        }
        SetManagerBySlot(kHaloManagerSlot, nullptr);
        DestroyObjectChecked(m_Halos, true);
    }

    // The light comes back enabled and already listed in the light manager, so a test that counts
    // lights has to count each one made here. The game object owns the light and the fixture
    // destroys both.
    Light& MakeLight(int32_t type, const Vector3f& position = Vector3f(0, 0, 0))
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents("Light", "Transform", "Light", nullptr);
        m_Objects.push_back(&object);
        GetTransformOf(object)->SetPosition(position);
        Light& light = *static_cast<Light*>(object.FindComponentOfExactClass(Light::kClassID));
        light.SetType(type);
        return light;
    }

    Texture2D& MakeTexture(int32_t width, int32_t height)
    {
        auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
        // Checked with EXPECT because a function that returns a reference cannot use gtest's
        // ASSERT macros.
        EXPECT_TRUE(texture->InitTexture(width, height, int32_t(TextureFormat::RGBA32), 0, 1, 0));
        m_Assets.push_back(texture);
        return *texture;
    }

    Cubemap& MakeCubemap()
    {
        auto* cube = static_cast<Cubemap*>(CreateObjectByClassID(Cubemap::kClassID, 0, kMemTexture));
        EXPECT_TRUE(cube->InitTexture(4, 4, int32_t(TextureFormat::RGBA32), 0, 6, 0));
        m_Assets.push_back(cube);
        return *cube;
    }

    Flare& MakeFlare()
    {
        auto* flare = static_cast<Flare*>(CreateObjectByClassID(Flare::kClassID, 0, kMemBaseObject));
        m_Assets.push_back(flare);
        return *flare;
    }

    // As a member it is set up before the constructor body and torn down after the destructor
    // body, so a current device exists the whole time lights and textures are made and destroyed.
    ScopedCurrentTestDevice device;
    HaloManager* m_Halos = nullptr;

private:
    std::vector<Vorla::GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
};

} // namespace

// Sets fields to chosen values, writes the light once and reads it back through the three readers
// into lights of another type.
TEST_F(LightTest, RecordKeepsEveryFieldThroughEveryRead)
{
    Light& light = MakeLight(Light::kTypeSpot);
    TypeTree tree;
    GenerateTypeTree(light, "Light", tree, 0);
    EXPECT_EQ(TypeNodeCursor(&tree, 0).GetNode().version, 6);
    const std::string dump = TransferTest::DumpTree(tree);
    // ShadowSettings takes 20 bytes for its five 4-byte members: type, resolution, strength, bias
    // and normal bias. The light and its shadows both have an m_Type, and the leading space tells
    // the nested one apart.
    const char* const kExpected[] = {
        "m_Type int 4 0x800",
        "m_Color ColorRGBA 16 0x200800",
        "m_Intensity float 4 0x0",
        "m_Range float 4 0x800",
        "m_SpotAngle float 4 0x800",
        "m_CookieSize float 4 0x0",
        "m_Shadows ShadowSettings 20 0x0",
        " m_Type int 4 0x800",
        " m_NormalBias float 4 0x0",
        "m_Cookie PPtr<Texture> 12 0x0",
        "m_DrawHalo bool 1 0x800",
        "m_ActuallyLightmapped bool 1 0x804001",
        "m_Flare PPtr<Flare> 12 0x0",
        "m_RenderMode int 4 0x0",
        "m_CullingMask BitField 4 0x0",
        " m_Bits unsigned int 4 0x400001",
        "m_Lightmapping int 4 0x0",
        "m_BounceIntensity float 4 0x0",
    };
    size_t from = dump.find("m_Type");
    ASSERT_NE(from, std::string::npos) << dump;
    for (const char* line : kExpected)
    {
        // Starts at the previous hit, so the fields must also appear in this order.
        const size_t at = dump.find(line, from);
        EXPECT_NE(at, std::string::npos) << line << "\n" << dump;
        from = at != std::string::npos ? at : from;
    }

    light.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    light.SetIntensity(1.5f);
    light.SetRange(7.0f);
    light.SetSpotAngle(45.0f);
    light.SetCookieSize(3.0f);
    ShadowSettings shadows;
    shadows.m_Type = ShadowSettings::kShadowSoft;
    shadows.m_Resolution = 2;
    // Differs from the default of 0.05, so a reader that skipped the field would be noticed.
    shadows.m_Bias = 0.2f;
    light.SetShadows(shadows);
    light.SetDrawHalo(true);
    light.SetActuallyLightmapped(true);
    light.SetRenderMode(1);
    light.SetCullingMask(0x12345678u);
    light.SetLightmapping(Light::kLightmappingBakedOnly);
    light.SetBounceIntensity(2.5f);
    const std::vector<uint8_t> bytes = WriteLight(light);
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    std::vector<uint8_t> swappedBytes = bytes;
    ASSERT_TRUE(SwapSerializedObjectBytes(tree, swappedBytes));

    // A point light on purpose: the source is a spot light, so the type too has to come out of the
    // record.
    Light& binary = MakeLight(Light::kTypePoint);
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { binary.Transfer_BinaryRead(t); });
    Light& swapped = MakeLight(Light::kTypePoint);
    TransferTest::Read<SwappedReadTransfer>(swappedBytes, kSwapEndianess,
                                            [&](auto& t) { swapped.Transfer_SwappedRead(t); });
    Light& checked = MakeLight(Light::kTypePoint);
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { checked.Transfer_SafeRead(t); });
    for (Light* read : {&binary, &swapped, &checked})
    {
        // The game object reference is the reader's own; everything after it matches.
        const std::vector<uint8_t> again = WriteLight(*read);
        // Stops here if the sizes differ, because the comparison below walks both vectors by the
        // length of the first.
        ASSERT_EQ(again.size(), bytes.size());
        EXPECT_TRUE(std::equal(bytes.begin() + 12, bytes.end(), again.begin() + 12));
        EXPECT_EQ(read->GetCullingMask(), 0x12345678u);
        EXPECT_EQ(read->GetShadows().m_Bias, 0.2f);
        EXPECT_EQ(read->GetBounceIntensity(), 2.5f);
    }

    // A record cut short anywhere is refused whole.
    const std::vector<uint8_t> before = WriteLight(checked);
    Light& other = MakeLight(Light::kTypeDirectional);
    // Taken from a light of another type than the one written, so even a partial read that got no
    // further than the type would show.
    const std::vector<uint8_t> otherBefore = WriteLight(other);
    // The first length ends inside the 12-byte game object reference, the last one four bytes
    // before the end, when nearly all fields could already have been read.
    for (size_t length : {size_t(8), size_t(30), size_t(60), bytes.size() - 4})
    {
        SCOPED_TRACE(length);
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(length));
        CaptureReports(
            [&] { TransferTest::SafeRead(tree, cut, 0, [&](SafeReadTransfer& t) { other.Transfer_SafeRead(t); }); });
        EXPECT_EQ(WriteLight(other), otherBefore);
    }
}

// Reads the same bytes under trees that claim other versions, so any difference in the result
// comes from the version handling and not from the data.
TEST_F(LightTest, CheckedReadConvertsOlderVersionsAndTheOldBounceName)
{
    Light& light = MakeLight(Light::kTypeSpot);
    light.SetSpotAngle(40.0f);
    light.SetCookieSize(5.0f);
    light.SetIntensity(0.25f);
    light.SetBounceIntensity(3.0f);
    const std::vector<uint8_t> bytes = WriteLight(light);
    const auto treeOfVersion = [&](int16_t version)
    {
        TypeTree tree;
        GenerateTypeTree(light, "Light", tree, 0);
        // Node 0 is the light itself, and its version is the one that decides which conversions
        // the checked read applies.
        tree.GetNode(0).version = version;
        for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
        {
            TypeNodeCursor node(&tree, i);
            if (std::string(node.FieldName()) == "m_BounceIntensity")
            {
                // Done for all versions, including 6, so the old name is accepted independently of
                // the version number.
                tree.SetFieldName(node, "m_IndirectIntensity");
            }
        }
        return tree;
    };

    struct Case
    {
        int16_t version;
        bool linear;
        float cookieSize;
        float intensity;
    };

    // The linear-to-gamma curve at 0.5, about 0.735.
    const float linearHalf = 1.055f * std::pow(0.5f, 0.41666f) - 0.055f;
    // The stored values are spot angle 40, cookie size 5 and intensity 0.25. Version 2 ignores the
    // stored size and takes 2 * 40 = 80. Before version 6 the intensity doubles to 0.5, and in a
    // linear colour space that then goes through the curve.
    const Case cases[] = {
        {6, false, 5.0f, 0.25f},
        // Without a stored cookie size it is twice the spot angle.
        {2, false, 80.0f, 0.5f},
        // The intensity was stored halved, and in a linear colour space also in linear terms.
        {5, false, 5.0f, 0.5f},
        {5, true, 5.0f, linearHalf},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << (c.linear ? " linear" : " gamma"));
        if (c.linear)
        {
            // Has to be set before the read, since the conversion happens during the read and
            // depends on the active colour space.
            SetActiveColorSpaceSettings(kLinearColorSpace, true);
        }
        Light& read = MakeLight(Light::kTypePoint);
        const TypeTree tree = treeOfVersion(c.version);
        TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { read.Transfer_SafeRead(t); });
        // The setting is global and would otherwise reach the next case, which expects gamma
        // behaviour.
        ClearActiveColorSpaceSettings();
        EXPECT_FLOAT_EQ(read.GetCookieSize(), c.cookieSize);
        EXPECT_FLOAT_EQ(read.GetIntensity(), c.intensity);
        EXPECT_EQ(read.GetBounceIntensity(), 3.0f);
    }
}

TEST_F(LightTest, CheckConsistencyRepairsEverySettingOutOfRange)
{
    Light& light = MakeLight(Light::kTypeSpot);
    // Derived values of the defaults.
    light.Reset();
    light.Precalc();
    // These are the cotangent of 15 degrees and one over its cosine, which follow from a default
    // spot angle of 30 degrees.
    EXPECT_FLOAT_EQ(light.GetCotanHalfSpotAngle(), 3.7320507f);
    EXPECT_FLOAT_EQ(light.GetInvCosHalfSpotAngle(), 1.0352762f);

    // Only 1, 2 and 4 are valid, exactly one bit each. Combinations such as 3 or 6, zero, negative
    // values and higher bits all become 4.
    for (const int32_t mode : {0, 3, 5, 6, 7, 8, 12, -4, 1, 2, 4})
    {
        light.SetLightmapping(mode);
        light.CheckConsistency();
        EXPECT_EQ(light.GetLightmapping(), mode == 1 || mode == 2 || mode == 4 ? mode : 4) << mode;
    }

    struct Case
    {
        const char* field;
        // Setters are called through member pointers and getters through plain function pointers,
        // which lambdas without captures convert to, so one loop can serve all the fields.
        void (Light::*set)(float);
        float (*get)(const Light&);
        float value;
        float expected;
    };

    const auto range = [](const Light& l)
    {
        return l.GetRange();
    };
    const auto intensity = [](const Light& l)
    {
        return l.GetIntensity();
    };
    const auto angle = [](const Light& l)
    {
        return l.GetSpotAngle();
    };
    const auto cookieSize = [](const Light& l)
    {
        return l.GetCookieSize();
    };
    // The settings are set as a whole, so the helper copies them, changes one member and puts them
    // back. The other bias keeps its value.
    const auto setBias = [](Light& l, float v)
    {
        ShadowSettings s = l.GetShadows();
        s.m_Bias = v;
        l.SetShadows(s);
    };
    const auto setNormalBias = [](Light& l, float v)
    {
        ShadowSettings s = l.GetShadows();
        s.m_NormalBias = v;
        l.SetShadows(s);
    };
    // NaN goes to the default of each field. Infinity is treated differently: range and intensity
    // fall back to their defaults of 10 and 1, while the spot angle is clamped to its limits of 1
    // and 179.
    const Case cases[] = {
        {"range", &Light::SetRange, range, -1.0f, 0.0f},
        {"range", &Light::SetRange, range, kNaN, 10.0f},
        {"range", &Light::SetRange, range, kInfinity, 10.0f},
        {"intensity", &Light::SetIntensity, intensity, kNaN, 1.0f},
        {"intensity", &Light::SetIntensity, intensity, -kInfinity, 1.0f},
        {"spot angle", &Light::SetSpotAngle, angle, 0.5f, 1.0f},
        {"spot angle", &Light::SetSpotAngle, angle, 200.0f, 179.0f},
        {"spot angle", &Light::SetSpotAngle, angle, kNaN, 30.0f},
        {"spot angle", &Light::SetSpotAngle, angle, kInfinity, 179.0f},
        {"spot angle", &Light::SetSpotAngle, angle, -kInfinity, 1.0f},
        {"cookie size", &Light::SetCookieSize, cookieSize, -2.0f, 0.0f},
        {"cookie size", &Light::SetCookieSize, cookieSize, kNaN, 10.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.value);
        // Starts each case from the defaults, so a value left by the previous case cannot
        // influence the result.
        light.Reset();
        (light.*c.set)(c.value);
        light.CheckConsistency();
        // A NaN that was left in place would fail here, because it compares unequal to everything.
        EXPECT_EQ(c.get(light), c.expected);
    }

    struct BiasCase
    {
        float bias;
        float normalBias;
        float expectedBias;
        float expectedNormalBias;
    };

    // The bias is kept within 0 to 10 and the normal bias within 0 to 3. NaN restores the defaults
    // 0.05 and 0.4, while an infinite value is clamped to the nearer end.
    const BiasCase biasCases[] = {
        {-1.0f, -1.0f, 0.0f, 0.0f},
        {20.0f, 5.0f, 10.0f, 3.0f},
        {kNaN, kNaN, 0.05f, 0.4f},
        {kInfinity, -kInfinity, 10.0f, 0.0f},
    };
    for (const BiasCase& c : biasCases)
    {
        SCOPED_TRACE(testing::Message() << c.bias << " " << c.normalBias);
        setBias(light, c.bias);
        setNormalBias(light, c.normalBias);
        light.CheckConsistency();
        EXPECT_EQ(light.GetShadows().m_Bias, c.expectedBias);
        EXPECT_EQ(light.GetShadows().m_NormalBias, c.expectedNormalBias);
    }

    // The type is clamped into the four kinds.
    light.SetType(9);
    light.CheckConsistency();
    EXPECT_EQ(light.GetType(), Light::kTypeArea);
}

// Covers the two ways a cookie is dropped: one of the right kind but the wrong shape is reported,
// one of the wrong kind goes without a message.
TEST_F(LightTest, CookiesOfTheWrongKindAreDropped)
{
    Light& spot = MakeLight(Light::kTypeSpot);
    // A flat texture is the right kind for a spot light, so only the unequal sides of 8 and 4 can
    // be the reason for dropping it.
    spot.SetCookie(MakeTexture(8, 4).GetInstanceID());
    const std::string reports = CaptureReports([&] { spot.CheckConsistency(); });
    EXPECT_NE(reports.find("Spotlight cookies must be square (width and height must be equal)"), std::string::npos)
        << reports;
    EXPECT_EQ(spot.GetCookieInstanceID(), 0);

    struct Case
    {
        const char* what;
        int32_t type;
        bool cube;
        bool kept;
    };

    // A point light needs a cube because it shines in all directions. Spot and directional lights
    // project a flat image, so a cube is wrong for them.
    const Case cases[] = {
        {"a cube cookie on a spot light", Light::kTypeSpot, true, false},
        {"a square cookie on a spot light", Light::kTypeSpot, false, true},
        {"a flat cookie on a point light", Light::kTypePoint, false, false},
        {"a cube cookie on a point light", Light::kTypePoint, true, true},
        {"a cube cookie on a directional light", Light::kTypeDirectional, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Light& light = MakeLight(c.type);
        const int32_t cookie = c.cube ? MakeCubemap().GetInstanceID() : MakeTexture(4, 4).GetInstanceID();
        light.SetCookie(cookie);
        const std::string silent = CaptureReports([&] { light.CheckConsistency(); });
        EXPECT_EQ(silent, "");
        EXPECT_EQ(light.GetCookieInstanceID(), c.kept ? cookie : 0);
    }
}

// Checks the getters and the copies in the light's own record together, since a setter that
// updated only one of them would make them disagree.
TEST_F(LightTest, TheLightTextureAndKeywordFollowTypeAndCookie)
{
    struct Case
    {
        const char* what;
        int32_t type;
        int32_t cookie;  // 0 none, 1 flat, 2 cube
        int32_t texture; // 0 none, 1 the cookie, 2 the attenuation texture
        int32_t mapping;
        int32_t keyword;
    };

    // A cookie changes the keyword of directional and point lights but the point light keeps its
    // mapping. A spot light with a cookie still uses the plain spot keyword.
    const Case cases[] = {
        {"directional", Light::kTypeDirectional, 0, 0, Light::kMappingNone, Light::kKeywordDirectional},
        {"directional cookie", Light::kTypeDirectional, 1, 1, Light::kMappingDirectionalCookie,
         Light::kKeywordDirectionalCookie},
        {"point", Light::kTypePoint, 0, 2, Light::kMappingPointRangeSphere, Light::kKeywordPoint},
        {"point cookie", Light::kTypePoint, 2, 1, Light::kMappingPointRangeSphere, Light::kKeywordPointCookie},
        {"spot cookie", Light::kTypeSpot, 1, 1, Light::kMappingSpotProjection, Light::kKeywordSpot},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Light& light = MakeLight(c.type);
        const int32_t cookie = c.cookie == 0   ? 0
                               : c.cookie == 1 ? MakeTexture(4, 4).GetInstanceID()
                                               : MakeCubemap().GetInstanceID();
        light.SetCookie(cookie);
        const Texture2D* attenuation = GetBuiltinAttenuationTexture();
        // The built-in attenuation texture may be absent, and then the light is expected to have
        // no texture, which reads as id 0.
        const int32_t expected = c.texture == 1   ? cookie
                                 : c.texture == 2 ? (attenuation != nullptr ? attenuation->GetInstanceID() : 0)
                                                  : 0;
        EXPECT_EQ(light.GetLightTexture() != nullptr ? light.GetLightTexture()->GetInstanceID() : 0, expected);
        EXPECT_EQ(light.GetLightTextureMapping(), c.mapping);
        EXPECT_EQ(light.GetKeyword(), c.keyword);
        // The record carries what the render loops bind.
        EXPECT_EQ(light.light.lightTexture, expected);
        EXPECT_EQ(light.light.keywordIndex, c.keyword);
        EXPECT_EQ(light.light.cookie, cookie);
    }
}

// Follows lights through the manager step by step. Each part depends on which lights the previous
// one left enabled, so the order of the steps cannot be changed freely.
TEST_F(LightTest, EnabledLightsAreListedAndTheirRecordsFollowThem)
{
    EXPECT_FALSE(IsPlaceholderClass(Light::kClassID));
    LightManager& manager = *GetLightManager();
    Light& first = MakeLight(Light::kTypeDirectional);
    Light& second = MakeLight(Light::kTypeDirectional);
    ASSERT_EQ(manager.GetLightCount(), 2);
    // Equal scores: the one enabled first is the main light.
    EXPECT_EQ(manager.FindMainLight(false), &first);
    // Switching a light off and on puts it at the end of the list, so with equal scores the other
    // one is now found first.
    first.SetEnabled(false);
    first.SetEnabled(true);
    EXPECT_EQ(manager.FindMainLight(false), &second);
    // A shadowed light with a quarter of the other's luminance wins.
    ShadowSettings shadows;
    shadows.m_Type = ShadowSettings::kShadowHard;
    first.SetShadows(shadows);
    first.SetIntensity(0.25f);
    EXPECT_EQ(manager.FindMainLight(false), &first);
    // Not important: never the main light, even alone; still a directional entry.
    second.SetEnabled(false);
    // A light marked as not important is passed over as main light but stays in the active list,
    // where its shadows still count for the directional shadow flag.
    first.SetRenderMode(kLightRenderModeNotImportant);
    EXPECT_EQ(manager.FindMainLight(false), nullptr);
    const SceneCullingParameters parameters = CameraView();
    CullResults results;
    manager.FindActiveLights(results, parameters);
    ASSERT_EQ(results.activeLights.lights.size(), 1u);
    EXPECT_FALSE(results.hasMainLight);
    EXPECT_EQ(results.activeLights.lights[0].light, &first);
    EXPECT_TRUE(results.activeLights.hasDirectionalShadows);
    // Leaves no other light enabled, so the spot light below is the only entry in the results.
    first.SetEnabled(false);

    // The record a spot light of 90 degrees and range 10 hands the culling, and its sphere there.
    Light& spot = MakeLight(Light::kTypeSpot, Vector3f(0, 0, 20));
    spot.SetSpotAngle(90.0f);
    spot.SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    spot.SetIntensity(2.0f);
    // A reference and not a copy, so the checks after the move see the record as updated in place.
    const ActiveLight& record = spot.light;
    EXPECT_EQ(record.light, &spot);
    EXPECT_EQ(record.lightID, spot.GetInstanceID());
    // Luminance of the colour times the intensity: 2 * (0.3 * 1 + 0.59 * 0.5) = 1.19. Blue is 0
    // and adds nothing.
    EXPECT_FLOAT_EQ(record.brightness, 2.0f * (0.3f + 0.59f * 0.5f));
    // Half of 90 degrees is 45, whose cotangent is 1.
    EXPECT_NEAR(record.spotCotangent, 1.0f, 1e-6f);
    EXPECT_EQ(record.position.z, 20.0f);
    manager.FindActiveLights(results, parameters);
    ASSERT_EQ(results.activeLights.lights.size(), 1u);
    // At the full range of 10 the cone is 10 * tan(45) = 10 wide from its axis, so its rim is 10 *
    // sqrt(2), about 14.14, away from the light.
    EXPECT_NEAR(results.activeLights.lights[0].boundingSphere.radius, 10.0f * 1.4142135f, 1e-4f);

    // Moving the light refreshes its record at once.
    GetTransformOf(*spot.GetGameObjectPtr())->SetPosition(Vector3f(1, 2, 30));
    EXPECT_EQ(record.position.z, 30.0f);
    EXPECT_EQ(spot.GetWorldPosition().y, 2.0f);
    manager.FindActiveLights(results, parameters);
    ASSERT_EQ(results.activeLights.lights.size(), 1u);
    EXPECT_EQ(results.activeLights.lights[0].position.z, 30.0f);

    // A culling mask of 0 lights no layer.
    spot.SetCullingMask(0);
    EXPECT_TRUE(manager.GetLights(Light::kTypeSpot, 0).empty());
    // Even a query for all layers finds no common bit with an empty mask.
    EXPECT_FALSE(spot.IsCullable(~0u));
    manager.FindActiveLights(results, parameters);
    EXPECT_TRUE(results.activeLights.lights.empty());
}

// Registers a halo and a flare for one light and follows both through disabling, enabling and
// turning the halo off.
TEST_F(LightTest, DisablingALightRemovesItsHaloAndFreesItsFlareSlot)
{
    Light& light = MakeLight(Light::kTypeDirectional, Vector3f(1, 2, 3));
    // In degrees: a quarter turn about y takes the forward axis from +z to +x.
    GetTransformOf(*light.GetGameObjectPtr())->SetLocalEulerAngles(Vector3f(0, 90, 0));
    light.SetDrawHalo(true);
    light.SetRange(4.0f);
    const Flare& flare = MakeFlare();
    CaptureReports([&] { light.SetFlare(flare.GetInstanceID()); });
    ASSERT_NE(light.GetHaloHandle(), 0);
    ASSERT_EQ(m_Halos->GetRecords().size(), 1u);
    // The halo's size is the halo strength times the range.
    EXPECT_FLOAT_EQ(m_Halos->GetRecords()[0].size, 0.5f * 4.0f);
    EXPECT_EQ(m_Halos->GetRecords()[0].position.z, 3.0f);
    // The two handles mark "none" differently: 0 for a halo but -1 for a flare, because a flare
    // handle is an index into the record list and 0 is a valid slot there.
    ASSERT_NE(light.GetFlareHandle(), -1);
    const FlareRecord& record = FlareManager::Get().GetRecords()[size_t(light.GetFlareHandle())];
    EXPECT_TRUE(record.used);
    EXPECT_TRUE(record.directional);
    // A directional flare sits along the light's forward axis.
    EXPECT_NEAR(record.position.x, 1.0f, 1e-5f);
    EXPECT_EQ(record.ignoreLayers, 6u);
    // Kept before disabling, because the light then forgets its handle and the freed record could
    // no longer be found through it.
    const int32_t slot = light.GetFlareHandle();

    light.SetEnabled(false);
    // The setting survives while the registered halo goes. That is what lets the light register
    // its halo again when it is enabled.
    EXPECT_TRUE(light.GetDrawHalo());
    EXPECT_EQ(light.GetHaloHandle(), 0);
    EXPECT_TRUE(m_Halos->GetRecords().empty());
    EXPECT_EQ(light.GetFlareHandle(), -1);
    EXPECT_FALSE(FlareManager::Get().GetRecords()[size_t(slot)].used);
    EXPECT_FALSE(light.IsLinked());

    // Enabled again, it registers both once more.
    light.SetEnabled(true);
    EXPECT_NE(light.GetHaloHandle(), 0);
    EXPECT_NE(light.GetFlareHandle(), -1);
    // On an enabled light the setter acts at once, with no need to disable the light first.
    light.SetDrawHalo(false);
    EXPECT_EQ(light.GetHaloHandle(), 0);
}

// Runs the four mapping kinds through the fixed-function record and the texture matrix, with the
// same placement for each light.
TEST_F(LightTest, FixedFunctionRecordAndLightMatrixFollowTheType)
{
    // Each light at (1, 2, 3) turned to shine along +x.
    const Quaternionf turned = EulerToQuaternion(Vector3f(0.0f, 1.5707964f, 0.0f));
    Texture2D& cookie = MakeTexture(16, 16);

    struct Case
    {
        int32_t type;
        bool cookie;
        int32_t mapping;
        Vector4f position;
        Vector4f spotDirection;
        float spotAngle;
        float quadAtten;
    };

    // A directional light has no place, so its position holds a direction with w = 0, and it has
    // no distance falloff. A spot angle of -1 stands for a light without a cone.
    const Case cases[] = {
        {Light::kTypeSpot, false, Light::kMappingSpotProjection, Vector4f(1, 2, 3, 1), Vector4f(1, 0, 0, 0), 40.0f,
         0.25f},
        {Light::kTypePoint, false, Light::kMappingPointRangeSphere, Vector4f(1, 2, 3, 1), Vector4f(1, 0, 0, 0), -1.0f,
         0.25f},
        {Light::kTypeDirectional, true, Light::kMappingDirectionalCookie, Vector4f(1, 0, 0, 0), Vector4f(1, 0, 0, 0),
         -1.0f, 0.0f},
        {Light::kTypeDirectional, false, Light::kMappingNone, Vector4f(1, 0, 0, 0), Vector4f(1, 0, 0, 0), -1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.cookie ? " with cookie" : ""));
        Light& light = MakeLight(c.type, Vector3f(1, 2, 3));
        GetTransformOf(*light.GetGameObjectPtr())->SetRotation(turned);
        light.SetRange(10.0f);
        light.SetSpotAngle(40.0f);
        light.SetCookieSize(4.0f);
        light.SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
        if (c.cookie)
        {
            light.SetCookie(cookie.GetInstanceID());
        }
        // Stops here on a mismatch, because the switch at the end picks its checks by the expected
        // mapping.
        ASSERT_EQ(light.GetLightTextureMapping(), c.mapping);

        GfxLight record;
        light.GetVertexLightData(record);
        EXPECT_EQ(record.type, c.type);
        EXPECT_NEAR(record.position.x, c.position.x, 1e-5f);
        EXPECT_NEAR(record.position.y, c.position.y, 1e-5f);
        EXPECT_NEAR(record.position.z, c.position.z, 1e-5f);
        EXPECT_EQ(record.position.w, c.position.w);
        EXPECT_NEAR(record.spotDirection.x, c.spotDirection.x, 1e-5f);
        EXPECT_NEAR(record.spotDirection.z, c.spotDirection.z, 1e-5f);
        EXPECT_EQ(record.spotAngle, c.spotAngle);
        EXPECT_FLOAT_EQ(record.quadAtten, c.quadAtten);
        EXPECT_EQ(record.range, 10.0f);
        EXPECT_FLOAT_EQ(record.color.x, light.GetFinalColor().r);

        // The matrix takes a world point onto the light texture's coordinates.
        Matrix4x4f out;
        out.SetIdentity();
        out.Get(0, 1) = 7.0f; // a marker a mapping of none leaves
        light.GetLightMatrix(light.GetWorldToLightMatrix(), out);
        // In the light's own space this point is at about (0, 0, 5), since the turned light looks
        // along +x.
        const Vector3f along(1.0f + 5.0f, 2.0f, 3.0f); // five units down the light's forward axis
        const Vector3f local = light.GetWorldToLightMatrix().MultiplyPoint3(along);
        Vector4f mapped(0, 0, 0, 0);
        // Multiplied out by hand with an input w of 1, because the checks need the fourth
        // component and MultiplyPoint3 returns only three.
        for (int row = 0; row < 4; ++row)
        {
            float v = out.Get(row, 3);
            for (int k = 0; k < 3; ++k)
            {
                v += out.Get(row, k) * (k == 0 ? along.x : k == 1 ? along.y : along.z);
            }
            (row == 0 ? mapped.x : row == 1 ? mapped.y : row == 2 ? mapped.z : mapped.w) = v;
        }
        switch (c.mapping)
        {
            // With local z = 5 and range 10, z becomes 0.5. The cotangent of half of 40 degrees is
            // about 2.747, so w is 2 * 0.5 / 2.747, about 0.364.
            case Light::kMappingSpotProjection:
                // z over the range, w the projective divide: 2 z / (range cot(half angle)).
                EXPECT_NEAR(mapped.z, local.z / 10.0f, 1e-5f);
                EXPECT_NEAR(mapped.w, 2.0f * local.z / 10.0f / light.GetCotanHalfSpotAngle(), 1e-5f);
                break;
            // The point is divided by the range, 5 / 10 = 0.5, and w stays 1 because nothing is
            // projected.
            case Light::kMappingPointRangeSphere:
                EXPECT_NEAR(mapped.z, 0.5f, 1e-5f);
                EXPECT_NEAR(mapped.w, 1.0f, 1e-6f);
                break;
            // The cookie repeats every 4 units and is centred on the light. Here local x and y are
            // about 0, so both coordinates come out near 0.5.
            case Light::kMappingDirectionalCookie:
                EXPECT_NEAR(mapped.x, 0.5f + local.x / 4.0f, 1e-5f);
                EXPECT_NEAR(mapped.y, 0.5f + local.y / 4.0f, 1e-5f);
                EXPECT_EQ(mapped.z, 0.0f);
                break;
            default:
                EXPECT_EQ(out.Get(0, 1), 7.0f);
                break;
        }
    }
}

TEST_F(LightTest, VertexLightsFillTheDevicesLightsAndSwitchOffTheRest)
{
    // Sized up front, because the list below stores addresses of the elements and a vector that
    // grew would move them.
    std::vector<ActiveLight> records(10);
    std::vector<const ActiveLight*> lights;
    for (size_t i = 0; i < records.size(); ++i)
    {
        Light& light = MakeLight(i % 2 == 0 ? Light::kTypePoint : Light::kTypeSpot, Vector3f(float(i), 0, 0));
        records[i].light = &light;
        records[i].visibilityFade = i == 3 ? 0.5f : 1.0f;
        lights.push_back(&records[i]);
    }
    // Drops whatever was logged while the lights were made, so the log holds only the set-up.
    device->ClearCallLog();
    SetupVertexLights(int32_t(lights.size()), lights.data());
    const std::vector<std::string> calls = device->TakeCallLog();
    std::vector<std::string> expected;
    // Ten lights are offered but only the first eight are set, in the order given. The second
    // number is the light's type, alternating between 2 for point and 0 for spot.
    for (int i = 0; i < 8; ++i)
    {
        expected.push_back("SetLight " + std::to_string(i) + " " + std::to_string(i % 2 == 0 ? 2 : 0));
    }
    expected.push_back("DisableLights 8");
    std::vector<std::string> lightCalls;
    // Other device calls may be mixed in, so only those about lights are kept. The space in
    // "SetLight " keeps out longer names that begin the same way.
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(lightCalls),
                 [](const std::string& call)
                 { return call.rfind("SetLight ", 0) == 0 || call.rfind("Disable", 0) == 0; });
    EXPECT_EQ(lightCalls, expected);
    // Setting up the lights also leaves the vertex light data of the light marked as valid.
    EXPECT_TRUE(records[0].light->IsVertexLightDataValid());
}

TEST_F(LightTest, ANewLightAndOneAfterResetCastNoShadowsWithTheDefaultTerms)
{
    Light& light = MakeLight(Light::kTypeSpot);
    // The first pass checks a new light, then changes it and resets it. The second pass therefore
    // checks what Reset restored.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass == 0 ? "new" : "after Reset");
        const ShadowSettings& shadows = light.GetShadows();
        EXPECT_EQ(shadows.m_Type, ShadowSettings::kShadowNone);
        EXPECT_EQ(shadows.m_Resolution, -1);
        EXPECT_EQ(shadows.m_Strength, 1.0f);
        EXPECT_EQ(shadows.m_Bias, 0.05f);
        EXPECT_EQ(shadows.m_NormalBias, 0.4f);
        // In member order: type, resolution, strength, bias and normal bias. All five differ from
        // the defaults, so Reset has to restore each of them.
        ShadowSettings changed{ShadowSettings::kShadowSoft, 2, 0.25f, 1.0f, 2.0f};
        light.SetShadows(changed);
        // Shows that the change was really stored. Without it the second pass could succeed even
        // if Reset did nothing.
        ASSERT_EQ(light.GetShadows().m_Type, ShadowSettings::kShadowSoft);
        light.Reset();
    }
}
