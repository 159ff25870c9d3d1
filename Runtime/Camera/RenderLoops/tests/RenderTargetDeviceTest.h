/*
 * Supplies a fixture for render target tests: a recording device whose caps accept render
 * textures, a 64 x 32 back buffer and a fixed camera for the pool. The constructor installs
 * surfaces and camera globally and the destructor removes them again, so a derived test starts
 * with a working target and needs to release just what it takes.
 */
#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <gtest/gtest.h>

// The pool's side requests come from a camera of 64 x 32 pixels.
class FixedPoolCamera : public RenderTargetCameraSource
{
public:
    // Reports success on every call and matches the back buffer's size, so camera-relative sizes
    // can be worked out by hand.
    bool GetCurrentCamera(int32_t& width, int32_t& height, int32_t pixelRect[4]) const override
    {
        width = 64;
        height = 32;
        pixelRect[0] = pixelRect[1] = 0;
        pixelRect[2] = 64;
        pixelRect[3] = 32;
        return true;
    }
};

// The recording device with render textures of any size, a back buffer and a camera for the pool.
class RenderTargetDeviceTest : public testing::Test
{
protected:
    RenderTargetDeviceTest()
    {
        // The caps are opened up before the surfaces are created.
        GfxDeviceCaps& caps = m_Caps.Get();
        caps.hasRenderToTexture = 1;
        caps.npotRenderTextureLevel = 2;
        caps.maxRenderBufferSize = 4096;
        for (uint8_t& supported : caps.supportsRenderTextureFormat)
        {
            supported = 1;
        }
        m_BackColor = m_Device->CreateRenderColorSurface(0, 64, 32, 1, 1, 2, 0, 0);
        m_BackColor->backBuffer = true;
        m_BackDepth = m_Device->CreateRenderDepthSurface(0, 64, 32, 1, 2, 2, 0);
        m_BackDepth->backBuffer = true;
        m_Device->SetBackBufferColorSurface(m_BackColor);
        m_Device->SetBackBufferDepthSurface(m_BackDepth);
        SetRenderTargetCameraSource(&m_Camera);
        // The pool may already hold buffers, so TakenNow counts from here.
        m_TakenAtStart = GetRenderBufferManager().GetTakenCount();
    }

    // The pool is emptied while device and camera are still in place. The back buffer surfaces are
    // detached before they are destroyed, so the device is not left pointing at them.
    ~RenderTargetDeviceTest() override
    {
        GetRenderBufferManager().Cleanup();
        SetRenderTargetCameraSource(nullptr);
        m_Device->SetActiveRenderTexture(nullptr);
        m_Device->SetBackBufferColorSurface(nullptr);
        m_Device->SetBackBufferDepthSurface(nullptr);
        m_Device->DestroyRenderSurface(m_BackColor);
        m_Device->DestroyRenderSurface(m_BackDepth);
    }

    size_t TakenNow() const { return GetRenderBufferManager().GetTakenCount() - m_TakenAtStart; }

    ScopedGfxDeviceCaps m_Caps;
    ScopedCurrentTestDevice m_Device;
    FixedPoolCamera m_Camera;
    RenderSurfaceRef m_BackColor = nullptr;
    RenderSurfaceRef m_BackDepth = nullptr;
    size_t m_TakenAtStart = 0;
};
