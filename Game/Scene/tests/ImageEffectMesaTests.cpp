// The scene generation's camera image effects on the OpenGL ES 3 device over Mesa, their output read
// back as pixels: the grayscale and sepia colours, and the spread of the blur and the glow.
#include "Game/Scene/Effects/BlurEffect.h"
#include "Game/Scene/Effects/ColorEffects.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectTextures.h"
#include "Game/Scene/Effects/GlowEffect.h"
#include "Game/Scene/Effects/SSAOEffect.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/SpriteBatch/tests/ScreenEffectsFixture.h"
#include "ScriptAPI/Engine/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
using namespace SpriteBatchTesting;
using namespace Game::Scene;
using VorlaEngine::RenderTexture;

class SceneEffectsOnMesa : public ScreenEffectsOnMesa
{
protected:
    static VorlaEngine::Shader* Scene(const char* name)
    {
        VorlaEngine::Shader* shader = MakeSceneShader(name);
        EXPECT_NE(shader, nullptr) << name;
        EXPECT_TRUE(shader != nullptr && shader->get_isSupported()) << name;
        return shader;
    }

    template <class T>
    T* Started(T* effect)
    {
        effect->Start();
        EXPECT_TRUE(effect->get_enabled()) << "the effect runs on this device";
        return effect;
    }

    // A 4 x 4 white block on black, its corner at (128, 72), on the grid of the quarter-size buffers.
    RenderTexture* WhiteBlock()
    {
        return Painted(kWidth, kHeight,
                       [](int32_t x, int32_t y)
                       { return x >= 128 && x < 132 && y >= 72 && y < 76 ? White() : Black(); });
    }

    static void ExpectChannels(const Rgb& actual, const Rgb& expected, int tolerance, const char* what)
    {
        SCOPED_TRACE(what);
        EXPECT_LE(std::abs(actual.r - expected.r), tolerance) << actual.r << " vs " << expected.r;
        EXPECT_LE(std::abs(actual.g - expected.g), tolerance) << actual.g << " vs " << expected.g;
        EXPECT_LE(std::abs(actual.b - expected.b), tolerance) << actual.b << " vs " << expected.b;
    }

    // The light reaches `near` texels out on all four sides alike and stops before `far`.
    static void ExpectEvenSpread(const Image& image, int near, int far)
    {
        const int cx = 129;
        const int cy = 73;
        EXPECT_GT(image.Brightness(cx - near, cy), 0) << "left";
        EXPECT_NEAR(image.Brightness(cx - near, cy), image.Brightness(cx + 1 + near, cy), 9) << "left and right";
        EXPECT_NEAR(image.Brightness(cx, cy - near), image.Brightness(cx, cy + 1 + near), 9) << "below and above";
        EXPECT_NEAR(image.Brightness(cx - near, cy), image.Brightness(cx, cy - near), 9) << "across and along";
        for (const auto& [x, y] : {std::pair{cx - far, cy}, std::pair{cx + far, cy}, std::pair{cx, cy - far},
                                   std::pair{cx, cy + far}, std::pair{1, 1}, std::pair{254, 142}})
        {
            EXPECT_EQ(image.Brightness(x, y), 0) << x << ", " << y;
        }
    }
};

TEST_F(SceneEffectsOnMesa, GrayscaleThroughALinearRampGivesRedItsLuminanceInEveryChannel)
{
    VorlaEngine::Texture2D* ramp = NewTexture(256, 1, "Ramp");
    for (int32_t x = 0; x < 256; ++x)
    {
        ramp->SetPixel(x, 0, Color(float(x) / 255.0f, float(x) / 255.0f, float(x) / 255.0f, 1));
    }
    ramp->Apply();
    ramp->set_wrapMode(VorlaEngine::TextureWrapMode::Clamp);
    auto* grey = OnNewObject<GrayscaleEffect>("Grayscale");
    grey->shader = Scene(EffectNames::kGrayscaleShader);
    grey->textureRamp = ramp;
    Started(grey);
    RenderTexture* destination = Target(kWidth, kHeight);
    grey->OnRenderImage(Painted(kWidth, kHeight, [](int32_t, int32_t) { return Color(1, 0, 0, 1); }), destination);
    const Rgb pixel = Read(destination).At(100, 50);
    EXPECT_EQ(pixel.r, pixel.g);
    EXPECT_EQ(pixel.g, pixel.b);
    EXPECT_NEAR(pixel.r, 76, 2) << "red's share of the luminance";
}

TEST_F(SceneEffectsOnMesa, SepiaOfWhiteIsTheSumOfEachRowOfItsMatrix)
{
    auto* sepia = OnNewObject<SepiaToneEffect>("Sepia");
    sepia->shader = Scene(EffectNames::kSepiaToneShader);
    Started(sepia);
    RenderTexture* destination = Target(kWidth, kHeight);
    sepia->OnRenderImage(Painted(kWidth, kHeight, [](int32_t, int32_t) { return White(); }), destination);
    // Rows (0.393, 0.769, 0.189), (0.349, 0.686, 0.168), (0.272, 0.534, 0.131), capped at 1.
    ExpectChannels(Read(destination).At(10, 10), Rgb{255, 255, int(0.937f * 255.0f + 0.5f)}, 2, "white");
}

