#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Shaders/GrabPass.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/tests/RenderTextureTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
class RenderBufferManagerTest : public RenderTextureDeviceTest
{
protected:
    RenderTexture* Get(int32_t width, int32_t height, uint32_t flags = 0, int32_t antiAliasing = 1)
    {
        return m_Manager.GetTempBuffer(width, height, 2, 0, flags, 0, antiAliasing);
    }

    RenderBufferManager m_Manager;
};

TEST_F(RenderBufferManagerTest, RequestsAreNamedAndReused)
{
    RenderTexture* first = Get(256, 256);
    RenderTexture* second = Get(256, 256);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(first->GetName(), "TempBuffer 1 256x256");
    EXPECT_STREQ(second->GetName(), "TempBuffer 2 256x256");
    EXPECT_EQ(first->GetHideFlags(), 61u);
    EXPECT_FALSE(first->IsCreated());

    first->GetSettings().m_FilterMode = 0;
    first->GetSettings().m_WrapMode = 0;
    m_Manager.ReleaseTempBuffer(first);
    EXPECT_EQ(Get(128, 128)->GetWidth(), 128); // another description makes a new one
    RenderTexture* third = Get(256, 256);
    EXPECT_EQ(third, first);
    EXPECT_EQ(third->GetSettings().m_FilterMode, 1);
    EXPECT_EQ(third->GetSettings().m_WrapMode, 1);
    EXPECT_EQ(third->GetSettings().m_Aniso, 0);
    EXPECT_EQ(m_Manager.GetCreatedCount(), 3);

    // Flag 2 discards what a reused texture held and marks it as made from script; without the flag
    // neither happens, and a new texture is never marked.
    EXPECT_FALSE(third->GetCreatedFromScript());
    ASSERT_TRUE(third->Create());
    m_Manager.ReleaseTempBuffer(third);
    Device().ClearCallLog();
    EXPECT_EQ(Get(256, 256, RenderBufferManager::kDiscardOnReuse), third);
    EXPECT_EQ(CallsNamed("DiscardContents").size(), 2u); // the colour and the depth surface
    EXPECT_TRUE(third->GetCreatedFromScript());
    EXPECT_FALSE(Get(64, 64, RenderBufferManager::kDiscardOnReuse)->GetCreatedFromScript());
    m_Manager.Cleanup();
    EXPECT_EQ(m_Manager.GetTakenCount(), 0u);
}

TEST_F(RenderBufferManagerTest, AnSRGBRequestIsReusedInEitherColourSpace)
{
    // Gamma space stores every target raw, so an sRGB request is served by the raw textures; linear
    // space keeps sRGB and raw textures apart.
    struct Case
    {
        ColorSpace space;
        bool srgbStored;
        bool rawServesSRGB;
    };

    const Case cases[] = {{kGammaColorSpace, false, true}, {kLinearColorSpace, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.space);
        ClearActiveColorSpaceSettings();
        SetActiveColorSpaceSettings(c.space, true);
        RenderTexture* srgb = m_Manager.GetTempBuffer(64, 64, 0, 0, 0, 2, 1);
        ASSERT_NE(srgb, nullptr);
        EXPECT_EQ(srgb->GetSRGB(), c.srgbStored);
        m_Manager.ReleaseTempBuffer(srgb);
        EXPECT_EQ(m_Manager.GetTempBuffer(64, 64, 0, 0, 0, 2, 1), srgb);

        RenderTexture* raw = m_Manager.GetTempBuffer(64, 64, 0, 0, 0, 1, 1);
        ASSERT_NE(raw, nullptr);
        EXPECT_FALSE(raw->GetSRGB());
        m_Manager.ReleaseTempBuffer(raw);
        EXPECT_EQ(m_Manager.GetTempBuffer(64, 64, 0, 0, 0, 2, 1) == raw, c.rawServesSRGB);
        m_Manager.Cleanup();
    }
    ClearActiveColorSpaceSettings();
}

