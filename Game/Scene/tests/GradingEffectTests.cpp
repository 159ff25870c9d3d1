// The colour lookup, contrast enhance, screen overlay, vignetting and film grain on the recording
// device: the strips the lookup takes and refuses, the passes, targets and values each frame draws
// with, and the grain's quad grid.
#include "Game/Scene/Effects/ColorCorrectionLut.h"
#include "Game/Scene/Effects/ColorLookupStrip.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectTextures.h"
#include "Game/Scene/Effects/Vignetting.h"
#include "Game/Scene/tests/EffectSceneFixture.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace SceneEffectTesting;
using VorlaEngine::RenderTexture;
using VorlaEngine::Texture2D;

// Counts overlapping matches too, because the search resumes one character after the start of the
// last hit: "aa" occurs twice in "aaa". The tests use it to tell one report from a repeated one,
// which a plain find could not do.
size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    {
        ++count;
    }
    return count;
}

// Adds to the base fixture a second record of the draws that also holds a material value as it
// stood at draw time. Tests read it through PassesOf or directly after calling Render.
class SceneGradingEffects : public SceneImageEffects
{
protected:
    // A draw together with the colour its material held under kParameter at that moment. Draws
    // without a material keep a default colour.
    struct Drawn
    {
        EffectDraw draw;
        ColorRGBAf offsets;
    };

    // The value has to be read here, during the draw. An effect can set the same property on the
    // same material again for its next pass, so reading it after the frame would show only the
    // last value. The base call comes first so that the fixture's own recording goes on as usual.
    void OnDraw(const EffectDraw& draw) override
    {
        SceneImageEffects::OnDraw(draw);
        Drawn d{draw, ColorRGBAf()};
        if (draw.material != nullptr)
        {
            d.offsets = ColorOf(draw.material, EffectNames::kParameter);
        }
        m_Seen.push_back(d);
    }

    // Reads the value from the native material behind the script one, as it stands after the
    // frame. Where there is no native material the result is 0, so an expected 0 would not prove
    // that the property was set.
    static float FloatOf(VorlaEngine::Material* material, const char* property)
    {
        auto* native = dynamic_cast<::Material*>(NativeOf(material));
        return native ? native->GetFloat(FastPropertyName(property)) : 0.0f;
    }

    // Runs one frame of the effect between two new targets of equal size. Both records are cleared
    // first, so counts and pass lists describe this frame alone, and pointers into m_Seen from an
    // earlier frame become invalid.
    template <class T>
    void Render(T* effect, int32_t w, int32_t h)
    {
        m_Draws.clear();
        m_Seen.clear();
        m_Source = Target(w, h);
        m_Destination = Target(w, h);
        effect->OnRenderImage(m_Source, m_Destination);
    }

    // Lists the passes drawn with this material in drawing order. Quad grids count as well as full
    // material draws, since the grain draws its tiles as a grid; plain copies and temporary
    // requests are left out.
    std::vector<int32_t> PassesOf(VorlaEngine::Material* material) const
    {
        std::vector<int32_t> passes;
        for (const Drawn& d : m_Seen)
        {
            if ((d.draw.kind == EffectDraw::kMaterial || d.draw.kind == EffectDraw::kQuadGrid) &&
                d.draw.material == material)
            {
                passes.push_back(d.draw.pass);
            }
        }
        return passes;
    }

    // Makes a texture of any size, including sizes the lookup refuses. No pixels are written, as
    // the refusal depends on the dimensions. The name matters because the test searches the report
    // for it.
    Texture2D* Strip(int32_t w, int32_t h, const char* name)
    {
        auto* texture = NewScript<Texture2D>();
        Texture2D::Construct(texture, w, h, VorlaEngine::TextureFormat::ARGB32, false);
        texture->set_name(Managed::NewString(name));
        return texture;
    }

    std::vector<Drawn> m_Seen;
    RenderTexture* m_Source = nullptr;
    RenderTexture* m_Destination = nullptr;
};

