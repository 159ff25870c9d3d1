// The GI debug quad on the OpenGL ES 3 device over Mesa's headless context, with the built-in debug
// shaders: a 64 x 64 texture of known texels drawn into a 1024 x 768 target, read back.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Lighting/GI/GIDebugVisualisation.h"
#include "Runtime/Lighting/GI/GIImage.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kTargetWidth = 1024;
constexpr int kTargetHeight = 768;
constexpr int kTextureSize = 64;

// A file that cannot be opened gives an empty string and no error here.
std::string ReadDebugShaderData(const char* file)
{
    std::ifstream in(std::string(VORLA_SHADER_DATA_DIR) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Kept at file level because the resolver is a plain function with no object to carry it. SetUp
// fills it in once the shader is loaded.
InstanceID g_DebugMesaErrorShader = 0;

InstanceID ResolveDebugMesaResource(const char*, int64_t localID)
{
    // The id is the one SetUp registers the error shader under; the two have to stay the same.
    // Other ids resolve to nothing.
    return localID == 17 ? g_DebugMesaErrorShader : 0;
}

// A colour as ints, without alpha, for comparing what was read back.
struct Texel
{
    int r, g, b;

    bool operator==(const Texel&) const = default;
};

// Lets a failed comparison print the colours as numbers.
std::ostream& operator<<(std::ostream& out, const Texel& t)
{
    return out << "(" << t.r << ", " << t.g << ", " << t.b << ")";
}

// Texel (x, y) of the test texture: red across, green up.
Texel TestTexel(int x, int y)
{
    // Coordinates run from 0 to 63, so the products stay within 0 to 252 and fit a byte, and no
    // two texels share a colour.
    return {x * 4, y * 4, 128};
}

class GIDebugQuadOnMesa : public GlesTest
{
protected:
    // The GL context is made once for the suite, while the device and the objects on it are made
    // anew by SetUp for each test.
    static void SetUpTestSuite()
    {
        s_Setup = std::make_unique<GlesTestContext>(kSize, kSize);
        s_Context = s_Setup->Get();
    }

    // The order matters: the device is made current before textures and shaders are created on it,
    // and the error shader is loaded before the resource table that resolves to it is filled.
    void SetUp() override
    {
        GlesTest::SetUp();
        ASSERT_NE(s_Context, nullptr);
        CaptureReports([&] { device = std::make_unique<GfxDeviceGLES30>(); });
        // Remembered, like the mapper below, so that TearDown can put it back.
        previous = GetUncheckedGfxDevice();
        SetGfxDevice(device.get());
        SetRealGfxDevice(device.get());
        device->InvalidateState();
        RegisterGlslProgramCreatorGLES();
        Prismark::InitializeGlobals();
        InitBuiltinTextures();
        previousMapper = GetManagerBySlot(kScriptMapperSlot);
        mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kScriptMapperSlot, mapper);
        log = CaptureReports(
            [&]
            {
                g_DebugMesaErrorShader = Load("Internal-ErrorShader.shader")->GetInstanceID();
                BuiltinResourceManager& resources = GetBuiltinResourceManager();
                resources.Clear();
                resources.SetResolver(&ResolveDebugMesaResource);
                resources.RegisterResource(17, "Internal-ErrorShader.shader", "Shader");
                resources.SortEntries();
                resources.MarkInitialized(true);
                // These two are entered in the script mapper under the names their own sources
                // give. The error shader is reached through the resource table instead.
                for (const char* file : {"Unlit-Color.shader", "GIDebug-TextureUV.shader"})
                {
                    Shader* shader = Load(file);
                    mapper->AddShader(shader->GetInstanceID(), EngineString(shader->GetName()));
                }
            });
        for (Shader* shader : shaders)
        {
            ASSERT_TRUE(shader->IsSupported()) << shader->GetName() << "\n" << log;
        }
    }

    // Runs even if SetUp stopped at a failed assertion, hence the null checks on the mapper and
    // the device. Textures, shaders and buffers are released while the device they were made on is
    // still current; the device goes last.
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        if (texture != nullptr)
        {
            DeleteObjectNow(texture);
        }
        // Deleted in reverse order of loading, so the error shader goes after the others.
        for (auto it = shaders.rbegin(); it != shaders.rend(); ++it)
        {
            DeleteObjectNow(*it);
        }
        SetManagerBySlot(kScriptMapperSlot, previousMapper);
        if (mapper != nullptr)
        {
            DestroyObjectChecked(mapper, true);
        }
        GetBuiltinResourceManager().Clear();
        GetBuiltinResourceManager().SetResolver(nullptr);
        GetRenderBufferManager().Cleanup();
        DestroyBuiltinTexturesForTests();
        Shader::CleanupPrismark();
        if (device != nullptr)
        {
            // Empty bindings take the place of the shaders just deleted before the device itself
            // is shut down.
            ShaderStageBinding none[kShaderTypeCount];
            device->SetShadersThreadable(none);
            // The global pointers are changed before the reset, so that neither is left on a
            // destroyed device.
            SetGfxDevice(previous);
            SetRealGfxDevice(nullptr);
            device.reset();
        }
    }

    // The shader is recorded in the shaders list, and TearDown deletes it from there; callers must
    // not delete it themselves.
    Shader* Load(const char* file)
    {
        auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        shader->SetScript(EngineString(ReadDebugShaderData(file).c_str()));
        shaders.push_back(shader);
        return shader;
    }

    // The test texture, point-filtered, its texels taken as they are (no sRGB decode).
    Texture2D* MakeTestTexture()
    {
        // Held in the member so that TearDown deletes it. A second call in one test would lose
        // track of the first texture.
        texture = CreateGITexture2D(kTextureSize, kTextureSize, int32_t(TextureFormat::RGBA32), 0, "GI debug texels");
        if (texture == nullptr)
        {
            return nullptr;
        }
        texture->SetColorSpace(1);
        std::vector<uint8_t> texels(size_t(kTextureSize) * kTextureSize * 4);
        for (int y = 0; y < kTextureSize; ++y)
        {
            for (int x = 0; x < kTextureSize; ++x)
            {
                const Texel t = TestTexel(x, y);
                uint8_t* p = &texels[(size_t(y) * kTextureSize + size_t(x)) * 4];
                p[0] = uint8_t(t.r);
                p[1] = uint8_t(t.g);
                p[2] = uint8_t(t.b);
                p[3] = 255;
            }
        }
        // The copy is 64 * 64 * 4 = 16384 bytes, one tightly packed RGBA image with row 0 first.
        std::memcpy(texture->GetPixelStore()->GetData(), texels.data(), texels.size());
        texture->SetFilterMode(0);
        // Comes after the copy, since this is what hands the stored texels on to the device.
        texture->Apply(false, false);
        return texture;
    }

    std::unique_ptr<GfxDeviceGLES> device;
    GfxDevice* previous = nullptr;
    GameManager* previousMapper = nullptr;
    ScriptMapper* mapper = nullptr;
    std::vector<Shader*> shaders;
    Texture2D* texture = nullptr;
    // Reports captured while the shaders load, printed if one turns out to be unsupported.
    std::string log;
};
} // namespace

