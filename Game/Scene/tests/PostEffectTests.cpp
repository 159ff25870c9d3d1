// The post-effect family on the recording device: the separable blur, the fast bloom and the fisheye,
// their passes, sizes and offsets as the draw watcher sees them, and a shader without the passes an
// effect draws switching it off with the frame copied.
#include "Game/Scene/Effects/AntialiasingAsPostEffect.h"
#include "Game/Scene/Effects/Blur.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/FastBloom.h"
#include "Game/Scene/Effects/Quads.h"
#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Game/Scene/tests/EffectSceneFixture.h"
#include "Platform/Managed/Reflection.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Textures/Texture.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace SceneEffectTesting;
using VorlaEngine::RenderTexture;

// Renders image effects on the recording device and checks what was drawn instead of any pixels.
// Each test makes an effect, hands it shaders, calls its render method on targets of known size,
// then compares the recorded passes, material parameters, sizes and textures with worked-out
// values. The fixture's draw watcher fills the logs, so a test that renders more than once must
// call `Forget` in between. A derived fixture does the same job for the static quad and triangle
// mesh caches, emptying them around each test. The last tests cover the registry that turns effect
// names into components on a camera.
class ScenePostEffects : public SceneImageEffects
{
protected:
    // The base must see the draw first, since it keeps the full log that `Draws` and `m_Draws`
    // give back. Copies and temporaries then fall through, so the two extra lists hold one entry
    // per material draw and stay parallel.
    void OnDraw(const EffectDraw& draw) override
    {
        SceneImageEffects::OnDraw(draw);
        if (draw.kind == EffectDraw::kMaterial)
        {
            m_Passes.push_back(draw.pass);
            // The value is read while the draw happens because an effect reuses one material: a
            // later iteration sets a new spread, and reading after the render would give the last
            // one for every pass.
            m_Parameters.push_back(ColorOf(draw.material, EffectNames::kParameter).r);
        }
    }

    // Clears the base's log together with the two lists here. If one were left out, the next case
    // would compare its draws with those of the case before it.
    void Forget()
    {
        m_Draws.clear();
        m_Passes.clear();
        m_Parameters.clear();
    }

    // The shader of `name` with only its first pass.
    static VorlaEngine::Shader* FirstPassOnly(const char* name)
    {
        std::string text = FindSceneShaderText(name);
        // The inner search finds the first pass and the outer one starts a character later, so a
        // first pass at 40 gives a search from 41 and the result is the second pass. The shader
        // must have at least two passes; otherwise the position is `npos` and the erase below
        // throws.
        const size_t second = text.find("    Pass {", text.find("    Pass {") + 1);
        // The cut stops at the brace just before `Fallback`, so that closing brace and the
        // fallback line survive and the shortened text still parses.
        const size_t end = text.rfind("}\nFallback");
        text.erase(second, end - second);
        return ShaderFromText(text);
    }

    // Pass index of each material draw in draw order; -1 stands for a draw of every pass.
    std::vector<int32_t> m_Passes;
    std::vector<float> m_Parameters;
};

