// The scene generation's camera image effects on the recording device: their support checks, the
// passes, sizes and taps they draw with (seen through the effects' draw watcher), the values they
// clamp and hand to their shaders, and the shaders' check against the property names.
#include "Game/Scene/Effects/BlurEffect.h"
#include "Game/Scene/Effects/ColorEffects.h"
#include "Game/Scene/Effects/ContrastStretchEffect.h"
#include "Game/Scene/Effects/EffectDraws.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectTextures.h"
#include "Game/Scene/Effects/GlowEffect.h"
#include "Game/Scene/Effects/MotionBlur.h"
#include "Game/Scene/Effects/NoiseEffect.h"
#include "Game/Scene/Effects/PostEffectsBase.h"
#include "Game/Scene/Effects/SSAOEffect.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/Scene/tests/EffectSceneFixture.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Scripting/Bindings/GraphicsCapsSource.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Textures/Texture.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace SceneEffectTesting;
using VorlaEngine::RenderTexture;
using VorlaEngine::Vector2;

// Goes through the whole shader table, so a new entry is covered without changing this test.
TEST_F(SceneImageEffects, EveryCompiledInShaderRunsAndDeclaresWhatItsEffectSets)
{
    for (const SceneShaderText& entry : SceneShaderTexts())
    {
        // The trace adds the shader's name to a failure, which would otherwise not say which round
        // of the loop broke.
        SCOPED_TRACE(entry.name);
        VorlaEngine::Shader* shader = nullptr;
        CaptureReports([&] { shader = MakeSceneShader(entry.name); });
        // This has to be an ASSERT because the next line dereferences the pointer; a null ends the
        // test here, so later entries are not tried.
        ASSERT_NE(shader, nullptr);
        EXPECT_TRUE(shader->get_isSupported());
    }
    // An unknown name gives null and not an empty shader object, which lets callers treat null as
    // "no such shader".
    EXPECT_EQ(MakeSceneShader("Game/Scene/Nothing"), nullptr);
}

// Renames one property throughout a real shader's text, compiles the result and expects the check
// to return that one name. The ramp texture stays declared, so it must not appear in the list.
TEST_F(SceneImageEffects, AShaderThatLacksAPropertyItsEffectSetsIsNamedWithIt)
{
    std::string text = FindSceneShaderText(EffectNames::kGrayscaleShader);
    // Each round searches from the beginning again. The loop ends because the replacement
    // "_RampShift" does not contain "_RampOffset"; a replacement that did would be found for ever.
    for (size_t at = text.find("_RampOffset"); at != std::string::npos; at = text.find("_RampOffset"))
    {
        // 11 is the length of "_RampOffset". It must change together with the name, or the cut
        // would leave letters behind or eat into the text that follows.
        text.replace(at, 11, "_RampShift");
    }
    auto* shader = static_cast<::Shader*>(CreateObjectByClassID(::Shader::kClassID, 0, kMemShader));
    CaptureReports([&] { shader->SetScript(EngineString(text.c_str())); });
    // The property lists carry no count and end with a null pointer, so the null must stay last.
    const char* const properties[] = {EffectNames::kRampTex, EffectNames::kRampOffset, nullptr};
    EXPECT_EQ(MissingSceneShaderProperties(*shader, text.c_str(), properties),
              std::vector<std::string>{EffectNames::kRampOffset});
    // The shader object is still the altered grayscale one, while the text passed beside it is the
    // twirl's. The matrix therefore has to be accepted from its declaration in the text, not from
    // the object's property list.
    const char* const matrixOnly[] = {EffectNames::kRotationMatrix, nullptr};
    const char* twirl = FindSceneShaderText(EffectNames::kTwirlShader);
    EXPECT_TRUE(MissingSceneShaderProperties(*shader, twirl, matrixOnly).empty())
        << "a matrix is declared by its program binding alone";
    // The test created this object directly by class ID and deletes it itself. The checks above
    // are EXPECTs, which carry on after a failure, so this line is still reached.
    DeleteObjectNow(shader);
}