TEST_F(RenderBufferManagerTest, RequestRules)
{
    // Sides from the camera: -2 halves them; without a camera there is nothing to size from.
    EXPECT_EQ(Get(-2, -2), nullptr);
    m_Camera.rendering = true;
    m_Camera.width = 1024;
    m_Camera.height = 768;
    RenderTexture* half = Get(-2, -2);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->GetWidth(), 512);
    EXPECT_EQ(half->GetHeight(), 384);
    RenderTexture* full = Get(0, 0);
    EXPECT_EQ(full->GetWidth(), 1024);
    // The most negative side divides like any side past the camera's: one pixel is left of it.
    for (int32_t side : {-4096, std::numeric_limits<int32_t>::min()})
    {
        SCOPED_TRACE(side);
        RenderTexture* tiny = Get(side, -1);
        ASSERT_NE(tiny, nullptr);
        EXPECT_EQ(tiny->GetWidth(), 1);
        EXPECT_EQ(tiny->GetHeight(), 768);
        m_Manager.ReleaseTempBuffer(tiny);
    }

    EXPECT_EQ(Get(64, 64, 0, 3), nullptr);
    EXPECT_EQ(Get(64, 32, RenderBufferManager::kCubeMap), nullptr);
    EXPECT_EQ(Get(0, 0, RenderBufferManager::kCubeMap), nullptr);
    RenderTexture* cube = Get(64, 64, RenderBufferManager::kCubeMap);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetDimension(), 4);

    m_Manager.ReleaseTempBuffer(half);
    {
        ScopedReportCapture capture;
        m_Manager.ReleaseTempBuffer(half);
        EXPECT_TRUE(capture.HasReport("Attempting to release RenderTexture that were not gotten as a temp buffer"));
    }
    m_Manager.ReleaseTempBuffer(nullptr);
    m_Manager.Cleanup();
}

TEST_F(RenderBufferManagerTest, ReleasedTexturesAgeOut)
{
    RenderTexture* texture = Get(32, 32);
    const InstanceID id = texture->GetInstanceID();
    m_Manager.ReleaseTempBuffer(texture);
    for (int frame = 0; frame < 15; ++frame)
    {
        m_Manager.GarbageCollect(15);
    }
    // Age 15: still reusable.
    ASSERT_EQ(Get(32, 32), texture);
    m_Manager.ReleaseTempBuffer(texture);
    for (int frame = 0; frame < 15; ++frame)
    {
        m_Manager.GarbageCollect(15);
    }
    EXPECT_NE(InstanceIDToObject(id, true), nullptr);
    m_Manager.GarbageCollect(15); // age 16
    EXPECT_EQ(InstanceIDToObject(id, true), nullptr);
    EXPECT_EQ(m_Manager.GetFreeCount(), 0u);

    // A texture deleted by other means leaves an entry the walk skips and the aging removes.
    RenderTexture* other = Get(32, 32);
    m_Manager.ReleaseTempBuffer(other);
    DeleteObjectNow(other);
    EXPECT_NE(Get(32, 32), nullptr);
    m_Manager.GarbageCollect(0);
    EXPECT_EQ(m_Manager.GetFreeCount(), 0u);
    m_Manager.Cleanup();
}
} // namespace

namespace
{
class RenderBufferGrabCamera : public Prismark::GrabCameraSource
{
public:
    bool GetCurrentCamera(View& view) const override
    {
        view.pixelRect = Rectf(0.0f, 0.0f, 200.0f, 100.0f);
        view.viewport = Rectf(0.0f, 0.0f, 200.0f, 100.0f);
        return true;
    }
};

TEST_F(RenderBufferManagerTest, GrabPassesTakeTheirTexturesFromThePool)
{
    RenderBufferGrabCamera camera;
    Prismark::SetGrabCameraSource(&camera);
    ResetGrabTextures();
    Device().ClearCallLog();
    Prismark::ApplyGrabPass(FastPropertyName());
    ASSERT_EQ(GetRenderBufferManager().GetTakenCount(), 1u);
    RenderTexture* grabbed = RenderTexture::GetActive();
    EXPECT_EQ(grabbed, nullptr); // the grab copies without switching targets
    EXPECT_EQ(CallsNamed("GrabIntoRenderTexture"), std::vector<std::string>({"GrabIntoRenderTexture 0 0 200 100"}));

    ReleaseGrabTextures();
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    ASSERT_EQ(GetRenderBufferManager().GetFreeCount(), 1u);
    RenderTexture* reused = GetRenderBufferManager().GetTempBuffer(200, 100, 2, 7, 0, 0, 1);
    ASSERT_NE(reused, nullptr);
    EXPECT_STREQ(reused->GetName(), "GrabPass Temp");
    EXPECT_TRUE(reused->IsCreated());
    // Copied from the screen: sampled upside down, and bound as the global grab texture.
    EXPECT_LT(reused->GetTexelSizeY(), 0.0f);
    EXPECT_GT(reused->GetTexEnvUserCount(), 0u);
    Prismark::SetGrabCameraSource(nullptr);
    GetRenderBufferManager().Cleanup();
}
} // namespace