TEST_F(SceneEffectsOnMesa, BlurSpreadsABlockByItsTexelTapsAndStaysNearIt)
{
    auto* blur = OnNewObject<BlurEffect>("Blur");
    blur->blurShader = Scene(EffectNames::kFourTapBlurShader);
    Started(blur);
    RenderTexture* destination = Target(kWidth, kHeight);
    blur->OnRenderImage(WhiteBlock(), destination);
    const Image blurred = Read(destination);
    EXPECT_GT(blurred.Brightness(129, 73), 0) << "the block's own place";
    EXPECT_LT(blurred.Brightness(129, 73), 765) << "spread out, no longer white";
    // Three passes at a quarter size reach a few quarter texels; whole texture coordinates would
    // have sampled far outside the image and left it black.
    ExpectEvenSpread(blurred, 6, 40);
}

TEST_F(SceneEffectsOnMesa, GlowLightsAroundABlockAndKeepsTheImageUnderIt)
{
    auto* glow = OnNewObject<GlowEffect>("Glow");
    glow->blurShader = Scene(EffectNames::kFourTapBlurShader);
    glow->compositeShader = Scene(EffectNames::kGlowCompositeShader);
    glow->downsampleShader = Scene(EffectNames::kGlowDownsampleShader);
    Started(glow);
    RenderTexture* destination = Target(kWidth, kHeight);
    glow->OnRenderImage(WhiteBlock(), destination);
    const Image glowed = Read(destination);
    EXPECT_EQ(glowed.Brightness(129, 73), 765) << "the block itself";
    ExpectEvenSpread(glowed, 6, 40);

    glow->glowIntensity = 0.0f;
    glow->OnRenderImage(WhiteBlock(), destination);
    EXPECT_EQ(Read(destination).Differences(Read(WhiteBlock())), 0) << "no intensity, no glow";
}

// The camera's depth-and-normals texture as the depth-normals pass writes it: the view-space normal's
// x and y projected stereographically into red and green, the linear depth over the far distance in
// blue and alpha (two 8-bit halves).
VorlaEngine::Color EncodeDepthNormal(float nx, float ny, float nz, float depth01)
{
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= length;
    ny /= length;
    nz /= length;
    const float scale = 1.7777f;
    const float ex = nx / (nz + 1.0f) / scale * 0.5f + 0.5f;
    const float ey = ny / (nz + 1.0f) / scale * 0.5f + 0.5f;
    const float high = std::floor(depth01 * 255.0f) / 255.0f;
    const float low = (depth01 - high) * 255.0f;
    return VorlaEngine::Color(ex, ey, high, low);
}

TEST_F(SceneEffectsOnMesa, OcclusionDarkensAnInsideCornerAndLeavesAFacingWallAsItIs)
{
    Vorla::GameObject& object = CreateGameObjectWithComponents("Occlusion", "Transform", "Camera", nullptr);
    auto* ssao = AddScript<SSAOEffect>(object);
    auto& camera = dynamic_cast<::Camera&>(*NativeOf(ssao->GetComponent<VorlaEngine::Camera>()));
    camera.SetFieldOfView(60.0f);
    camera.SetFar(10.0f);
    ssao->m_SSAOShader = Scene(EffectNames::kSSAOShader);
    ssao->m_RandomTexture = MakeOcclusionNoiseTexture();
    ssao->m_Blur = 0;
    Started(ssao);

    // Left of x = 128 a wall facing the camera at a constant depth; right of it the inside corner of a
    // box: two walls meeting in a crease at x = 192, farthest there.
    VorlaEngine::Texture2D* depthNormals = NewTexture(kWidth, kHeight, "Depth Normals");
    for (int32_t y = 0; y < kHeight; ++y)
    {
        for (int32_t x = 0; x < kWidth; ++x)
        {
            VorlaEngine::Color encoded = EncodeDepthNormal(0.0f, 0.0f, 1.0f, 0.3f);
            if (x >= 128)
            {
                const float fromCrease = float(std::abs(x - 192)) / float(kWidth);
                const float side = x < 192 ? 1.0f : -1.0f;
                encoded = EncodeDepthNormal(side * 2.0f, 0.0f, 1.0f, 0.7f - fromCrease * 1.0f);
            }
            depthNormals->SetPixel(x, y, encoded);
        }
    }
    depthNormals->Apply();
    depthNormals->set_filterMode(VorlaEngine::FilterMode::Point);
    VorlaEngine::Shader::SetGlobalTexture(Managed::NewString("_CameraDepthNormalsTexture"), depthNormals);

    RenderTexture* lit = Painted(kWidth, kHeight, [](int32_t, int32_t) { return Color(0.8f, 0.7f, 0.6f, 1); });
    const Image before = Read(lit);
    RenderTexture* destination = Target(kWidth, kHeight);
    ssao->OnRenderImage(lit, destination);
    const Image after = Read(destination);
    for (int32_t x : {10, 60, 110})
    {
        ExpectChannels(after.At(x, 72), before.At(x, 72), 2, "the facing wall");
    }
    EXPECT_LT(after.Brightness(190, 72), before.Brightness(190, 72) * 9 / 10) << "beside the crease";
    EXPECT_LT(after.Brightness(194, 72), before.Brightness(194, 72) * 9 / 10) << "on both sides";
    VorlaEngine::Shader::SetGlobalTexture(Managed::NewString("_CameraDepthNormalsTexture"), nullptr);
}
} // namespace