// Runs each effect through three starts: everything present, no render-to-texture, and a null
// shader. The first run matters as much as the others, since an effect that was always off would
// pass the two failing ones.
TEST_F(SceneImageEffects, WithoutImageEffectsOrWithAMissingShaderEveryEffectSwitchesOffAtStart)
{
    struct Case
    {
        const char* what;
        // Builds a new effect with the given shader in the slot under test. Effects that need
        // several shaders fill their other slots with working ones, so a null can only be felt in
        // that one slot.
        std::function<VorlaEngine::MonoBehaviour*(VorlaEngine::Shader* shader)> make;
    };

    // Serves the effects whose single shader sits in a field called shader. It returns the pointer
    // with its own type, which then converts to the common MonoBehaviour pointer.
    const auto base = [](auto* effect, VorlaEngine::Shader* shader)
    {
        effect->shader = shader;
        return effect;
    };
    // The makers take auto*, which could not be deduced from a bare nullptr. Calling them through
    // the std::function turns the nullptr into a Shader pointer first, so the null run below
    // compiles.
    const Case cases[] = {
        {"colour correction",
         [&](auto* s)
         {
             return base(OnNewObject<ColorCorrectionEffect>("Fx"), s);
         }},
        {"grayscale",
         [&](auto* s)
         {
             return base(OnNewObject<GrayscaleEffect>("Fx"), s);
         }},
        {"sepia",
         [&](auto* s)
         {
             return base(OnNewObject<SepiaToneEffect>("Fx"), s);
         }},
        {"twirl",
         [&](auto* s)
         {
             return base(OnNewObject<TwirlEffect>("Fx"), s);
         }},
        {"vortex",
         [&](auto* s)
         {
             return base(OnNewObject<VortexEffect>("Fx"), s);
         }},
        {"motion blur",
         [&](auto* s)
         {
             return base(OnNewObject<MotionBlur>("Fx"), s);
         }},
        {"noise",
         [&](auto* s)
         {
             auto* noise = OnNewObject<NoiseEffect>("Fx");
             noise->shaderRGB = s;
             noise->shaderYUV = Scene(EffectNames::kNoiseYUVShader);
             return noise;
         }},
        {"contrast stretch",
         [&](auto* s)
         {
             auto* contrast = OnNewObject<ContrastStretchEffect>("Fx");
             contrast->shaderLum = Scene(EffectNames::kContrastLuminanceShader);
             contrast->shaderReduce = s;
             contrast->shaderAdapt = Scene(EffectNames::kContrastAdaptShader);
             contrast->shaderApply = Scene(EffectNames::kContrastApplyShader);
             return contrast;
         }},
        {"blur",
         [&](auto* s)
         {
             auto* blur = OnNewObject<BlurEffect>("Fx");
             blur->blurShader = s;
             return blur;
         }},
        {"glow",
         [&](auto* s)
         {
             auto* glow = OnNewObject<GlowEffect>("Fx");
             glow->blurShader = Scene(EffectNames::kFourTapBlurShader);
             glow->compositeShader = s;
             glow->downsampleShader = Scene(EffectNames::kGlowDownsampleShader);
             return glow;
         }},
        {"ambient occlusion",
         [&](auto* s)
         {
             auto* ssao = OnNewObject<SSAOEffect>("Fx", true);
             ssao->m_SSAOShader = s;
             return ssao;
         }},
    };
    // The shader each case's effect runs with when it does run.
    const char* const working[] = {EffectNames::kColorCorrectionShader,
                                   EffectNames::kGrayscaleShader,
                                   EffectNames::kSepiaToneShader,
                                   EffectNames::kTwirlShader,
                                   EffectNames::kVortexShader,
                                   EffectNames::kMotionBlurShader,
                                   EffectNames::kNoiseRGBShader,
                                   EffectNames::kContrastReduceShader,
                                   EffectNames::kFourTapBlurShader,
                                   EffectNames::kGlowCompositeShader,
                                   EffectNames::kSSAOShader};
    // The two arrays are paired by index and the loop counts only the cases, so a new case needs
    // its shader at the same position in the working list. For example, index 8 is the blur with
    // the four-tap blur shader.
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].what);
        m_Caps.m_Caps.hasRenderToTexture = true;
        VorlaEngine::MonoBehaviour* effect = cases[i].make(Scene(working[i]));
        // Start is sent by name because the effects are held here only as MonoBehaviour pointers.
        effect->SendMessage(Managed::NewString("Start"), nullptr, VorlaEngine::SendMessageOptions(0));
        EXPECT_TRUE(effect->get_enabled()) << "supported";

        m_Caps.m_Caps.hasRenderToTexture = false;
        // A new effect is made for every run, so the enabled state left by the previous start
        // cannot decide the next result.
        effect = cases[i].make(Scene(working[i]));
        CaptureReports(
            [&] { effect->SendMessage(Managed::NewString("Start"), nullptr, VorlaEngine::SendMessageOptions(0)); });
        EXPECT_FALSE(effect->get_enabled()) << "no image effects on this device";

        // The capability is switched back on first, which leaves the null shader as the only
        // reason for the effect to switch off.
        m_Caps.m_Caps.hasRenderToTexture = true;
        effect = cases[i].make(nullptr);
        CaptureReports(
            [&] { effect->SendMessage(Managed::NewString("Start"), nullptr, VorlaEngine::SendMessageOptions(0)); });
        EXPECT_FALSE(effect->get_enabled()) << "a missing shader";
    }
}

