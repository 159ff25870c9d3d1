// The post-effect family's effects that read the camera's depth, on the recording device: the ambient
// obscurance's passes, sizes and projection vector, and the colour-correction curves' lookup textures,
// materials and depth request.
#include "Game/Scene/Effects/AmbientObscurance.h"
#include "Game/Scene/Effects/ColorCorrectionCurves.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/tests/EffectSceneFixture.h"
#include "Runtime/Textures/Texture.h"
#include "ScriptAPI/Engine/AnimationCurve.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Matrix4x4.h"
#include "ScriptAPI/Engine/Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace
{
using namespace SceneEffectTesting;
using VorlaEngine::RenderTexture;

// Three parallel vectors record the draws made through a material: index i in each describes the
// same draw, so a test can compare the pass order and the target sizes as whole lists.
class SceneDepthEffects : public SceneImageEffects
{
protected:
    // The base handler sees each draw first. Copies and the taking or releasing of temporaries are
    // not of kind kMaterial, so they leave the three vectors untouched.
    void OnDraw(const EffectDraw& draw) override
    {
        SceneImageEffects::OnDraw(draw);
        if (draw.kind == EffectDraw::kMaterial)
        {
            m_Passes.push_back(draw.pass);
            m_Materials.push_back(draw.material);
            // A draw to a null destination is recorded as (-1, -1), which is how the tests below
            // recognise the final pass to the screen.
            m_Sizes.emplace_back(draw.destinationWidth, draw.destinationHeight);
        }
    }

    // Clears the three vectors together so that their indices stay aligned, and m_Draws with them,
    // so that the next expectations count only what is drawn after this call.
    void Forget()
    {
        m_Draws.clear();
        m_Passes.clear();
        m_Materials.clear();
        m_Sizes.clear();
    }

    // The effect must sit on an object with a camera, because the component is used without a
    // check. Callers mask the result with 1 to look at the depth bit alone.
    static int32_t DepthMode(VorlaEngine::MonoBehaviour* effect)
    {
        return int32_t(effect->GetComponent<VorlaEngine::Camera>()->get_depthTextureMode());
    }

    // A curve through the (time, value) keys.
    static VorlaEngine::AnimationCurve* Curve(std::initializer_list<std::pair<float, float>> points)
    {
        using VorlaEngine::Keyframe;
        // The array has exactly as many slots as there are points, which keeps the running index
        // below in range.
        auto* keys = reinterpret_cast<Managed::ArrayOf<Keyframe>*>(
            Managed::NewArray(Managed::ClassOf<Keyframe>(), int32_t(points.size())));
        int32_t i = 0;
        for (const auto& [time, value] : points)
        {
            // Each key is constructed in place in its array slot, so no separate managed object is
            // made for it.
            Keyframe::Construct(&(*keys)[i++], time, value);
        }
        auto* curve = reinterpret_cast<VorlaEngine::AnimationCurve*>(
            Managed::NewObject(Managed::ClassOf<VorlaEngine::AnimationCurve>()));
        VorlaEngine::AnimationCurve::Construct(curve, keys);
        return curve;
    }

    // Assigns the three shaders before the caller runs Start, CheckResources or OnRenderImage,
    // since the materials are built from them.
    ColorCorrectionCurves* NewCurves()
    {
        auto* curves = OnNewObject<ColorCorrectionCurves>("Curves", true);
        curves->colorCorrectionCurvesShader = Scene(EffectNames::kColorCorrectionCurvesShader);
        curves->simpleColorCorrectionCurvesShader = Scene(EffectNames::kColorCorrectionCurvesSimpleShader);
        curves->colorCorrectionSelectiveShader = Scene(EffectNames::kColorCorrectionSelectiveShader);
        return curves;
    }

    std::vector<int32_t> m_Passes;
    std::vector<VorlaEngine::Material*> m_Materials;
    std::vector<std::pair<int32_t, int32_t>> m_Sizes;
};

// Reads the effect's sequence from the pass numbers: 0 computes the term, 4 enlarges it when it
// was computed small, 1 blurs one axis and so comes twice per iteration, and 2 combines with the
// frame.
TEST_F(SceneDepthEffects, ObscuranceComputesAtTheShiftedSizeBlursEachAxisAndCombines)
{
    auto* ao = OnNewObject<AmbientObscurance>("Obscurance", true);
    ao->aoShader = Scene(EffectNames::kAmbientObscuranceShader);

    struct Case
    {
        const char* what;
        int32_t downsample;
        int32_t iterations;
        std::vector<int32_t> passes;
        std::vector<std::pair<int32_t, int32_t>> sizes;
    };

    // The sizes follow from shifting 90x61 right by the downsample value: 1 gives 45x30 and 2
    // gives 22x15, the odd remainders being dropped. Blurring happens after the enlargement, so
    // its passes are all 90x61.
    const Case cases[] = {
        {"defaults", 0, 1, {0, 1, 1, 2}, {{90, 61}, {90, 61}, {90, 61}, {-1, -1}}},
        {"downsampled, then brought to full size",
         1,
         1,
         {0, 4, 1, 1, 2},
         {{45, 30}, {90, 61}, {90, 61}, {90, 61}, {-1, -1}}},
        {"a quarter of each side, odd sizes cut", 2, 0, {0, 4, 2}, {{22, 15}, {90, 61}, {-1, -1}}},
        {"unblurred", 0, 0, {0, 2}, {{90, 61}, {-1, -1}}},
        {"two blur rounds", 0, 2, {0, 1, 1, 1, 1, 2}, {{90, 61}, {90, 61}, {90, 61}, {90, 61}, {90, 61}, {-1, -1}}},
    };
    // One effect object serves all the cases, so a case also shows that nothing carries over from
    // the settings before it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ao->downsample = c.downsample;
        ao->blurIterations = c.iterations;
        Forget();
        ao->OnRenderImage(Target(90, 61), nullptr);
        EXPECT_TRUE(ao->get_enabled());
        EXPECT_EQ(m_Passes, c.passes);
        EXPECT_EQ(m_Sizes, c.sizes);
        // A blur step needs one temporary to read and one to write. More iterations must reuse
        // that pair, so the limit holds for two rounds as well.
        EXPECT_LE(MostTemporariesHeld(), 2);
    }
    EXPECT_EQ(DepthMode(ao) & 1, 1) << "the camera renders depth for it";
}

