// The blooms, tone mapping, colour lookup, contrast, overlay, vignetting and film grain on the OpenGL
// ES 3 device over Mesa: every shader compiles and draws, and the frames match CPU references of the
// same formulas on the same small images (within 3/255 at the end of a chain).
#include "Game/Scene/Effects/Bloom.h"
#include "Game/Scene/Effects/ColorCorrectionLut.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectSupport.h"
#include "Game/Scene/Effects/EffectTextures.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/Scene/Effects/Tonemapping.h"
#include "Game/Scene/Effects/Vignetting.h"
#include "Game/Scene/tests/EffectReference.h"
#include "Game/SpriteBatch/tests/ScreenEffectsFixture.h"
#include "Runtime/Core/Math/Random.h"
#include "ScriptAPI/Engine/AnimationCurve.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace
{
using namespace SpriteBatchTesting;
using namespace Game::Scene;
using SceneEffectReference::Rgba;
using VorlaEngine::RenderTexture;
using RefImage = SceneEffectReference::Image;

// The support check and the creation of the HDR targets both use this one value, so a test that
// isn't skipped is sure to ask for the format it checked.
constexpr auto kHalfFormat = VorlaEngine::RenderTextureFormat(2);

// The device's capabilities as the player gives them, with its volume textures.
class VolumeCaps final : public GraphicsCapsSource
{
public:
    // The caps are fetched anew on each call and kept in a member, because the interface hands out
    // a reference. A caller holding that reference sees the values change on the next call.
    const ScriptGraphicsCaps& GetCaps() const override
    {
        m_Caps = m_Device.GetCaps();
        // This comes after the assignment above, which replaces the whole struct. Set earlier, the
        // flag would be overwritten by the device's own value.
        m_Caps.has3DTextures = GetGraphicsCaps().has3DTextures != 0;
        return m_Caps;
    }

private:
    DeviceCaps m_Device;
    // Mutable because GetCaps is const and still has to refill it.
    mutable ScriptGraphicsCaps m_Caps;
};

// The weights add up to 0.998, so pure white gives 0.998 rather than 1. The references that weigh
// by luminance all use this one function, so that they share the same slight shortfall.
float Luminance(const Rgba& c)
{
    return c[0] * 0.22f + c[1] * 0.707f + c[2] * 0.071f;
}

// Common ground for the grading tests. A test draws an effect on the device, reads the frame back
// into a RefImage, computes the same image on the CPU from the quantised source, and compares the
// two with LargestDifference. The grain and bloom fixtures derive from it.
class SceneGradingOnMesa : public ScreenEffectsOnMesa
{
protected:
    void SetUp() override
    {
        ScreenEffectsOnMesa::SetUp();
        // Hands over the address of a member, so the source exists for as long as the test object
        // does.
        SetGraphicsCapsSource(&m_VolumeCaps);
    }

    // Returns the shader even when a check fails. The fatal ASSERT macros need a function
    // returning void, so these are EXPECTs, and a caller may go on with a null shader after the
    // failure is recorded.
    static VorlaEngine::Shader* Scene(const char* name)
    {
        VorlaEngine::Shader* shader = MakeSceneShader(name);
        EXPECT_NE(shader, nullptr) << name;
        // The null test comes first, so a missing shader is reported as a failure and
        // get_isSupported is not called through a null pointer.
        EXPECT_TRUE(shader != nullptr && shader->get_isSupported()) << name;
        return shader;
    }

    // Each call makes a fresh game object with a camera and puts the script on it, so effects made
    // in one test share no component state. The trailing null closes the list of component names.
    template <class T>
    T* NewEffect(const char* name)
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents(name, "Transform", "Camera", nullptr);
        return AddScript<T>(object);
    }

    // Channels in 0..1, rows from the bottom.
    static RefImage ToImage(int32_t w, int32_t h, const std::function<Color(int32_t, int32_t)>& paint)
    {
        // Painting the reference from the same function as the device's texture keeps the two
        // inputs equal, provided the rounding below is applied as well.
        RefImage image(w, h);
        for (int32_t y = 0; y < h; ++y)
        {
            for (int32_t x = 0; x < w; ++x)
            {
                const Color c = paint(x, y);
                // As an 8-bit texture stores it.
                const auto q = [](float v)
                {
                    // Clamps first, then rounds to the nearest of 256 levels. For example 0.05 is
                    // 12.75 steps, stored as 13/255, or about 0.051. Without this the reference
                    // would start from finer values than the device, and the gap would use up part
                    // of the tolerance.
                    return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f;
                };
                image.At(x, y) = {q(c.r), q(c.g), q(c.b), q(c.a)};
            }
        }
        return image;
    }

    // Takes the pixels as GetPixel returns them, with no rounding of its own. It serves both for
    // frames read back and for the textures an effect samples, such as the picture, the curve and
    // the noise.
    static RefImage FromTexture(VorlaEngine::Texture2D* texture)
    {
        const int32_t w = texture->get_width();
        const int32_t h = texture->get_height();
        RefImage image(w, h);
        for (int32_t y = 0; y < h; ++y)
        {
            for (int32_t x = 0; x < w; ++x)
            {
                const VorlaEngine::Color c = texture->GetPixel(x, y);
                image.At(x, y) = {c.r, c.g, c.b, c.a};
            }
        }
        return image;
    }

    // A small render texture read back whole; with VORLA_EFFECT_FRAMES set, also written there as a
    // PNG named `name`, to look at.
    RefImage ReadBack(RenderTexture* target, const std::string& name)
    {
        const int32_t w = target->get_width();
        const int32_t h = target->get_height();
        auto* copy = NewTexture(w, h, "Read Back");
        // ReadPixels reads from the active render texture, so the target has to be made active
        // before the copy.
        RenderTexture::set_active(target);
        copy->ReadPixels(VorlaEngine::Rect(0.0f, 0.0f, float(w), float(h)), 0, 0);
        // Leaves no target active, so that this one isn't still bound when the next draw or read
        // starts.
        RenderTexture::set_active(nullptr);
        // With the variable unset nothing is written and the comparison runs the same way.
        if (const char* folder = std::getenv("VORLA_EFFECT_FRAMES"))
        {
            Managed::ArrayOf<uint8_t>* png = copy->EncodeToPNG();
            // Opening a stream doesn't create the folder. If it is missing, the write fails
            // quietly and no file appears, but the test's result doesn't change.
            std::ofstream out(std::filesystem::path(folder) / (name + ".png"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(png->Elements()), png->Length());
        }
        return FromTexture(copy);
    }

    // The largest channel difference over the colour channels, in 1/255 steps.
    static int LargestDifference(RefImage& a, RefImage& b)
    {
        // The loops follow the size of the first image, so the second must be at least as large.
        // Taking the worst texel rather than a mean lets a single wrong texel fail the test.
        int largest = 0;
        for (int32_t y = 0; y < a.height; ++y)
        {
            for (int32_t x = 0; x < a.width; ++x)
            {
                // Alpha is left out, so a wrong alpha in a drawn frame goes unnoticed by every
                // comparison made here.
                for (size_t c = 0; c < 3; ++c)
                {
                    // Rounds to whole steps: 0.50 against 0.51 is 2.55 steps and counts as 3. A
                    // limit of 3 therefore lets through anything below 3.5 steps.
                    largest = std::max(largest, int(std::lround(std::abs(a.At(x, y)[c] - b.At(x, y)[c]) * 255.0f)));
                }
            }
        }
        return largest;
    }

    // A half-float target holding `scale` times the painted 8-bit image: values up to `scale`.
    RenderTexture* HalfFloat(int32_t w, int32_t h, float scale, const std::function<Color(int32_t, int32_t)>& paint)
    {
        // Painted on an 8-bit target first, so the values carry the same rounding as ToImage. The
        // tests can then multiply the quantised reference by the same scale and get the same HDR
        // input.
        RenderTexture* painted = Painted(w, h, paint);
        auto* target = NewScript<RenderTexture>();
        RenderTexture::Construct(target, w, h, 0, kHalfFormat);
        target->Create();
        RenderTexture::set_active(target);
        // Clears the colour to zero and leaves depth alone, since the target has none. The next
        // draw adds to what is already there, so leftover contents would end up in the HDR image.
        VorlaEngine::GL::Clear(false, true, VorlaEngine::Color(0.0f, 0.0f, 0.0f, 0.0f));
        VorlaEngine::Material* add = CreateEffectMaterial(Scene(EffectNames::kBlendOneOneShader));
        // The factor applied while adding. With a scale of 4, a painted 1.0 becomes 4.0, which the
        // half-float target can hold and an 8-bit one could not.
        add->SetFloat(Managed::NewString(EffectNames::kIntensity), scale);
        VorlaEngine::Graphics::Blit(painted, target, add, 0);
        return target;
    }

    // Kept as a member because SetUp passes its address on.
    VolumeCaps m_VolumeCaps;
};

// A bright square on dark blue, 32 x 32.
Color BrightSquare(int32_t x, int32_t y)
{
    // The bounds are half open: texels 12 to 19 on both axes, an 8 x 8 square. Texel (16, 16) is
    // therefore inside it and (10, 16) lies two texels to its left, which the tests below rely on.
    return x >= 12 && x < 20 && y >= 12 && y < 20 ? Color(1.0f, 0.95f, 0.9f, 1.0f) : Color(0.05f, 0.1f, 0.3f, 1.0f);
}

// A broad check without references: each effect must stay enabled, report no error, visibly change
// the frame and still leave the bright square recognisable.
TEST_F(SceneGradingOnMesa, EveryEffectDrawsWithoutSwitchingItselfOff)
{
    struct Case
    {
        const char* what;
        // A function rather than a ready effect, so each component is created only when its case
        // runs, inside that case's trace.
        std::function<PostEffectsBase*()> make;
        std::function<void(PostEffectsBase*, RenderTexture*, RenderTexture*)> render;
        bool changes;
    };

    // The argument matters only for its type. Callers pass a null pointer that is never
    // dereferenced, and the lambda returned casts the base pointer to that type.
    const auto render = [](auto* effect)
    {
        return [](PostEffectsBase* e, RenderTexture* s, RenderTexture* d)
        {
            // The cast is unchecked, so the type named in a case's render entry must be the type
            // its make function creates.
            static_cast<std::remove_pointer_t<decltype(effect)>*>(e)->OnRenderImage(s, d);
        };
    };
    const Case cases[] = {
        {"bloom",
         [&]
         {
             auto* bloom = NewEffect<Bloom>("Bloom");
             bloom->screenBlendShader = Scene(EffectNames::kBloomScreenBlendShader);
             bloom->lensFlareShader = Scene(EffectNames::kLensFlareCreateShader);
             bloom->blurAndFlaresShader = Scene(EffectNames::kBlurAndFlaresShader);
             bloom->brightPassFilterShader = Scene(EffectNames::kBrightPassFilter2Shader);
             // A non-zero flare intensity, the combined mode and a mask bring the flare work into
             // this frame. NewBloom leaves these three fields alone, because its tests compare the
             // bloom without flares.
             bloom->lensflareIntensity = 1.0f;
             bloom->lensflareMode = Bloom::Combined;
             bloom->lensFlareVignetteMask = MakeFlareVignetteMask(16);
             return bloom;
         },
         render(static_cast<Bloom*>(nullptr)), true},
        {"older bloom",
         [&]
         {
             auto* bloom = NewEffect<BloomAndLensFlares>("Older Bloom");
             bloom->screenBlendShader = Scene(EffectNames::kBloomScreenBlendShader);
             bloom->lensFlareShader = Scene(EffectNames::kLensFlareCreateShader);
             bloom->vignetteShader = Scene(EffectNames::kLensFlareVignetteShader);
             bloom->separableBlurShader = Scene(EffectNames::kSeparableBlurOffsetsShader);
             bloom->addBrightStuffOneOneShader = Scene(EffectNames::kBlendOneOneShader);
             bloom->hollywoodFlaresShader = Scene(EffectNames::kHollywoodFlaresShader);
             bloom->brightPassFilterShader = Scene(EffectNames::kBrightPassFilterShader);
             // The flares have to be switched on here. The comparison with references further down
             // leaves this flag at its default.
             bloom->lensflares = true;
             bloom->lensflareMode = Bloom::Combined;
             return bloom;
         },
         render(static_cast<BloomAndLensFlares*>(nullptr)), true},
        {"tone mapping, adaptive",
         [&]
         {
             auto* tonemapping = NewEffect<Tonemapping>("Tonemapping");
             tonemapping->tonemapper = Scene(EffectNames::kTonemapperShader);
             tonemapping->type = Tonemapping::AdaptiveReinhardAutoWhite;
             // A small reduction square keeps the luminance measurement cheap. The adaptive test
             // uses the same size, there equal to its source.
             tonemapping->adaptiveTextureSize = 16;
             return tonemapping;
         },
         render(static_cast<Tonemapping*>(nullptr)), true},
        {"contrast",
         [&]
         {
             auto* contrast = NewEffect<ContrastEnhance>("Contrast");
             contrast->separableBlurShader = Scene(EffectNames::kSeparableBlurParameterShader);
             contrast->contrastCompositeShader = Scene(EffectNames::kContrastCompositeShader);
             return contrast;
         },
         render(static_cast<ContrastEnhance*>(nullptr)), true},
        {"vignetting, blurred, advanced",
         [&]
         {
             auto* vignetting = NewEffect<Vignetting>("Vignetting");
             vignetting->vignetteShader = Scene(EffectNames::kVignettingShader);
             vignetting->separableBlurShader = Scene(EffectNames::kSeparableBlurParameterShader);
             vignetting->chromAberrationShader = Scene(EffectNames::kChromaticAberrationShader);
             // A non-zero blur brings in the separable blur shader as well, so this case runs all
             // three of the effect's shaders.
             vignetting->blur = 1.0f;
             vignetting->mode = Vignetting::Advanced;
             return vignetting;
         },
         render(static_cast<Vignetting*>(nullptr)), true},
        {"grain, soft",
         [&]
         {
             auto* grain = NewEffect<NoiseAndGrain>("Grain");
             grain->noiseShader = Scene(EffectNames::kNoiseAndGrainShader);
             grain->noiseTexture = MakeGrainTexture(64);
             grain->softness = 0.5f;
             return grain;
         },
         render(static_cast<NoiseAndGrain*>(nullptr)), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PostEffectsBase* effect = c.make();
        RenderTexture* source = Painted(32, 32, BrightSquare);
        RenderTexture* destination = Target(32, 32);
        // The draw runs inside the capture, so anything reported during it ends up in the text
        // that the next two checks print.
        const std::string reports = CaptureReports([&] { c.render(effect, source, destination); });
        EXPECT_TRUE(effect->get_enabled()) << reports;
        // Leaves off the first letter so that both Error and error are found.
        EXPECT_EQ(reports.find("rror"), std::string::npos) << reports;
        RefImage before = ToImage(32, 32, BrightSquare);
        RefImage after = ReadBack(destination, std::string("draws-") + c.what);
        // More than 3 steps, the widest tolerance allowed in the comparisons below, so that
        // rounding alone can't pass for an effect at work.
        EXPECT_GT(LargestDifference(before, after), 3) << "the effect shows";
        // The limit lies between the painted luminances: about 0.96 for the square and about 0.10
        // for the blue around it. A frame that came out black or uniformly dark blue would fail.
        EXPECT_GT(Luminance(after.At(16, 16)), 0.3f) << "the square still shows";
    }
}

// The overlay's five modes over an 8 x 8 image with a 4 x 4 picture.
TEST_F(SceneGradingOnMesa, ScreenOverlayBlendsThePictureAsItsReferenceDoesInEveryMode)
{
    const auto paint = [](int32_t x, int32_t y)
    {
        // Red rises over the columns and green over the rows, both from 0 to 1, so a flipped or
        // transposed picture shows up as a difference. Blue stays at the middle value.
        return Color(float(x) / 7.0f, float(y) / 7.0f, 0.5f, 1.0f);
    };
    auto* overlay = NewEffect<ScreenOverlay>("Overlay");
    overlay->overlayShader = Scene(EffectNames::kBlendModesOverlayShader);
    overlay->texture = MakeOverlayPicture(4);
    overlay->intensity = 0.8f;
    const RefImage source = ToImage(8, 8, paint);
    const RefImage picture = FromTexture(overlay->texture);
    for (int32_t mode = 0; mode <= 4; ++mode)
    {
        SCOPED_TRACE(mode);
        // The same effect serves all five modes, with only this field changing between draws. The
        // source and the target are new each time, so no mode draws over another's result.
        overlay->blendMode = mode;
        RenderTexture* destination = Target(8, 8);
        overlay->OnRenderImage(Painted(8, 8, paint), destination);
        // Fatal on purpose: if the effect has switched itself off, comparing its frame with the
        // reference says nothing.
        ASSERT_TRUE(overlay->get_enabled());
        RefImage drawn = ReadBack(destination, "overlay-" + std::to_string(mode));
        const float k = overlay->intensity;
        RefImage expected = SceneEffectReference::Blit(
            8, 8,
            [&](float u, float v)
            {
                const Rgba c = source.Sample(u, v);
                // The 4 x 4 picture is stretched over the 8 x 8 target, so it is read by
                // coordinate, as the image is, and not texel by texel.
                const Rgba o = picture.Sample(u, v);
                // Starts from the image's own colour, so alpha goes through untouched in every
                // mode.
                Rgba r = c;
                for (size_t i = 0; i < 3; ++i)
                {
                    switch (mode)
                    {
                        case 0:
                            // Additive: with c and o at 0.5 and k at 0.8 this gives 0.9. Brighter
                            // inputs can pass 1.
                            r[i] = c[i] + o[i] * k;
                            break;
                        case 1:
                            // Screen: the same inputs give 1 - 0.5 * 0.6 = 0.7, and for inputs
                            // within 0..1 the result never passes 1.
                            r[i] = 1.0f - (1.0f - c[i]) * (1.0f - o[i] * k);
                            break;
                        case 2:
                            // Here the intensity scales the product itself, so lowering it darkens
                            // the frame and does not fade back to the image: 0.5 * 0.5 * 0.8 =
                            // 0.2.
                            r[i] = c[i] * o[i] * k;
                            break;
                        case 3:
                        {
                            // The branch depends on the image, not the picture. For c = 0.25 and o
                            // = 0.8 it gives 0.4, and the blend by k = 0.8 then gives 0.25 + 0.15
                            // * 0.8 = 0.37.
                            const float blended =
                                c[i] < 0.5f ? 2.0f * c[i] * o[i] : 1.0f - 2.0f * (1.0f - c[i]) * (1.0f - o[i]);
                            r[i] = c[i] + (blended - c[i]) * k;
                            break;
                        }
                        default:
                            // Mode 4 is a plain alpha blend, the only mode that uses the picture's
                            // alpha. Where that is 0 the image stays as it was.
                            r[i] = c[i] + (o[i] - c[i]) * o[3] * k;
                            break;
                    }
                }
                return r;
            });
        EXPECT_LE(LargestDifference(drawn, expected), 2);
    }
}

// Through the identity the image is unchanged; through an inverting strip each colour becomes its
// complement, which the trilinear lookup of that linear table gives exactly.
TEST_F(SceneGradingOnMesa, TheLookupPassesTheImageThroughUnchangedThenInvertsItThroughAConvertedStrip)
{
    // The same capability that VolumeCaps passes on to the effects, so the skip and the effect's
    // own view of the device agree.
    if (!GetGraphicsCaps().has3DTextures)
    {
        GTEST_SKIP() << "no volume textures on this device";
    }
    const auto paint = [](int32_t x, int32_t y)
    {
        // Every channel is a multiple of 1/15, which is exactly 17 steps of 1/255, so 8-bit
        // storage loses nothing. The mixed term in blue, 7/15 at (1, 0) for instance, keeps it
        // from simply following red or green.
        return Color(float(x) / 15.0f, float(y) / 15.0f, float((x * 7 + y * 3) % 16) / 15.0f, 1.0f);
    };
    auto* lut = NewEffect<ColorCorrectionLut>("Lookup");
    lut->shader = Scene(EffectNames::kColorCorrection3DLutShader);
    RefImage source = ToImage(16, 16, paint);

    RenderTexture* unchanged = Target(16, 16);
    // No strip has been converted yet, so this draw shows that the effect works as an identity
    // until it is given a table.
    lut->OnRenderImage(Painted(16, 16, paint), unchanged);
    ASSERT_TRUE(lut->get_enabled());
    RefImage drawn = ReadBack(unchanged, "lookup-identity");
    EXPECT_LE(LargestDifference(drawn, source), 1);

    // The strip is 256 x 16 texels, which is 16 * 16 * 16 entries laid out flat.
    VorlaEngine::Texture2D* strip = MakeIdentityLookupStrip(16);
    for (int32_t y = 0; y < 16; ++y)
    {
        for (int32_t x = 0; x < 256; ++x)
        {
            const VorlaEngine::Color c = strip->GetPixel(x, y);
            // Inverts each entry in place. Starting from the identity strip keeps the strip's
            // layout out of this test: whichever colour an entry stands for, it now holds that
            // colour's complement.
            strip->SetPixel(x, y, VorlaEngine::Color(1.0f - c.r, 1.0f - c.g, 1.0f - c.b, 1.0f));
        }
    }
    strip->Apply();
    // From here on the effect draws with the inverted table. The conversion has to come before the
    // second draw, and the identity draw before the conversion.
    lut->Convert(strip, Managed::NewString("Strips/invert.png"));
    RenderTexture* inverted = Target(16, 16);
    lut->OnRenderImage(Painted(16, 16, paint), inverted);
    RefImage drawnInverted = ReadBack(inverted, "lookup-inverted");
    RefImage expected = SceneEffectReference::Blit(16, 16,
                                                   [&](float u, float v)
                                                   {
                                                       const Rgba c = source.Sample(u, v);
                                                       // Alpha is passed through, since the lookup only
                                                       // replaces colour.
                                                       return Rgba{1.0f - c[0], 1.0f - c[1], 1.0f - c[2], c[3]};
                                                   });
    EXPECT_LE(LargestDifference(drawnInverted, expected), 2);
}

// A 16 x 16 ramp: red from 0 to 4, green half of it, blue falling, in half-float.
Color HdrRampBase(int32_t x, int32_t y)
{
    // Numbers the 256 texels row by row from 0 to 255, so t runs from 0 at (0, 0) to exactly 1 at
    // (15, 15) in whole 8-bit steps. Texel (0, 1), for example, has t = 16/255.
    const float t = float(x + 16 * y) / 255.0f;
    return Color(t, t * 0.5f, 1.0f - t, 1.0f);
}

// A filmic curve with a toe and a shoulder. At 0 it gives 0.004 / 0.06 - 0.0667, just below zero,
// so black stays black. At 11.2 it gives about 0.725, and dividing by that value makes 11.2 the
// input that maps to 1.
float Hable(float x)
{
    return ((x * (0.15f * x + 0.05f) + 0.004f) / (x * (0.15f * x + 0.5f) + 0.06f)) - 0.0667f;
}

TEST_F(SceneGradingOnMesa, ToneMappingOperatorsMatchTheirCurvesOnAnHdrRamp)
{
    if (!VorlaEngine::SystemInfo::SupportsRenderTextureFormat(kHalfFormat))
    {
        GTEST_SKIP() << "no half-float targets on this device";
    }
    auto* tonemapping = NewEffect<Tonemapping>("Tonemapping");
    tonemapping->tonemapper = Scene(EffectNames::kTonemapperShader);
    RefImage base = ToImage(16, 16, HdrRampBase);
    // The cases in the reference below go by these same numbers, so renumbering the operators
    // means changing both.
    for (int32_t type = 0; type <= 4; ++type)
    {
        SCOPED_TRACE(type);
        tonemapping->type = type;
        RenderTexture* destination = Target(16, 16);
        // A new HDR source for each operator, with red up to 4, green up to 2 and blue falling
        // from 4. This covers the part of each curve above 1.
        tonemapping->OnRenderImage(HalfFloat(16, 16, 4.0f, HdrRampBase), destination);
        ASSERT_TRUE(tonemapping->get_enabled());
        RefImage drawn = ReadBack(destination, "tonemapping-" + std::to_string(type));
        const float exposure = tonemapping->exposureAdjustment;
        RefImage curve;
        if (type == Tonemapping::UserCurve)
        {
            // Uses the effect's own curve texture, read after the draw. The test thus checks how
            // the curve is looked up, not the shape of the curve. For the other operators this
            // image stays empty and is never sampled.
            curve = FromTexture(tonemapping->curveTex);
        }
        RefImage expected =
            SceneEffectReference::Blit(16, 16,
                                       [&](float u, float v)
                                       {
                                           Rgba c = base.Sample(u, v);
                                           for (size_t i = 0; i < 3; ++i)
                                           {
                                               // Repeats the scaling that HalfFloat applied on the
                                               // device. The factor has to match the 4.0f passed
                                               // there.
                                               const float hdr = c[i] * 4.0f;
                                               switch (type)
                                               {
                                                   case 0:
                                                       // Approaches 1 without reaching it: an exposed value
                                                       // of 1 gives 0.5 and 4 gives 0.8.
                                                       c[i] = hdr * exposure / (1.0f + hdr * exposure);
                                                       break;
                                                   case 1:
                                                       // The curve texture spans input 0 to 2, so an HDR
                                                       // value of 1 reads its middle and anything from 2 up
                                                       // reads its end. Exposure plays no part in this
                                                       // operator.
                                                       c[i] = curve.Sample(std::clamp(hdr * 0.5f, 0.0f, 1.0f), 0.5f)[0];
                                                       break;
                                                   case 2:
                                                       c[i] = Hable(hdr * exposure) / Hable(11.2f);
                                                       break;
                                                   case 3:
                                                       // A base-2 exponential: an exposed value of 1 gives
                                                       // 0.5, and 2 gives 0.75.
                                                       c[i] = 1.0f - std::exp2(-exposure * hdr);
                                                       break;
                                                   default:
                                                   {
                                                       // The small offset crushes the deepest blacks, and
                                                       // the max keeps x from going negative there. An
                                                       // exposed value of 2.008 gives x = 1, which the next
                                                       // line maps to 6.7 / 7.96, about 0.84.
                                                       const float x = std::max(0.0f, hdr * exposure * 0.5f - 0.004f);
                                                       c[i] = (x * (6.2f * x + 0.5f)) / (x * (6.2f * x + 1.7f) + 0.06f);
                                                   }
                                               }
                                           }
                                           return c;
                                       });
        EXPECT_LE(LargestDifference(drawn, expected), 3);
    }
}

// Two frames of the same image: the first stores the scene's luminance (the exponent of the mean
// logarithm), the second blends towards the same value, so both frames map alike.
TEST_F(SceneGradingOnMesa, AdaptiveToneMappingScalesByTheMeasuredLuminanceOverTwoFrames)
{
    if (!VorlaEngine::SystemInfo::SupportsRenderTextureFormat(kHalfFormat))
    {
        GTEST_SKIP() << "no half-float targets on this device";
    }
    RefImage base = ToImage(16, 16, HdrRampBase);
    for (int32_t type : {Tonemapping::AdaptiveReinhard, Tonemapping::AdaptiveReinhardAutoWhite})
    {
        SCOPED_TRACE(type);
        // A new effect for each type, so the second type doesn't start from luminance stored by
        // the first.
        auto* tonemapping = NewEffect<Tonemapping>("Tonemapping");
        tonemapping->tonemapper = Scene(EffectNames::kTonemapperShader);
        tonemapping->type = type;
        tonemapping->adaptiveTextureSize = 16;
        // Both frames run on the same effect, because the second one must find the luminance that
        // the first one stored.
        for (int frame = 0; frame < 2; ++frame)
        {
            SCOPED_TRACE(frame);
            RenderTexture* destination = Target(16, 16);
            tonemapping->OnRenderImage(HalfFloat(16, 16, 4.0f, HdrRampBase), destination);
            ASSERT_TRUE(tonemapping->get_enabled());
            RefImage drawn = ReadBack(destination, "adaptive-" + std::to_string(type) + "-" + std::to_string(frame));
            // Format 13 holds red and green only: the copy into the reduction square drops blue.
            const bool noBlue = int32_t(tonemapping->rtFormat) == 13;
            // Summed in double precision, so that adding up 256 logarithms brings in no noticeable
            // error.
            double sum = 0.0;
            for (const Rgba& c : base.pixels)
            {
                // Dropping blue affects only the measured luminance; the colours mapped below keep
                // all three channels. The factor 4 can stand outside because luminance is linear.
                const float lum = 4.0f * Luminance(Rgba{c[0], c[1], noBlue ? 0.0f : c[2], 1.0f});
                // The small addend keeps the logarithm finite. Texel (0, 0) is pure blue, so
                // without blue its luminance is 0 and it contributes log(0.001), about -6.9.
                sum += std::log(0.001 + double(lum));
            }
            // The exponent of the mean logarithm is the geometric mean, which a few very bright
            // texels raise far less than they would an ordinary average. The lower bound keeps the
            // division below away from zero.
            const float adapted = std::max(float(std::exp(sum / double(base.pixels.size()))), 0.001f);
            // Moves the measured luminance to middle grey: a texel as bright as the adapted value
            // ends up at middleGrey before the curve is applied.
            const float scale = tonemapping->middleGrey / adapted;
            const float white2 = tonemapping->white * tonemapping->white;
            RefImage expected = SceneEffectReference::Blit(16, 16,
                                                           [&](float u, float v)
                                                           {
                                                               Rgba c = base.Sample(u, v);
                                                               for (size_t i = 0; i < 3; ++i)
                                                               {
                                                                   const float k = c[i] * 4.0f * scale;
                                                                   // The plain curve only approaches 1. The other
                                                                   // reaches exactly 1 where k equals white: white * (1
                                                                   // + 1 / white) / (1 + white) = 1. Values above white
                                                                   // go past 1.
                                                                   c[i] = type == Tonemapping::AdaptiveReinhard
                                                                              ? k / (1.0f + k)
                                                                              : k * (1.0f + k / white2) / (1.0f + k);
                                                               }
                                                               return c;
                                                           });
            EXPECT_LE(LargestDifference(drawn, expected), 3);
        }
    }
}

// The grain replays the shared generator's draws: each quad's noise origin, then the noise read as
// the grid's coordinates say, weighted by the image's luminance.
class SceneGrainOnMesa : public SceneGradingOnMesa
{
protected:
    // One tile of the grain: x and y are its lower corner in target coordinates, su and sv the
    // corner of the noise it starts from, a whole number of noise texels.
    struct Quad
    {
        float x;
        float y;
        float su;
        float sv;
    };

    // Repeats the random draws of the effect's grid from the same seed. It resets the shared
    // generator, so it must run after the draw it explains and not between the seeding and that
    // draw.
    static std::vector<Quad> ReplayGrid(uint32_t seed, int32_t sourceWidth, int32_t sourceHeight, float noiseWidth)
    {
        GetGlobalRandomGenerator().SetSeed(seed);
        std::vector<Quad> quads;
        // The tile's width as a share of the target, with the height corrected by the aspect so
        // that tiles stay square in pixels. For the 128 x 64 image used below that is 0.5 wide and
        // 1 high.
        const float stepX = 1.0f / (float(sourceWidth) / NoiseAndGrain::TILE_AMOUNT);
        const float stepY = stepX * float(sourceWidth) / float(sourceHeight);
        for (float x = 0.0f;;)
        {
            // Columns outside, rows inside: the generator hands out one sequence, so walking the
            // grid in the other order would give the tiles each other's origins.
            for (float y = 0.0f;;)
            {
                // Two separate statements fix which draw is u and which is v. As arguments of one
                // call, their order of evaluation would be up to the compiler.
                const float a = VorlaEngine::Random::Range(0.0f, 1.0f);
                const float b = VorlaEngine::Random::Range(0.0f, 1.0f);
                // Snaps the origin down to a noise texel: a draw of 0.37 over 64 texels is 23.68,
                // so it starts at 23/64. A draw of exactly 1 gives 1, which repeat wrapping reads
                // the same as 0.
                quads.push_back(
                    {x, y, std::floor(a * noiseWidth) / noiseWidth, std::floor(b * noiseWidth) / noiseWidth});
                y += stepY;
                // Tested after the step, so there is at least one row even when a tile is taller
                // than the target. A step of exactly 1 ends the column after a single tile.
                if (!(y < 1.0f))
                {
                    break;
                }
            }
            x += stepX;
            if (!(x < 1.0f))
            {
                break;
            }
        }
        return quads;
    }

    // Bilinear with repeat wrapping, as the effect sets the noise texture.
    static Rgba SampleWrapped(const RefImage& image, float u, float v)
    {
        // Texel centres lie at half positions, hence the subtraction. At u = 0 this gives -0.5, an
        // even mix of the last texel and the first.
        const float x = u * float(image.width) - 0.5f;
        const float y = v * float(image.height) - 0.5f;
        // Floor, not a plain cast: casting -0.5 would give 0 and a negative fraction, where -1 and
        // 0.5 are needed.
        const int32_t x0 = int32_t(std::floor(x));
        const int32_t y0 = int32_t(std::floor(y));
        const float fx = x - float(x0);
        const float fy = y - float(y0);
        const auto at = [&](int32_t tx, int32_t ty)
        {
            // In C++ the remainder of a negative number is negative or zero, so -1 % 64 is -1.
            // Adding the width and taking the remainder again gives 63, the last column.
            tx = ((tx % image.width) + image.width) % image.width;
            ty = ((ty % image.height) + image.height) % image.height;
            return image.pixels[size_t(ty) * size_t(image.width) + size_t(tx)];
        };
        Rgba r{};
        for (size_t c = 0; c < 4; ++c)
        {
            const float bottom = at(x0, y0)[c] * (1.0f - fx) + at(x0 + 1, y0)[c] * fx;
            const float top = at(x0, y0 + 1)[c] * (1.0f - fx) + at(x0 + 1, y0 + 1)[c] * fx;
            r[c] = bottom * (1.0f - fy) + top * fy;
        }
        return r;
    }

    // The noise per channel under the grid at (u, v) of the target, less 0.5, times the intensities.
    static Rgba GrainAt(const std::vector<Quad>& quads, float stepX, float stepY, const RefImage& noise,
                        const NoiseAndGrain& grain, float u, float v)
    {
        const Quad* quad = nullptr;
        for (const Quad& q : quads)
        {
            // Lower bounds are inclusive and upper bounds exclusive, so a point on a shared border
            // belongs to just one tile.
            if (u >= q.x && u < q.x + stepX && v >= q.y && v < q.y + stepY)
            {
                quad = &q;
            }
        }
        Rgba n{0.5f, 0.5f, 0.5f, 1.0f};
        if (quad == nullptr)
        {
            return n;
        }
        // The position inside the tile, from 0 at its lower corner up to, but not including, 1.
        const float lx = (u - quad->x) / stepX;
        const float ly = (v - quad->y) / stepY;
        const float tile = 1.0f / float(noise.width);
        const float tiling[3] = {grain.tiling.x, grain.tiling.y, grain.tiling.z};
        const float per[3] = {grain.intensities.x, grain.intensities.y, grain.intensities.z};
        for (size_t c = 0; c < 3; ++c)
        {
            // Each channel has its own tiling and so reads the noise at its own scale. Across a
            // whole tile the coordinate moves by 1 + tiling noise texels, starting from the tile's
            // random origin.
            const float nu = quad->su + lx * tile + lx * tiling[c] * tile;
            const float nv = quad->sv + ly * tile + ly * tiling[c] * tile;
            // Centres the noise on zero, so it can darken as well as brighten, and a mid-grey
            // noise texel changes nothing.
            n[c] = (SampleWrapped(noise, nu, nv)[c] - 0.5f) * per[c];
        }
        return n;
    }

    // How strongly the grain shows at a given luminance. The general part applies everywhere. The
    // black part falls from full at 0 to none at mid grey, and the white part rises from none
    // there to full at 1.
    static float Weight(const NoiseAndGrain& grain, float lum)
    {
        const float general = grain.generalIntensity * grain.intensityMultiplier;
        const float black = grain.blackIntensity * grain.intensityMultiplier;
        const float white = grain.whiteIntensity * grain.intensityMultiplier;
        const float m = grain.midGrey;
        // With m = 0.25, a luminance of 0.125 gets half the black intensity and 0.625 gets half
        // the white one. Mid grey must lie strictly between 0 and 1, or one of the two divisions
        // is by zero.
        const float w = lum < m ? black * (1.0f + lum * (-1.0f / m)) : white * (lum - m) * (1.0f / (1.0f - m));
        return general + w;
    }
};

Color GreyBands(int32_t x, int32_t y)
{
    // Integer division makes flat blocks of 16 x 16 texels, and the remainder cycles them through
    // 0, 0.25, 0.5, 0.75 and 1. This puts luminances on both sides of mid grey, while flat areas
    // leave the grain as the main detail.
    const float v = float((x / 16 + y / 16) % 5) / 4.0f;
    return Color(v, v * 0.9f, v * 0.8f, 1.0f);
}

TEST_F(SceneGrainOnMesa, StandardAndSoftGrainMatchTheReplayedGrid)
{
    // Which seed is used doesn't matter, as long as the draw and the replay get the same one.
    constexpr uint32_t kSeed = 20261219u;
    auto* grain = NewEffect<NoiseAndGrain>("Grain");
    grain->noiseShader = Scene(EffectNames::kNoiseAndGrainShader);
    grain->noiseTexture = MakeGrainTexture(64);
    grain->generalIntensity = 1.0f;
    grain->intensityMultiplier = 0.5f;
    const RefImage noise = FromTexture(grain->noiseTexture);
    const RefImage source = ToImage(128, 64, GreyBands);
    // These are the steps ReplayGrid works out for a 128 x 64 source, written out for GrainAt. If
    // the image's size changes, both have to be changed too; the count of tiles asserted below
    // guards against forgetting.
    const float stepX = 0.5f;
    const float stepY = 1.0f;
    for (float softness : {0.0f, 0.5f})
    {
        SCOPED_TRACE(softness);
        grain->softness = softness;
        RenderTexture* painted = Painted(128, 64, GreyBands);
        RenderTexture* destination = Target(128, 64);
        // Seeded right before the draw, once the targets exist, so that the effect's first random
        // number is also the first one in the replay.
        GetGlobalRandomGenerator().SetSeed(kSeed);
        grain->OnRenderImage(painted, destination);
        ASSERT_TRUE(grain->get_enabled());
        RefImage drawn = ReadBack(destination, softness == 0.0f ? "grain-standard" : "grain-soft");
        const std::vector<Quad> quads = ReplayGrid(kSeed, 128, 64, 64.0f);
        // Tiles 0.5 wide and 1 high make two columns of one row. Any other count means the grid's
        // steps are not those used in the reference.
        ASSERT_EQ(quads.size(), 2u);
        RefImage expected;
        if (softness == 0.0f)
        {
            // Without softness the noise is read at full size and added directly.
            expected = SceneEffectReference::Blit(128, 64,
                                                  [&](float u, float v)
                                                  {
                                                      Rgba c = source.Sample(u, v);
                                                      const Rgba n = GrainAt(quads, stepX, stepY, noise, *grain, u, v);
                                                      const float w = Weight(*grain, Luminance(c));
                                                      for (size_t i = 0; i < 3; ++i)
                                                      {
                                                          c[i] += n[i] * w;
                                                      }
                                                      return c;
                                                  });
        }
        else
        {
            // Soft grain goes through an image of half the size first. Reading that back at full
            // size is what smooths the noise, so the reference needs the same detour.
            const RefImage soft = SceneEffectReference::Blit(64, 32,
                                                             [&](float u, float v)
                                                             {
                                                                 Rgba n =
                                                                     GrainAt(quads, stepX, stepY, noise, *grain, u, v);
                                                                 for (size_t i = 0; i < 3; ++i)
                                                                 {
                                                                     // Shifts the signed grain to sit around 0.5 for the
                                                                     // intermediate image. The final step takes the same
                                                                     // 0.5 off again.
                                                                     n[i] += 0.5f;
                                                                 }
                                                                 n[3] = 1.0f;
                                                                 return n;
                                                             });
            expected = SceneEffectReference::Blit(128, 64,
                                                  [&](float u, float v)
                                                  {
                                                      Rgba c = source.Sample(u, v);
                                                      const Rgba n = soft.Sample(u, v);
                                                      // The weight comes from the full-size image, so only
                                                      // the noise is softened and the image's own edges
                                                      // stay sharp.
                                                      const float w = Weight(*grain, Luminance(c));
                                                      for (size_t i = 0; i < 3; ++i)
                                                      {
                                                          c[i] += (n[i] - 0.5f) * w;
                                                      }
                                                      return c;
                                                  });
        }
        EXPECT_LE(LargestDifference(drawn, expected), 3);
        // A copy, because LargestDifference takes its images by non-const reference and the source
        // is const.
        RefImage plain = source;
        // Makes sure the match isn't an empty one: a draw without grain, compared with a reference
        // whose grain is negligible, would satisfy the check above.
        EXPECT_GT(LargestDifference(drawn, plain), 8) << "the grain shows";
    }
}

// The seven-tap gauss of the offsets shaders (0.3 in the middle, 0.2, 0.1 and 0.05 each side).
RefImage Gauss7(const RefImage& source, float du, float dv)
{
    return SceneEffectReference::Blit(source.width, source.height,
                                      [&](float u, float v)
                                      {
                                          Rgba sum{};
                                          // One centre tap and two of each other weight add up to
                                          // 0.3 + 2 * 0.35 = 1, so a flat area keeps its value,
                                          // alpha included.
                                          const float weights[4] = {0.3f, 0.2f, 0.1f, 0.05f};
                                          for (int k = -3; k <= 3; ++k)
                                          {
                                              // The callers leave one of the two offsets at zero,
                                              // so a call blurs along one axis and two calls make
                                              // a full blur. Offsets are in texture coordinates,
                                              // not texels.
                                              const Rgba c = source.Sample(u + du * float(k), v + dv * float(k));
                                              for (size_t i = 0; i < 4; ++i)
                                              {
                                                  sum[i] += c[i] * weights[std::abs(k)];
                                              }
                                          }
                                          return sum;
                                      });
}

// Reads the source once for each texel of the new size. Two halvings in a row therefore don't give
// the same result as one jump to a quarter, and callers have to list the same steps as the effect
// takes.
RefImage Resized(const RefImage& source, int32_t w, int32_t h)
{
    return SceneEffectReference::Blit(w, h, [&](float u, float v) { return source.Sample(u, v); });
}

Color Edge(int32_t x, int32_t)
{
    // A vertical step between columns 7 and 8, alike in every row. The right side has a slightly
    // different value per channel, so swapped channels would show.
    return x < 8 ? Color(0.25f, 0.25f, 0.25f, 1.0f) : Color(0.75f, 0.7f, 0.65f, 1.0f);
}

TEST_F(SceneGradingOnMesa, ContrastEnhanceSteepensAnEdgeAsItsReferenceDoes)
{
    auto* contrast = NewEffect<ContrastEnhance>("Contrast");
    contrast->separableBlurShader = Scene(EffectNames::kSeparableBlurParameterShader);
    contrast->contrastCompositeShader = Scene(EffectNames::kContrastCompositeShader);
    contrast->intensity = 0.8f;
    RenderTexture* destination = Target(16, 16);
    contrast->OnRenderImage(Painted(16, 16, Edge), destination);
    ASSERT_TRUE(contrast->get_enabled());
    RefImage drawn = ReadBack(destination, "contrast-edge");

    const RefImage source = ToImage(16, 16, Edge);
    // Down by halves, 16 to 8 to 4, as the effect gets to its quarter size.
    const RefImage quarter = Resized(Resized(source, 8, 8), 4, 4);
    // The spread is counted in texels of the 4 x 4 image, hence the division by 4. The vertical
    // pass runs first and feeds the horizontal one.
    const RefImage vertical = Gauss7(quarter, 0.0f, contrast->blurSpread / 4.0f);
    const RefImage blurred = Gauss7(vertical, contrast->blurSpread / 4.0f, 0.0f);
    RefImage expected = SceneEffectReference::Blit(16, 16,
                                                   [&](float u, float v)
                                                   {
                                                       Rgba c = source.Sample(u, v);
                                                       const Rgba b = blurred.Sample(u, v);
                                                       for (size_t i = 0; i < 3; ++i)
                                                       {
                                                           // Pushes each colour away from its blurred
                                                           // surroundings: with 0.25 in the image, 0.35 in the
                                                           // blur and an intensity of 0.8 the result is 0.17.
                                                           // Where image and blur agree, nothing changes.
                                                           c[i] += (c[i] - b[i]) * contrast->intensity;
                                                       }
                                                       return c;
                                                   });
    EXPECT_LE(LargestDifference(drawn, expected), 3);
    // Columns 6 and 9 lie on either side of the step. These two checks hold the direction of the
    // change apart from the reference, which could share a wrong sign with the shader.
    EXPECT_LT(drawn.At(6, 8)[0], source.Texel(6, 8)[0]) << "darker beside the edge";
    EXPECT_GT(drawn.At(9, 8)[0], source.Texel(9, 8)[0]) << "lighter across it";
}

Color Sunset(int32_t x, int32_t y)
{
    // Red spans the whole range over the columns, green runs from 0.3 to 0.8 over the rows, and
    // blue repeats every four texels along the diagonals, fine detail that a blur or a shift
    // alters clearly.
    return Color(float(x) / 15.0f, 0.3f + float(y) / 30.0f, float((x + y) % 4) / 3.0f, 1.0f);
}

TEST_F(SceneGradingOnMesa, VignettingDarkensBlursAndShiftsTowardsTheCornersAsItsReferenceDoes)
{
    auto* vignetting = NewEffect<Vignetting>("Vignetting");
    vignetting->vignetteShader = Scene(EffectNames::kVignettingShader);
    vignetting->separableBlurShader = Scene(EffectNames::kSeparableBlurParameterShader);
    vignetting->chromAberrationShader = Scene(EffectNames::kChromaticAberrationShader);
    // Stronger than a subtle fringe needs to be, so that the shift of the green channel covers
    // several texels of this small image.
    vignetting->chromaticAberration = 4.0f;
    const RefImage source = ToImage(16, 16, Sunset);
    for (float blur : {0.0f, 1.0f})
    {
        for (int32_t mode : {Vignetting::Simple, Vignetting::Advanced})
        {
            // One effect runs through all four combinations, so the trace names both settings of a
            // failing one.
            SCOPED_TRACE(std::to_string(blur) + " " + std::to_string(mode));
            vignetting->blur = blur;
            vignetting->mode = mode;
            RenderTexture* destination = Target(16, 16);
            vignetting->OnRenderImage(Painted(16, 16, Sunset), destination);
            ASSERT_TRUE(vignetting->get_enabled());
            RefImage drawn =
                ReadBack(destination, "vignetting-" + std::to_string(int(blur)) + "-" + std::to_string(mode));

            // Stays empty when there is no blur. The reference below samples it only under the
            // same condition.
            RefImage half;
            if (blur != 0.0f)
            {
                half = Resized(source, 8, 8);
                // The offset is a fixed fraction of the image rather than a count of texels. The
                // same step serves both axes only because the image is square.
                const float step = vignetting->blurSpread / 512.0f;
                for (int i = 0; i < 2; ++i)
                {
                    half = Gauss7(Gauss7(half, 0.0f, step), step, 0.0f);
                }
            }
            const RefImage vignetted =
                SceneEffectReference::Blit(16, 16,
                                           [&](float u, float v)
                                           {
                                               const float dx = (u - 0.5f) * 2.0f;
                                               const float dy = (v - 0.5f) * 2.0f;
                                               // The squared distance from the centre: 0 in the
                                               // middle, 1 at the middle of each side and 2 in the
                                               // corners.
                                               const float r = dx * dx + dy * dy;
                                               Rgba c = source.Sample(u, v);
                                               if (blur != 0.0f)
                                               {
                                                   const Rgba b = half.Sample(u, v);
                                                   // With a blur of 1 the blurred image takes over
                                                   // completely from the inscribed circle outwards,
                                                   // while the centre stays sharp.
                                                   const float k = std::clamp(blur * r, 0.0f, 1.0f);
                                                   for (size_t i = 0; i < 4; ++i)
                                                   {
                                                       c[i] += (b[i] - c[i]) * k;
                                                   }
                                               }
                                               // Darkening comes after the blur mix. With an
                                               // intensity of 0.25, for instance, a corner keeps 1
                                               // - 2 * 0.25 = 0.5 of its light; the clamp stops
                                               // larger intensities from turning colours negative.
                                               const float mask =
                                                   std::clamp(1.0f - r * vignetting->intensity, 0.0f, 1.0f);
                                               return Rgba{c[0] * mask, c[1] * mask, c[2] * mask, c[3]};
                                           });
            const float texel = 1.0f / 16.0f;
            RefImage expected = SceneEffectReference::Blit(
                16, 16,
                [&](float u, float v)
                {
                    const float dx = (u - 0.5f) * 2.0f;
                    const float dy = (v - 0.5f) * 2.0f;
                    const float r = dx * dx + dy * dy;
                    const Rgba c = vignetted.Sample(u, v);
                    // Grows with the cube of the distance from the centre. With an aberration of 4
                    // it is 4 texels at the middle of a side and 8 on each axis at the very
                    // corner.
                    const float sx = dx * r * vignetting->chromaticAberration * texel;
                    const float sy = dy * r * vignetting->chromaticAberration * texel;
                    // Only green is read from the shifted place, nearer the centre; red and blue
                    // keep their position. This works on the vignetted image, so the order of the
                    // two passes matters.
                    const float green = vignetted.Sample(u - sx, v - sy)[1];
                    if (mode == Vignetting::Simple)
                    {
                        return Rgba{c[0], green, c[2], c[3]};
                    }
                    // Unlike the green shift, this one grows in plain proportion to the distance
                    // from the centre.
                    const float ax = dx * texel * vignetting->axialAberration;
                    const float ay = dy * texel * vignetting->axialAberration;
                    // One tap nearer the centre and one farther out, the same distance along the
                    // radius, so the average below smears the colour radially without moving it.
                    const Rgba a =
                        vignetted.Sample(u - ax * vignetting->blurDistance, v - ay * vignetting->blurDistance);
                    const Rgba b =
                        vignetted.Sample(u + ax * vignetting->blurDistance, v + ay * vignetting->blurDistance);
                    Rgba blurred{};
                    for (size_t i = 0; i < 4; ++i)
                    {
                        blurred[i] = (c[i] + a[i] + b[i]) / 3.0f;
                    }
                    // Bright places take more of the smear and dark ones less, up to the full
                    // amount once the luminance reaches luminanceDependency. That value must not
                    // be zero.
                    const float k = std::clamp(Luminance(blurred) / vignetting->luminanceDependency, 0.0f, 1.0f);
                    // Green is blended from its shifted value, so the advanced mode adds to the
                    // simple one and does not replace it.
                    return Rgba{c[0] + (blurred[0] - c[0]) * k, green + (blurred[1] - green) * k,
                                c[2] + (blurred[2] - c[2]) * k, c[3]};
                });
            EXPECT_LE(LargestDifference(drawn, expected), 3);
            // Red is 1 in column 15 of the source, so this asks for less than 0.8 in the bottom
            // right corner, whatever the reference says.
            EXPECT_LT(drawn.At(15, 0)[0], source.Texel(15, 0)[0] * 0.8f) << "the corner darkens";
        }
    }
}

// Adds what the bloom references are built from: a bright pass, and the sum of an image and its
// bloom. The blur and the resizing come from the free functions above.
class SceneBloomOnMesa : public SceneGradingOnMesa
{
protected:
    // Sets only the shaders and the quality. Threshold, intensity, spread and iterations keep
    // their defaults, which the references read from the effect itself.
    Bloom* NewBloom(int32_t quality)
    {
        auto* bloom = NewEffect<Bloom>("Bloom");
        bloom->screenBlendShader = Scene(EffectNames::kBloomScreenBlendShader);
        bloom->lensFlareShader = Scene(EffectNames::kLensFlareCreateShader);
        bloom->blurAndFlaresShader = Scene(EffectNames::kBlurAndFlaresShader);
        bloom->brightPassFilterShader = Scene(EffectNames::kBrightPassFilter2Shader);
        bloom->quality = quality;
        return bloom;
    }

    // Above the threshold, per channel.
    static RefImage BrightPass(const RefImage& source, float threshold, float scale)
    {
        return SceneEffectReference::Blit(source.width, source.height,
                                          [&](float u, float v)
                                          {
                                              Rgba c = source.Sample(u, v);
                                              for (size_t i = 0; i < 3; ++i)
                                              {
                                                  // Subtracts the threshold rather than cutting at it,
                                                  // so colours fade in from zero and there is no hard
                                                  // edge. With a threshold of 0.5 and a scale of 2,
                                                  // 0.9 becomes 0.8 and 0.4 becomes 0.
                                                  c[i] = std::max(c[i] - threshold, 0.0f) * scale;
                                              }
                                              return c;
                                          });
    }

    // The image plus `intensity` times the bloom read at its coordinates.
    static RefImage Added(const RefImage& source, const RefImage& bloom, float intensity)
    {
        return SceneEffectReference::Blit(source.width, source.height,
                                          [&](float u, float v)
                                          {
                                              Rgba c = source.Sample(u, v);
                                              const Rgba b = bloom.Sample(u, v);
                                              for (size_t i = 0; i < 4; ++i)
                                              {
                                                  // Adds to alpha as well, which the comparisons don't
                                                  // look at.
                                                  c[i] += b[i] * intensity;
                                              }
                                              return c;
                                          });
    }
};

TEST_F(SceneBloomOnMesa, BothBloomQualitiesAndTheOlderBloomMatchTheirReferencesWithoutFlares)
{
    const RefImage source = ToImage(32, 32, BrightSquare);
    // Width over height of the 32 x 32 image. It divides only the horizontal spread, so that the
    // glow would stay round on a wider image.
    const float aspect = 1.0f;
    for (int32_t quality : {Bloom::Cheap, Bloom::High})
    {
        SCOPED_TRACE(quality);
        Bloom* bloom = NewBloom(quality);
        RenderTexture* destination = Target(32, 32);
        bloom->OnRenderImage(Painted(32, 32, BrightSquare), destination);
        ASSERT_TRUE(bloom->get_enabled());
        RefImage drawn = ReadBack(destination, quality == Bloom::Cheap ? "bloom-cheap" : "bloom-high");

        // The image is brought to a quarter by two halvings, 32 to 16 to 8, before anything is cut
        // by the threshold.
        RefImage quarterRez = Resized(Resized(source, 16, 16), 8, 8);
        RefImage second = BrightPass(quarterRez, bloom->bloomThreshhold, 1.0f);
        for (int32_t i = 0; i < bloom->bloomBlurIterations; ++i)
        {
            // The spread widens by a quarter with each iteration: 1, 1.25, 1.5 and so on, times
            // the setting, as a fraction of the image.
            const float spread = (1.0f + float(i) * 0.25f) * bloom->sepBlurSpread / 512.0f;
            // Each round blurs the result of the one before, so the glow widens by repetition as
            // well as by the growing spread.
            second = Gauss7(Gauss7(second, 0.0f, spread), spread / aspect, 0.0f);
            if (quality == Bloom::High)
            {
                // The first iteration is copied in, the later ones screened over it.
                quarterRez = i == 0 ? second
                                    : SceneEffectReference::Blit(8, 8,
                                                                 [&](float u, float v)
                                                                 {
                                                                     const Rgba s = second.Sample(u, v);
                                                                     Rgba q = quarterRez.Sample(u, v);
                                                                     for (size_t c = 0; c < 4; ++c)
                                                                     {
                                                                         // Screening: 0.5 over 0.5 gives 0.75. Values within
                                                                         // 0..1 stay there however many iterations are added
                                                                         // together.
                                                                         q[c] = s[c] + q[c] * (1.0f - s[c]);
                                                                     }
                                                                     return q;
                                                                 });
            }
        }
        if (quality == Bloom::High)
        {
            // The high quality adds up all its blur rounds and enlarges the sum to half size
            // before the final blend. The cheap one uses just the last round, at quarter size.
            second = Resized(Resized(quarterRez, 8, 8), 16, 16);
        }
        RefImage expected = Added(source, second, bloom->bloomIntensity);
        EXPECT_LE(LargestDifference(drawn, expected), 3);
        // Texel (10, 16) is dark blue in the source, two texels outside the square, so extra red
        // there can only come from the glow.
        EXPECT_GT(drawn.At(10, 16)[0], source.Texel(10, 16)[0]) << "the glow spills past the square";
    }

    auto* older = NewEffect<BloomAndLensFlares>("Older Bloom");
    older->screenBlendShader = Scene(EffectNames::kBloomScreenBlendShader);
    older->lensFlareShader = Scene(EffectNames::kLensFlareCreateShader);
    older->vignetteShader = Scene(EffectNames::kLensFlareVignetteShader);
    older->separableBlurShader = Scene(EffectNames::kSeparableBlurOffsetsShader);
    older->addBrightStuffOneOneShader = Scene(EffectNames::kBlendOneOneShader);
    older->hollywoodFlaresShader = Scene(EffectNames::kHollywoodFlaresShader);
    older->brightPassFilterShader = Scene(EffectNames::kBrightPassFilterShader);
    RenderTexture* destination = Target(32, 32);
    older->OnRenderImage(Painted(32, 32, BrightSquare), destination);
    ASSERT_TRUE(older->get_enabled());
    RefImage drawn = ReadBack(destination, "bloom-older");
    // The older effect stretches what is left above the threshold back to the full range, so a
    // channel at 1 stays at 1. The threshold has to be below 1 for this to make sense.
    RefImage quarter = BrightPass(Resized(Resized(source, 16, 16), 8, 8), older->bloomThreshhold,
                                  1.0f / (1.0f - older->bloomThreshhold));
    for (int32_t i = 0; i < older->bloomBlurIterations; ++i)
    {
        // The same scheme as the newer bloom, but the spread grows by half per iteration instead
        // of a quarter.
        const float spread = (1.0f + float(i) * 0.5f) * older->sepBlurSpread / 512.0f;
        quarter = Gauss7(Gauss7(quarter, 0.0f, spread), spread / aspect, 0.0f);
    }
    // The last blurred quarter goes straight into the sum, with no gathering of rounds and no
    // enlarging step, as in the cheap quality.
    RefImage expected = Added(source, quarter, older->bloomIntensity);
    EXPECT_LE(LargestDifference(drawn, expected), 3);
}
} // namespace
