// The blooms and the tone mapping on the recording device: the passes, targets, clears and material
// values each frame draws with, as the draw watcher sees them.
#include "Game/Scene/Effects/Bloom.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectSupport.h"
#include "Game/Scene/Effects/EffectTextures.h"
#include "Game/Scene/Effects/Tonemapping.h"
#include "Game/Scene/tests/EffectSceneFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/AnimationCurve.h"
#include "ScriptAPI/Engine/Camera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace SceneEffectTesting;
using VorlaEngine::RenderTexture;

// One number has two uses: it is cast to RenderTextureFormat when a source is constructed, and it
// indexes the device's supportsRenderTextureFormat table. Both must number the formats alike.
constexpr int32_t kHalfFormat = 2;

// Counts matches that may overlap, because the search resumes one character after the last hit:
// "aa" is found twice in "aaa". An empty part matches at each position, so "ab" would give 3.
size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    {
        ++count;
    }
    return count;
}

// Keeps a second record beside the base fixture's m_Draws. Render clears both and runs one frame
// of an effect, OnDraw adds an entry to m_Seen for each event, and the tests read that list by
// material, kind or destination.
class SceneBloomEffects : public SceneImageEffects
{
protected:
    // A snapshot of one event. An effect sets new values on the same material between passes, so
    // reading the material after the frame would show the last values and not those this draw
    // used.
    struct Drawn
    {
        EffectDraw::Kind kind;
        VorlaEngine::Material* material;
        int32_t pass;
        RenderTexture* destination;
        VorlaEngine::Texture* source;
        // The material's values at the time of the draw.
        ColorRGBAf threshold;
        float exposure = 0.0f;
        float rangeScale = 0.0f;
        // Stays -1 for every event except the taking of a temporary, so a format can be told from
        // one that was not recorded.
        int32_t format = -1;
    };

    void OnDraw(const EffectDraw& draw) override
    {
        // The base keeps its own list, which Forget empties and the last tone mapping test counts.
        // Without this call m_Draws would stay empty while m_Seen filled.
        SceneImageEffects::OnDraw(draw);
        // The initializer names the first six members; exposure, rangeScale and format keep the
        // defaults from their declarations. A member added before threshold would shift these
        // values.
        Drawn d{draw.kind, draw.material, draw.pass, draw.destination, draw.source, ColorRGBAf()};
        if (draw.material != nullptr)
        {
            d.threshold = ColorOf(draw.material, EffectNames::kThreshhold);
            d.exposure = FloatOf(draw.material, EffectNames::kExposureAdjustment);
            d.rangeScale = FloatOf(draw.material, EffectNames::kRangeScale);
        }
        if (draw.kind == EffectDraw::kTakeTemporary)
        {
            d.format = int32_t(draw.destination->get_format());
        }
        m_Seen.push_back(d);
    }

    // Reads the property from the native material behind the script object; the leading colons
    // pick the engine's own Material type. With no native material the result is 0, the same as a
    // property that holds 0.
    static float FloatOf(VorlaEngine::Material* material, const char* property)
    {
        auto* native = dynamic_cast<::Material*>(NativeOf(material));
        return native ? native->GetFloat(FastPropertyName(property)) : 0.0f;
    }

    // The two lists are emptied together, so counts such as "one draw in this frame" and positions
    // counted from the end belong to the latest frame alone.
    void Forget()
    {
        m_Draws.clear();
        m_Seen.clear();
    }

    // Lists pass numbers in drawing order for one material, compared by pointer. Copies, clears,
    // takes and releases are left out even though they stand between the passes in m_Seen.
    std::vector<int32_t> PassesOf(VorlaEngine::Material* material) const
    {
        std::vector<int32_t> passes;
        for (const Drawn& d : m_Seen)
        {
            if (d.kind == EffectDraw::kMaterial && d.material == material)
            {
                passes.push_back(d.pass);
            }
        }
        return passes;
    }

