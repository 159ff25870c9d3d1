// Sprite renderers drawn by a camera through the whole frame (pending renderers, culling, the
// forward loop) on the OpenGL ES 3 device over Mesa's headless context: two overlapping half
// transparent sprites at different depths, with the built-in sprite shader.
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
#include "Runtime/Renderers/Sprites/Sprite.h"
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kSpriteMesaSize = 64;

std::string SpriteMesaShaderText()
{
    std::ifstream file(std::string(VORLA_SHADER_DATA_DIR) + "/Sprites-Default.shader");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// One byte of `source` blended over `destination` by the standard alpha blend
// (source x alpha + destination x (1 - alpha)), the alpha being the vertex colour's byte.
float SpriteMesaBlend(float source, float destination, float alphaByte)
{
    const float alpha = alphaByte / 255.0f;
    return source * alpha + destination * (1.0f - alpha);
}

struct SpriteMesaExpected
{
    int x;
    float rgb[3];
};
} // namespace

TEST(SpriteRenderLoopOnMesa, TheFartherSpriteIsDrawnFirstAndTheNearerBlendsOverItInOneBatchOrTwo)
{
    GlesTestContext context(kSpriteMesaSize, kSpriteMesaSize);
    ASSERT_NE(context.Get(), nullptr) << "no headless GL context";
    ASSERT_TRUE(MakeGLESContextCurrent());
    std::unique_ptr<GfxDeviceGLES> gles;
    CaptureReports([&] { gles = std::make_unique<GfxDeviceGLES30>(); });
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(gles.get());
    SetRealGfxDevice(gles.get());
    gles->InvalidateState();
    RegisterGlslProgramCreatorGLES();
    Prismark::InitializeGlobals();
    CreateJobQueue(0);
    // Earlier tests of this program clean the shader globals up, and with them the property names
    // the sprite renderer looked up at start-up: it looks them up again.
    SpriteRenderer::CleanupClass();
    SpriteRenderer::InitializeClass();
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kSpriteMesaSize), float(kSpriteMesaSize)));

    // No error shader is among the built-in resources here; the sprite shader needs none.
    Shader* shader = nullptr;
    Material* shared = nullptr;
    Material* other = nullptr;
    const std::string log = CaptureReports(
        [&]
        {
            shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
            shader->SetScript(EngineString(SpriteMesaShaderText().c_str()));
            shared = Material::CreateWithShader(shader, 0);
            other = Material::CreateWithShader(shader, 0);
        });
    ASSERT_TRUE(shader->IsSupported()) << log;

    // A white 4 x 4 texture, two units square at two pixels per unit.
    auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    ASSERT_TRUE(texture->InitTexture(4, 4, int32_t(TextureFormat::RGBA32), 0, 1, 0));
    const std::vector<ColorRGBA32> white(16, ColorRGBA32(255, 255, 255, 255));
    ASSERT_TRUE(texture->SetPixels32(0, white.data(), int32_t(white.size())));
    texture->Apply(false, false);
    Sprite* sprite =
        CreateSpriteFromCode(texture, Rectf(0, 0, 4, 4), Vector2f(0.5f, 0.5f), 2.0f, 0, FullRect, Vector4f(0, 0, 0, 0));
    ASSERT_NE(sprite, nullptr);

    // The camera at z = -10 looks along +z over world x and y from -2 to 2.
    Vorla::GameObject& cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    Camera& camera = *dynamic_cast<Camera*>(cameraObject.FindComponentOfExactClass(Camera::kClassID));
    static_cast<Transform*>(cameraObject.GetTransform())->SetLocalPosition(Vector3f(0.0f, 0.0f, -10.0f));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(2.0f);
    camera.SetRenderingPath(1);
    camera.SetClearFlags(Camera::kClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));

    // The nearer sprite is made first, so only the back-to-front sort draws the farther one first.
    // Red at z = 1 covers x from -1.5 to 0.5, blue at z = 0 from -0.5 to 1.5.
    SpriteRenderer* renderers[2] = {};
    const float positions[2][3] = {{0.5f, 0.0f, 0.0f}, {-0.5f, 0.0f, 1.0f}};
    const ColorRGBAf tints[2] = {ColorRGBAf(0.0f, 0.0f, 1.0f, 0.5f), ColorRGBAf(1.0f, 0.0f, 0.0f, 0.5f)};
    std::vector<Vorla::GameObject*> objects;
    for (int i = 0; i < 2; ++i)
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents("Sprite", "Transform", "SpriteRenderer", nullptr);
        objects.push_back(&object);
        static_cast<Transform*>(object.GetTransform())
            ->SetLocalPosition(Vector3f(positions[i][0], positions[i][1], positions[i][2]));
        renderers[i] = dynamic_cast<SpriteRenderer*>(object.FindComponentOfExactClass(SpriteRenderer::kClassID));
        renderers[i]->SetSprite(sprite->GetInstanceID());
        renderers[i]->SetColor(tints[i]);
        renderers[i]->SetMaterialCount(1);
    }

    // The vertex colour's alpha byte: 0.5 x 255 + 0.5, truncated.
    const float alpha = 128.0f;
    const float background[3] = {51.0f, 102.0f, 153.0f};
    float red[3];
    float overlap[3];
    float blue[3];
    for (int c = 0; c < 3; ++c)
    {
        red[c] = SpriteMesaBlend(c == 0 ? 255.0f : 0.0f, background[c], alpha);
        // The farther result is stored as a byte before the nearer sprite blends over it.
        overlap[c] = SpriteMesaBlend(c == 2 ? 255.0f : 0.0f, std::round(red[c]), alpha);
        blue[c] = SpriteMesaBlend(c == 2 ? 255.0f : 0.0f, background[c], alpha);
    }
    const SpriteMesaExpected expected[] = {
        {2, {background[0], background[1], background[2]}},
        {12, {red[0], red[1], red[2]}},
        {32, {overlap[0], overlap[1], overlap[2]}},
        {52, {blue[0], blue[1], blue[2]}},
    };

    const struct
    {
        const char* name;
        Material* materials[2];
        int drawCalls;
        int batchedSprites;
    } cases[] = {{"shared material", {shared, shared}, 1, 2}, {"different materials", {shared, other}, 2, 0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 2; ++i)
        {
            renderers[i]->SetMaterial(0, PPtr<Material>(c.materials[i]->GetInstanceID()));
        }
        gles->ResetFrameStats();
        CaptureReports([&] { camera.StandaloneRender(0, nullptr, ""); });
        EXPECT_EQ(gles->GetFrameStats().m_Draw.drawCalls, c.drawCalls);
        EXPECT_EQ(gles->GetFrameStats().m_Dynamic.objects, c.batchedSprites);

        std::vector<uint8_t> pixels(size_t(kSpriteMesaSize) * kSpriteMesaSize * 4);
        GfxReadbackImage image;
        image.pixels = pixels.data();
        image.width = kSpriteMesaSize;
        image.height = kSpriteMesaSize;
        image.rowBytes = kSpriteMesaSize * 4;
        ASSERT_TRUE(gles->ReadbackImage(0, 0, kSpriteMesaSize, kSpriteMesaSize, image));
        for (const SpriteMesaExpected& point : expected)
        {
            const uint8_t* pixel = &pixels[(size_t(32) * kSpriteMesaSize + size_t(point.x)) * 4];
            for (int channel = 0; channel < 3; ++channel)
            {
                EXPECT_LE(std::abs(int(pixel[channel]) - int(std::lround(point.rgb[channel]))), 1)
                    << "x " << point.x << " channel " << channel << ": " << int(pixel[channel]) << ", expected "
                    << point.rgb[channel];
            }
        }
    }

    for (Vorla::GameObject* object : objects)
    {
        DestroyGameObject(*object);
    }
    DestroyGameObject(cameraObject);
    DeleteObjectNow(sprite);
    DeleteObjectNow(texture);
    DeleteObjectNow(shared);
    DeleteObjectNow(other);
    DeleteObjectNow(shader);
    Shader::CleanupPrismark();
    DestroyJobQueue();
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
    ShaderStageBinding none[kShaderTypeCount];
    gles->SetShadersThreadable(none);
    SetGfxDevice(previous);
    SetRealGfxDevice(nullptr);
    gles.reset();
}