TEST(SceneLookupStrip, TakesOnlyRowsOfSquareSlicesAndReadsThemTopRowFirst)
{
    struct Case
    {
        int32_t width;
        int32_t height;
        bool valid;
    };

    // A valid strip is as wide as its height squared: 16 * 16 = 256 and 4 * 4 = 16. 272 and 288
    // are whole numbers of 16-pixel slices, but 17 and 18 of them, not 16. 1 x 1 meets the
    // equation and is still refused, and zero or negative sizes must be refused without producing
    // indices.
    const Case cases[] = {
        {256, 16, true}, {4, 2, true},  {1024, 32, true}, {256, 15, false}, {272, 16, false}, {288, 16, false},
        {1, 1, false},   {0, 0, false}, {16, 4, true},    {-4, 2, false},   {255, 15, false}, {2, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(ValidLookupStrip(c.width, c.height), c.valid);
        const std::vector<int32_t> indices = LookupStripSourceIndices(c.width, c.height);
        if (!c.valid)
        {
            EXPECT_TRUE(indices.empty());
            continue;
        }
        // Every strip pixel is read exactly once.
        ASSERT_EQ(indices.size(), size_t(c.width) * size_t(c.height));
        // The size check, the range check and this no-repeat check together show that the indices
        // are a permutation of the strip's pixels: as many reads as pixels, none twice, so none
        // can be missing.
        std::vector<bool> read(indices.size(), false);
        for (int32_t index : indices)
        {
            ASSERT_GE(index, 0);
            ASSERT_LT(size_t(index), read.size());
            EXPECT_FALSE(read[size_t(index)]);
            read[size_t(index)] = true;
        }
    }
    // In a 4 x 2 strip, entry (r 1, g 0, b 1) is x = 1 + 2, on the top row (y 1).
    const std::vector<int32_t> small = LookupStripSourceIndices(4, 2);
    // Entries are laid out as r + g * n + b * n * n, so this is entry 5. Pixels count from the
    // bottom row, so the top row of the 4-wide strip starts at 4 and the expected pixel is 4 + 3 =
    // 7.
    EXPECT_EQ(small[1 + 0 * 2 + 1 * 4], 1 * 4 + 3);
    EXPECT_EQ(small[0 + 1 * 2 + 0 * 4], 0) << "green 1 is the bottom row";
}

TEST_F(SceneGradingEffects, TheLookupConvertsValidStripsAndKeepsThePreviousOneOtherwise)
{
    auto* lut = OnNewObject<ColorCorrectionLut>("Lookup", true);
    lut->shader = Scene(EffectNames::kColorCorrection3DLutShader);
    m_Caps.m_Caps.has3DTextures = true;

    // Before any conversion the first frame builds the identity, in gamma space with pass 0.
    Render(lut, 8, 8);
    ASSERT_TRUE(VorlaEngine::Object::op_Implicit(lut->converted3DLut));
    EXPECT_EQ(lut->converted3DLut->get_width(), 16);
    EXPECT_EQ(Managed::ToUtf8(lut->basedOnTempTex), "");
    EXPECT_EQ(PassesOf(lut->material), std::vector<int32_t>{0});
    // For 16 entries the scale is (16 - 1) / 16 and the offset is half an entry, 1 / 32. A
    // coordinate of 0 then lands on 1/32 and a coordinate of 1 on 15/16 + 1/32 = 31/32, the
    // centres of the first and last entries, so sampling does not run past the edge.
    EXPECT_FLOAT_EQ(FloatOf(lut->material, EffectNames::kScale), 15.0f / 16.0f);
    EXPECT_FLOAT_EQ(FloatOf(lut->material, EffectNames::kOffset), 1.0f / 32.0f);

    // Going from 16 entries to 4 and back to 16 shows that the volume takes its size from the
    // strip and is not kept from the previous conversion.
    lut->Convert(MakeIdentityLookupStrip(4), Managed::NewString("Strips/small.png"));
    ASSERT_TRUE(VorlaEngine::Object::op_Implicit(lut->converted3DLut));
    EXPECT_EQ(lut->converted3DLut->get_width(), 4);
    lut->Convert(MakeIdentityLookupStrip(16), Managed::NewString("Strips/identity.png"));
    VorlaEngine::Texture3D* converted = lut->converted3DLut;
    ASSERT_TRUE(VorlaEngine::Object::op_Implicit(converted));
    EXPECT_EQ(converted->get_width(), 16);
    EXPECT_EQ(converted->get_height(), 16);
    EXPECT_EQ(Managed::ToUtf8(lut->basedOnTempTex), "Strips/identity.png");

    const std::pair<int32_t, int32_t> refused[] = {{256, 15}, {272, 16}, {288, 16}, {1, 1}};
    for (const auto& size : refused)
    {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        Texture2D* odd = Strip(size.first, size.second, "Odd Strip");
        const std::string reports = CaptureReports([&] { lut->Convert(odd, Managed::NewString("Strips/odd.png")); });
        EXPECT_EQ(Occurrences(reports, "Odd Strip"), 1u) << reports;
        EXPECT_EQ(lut->converted3DLut, converted) << "the previous lookup stays";
        // A refused strip leaves the volume alone but clears the recorded source name, so the two
        // no longer describe the same conversion.
        EXPECT_EQ(Managed::ToUtf8(lut->basedOnTempTex), "");
    }
    // A null strip goes the same way as an odd one: it is reported, and the previous lookup
    // remains.
    const std::string missing = CaptureReports([&] { lut->Convert(nullptr, Managed::NewString("none")); });
    EXPECT_NE(missing.find("no strip texture"), std::string::npos) << missing;
    EXPECT_EQ(lut->converted3DLut, converted);

    // The raw pointer kept from the conversion is tested afterwards. The implicit conversion turns
    // false for a destroyed object, which shows that the effect owns the volume and releases it.
    lut->OnDestroy();
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(converted));
}

