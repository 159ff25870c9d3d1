// The scene generation's camera image effects on the OpenGL ES 3 device over Mesa, their output read
// back as pixels: the grayscale and sepia colours, and the spread of the blur and the glow.
#include "Game/Scene/Camera/Screenshotter.h"
#include "Game/Scene/Effects/AmbientObscurance.h"
#include "Game/Scene/Effects/AntialiasingAsPostEffect.h"
#include "Game/Scene/Effects/Blur.h"
#include "Game/Scene/Effects/BlurEffect.h"
#include "Game/Scene/Effects/ColorCorrectionCurves.h"
#include "Game/Scene/Effects/ColorEffects.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectTextures.h"
#include "Game/Scene/Effects/FastBloom.h"
#include "Game/Scene/Effects/FullscreenFX.h"
#include "Game/Scene/Effects/GlowEffect.h"
#include "Game/Scene/Effects/MotionBlur.h"
#include "Game/Scene/Effects/SSAOEffect.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/Scene/tests/EffectReference.h"
#include "Game/Scene/tests/RenderedDepthFixture.h"
#include "Game/SpriteBatch/tests/ScreenEffectsFixture.h"
#include "Runtime/Camera/Camera.h"
#include "ScriptAPI/Engine/AnimationCurve.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Rect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
using namespace SpriteBatchTesting;
using namespace Game::Scene;
using VorlaEngine::RenderTexture;

// Draws small painted images through camera effects on a real GLES device and checks the pixels
// that come back, against hand-worked numbers or a CPU reference. A typical test creates the
// effect, assigns its shaders, renders with OnRenderImage into a target and reads that target
// back; the depth-camera tests attach the effect to a camera and let its render feed it. The
// helpers here load shaders, start effects and judge colours or the spread of light. Shaders go in
// before Start or the first render, because an effect that fails its check turns itself off and
// copies its input. Tests that bind a global texture clear it at the end, since that binding
// outlives the effect.
class SceneEffectsOnMesa : public SceneDepthTesting::RenderedDepthOnMesa
{
protected:
    // Reports a missing or unsupported shader under its name, but the failure is non-fatal, so the
    // caller still gets the pointer, null included, and the test runs on.
    static VorlaEngine::Shader* Scene(const char* name)
    {
        VorlaEngine::Shader* shader = MakeSceneShader(name);
        EXPECT_NE(shader, nullptr) << name;
        // The null test is repeated because EXPECT_NE does not stop the function; without it a
        // missing shader would be dereferenced here.
        EXPECT_TRUE(shader != nullptr && shader->get_isSupported()) << name;
        return shader;
    }

    // Runs Start by hand and hands the effect back, failing the test if Start left it disabled.
    // Assign the shaders first. Tests that skip this helper check get_enabled() after drawing
    // instead.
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
        // Both bounds are half-open, so the block fills x 128 to 131 and y 72 to 75. As 128 and 72
        // are multiples of 4, it covers exactly one quarter-size texel, (32, 18), and is not split
        // between neighbours, which would make the blur lopsided.
        return Painted(kWidth, kHeight,
                       [](int32_t x, int32_t y)
                       { return x >= 128 && x < 132 && y >= 72 && y < 76 ? White() : Black(); });
    }

    // Compares each channel on its own, with the tolerance in 8-bit steps. The checks are
    // non-fatal, so one run shows every channel that is off, under the caller's label.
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
        // The block spans 129.5 +/- 2, so its centre lies between two pixels and (129, 73) is the
        // lower left of the middle four. The mirror of cx - near is therefore cx + 1 + near: for
        // near = 6 these are 123 and 136, both 6.5 from the centre.
        const int cx = 129;
        const int cy = 73;
        EXPECT_GT(image.Brightness(cx - near, cy), 0) << "left";
        // Brightness sums the three channels, so white is 765 and a difference of 9 allows about
        // three 8-bit steps per channel.
        EXPECT_NEAR(image.Brightness(cx - near, cy), image.Brightness(cx + 1 + near, cy), 9) << "left and right";
        EXPECT_NEAR(image.Brightness(cx, cy - near), image.Brightness(cx, cy + 1 + near), 9) << "below and above";
        EXPECT_NEAR(image.Brightness(cx - near, cy), image.Brightness(cx, cy - near), 9) << "across and along";
        // For far = 40 the points are x 89 and 169 and y 33 and 113, plus two near opposite
        // corners of the image. They must be exactly black, so even a faint lift of the whole
        // picture, or light wrapping round an edge, fails.
        for (const auto& [x, y] : {std::pair{cx - far, cy}, std::pair{cx + far, cy}, std::pair{cx, cy - far},
                                   std::pair{cx, cy + far}, std::pair{1, 1}, std::pair{254, 142}})
        {
            EXPECT_EQ(image.Brightness(x, y), 0) << x << ", " << y;
        }
    }
};

TEST_F(SceneEffectsOnMesa, GrayscaleThroughALinearRampGivesRedItsLuminanceInEveryChannel)
{
    // Texel x holds x / 255 in all three channels, so a lookup gives back the value it was asked
    // for and the output is the bare luminance.
    VorlaEngine::Texture2D* ramp = NewTexture(256, 1, "Ramp");
    for (int32_t x = 0; x < 256; ++x)
    {
        ramp->SetPixel(x, 0, Color(float(x) / 255.0f, float(x) / 255.0f, float(x) / 255.0f, 1));
    }
    ramp->Apply();
    // Clamping keeps a lookup at either end of the ramp from blending with the opposite end, black
    // into white or white into black.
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
    // 76 of 255 is about 0.3, the weight of red in the usual 0.299, 0.587, 0.114 luminance. An
    // equal-weight average would give 85 and fail.
    EXPECT_NEAR(pixel.r, 76, 2) << "red's share of the luminance";
}

// The motion blur's history lets go of an old picture: a white frame followed by a second of a still
// dark one leaves the dark one, within a step, and no ghost of the white (an 8-bit history kept a
// few steps of it for good, as a load screen's text left over a level).
TEST_F(SceneEffectsOnMesa, MotionBlurLetsAPictureItOnceHeldFadeAway)
{
    auto* motion = OnNewObject<MotionBlur>("Motion");
    motion->shader = Scene(EffectNames::kMotionBlurShader);
    Started(motion);
    RenderTexture* destination = Target(kWidth, kHeight);
    // Fills the history with white. The same effect object must serve all the following frames,
    // because the history lives in it from one call to the next.
    motion->OnRenderImage(Painted(kWidth, kHeight, [](int32_t, int32_t) { return White(); }), destination);
    RenderTexture* dark = Painted(kWidth, kHeight, [](int32_t, int32_t) { return Color(0.2f, 0.25f, 0.35f, 1); });
    for (int32_t frame = 0; frame < 60; ++frame)
    {
        motion->OnRenderImage(dark, destination);
    }
    // The dark frame is read back as well, not worked out from its floats, so both sides carry the
    // same 8-bit rounding and the single step of tolerance is left for the history.
    ExpectChannels(Read(destination).At(100, 50), Read(dark).At(100, 50), 1, "the still frame");
}

