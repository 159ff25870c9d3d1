// The legacy particle renderer drawn by a camera through the whole frame (pending renderers,
// culling, the forward loop) on the OpenGL ES 3 device over Mesa's headless context, with the
// built-in sprite shader. An orthographic camera at z = -10 sees world x and y from -2 to 2 at 16
// pixels a unit. Set VORLA_LEGACY_PARTICLE_CAPTURE to a folder to keep each frame as a PPM image.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses, TestSetup::ManagerTable);

namespace
{
// Width and height of the target in pixels. With an orthographic size of 2 the view is 4 world
// units high, which gives 64 / 4 = 16 pixels a unit; Pixel() relies on that ratio.
constexpr int kSize = 64;
// The camera's clear colour in bytes: 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153. Change both
// together, because the lit-pixel count takes whatever differs from this colour as drawn.
const ColorRGBA32 kBackground(51, 102, 153, 255);

// Reads the shader source from the data folder set at build time. If the file can't be opened the
// result is an empty string, with no error raised here.
std::string SpriteShaderText()
{
    std::string path = VORLA_SHADER_DATA_DIR;
    path.append("/Sprites-Default.shader");
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The device, a camera, a material over a texture, and one game object with an emitter and a
// renderer; all of it gone with the fixture.
class LegacyParticleMesaTest : public testing::Test
{
protected:
    // Builds from the bottom up: context, device, engine globals, shader and material, then camera
    // and particles. A step that fails or skips leaves the later members null, which TearDown uses
    // to decide what to destroy.
    void SetUp() override
    {
        m_Context = std::make_unique<GlesTestContext>(kSize, kSize);
        if (m_Context->Get() == nullptr)
        {
            // Leaves SetUp before the device exists. TearDown still runs after a skip and stops at
            // its null test.
            GTEST_SKIP() << "no headless GL context";
        }
        ASSERT_TRUE(MakeGLESContextCurrent());
        CaptureReports([&] { m_Device = std::make_unique<GfxDeviceGLES30>(); });
        // Kept so that TearDown can put it back, as the current device is global and outlives this
        // fixture.
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(m_Device.get());
        SetRealGfxDevice(m_Device.get());
        m_Device->InvalidateState();
        RegisterGlslProgramCreatorGLES();
        Prismark::InitializeGlobals();
        CreateJobQueue(0);
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kSize), float(kSize)));

        // The collected reports are attached to the assertion below, so a shader that turns out
        // unsupported comes with its messages.
        const std::string log = CaptureReports(
            [&]
            {
                m_Shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
                m_Shader->SetScript(EngineString(SpriteShaderText().c_str()));
                m_Material = Material::CreateWithShader(m_Shader, 0);
            });
        ASSERT_TRUE(m_Shader->IsSupported()) << log;

