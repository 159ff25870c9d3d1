#pragma once

#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Textures/Texture2D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A recording device made current over the test capability profile, with helpers that make and
// destroy textures. The process-wide texture policies come back to their defaults afterwards.
class TextureDeviceTest : public testing::Test
{
protected:
    TextureDeviceTest();
    ~TextureDeviceTest() override;

    GfxDeviceCaps& Caps() { return m_Caps.Get(); }

    TestGfxDevice& Device() { return m_Device.Get(); }

    Texture2D* MakeTexture();
    // A texture with its pixel store filled byte by byte from `seed`.
    Texture2D* MakeFilledTexture(int32_t width, int32_t height, int32_t format, int32_t flags, uint8_t seed = 1);
    void Destroy(Texture2D*& texture);
    // The log lines that start with `name`.
    std::vector<std::string> CallsNamed(const char* name);

    ScopedGfxDeviceCaps m_Caps;
    ScopedCurrentTestDevice m_Device;
};