TEST_F(SceneEffectsOnMesa, SepiaOfWhiteIsTheSumOfEachRowOfItsMatrix)
{
    auto* sepia = OnNewObject<SepiaToneEffect>("Sepia");
    sepia->shader = Scene(EffectNames::kSepiaToneShader);
    Started(sepia);
    RenderTexture* destination = Target(kWidth, kHeight);
    // For white input each output channel is the sum of its matrix row: 1.351 and 1.203, both
    // capped at 255, and 0.937, which rounds to 239. Only blue stays below the cap, so it is the
    // channel that shows a wrong coefficient most clearly.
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
    // The block must be dimmed but not gone. An untouched copy would read 765 here and a pass that
    // sampled outside the image would read 0, so the two bounds together shut out both.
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
    // The plain blur above dims the block, while here it has to stay at full white: the glow comes
    // on top of the source and does not replace it.
    EXPECT_EQ(glowed.Brightness(129, 73), 765) << "the block itself";
    ExpectEvenSpread(glowed, 6, 40);

    // Set after Start, so the effect has to pick the intensity up at draw time. The destination
    // still holds the glowing picture from the first draw, which makes any pixel the second draw
    // fails to overwrite count as a difference.
    glow->glowIntensity = 0.0f;
    glow->OnRenderImage(WhiteBlock(), destination);
    EXPECT_EQ(Read(destination).Differences(Read(WhiteBlock())), 0) << "no intensity, no glow";
}

// The camera's depth-and-normals texture as the depth-normals pass writes it: the view-space normal's
// x and y projected stereographically into red and green, the linear depth over the far distance in
// blue and alpha (two 8-bit halves).
VorlaEngine::Color EncodeDepthNormal(float nx, float ny, float nz, float depth01)
{
    // Normalising lets callers pass a plain direction such as (2, 0, 1). The vector must not be
    // zero, nor point straight along negative z, since nz + 1 is a divisor below.
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= length;
    ny /= length;
    nz /= length;
    // Maps nx / (nz + 1) from the range -1.7777 to 1.7777 onto 0 to 1. A normal facing the camera
    // gives 0.5 in both channels; (2, 0, 1) gives about 0.618 before scaling and 0.674 in red, and
    // its mirror image gives 0.326.
    const float scale = 1.7777f;
    const float ex = nx / (nz + 1.0f) / scale * 0.5f + 0.5f;
    const float ey = ny / (nz + 1.0f) / scale * 0.5f + 0.5f;
    // The high half is floored to a whole 8-bit step so that storing it loses nothing; the low
    // half carries the remainder. A depth of 0.3 is 76.5 steps: high is 76 / 255, low is 0.5, and
    // high + low / 255 gives 0.3 again.
    const float high = std::floor(depth01 * 255.0f) / 255.0f;
    const float low = (depth01 - high) * 255.0f;
    return VorlaEngine::Color(ex, ey, high, low);
}

TEST_F(SceneEffectsOnMesa, OcclusionDarkensAnInsideCornerAndLeavesAFacingWallAsItIs)
{
    Vorla::GameObject& object = CreateGameObjectWithComponents("Occlusion", "Transform", "Camera", nullptr);
    auto* ssao = AddScript<SSAOEffect>(object);
    // The script component is a wrapper, and the view settings are made on the native camera
    // behind it. The cast to a reference throws if that object is not a camera.
    auto& camera = dynamic_cast<::Camera&>(*NativeOf(ssao->GetComponent<VorlaEngine::Camera>()));
    camera.SetFieldOfView(60.0f);
    // With the far distance at 10, an encoded depth of 0.3 lies 3 units away and the crease at 0.7
    // lies 7 units away.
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
                // Depth is 0.7 at the crease and drops by 1 / kWidth per pixel to either side, so
                // both walls come towards the camera as they leave it. The normals have to agree
                // with that slope: the left wall's points right and the right wall's points left,
                // both into the open corner. Column 192 itself counts as right wall.
                const float fromCrease = float(std::abs(x - 192)) / float(kWidth);
                const float side = x < 192 ? 1.0f : -1.0f;
                encoded = EncodeDepthNormal(side * 2.0f, 0.0f, 1.0f, 0.7f - fromCrease * 1.0f);
            }
            depthNormals->SetPixel(x, y, encoded);
        }
    }
    depthNormals->Apply();
    // Each sample must return one stored texel. Blending across x = 128 would make up depths and
    // normals lying between the facing wall and the corner, surfaces that are not in the scene.
    depthNormals->set_filterMode(VorlaEngine::FilterMode::Point);
    // The binding is global and found by name, standing in for what a camera render would supply.
    // It is cleared at the end of the test so that nothing drawn later picks up this depth.
    VorlaEngine::Shader::SetGlobalTexture(Managed::NewString("_CameraDepthNormalsTexture"), depthNormals);

    RenderTexture* lit = Painted(kWidth, kHeight, [](int32_t, int32_t) { return Color(0.8f, 0.7f, 0.6f, 1); });
    // Read straight after painting, before another target is drawn into, because a read-back
    // follows the last target drawn.
    const Image before = Read(lit);
    // Unblurred, and blurred through the full-size textures.
    for (int32_t blur : {0, 2})
    {
        SCOPED_TRACE(blur);
        ssao->m_Blur = blur;
        RenderTexture* destination = Target(kWidth, kHeight);
        ssao->OnRenderImage(lit, destination);
        const Image after = Read(destination);
        // All three columns lie on the facing wall, left of the border at 128. A flat surface seen
        // head-on has nothing in front of it, so any darkening here would be the wall occluding
        // itself.
        for (int32_t x : {10, 60, 110})
        {
            ExpectChannels(after.At(x, 72), before.At(x, 72), 2, "the facing wall");
        }
        // At least about a tenth of the light must go. The product is taken before the integer
        // division: a brightness of 536 gives a limit of 482, so 481 passes. Columns 190 and 194
        // are two pixels either side of the crease.
        EXPECT_LT(after.Brightness(190, 72), before.Brightness(190, 72) * 9 / 10) << "beside the crease";
        EXPECT_LT(after.Brightness(194, 72), before.Brightness(194, 72) * 9 / 10) << "on both sides";
    }
    VorlaEngine::Shader::SetGlobalTexture(Managed::NewString("_CameraDepthNormalsTexture"), nullptr);
}

using SceneEffectReference::LargestDifference;
using SceneEffectReference::ReadBack;

