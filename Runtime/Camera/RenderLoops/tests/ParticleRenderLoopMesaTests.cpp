// A particle renderer drawn by a camera through the whole frame (pending renderers, culling, the
// forward loop) on the OpenGL ES 3 device over Mesa's headless context, with the built-in sprite
// shader over a white texture: one red billboard in the middle of the view.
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
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Side of the square image, window and context in pixels. The camera shows 4 world units across
// it, hence 64 / 4 = 16 pixels a unit.
constexpr int kParticleMesaSize = 64;

// Reads the whole shader file. A file that cannot be opened gives an empty string here and no
// error of its own.
std::string ParticleMesaShaderText()
{
    std::ifstream file(std::string(VORLA_SHADER_DATA_DIR) + "/Sprites-Default.shader");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace

TEST(ParticleRenderLoopOnMesa, ARedBillboardCoversTheCentreAndLeavesTheCornersClear)
{
    GlesTestContext context(kParticleMesaSize, kParticleMesaSize);
    ASSERT_NE(context.Get(), nullptr) << "no headless GL context";
    // The device is built over a current context, so this has to succeed before the constructor
    // below runs.
    ASSERT_TRUE(MakeGLESContextCurrent());
    std::unique_ptr<GfxDeviceGLES> gles;
    CaptureReports([&] { gles = std::make_unique<GfxDeviceGLES30>(); });
    // The global device pointer is swapped for this test and put back at the end.
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(gles.get());
    SetRealGfxDevice(gles.get());
    gles->InvalidateState();
    RegisterGlslProgramCreatorGLES();
    Prismark::InitializeGlobals();
    CreateJobQueue(0);
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kParticleMesaSize), float(kParticleMesaSize)));

    Shader* shader = nullptr;
    Material* material = nullptr;
    // The messages are kept so that the assertion below can show why the shader was not accepted.
    const std::string log = CaptureReports(
        [&]
        {
            shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
            shader->SetScript(EngineString(ParticleMesaShaderText().c_str()));
            material = Material::CreateWithShader(shader, 0);
        });
    ASSERT_TRUE(shader->IsSupported()) << log;
    auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    ASSERT_TRUE(texture->InitTexture(4, 4, int32_t(TextureFormat::RGBA32), 0, 1, 0));
    // One entry for each of the 4 by 4 pixels. White leaves the particle's colour unchanged when
    // the two are multiplied, so the expected centre is pure red.
    const std::vector<ColorRGBA32> white(16, ColorRGBA32(255, 255, 255, 255));
    ASSERT_TRUE(texture->SetPixels32(0, white.data(), int32_t(white.size())));
    texture->Apply(false, false);
    material->SetTexture(FastPropertyName("_MainTex"), texture);

    // The camera at z = -10 looks along +z over world x and y from -2 to 2: 16 pixels a unit.
    Vorla::GameObject& cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    Camera& camera = *dynamic_cast<Camera*>(cameraObject.FindComponentOfExactClass(Camera::kClassID));
    static_cast<Transform*>(cameraObject.GetTransform())->SetLocalPosition(Vector3f(0.0f, 0.0f, -10.0f));
    camera.SetOrthographic(true);
    // The size is half the height of the view, so 2 shows y from -2 to 2.
    camera.SetOrthographicSize(2.0f);
    camera.SetRenderingPath(1);
    camera.SetClearFlags(Camera::kClearSolidColor);
    // In bytes this is 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153, the values expected in
    // the corners.
    camera.SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));

    // One opaque red particle of size 1 at the origin, a quad 16 pixels across.
    Vorla::GameObject& particles =
        NewGameObjectWithComponents("Particles", true, HideFlags(0), "Transform", "ParticleSystem", nullptr);
    auto& system = *static_cast<ParticleSystem*>(particles.FindComponentOfExactClass(ParticleSystem::kClassID));
    // Stopped and emptied first, so that the record added by hand is the only particle and the
    // picture does not depend on emission.
    system.Stop();
    system.Clear(true);
    ParticleRecord record;
    record.m_Size = 1.0f;
    // The lowest byte is red and the highest is alpha, so this is opaque red.
    record.m_Color = 0xFF0000FFu;
    record.m_Lifetime = 1.0f;
    record.m_StartLifetime = 1.0f;
    system.GetParticles().AddParticle(record);
    // The particle was added behind the system's back, so the bounds are worked out again; culling
    // relies on them to keep the renderer in the frame.
    system.UpdateBounds();
    system.FinishUpdate();
    auto& renderer =
        *dynamic_cast<ParticleSystemRenderer*>(particles.FindComponentDerivedFrom(ParticleSystem::kRendererClassID));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(0, PPtr<Material>(material->GetInstanceID()));

    // The counters start from zero here, so the single draw call counted below is the billboard's.
    gles->ResetFrameStats();
    const std::string renderLog = CaptureReports([&] { camera.StandaloneRender(0, nullptr, ""); });
    EXPECT_EQ(gles->GetFrameStats().m_Draw.drawCalls, 1) << renderLog;

    std::vector<uint8_t> pixels(size_t(kParticleMesaSize) * kParticleMesaSize * 4);
    GfxReadbackImage image;
    image.pixels = pixels.data();
    image.width = kParticleMesaSize;
    image.height = kParticleMesaSize;
    // Rows are packed without padding, 64 * 4 = 256 bytes each, which the pixel index further down
    // relies on.
    image.rowBytes = kParticleMesaSize * 4;
    ASSERT_TRUE(gles->ReadbackImage(0, 0, kParticleMesaSize, kParticleMesaSize, image));

    struct Expected
    {
        int x;
        int y;
        int rgb[3];
    };

    // The quad reaches 8 pixels to each side of the middle, from 24 to 40, so 31 and 32 lie inside
    // it on both sides of the centre. The points are symmetrical, so the result does not depend on
    // which row comes first.
    const Expected expected[] = {{32, 32, {255, 0, 0}},   {0, 0, {51, 102, 153}},   {63, 0, {51, 102, 153}},
                                 {0, 63, {51, 102, 153}}, {63, 63, {51, 102, 153}}, {31, 31, {255, 0, 0}}};
    for (const Expected& point : expected)
    {
        // For the point 32, 32 the offset is (32 * 64 + 32) * 4 = 8320.
        const uint8_t* pixel = &pixels[(size_t(point.y) * kParticleMesaSize + size_t(point.x)) * 4];
        for (int channel = 0; channel < 3; ++channel)
        {
            // One step of difference is allowed for rounding on the way from float to byte. Alpha
            // is not compared.
            EXPECT_LE(std::abs(int(pixel[channel]) - point.rgb[channel]), 1)
                << "pixel " << point.x << ", " << point.y << " channel " << channel << ": " << int(pixel[channel]);
        }
    }

    // Users go before what they use: the renderer and camera first, then texture and material,
    // then the shader, all while the device still exists.
    DestroyGameObject(particles);
    DestroyGameObject(cameraObject);
    DeleteObjectNow(texture);
    DeleteObjectNow(material);
    DeleteObjectNow(shader);
    Shader::CleanupPrismark();
    DestroyJobQueue();
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
    ShaderStageBinding none[kShaderTypeCount];
    gles->SetShadersThreadable(none);
    // The global pointers are changed before the device is destroyed, so they never refer to a
    // deleted one. The context was declared earlier and outlives it.
    SetGfxDevice(previous);
    SetRealGfxDevice(nullptr);
    gles.reset();
}