TEST_F(SceneImageEffects, ContrastStretchHalvesToOnePixelAndAdaptsAtTheSamePaceAtAnyFrameRate)
{
    auto* contrast = OnNewObject<ContrastStretchEffect>("Contrast");
    contrast->shaderLum = Scene(EffectNames::kContrastLuminanceShader);
    contrast->shaderReduce = Scene(EffectNames::kContrastReduceShader);
    contrast->shaderAdapt = Scene(EffectNames::kContrastAdaptShader);
    contrast->shaderApply = Scene(EffectNames::kContrastApplyShader);
    contrast->Start();
    ASSERT_TRUE(contrast->get_enabled());
    // The frame is deliberately uneven in its sides: 1000 and 600 reach 1 through different odd
    // sizes, so the rounding shows in both.
    contrast->OnRenderImage(Target(1000, 600), Target(1000, 600));
    std::vector<std::pair<int32_t, int32_t>> sizes;
    for (const EffectDraw& draw : Draws(EffectDraw::kTakeTemporary))
    {
        sizes.emplace_back(draw.destinationWidth, draw.destinationHeight);
    }
    // Each side is halved with the remainder dropped until both are 1: 125 x 75 gives 62 x 37,
    // then 31 x 18, and 3 x 2 ends at 1 x 1. The order of the list is the order in which the
    // temporaries are taken.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{1000, 600}, {500, 300}, {250, 150}, {125, 75}, {62, 37},
                                                               {31, 18},    {15, 9},    {7, 4},     {3, 2},    {1, 1}};
    EXPECT_EQ(sizes, expected);
    // Ten temporaries are taken in the frame but no more than two are held together, so each must
    // be released once the next smaller one has been drawn from it.
    EXPECT_LE(MostTemporariesHeld(), 2);
    const std::vector<EffectDraw> blits = Draws(EffectDraw::kMaterial);
    // Guards the index below: size() is unsigned, so subtracting 2 from a shorter list would wrap
    // round to a huge number.
    ASSERT_GE(blits.size(), 2u);
    EXPECT_EQ(blits[blits.size() - 2].destinationWidth, 1) << "the adaptation writes one of the 1 x 1 textures";
    EXPECT_EQ(blits.back().destinationWidth, 1000) << "then the stretched image";
    // Remembers which 1 x 1 texture received the adapted range. The next frame must read this one
    // and write the other, because a draw cannot use one texture as both its source and its
    // target.
    RenderTexture* first = blits[blits.size() - 2].destination;
    m_Draws.clear();
    contrast->OnRenderImage(Target(8, 8), Target(8, 8));
    const std::vector<EffectDraw> again = Draws(EffectDraw::kMaterial);
    EXPECT_EQ(again[again.size() - 2].source, first) << "the next frame adapts from the range just written";
    EXPECT_NE(again[again.size() - 2].destination, first);

    EXPECT_NEAR(ContrastStretchEffect::AdaptLerp(0.02f, 1.0f / 30.0f), 0.02f, 1e-5f);
    // Half the frame time gives about half the step. Two steps of 0.01 cover 1 - 0.99 * 0.99 =
    // 0.0199, nearly the 0.02 of a single step at 30 frames a second.
    EXPECT_NEAR(ContrastStretchEffect::AdaptLerp(0.02f, 1.0f / 60.0f), 0.0100f, 1e-4f);
    // At 120 frames a second the step would come to about 0.005, so the lower limit of 0.01 takes
    // over; the pace is independent of frame rate only above that limit.
    EXPECT_FLOAT_EQ(ContrastStretchEffect::AdaptLerp(0.02f, 1.0f / 120.0f), 0.01f) << "at least 1 % a frame";
    // A speed above 1 is held at 1, a full jump to the new range, so the adaptation cannot
    // overshoot.
    EXPECT_FLOAT_EQ(ContrastStretchEffect::AdaptLerp(1.5f, 1.0f / 30.0f), 1.0f);
}

