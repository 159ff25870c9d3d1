#pragma once

#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"

// The recording device with render-texture capabilities on (every format, multisampling without
// automatic resolve, cube targets, native depth textures, render-texture mip maps) and a 640 x 480
// back buffer, plus a camera the tests can set.
class RenderTextureDeviceTest : public TextureDeviceTest
{
protected:
    class FakeCamera : public RenderTargetCameraSource
    {
    public:
        bool GetCurrentCamera(int32_t& width, int32_t& height, int32_t pixelRect[4]) const override;

        bool rendering = false;
        int32_t width = 0;
        int32_t height = 0;
        int32_t rect[4] = {};
    };

    RenderTextureDeviceTest();
    ~RenderTextureDeviceTest() override;

    RenderTexture* MakeRenderTexture(int32_t width = 256, int32_t height = 256, int32_t colorFormat = 0);
    void Destroy(RenderTexture*& texture);
    using TextureDeviceTest::Destroy;

    FakeCamera m_Camera;
    RenderSurfaceRef m_BackColor = nullptr;
    RenderSurfaceRef m_BackDepth = nullptr;
};