        m_CameraObject = &CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        m_Camera = dynamic_cast<Camera*>(m_CameraObject->FindComponentOfExactClass(Camera::kClassID));
        static_cast<Transform*>(m_CameraObject->GetTransform())->SetLocalPosition(Vector3f(0.0f, 0.0f, -10.0f));
        m_Camera->SetOrthographic(true);
        m_Camera->SetOrthographicSize(2.0f);
        m_Camera->SetRenderingPath(1);
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));

        m_Particles = &NewGameObjectWithComponents("Particles", true, HideFlags(0), "Transform",
                                                   "EllipsoidParticleEmitter", "ParticleRenderer", nullptr);
        m_Emitter = static_cast<ParticleEmitter*>(m_Particles->FindComponentOfExactClass(15));
        // With emission off, the particles on screen are just those a test adds by hand, so their
        // number and places are known.
        m_Emitter->GetSettings().m_Emit = false;
        m_Renderer = static_cast<ParticleRenderer*>(m_Particles->FindComponentOfExactClass(ParticleRenderer::kClassID));
        // The slot has to exist before a material is put into it.
        m_Renderer->SetMaterialCount(1);
        m_Renderer->SetMaterial(0, PPtr<Material>(m_Material->GetInstanceID()));
    }

    // Destroys users before what they use: game objects, then texture, material and shader, and
    // the device last, since releasing the others may still call on it. The window rectangle goes
    // from the test's 64 by 64 to 128 by 128.
    void TearDown() override
    {
        // Null when SetUp ended before the device was made; in that case none of the objects below
        // were created either.
        if (m_Device == nullptr)
        {
            return;
        }
        // SetUp assigns m_Particles after m_CameraObject, so this one test covers both.
        if (m_Particles != nullptr)
        {
            DestroyGameObject(*m_Particles);
            DestroyGameObject(*m_CameraObject);
        }
        if (m_Texture != nullptr)
        {
            DeleteObjectNow(m_Texture);
        }
        DeleteObjectNow(m_Material);
        DeleteObjectNow(m_Shader);
        Shader::CleanupPrismark();
        DestroyJobQueue();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
        ShaderStageBinding none[kShaderTypeCount];
        m_Device->SetShadersThreadable(none);
        // Both global pointers are turned away from this device before it is freed, so neither is
        // left dangling.
        SetGfxDevice(m_Previous);
        SetRealGfxDevice(nullptr);
        m_Device.reset();
    }

    // A texture of 2 by 2 blocks of 2 by 2 texels; `blocks` from the bottom left, row by row.
    void SetTexture(const ColorRGBA32 (&blocks)[4])
    {
        m_Texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
        ASSERT_TRUE(m_Texture->InitTexture(4, 4, int32_t(TextureFormat::RGBA32), 0, 1, 0));
        std::vector<ColorRGBA32> texels(16);
        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < 4; ++x)
            {
                // Integer division maps two texels to one block along each axis: texel (3, 1)
                // gives (1 / 2) * 2 + 3 / 2 = 1, the bottom right block.
                texels[size_t(y * 4 + x)] = blocks[(y / 2) * 2 + x / 2];
            }
        }
        ASSERT_TRUE(m_Texture->SetPixels32(0, texels.data(), int32_t(texels.size())));
        m_Texture->Apply(false, false);
        m_Material->SetTexture(FastPropertyName("_MainTex"), m_Texture);
    }

    // Puts a particle straight into the emitter's list. As no emission runs, the bounds and the
    // largest size in the state are kept up by hand. Energy equal to start energy means age zero;
    // a test may lower it through the returned reference, which should be used before the next
    // Add, as a growing list can move its elements.
    LegacyParticle& Add(const Vector3f& position, float size, ColorRGBA32 color)
    {
        LegacyParticle particle;
        particle.position = position;
        particle.size = size;
        particle.energy = 1.0f;
        particle.startEnergy = 1.0f;
        particle.color = color;
        m_Emitter->GetParticles().push_back(particle);
        ParticleEmitterState& state = m_Emitter->GetState();
        state.bounds.Encapsulate(position);
        state.maxGrownParticleSize = std::max(state.maxGrownParticleSize, size);
        return m_Emitter->GetParticles().back();
    }

    // Draws a frame and reads it back, bottom row first.
    std::vector<ColorRGBA32> Draw(const char* name)
    {
        ParticleEmitterState& state = m_Emitter->GetState();
        // Marks the particles as lying in world space, to match the positions passed to Add.
        state.worldSpace = true;
        m_Renderer->SetSceneUpdatePending(true);
        // Reset right before rendering so that the count below covers this frame alone. One draw
        // call is expected however many particles there are, so they have to share it.
        m_Device->ResetFrameStats();
        const std::string log = CaptureReports([&] { m_Camera->StandaloneRender(0, nullptr, ""); });
        EXPECT_EQ(m_Device->GetFrameStats().m_Draw.drawCalls, 1) << log;
        std::vector<ColorRGBA32> pixels(size_t(kSize) * kSize);
        GfxReadbackImage image;
        image.pixels = reinterpret_cast<uint8_t*>(pixels.data());
        image.width = kSize;
        image.height = kSize;
        // Rows are packed without padding: 64 pixels of 4 bytes make 256 bytes.
        image.rowBytes = kSize * 4;
        EXPECT_TRUE(m_Device->ReadbackImage(0, 0, kSize, kSize, image));
        // When the variable is unset this is a null pointer and no file is written.
        if (const char* folder = std::getenv("VORLA_LEGACY_PARTICLE_CAPTURE"))
        {
            std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
            out << "P6\n" << kSize << " " << kSize << "\n255\n";
            // PPM stores the top row first while the readback starts at the bottom, so rows go out
            // in reverse. Alpha is dropped, as P6 holds three values a pixel.
            for (int y = kSize - 1; y >= 0; --y)
            {
                for (int x = 0; x < kSize; ++x)
                {
                    const ColorRGBA32& p = pixels[size_t(y * kSize + x)];
                    out.put(char(p.r)).put(char(p.g)).put(char(p.b));
                }
            }
        }
        return pixels;
    }

    // Allows a difference of 2 in each colour channel for rounding: 51 matches 53 but not 54.
    // Alpha isn't compared.
    static bool Near(const ColorRGBA32& a, const ColorRGBA32& b)
    {
        return std::abs(int(a.r) - int(b.r)) <= 2 && std::abs(int(a.g) - int(b.g)) <= 2 &&
               std::abs(int(a.b) - int(b.b)) <= 2;
    }

    // The pixel holding world point (x, y).
    static int Pixel(float world) { return int((world + 2.0f) * 16.0f); }

    std::unique_ptr<GlesTestContext> m_Context;
    // Declared after the context, so member destruction would release the device first, while its
    // context still exists.
    std::unique_ptr<GfxDeviceGLES> m_Device;
    GfxDevice* m_Previous = nullptr;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    Texture2D* m_Texture = nullptr;
    Vorla::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    Vorla::GameObject* m_Particles = nullptr;
    ParticleEmitter* m_Emitter = nullptr;
    ParticleRenderer* m_Renderer = nullptr;
};
} // namespace

