/*
 * Draws a known two-colour picture with a real GL device and checks, texel by texel, which part of
 * it a script's ReadPixels copies into a texture's CPU memory. The fixture swaps the global caps
 * and the global device for its own, and puts both back afterwards. The test fills the pixel store
 * with a marker value first, so copied texels and texels left alone can be told apart in one pass
 * over the 16 x 16 image.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// The script-side texture calls on the OpenGL ES 3 device over Mesa's headless context, whose back
// buffer is cleared to (0.2, 0.4, 0.6, 1) with its bottom-left 4 x 4 pixels red.
class ScriptTexturesOnMesa : public testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the context and device exist, so TearDown can restore the caps whatever the
        // setup changes in them.
        m_PreviousCaps = GetGraphicsCaps();
        m_Context = std::make_unique<GlesTestContext>(32, 32);
        ASSERT_NE(m_Context->Get(), nullptr) << "no headless GL context";
        ASSERT_TRUE(MakeGLESContextCurrent());
        CaptureReports([&] { m_Gles = std::make_unique<GfxDeviceGLES30>(); });
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetGfxDevice(m_Gles.get());
        const float background[4] = {0.2f, 0.4f, 0.6f, 1.0f};
        m_Gles->Clear(kClearColor, background, 1.0f, 0);
        // The scissor limits the second clear to the corner; without it the red would cover the
        // whole buffer.
        const int32_t corner[4] = {0, 0, 4, 4};
        m_Gles->SetScissorRect(corner);
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        m_Gles->Clear(kClearColor, red, 1.0f, 0);
        m_Gles->DisableScissor();
    }

    // The textures go while the GL device is still installed, and the device goes before its
    // context. If setup stopped before the device was made, m_PreviousDevice is still null and
    // must not be installed, hence the check on m_Gles.
    void TearDown() override
    {
        for (void* script : m_Made)
        {
            if (Object* native = ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(script)))
            {
                DeleteObjectNow(native);
            }
        }
        if (m_Gles != nullptr)
        {
            SetGfxDevice(m_PreviousDevice);
        }
        m_Gles.reset();
        m_Context.reset();
        GetGraphicsCaps() = m_PreviousCaps;
    }

    std::unique_ptr<GlesTestContext> m_Context;
    std::unique_ptr<GfxDeviceGLES> m_Gles;
    GfxDevice* m_PreviousDevice = nullptr;
    GfxDeviceCaps m_PreviousCaps;
    std::vector<void*> m_Made;
};

// The rectangle's fractions are cut off: (0.9, 0.9, 10.7, 10.7) reads the 10 x 10 block at the
// origin, and the texels outside it keep what they held.
TEST_F(ScriptTexturesOnMesa, ReadPixelsReadsTheTruncatedRectangleOfTheDrawnScreen)
{
    auto* texture =
        reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
    VorlaEngine::Texture2D::Construct(texture, 16, 16, VorlaEngine::TextureFormat::ARGB32, false);
    m_Made.push_back(texture);
    auto* native = static_cast<Texture2D*>(ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(texture)));
    ASSERT_NE(native, nullptr);
    uint8_t* data = native->GetPixelStore()->GetData();
    // No byte of the two drawn colours is 7, so a 7 means the read did not write there.
    std::memset(data, 7, size_t(16) * 16 * 4);

    const std::string raised = EngineAPITest::RaisedBy(
        [&]
        { CaptureReports([&] { texture->ReadPixels(VorlaEngine::Rect(0.9f, 0.9f, 10.7f, 10.7f), 0, 0, false); }); });
    EXPECT_EQ(raised, "");

    // ARGB32 keeps alpha first in memory. The background is 0.2, 0.4 and 0.6 times 255, which
    // gives 51, 102 and 153 after the alpha of 255.
    const std::vector<uint8_t> red = {255, 255, 0, 0};
    const std::vector<uint8_t> background = {255, 51, 102, 153};
    const std::vector<uint8_t> untouched(4, 7);
    for (int y = 0; y < 16; ++y)
    {
        for (int x = 0; x < 16; ++x)
        {
            const uint8_t* pixel = data + (y * 16 + x) * 4;
            // The outside test comes first: (3, 3) is red, (4, 3) background and (10, 3)
            // untouched. Red in the low rows also shows that row 0 of the store is the bottom of
            // the screen.
            const std::vector<uint8_t>& expected = x >= 10 || y >= 10 ? untouched : x < 4 && y < 4 ? red : background;
            ASSERT_EQ(std::vector<uint8_t>(pixel, pixel + 4), expected) << x << ", " << y;
        }
    }
}
} // namespace
