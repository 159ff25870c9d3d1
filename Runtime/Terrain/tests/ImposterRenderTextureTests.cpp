// The tree imposter texture on the recording device: the strip's layout from the prototypes'
// aspects, what it makes and leaves behind, when it renders again and which texture it uses, and
// the billboard factors of the camera's pitch.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
// Look() takes degrees but EulerToQuaternion is fed radians; the expected cosines below use the
// same factor.
constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;

// Each test runs on its own recording device with the capabilities forced on, so the results don't
// depend on the machine. The device and the capabilities are shared state, so everything SetUp
// changes is saved first and put back in TearDown.
class ImposterRenderTextureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = GetUncheckedGfxDevice();
        // The device goes in before the camera or any texture is created, so that whatever they
        // ask of the device reaches the recording one.
        SetGfxDevice(&m_Device);
        m_HadRenderTextures = GetGraphicsCaps().hasRenderToTexture;
        m_HadFormat = GetGraphicsCaps().supportsRenderTextureFormat[0];
        GetGraphicsCaps().hasRenderToTexture = 1;
        GetGraphicsCaps().supportsRenderTextureFormat[0] = 1;
        m_HadMips = GetGraphicsCaps().hasRenderTextureMips;
        GetGraphicsCaps().hasRenderTextureMips = 1;
        m_HadBufferSize = GetGraphicsCaps().maxRenderBufferSize;
        GetGraphicsCaps().maxRenderBufferSize = 4096;
        m_CameraObject = &CreateGameObjectWithComponents("Main Camera", "Transform", "Camera", nullptr);
        m_Camera = dynamic_cast<Camera*>(m_CameraObject->FindComponentOfExactClass(Camera::kClassID));
    }

    void TearDown() override
    {
        // The imposters own textures and a camera, so they go while the recording device and the
        // forced capabilities are still in place; the previous device returns last.
        m_Imposters.reset();
        DestroyGameObject(*m_CameraObject);
        GetGraphicsCaps().hasRenderToTexture = m_HadRenderTextures;
        GetGraphicsCaps().supportsRenderTextureFormat[0] = m_HadFormat;
        GetGraphicsCaps().maxRenderBufferSize = m_HadBufferSize;
        GetGraphicsCaps().hasRenderTextureMips = m_HadMips;
        SetGfxDevice(m_Previous);
    }

    // Replaces all prototypes with one per aspect and builds a fresh imposter texture. An empty
    // list is allowed and gives a database without prototypes.
    void MakeImposters(std::vector<float> aspects)
    {
        m_Trees.m_Prototypes.clear();
        for (float aspect : aspects)
        {
            TreeDatabase::Prototype prototype;
            prototype.aspect = aspect;
            m_Trees.m_Prototypes.push_back(std::move(prototype));
        }
        // The new object is constructed before the assignment destroys the old one, so for a
        // moment both exist.
        m_Imposters = std::make_unique<ImposterRenderTexture>(m_Trees);
    }

    // Sets the rotation outright instead of adding to it, so the angles of successive calls are
    // absolute.
    void Look(float pitchDegrees, float yawDegrees = 0.0f)
    {
        static_cast<Transform*>(m_CameraObject->GetTransform())
            ->SetLocalRotation(EulerToQuaternion(Vector3f(pitchDegrees * kDegrees, yawDegrees * kDegrees, 0.0f)));
    }

    TestGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    uint8_t m_HadRenderTextures = 0;
    uint8_t m_HadFormat = 0;
    int32_t m_HadBufferSize = 0;
    // Takes its type from the capability field, so saving and restoring never converts the value.
    decltype(GfxDeviceCaps::hasRenderTextureMips) m_HadMips = 0;
    Vorla::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    // Declared before m_Imposters, so it is destroyed after the object that was built from it.
    TreeDatabase m_Trees{nullptr};
    std::unique_ptr<ImposterRenderTexture> m_Imposters;
};
} // namespace