TEST_F(LegacyParticleMesaTest, BillboardsLightPixelsOnlyInsideTheirProjectedBounds)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    // A white texture leaves the particle's own colour as the colour of the pixel.
    SetTexture({white, white, white, white});
    // The depths differ, which must not change the size under an orthographic camera. A quad spans
    // 0.5 * 16 = 8 pixels and the three do not overlap, so the lit pixels have to add up to 3 * 64
    // = 192.
    Add(Vector3f(-1.0f, 0.5f, 0.0f), 0.5f, ColorRGBA32(255, 0, 0, 255));
    Add(Vector3f(0.25f, -0.75f, 1.0f), 0.5f, ColorRGBA32(0, 255, 0, 255));
    Add(Vector3f(0.5f, 0.25f, -1.0f), 0.5f, ColorRGBA32(255, 255, 0, 255));
    const std::vector<ColorRGBA32> pixels = Draw("billboards");

    // The renderer's world box seen from the camera, in pixels.
    const AABB bounds = m_Renderer->GetWorldAABB();
    // The camera looks along z, so the x and y limits of the box translate directly into pixel
    // columns and rows.
    const int left = Pixel(bounds.GetMin().x);
    const int right = Pixel(bounds.GetMax().x);
    const int bottom = Pixel(bounds.GetMin().y);
    const int top = Pixel(bounds.GetMax().y);
    int lit = 0;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            if (Near(pixels[size_t(y * kSize + x)], kBackground))
            {
                continue;
            }
            ++lit;
            EXPECT_TRUE(x >= left && x <= right && y >= bottom && y <= top) << "pixel " << x << ", " << y;
        }
    }
    // Three quads 8 pixels across.
    EXPECT_EQ(lit, 3 * 8 * 8);
    // Samples a quad at its centre: world (-1, 0.5) is column (-1 + 2) * 16 = 16 and row (0.5 + 2)
    // * 16 = 40.
    EXPECT_TRUE(Near(pixels[size_t(Pixel(0.5f) * kSize + Pixel(-1.0f))], ColorRGBA32(255, 0, 0, 255)));
    EXPECT_TRUE(Near(pixels[size_t(Pixel(-0.75f) * kSize + Pixel(0.25f))], ColorRGBA32(0, 255, 0, 255)));
    EXPECT_TRUE(Near(pixels[size_t(Pixel(0.25f) * kSize + Pixel(0.5f))], ColorRGBA32(255, 255, 0, 255)));
}

TEST_F(LegacyParticleMesaTest, EachParticleShowsTheSheetFrameItsAgeSelects)
{
    // Frames run from the top left, row by row: red, green on top, blue, yellow below.
    const ColorRGBA32 red(255, 0, 0, 255);
    const ColorRGBA32 green(0, 255, 0, 255);
    const ColorRGBA32 blue(0, 0, 255, 255);
    const ColorRGBA32 yellow(255, 255, 0, 255);
    // SetTexture takes blocks from the bottom left while frames count from the top left, so the
    // lower pair comes first here.
    SetTexture({blue, yellow, red, green});
    m_Renderer->m_UVAnimation = UVAnimation{2, 2, 1.0f};
    // The field was set directly, so the load step is run again to let the renderer take the new
    // value into account.
    m_Renderer->AfterLoad(kAfterLoadPlain);
    const ColorRGBA32 frames[4] = {red, green, blue, yellow};
    // The added half aims at the middle of a frame, away from its boundaries. For frame 2 the age
    // is 2.5 / 4 = 0.625, the energy 0.375 and the expected colour blue. Quads 12 pixels wide at a
    // spacing of 16 leave gaps of 4.
    for (int frame = 0; frame < 4; ++frame)
    {
        // Age (frame + 0.5) / 4 of the life selects the frame.
        Add(Vector3f(-1.5f + float(frame), 0.0f, 0.0f), 0.75f, ColorRGBA32(255, 255, 255, 255)).energy =
            1.0f - (float(frame) + 0.5f) / 4.0f;
    }
    const std::vector<ColorRGBA32> pixels = Draw("sheet");
    for (int frame = 0; frame < 4; ++frame)
    {
        // For frame 2 this is column (0.5 + 2) * 16 = 40 in row 32, the middle of its quad.
        const ColorRGBA32& centre = pixels[size_t(Pixel(0.0f) * kSize + Pixel(-1.5f + float(frame)))];
        EXPECT_TRUE(Near(centre, frames[frame]))
            << "particle " << frame << ": " << int(centre.r) << " " << int(centre.g) << " " << int(centre.b);
    }
}