TEST_F(SceneImageEffects, NoiseClampsItsSettingsAndPicksTheGrainMaterial)
{
    auto* noise = OnNewObject<NoiseEffect>("Noise");
    noise->shaderRGB = Scene(EffectNames::kNoiseRGBShader);
    noise->shaderYUV = Scene(EffectNames::kNoiseYUVShader);
    noise->Start();
    ASSERT_TRUE(noise->get_enabled());
    EXPECT_EQ(noise->get_material(), noise->m_MaterialRGB) << "monochrome by default";
    noise->monochrome = false;
    EXPECT_EQ(noise->get_material(), noise->m_MaterialYUV) << "colour grain";
    noise->rgbFallback = true;
    EXPECT_EQ(noise->get_material(), noise->m_MaterialRGB) << "the fallback wins over the setting";
    // The fallback has to be cleared again, since the last check of this test expects the colour
    // material to be drawn with.
    noise->rgbFallback = false;

    // Each of the four values lies outside its range, two above and two below. They are written
    // straight to the fields, and the clamping happens in OnRenderImage, which stores the limits
    // back into the same fields.
    noise->scratchFPS = 100.0f;
    noise->grainSize = 0.0f;
    noise->grainIntensityMax = 9.0f;
    noise->scratchJitter = -1.0f;
    // No grain or scratch texture: the frame is still drawn.
    noise->OnRenderImage(Target(64, 32), Target(64, 32));
    EXPECT_FLOAT_EQ(noise->scratchFPS, 30.0f);
    EXPECT_FLOAT_EQ(noise->grainSize, 0.1f);
    EXPECT_FLOAT_EQ(noise->grainIntensityMax, 5.0f);
    EXPECT_FLOAT_EQ(noise->scratchJitter, 0.0f);
    EXPECT_GT(noise->scratchTimeLeft, -1.0f);
    // The upper bound uses the clamped rate of 30, giving 2 / 30 or about 0.067 seconds. The time
    // is checked as a range and not as one exact value.
    EXPECT_LE(noise->scratchTimeLeft, 2.0f / 30.0f);
    ASSERT_EQ(Draws(EffectDraw::kMaterial).size(), 1u);
    EXPECT_EQ(Draws(EffectDraw::kMaterial)[0].material, noise->m_MaterialYUV);
}

TEST_F(SceneImageEffects, BlurDownsamplesToAQuarterAndWidensItsConeTapsPassByPass)
{
    auto* blur = OnNewObject<BlurEffect>("Blur");
    blur->blurShader = Scene(EffectNames::kFourTapBlurShader);
    blur->Start();
    ASSERT_TRUE(blur->get_enabled());
    // Neither side divides by 4, so the sizes below also fix the rounding: 1022 / 4 = 255.5
    // becomes 255, and 766 / 4 = 191.5 becomes 191.
    RenderTexture* destination = Target(1022, 766);
    blur->OnRenderImage(Target(1022, 766), destination);
    const std::vector<EffectDraw> taps = Draws(EffectDraw::kMultiTap);
    // One downsample and three cone passes, all drawn as multi-taps. The copy to the destination
    // is recorded under another kind and counted separately.
    ASSERT_EQ(taps.size(), 4u);
    EXPECT_EQ(taps[0].destinationWidth, 255);
    EXPECT_EQ(taps[0].destinationHeight, 191);
    EXPECT_EQ(taps[0].offsets[0], Vector2(-1.0f, -1.0f)) << "the downsample";
    // The cone offset starts at 0.5 and grows by 0.6 with each pass: 0.5, 1.1, 1.7.
    const float cone[] = {0.5f, 1.1f, 1.7f};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        // Index 0 is the downsample, so cone pass i is found at i + 1.
        const EffectDraw& pass = taps[size_t(i) + 1];
        EXPECT_EQ(pass.sourceWidth, 255);
        EXPECT_NEAR(pass.offsets[0].x, -cone[i], 1e-6f);
        EXPECT_NEAR(pass.offsets[2].y, cone[i], 1e-6f);
    }
    ASSERT_EQ(Draws(EffectDraw::kCopy).size(), 1u);
    EXPECT_EQ(Draws(EffectDraw::kCopy)[0].destination, destination) << "copied back, upscaled";
    EXPECT_LE(MostTemporariesHeld(), 2);

    m_Draws.clear();
    // With no iterations the small image must still be copied out, otherwise the destination would
    // never be written.
    blur->iterations = 0;
    blur->OnRenderImage(Target(64, 64), destination);
    EXPECT_EQ(Draws(EffectDraw::kMultiTap).size(), 1u) << "downsampled once, no cone pass";
    EXPECT_EQ(Draws(EffectDraw::kCopy).size(), 1u);

    VorlaEngine::Material* shared = blur->get_material();
    // The same flags are expected on the materials that PostEffectsBase creates, checked in the
    // last test.
    EXPECT_EQ(NativeOf(shared)->GetHideFlags(), 52u);
    auto* other = OnNewObject<BlurEffect>("Other Blur");
    other->blurShader = blur->blurShader;
    EXPECT_EQ(other->get_material(), shared) << "one material for every blur";
    // Disabling one blur destroys the material that all blurs share, while the first blur is still
    // in use. That is why a blur must fetch it through get_material each time and not keep the
    // pointer.
    other->OnDisable();
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(shared));
    EXPECT_TRUE(VorlaEngine::Object::op_Implicit(blur->get_material())) << "made again on the next use";
}