TEST_F(GIDebugQuadOnMesa, TheTextureFillsTheQuadInsideAOnePixelWhiteFrame)
{
    ASSERT_NE(MakeTestTexture(), nullptr);
    RenderTexture* target = GetRenderBufferManager().GetTempBuffer(kTargetWidth, kTargetHeight, 0, 0, 0, 1, 1);
    ASSERT_NE(target, nullptr);
    RenderTexture::SetActive(target);
    // Blue at full strength occurs neither in the white frame nor in the texture, whose blue is
    // 128, so untouched pixels can be told apart.
    const float clear[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    device->Clear(kClearColor, clear, 1.0f, 0);
    const std::string drawLog = CaptureReports(
        [&]
        {
            GIDebugVisualisation::DrawQuad(*texture, nullptr, 0, 1.0f,
                                           Rectf(0.0f, 0.0f, float(kTargetWidth), float(kTargetHeight)));
        });
    // Leaving out the first letter matches both "Error" and "error".
    EXPECT_EQ(drawLog.find("rror"), std::string::npos) << drawLog;

    std::vector<uint8_t> pixels(size_t(kTargetWidth) * kTargetHeight * 4);
    GfxReadbackImage image;
    image.width = kTargetWidth;
    image.height = kTargetHeight;
    image.pixels = pixels.data();
    // Rows are packed without padding, which the index arithmetic in at() relies on.
    image.rowBytes = kTargetWidth * 4;
    ASSERT_TRUE(device->ReadbackTexture(image, 0, 0, kTargetWidth, kTargetHeight, 0, 0));
    // Row 0 is the bottom of the target, as the edges named below show.
    auto at = [&](int x, int y)
    {
        const uint8_t* p = &pixels[(size_t(y) * kTargetWidth + size_t(x)) * 4];
        return Texel{p[0], p[1], p[2]};
    };
    const Texel white{255, 255, 255};
    const Texel blue{0, 0, 255};
    // The outer square runs from 4 to 763, which is 760 pixels: the height of 768 less 4 on each
    // side. Inside the frame 758 pixels show 64 texels, nearly 12 pixels each, so the corner
    // pixels 5 and 762 fall well within the first and last texel.
    EXPECT_EQ(at(4, 300), white) << "the frame's left edge";
    EXPECT_EQ(at(763, 300), white) << "the frame's right edge";
    EXPECT_EQ(at(300, 4), white) << "the frame's bottom edge";
    EXPECT_EQ(at(300, 763), white) << "the frame's top edge";
    EXPECT_EQ(at(5, 5), TestTexel(0, 0)) << "the quad's lower-left corner";
    EXPECT_EQ(at(762, 762), TestTexel(63, 63)) << "the quad's upper-right corner";
    // This corner has high red and low green, (252, 0, 128), so a flip along either axis or a swap
    // of the two would show.
    EXPECT_EQ(at(762, 5), TestTexel(63, 0)) << "the quad's lower-right corner";
    EXPECT_EQ(at(3, 3), blue) << "outside the frame the clear colour stays";
    // One pixel past the right edge of the frame. The target is wider than high, and the rest of
    // it on this side stays clear.
    EXPECT_EQ(at(764, 300), blue);
    EXPECT_EQ(at(900, 100), blue);
    // The target is made inactive before it goes back to the buffer manager.
    RenderTexture::SetActive(nullptr);
    GetRenderBufferManager().ReleaseTempBuffer(target);
}