TEST_F(SceneGradingEffects, WithoutVolumeTexturesTheLookupCopiesAndWarnsEveryFrame)
{
    auto* lut = OnNewObject<ColorCorrectionLut>("Lookup", true);
    lut->shader = Scene(EffectNames::kColorCorrection3DLutShader);
    m_Caps.m_Caps.has3DTextures = false;
    for (int frame = 0; frame < 3; ++frame)
    {
        const std::string reports = CaptureReports([&] { Render(lut, 8, 8); });
        EXPECT_EQ(Occurrences(reports, "switched off"), 1u) << reports;
        ASSERT_EQ(m_Draws.size(), 1u);
        EXPECT_EQ(m_Draws[0].kind, EffectDraw::kCopy);
        // Lacking volume textures does not mark the effect as unsupported. It stays on and passes
        // the image through, which is why the warning comes back on the next frame.
        EXPECT_TRUE(lut->isSupported);
    }
}

TEST_F(SceneGradingEffects, ContrastEnhanceBlursAQuarterCopyEvenOfATinySource)
{
    auto* contrast = OnNewObject<ContrastEnhance>("Contrast", true);
    contrast->separableBlurShader = Scene(EffectNames::kSeparableBlurParameterShader);
    contrast->contrastCompositeShader = Scene(EffectNames::kContrastCompositeShader);
    contrast->blurSpread = 1.5f;
    Render(contrast, 6, 6);
    std::vector<int32_t> sizes;
    for (const EffectDraw& d : Draws(EffectDraw::kTakeTemporary))
    {
        // Packs width and height into one number, so 3 x 3 becomes 303. This is unambiguous only
        // while heights stay below 100.
        sizes.push_back(d.destinationWidth * 100 + d.destinationHeight);
    }
    // 6 / 2 = 3 for the half copy and 6 / 4 = 1 in whole numbers for the quarter-size targets. The
    // source is chosen so small that the quarter just reaches one pixel.
    EXPECT_EQ(sizes, (std::vector<int32_t>{303, 101, 101, 101}));
    std::vector<ColorRGBAf> taps;
    for (const Drawn& d : m_Seen)
    {
        if (d.draw.kind == EffectDraw::kMaterial && d.draw.material == contrast->separableBlurMaterial)
        {
            taps.push_back(d.offsets);
        }
    }
    // Two blur draws use the same material, the vertical one first with its step in g, then the
    // horizontal one with its step in r. Their separate values are visible only because OnDraw
    // captured them at draw time.
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_FLOAT_EQ(taps[0].g, 1.5f) << "spread over the quarter's height of 1";
    EXPECT_FLOAT_EQ(taps[1].r, 1.5f) << "spread over the released quarter's width of 1";
    ASSERT_EQ(PassesOf(contrast->contrastCompositeMaterial), std::vector<int32_t>{-1});
    EXPECT_FLOAT_EQ(FloatOf(contrast->contrastCompositeMaterial, EffectNames::kStrength), 0.5f);
    // Four temporaries are requested in the frame, but no more than two may be held at once, so
    // the effect has to release targets as it goes and not at the end.
    EXPECT_EQ(MostTemporariesHeld(), 2);
}