TEST_F(SceneImageEffects, GlowIntensityBrightensTheBlurAndSetsTheCompositeStrength)
{
    auto* glow = OnNewObject<GlowEffect>("Glow");
    glow->blurShader = Scene(EffectNames::kFourTapBlurShader);
    glow->compositeShader = Scene(EffectNames::kGlowCompositeShader);
    glow->downsampleShader = Scene(EffectNames::kGlowDownsampleShader);
    glow->Start();
    ASSERT_TRUE(glow->get_enabled());

    struct Case
    {
        float intensity;
        float stored;
        float blurAlpha;
        float compositeAlpha;
    };

    // The blur alpha follows 0.25 + (intensity - 1) / 4, with the added part held between 0 and 1.
    // Intensity 3 gives 0.25 + 0.5 = 0.75, 0.5 adds nothing, and 20 is first stored as 10 and then
    // adds the full 1. The composite alpha is the intensity itself, held at 1.
    const Case cases[] = {{3.0f, 3.0f, 0.75f, 1.0f}, {0.5f, 0.5f, 0.25f, 0.5f}, {20.0f, 10.0f, 1.25f, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.intensity);
        glow->glowIntensity = c.intensity;
        // Cleared for each case, because the checks below count from the end of the list and count
        // its multi-taps for one frame only.
        m_Draws.clear();
        RenderTexture* destination = Target(400, 200);
        glow->OnRenderImage(Target(400, 200), destination);
        EXPECT_FLOAT_EQ(glow->glowIntensity, c.stored);
        EXPECT_NEAR(ColorOf(glow->m_BlurMaterial, EffectNames::kColor).a, c.blurAlpha, 1e-6f);
        EXPECT_NEAR(ColorOf(glow->m_CompositeMaterial, EffectNames::kColor).a, c.compositeAlpha, 1e-6f);
        ASSERT_EQ(m_Draws.back().kind, EffectDraw::kReleaseTemporary);
        // The frame ends by releasing the small texture that the composite reads from, so the
        // composite is the entry just before that release.
        const EffectDraw& composite = m_Draws[m_Draws.size() - 2];
        EXPECT_EQ(composite.material, glow->m_CompositeMaterial) << "the glow goes over the copied image";
        EXPECT_EQ(composite.destination, destination);
        // The glow is blurred at a quarter of the frame's width, 400 / 4 = 100, and is stretched
        // to full size only by this draw.
        EXPECT_EQ(composite.sourceWidth, 100);
        EXPECT_EQ(Draws(EffectDraw::kMultiTap).size(), 3u);
    }
    // One value too high and one too low; the rendering call writes the limits back to the fields.
    glow->blurSpread = 3.0f;
    glow->blurIterations = -2;
    glow->OnRenderImage(Target(40, 20), Target(40, 20));
    EXPECT_FLOAT_EQ(glow->blurSpread, 1.0f);
    EXPECT_EQ(glow->blurIterations, 0);
}

TEST_F(SceneImageEffects, MotionBlurKeepsEightPercentOfEachFrameAndRestartsOnANewSize)
{
    auto* motion = OnNewObject<MotionBlur>("Motion");
    motion->shader = Scene(EffectNames::kMotionBlurShader);
    motion->Start();
    ASSERT_TRUE(motion->get_enabled());
    // The setting is limited to 0.92, so the shader is handed 1 - 0.92 = 0.08 as the share of the
    // new frame. At a setting of 1 the picture would never take in anything new.
    motion->blurAmount = 1.0f;
    RenderTexture* first = Target(320, 180);
    motion->OnRenderImage(first, Target(320, 180));
    EXPECT_FLOAT_EQ(motion->blurAmount, 0.92f);
    EXPECT_NEAR(motion->get_material()->GetFloat(Managed::NewString(EffectNames::kAccumOrig)), 0.08f, 1e-6f);
    ASSERT_FALSE(m_Draws.empty());
    EXPECT_EQ(m_Draws[0].kind, EffectDraw::kCopy) << "the history starts as the first frame";
    EXPECT_EQ(m_Draws[0].source, first);
    // Kept as a separate pointer so that the next frames can tell whether the same history was
    // reused or replaced.
    RenderTexture* history = motion->accumTexture;

    m_Draws.clear();
    motion->OnRenderImage(Target(320, 180), Target(320, 180));
    EXPECT_EQ(motion->accumTexture, history);
    // The first frame makes an additional copy to fill the history. A second one here would mean
    // the trail is thrown away each frame.
    EXPECT_EQ(Draws(EffectDraw::kCopy).size(), 1u) << "only the result goes out";

    m_Draws.clear();
    RenderTexture* resized = Target(640, 360);
    motion->OnRenderImage(resized, Target(640, 360));
    // Tested through the pointer saved earlier, because accumTexture already refers to the
    // replacement. The implicit conversion turns false for a destroyed object even though the
    // pointer itself is not null.
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(history)) << "the old history is destroyed";
    EXPECT_EQ(motion->accumTexture->get_width(), 640);
    EXPECT_EQ(m_Draws[0].source, resized) << "restarted from the current frame";
    motion->OnDisable();
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(motion->accumTexture));
}