    // Fields not set here keep the component's defaults, and tests lean on that: the flare test
    // never sets the iteration count and expects four blur passes, which is two iterations of two.
    Bloom* NewBloom()
    {
        auto* bloom = OnNewObject<Bloom>("Bloom", true);
        bloom->screenBlendShader = Scene(EffectNames::kBloomScreenBlendShader);
        bloom->lensFlareShader = Scene(EffectNames::kLensFlareCreateShader);
        bloom->blurAndFlaresShader = Scene(EffectNames::kBlurAndFlaresShader);
        bloom->brightPassFilterShader = Scene(EffectNames::kBrightPassFilter2Shader);
        return bloom;
    }

    // The older effect has its own blur, vignette and flare shaders. Its bright pass shader is
    // also a different one, with one pass where the newer effect's has two.
    BloomAndLensFlares* NewOlderBloom()
    {
        auto* bloom = OnNewObject<BloomAndLensFlares>("Bloom", true);
        bloom->screenBlendShader = Scene(EffectNames::kBloomScreenBlendShader);
        bloom->lensFlareShader = Scene(EffectNames::kLensFlareCreateShader);
        bloom->vignetteShader = Scene(EffectNames::kLensFlareVignetteShader);
        bloom->separableBlurShader = Scene(EffectNames::kSeparableBlurOffsetsShader);
        bloom->addBrightStuffOneOneShader = Scene(EffectNames::kBlendOneOneShader);
        bloom->hollywoodFlaresShader = Scene(EffectNames::kHollywoodFlaresShader);
        bloom->brightPassFilterShader = Scene(EffectNames::kBrightPassFilterShader);
        return bloom;
    }

    // A template because the two blooms and the tone mapping are driven alike, by a direct
    // OnRenderImage call. Both targets are made anew on each call, so m_Destination must be
    // compared with draws of the latest frame.
    template <class T>
    void Render(T* effect, int32_t w = 64, int32_t h = 32)
    {
        Forget();
        m_Source = Target(w, h);
        m_Destination = Target(w, h);
        effect->OnRenderImage(m_Source, m_Destination);
    }

    std::vector<Drawn> m_Seen;
    RenderTexture* m_Source = nullptr;
    RenderTexture* m_Destination = nullptr;
};

// The counts are compared for equality, but each must at least exceed the highest pass an effect
// draws. Bloom and the adaptive tone mapping both reach pass 10, so their shaders need 11 passes.
TEST_F(SceneBloomEffects, EveryNewShaderIsMadeWithThePassesItsEffectDraws)
{
    struct Case
    {
        const char* name;
        int32_t passes;
    };

    const Case cases[] = {
        {EffectNames::kBloomScreenBlendShader, 11},    {EffectNames::kLensFlareCreateShader, 1},
        {EffectNames::kBlurAndFlaresShader, 5},        {EffectNames::kBrightPassFilter2Shader, 2},
        {EffectNames::kBrightPassFilterShader, 1},     {EffectNames::kLensFlareVignetteShader, 1},
        {EffectNames::kSeparableBlurOffsetsShader, 1}, {EffectNames::kSeparableBlurParameterShader, 1},
        {EffectNames::kBlendOneOneShader, 1},          {EffectNames::kHollywoodFlaresShader, 4},
        {EffectNames::kTonemapperShader, 11},          {EffectNames::kColorCorrection3DLutShader, 2},
        {EffectNames::kContrastCompositeShader, 1},    {EffectNames::kBlendModesOverlayShader, 5},
        {EffectNames::kVignettingShader, 1},           {EffectNames::kChromaticAberrationShader, 3},
        {EffectNames::kNoiseAndGrainShader, 3},        {EffectNames::kNoiseAndGrainDX11Shader, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string reports;
        VorlaEngine::Shader* shader = nullptr;
        // The shader is made inside the capture and handed out by reference, so a shader that
        // comes back but complained on the way still fails on the empty-report check below.
        reports = CaptureReports([&] { shader = MakeSceneShader(c.name); });
        ASSERT_NE(shader, nullptr) << reports;
        EXPECT_EQ(reports, "");
        VorlaEngine::Material* material = CreateEffectMaterial(shader);
        EXPECT_EQ(material->get_passCount(), c.passes);
    }
}

TEST_F(SceneBloomEffects, BloomClampsItsIterationsIntoTheField)
{
    Bloom* bloom = NewBloom();
    bloom->quality = Bloom::Cheap;
    // Pairs of the stored count and the count used. The range is 1 to 10, and the values just
    // outside it, 0 and 11, stand beside the limits themselves.
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {-3, 1}, {1, 1}, {4, 4}, {10, 10}, {11, 10}};
    for (const auto& [stored, used] : cases)
    {
        SCOPED_TRACE(stored);
        bloom->bloomBlurIterations = stored;
        Render(bloom);
        // The clamped number is written back to the component, so the value that was stored is
        // lost after the first frame.
        EXPECT_EQ(bloom->bloomBlurIterations, used);
        // An iteration is two blur draws, both with pass 4. A stored 11 becomes 10 and gives
        // twenty entries; a stored -3 becomes 1 and gives two.
        EXPECT_EQ(PassesOf(bloom->blurAndFlaresMaterial), std::vector<int32_t>(size_t(2 * used), 4));
        EXPECT_TRUE(PassesOf(bloom->lensFlareMaterial).empty()) << "no flares at intensity 0";
        // The bound is the same for one iteration and for ten, so the blur has to release its
        // temporaries as it goes instead of holding them to the end of the frame.
        EXPECT_LE(MostTemporariesHeld(), 4);
    }
}