TEST_F(SceneGradingEffects, ScreenOverlayDrawsThePassOfItsModeAndCopiesForAnUnknownOne)
{
    auto* overlay = OnNewObject<ScreenOverlay>("Overlay", true);
    overlay->overlayShader = Scene(EffectNames::kBlendModesOverlayShader);
    overlay->texture = MakeOverlayPicture(4);
    for (int32_t mode = 0; mode <= 4; ++mode)
    {
        overlay->blendMode = mode;
        Render(overlay, 8, 8);
        // The blend mode is used directly as the pass number, so the numbering of the modes and
        // the order of the shader's passes must change together.
        EXPECT_EQ(PassesOf(overlay->overlayMaterial), std::vector<int32_t>{mode});
    }
    // The first value past the known modes must not reach the shader as a pass number; the frame
    // becomes one plain copy.
    overlay->blendMode = 5;
    Render(overlay, 8, 8);
    ASSERT_EQ(m_Draws.size(), 1u);
    EXPECT_EQ(m_Draws[0].kind, EffectDraw::kCopy);
}

TEST_F(SceneGradingEffects, VignettingSkipsThePrepassWhenThereIsNothingToDarkenOrBlur)
{
    auto* vignetting = OnNewObject<Vignetting>("Vignetting", true);
    vignetting->vignetteShader = Scene(EffectNames::kVignettingShader);
    vignetting->separableBlurShader = Scene(EffectNames::kSeparableBlurParameterShader);
    vignetting->chromAberrationShader = Scene(EffectNames::kChromaticAberrationShader);

    struct Case
    {
        const char* what;
        float blur;
        float intensity;
        int32_t mode;
        std::vector<int32_t> aberrationPasses;
        size_t blurs;
        size_t vignettes;
    };

    // With neither blur nor intensity, a single aberration draw with pass 1 does the whole frame.
    // A NaN intensity has to count as nothing to darken, although comparisons with NaN are false.
    // Blur in advanced mode adds pass 0 ahead of the final pass 2, along with four blur draws.
    const Case cases[] = {
        {"nothing", 0.0f, 0.0f, Vignetting::Simple, {1}, 0, 0},
        {"not a number", 0.0f, std::numeric_limits<float>::quiet_NaN(), Vignetting::Simple, {1}, 0, 0},
        {"darkening only", 0.0f, 0.375f, Vignetting::Simple, {1}, 0, 1},
        {"blurred, advanced", 1.0f, 0.375f, Vignetting::Advanced, {0, 2}, 4, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        vignetting->blur = c.blur;
        vignetting->intensity = c.intensity;
        vignetting->mode = c.mode;
        Render(vignetting, 16, 16);
        EXPECT_EQ(PassesOf(vignetting->chromAberrationMaterial), c.aberrationPasses);
        EXPECT_EQ(PassesOf(vignetting->separableBlurMaterial).size(), c.blurs);
        EXPECT_EQ(PassesOf(vignetting->vignetteMaterial).size(), c.vignettes);
        const std::vector<EffectDraw> drawn = Draws(EffectDraw::kMaterial);
        ASSERT_FALSE(drawn.empty());
        const EffectDraw& last = drawn.back();
        EXPECT_EQ(last.destination, m_Destination);
        // The final draw reads the source directly exactly when no vignette draw took place;
        // otherwise it must read the prepass result, or the darkening would be lost.
        EXPECT_EQ(last.source == m_Source, c.vignettes == 0) << "the source itself without a prepass";
        MostTemporariesHeld();
    }
    // The settings of the last case, blurred and advanced, still apply here. A dependency of zero
    // must not reach the material as an infinity or NaN.
    vignetting->luminanceDependency = 0.0f;
    Render(vignetting, 16, 16);
    EXPECT_TRUE(std::isfinite(FloatOf(vignetting->chromAberrationMaterial, EffectNames::kLuminance)));
}

class SceneFilmGrain : public SceneGradingEffects
{
protected:
    // Sets both shaders so that a test can reach either the standard or the compute variant. The
    // noise texture is 64 pixels wide, the tile size that the grid counts below rest on.
    NoiseAndGrain* NewGrain()
    {
        auto* grain = OnNewObject<NoiseAndGrain>("Grain", true);
        grain->noiseShader = Scene(EffectNames::kNoiseAndGrainShader);
        grain->dx11NoiseShader = Scene(EffectNames::kNoiseAndGrainDX11Shader);
        grain->noiseTexture = MakeGrainTexture(64);
        return grain;
    }

    // Gives the first quad grid of the last frame, or null if none was drawn. The pointer leads
    // into m_Seen, so it is valid only until the next Render.
    const EffectDraw* Grid() const
    {
        for (const Drawn& d : m_Seen)
        {
            if (d.draw.kind == EffectDraw::kQuadGrid)
            {
                return &d.draw;
            }
        }
        return nullptr;
    }
};

TEST_F(SceneFilmGrain, TheGridHasOneQuadPerTileAndTheSoftTargetIsAtLeastOnePixel)
{
    NoiseAndGrain* grain = NewGrain();

    struct Case
    {
        const char* what;
        float softness;
        int32_t w;
        int32_t h;
        float storedSoftness;
        size_t columns;
        size_t rows;
        int32_t targetWidth; // 0: straight into the destination
        int32_t targetHeight;
    };

    // Tiles are 64 pixels: 640 / 64 = 10 columns and 320 / 64 = 5 rows, while a height of 32 still
    // gets one row. The soft target is the source times (1 - softness), cut to whole pixels: 640 *
    // 0.01 gives 6 and 320 * 0.01 gives 3. For 64 x 32 the results 0.64 and 0.32 are raised to 1.
    const Case cases[] = {
        {"hard, 640 wide", 0.0f, 640, 320, 0.0f, 10, 5, 0, 0},
        {"soft past the bound", 1.5f, 640, 320, 0.99f, 10, 5, 6, 3},
        {"soft on a small source", 0.99f, 64, 32, 0.99f, 1, 1, 1, 1},
        {"half soft", 0.5f, 128, 64, 0.5f, 2, 1, 64, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        grain->softness = c.softness;
        Render(grain, c.w, c.h);
        // The bound is written back into the effect's own field, so 1.5 reads as 0.99 after the
        // frame.
        EXPECT_FLOAT_EQ(grain->softness, c.storedSoftness);
        const EffectDraw* grid = Grid();
        ASSERT_NE(grid, nullptr);
        // Distinct x and y values give the columns and rows. Floats can be compared exactly here
        // as long as tiles of one column get the identical x in each row.
        std::set<float> xs;
        std::set<float> ys;
        for (const VorlaEngine::Vector2& corner : grid->offsets)
        {
            xs.insert(corner.x);
            ys.insert(corner.y);
        }
        EXPECT_EQ(xs.size(), c.columns);
        EXPECT_EQ(ys.size(), c.rows);
        EXPECT_EQ(grid->offsets.size(), c.columns * c.rows);
        if (c.targetWidth == 0)
        {
            EXPECT_EQ(grid->destination, m_Destination);
            EXPECT_EQ(PassesOf(grain->noiseMaterial), std::vector<int32_t>{0});
        }
        else
        {
            EXPECT_EQ(grid->destinationWidth, c.targetWidth);
            EXPECT_EQ(grid->destinationHeight, c.targetHeight);
            // Soft grain takes two draws: pass 2, then pass 1. Hard grain goes straight to the
            // destination with pass 0.
            EXPECT_EQ(PassesOf(grain->noiseMaterial), (std::vector<int32_t>{2, 1}));
        }
        MostTemporariesHeld();
    }
}

TEST_F(SceneFilmGrain, MonochromeGrainUsesOneIntensityAndOneTiling)
{
    NoiseAndGrain* grain = NewGrain();
    grain->intensities = VorlaEngine::Vector3(0.2f, 0.4f, 0.6f);
    grain->tiling = VorlaEngine::Vector3(10.0f, 20.0f, 30.0f);
    grain->monochromeTiling = 48.0f;
    for (bool monochrome : {false, true})
    {
        SCOPED_TRACE(monochrome);
        grain->monochrome = monochrome;
        Render(grain, 128, 64);
        const ColorRGBAf intensities = ColorOf(grain->noiseMaterial, EffectNames::kNoisePerChannel);
        const ColorRGBAf tiling = ColorOf(grain->noiseMaterial, EffectNames::kNoiseTilingPerChannel);
        // In monochrome the green and blue intensities become 1 in place of the set 0.4 and 0.6,
        // and the one monochrome tiling replaces the per-channel values. Rendering colour first
        // and then monochrome with the same effect shows that the values are set anew per frame.
        EXPECT_FLOAT_EQ(intensities.g, monochrome ? 1.0f : 0.4f);
        EXPECT_FLOAT_EQ(intensities.b, monochrome ? 1.0f : 0.6f);
        EXPECT_FLOAT_EQ(tiling.r, monochrome ? 48.0f : 10.0f);
        EXPECT_FLOAT_EQ(tiling.b, monochrome ? 48.0f : 30.0f);
    }
}

TEST_F(SceneFilmGrain, AMissingNoiseTextureCopiesAndWarnsEveryFrame)
{
    NoiseAndGrain* grain = NewGrain();
    grain->noiseTexture = nullptr;
    for (int frame = 0; frame < 2; ++frame)
    {
        const std::string reports = CaptureReports([&] { Render(grain, 64, 64); });
        EXPECT_EQ(Occurrences(reports, "no noise texture"), 1u) << reports;
        ASSERT_EQ(m_Draws.size(), 1u);
        EXPECT_EQ(m_Draws[0].kind, EffectDraw::kCopy);
    }
}

TEST_F(SceneFilmGrain, TheComputeVariantRunsOnlyWhereTheDeviceHasCompute)
{
    NoiseAndGrain* grain = NewGrain();
    grain->dx11Grain = true;

    struct Case
    {
        const char* what;
        bool compute;
        bool monochrome;
        float softness;
        std::vector<int32_t> computePasses;
        std::vector<int32_t> standardPasses;
    };

    // Compute passes are 0 for colour and 1 for monochrome; soft grain uses 2 or 3 and then 4.
    // Without compute the standard passes apply, 0 or 2 and 1, and monochrome does not change
    // them. Exactly one of the two lists is filled in each row, so the variants never mix within a
    // frame.
    const Case cases[] = {
        {"colour", true, false, 0.0f, {0}, {}},         {"monochrome", true, true, 0.0f, {1}, {}},
        {"soft colour", true, false, 0.5f, {2, 4}, {}}, {"soft monochrome", true, true, 0.5f, {3, 4}, {}},
        {"no compute", false, false, 0.0f, {}, {0}},    {"no compute, soft", false, true, 0.5f, {}, {2, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Shader level and compute support change together between frames of the same effect, so
        // the choice of variant has to be made again per frame and not kept from the first one.
        m_Caps.m_Caps.shaderLevel = c.compute ? 50 : 30;
        m_Caps.m_Caps.hasComputeShaders = c.compute;
        grain->monochrome = c.monochrome;
        grain->softness = c.softness;
        Render(grain, 128, 64);
        EXPECT_EQ(grain->supportDX11, c.compute);
        EXPECT_EQ(PassesOf(grain->dx11NoiseMaterial), c.computePasses);
        EXPECT_EQ(PassesOf(grain->noiseMaterial), c.standardPasses);
        if (c.compute)
        {
            // The compute noise takes the frame count as its time. The count is read after the
            // frame, so the check relies on Render not advancing it.
            EXPECT_FLOAT_EQ(FloatOf(grain->dx11NoiseMaterial, EffectNames::kDX11NoiseTime),
                            float(VorlaEngine::Time::get_frameCount()));
        }
    }
}
} // namespace