// Notes the blur offset at the moment of each blur draw. Both blur passes use the same material,
// so after the frame only the offset of the second one could still be read from it.
class SceneOcclusion : public SceneImageEffects
{
protected:
    void OnDraw(const EffectDraw& draw) override
    {
        // The base class must see the draw too, since the recorded list that Draws reads is filled
        // there.
        SceneImageEffects::OnDraw(draw);
        if (draw.kind == EffectDraw::kMaterial && draw.pass == SSAOEffect::kBlurPass)
        {
            const ColorRGBAf offset = ColorOf(draw.material, EffectNames::kTexelOffsetScale);
            m_BlurOffsets.emplace_back(offset.r, offset.g);
        }
    }

    // Leaves Start to the caller, so a test can put in a different shader before the support check
    // runs.
    SSAOEffect* NewOcclusion()
    {
        auto* ssao = OnNewObject<SSAOEffect>("Occlusion", true);
        ssao->m_SSAOShader = Scene(EffectNames::kSSAOShader);
        return ssao;
    }

    // Grows over the whole test; clearing m_Draws between frames does not empty it.
    std::vector<Vector2> m_BlurOffsets;
};

TEST_F(SceneOcclusion, ComputesAtTheReducedSizeBlursAcrossThenAlongAndComposites)
{
    SSAOEffect* ssao = NewOcclusion();
    ssao->Start();
    ASSERT_TRUE(ssao->get_enabled());
    EXPECT_EQ(int32_t(ssao->GetComponent<VorlaEngine::Camera>()->get_depthTextureMode()) & 2, 2)
        << "the camera renders depth and normals";
    RenderTexture* source = Target(1024, 768);
    RenderTexture* destination = Target(1024, 768);
    ssao->OnRenderImage(source, destination);
    const std::vector<EffectDraw> blits = Draws(EffectDraw::kMaterial);
    // The four draws are the occlusion, the blur across, the blur along and the composite.
    ASSERT_EQ(blits.size(), 4u);
    // The sample count setting doubles as the index of the shader pass, so the order of those
    // passes in the shader must match the enum values.
    EXPECT_EQ(blits[0].pass, SSAOEffect::Medium);
    EXPECT_EQ(blits[0].source, nullptr) << "with blur the occlusion reads only the depth and normals";
    EXPECT_EQ(blits[0].destinationWidth, 512);
    EXPECT_EQ(blits[0].destinationHeight, 384);
    // The occlusion is computed at half size, but the blur already writes at full size, so its
    // offsets below are measured in full-size texels.
    EXPECT_EQ(blits[1].destinationWidth, 1024);
    EXPECT_EQ(blits[3].pass, SSAOEffect::kCompositePass);
    EXPECT_EQ(blits[3].source, source);
    EXPECT_EQ(blits[3].destination, destination);
    ASSERT_EQ(m_BlurOffsets.size(), 2u);
    // Two texels sideways, 2 / 1024 or about 0.00195, with nothing down; the second pass has 2 /
    // 768 or about 0.0026 down and nothing sideways.
    EXPECT_NEAR(m_BlurOffsets[0].x, 2.0f / 1024.0f, 1e-7f);
    EXPECT_EQ(m_BlurOffsets[0].y, 0.0f);
    EXPECT_EQ(m_BlurOffsets[1].x, 0.0f);
    EXPECT_NEAR(m_BlurOffsets[1].y, 2.0f / 768.0f, 1e-7f);
    const ColorRGBAf noise = ColorOf(ssao->m_SSAOMaterial, EffectNames::kNoiseScale);
    EXPECT_FLOAT_EQ(noise.r, 512.0f) << "no random texture: the occlusion texture's size";
    EXPECT_FLOAT_EQ(noise.g, 384.0f);
    MostTemporariesHeld();

    m_Draws.clear();
    ssao->m_Blur = 0;
    ssao->m_SampleCount = SSAOEffect::High;
    // Too large a reduction is held at 6, which brings 1024 down to about 170.
    ssao->m_Downsampling = 9;
    ssao->OnRenderImage(source, destination);
    EXPECT_EQ(ssao->m_Downsampling, 6);
    for (const EffectDraw& draw : Draws(EffectDraw::kTakeTemporary))
    {
        EXPECT_LT(draw.destinationWidth, 1024) << "no full-size temporary without blur";
    }
    // Without blur only the occlusion and the composite remain, and the occlusion is now given the
    // frame as its source where it had null before.
    ASSERT_EQ(Draws(EffectDraw::kMaterial).size(), 2u);
    EXPECT_EQ(Draws(EffectDraw::kMaterial)[0].pass, SSAOEffect::High);
    EXPECT_EQ(Draws(EffectDraw::kMaterial)[0].source, source);
}