// Gives the target a size other than the screen's, then works out the expected vector from the
// camera's projection and the screen size.
TEST_F(SceneDepthEffects, ObscuranceScalesItsProjectionByTheScreenNotTheTarget)
{
    auto* ao = OnNewObject<AmbientObscurance>("Obscurance", true);
    ao->aoShader = Scene(EffectNames::kAmbientObscuranceShader);
    ao->radius = 0.3f;
    ao->intensity = 0.7f;
    ao->blurFilterDistance = 2.0f;
    ao->OnRenderImage(Target(32, 16), Target(32, 16));
    ASSERT_FALSE(m_Materials.empty());
    VorlaEngine::Material* material = m_Materials[0];

    const VorlaEngine::Matrix4x4 p = ao->GetComponent<VorlaEngine::Camera>()->get_projectionMatrix();
    const float w = float(VorlaEngine::Screen::get_width());
    const float h = float(VorlaEngine::Screen::get_height());
    // With equal widths the checks below would pass whichever of the two sizes the effect used.
    ASSERT_NE(w, 32.0f) << "the screen differs from the target";
    const ColorRGBAf info = ColorOf(material, EffectNames::kProjInfo);
    // For a symmetric projection with p[0] = p[5] = 1 and p[2] = p[6] = 0 on a 640 wide screen, r
    // would be -2/640 and both b and a would be 1.
    EXPECT_FLOAT_EQ(info.r, -2.0f / (w * p[0]));
    EXPECT_FLOAT_EQ(info.g, -2.0f / (h * p[5]));
    EXPECT_FLOAT_EQ(info.b, (1.0f - p[2]) / p[0]);
    EXPECT_FLOAT_EQ(info.a, (1.0f + p[6]) / p[5]);
    auto* native = dynamic_cast<::Material*>(NativeOf(material));
    ASSERT_NE(native, nullptr);
    EXPECT_FLOAT_EQ(native->GetFloat(FastPropertyName(EffectNames::kRadius)), 0.3f);
    EXPECT_FLOAT_EQ(native->GetFloat(FastPropertyName(EffectNames::kRadius2)), 0.09f);
    EXPECT_FLOAT_EQ(native->GetFloat(FastPropertyName(EffectNames::kIntensity)), 0.7f);
    EXPECT_FLOAT_EQ(native->GetFloat(FastPropertyName(EffectNames::kBlurFilterDistance)), 2.0f);
    // The material keeps the last value set, so after the render the axis is that of the second
    // blur of the round.
    EXPECT_EQ(ColorOf(material, EffectNames::kAxis).g, 1.0f) << "the last blur ran vertically";

    // The local pointer was taken before this call, because OnDisable clears the field and the
    // destroyed material could not be reached through it afterwards.
    ao->OnDisable();
    EXPECT_EQ(ao->aoMaterial, nullptr);
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(material)) << "destroyed at once";
}