TEST_F(ImposterRenderTextureTest, StripWidthAndRectanglesFollowTheAspects)
{
    struct Case
    {
        std::vector<float> aspects;
        int32_t width;
    };

    // Each tree adds 256 * min(aspect, 1) + 1 to the sum, and the width is a power of two near it.
    // The last row sums to 3084, which is 1012 from 4096 and 1036 from 2048, yet 2048 is expected,
    // so nearness alone does not decide that width.
    const Case cases[] = {
        {{1.0f, 1.0f, 1.0f}, 1024}, // 771 is nearer 1024 than 512
        {{1.0f}, 256},              // 257: 1 from 256, 255 from 512
        {{2.0f, 1.0f}, 512},        // wide trees are capped at a square: 514
        {{0.5f, 0.5f}, 256},        // 258
        {std::vector<float>(12, 1.0f), 2048},
    };
    for (const Case& c : cases)
    {
        MakeImposters(c.aspects);
        ASSERT_TRUE(m_Imposters->IsSupported());
        EXPECT_EQ(m_Imposters->GetTextureWidth(), c.width) << c.aspects.size();
        ASSERT_EQ(m_Imposters->GetAreaCount(), c.aspects.size());
        // Areas are fractions of the strip, so one texel is 1 / width: 1/256 for the single square
        // tree.
        const float texel = 1.0f / float(c.width);
        float s = 0.0f;
        for (float aspect : c.aspects)
        {
            s += 256.0f * std::min(aspect, 1.0f) + 1.0f;
        }
        // Running right edge of the previous tree's slot, border included; each slot must start
        // exactly where the last one stopped.
        float end = 0.0f;
        for (size_t i = 0; i < c.aspects.size(); ++i)
        {
            const Vector4f& area = m_Imposters->GetArea(i);
            EXPECT_NEAR(area.x, end + texel, 1e-6f) << "a one-texel border before each picture";
            EXPECT_EQ(area.y, 0.0f);
            EXPECT_EQ(area.w, 1.0f);
            // A slot is the picture plus a texel on both sides. For one square tree the slot is
            // 256/257 of the strip, so area.z is 256/257 - 2/256, about 0.988, and end comes to
            // about 0.996.
            end = area.x + area.z + texel;
        }
        // The pictures' shares leave out the one texel each prototype adds to the strip's sum.
        EXPECT_NEAR(end, 1.0f - float(c.aspects.size()) / s, 1e-5f);
        const RenderTexture* mipmapped = m_Imposters->GetMipmappedTexture();
        ASSERT_NE(mipmapped, nullptr);
        EXPECT_EQ(mipmapped->GetWidth(), c.width);
        EXPECT_EQ(mipmapped->GetHeight(), 256);
    }
    MakeImposters({2.0f, 1.0f});
    // Aspect 2 is capped to 1, so both trees get equally wide pictures.
    EXPECT_FLOAT_EQ(m_Imposters->GetArea(0).z, m_Imposters->GetArea(1).z);
}

TEST_F(ImposterRenderTextureTest, MakesTwoTexturesAndAHiddenCameraAndLeavesNothingBehind)
{
    // Taken after SetUp, so the main camera is already counted and only the imposters' own objects
    // can change the number.
    const size_t before = GetLoadedObjectCount();
    MakeImposters({1.0f, 0.5f});
    ASSERT_TRUE(m_Imposters->IsSupported());
    RenderTexture* plain = m_Imposters->GetPlainTexture();
    RenderTexture* mipmapped = m_Imposters->GetMipmappedTexture();
    ASSERT_TRUE(plain != nullptr && mipmapped != nullptr);
    EXPECT_FALSE(plain->GetMipMap());
    EXPECT_TRUE(mipmapped->GetMipMap());
    for (const RenderTexture* texture : {plain, mipmapped})
    {
        EXPECT_STREQ(texture->GetName(), "Tree Imposter Texture");
        EXPECT_EQ(texture->GetHideFlags(), HideFlags(61));
        EXPECT_FLOAT_EQ(texture->GetMipBias(), -1.0f);
        EXPECT_FALSE(texture->GetSRGB());
        EXPECT_EQ(texture->GetDepthFormat(), 1);
    }
    Camera* camera = m_Imposters->GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(camera->GetEnabled());
    EXPECT_TRUE(camera->GetOrthographic());
    EXPECT_EQ(camera->GetCullingMask(), 0u);
    EXPECT_EQ(camera->GetClearFlags(), uint32_t(Camera::kClearSolidColor));
    EXPECT_EQ(camera->GetTargetTexture(), mipmapped);
    EXPECT_STREQ(camera->GetGameObjectPtr()->GetName(), "Imposter Camera");
    EXPECT_EQ(m_Imposters->GetTexture(), mipmapped);
    // Without this check the equality after the reset would also hold if nothing had ever been
    // created.
    EXPECT_GT(GetLoadedObjectCount(), before);

    m_Imposters.reset();
    EXPECT_EQ(GetLoadedObjectCount(), before);
}

TEST_F(ImposterRenderTextureTest, NoRenderTexturesOrNoPrototypesMakeNothing)
{
    const size_t before = GetLoadedObjectCount();
    MakeImposters({});
    EXPECT_FALSE(m_Imposters->IsSupported());
    EXPECT_EQ(m_Imposters->GetTextureWidth(), 0);
    EXPECT_EQ(GetLoadedObjectCount(), before);

    // The prototype is valid this time, so the missing capability alone must stop the creation.
    // TearDown restores the value for later tests.
    GetGraphicsCaps().hasRenderToTexture = 0;
    MakeImposters({1.0f});
    EXPECT_FALSE(m_Imposters->IsSupported());
    EXPECT_EQ(m_Imposters->GetCamera(), nullptr);
    EXPECT_EQ(m_Imposters->GetTexture(), nullptr);
    EXPECT_EQ(GetLoadedObjectCount(), before);
    // With no camera and no textures an update must still be callable, and it reports no change.
    EXPECT_FALSE(m_Imposters->UpdateImposters(*m_Camera));
}

