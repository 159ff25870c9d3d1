// The scene generation's camera image effects on the OpenGL ES 3 device over Mesa, their output read
// back as pixels: the grayscale and sepia colours, and the spread of the blur and the glow.
#include "Game/Scene/Effects/BlurEffect.h"
#include "Game/Scene/Effects/ColorEffects.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/GlowEffect.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/SpriteBatch/tests/ScreenEffectsFixture.h"

#include <gtest/gtest.h>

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
} // namespace