// Covers two reasons for falling back to a plain copy. In both, no material draw may happen and
// the frame must still reach the destination exactly once.
TEST_F(SceneDepthEffects, ObscuranceWithoutACameraOrTheUpsamplingPassCopiesTheFrame)
{
    auto* cameraless = OnNewObject<AmbientObscurance>("Obscurance");
    cameraless->aoShader = Scene(EffectNames::kAmbientObscuranceShader);
    CaptureReports([&] { cameraless->OnRenderImage(Target(32, 32), Target(32, 32)); });
    EXPECT_TRUE(m_Passes.empty());
    EXPECT_EQ(Draws(EffectDraw::kCopy).size(), 1u);

    // Three passes serve only the full-size path; downsampled, the effect needs pass 4.
    std::string text = FindSceneShaderText(EffectNames::kAmbientObscuranceShader);
    // The nested finds step from the first Pass block to the second and then the third, whose
    // start `fourth` holds. The next find puts the start of the block after it in `third`.
    const size_t fourth = text.find("    Pass {", text.find("    Pass {", text.find("    Pass {") + 1) + 1);
    const size_t third = text.find("    Pass {", fourth + 1);
    // Cuts from the fourth block up to the brace before Fallback. Passes 0, 1 and 2 remain and the
    // closing brace is kept, so the text still parses.
    text.erase(third, text.rfind("}\nFallback") - third);
    auto* ao = OnNewObject<AmbientObscurance>("Obscurance", true);
    ao->aoShader = ShaderFromText(text);
    ao->blurIterations = 0;
    // The copy made by the cameraless effect is still on record and would spoil the counts below.
    Forget();
    ao->OnRenderImage(Target(32, 32), Target(32, 32));
    EXPECT_TRUE(ao->get_enabled());
    EXPECT_EQ(m_Passes, (std::vector<int32_t>{0, 2}));
    // The same shader now lacks the pass that enlarges the term, so the effect turns itself off,
    // yet it still copies the frame in that call.
    ao->downsample = 1;
    Forget();
    CaptureReports([&] { ao->OnRenderImage(Target(32, 32), Target(32, 32)); });
    EXPECT_FALSE(ao->get_enabled());
    EXPECT_TRUE(m_Passes.empty());
    EXPECT_EQ(Draws(EffectDraw::kCopy).size(), 1u);
}