TEST_F(SceneEffectsOnMesa, TheSeparableBlurMatchesItsReferenceAndSpreadsEvenly)
{
    // One white pixel in a 16 x 16 black image.
    const auto onePixel = [](int32_t x, int32_t y)
    {
        return x == 8 && y == 8 ? White() : Black();
    };
    // The reference gets the same pattern as the painted source, built from floats. Black and
    // white are exact in 8 bits, so no read-back is needed to make the two inputs equal.
    SceneEffectReference::Image source(16, 16);
    for (int32_t y = 0; y < 16; ++y)
    {
        for (int32_t x = 0; x < 16; ++x)
        {
            const Color c = onePixel(x, y);
            source.At(x, y) = {c.r, c.g, c.b, c.a};
        }
    }
    auto* blur = OnNewObject<Blur>("Blur");
    blur->blurShader = Scene(EffectNames::kSeparableBlurShader);
    blur->downsample = 1;
    for (int32_t iterations : {1, 2})
    {
        SCOPED_TRACE(iterations);
        blur->blurIterations = iterations;
        RenderTexture* destination = Target(16, 16);
        blur->OnRenderImage(Painted(16, 16, onePixel), destination);
        // Start is not called in this test, so the check comes after drawing. It is fatal because
        // a disabled effect copies its input, and the comparisons below would then judge that
        // copy.
        ASSERT_TRUE(blur->get_enabled());
        SceneEffectReference::Image drawn = ReadBack(destination);
        SceneEffectReference::Image expected =
            SceneEffectReference::SeparableBlur(source, blur->downsample, blur->blurSize, iterations);
        // LargestDifference counts in 8-bit steps over the whole image, whereas At returns
        // channels from 0 to 1; hence the division by 255 in the checks below and not here.
        EXPECT_LE(LargestDifference(drawn, expected), 3) << "within 3/255 at the end of the chain";
        // The 2 x 2 box that holds the pixel is the centre of the spread.
        for (int32_t d = 1; d < 6; ++d)
        {
            SCOPED_TRACE(d);
            // The box covers pixels 8 and 9, so the mirror of 8 - d is 9 + d. The furthest pair, d
            // = 5, compares 3 with 14, both still inside the 16-pixel image.
            EXPECT_NEAR(drawn.At(8 - d, 8)[0], drawn.At(9 + d, 8)[0], 2.0f / 255.0f) << "left and right";
            EXPECT_NEAR(drawn.At(8, 8 - d)[0], drawn.At(8, 9 + d)[0], 2.0f / 255.0f) << "below and above";
        }
        // An all-black result would be perfectly symmetrical, so light has to be shown to reach
        // pixel 4, outside the box.
        EXPECT_GT(drawn.At(4, 8)[0], 0.0f) << "spread";
    }
}

// A curve through the (time, value) keys, with the tangents of the straight lines between them.
VorlaEngine::AnimationCurve* LineCurve(float from, float to)
{
    using VorlaEngine::Keyframe;
    auto* keys = reinterpret_cast<Managed::ArrayOf<Keyframe>*>(Managed::NewArray(Managed::ClassOf<Keyframe>(), 2));
    // The keys sit at times 0 and 1, so the slope between them is simply to - from. With that
    // slope leaving the first key and entering the second, the cubic between them is a straight
    // line: from 1 to 0 both tangents are -1 and the value at 0.25 is 0.75.
    Keyframe::Construct(&(*keys)[0], 0.0f, from);
    Keyframe::Construct(&(*keys)[1], 1.0f, to);
    (*keys)[0].m_OutTangent = to - from;
    (*keys)[1].m_InTangent = to - from;
    // Allocation and construction are separate steps for managed objects; the curve is ready for
    // use once Construct has run with the finished keys.
    auto* curve = reinterpret_cast<VorlaEngine::AnimationCurve*>(
        Managed::NewObject(Managed::ClassOf<VorlaEngine::AnimationCurve>()));
    VorlaEngine::AnimationCurve::Construct(curve, keys);
    return curve;
}