TEST_F(ImposterRenderTextureTest, TurningRendersIntoThePlainTextureAndStillnessSwitchesToTheMipmappedOne)
{
    MakeImposters({1.0f});
    // The first factor is 1 - cos(pitch) of the last rendered view, so it reveals whether an
    // update rendered again.
    const auto firstFactor = [&]
    {
        float first = 0.0f;
        float second = 0.0f;
        m_Imposters->GetBillboardParams(first, second);
        return first;
    };
    // The first update renders; the camera's target exists from the start here, so that is a turn
    // from no angle at all and leaves the mipmapped texture.
    Look(10.0f);
    m_Imposters->UpdateImposters(*m_Camera);
    ASSERT_TRUE(m_Imposters->GetTexture()->IsCreated());
    EXPECT_FALSE(m_Imposters->IsMipmappedInUse());
    EXPECT_EQ(m_Imposters->GetCamera()->GetTargetTexture(), m_Imposters->GetPlainTexture());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr) << "the previous target is active again";

    // Exactly a tenth of a degree is a turn: rendered again, no still update counted.
    Look(10.1f);
    // The result tells whether the texture in use changed, not whether anything was rendered: this
    // update renders and still returns false.
    EXPECT_FALSE(m_Imposters->UpdateImposters(*m_Camera)) << "still the plain texture";
    EXPECT_EQ(m_Imposters->GetStillUpdates(), 0);
    // At 10 degrees the factor would be about 0.015192, at 10.1 about 0.015497, so the tolerance
    // tells the two apart.
    EXPECT_NEAR(firstFactor(), 1.0f - std::cos(10.1f * kDegrees), 1e-6f);

    // Half the threshold away from the last rendered pitch. The view then stays put, so each
    // update in the loop counts as still.
    Look(10.1f + 0.05f);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FALSE(m_Imposters->UpdateImposters(*m_Camera)) << i;
    }
    EXPECT_EQ(m_Imposters->GetStillUpdates(), 16);
    EXPECT_NEAR(firstFactor(), 1.0f - std::cos(10.1f * kDegrees), 1e-6f) << "still views are not rendered";
    EXPECT_FALSE(m_Imposters->IsMipmappedInUse());
    // Sixteen still updates are only counted; the seventeenth makes the switch and returns true.
    EXPECT_TRUE(m_Imposters->UpdateImposters(*m_Camera));
    EXPECT_TRUE(m_Imposters->IsMipmappedInUse());
    EXPECT_EQ(m_Imposters->GetCamera()->GetTargetTexture(), m_Imposters->GetMipmappedTexture());

    Look(30.0f, 40.0f);
    EXPECT_TRUE(m_Imposters->UpdateImposters(*m_Camera)) << "a turn leaves the mipmapped texture again";
    EXPECT_FALSE(m_Imposters->IsMipmappedInUse());
}

TEST_F(ImposterRenderTextureTest, BillboardFactorsFollowTheLastRenderedPitch)
{
    struct Case
    {
        float pitch;
        float first;
        float second;
    };

    // The smoothstep 3t² - 2t³ at t = 0.4, which is 0.48 - 0.128 = 0.352. The flatter pitches in
    // the table stay at 0.1 instead.
    const float sixty = 3.0f * 0.4f * 0.4f - 2.0f * 0.4f * 0.4f * 0.4f;
    const Case cases[] = {
        {0.0f, 0.0f, 0.1f},   {30.0f, 1.0f - std::cos(30.0f * kDegrees), 0.1f},
        {60.0f, 0.5f, sixty}, {-60.0f, 0.5f, sixty},
        {90.0f, 1.0f, 1.0f},
    };
    // One object serves all cases: neighbouring pitches lie at least 30 degrees apart, so each
    // update is a turn and renders anew.
    MakeImposters({1.0f});
    for (const Case& c : cases)
    {
        // The yaw is not zero, yet the expected values depend on the pitch alone; 60 and -60 must
        // give the same pair.
        Look(c.pitch, 20.0f);
        m_Imposters->UpdateImposters(*m_Camera);
        float first = 0.0f;
        float second = 0.0f;
        m_Imposters->GetBillboardParams(first, second);
        EXPECT_NEAR(first, c.first, 1e-3f) << c.pitch;
        EXPECT_NEAR(second, c.second, 1e-3f) << c.pitch;
    }
}