TEST_F(SceneOcclusion, AShaderWithoutItsFivePassesSwitchesTheEffectOff)
{
    std::string text = FindSceneShaderText(EffectNames::kSSAOShader);
    // Cuts from the start of the last pass up to the brace that closes the block before Fallback.
    // The brace itself stays, so the remaining text is still balanced and lacks just one pass.
    const size_t lastPass = text.rfind("    Pass {");
    const size_t end = text.rfind("}\nFallback");
    text.erase(lastPass, end - lastPass);
    SSAOEffect* ssao = NewOcclusion();
    ssao->m_SSAOShader = ShaderFromText(text);
    ssao->Start();
    EXPECT_FALSE(ssao->get_enabled());
    EXPECT_FALSE(ssao->m_Supported);
}

TEST_F(SceneImageEffects, ATwirlOnAnUpsideDownSourceMirrorsItsCentreAndTurn)
{
    auto* twirl = OnNewObject<TwirlEffect>("Twirl");
    twirl->shader = Scene(EffectNames::kTwirlShader);
    twirl->center = Vector2(0.25f, 0.2f);

    struct Case
    {
        const char* what;
        float texelHeight;
        float centreY;
        float turn;
    };

    // A negative texel height marks a source stored upside down. The centre then moves from 0.2 to
    // 1 - 0.2 = 0.8, and the turn changes sign from 50 to -50 degrees.
    const Case cases[] = {{"upright", 1.0f / 64.0f, 0.2f, 50.0f}, {"upside down", -1.0f / 64.0f, 0.8f, -50.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderTexture* source = Target(64, 64);
        // Set on the native texture, where the test can make the height negative without needing a
        // device that really stores its targets that way.
        dynamic_cast<::Texture&>(*NativeOf(source)).SetTexelSize(1.0f / 64.0f, c.texelHeight);
        twirl->OnRenderImage(source, Target(64, 64));
        // One four-part value carries the centre in its first two parts and the radius from the
        // third on.
        const ColorRGBAf centre = ColorOf(twirl->get_material(), EffectNames::kCenterRadius);
        EXPECT_FLOAT_EQ(centre.r, 0.25f);
        EXPECT_NEAR(centre.g, c.centreY, 1e-6f);
        EXPECT_FLOAT_EQ(centre.b, 0.3f) << "the default radius";
        auto* material = dynamic_cast<::Material*>(NativeOf(twirl->get_material()));
        // The factor is pi / 180: the shader takes radians, so 50 degrees arrive as about 0.873.
        EXPECT_NEAR(material->GetFloat(FastPropertyName(EffectNames::kAngle)), c.turn * 0.017453292f, 1e-6f);
    }
    // Both cases ran on the same effect. If the mirrored angle were written back to the setting,
    // the turn would flip again on every frame drawn from such a source.
    EXPECT_FLOAT_EQ(twirl->angle, 50.0f) << "the setting itself is left as it was";
}

TEST_F(SceneImageEffects, TheGeneratedTexturesRepeatForTheirSeedAndHoldWhatTheShadersExpect)
{
    // Flattens red, green and blue row by row into one list, so two textures compare with a single
    // equality. Alpha is left out and differences in it go unnoticed.
    const auto pixels = [](VorlaEngine::Texture2D* texture)
    {
        std::vector<float> values;
        for (int32_t y = 0; y < texture->get_height(); ++y)
        {
            for (int32_t x = 0; x < texture->get_width(); ++x)
            {
                const VorlaEngine::Color c = texture->GetPixel(x, y);
                values.insert(values.end(), {c.r, c.g, c.b});
            }
        }
        return values;
    };
    EXPECT_EQ(pixels(MakeGrainTexture(16)), pixels(MakeGrainTexture(16))) << "the same seed, the same grain";
    EXPECT_NE(pixels(MakeGrainTexture(16)), pixels(MakeGrainTexture(16, 7)));
    // The mean is taken over all channel values together; 0.5 is the value that leaves the picture
    // as it is, so a shifted mean would brighten or darken every frame.
    const std::vector<float> grain = pixels(MakeGrainTexture(32));
    double sum = 0.0;
    for (float v : grain)
    {
        sum += v;
    }
    EXPECT_NEAR(sum / double(grain.size()), 0.5, 0.03) << "grain centred on no change";

    int32_t unchanged = 0;
    const std::vector<float> scratches = pixels(MakeScratchTexture(64));
    for (float v : scratches)
    {
        // The comparison adds 1 or 0. It counts single channel values, not pixels, which matches
        // the length of the list used in the limits below.
        unchanged += std::abs(v - 0.5f) < 0.01f;
    }
    EXPECT_GT(unchanged, int32_t(scratches.size()) * 3 / 4) << "scratches are few";
    EXPECT_LT(unchanged, int32_t(scratches.size())) << "but there are some";

    VorlaEngine::Texture2D* directions = MakeOcclusionNoiseTexture(16);
    for (int32_t i = 0; i < 16; ++i)
    {
        // Walks the diagonal from one corner to the opposite one, so the 16 samples touch every
        // row and every column once.
        const VorlaEngine::Color c = directions->GetPixel(i, 15 - i);
        // Undoes the packing of a direction into a colour: 0 becomes -1, 0.5 becomes 0 and 1
        // becomes 1. The three parts together must then have length 1.
        const float x = c.r * 2 - 1;
        const float y = c.g * 2 - 1;
        const float z = c.b * 2 - 1;
        EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 1.0f, 0.02f) << i;
    }
}