TEST_F(SceneEffectsOnMesa, TheColourCurvesMatchTheirReferenceThroughTheLookupsAndTheSelectivePass)
{
    // A 64 x 64 gradient: red across, green up, blue falling across; a red patch for the selective pass.
    const auto gradient = [](int32_t x, int32_t y)
    {
        // The patch fills x 40 to 47 and y 8 to 15 with pure red, the exact colour the selective
        // pass replaces. The checks at (44, 12) read well inside it.
        if (x >= 40 && x < 48 && y >= 8 && y < 16)
        {
            return Color(1, 0, 0, 1);
        }
        // Dividing by 63, the last index, makes the gradient reach both 0 and 1, so the ends of
        // the lookups are exercised too.
        return Color(float(x) / 63.0f, float(y) / 63.0f, 1.0f - float(x) / 63.0f, 1);
    };
    RenderTexture* source = Painted(64, 64, gradient);
    const SceneEffectReference::Image image = ReadBack(source);

    auto* curves = OnNewObject<ColorCorrectionCurves>("Curves");
    curves->simpleColorCorrectionCurvesShader = Scene(EffectNames::kColorCorrectionCurvesSimpleShader);
    curves->colorCorrectionCurvesShader = Scene(EffectNames::kColorCorrectionCurvesShader);
    curves->colorCorrectionSelectiveShader = Scene(EffectNames::kColorCorrectionSelectiveShader);
    Started(curves);

    // One setup of the effect: redFrom and redTo are the red curve's values at input 0 and 1, and
    // tolerance is in 8-bit steps. Green and blue keep identity curves in every case.
    struct Case
    {
        const char* what;
        float redFrom;
        float redTo;
        float saturation;
        bool selective;
        int tolerance;
    };

    // Each later case changes one thing from the identity, so a failing label points at the
    // curves, the saturation or the selective pass.
    const Case cases[] = {
        {"identity curves keep the image", 0.0f, 1.0f, 1.0f, false, 1},
        {"red inverted", 1.0f, 0.0f, 1.0f, false, 2},
        {"half saturation", 0.0f, 1.0f, 0.5f, false, 2},
        {"red turned blue", 0.0f, 1.0f, 1.0f, true, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        curves->redChannel = LineCurve(c.redFrom, c.redTo);
        curves->greenChannel = LineCurve(0.0f, 1.0f);
        curves->blueChannel = LineCurve(0.0f, 1.0f);
        curves->saturation = c.saturation;
        curves->selectiveCc = c.selective;
        curves->selectiveFromColor = Color(1, 0, 0, 1);
        curves->selectiveToColor = Color(0, 0, 1, 1);
        // The curves are new objects in each round, so this has to follow their assignment: the
        // lookups the shader reads are derived from them.
        curves->UpdateTextures();
        RenderTexture* destination = Target(64, 64);
        curves->OnRenderImage(source, destination);
        ASSERT_TRUE(curves->get_enabled());
        SceneEffectReference::Image drawn = ReadBack(destination);

        // The same tables as the effect's lookups, one of 256 entries per channel. Red is taken
        // from the curve and clamped to what a texture channel can hold; green and blue are
        // identity, so t goes in directly. With red inverted, entry 64 has t = 0.251 and holds
        // 0.749.
        std::array<std::array<float, 256>, 3> lookups{};
        for (int32_t x = 0; x < 256; ++x)
        {
            const float t = float(x) / 255.0f;
            lookups[0][size_t(x)] = std::clamp(curves->redChannel->Evaluate(t), 0.0f, 1.0f);
            lookups[1][size_t(x)] = t;
            lookups[2][size_t(x)] = t;
        }
        SceneEffectReference::Image expected = SceneEffectReference::ColorCurves(image, lookups, c.saturation);
        // The selective pass works on the result of curves and saturation, so the reference
        // applies it second, to expected and not to the source image.
        if (c.selective)
        {
            expected = SceneEffectReference::SelectiveColor(expected, {1, 0, 0, 1}, {0, 0, 1, 1});
        }
        EXPECT_LE(LargestDifference(drawn, expected), c.tolerance);
        if (c.selective)
        {
            EXPECT_NEAR(drawn.At(44, 12)[2], 1.0f, 2.0f / 255.0f) << "the red patch is blue";
            EXPECT_NEAR(drawn.At(44, 12)[0], 0.0f, 2.0f / 255.0f);
        }
    }
}

TEST_F(SceneEffectsOnMesa, TheColourCurvesDepthPassMixesItsTwoSetsByTheDepthTheCameraRendered)
{
    // The near quad on the left, the far one on the right, the sky above row 24; the near curves keep
    // the image, the far ones invert red, and the depth curve is the linear depth itself.
    using SceneDepthTesting::FlatQuad;
    const Color colour(0.8f, 0.5f, 0.2f, 1);
    Vorla::GameObject& camera = NewDepthCamera(1);
    // Both quads have the same colour and differ only in depth, 0.6 and 0.95, so any difference
    // between the halves of the result comes from the depth mix.
    AddQuads({FlatQuad(0, 0, 16, 24, 0.6f, colour), FlatQuad(16, 0, 32, 24, 0.95f, colour)});
    auto* curves = AddScript<ColorCorrectionCurves>(camera);
    curves->simpleColorCorrectionCurvesShader = Scene(EffectNames::kColorCorrectionCurvesSimpleShader);
    curves->colorCorrectionCurvesShader = Scene(EffectNames::kColorCorrectionCurvesShader);
    curves->colorCorrectionSelectiveShader = Scene(EffectNames::kColorCorrectionSelectiveShader);
    curves->mode = ColorCorrectionCurves::Advanced;
    curves->useDepthCorrection = true;
    curves->redChannel = LineCurve(0.0f, 1.0f);
    curves->greenChannel = LineCurve(0.0f, 1.0f);
    curves->blueChannel = LineCurve(0.0f, 1.0f);
    curves->depthRedChannel = LineCurve(1.0f, 0.0f);
    curves->depthGreenChannel = LineCurve(0.0f, 1.0f);
    curves->depthBlueChannel = LineCurve(0.0f, 1.0f);
    curves->zCurve = LineCurve(0.0f, 1.0f);
    // The effect sits on the camera object, so rendering the camera runs it. The same render fills
    // Rendered() with the frame and depth the reference uses, which is why expected is worked out
    // afterwards.
    const SceneEffectReference::Image drawn = RenderDepthCamera();
    ASSERT_TRUE(curves->get_enabled());

    std::array<std::array<float, 256>, 3> near{};
    std::array<std::array<float, 256>, 3> far{};
    std::array<float, 256> z{};
    for (size_t x = 0; x < 256; ++x)
    {
        const float t = float(x) / 255.0f;
        for (size_t i = 0; i < 3; ++i)
        {
            near[i][x] = t;
            // In the far set red runs backwards, matching depthRedChannel, while green and blue
            // equal the near set and cannot be changed by the mix.
            far[i][x] = i == 0 ? 1.0f - t : t;
        }
        z[x] = t;
    }
    const SceneEffectReference::Image expected =
        SceneEffectReference::DepthColorCurves(Rendered().frame, Rendered().depth, near, far, z, curves->saturation);
    EXPECT_LE(LargestDifference(drawn, expected), 2);
    // The near set keeps red at 0.8 and the far set turns it into 0.2, mixed by depth: 0.8 - 0.6 *
    // 0.6 = 0.44 for the near quad, and 0.8 - 0.6 * 0.95 = 0.23 for the far one below. Green is
    // identity in both sets and stays 0.5.
    EXPECT_NEAR(drawn.At(8, 8)[0], 0.8f + (0.2f - 0.8f) * 0.6f, 2.0f / 255.0f) << "the near quad's red";
    EXPECT_NEAR(drawn.At(24, 8)[0], 0.8f + (0.2f - 0.8f) * 0.95f, 2.0f / 255.0f) << "the far quad's";
    EXPECT_NEAR(drawn.At(8, 8)[1], 0.5f, 2.0f / 255.0f) << "green keeps";
}

TEST_F(SceneEffectsOnMesa, TheFastBloomAndTheFisheyeMatchTheirReferences)
{
    // A bright square in 32 x 32 for the bloom, a checker of 4-pixel cells for the fisheye.
    const auto square = [](int32_t x, int32_t y)
    {
        return x >= 12 && x < 20 && y >= 12 && y < 20 ? Color(1, 0.9f, 0.8f, 1) : Color(0.1f, 0.2f, 0.3f, 1);
    };
    const auto checker = [](int32_t x, int32_t y)
    {
        return (x / 4 + y / 4) % 2 == 0 ? White() : Color(0.2f, 0.1f, 0.4f, 1);
    };
    // Each read back before the next is painted: a read-back follows the last target drawn into.
    RenderTexture* bright = Painted(32, 32, square);
    SceneEffectReference::Image brightImage = ReadBack(bright);

    auto* bloom = OnNewObject<FastBloom>("Bloom");
    bloom->fastBloomShader = Scene(EffectNames::kFastBloomShader);
    // The two pairs cover both resolutions and both a single and a repeated blur. The reference
    // takes the resolution as a divisor, 4 for Low and 2 for High.
    for (const auto& [resolution, iterations] : {std::pair{FastBloom::Low, 1}, std::pair{FastBloom::High, 2}})
    {
        SCOPED_TRACE(iterations);
        bloom->resolution = resolution;
        bloom->blurIterations = iterations;
        RenderTexture* destination = Target(32, 32);
        bloom->OnRenderImage(bright, destination);
        ASSERT_TRUE(bloom->get_enabled());
        SceneEffectReference::Image drawn = ReadBack(destination);
        SceneEffectReference::Image expected =
            SceneEffectReference::FastBloom(brightImage, bloom->threshhold, bloom->intensity, bloom->blurSize,
                                            iterations, resolution == FastBloom::Low ? 4 : 2);
        EXPECT_LE(LargestDifference(drawn, expected), 3) << "within 3/255 at the end of the chain";
        // Pixel (10, 16) is two pixels left of the square, on the dark background. It must rise by
        // more than 4 steps, which is beyond the tolerance of 3, so an unchanged image cannot
        // pass.
        EXPECT_GT(drawn.At(10, 16)[0], brightImage.At(10, 16)[0] + 4.0f / 255.0f) << "the glow spills out";
    }

    RenderTexture* cells = Painted(32, 32, checker);
    SceneEffectReference::Image cellImage = ReadBack(cells);
    auto* fisheye = OnNewObject<Fisheye>("Fisheye");
    fisheye->fishEyeShader = Scene(EffectNames::kFisheyeShader);
    fisheye->strengthX = 0.3f;
    fisheye->strengthY = 0.2f;
    RenderTexture* destination = Target(32, 32);
    fisheye->OnRenderImage(cells, destination);
    ASSERT_TRUE(fisheye->get_enabled());
    SceneEffectReference::Image drawn = ReadBack(destination);
    // The effect's strength vector: scaled by 80/512, x also by the aspect (1 here).
    const float k = 80.0f / 512.0f;
    // The reference expects the scaled strengths: 0.3 * 80 / 512 = 0.046875 across and 0.2 * 80 /
    // 512 = 0.03125 up. Passing the raw fields would bend it far more than the effect does.
    SceneEffectReference::Image expected =
        SceneEffectReference::Fisheye(cellImage, fisheye->strengthX * k, fisheye->strengthY * k);
    EXPECT_LE(LargestDifference(drawn, expected), 2) << "within 2/255 after one pass";
    // Guards the comparison above: if neither the effect nor the reference bent anything, they
    // would agree without proving a thing.
    EXPECT_GT(LargestDifference(drawn, cellImage), 20) << "the cells are bent";
}

TEST_F(SceneEffectsOnMesa, TheFogDarkensWhereTheLightMaskIsDarkAndTheHeatRipplesOnlyUnderItsMask)
{
    const auto grey = [](int32_t, int32_t)
    {
        return Color(0.5f, 0.5f, 0.5f, 1);
    };
    // The light mask is lit on the left half only.
    RenderTexture* lightMask = Painted(32, 32, [](int32_t x, int32_t) { return x < 16 ? White() : Black(); });
    VorlaEngine::Shader::SetGlobalTexture(Managed::NewString("_MaskLightFog"), lightMask);
    auto* fog = OnNewObject<FSFX_FogScreen>("Fog");
    UseScenePassShader(*fog, EffectNames::kFogScreenShader);
    // The fog draws with its Materials, so the helper must have left exactly one there; the
    // assertion stops the test before a draw that could say nothing about the shader.
    ASSERT_EQ(fog->Materials->Length(), 1);
    RenderTexture* destination = Target(32, 32);
    fog->OnRenderImage(Painted(32, 32, grey), destination);
    SceneEffectReference::Image fogged = ReadBack(destination);
    // The shader's default fog: (0.02, 0.02, 0.05) at 0.85.
    EXPECT_NEAR(fogged.At(4, 16)[0], 0.5f, 1.5f / 255.0f) << "lit";
    // Where the mask is black the fog covers 85 percent: red goes from 0.5 to 0.092 and, in the
    // next check, blue to 0.1175. Columns 4 and 28 are both 12 pixels from the mask's border, out
    // of reach of any filtering across it.
    EXPECT_NEAR(fogged.At(28, 16)[0], 0.5f + (0.02f - 0.5f) * 0.85f, 2.0f / 255.0f) << "dark";
    EXPECT_NEAR(fogged.At(28, 16)[2], 0.5f + (0.05f - 0.5f) * 0.85f, 2.0f / 255.0f) << "dark";
    VorlaEngine::Shader::SetGlobalTexture(Managed::NewString("_MaskLightFog"), nullptr);

    auto* heat = OnNewObject<FSFX_HeatDistortion>("Heat");
    UseScenePassShader(*heat, EffectNames::kHeatDistortionShader);
    const auto stripes = [](int32_t x, int32_t y)
    {
        // Neighbours along either axis are opposite, so a shift of a single pixel across or up
        // swaps black and white and the ripple shows as a large difference.
        return (x + y) % 2 == 0 ? White() : Black();
    };
    for (const bool hot : {false, true})
    {
        SCOPED_TRACE(hot);
        RenderTexture* heatMask = Painted(32, 32, [&](int32_t, int32_t) { return hot ? White() : Black(); });
        VorlaEngine::Shader::SetGlobalTexture(Managed::NewString("_MaskHeat"), heatMask);
        RenderTexture* source = Painted(32, 32, stripes);
        // Read before the destination is drawn, both because a read-back follows the last target
        // drawn into and because it is the baseline for both outcomes.
        SceneEffectReference::Image before = ReadBack(source);
        destination = Target(32, 32);
        heat->OnRenderImage(source, destination);
        SceneEffectReference::Image after = ReadBack(destination);
        if (hot)
        {
            EXPECT_GT(LargestDifference(after, before), 40) << "the image ripples";
        }
        else
        {
            // Exactly zero, not merely close: with a black mask every sample has to land on its
            // own texel centre, since any offset would mix black and white here.
            EXPECT_EQ(LargestDifference(after, before), 0) << "no heat, no ripple";
        }
    }
    VorlaEngine::Shader::SetGlobalTexture(Managed::NewString("_MaskHeat"), nullptr);
}

// One white pixel is a sixteenth at quarter size and a quarter of that after a cone: still a few
// 1/255 steps, enough to see each pass land where its texel offsets put it. A second cone leaves
// under one step, so the check stops at one.
TEST_F(SceneEffectsOnMesa, TheConeBlurSpreadsASingleWhitePixelAsItsReferenceDoes)
{
    const auto onePixel = [](int32_t x, int32_t y)
    {
        // Pixel (13, 9) falls into quarter-size texel (3, 2), which covers x 12 to 15 and y 8 to
        // 11.
        return x == 13 && y == 9 ? White() : Black();
    };
    auto* blur = OnNewObject<BlurEffect>("Blur");
    blur->blurShader = Scene(EffectNames::kFourTapBlurShader);
    Started(blur);
    for (const int32_t iterations : {0, 1})
    {
        SCOPED_TRACE(iterations);
        // Changed after Start, so the one effect object serves both rounds. With 0 iterations only
        // the trip down to quarter size and back is left, which separates an error there from one
        // in the cone pass.
        blur->iterations = iterations;
        RenderTexture* source = Painted(32, 32, onePixel);
        SceneEffectReference::Image image = ReadBack(source);
        RenderTexture* destination = Target(32, 32);
        blur->OnRenderImage(source, destination);
        SceneEffectReference::Image drawn = ReadBack(destination);
        std::vector<float> offsets;
        for (int32_t i = 0; i < iterations; ++i)
        {
            // The offsets come from the effect itself, so the comparison tests how the shader
            // applies them in texels and not the values they have. For 0 iterations the list stays
            // empty.
            offsets.push_back(blur->ConeOffset(i));
        }
        SceneEffectReference::Image expected = SceneEffectReference::ConeBlur(image, offsets);
        EXPECT_LE(LargestDifference(drawn, expected), 3) << "within 3/255 at the end of the chain";
        float brightest = 0.0f;
        for (const SceneEffectReference::Rgba& pixel : expected.pixels)
        {
            brightest = std::max(brightest, pixel[0]);
        }
        // A faint reference would let a black result pass the tolerance of 3. One sixteenth of
        // white is about 16 steps and a quarter of that about 4, so the limit holds in both
        // rounds. Red alone suffices because the pixel is white.
        EXPECT_GE(brightest, 3.0f / 255.0f) << "the reference keeps the pixel visible";
        EXPECT_GT(drawn.At(13, 9)[0], 0.0f) << "the pixel's own place";
    }
}

TEST_F(SceneEffectsOnMesa, ObscuranceMatchesItsReferenceDarkeningTheFarPlaneBesideANearQuadOnly)
{
    // An orthographic view two units high over 32 x 32, depth from 0.01 to 2: a quad of 8 x 8 pixels
    // at depth 0.5 (view z about -1.0) in front of a plane at 0.6 (about -1.2), the sky above row 28.
    Vorla::GameObject& object = CreateGameObjectWithComponents("Obscurance", "Transform", "Camera", nullptr);
    auto* ao = AddScript<AmbientObscurance>(object);
    auto& camera = dynamic_cast<::Camera&>(*NativeOf(ao->GetComponent<VorlaEngine::Camera>()));
    camera.SetOrthographic(true);
    // The orthographic size is half the view's height, so 32 pixels cover two units and one pixel
    // is 0.0625. The quad's 8 pixels are half a unit wide.
    camera.SetOrthographicSize(1.0f);
    camera.SetAspect(1.0f);
    camera.SetNear(0.01f);
    camera.SetFar(2.0f);
    ao->aoShader = Scene(EffectNames::kAmbientObscuranceShader);
    ao->rand = MakeOcclusionNoiseTexture();
    ao->radius = 0.5f;
    ao->intensity = 1.0f;
    VorlaEngine::Texture2D* depth = NewTexture(32, 32, "Depth");
    for (int32_t y = 0; y < 32; ++y)
    {
        for (int32_t x = 0; x < 32; ++x)
        {
            // The sky is tested first, then the quad, and the rest is the plane. Stored depth is
            // linear in an orthographic view: 0.01 + 0.5 * 1.99 is about 1.0 and 0.01 + 0.6 * 1.99
            // about 1.2, a gap of 0.2 that is well within the radius of 0.5.
            const float d = y >= 28 ? 1.0f : x >= 12 && x < 20 && y >= 12 && y < 20 ? 0.5f : 0.6f;
            depth->SetPixel(x, y, Color(d, d, d, 1));
        }
    }
    depth->Apply();
    // Without point sampling the steps at the quad's edges would turn into slopes of in-between
    // depths, which neither the scene nor the reference's reading of the stored texels has.
    depth->set_filterMode(VorlaEngine::FilterMode::Point);
    VorlaEngine::Shader::SetGlobalTexture(Managed::NewString("_CameraDepthTexture"), depth);
    Started(ao);

    // The reference reads the stored depths and directions. The depth steps lie on the 2 x 2 blocks'
    // borders, so every block's derivative normal faces the camera. The depth texture has mip levels:
    // the scattered taps must still read the first.
    const auto stored = [](VorlaEngine::Texture2D* texture)
    {
        // Copies what the texture holds, read back texel by texel, so the reference starts from
        // the same stored values as the shader and not from the floats they were made of.
        SceneEffectReference::Image image(texture->get_width(), texture->get_height());
        for (int32_t y = 0; y < image.height; ++y)
        {
            for (int32_t x = 0; x < image.width; ++x)
            {
                const Color c = texture->GetPixel(x, y);
                image.At(x, y) = {c.r, c.g, c.b, c.a};
            }
        }
        return image;
    };
    const SceneEffectReference::Image depthImage = stored(depth);
    const SceneEffectReference::Image directions = stored(ao->rand);
    const VorlaEngine::Matrix4x4 inverse =
        VorlaEngine::Matrix4x4::Inverse(ao->GetComponent<VorlaEngine::Camera>()->get_projectionMatrix());
    SceneEffectReference::ObscuranceSettings settings;
    for (int32_t i = 0; i < 16; ++i)
    {
        // Copied by flat index, so the elements keep the order Matrix4x4 gives them, and the
        // reference has to read them in that same order.
        settings.projectionInverse[size_t(i)] = inverse[i];
    }
    // Taken from the effect, so a changed radius, intensity or default filter distance moves the
    // reference with it.
    settings.radius = ao->radius;
    settings.intensity = ao->intensity;
    settings.blurFilterDistance = ao->blurFilterDistance;

    // Plain, then blurred, then blurred at reduced size: each setup adds one stage to the one
    // before, so the first to fail tells where the error starts.
    for (const auto& [downsample, blur] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 1}})
    {
        SCOPED_TRACE(testing::Message() << downsample << " " << blur);
        ao->downsample = downsample;
        ao->blurIterations = blur;
        RenderTexture* source = Painted(32, 32, [](int32_t, int32_t) { return Color(0.8f, 0.8f, 0.8f, 1); });
        const SceneEffectReference::Image image = ReadBack(source);
        RenderTexture* destination = Target(32, 32);
        ao->OnRenderImage(source, destination);
        ASSERT_TRUE(ao->get_enabled());
        SceneEffectReference::Image shaded = ReadBack(destination);
        settings.downsample = downsample;
        settings.blurIterations = blur;
        const SceneEffectReference::Image expected =
            SceneEffectReference::AmbientObscurance(image, depthImage, directions, settings);
        // The plain setup has fewer passes, and so less accumulated 8-bit rounding; the others get
        // one step more.
        EXPECT_LE(LargestDifference(shaded, expected), downsample == 0 && blur == 0 ? 2 : 3);
        EXPECT_NEAR(shaded.At(16, 30)[0], 0.8f, 2.0f / 255.0f) << "the sky";
        // Pixel (2, 2) is about 9.5 pixels, or 0.59 units, from the quad's side, outside the
        // radius of 0.5, so it must keep its 0.8.
        EXPECT_NEAR(shaded.At(2, 2)[0], 0.8f, 2.0f / 255.0f) << "the far plane away from the quad";
        EXPECT_NEAR(shaded.At(16, 16)[0], 0.8f, 3.0f / 255.0f) << "the quad's face, nothing in front of it";
        // Columns 12 to 19 are the quad, so 21 is on the plane 1.5 pixels, about 0.09 units, from
        // its side; row 10 in the next check is as far below it. A drop of 0.05 is over 12 steps,
        // far more than the tolerance.
        EXPECT_LT(shaded.At(21, 16)[0], 0.8f - 0.05f) << "the far plane beside the quad";
        EXPECT_LT(shaded.At(16, 10)[0], 0.8f - 0.05f) << "below it too";
    }
    VorlaEngine::Shader::SetGlobalTexture(Managed::NewString("_CameraDepthTexture"), nullptr);
}

