/*
 * Sets up the device that the render-texture tests run on and takes it down again. The constructor
 * turns the capabilities on, installs a fake back buffer and registers the fixture's camera; the
 * destructor undoes the registrations before the objects behind them go.
 */
#include "Runtime/Textures/tests/RenderTextureTestSupport.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"

// Without a running camera the outputs stay as the caller left them.
bool RenderTextureDeviceTest::FakeCamera::GetCurrentCamera(int32_t& outWidth, int32_t& outHeight,
                                                           int32_t pixelRect[4]) const
{
    if (!rendering)
    {
        return false;
    }
    outWidth = width;
    outHeight = height;
    for (int i = 0; i < 4; ++i)
    {
        pixelRect[i] = rect[i];
    }
    return true;
}

RenderTextureDeviceTest::RenderTextureDeviceTest()
{
    GfxDeviceCaps& caps = Caps();
    caps.hasRenderToTexture = 1;
    // Tests may lower this limit or clear a capability before they call Create.
    caps.maxRenderBufferSize = 4096;
    caps.npotRenderTextureLevel = 2;
    caps.hasMultiSample = 1;
    caps.hasMultiSampleAutoResolve = 0;
    caps.hasRenderToCubemap = 1;
    caps.hasDepthTexture = 1;
    caps.hasRenderableDepthTexture = 1;
    caps.hasRenderTextureMips = 1;
    for (uint8_t& supported : caps.supportsRenderTextureFormat)
    {
        supported = 1;
    }
    m_BackColor = Device().CreateRenderColorSurface(0, 640, 480, 1, 1, 2, 0, 0);
    m_BackColor->backBuffer = true;
    m_BackDepth = Device().CreateRenderDepthSurface(0, 640, 480, 1, 2, 2, 0);
    m_BackDepth->backBuffer = true;
    Device().SetBackBufferColorSurface(m_BackColor);
    Device().SetBackBufferDepthSurface(m_BackDepth);
    SetRenderTargetCameraSource(&m_Camera);
}

RenderTextureDeviceTest::~RenderTextureDeviceTest()
{
    // The camera is a member of this fixture and the surfaces are destroyed below, so the device
    // and the camera hook must let go of them first.
    SetRenderTargetCameraSource(nullptr);
    Device().SetActiveRenderTexture(nullptr);
    Device().SetBackBufferColorSurface(nullptr);
    Device().SetBackBufferDepthSurface(nullptr);
    Device().DestroyRenderSurface(m_BackColor);
    Device().DestroyRenderSurface(m_BackDepth);
}

// The texture comes back without surfaces, so a test can still change its settings before Create.
RenderTexture* RenderTextureDeviceTest::MakeRenderTexture(int32_t width, int32_t height, int32_t colorFormat)
{
    auto* texture = static_cast<RenderTexture*>(CreateObjectByClassID(RenderTexture::kClassID, 0, kMemTexture));
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->AfterLoad(kAfterLoadCreatedFromCode);
    return texture;
}

void RenderTextureDeviceTest::Destroy(RenderTexture*& texture)
{
    // Clearing the caller's pointer keeps a test from using the deleted texture.
    DeleteObjectNow(texture);
    texture = nullptr;
}