TEST_F(SceneImageEffects, ThePostEffectBaseChecksTheDeviceAndKeepsItsMaterials)
{
    auto* effect = OnNewObject<PostEffectsBase>("Post", true);
    auto* camera = effect->GetComponent<VorlaEngine::Camera>();
    // The camera starts with bit 2 set, so the expected 3 is 2 | 1. Overwriting the mode would
    // give 1 and take away what another effect asked for.
    camera->set_depthTextureMode(VorlaEngine::DepthTextureMode(2));
    EXPECT_TRUE(effect->CheckSupport(true));
    EXPECT_EQ(int32_t(camera->get_depthTextureMode()), 3) << "the depth flag joins the camera's other bits";
    EXPECT_FALSE(effect->supportDX11);

    m_Caps.m_Caps.supportsRenderTextureFormat[2] = false;
    EXPECT_FALSE(effect->CheckSupport(true, true)) << "no half-float targets";
    EXPECT_FALSE(effect->isSupported);
    EXPECT_FALSE(effect->get_enabled());
    effect->set_enabled(true);
    EXPECT_TRUE(effect->isSupported) << "enabling clears the failed check";
    // The half-float format is still switched off in the capabilities; the check passes because
    // this call does not ask for it.
    EXPECT_TRUE(effect->CheckSupport(false, false));

    m_Caps.m_Caps.shaderLevel = 50;
    m_Caps.m_Caps.hasComputeShaders = true;
    EXPECT_TRUE(effect->CheckSupport());
    EXPECT_TRUE(effect->supportDX11);

    VorlaEngine::Shader* shader = Scene(EffectNames::kFourTapBlurShader);
    // The second argument is the material kept from the last call; null means there is none yet,
    // so one is made.
    VorlaEngine::Material* material = effect->CheckShaderAndCreateMaterial(shader, nullptr);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(NativeOf(material)->GetHideFlags(), 52u);
    EXPECT_EQ(effect->CheckShaderAndCreateMaterial(shader, material), material) << "the same shader, the same one";
    EXPECT_NE(effect->CheckShaderAndCreateMaterial(Scene(EffectNames::kSepiaToneShader), material), material);

    // The old material is passed along with the null shader, and the result must still be null: a
    // material left over from an earlier shader is not handed back.
    CaptureReports([&] { EXPECT_EQ(effect->CheckShaderAndCreateMaterial(nullptr, material), nullptr); });
    EXPECT_FALSE(effect->get_enabled()) << "a missing shader switches the effect off";
    EXPECT_TRUE(effect->isSupported) << "but the device still is";
}
} // namespace