// The camera's own image is the first source of its effects whether or not the caller asks the
// camera to select its render target, onto its own target or the screen.
TEST_F(SceneEffectsOnMesa, AStandaloneRenderHandsTheCamerasImageToItsEffectsWhateverItsFlags)
{
    using SceneDepthTesting::FlatQuad;
    for (bool ownTarget : {true, false})
    {
        for (int32_t depthMode : {0, 1})
        {
            Vorla::GameObject& cameraObject = NewDepthCamera(depthMode);
            // The quad is added in the first round alone and stays for the other three; each round
            // replaces just the camera.
            if (ownTarget && depthMode == 0)
            {
                AddQuads({FlatQuad(8, 8, 24, 24, 0.5f, Color(1, 0, 0, 1))});
            }
            // Kept so that the camera can get its own target back before it is destroyed; the
            // screen rounds detach it below.
            RenderTexture* target = DepthCamera()->get_targetTexture();
            if (!ownTarget)
            {
                DepthCamera()->set_targetTexture(nullptr);
            }
            for (uint32_t flags : {uint32_t(kRenderFlagSetRenderTarget), 0u})
            {
                SCOPED_TRACE(testing::Message() << (ownTarget ? "own target" : "screen") << ", depth mode " << depthMode
                                                << ", flags " << flags);
                if (ownTarget)
                {
                    // With its own target the camera's final picture can be read as well: (16, 16)
                    // is inside the quad, which covers 8 to 23, and (2, 2) is outside it.
                    const SceneEffectReference::Image shown = RenderDepthCamera(flags);
                    EXPECT_NEAR(shown.At(16, 16)[0], 1.0f, 1.0f / 255.0f) << "the quad on the camera's target";
                    EXPECT_NEAR(shown.At(2, 2)[0], 0.0f, 1.0f / 255.0f);
                }
                else
                {
                    auto& camera = dynamic_cast<::Camera&>(*NativeOf(DepthCamera()));
                    // Onto the screen there is no target to read back, so this branch just
                    // renders, and the checks below judge the image the effect was given.
                    CaptureReports([&] { camera.StandaloneRender(flags, nullptr, ""); });
                }
                const SceneEffectReference::Image& source = Rendered().frame;
                // An empty frame means the effect was not run. The check is fatal because the
                // centre below would otherwise be read from an image with no pixels.
                ASSERT_GT(source.width, 0) << "the effect ran";
                // The source has the size of either the target or the screen, so the centre is
                // derived from it; the quad lies in the middle of the view in both.
                const int32_t cx = source.width / 2;
                const int32_t cy = source.height / 2;
                EXPECT_NEAR(source.At(cx, cy)[0], 1.0f, 1.0f / 255.0f) << "the quad in the effect's source";
                EXPECT_NEAR(source.At(cx, cy)[1], 0.0f, 1.0f / 255.0f);
            }
            if (!ownTarget)
            {
                DepthCamera()->set_targetTexture(target);
            }
            // Destroyed at once and not at the end of a frame, so the next round's camera does not
            // share the scene with this one.
            VorlaEngine::Object::DestroyImmediate(ScriptOf<VorlaEngine::GameObject>(&cameraObject));
        }
    }
}