// Paints the lookup texture with a marker colour, bakes, and reads back which texels changed. This
// works only while UpdateParameters writes into the texture that CheckResources made, as `rgb` is
// fetched once.
TEST_F(SceneDepthEffects, CurvesBakeEachEntryOnceClampedAndKeepTheTexturesWithoutAColourCurve)
{
    auto* curves = NewCurves();
    curves->CheckResources();
    VorlaEngine::Texture2D* rgb = curves->rgbChannelTex;
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->get_width(), 256);
    EXPECT_EQ(rgb->get_height(), 4);
    EXPECT_EQ(curves->zCurveTex->get_height(), 1);
    EXPECT_EQ(NativeOf(rgb)->GetHideFlags(), 52u);
    EXPECT_EQ(dynamic_cast<::Texture&>(*NativeOf(rgb)).GetSettings().m_WrapMode, 1) << "clamped";
    // Values an 8-bit texel holds exactly.
    const VorlaEngine::Color marker(51.0f / 255.0f, 102.0f / 255.0f, 204.0f / 255.0f, 1.0f);
    // The marker is not grey, while a baked texel is, so a texel that was skipped can be told from
    // one that was written.
    for (int32_t x = 0; x < 256; ++x)
    {
        for (int32_t row = 0; row < 4; ++row)
        {
            rgb->SetPixel(x, row, marker);
        }
    }

    curves->redChannel = Curve({{0.0f, 0.0f}, {1.0f, 1.0f}});
    curves->greenChannel = Curve({{0.0f, 1.0f}, {1.0f, 0.0f}});
    curves->UpdateParameters();
    // One missing curve holds back all three rows: the baked red entry would be about 7/255 or
    // less, but the marker's 51/255 is still there.
    EXPECT_EQ(rgb->GetPixel(7, 0).r, marker.r) << "without a blue curve nothing is baked";

    // Red rises from 0 to 1, green falls, blue runs from -1 to 2 so that only its middle third shows.
    curves->blueChannel = Curve({{0.0f, -1.0f}, {1.0f, 2.0f}});
    curves->UpdateParameters();
    for (int32_t x = 0; x < 256; ++x)
    {
        SCOPED_TRACE(x);
        // The 256 entries span 255 steps, so entry 0 is the curve at time 0 and entry 255 the
        // curve at time 1.
        const float t = float(x) / 255.0f;
        // Comparing with the curve's own Evaluate leaves the shape between the keys open. The
        // tolerance is one step of an 8-bit channel.
        EXPECT_NEAR(rgb->GetPixel(x, 0).r, curves->redChannel->Evaluate(t), 1.0f / 255.0f);
        EXPECT_NEAR(rgb->GetPixel(x, 1).g, curves->greenChannel->Evaluate(t), 1.0f / 255.0f);
        EXPECT_NEAR(rgb->GetPixel(x, 2).b, std::clamp(curves->blueChannel->Evaluate(t), 0.0f, 1.0f), 1.0f / 255.0f);
        EXPECT_EQ(rgb->GetPixel(x, 3).r, marker.r) << "row 3 is never written";
    }
    EXPECT_EQ(rgb->GetPixel(0, 2).b, 0.0f);
    EXPECT_EQ(rgb->GetPixel(255, 2).b, 1.0f);
    EXPECT_EQ(rgb->GetPixel(128, 2).r, rgb->GetPixel(128, 2).b) << "grey";
}

// Checks which material draws in each mode, whether a temporary is taken and given back, and
// whether the camera is asked for depth.
TEST_F(SceneDepthEffects, CurvesDrawThroughTheSimpleTheDepthOrTheSelectivePathAndAskForDepthWhenAdvanced)
{
    auto* curves = NewCurves();
    curves->Start();
    EXPECT_TRUE(curves->get_enabled());
    EXPECT_EQ(DepthMode(curves) & 1, 0) << "the simple mode needs no depth";

    struct Case
    {
        const char* what;
        bool depth;
        bool selective;
        int32_t mode;
        size_t draws;
        bool temporary;
        int32_t depthBit;
    };

    const Case cases[] = {
        {"simple", false, false, ColorCorrectionCurves::Simple, 1, false, 0},
        {"advanced asks for depth without using it", false, false, ColorCorrectionCurves::Advanced, 1, false, 1},
        {"by depth", true, false, ColorCorrectionCurves::Simple, 1, false, 1},
        {"selective", false, true, ColorCorrectionCurves::Simple, 2, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The depth bit stays on the camera once set. Without this reset the cases that ask for
        // depth would leave it on for the selective case, which expects 0.
        curves->GetComponent<VorlaEngine::Camera>()->set_depthTextureMode(VorlaEngine::DepthTextureMode(0));
        curves->useDepthCorrection = c.depth;
        curves->selectiveCc = c.selective;
        curves->mode = c.mode;
        Forget();
        RenderTexture* destination = Target(40, 30);
        curves->OnRenderImage(Target(40, 30), destination);
        // An assertion that stops the test, because the entries are indexed right below.
        ASSERT_EQ(m_Materials.size(), c.draws);
        EXPECT_EQ(m_Materials[0], c.depth ? curves->ccDepthMaterial : curves->ccMaterial);
        EXPECT_EQ(m_Passes[0], -1) << "every pass";
        if (c.selective)
        {
            EXPECT_EQ(m_Materials[1], curves->selectiveCcMaterial);
            // The release must be the last event, after the second draw has read the temporary.
            EXPECT_EQ(m_Draws.back().kind, EffectDraw::kReleaseTemporary);
        }
        EXPECT_EQ(Draws(EffectDraw::kTakeTemporary).size(), c.temporary ? 1u : 0u);
        EXPECT_EQ(DepthMode(curves) & 1, c.depthBit);
        EXPECT_FALSE(curves->updateTexturesOnStartup) << "the textures were baked on the first frame";
    }
    EXPECT_EQ(NativeOf(curves->ccMaterial)->GetHideFlags(), 52u);
}
} // namespace