TEST_F(SceneBloomEffects, BloomWorksInHalfFloatOnlyWhereTheDeviceHasIt)
{
    Bloom* bloom = NewBloom();

    struct Case
    {
        const char* what;
        int32_t hdr;
        bool halfFloat;
        int32_t screenBlendMode;
        bool doHdr;
        int32_t format;
        // The pass of the final blend. Screen is pass 0 and Add is pass 1, but in half-float a
        // request for Screen is drawn with pass 1 too, as the third row shows.
        int32_t blendPass;
    };

    const Case cases[] = {
        {"on without half-float", Bloom::On, false, Bloom::Screen, false, 7, 0},
        {"on without half-float, adding", Bloom::On, false, Bloom::Add, false, 7, 1},
        {"on", Bloom::On, true, Bloom::Screen, true, kHalfFormat, 1},
        {"auto on an 8-bit source", Bloom::Auto, true, Bloom::Screen, false, 7, 0},
        {"off", Bloom::Off, true, Bloom::Screen, false, 7, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The same component goes through all rows while the device's ability changes under it, so
        // doHdr has to be worked out anew in every frame.
        m_Caps.m_Caps.supportsRenderTextureFormat[kHalfFormat] = c.halfFloat;
        bloom->hdr = c.hdr;
        bloom->screenBlendMode = c.screenBlendMode;
        Render(bloom);
        EXPECT_EQ(bloom->doHdr, c.doHdr);
        for (const Drawn& d : m_Seen)
        {
            if (d.kind == EffectDraw::kTakeTemporary)
            {
                // The device default (7) comes back as the format it stands for.
                EXPECT_EQ(d.format == kHalfFormat, c.format == kHalfFormat) << d.format;
            }
        }
        ASSERT_FALSE(m_Seen.empty());
        const Drawn& last = m_Seen[m_Seen.size() - 4]; // before the three releases
        EXPECT_EQ(last.kind, EffectDraw::kMaterial);
        EXPECT_EQ(last.destination, m_Destination);
        EXPECT_EQ(last.pass, c.blendPass);
    }
}

// The recording device renders no camera in HDR, so a half-float source alone is not enough.
TEST_F(SceneBloomEffects, AutoStaysOutOfHalfFloatForACameraWithoutHdr)
{
    Bloom* bloom = NewBloom();
    bloom->hdr = Bloom::Auto;
    auto* camera = bloom->GetComponent<VorlaEngine::Camera>();
    ASSERT_NE(camera, nullptr);
    // Sets the flag on the native camera, then checks that the script side still reads false. If a
    // device did accept it, the premise of this test would be gone, and the assertion stops it
    // there.
    dynamic_cast<::Camera*>(NativeOf(camera))->SetHDR(true);
    ASSERT_FALSE(camera->get_hdr());
    auto* source = NewScript<RenderTexture>();
    RenderTexture::Construct(source, 64, 32, 0, VorlaEngine::RenderTextureFormat(kHalfFormat));
    source->Create();
    ASSERT_EQ(int32_t(source->get_format()), kHalfFormat);
    // Called directly and not through Render, which would make a source of its own without the
    // half-float format. No frame was drawn before, so m_Seen needs no clearing.
    bloom->OnRenderImage(source, Target(64, 32));
    EXPECT_FALSE(bloom->doHdr);
    for (const Drawn& d : m_Seen)
    {
        if (d.kind == EffectDraw::kTakeTemporary)
        {
            EXPECT_NE(d.format, kHalfFormat);
        }
    }
}

TEST_F(SceneBloomEffects, HighQualityClearsThenCopiesTheFirstIterationAndScreensTheLaterOnes)
{
    Bloom* bloom = NewBloom();
    bloom->bloomBlurIterations = 3;
    Render(bloom, 64, 64);
    // The first take is quarterRez.
    RenderTexture* quarterRez = nullptr;
    // Temporaries come from a pool and have no names, so the target is known by its place in the
    // order of takes.
    for (const Drawn& d : m_Seen)
    {
        if (d.kind == EffectDraw::kTakeTemporary)
        {
            quarterRez = d.destination;
            break;
        }
    }
    ASSERT_NE(quarterRez, nullptr);
    std::vector<std::string> intoQuarter;
    for (const Drawn& d : m_Seen)
    {
        if (d.destination != quarterRez || d.kind == EffectDraw::kTakeTemporary ||
            d.kind == EffectDraw::kReleaseTemporary)
        {
            continue;
        }
        intoQuarter.push_back(d.kind == EffectDraw::kClear  ? "clear"
                              : d.kind == EffectDraw::kCopy ? "copy"
                                                            : "pass " + std::to_string(d.pass));
    }
    // With three iterations the first one is the clear and the copy, and the other two are one
    // pass 10 each. The pass 6 before them fills the target from the earlier stage.
    const std::vector<std::string> expected = {"pass 6", "clear", "copy", "pass 10", "pass 10"};
    EXPECT_EQ(intoQuarter, expected);
    // Pass 6 appears twice here but once in the list above: the draw before the two pass 10 draws
    // goes into quarterRez, and the later one goes to another target. The closing 1 is the final
    // blend.
    EXPECT_EQ(PassesOf(bloom->screenBlend), (std::vector<int32_t>{2, 2, 6, 10, 10, 6, 1}));
}

TEST_F(SceneBloomEffects, LensFlaresRunTheirPassesOnTheTemporaryTheBlurReleasedLast)
{
    Bloom* bloom = NewBloom();
    bloom->lensflareIntensity = 1.0f;

    struct Case
    {
        const char* what;
        int32_t quality;
        int32_t mode;
        std::vector<int32_t> blurAndFlaresPasses;
    };

    // Two bloom iterations give four blur passes before the flares.
    const Case cases[] = {
        {"ghosts, cheap: no flare blur", Bloom::Cheap, Bloom::Ghosting, {4, 4, 4, 4}},
        {"ghosts, high: two flare blurs", Bloom::High, Bloom::Ghosting, {4, 4, 4, 4, 4, 4}},
        {"streaks", Bloom::Cheap, Bloom::Anamorphic, {4, 4, 4, 4, 2, 3, 1, 1, 1, 4, 4, 4, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bloom->quality = c.quality;
        bloom->lensflareMode = c.mode;
        Render(bloom);
        EXPECT_EQ(PassesOf(bloom->blurAndFlaresMaterial), c.blurAndFlaresPasses);
        EXPECT_EQ(PassesOf(bloom->lensFlareMaterial).size(), c.mode == Bloom::Anamorphic ? 0u : 1u);
        // The fourth blur pass is the last of the bloom; the release after it is blur4, and the next
        // take is the flares, the same texture again.
        int32_t blurs = 0;
        RenderTexture* released = nullptr;
        RenderTexture* flares = nullptr;
        for (const Drawn& d : m_Seen)
        {
            // The blur count goes on past four in the high quality and streak rows, so the release
            // has to come before a fifth blur pass to be caught. After that the first take is kept
            // and later ones are passed over.
            if (d.kind == EffectDraw::kMaterial && d.material == bloom->blurAndFlaresMaterial)
            {
                ++blurs;
            }
            else if (blurs == 4 && d.kind == EffectDraw::kReleaseTemporary && released == nullptr)
            {
                released = d.destination;
            }
            else if (released != nullptr && d.kind == EffectDraw::kTakeTemporary && flares == nullptr)
            {
                flares = d.destination;
            }
        }
        ASSERT_NE(released, nullptr);
        // The pool hands back the texture just released, so the flare passes begin on a target
        // that still belonged to the bloom blur a moment before.
        EXPECT_EQ(flares, released);
        EXPECT_EQ(MostTemporariesHeld(), 3);
    }
}

TEST_F(SceneBloomEffects, AFlareMaskVignettesTheGhostsInPlaceAndTheStreaksOnTheWay)
{
    Bloom* bloom = NewBloom();
    bloom->lensflareIntensity = 1.0f;
    // High quality makes a clear of its own in the first blur iteration. Cheap keeps that out, so
    // the empty list of clears below speaks for the flares.
    bloom->quality = Bloom::Cheap;
    bloom->lensFlareVignetteMask = MakeFlareVignetteMask(8);
    for (int32_t mode : {Bloom::Ghosting, Bloom::Combined})
    {
        SCOPED_TRACE(mode);
        bloom->lensflareMode = mode;
        Render(bloom);
        const Drawn* masked = nullptr;
        for (const Drawn& d : m_Seen)
        {
            if (d.kind == EffectDraw::kMaterial && d.material == bloom->screenBlend && (d.pass == 7 || d.pass == 3))
            {
                // Keeps the last match. The pointer reaches into m_Seen and holds until the next
                // Render empties the list, which is why it is looked up again for each mode.
                masked = &d;
            }
        }
        ASSERT_NE(masked, nullptr);
        EXPECT_EQ(masked->pass, mode == Bloom::Ghosting ? 7 : 3);
        EXPECT_EQ(masked->source == nullptr, mode == Bloom::Ghosting) << "in place, from nothing";
        EXPECT_EQ(PassesOf(bloom->lensFlareMaterial).size(), 1u);
        EXPECT_TRUE(Draws(EffectDraw::kClear).empty()) << "with a mask nothing is cleared";
    }
}

// The older effect has a lower limit but no upper one: 20 iterations stay 20 and draw 40 blur
// passes, while -2 becomes 1 and draws 2. With flares off, four of its materials must draw
// nothing.
TEST_F(SceneBloomEffects, OlderBloomRunsEveryIterationAndFlaresOnlyWhenAsked)
{
    BloomAndLensFlares* bloom = NewOlderBloom();
    bloom->bloomBlurIterations = 20;
    Render(bloom);
    EXPECT_EQ(bloom->bloomBlurIterations, 20) << "no upper bound";
    EXPECT_EQ(PassesOf(bloom->separableBlurMaterial).size(), 40u);
    EXPECT_EQ(PassesOf(bloom->screenBlend), (std::vector<int32_t>{2, 2, 1}));
    EXPECT_EQ(PassesOf(bloom->brightPassFilterMaterial).size(), 1u);
    for (VorlaEngine::Material* flare : {bloom->lensFlareMaterial, bloom->vignetteMaterial,
                                         bloom->addBrightStuffBlendOneOneMaterial, bloom->hollywoodFlaresMaterial})
    {
        EXPECT_TRUE(PassesOf(flare).empty());
    }

    bloom->bloomBlurIterations = -2;
    Render(bloom);
    EXPECT_EQ(bloom->bloomBlurIterations, 1);
    EXPECT_EQ(PassesOf(bloom->separableBlurMaterial).size(), 2u);
}

TEST_F(SceneBloomEffects, OlderBrightPassScalesAboveTheThresholdUnlessInHalfFloat)
{
    BloomAndLensFlares* bloom = NewOlderBloom();
    bloom->bloomThreshhold = 0.75f;
    for (bool hdr : {false, true})
    {
        SCOPED_TRACE(hdr);
        bloom->hdr = hdr ? Bloom::On : Bloom::Off;
        Render(bloom);
        EXPECT_EQ(bloom->doHdr, hdr);
        for (const Drawn& d : m_Seen)
        {
            if (d.material == bloom->brightPassFilterMaterial)
            {
                EXPECT_FLOAT_EQ(d.threshold.r, 0.75f);
                // The second component stretches what lies above the threshold back to the full
                // range: 1 / (1 - 0.75) = 4. In half-float it is 1, so bright values keep their
                // size.
                EXPECT_FLOAT_EQ(d.threshold.g, hdr ? 1.0f : 4.0f);
            }
        }
    }
}

TEST_F(SceneBloomEffects, OlderGhostsAreBlendedIntoTheBloomTargetAfterItsDiscard)
{
    BloomAndLensFlares* bloom = NewOlderBloom();
    bloom->lensflares = true;
    bloom->lensflareMode = Bloom::Ghosting;
    Render(bloom);
    RenderTexture* quarterRez = nullptr;
    int32_t takes = 0;
    for (const Drawn& d : m_Seen)
    {
        // The kind is tested first, so the counter moves on takes alone; the second temporary of
        // the frame is the bloom target.
        if (d.kind == EffectDraw::kTakeTemporary && ++takes == 2)
        {
            quarterRez = d.destination;
        }
    }
    ASSERT_NE(quarterRez, nullptr);
    std::vector<std::string> events;
    bool flaring = false;
    for (const Drawn& d : m_Seen)
    {
        // The bright pass material also draws for the bloom itself. The threshold stored with the
        // draw tells the flare's bright pass from that one, and from there on flaring stays true,
        // so earlier events are not listed.
        flaring = flaring || (d.kind == EffectDraw::kMaterial && d.material == bloom->brightPassFilterMaterial &&
                              d.threshold.r == bloom->lensflareThreshhold);
        if (!flaring)
        {
            continue;
        }
        if (d.kind == EffectDraw::kDiscard && d.destination == quarterRez)
        {
            events.push_back("discard bloom");
        }
        else if (d.kind == EffectDraw::kMaterial && d.material == bloom->lensFlareMaterial)
        {
            events.push_back(d.destination == quarterRez ? "ghosts into bloom" : "ghosts elsewhere");
        }
        else if (d.kind == EffectDraw::kMaterial && d.material == bloom->vignetteMaterial)
        {
            events.push_back("vignette");
        }
    }
    // The order matters: a discard gives up the target's contents, so it has to come before the
    // ghosts are drawn into it and not after.
    EXPECT_EQ(events, (std::vector<std::string>{"discard bloom", "vignette", "ghosts into bloom"}));
}

class SceneToneMapping : public SceneBloomEffects
{
protected:
    Tonemapping* NewTonemapping()
    {
        auto* tonemapping = OnNewObject<Tonemapping>("Tonemapping", true);
        tonemapping->tonemapper = Scene(EffectNames::kTonemapperShader);
        return tonemapping;
    }
};

TEST_F(SceneToneMapping, FixedOperatorsUseTheirPassAndAFloorUnderTheExposure)
{
    Tonemapping* tonemapping = NewTonemapping();
    // Indexed by operator type, so type 3 must draw with pass 8. Each of these operators is a
    // single draw straight to the destination, without a temporary.
    const int32_t passes[] = {6, 4, 5, 8, 7};
    for (int32_t type = 0; type <= 4; ++type)
    {
        SCOPED_TRACE(type);
        tonemapping->type = type;
        // Type 3 gets an exposure of 0 to reach the floor of 0.001. The component keeps the raised
        // value, so the exposure is set again for each type.
        tonemapping->exposureAdjustment = type == 3 ? 0.0f : 2.0f;
        Render(tonemapping, 16, 16);
        ASSERT_EQ(m_Seen.size(), 1u);
        EXPECT_EQ(m_Seen[0].pass, passes[type]);
        EXPECT_EQ(m_Seen[0].destination, m_Destination);
        if (type == 3)
        {
            EXPECT_FLOAT_EQ(tonemapping->exposureAdjustment, 0.001f) << "stays raised";
            EXPECT_FLOAT_EQ(m_Seen[0].exposure, 0.001f);
        }
        else if (type != 1)
        {
            EXPECT_FLOAT_EQ(m_Seen[0].exposure, type == 4 ? 1.0f : 2.0f);
        }
    }
}

TEST_F(SceneToneMapping, AnEmptyUserCurveBecomesTheTwoKeyCurveOfRangeTwo)
{
    Tonemapping* tonemapping = NewTonemapping();
    tonemapping->type = Tonemapping::UserCurve;
    Render(tonemapping, 16, 16);
    ASSERT_NE(tonemapping->remapCurve, nullptr);
    EXPECT_EQ(tonemapping->remapCurve->get_length(), 2);
    EXPECT_FLOAT_EQ(tonemapping->remapCurve->get_Item(1).m_Time, 2.0f);
    ASSERT_EQ(m_Seen.size(), 1u);
    // The range scale is one over the time of the curve's last key: 1 / 2 = 0.5. It brings colours
    // from 0 to 2 into the lookup's 0 to 1.
    EXPECT_FLOAT_EQ(m_Seen[0].rangeScale, 0.5f);
    ASSERT_TRUE(VorlaEngine::Object::op_Implicit(tonemapping->curveTex));
    EXPECT_EQ(tonemapping->curveTex->get_width(), 256);
    EXPECT_EQ(tonemapping->curveTex->get_height(), 1);
    // The lookup spans curve times 0 to 2: its middle holds the curve at 1, its end the curve at 2.
    EXPECT_NEAR(tonemapping->curveTex->GetPixel(128, 0).r, tonemapping->remapCurve->Evaluate(128.0f / 255.0f * 2.0f),
                1.0f / 255.0f);
    EXPECT_NEAR(tonemapping->curveTex->GetPixel(255, 0).r, 1.0f, 1.0f / 255.0f);
}

TEST_F(SceneToneMapping, TheAdaptiveChainHalvesDownToOnePixel)
{
    Tonemapping* tonemapping = NewTonemapping();
    tonemapping->type = Tonemapping::AdaptiveReinhardAutoWhite;

    struct Case
    {
        int32_t stored;
        std::vector<int32_t> sizes;
        size_t warnings;
    };

    // The row with 16 has to come first, because the check for the very first adaptation below
    // looks for it. An unusable size of 0 or -5 falls back to 256, with a warning on the first
    // frame and none on the second.
    const Case cases[] = {
        {16, {16, 8, 4, 2, 1}, 0},
        {0, {256, 128, 64, 32, 16, 8, 4, 2, 1}, 1},
        {-5, {256, 128, 64, 32, 16, 8, 4, 2, 1}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        tonemapping->adaptiveTextureSize = c.stored;
        for (int frame = 0; frame < 2; ++frame)
        {
            const std::string reports = CaptureReports([&] { Render(tonemapping, 32, 16); });
            EXPECT_EQ(Occurrences(reports, "adaptive texture size"), frame == 0 ? c.warnings : 0u) << reports;
            std::vector<int32_t> sizes;
            for (const EffectDraw& d : Draws(EffectDraw::kTakeTemporary))
            {
                sizes.push_back(d.destinationWidth);
                EXPECT_EQ(d.destinationWidth, d.destinationHeight);
            }
            EXPECT_EQ(sizes, c.sizes);
            std::vector<int32_t> expected = {1};
            // Five sizes from 16 to 1 have four steps between them: the first is pass 1 and the
            // other three are pass 9. Starting from 256 there are nine sizes and so seven entries
            // of pass 9.
            expected.insert(expected.end(), c.sizes.size() - 2, 9);
            expected.push_back(2);
            expected.push_back(10);
            if (c.stored == 16 && frame == 0)
            {
                // The adaptation is pass 3 while there is no earlier result to blend with and pass
                // 2 afterwards. The result outlives a change of size, so the later rows expect 2
                // from their first frame.
                expected[expected.size() - 2] = 3;
            }
            EXPECT_EQ(PassesOf(tonemapping->tonemapMaterial), expected);
            MostTemporariesHeld();
        }
    }
}

TEST_F(SceneToneMapping, AdaptationStartsAfreshAfterTheEffectWasDisabled)
{
    Tonemapping* tonemapping = NewTonemapping();
    tonemapping->type = Tonemapping::AdaptiveReinhard;
    tonemapping->adaptiveTextureSize = 16;
    std::vector<int32_t> adaptPasses;
    for (int frame = 0; frame < 4; ++frame)
    {
        if (frame == 2)
        {
            // Disabling drops the one-pixel texture that carries the adapted brightness between
            // frames. The third frame therefore starts over, which gives 3, 2, 3, 2 over the four
            // frames.
            tonemapping->OnDisable();
            EXPECT_FALSE(VorlaEngine::Object::op_Implicit(tonemapping->rt));
            tonemapping->OnEnable();
        }
        Render(tonemapping, 16, 16);
        const std::vector<int32_t> passes = PassesOf(tonemapping->tonemapMaterial);
        ASSERT_GE(passes.size(), 3u);
        // The adaptation is the pass before the last; the last one is the operator, pass 0 for
        // this type.
        adaptPasses.push_back(passes[passes.size() - 2]);
        EXPECT_EQ(passes.back(), 0);
        EXPECT_EQ(Draws(EffectDraw::kCopy).size(), 4u) << "the source into the square, then three plain halvings";
        ASSERT_TRUE(VorlaEngine::Object::op_Implicit(tonemapping->rt));
        EXPECT_EQ(tonemapping->rt->get_width(), 1);
        EXPECT_EQ(int32_t(tonemapping->rt->get_format()), 13) << "float where the device has it";
    }
    EXPECT_EQ(adaptPasses, (std::vector<int32_t>{3, 2, 3, 2}));
}

TEST_F(SceneToneMapping, AnUnknownOperatorLogsEveryFrameAndCopies)
{
    Tonemapping* tonemapping = NewTonemapping();
    tonemapping->type = 7;
    tonemapping->adaptiveTextureSize = 16;
    for (int frame = 0; frame < 2; ++frame)
    {
        const std::string reports = CaptureReports([&] { Render(tonemapping, 16, 16); });
        EXPECT_EQ(Occurrences(reports, "operator is not one this effect knows"), 1u) << reports;
        const std::vector<EffectDraw> copies = Draws(EffectDraw::kCopy);
        ASSERT_FALSE(copies.empty());
        EXPECT_EQ(copies.back().source, m_Source);
        EXPECT_EQ(copies.back().destination, m_Destination);
        // The brightness is still measured and adapted, with pass 1 and then 3 or 2, before the
        // type is found unknown. The image then goes through as a plain copy, the last one of the
        // frame.
        EXPECT_EQ(PassesOf(tonemapping->tonemapMaterial), (std::vector<int32_t>{1, frame == 0 ? 3 : 2})) << "no chain";
    }
}

TEST_F(SceneToneMapping, WithoutHalfFloatTargetsTheEffectSwitchesOff)
{
    Tonemapping* tonemapping = NewTonemapping();
    // Taken away before the first frame, so the effect meets the lack of the format when it checks
    // for support. The image must still arrive, hence the one copy.
    m_Caps.m_Caps.supportsRenderTextureFormat[kHalfFormat] = false;
    CaptureReports([&] { Render(tonemapping, 16, 16); });
    EXPECT_FALSE(tonemapping->get_enabled());
    ASSERT_EQ(m_Draws.size(), 1u);
    EXPECT_EQ(m_Draws[0].kind, EffectDraw::kCopy);
}
} // namespace