TEST_F(SceneEffectsOnMesa, ObscuranceMatchesItsReferenceOverTheDepthTheCameraRendered)
{
    // The depth camera's view of a quad of 8 x 8 pixels just before a plane, the sky above row 28.
    using SceneDepthTesting::FlatQuad;
    const Color grey(0.8f, 0.8f, 0.8f, 1);
    Vorla::GameObject& camera = NewDepthCamera(1);
    // Depths 0.65 and 0.6 put the small quad just in front of the plane. Nothing is drawn from row
    // 28 up, which leaves the sky.
    AddQuads({FlatQuad(0, 0, 32, 28, 0.65f, grey), FlatQuad(12, 12, 20, 20, 0.6f, grey)});
    auto* ao = AddScript<AmbientObscurance>(camera);
    ao->aoShader = Scene(EffectNames::kAmbientObscuranceShader);
    ao->rand = MakeOcclusionNoiseTexture();
    ao->radius = 3.0f;
    ao->intensity = 1.0f;

    SceneEffectReference::Image directions(ao->rand->get_width(), ao->rand->get_height());
    for (int32_t y = 0; y < directions.height; ++y)
    {
        for (int32_t x = 0; x < directions.width; ++x)
        {
            const Color c = ao->rand->GetPixel(x, y);
            directions.At(x, y) = {c.r, c.g, c.b, c.a};
        }
    }
    // The projection comes from the depth camera itself, so the reference rebuilds positions with
    // the same matrix the depth was rendered through.
    const VorlaEngine::Matrix4x4 inverse = VorlaEngine::Matrix4x4::Inverse(DepthCamera()->get_projectionMatrix());
    SceneEffectReference::ObscuranceSettings settings;
    for (int32_t i = 0; i < 16; ++i)
    {
        settings.projectionInverse[size_t(i)] = inverse[i];
    }
    settings.radius = ao->radius;
    settings.intensity = ao->intensity;
    settings.blurFilterDistance = ao->blurFilterDistance;
    for (const auto& [downsample, blur] : {std::pair{0, 0}, std::pair{1, 1}})
    {
        SCOPED_TRACE(testing::Message() << downsample << " " << blur);
        ao->downsample = downsample;
        ao->blurIterations = blur;
        // Every call renders afresh and refills Rendered(), so the reference below must be worked
        // out after it, inside the loop.
        const SceneEffectReference::Image shaded = RenderDepthCamera();
        ASSERT_TRUE(ao->get_enabled());
        settings.downsample = downsample;
        settings.blurIterations = blur;
        const SceneEffectReference::Image expected =
            SceneEffectReference::AmbientObscurance(Rendered().frame, Rendered().depth, directions, settings);
        EXPECT_LE(LargestDifference(shaded, expected), downsample == 0 && blur == 0 ? 2 : 3);
        EXPECT_NEAR(shaded.At(2, 2)[0], 0.8f, 2.0f / 255.0f) << "the plane away from the quad";
        EXPECT_NEAR(shaded.At(16, 16)[0], 0.8f, 3.0f / 255.0f) << "the quad's face, nothing in front of it";
        // The quad covers columns 12 to 19, so 20 and 11 are the first plane pixels on either
        // side. Testing both shows that the darkening is not shifted to one side.
        EXPECT_LT(shaded.At(20, 16)[0], 0.8f - 0.05f) << "the plane right of the quad";
        EXPECT_LT(shaded.At(11, 16)[0], 0.8f - 0.05f) << "and left of it";
    }
}