// Pass 0 shrinks the frame, then each iteration draws a pair of blur passes, and a plain copy
// brings the result to the destination. One effect object serves all the cases, so its settings
// are written again for each.
TEST_F(ScenePostEffects, BlurWorksAtTheShiftedSizeWideningEachIteration)
{
    auto* blur = OnNewObject<Blur>("Blur");
    blur->blurShader = Scene(EffectNames::kSeparableBlurShader);

    // `passes` and `spreads` run in parallel, one entry per expected material draw. The width and
    // height are those of the first temporary taken.
    struct Case
    {
        const char* what;
        int32_t downsample;
        int32_t iterations;
        int32_t type;
        int32_t width;
        int32_t height;
        std::vector<int32_t> passes;
        std::vector<float> spreads;
    };

    // The sides are shifted right by `downsample`: 1022 x 766 gives 511 x 383 at 1 and 255 x 191
    // at 2, the halves being cut off. The spread starts at 3 divided by the same power of two, so
    // 1.5 at 1 and 0.75 at 2, and grows by 1 with each iteration, 1.5 then 2.5. The light gauss
    // uses passes 3 and 4 in place of 1 and 2.
    const Case cases[] = {
        {"defaults", 1, 2, Blur::StandardGauss, 511, 383, {0, 1, 2, 1, 2}, {1.5f, 1.5f, 1.5f, 2.5f, 2.5f}},
        {"a quarter of each side, odd sizes cut",
         2,
         1,
         Blur::StandardGauss,
         255,
         191,
         {0, 1, 2},
         {0.75f, 0.75f, 0.75f}},
        {"full size", 0, 1, Blur::StandardGauss, 1022, 766, {0, 1, 2}, {3.0f, 3.0f, 3.0f}},
        {"no iterations", 1, 0, Blur::StandardGauss, 511, 383, {0}, {1.5f}},
        {"the light gauss", 1, 1, Blur::SgxGauss, 511, 383, {0, 3, 4}, {1.5f, 1.5f, 1.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        blur->downsample = c.downsample;
        blur->blurIterations = c.iterations;
        blur->blurType = c.type;
        Forget();
        RenderTexture* destination = Target(1022, 766);
        blur->OnRenderImage(Target(1022, 766), destination);
        EXPECT_TRUE(blur->get_enabled());
        EXPECT_EQ(m_Passes, c.passes);
        EXPECT_EQ(m_Parameters, c.spreads);
        const std::vector<EffectDraw> taken = Draws(EffectDraw::kTakeTemporary);
        // Stops the test before the first element is read from an empty list.
        ASSERT_FALSE(taken.empty());
        EXPECT_EQ(taken[0].destinationWidth, c.width);
        EXPECT_EQ(taken[0].destinationHeight, c.height);
        ASSERT_EQ(Draws(EffectDraw::kCopy).size(), 1u);
        EXPECT_EQ(Draws(EffectDraw::kCopy)[0].destination, destination) << "copied back";
        // Two iterations need no more temporaries at once than one does, so each must be given
        // back as soon as the next pass has read it.
        EXPECT_LE(MostTemporariesHeld(), 2);
    }
}

// A shader can compile and still lack passes the effect will draw by index. Both effects must
// notice that before drawing, turn themselves off and pass the frame through unchanged.
TEST_F(ScenePostEffects, AShaderWithoutTheDrawnPassesSwitchesTheEffectOffAndTheFrameIsCopied)
{
    // `make` is called inside the loop, so each effect is built under its own trace. The casts in
    // `render` hold because the `make` of the same row built that very type.
    struct Case
    {
        const char* what;
        std::function<PostEffectsBase*()> make;
        std::function<void(PostEffectsBase*, RenderTexture*, RenderTexture*)> render;
    };

    const Case cases[] = {
        {"blur",
         [&]
         {
             auto* blur = OnNewObject<Blur>("Blur");
             blur->blurShader = FirstPassOnly(EffectNames::kSeparableBlurShader);
             return blur;
         },
         [](PostEffectsBase* e, RenderTexture* s, RenderTexture* d)
         {
             static_cast<Blur*>(e)->OnRenderImage(s, d);
         }},
        {"fast bloom",
         [&]
         {
             auto* bloom = OnNewObject<FastBloom>("Bloom");
             bloom->fastBloomShader = FirstPassOnly(EffectNames::kFastBloomShader);
             return bloom;
         },
         [](PostEffectsBase* e, RenderTexture* s, RenderTexture* d)
         {
             static_cast<FastBloom*>(e)->OnRenderImage(s, d);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PostEffectsBase* effect = c.make();
        Forget();
        RenderTexture* source = Target(64, 64);
        RenderTexture* destination = Target(64, 64);
        // The refusal is reported, and the capture keeps that report out of the test's own output;
        // its text is not checked here.
        CaptureReports([&] { c.render(effect, source, destination); });
        EXPECT_FALSE(effect->get_enabled());
        // A shader that lacks passes marks the effect unsupported, unlike a missing shader, which
        // the fisheye test shows leaving `isSupported` true.
        EXPECT_FALSE(effect->isSupported);
        ASSERT_EQ(m_Draws.size(), 1u) << "nothing but the copy";
        EXPECT_EQ(m_Draws[0].kind, EffectDraw::kCopy);
        EXPECT_EQ(m_Draws[0].source, source);
        EXPECT_EQ(m_Draws[0].destination, destination);
    }
}

// Pass 1 keeps the bright parts, blur pairs widen them, and pass 0 lays the result over the frame.
// The composite comes last and is the draw that reads the original source and writes the
// destination.
TEST_F(ScenePostEffects, FastBloomThresholdsBlursAndComposites)
{
    auto* bloom = OnNewObject<FastBloom>("Bloom");
    bloom->fastBloomShader = Scene(EffectNames::kFastBloomShader);

    struct Case
    {
        const char* what;
        int32_t resolution;
        int32_t iterations;
        int32_t type;
        int32_t width;
        std::vector<int32_t> passes;
        std::vector<float> spreads;
    };

    // Low resolution divides the width by four, 400 to 100, and starts the spread at 0.5; High
    // divides by two, 200, and starts at 1. Three iterations make 1 + 3 x 2 + 1 = 8 draws with
    // spreads 1, 2 and 3, and the composite still carries the last one, 3. The light blur swaps
    // the pair 2 and 3 for 4 and 5.
    const Case cases[] = {
        {"defaults", FastBloom::Low, 1, FastBloom::Standard, 100, {1, 2, 3, 0}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"wider each iteration",
         FastBloom::High,
         3,
         FastBloom::Standard,
         200,
         {1, 2, 3, 2, 3, 2, 3, 0},
         {1.0f, 1.0f, 1.0f, 2.0f, 2.0f, 3.0f, 3.0f, 3.0f}},
        {"the light blur", FastBloom::Low, 1, FastBloom::Sgx, 100, {1, 4, 5, 0}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"no blur", FastBloom::Low, 0, FastBloom::Standard, 100, {1, 0}, {0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bloom->resolution = c.resolution;
        bloom->blurIterations = c.iterations;
        bloom->blurType = c.type;
        Forget();
        RenderTexture* source = Target(400, 200);
        RenderTexture* destination = Target(400, 200);
        bloom->OnRenderImage(source, destination);
        EXPECT_EQ(m_Passes, c.passes);
        EXPECT_EQ(m_Parameters, c.spreads);
        const std::vector<EffectDraw> blits = Draws(EffectDraw::kMaterial);
        ASSERT_FALSE(blits.empty());
        EXPECT_EQ(blits[0].destinationWidth, c.width);
        EXPECT_EQ(blits.back().source, source);
        EXPECT_EQ(blits.back().destination, destination);
        auto* native = dynamic_cast<::Material*>(NativeOf(bloom->fastBloomMaterial));
        // The composite's second input is no blit argument but a texture set on the material, so
        // it is read back from there and compared with the target of the draw before the
        // composite. With no blur that draw is the threshold itself.
        EXPECT_EQ(static_cast<Object*>(native->GetTexture(FastPropertyName(EffectNames::kBloom))),
                  NativeOf(blits[blits.size() - 2].destination))
            << "the last blurred (or thresholded) texture is the bloom";
        EXPECT_LE(MostTemporariesHeld(), 2);
    }
}

// The frame is 400 x 200, so the aspect is 2 and the horizontal strength is twice the vertical:
// 0.05 x 2 x 0.15625 = 0.015625 against 0.0078125. Red and blue carry the horizontal value, green
// and alpha the vertical.
TEST_F(ScenePostEffects, FisheyeScalesItsStrengthByTheAspect)
{
    auto* fisheye = OnNewObject<Fisheye>("Fisheye");
    fisheye->fishEyeShader = Scene(EffectNames::kFisheyeShader);
    fisheye->OnRenderImage(Target(400, 200), Target(400, 200));
    const ColorRGBAf strength = ColorOf(fisheye->fisheyeMaterial, EffectNames::kStrength);
    const float k = 80.0f / 512.0f;
    EXPECT_FLOAT_EQ(strength.r, 0.05f * 2.0f * k);
    EXPECT_FLOAT_EQ(strength.g, 0.05f * k);
    EXPECT_FLOAT_EQ(strength.b, 0.05f * 2.0f * k);
    EXPECT_FLOAT_EQ(strength.a, 0.05f * k);
    ASSERT_EQ(Draws(EffectDraw::kMaterial).size(), 1u);
    EXPECT_EQ(Draws(EffectDraw::kMaterial)[0].pass, -1) << "every pass";

    // The second half takes the shader away from an effect that has already rendered. The earlier
    // draws must go first, or the single expected copy could not be counted.
    Forget();
    fisheye->fishEyeShader = nullptr;
    RenderTexture* source = Target(40, 20);
    CaptureReports([&] { fisheye->OnRenderImage(source, Target(40, 20)); });
    EXPECT_FALSE(fisheye->get_enabled());
    EXPECT_TRUE(fisheye->isSupported) << "a missing shader leaves the device supported";
    ASSERT_EQ(m_Draws.size(), 1u);
    EXPECT_EQ(m_Draws[0].kind, EffectDraw::kCopy);
}

// The quad and triangle caches are static and outlive a test, so they are emptied on both sides of
// each one. A test then starts with no cached meshes and leaves none for the next.
class SceneMeshCaches : public ScenePostEffects
{
protected:
    void SetUp() override
    {
        ScenePostEffects::SetUp();
        Quads::Cleanup();
        Triangles::Cleanup();
    }

    void TearDown() override
    {
        // The cached meshes go before the base fixture takes its scene down.
        Quads::Cleanup();
        Triangles::Cleanup();
        ScenePostEffects::TearDown();
    }

    // Vertex counts in array order, which shows how the primitives were split. The reference cast
    // throws if an element is not a mesh, so a wrong object fails the test.
    static std::vector<uint32_t> VertexCounts(Managed::ArrayOf<VorlaEngine::Mesh*>* meshes)
    {
        std::vector<uint32_t> counts;
        for (int32_t i = 0; i < meshes->Length(); ++i)
        {
            counts.push_back(dynamic_cast<::Mesh&>(*NativeOf((*meshes)[i])).GetVertexCount());
        }
        return counts;
    }
};

// A full mesh holds 43332 / 4 = 10833 quads, so 2 x 10833 + 1 quads fill two meshes and leave one
// quad of 4 vertices. The cache compares the product of width and height, not the two sides, which
// is why the swapped shape gets the same array back.
TEST_F(SceneMeshCaches, QuadsSplitAtTheMeshCapAndAreKeptUntilTheCountChangesOrOneIsGone)
{
    Managed::ArrayOf<VorlaEngine::Mesh*>* first = Quads::GetMeshes(Quads::kQuadsPerMesh * 2 + 1, 1);
    EXPECT_EQ(VertexCounts(first), (std::vector<uint32_t>{43332, 43332, 4}));
    EXPECT_EQ(NativeOf((*first)[0])->GetHideFlags(), 52u);
    EXPECT_EQ(Quads::GetMeshes(Quads::kQuadsPerMesh * 2 + 1, 1), first) << "the same cell count";
    EXPECT_EQ(Quads::GetMeshes(1, Quads::kQuadsPerMesh * 2 + 1), first) << "the same count, another shape";

    // 8 x 4 = 32 quads is a new count, so one mesh of 128 vertices replaces the cached array.
    Managed::ArrayOf<VorlaEngine::Mesh*>* second = Quads::GetMeshes(8, 4);
    EXPECT_NE(second, first);
    EXPECT_EQ(VertexCounts(second), (std::vector<uint32_t>{128}));
    EXPECT_TRUE(VorlaEngine::Object::op_Implicit((*first)[2])) << "the old meshes are left to their owner";
    // The cache has let go of these three meshes, so `Cleanup` no longer reaches them and the test
    // has to delete them itself.
    DeleteObjectNow(NativeOf((*first)[0]));
    DeleteObjectNow(NativeOf((*first)[1]));
    DeleteObjectNow(NativeOf((*first)[2]));

    EXPECT_TRUE(Quads::HasMeshes());
    VorlaEngine::Object::DestroyImmediate((*second)[0]);
    EXPECT_FALSE(Quads::HasMeshes()) << "a cached mesh was destroyed elsewhere";
    // The count is still 32, so a check of the count alone would return the array with the
    // destroyed mesh. The cache must also look at whether its meshes are alive.
    Managed::ArrayOf<VorlaEngine::Mesh*>* rebuilt = Quads::GetMeshes(8, 4);
    EXPECT_NE(rebuilt, second);
    EXPECT_TRUE(Quads::HasMeshes());

    Quads::Cleanup();
    EXPECT_EQ(Quads::meshes, nullptr);
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit((*rebuilt)[0])) << "destroyed by the cleanup";
    EXPECT_FALSE(Quads::HasMeshes());
}

// Every vertex of a primitive sits at the same point, with nothing yet to tell the corners apart
// in position. Cell 5 in rows of 4 is column 1, row 1, and the position maps 0..1 to -1..1: 1/4 x
// 2 - 1 = -0.5 and 1/2 x 2 - 1 = 0.
TEST_F(SceneMeshCaches, EveryCornerSitsAtItsCellsPointAndCarriesItsCell)
{
    // Cell 5 of a 4 x 2 grid: u = 1/4, v = 1/2.
    VorlaEngine::Mesh* quads = Quads::GetMesh(1, 5, 4, 2);
    VorlaEngine::Mesh* triangles = Triangles::GetMesh(1, 5, 4, 2);
    for (VorlaEngine::Mesh* script : {quads, triangles})
    {
        auto& mesh = dynamic_cast<::Mesh&>(*NativeOf(script));
        const MeshChannelPointerConst positions = mesh.GetChannelPointerConst(0, kChannelFormatFloat, 3);
        const MeshChannelPointerConst cells = mesh.GetChannelPointerConst(4, kChannelFormatFloat, 2);
        ASSERT_NE(positions.pointer, nullptr);
        ASSERT_NE(cells.pointer, nullptr);
        for (uint32_t i = 0; i < mesh.GetVertexCount(); ++i)
        {
            SCOPED_TRACE(i);
            // The channels may be interleaved, so each vertex is reached by the channel's stride
            // and not by the size of its floats.
            const auto* p = reinterpret_cast<const float*>(positions.pointer + i * positions.stride);
            const auto* c = reinterpret_cast<const float*>(cells.pointer + i * cells.stride);
            EXPECT_FLOAT_EQ(p[0], -0.5f);
            EXPECT_FLOAT_EQ(p[1], 0.0f);
            EXPECT_FLOAT_EQ(p[2], 1.0f);
            EXPECT_FLOAT_EQ(c[0], 0.25f);
            EXPECT_FLOAT_EQ(c[1], 0.5f);
        }
        // These meshes came straight from `GetMesh` and are in no cache, so they are deleted here.
        DeleteObjectNow(&mesh);
    }
}

// Triangles have a cap of their own: 64998 / 3 = 21666 in a full mesh, and one more opens a second
// mesh of 3 vertices. `currentTris` keeps the count that was asked for.
TEST_F(SceneMeshCaches, TrianglesSplitAtTheirOwnCap)
{
    Managed::ArrayOf<VorlaEngine::Mesh*>* meshes = Triangles::GetMeshes(Triangles::kTrianglesPerMesh + 1, 1);
    EXPECT_EQ(VertexCounts(meshes), (std::vector<uint32_t>{64998, 3}));
    EXPECT_EQ(Triangles::currentTris, Triangles::kTrianglesPerMesh + 1);
    Triangles::Cleanup();
    EXPECT_EQ(Triangles::meshes, nullptr);
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit((*meshes)[1]));
}

TEST_F(ScenePostEffects, AntialiasingRunsTheModesShaderAndCopiesWhereAModeHasNone)
{
    auto* aa = OnNewObject<AntialiasingAsPostEffect>("Antialiasing");
    aa->ssaaShader = Scene(EffectNames::kSSAAShader);
    aa->dlaaShader = Scene(EffectNames::kDLAAShader);
    aa->nfaaShader = Scene(EffectNames::kNFAAShader);
    aa->shaderFXAAPreset2 = Scene(EffectNames::kFXAAPresetAShader);
    // Left empty on purpose: the preset B row needs a mode whose shader is missing while the
    // supersampling shader is present.
    aa->shaderFXAAPreset3 = nullptr;
    aa->shaderFXAAII = Scene(EffectNames::kFXAAIIShader);
    aa->shaderFXAAIII = Scene(EffectNames::kFXAAIIIConsoleShader);

    struct Case
    {
        const char* what;
        int32_t mode;
        bool sharp;
        bool normals;
        std::vector<int32_t> passes;
        bool copied;
    };

    // DLAA draws twice, pass 0 and then 1, or 2 when sharp. NFAA picks one pass, 1 to show its
    // normals. The last two rows have no material to draw with, so the frame is copied and the
    // effect stays enabled.
    const Case cases[] = {
        {"console FXAA, every pass", AntialiasingAsPostEffect::FXAA3Console, false, false, {-1}, false},
        {"DLAA", AntialiasingAsPostEffect::DLAA, false, false, {0, 1}, false},
        {"sharp DLAA", AntialiasingAsPostEffect::DLAA, true, false, {0, 2}, false},
        {"NFAA", AntialiasingAsPostEffect::NFAA, false, false, {0}, false},
        {"NFAA's normals", AntialiasingAsPostEffect::NFAA, false, true, {1}, false},
        {"SSAA", AntialiasingAsPostEffect::SSAA, false, false, {-1}, false},
        {"a mode without its shader", AntialiasingAsPostEffect::FXAA1PresetB, false, false, {}, true},
        {"a mode outside the list", 9, false, false, {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        aa->mode = c.mode;
        aa->dlaaSharp = c.sharp;
        aa->showGeneratedNormals = c.normals;
        Forget();
        CaptureReports([&] { aa->OnRenderImage(Target(64, 64), Target(64, 64)); });
        EXPECT_TRUE(aa->get_enabled()) << "only the supersampling shader decides";
        EXPECT_EQ(m_Passes, c.passes);
        EXPECT_EQ(Draws(EffectDraw::kCopy).size(), c.copied ? 1u : 0u);
        EXPECT_LE(MostTemporariesHeld(), 1);
    }
    // The loop ended on mode 9, which has no material.
    EXPECT_EQ(aa->CurrentAAMaterial(), nullptr);
    aa->mode = AntialiasingAsPostEffect::FXAA3Console;
    EXPECT_EQ(aa->CurrentAAMaterial(), aa->materialFXAAIII);
    auto* console = dynamic_cast<::Material*>(NativeOf(aa->materialFXAAIII));
    aa->edgeSharpness = 6.0f;
    // The setting reaches the material during a render, so one is needed before the value can be
    // read back.
    aa->OnRenderImage(Target(64, 64), Target(64, 64));
    EXPECT_FLOAT_EQ(console->GetFloat(FastPropertyName(EffectNames::kEdgeSharpness)), 6.0f);

    // The materials from the earlier renders still exist, so the effect must check its shader
    // again on every render to switch off here.
    aa->ssaaShader = nullptr;
    Forget();
    CaptureReports([&] { aa->OnRenderImage(Target(64, 64), Target(64, 64)); });
    EXPECT_FALSE(aa->get_enabled()) << "without the supersampling shader the effect is off";
    ASSERT_EQ(m_Draws.size(), 1u);
    EXPECT_EQ(m_Draws[0].kind, EffectDraw::kCopy);
}

// Names are split at commas and matched exactly: repeats and their order are kept, while a space
// or a different case makes an unknown name. One bad name refuses the whole list.
TEST_F(ScenePostEffects, AnEffectListIsReadInOrderAndRefusedWholeForAnEmptyOrUnknownName)
{
    struct Case
    {
        const char* list;
        bool read;
        std::vector<std::string> names;
        const char* named;
    };

    const Case cases[] = {
        {"Blur", true, {"Blur"}, nullptr},
        {"Fisheye,Blur,Fisheye", true, {"Fisheye", "Blur", "Fisheye"}, nullptr},
        {"", false, {}, "an empty effect name"},
        {"Blur,,Fisheye", false, {}, "an empty effect name"},
        {"Blur,", false, {}, "an empty effect name"},
        {"Blur,blur", false, {}, "\"blur\""},
        {"Blur, Fisheye", false, {}, "\" Fisheye\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.list);
        // The starting entry shows both outcomes: a list that is read replaces it, and a refused
        // one leaves it alone.
        std::vector<std::string> names = {"kept"};
        std::string error;
        EXPECT_EQ(ParseSceneEffectList(c.list, names, error), c.read);
        if (c.read)
        {
            EXPECT_EQ(names, c.names);
            // Rows that are read have a null `named`, so they must leave before the search in the
            // error text.
            continue;
        }
        EXPECT_EQ(names, std::vector<std::string>{"kept"}) << "a refused list changes nothing";
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_NE(error.find("known: "), std::string::npos) << error;
        EXPECT_NE(error.find("FastBloom"), std::string::npos) << "the known names are listed: " << error;
    }
}

// The names listed first are a minimum. The loop after them takes whatever the registry holds, so
// a newly registered effect is tested without being added here.
TEST_F(ScenePostEffects, EveryRegisteredEffectGoesOnTheCameraUnderItsClassNameWithShadersItRunsWith)
{
    const std::vector<std::string> names = SceneEffectNames();
    for (const char* expected :
         {"AntialiasingAsPostEffect", "Blur", "BlurEffect", "ContrastStretchEffect", "FastBloom", "Fisheye",
          "GlowEffect", "MotionBlur", "NoiseEffect", "SSAOEffect", "SepiaToneEffect", "TwirlEffect", "VortexEffect"})
    {
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    }
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        auto& camera = *ScriptOf<VorlaEngine::GameObject>(
            &CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr));
        const std::vector<VorlaEngine::MonoBehaviour*> added = AddSceneEffects(camera, {name});
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(Managed::GetObjectClass(reinterpret_cast<Managed::Object*>(added[0]))->name, name);
        EXPECT_EQ(added[0]->get_gameObject(), &camera);
        // `Start` is sent by hand so that the capture surrounds just this effect's start, and an
        // unwanted report can be tied to its name.
        const std::string reports = CaptureReports(
            [&] { added[0]->SendMessage(Managed::NewString("Start"), nullptr, VorlaEngine::SendMessageOptions(0)); });
        EXPECT_TRUE(added[0]->get_enabled()) << reports;
        EXPECT_EQ(reports, "") << "no shader is missing or refused";
    }

    auto& camera =
        *ScriptOf<VorlaEngine::GameObject>(&CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr));
    std::vector<VorlaEngine::MonoBehaviour*> added;
    // An unknown name between two good ones is reported and skipped, and the other two keep their
    // order.
    const std::string reports = CaptureReports(
        [&] {
            added = AddSceneEffects(camera, {"Fisheye", "Nothing", "Blur"});
        });
    ASSERT_EQ(added.size(), 2u) << "an unknown name is skipped";
    EXPECT_NE(reports.find("Nothing"), std::string::npos) << reports;
    EXPECT_NE(dynamic_cast<Fisheye*>(added[0]), nullptr);
    EXPECT_NE(dynamic_cast<Blur*>(added[1]), nullptr);
}
} // namespace