TEST_F(SceneEffectsOnMesa, ConsoleFxaaAndDlaaSoftenADiagonalEdgeAsTheirReferencesDo)
{
    auto* aa = OnNewObject<AntialiasingAsPostEffect>("Antialiasing");
    aa->ssaaShader = Scene(EffectNames::kSSAAShader);
    aa->dlaaShader = Scene(EffectNames::kDLAAShader);
    aa->shaderFXAAIII = Scene(EffectNames::kFXAAIIIConsoleShader);
    // A hard diagonal edge in 16 x 16: white above y = x, dark blue below.
    const auto edge = [](int32_t x, int32_t y)
    {
        // The comparison is strict, so the pixels on y = x belong to the dark side.
        return y > x ? White() : Color(0.1f, 0.1f, 0.3f, 1);
    };

    struct Case
    {
        const char* what;
        int32_t mode;
        bool sharp;
    };

    const Case cases[] = {
        {"console FXAA", AntialiasingAsPostEffect::FXAA3Console, false},
        {"DLAA", AntialiasingAsPostEffect::DLAA, false},
        {"sharp DLAA", AntialiasingAsPostEffect::DLAA, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        aa->mode = c.mode;
        aa->dlaaSharp = c.sharp;
        RenderTexture* source = Painted(16, 16, edge);
        SceneEffectReference::Image image = ReadBack(source);
        RenderTexture* destination = Target(16, 16);
        aa->OnRenderImage(source, destination);
        ASSERT_TRUE(aa->get_enabled());
        SceneEffectReference::Image drawn = ReadBack(destination);
        // The two filters have separate references: DLAA takes the sharp switch, while console
        // FXAA takes the thresholds and sharpness from the effect's own fields, so changed
        // defaults carry over.
        SceneEffectReference::Image expected =
            c.mode == AntialiasingAsPostEffect::DLAA
                ? SceneEffectReference::Dlaa(image, c.sharp)
                : SceneEffectReference::EdgeFilterPass(image, aa->edgeThresholdMin, aa->edgeThreshold,
                                                       aa->edgeSharpness);
        EXPECT_LE(LargestDifference(drawn, expected), c.mode == AntialiasingAsPostEffect::DLAA ? 3 : 2);
        EXPECT_GT(LargestDifference(drawn, image), 20) << "the edge is softened";
        // Pixel (2, 13) is 11 rows above the diagonal, in plain white. It must come through
        // exactly, which shows that the filter touches the edge and does not soften everything.
        EXPECT_EQ(drawn.At(2, 13)[0], 1.0f) << "far from the edge";
    }
}

TEST_F(SceneEffectsOnMesa, AnEffectWhoseCheckFailedCopiesTheImageExactly)
{
    std::string text = FindSceneShaderText(EffectNames::kSeparableBlurShader);
    // Searching from one character past the first match finds the second pass. The cut then runs
    // up to the closing brace before Fallback, so the text stays balanced and still parses, now
    // with one pass. It relies on the exact spacing in the shader text: with no second pass found,
    // erase throws.
    const size_t second = text.find("    Pass {", text.find("    Pass {") + 1);
    text.erase(second, text.rfind("}\nFallback") - second);
    auto* shader = static_cast<::Shader*>(CreateObjectByClassID(::Shader::kClassID, 0, kMemShader));
    // Compiling the shortened text may log messages; they are captured so that they do not count
    // against the test.
    CaptureReports([&] { shader->SetScript(EngineString(text.c_str())); });
    auto* blur = OnNewObject<Blur>("Blur");
    blur->blurShader = ScriptOf<VorlaEngine::Shader>(shader);
    // Neighbouring pixels differ in red along x and in green along y, so a copy that was shifted
    // or filtered would not come out identical.
    RenderTexture* source = Painted(
        kWidth, kHeight, [](int32_t x, int32_t y) { return Color(float(x % 7) / 6.0f, float(y % 5) / 4.0f, 0.5f, 1); });
    RenderTexture* destination = Target(kWidth, kHeight);
    CaptureReports([&] { blur->OnRenderImage(source, destination); });
    EXPECT_FALSE(blur->get_enabled()) << "a one-pass shader cannot run the blur";
    EXPECT_EQ(Read(destination).Differences(Read(source)), 0);
}

TEST_F(SceneEffectsOnMesa, AScreenshotDecodesToTheRenderedPixels)
{
    const std::filesystem::path root = Managed::ToUtf8(VorlaEngine::Application::get_persistentDataPath());
    // The folder may not exist yet on a fresh machine, and the file could then not be written. The
    // call does nothing if it is already there.
    std::filesystem::create_directories(root);
    Vorla::GameObject& object = CreateGameObjectWithComponents("Shots", "Transform", "Camera", nullptr);
    auto* shots = AddScript<Screenshotter>(object);
    // Red on the left half, blue on the right.
    RenderTexture* source = Painted(
        kWidth, kHeight, [](int32_t x, int32_t) { return x < kWidth / 2 ? Color(1, 0, 0, 1) : Color(0, 0, 1, 1); });
    const std::filesystem::path file = root / "shot.png";
    // This only places the request, with the file and a width of 128; the picture is taken from
    // the source passed to the next OnRenderImage, so the order of the two calls matters.
    shots->TakeScreenshot(Managed::NewString(file.string()), 128);
    CaptureReports([&] { shots->OnRenderImage(source, nullptr); });
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that was not written opens as a failed stream and yields no bytes, so this also
    // catches a screenshot that did not happen.
    ASSERT_FALSE(bytes.empty());
    auto* data = reinterpret_cast<Managed::ArrayOf<uint8_t>*>(
        Managed::NewArray(Managed::ClassOf<uint8_t>(), int32_t(bytes.size())));
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(data->Elements()));
    // The starting size of 2 x 2 does not matter: LoadImage replaces it with the size of the
    // decoded picture, which the next checks confirm.
    VorlaEngine::Texture2D* decoded = NewTexture(2, 2, "Decoded");
    ASSERT_TRUE(decoded->LoadImage(data));
    ASSERT_EQ(decoded->get_width(), 128);
    ASSERT_EQ(decoded->get_height(), 72) << "128 wide at the screen's aspect";
    // Columns 10 and 117 mirror each other in a width of 128, both far from the border between the
    // colours at 64, so scaling cannot have blended them.
    const VorlaEngine::Color left = decoded->GetPixel(10, 36);
    const VorlaEngine::Color right = decoded->GetPixel(117, 36);
    EXPECT_NEAR(left.r, 1.0f, 0.01f);
    EXPECT_NEAR(left.b, 0.0f, 0.01f);
    EXPECT_NEAR(right.r, 0.0f, 0.01f);
    EXPECT_NEAR(right.b, 1.0f, 0.01f);
}

TEST_F(SceneEffectsOnMesa, EveryPostEffectShaderDrawsAndAntialiasingSoftensOnlyTheEdge)
{
    auto* aa = OnNewObject<AntialiasingAsPostEffect>("Antialiasing");
    aa->ssaaShader = Scene(EffectNames::kSSAAShader);
    aa->dlaaShader = Scene(EffectNames::kDLAAShader);
    aa->nfaaShader = Scene(EffectNames::kNFAAShader);
    aa->shaderFXAAPreset2 = Scene(EffectNames::kFXAAPresetAShader);
    aa->shaderFXAAPreset3 = Scene(EffectNames::kFXAAPresetBShader);
    aa->shaderFXAAII = Scene(EffectNames::kFXAAIIShader);
    aa->shaderFXAAIII = Scene(EffectNames::kFXAAIIIConsoleShader);
    // A hard diagonal edge: white above the line y = x - 56, black below.
    RenderTexture* source =
        Painted(kWidth, kHeight, [](int32_t x, int32_t y) { return y > x - 56 ? White() : Black(); });
    const Image original = Read(source);
    // Steps through the modes by number, so the values from FXAA2 to DLAA must stay consecutive,
    // and a mode added between them is drawn here too.
    for (int32_t mode = AntialiasingAsPostEffect::FXAA2; mode <= AntialiasingAsPostEffect::DLAA; ++mode)
    {
        SCOPED_TRACE(mode);
        aa->mode = mode;
        RenderTexture* destination = Target(kWidth, kHeight);
        CaptureReports([&] { aa->OnRenderImage(source, destination); });
        ASSERT_TRUE(aa->get_enabled());
        const Image smoothed = Read(destination);
        // At (20, 120) the line is at y = -36, far below the pixel, and at (200, 10) it is at y =
        // 144, far above it. Both must stay pure in every mode.
        EXPECT_EQ(smoothed.Brightness(20, 120), 765) << "far above the edge";
        EXPECT_EQ(smoothed.Brightness(200, 10), 0) << "far below the edge";
        // The other modes only have to draw and leave the flat areas alone; a visible change at
        // the edge is demanded of these two.
        if (mode == AntialiasingAsPostEffect::FXAA3Console || mode == AntialiasingAsPostEffect::DLAA)
        {
            EXPECT_GT(smoothed.Differences(original), 0) << "the edge is softened";
        }
    }

    auto* bloom = OnNewObject<FastBloom>("Bloom");
    bloom->fastBloomShader = Scene(EffectNames::kFastBloomShader);
    auto* fisheye = OnNewObject<Fisheye>("Fisheye");
    fisheye->fishEyeShader = Scene(EffectNames::kFisheyeShader);
    RenderTexture* destination = Target(kWidth, kHeight);
    bloom->OnRenderImage(source, destination);
    // At x = 120 the line is at y = 64, so row 60 is black in the source, four rows below it.
    // Checking that first makes sure the light found afterwards comes from the bloom.
    ASSERT_EQ(original.Brightness(120, 60), 0);
    EXPECT_GT(Read(destination).Brightness(120, 60), 0) << "the bloom spills over the edge";
    // Reuses the bloom's destination, whose pixels have already been read. Its source is again the
    // unfiltered edge, so the two effects do not build on each other.
    fisheye->OnRenderImage(source, destination);
    EXPECT_GT(Read(destination).Differences(original), 0) << "the fisheye bends the edge";
    EXPECT_TRUE(bloom->get_enabled());
    EXPECT_TRUE(fisheye->get_enabled());
}
} // namespace
