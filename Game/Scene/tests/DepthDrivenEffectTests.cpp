// The depth-driven image effects on the recording device: depth of field, its scatter form, tilt
// shift, global fog, edge detection and crease shading; their passes, sizes, settings written back
// and the camera flags they ask for, as the draw watcher sees them.
#include "Game/Scene/Effects/DepthOfField34.h"
#include "Game/Scene/Effects/DepthOfFieldScatter.h"
#include "Game/Scene/Effects/EdgeDetectEffectNormals.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/GlobalFog.h"
#include "Game/Scene/Effects/Quads.h"
#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Game/Scene/Effects/SunShafts.h"
#include "Game/Scene/Effects/TiltShiftHdr.h"
#include "Game/Scene/tests/EffectSceneFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/ComputeBuffer.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Mesh.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
using namespace SceneEffectTesting;
using VorlaEngine::RenderTexture;

// Shared fixture for the tests below. It listens to the draw events through OnDraw and keeps a
// short list of pass numbers beside the event list, so a test can compare a frame's whole pass
// sequence with one vector. Tests call OnRenderImage by hand, once per frame, and read the lists
// straight after.
class SceneDepthDrivenEffects : public SceneImageEffects
{
protected:
    void OnDraw(const EffectDraw& draw) override
    {
        SceneImageEffects::OnDraw(draw);
        // The check sits in the watcher, so it covers each blit and copy in these tests without a
        // test asking for it. A null source is let through first, because with a null destination
        // the two would otherwise compare equal and fail.
        if (draw.kind == EffectDraw::kMaterial || draw.kind == EffectDraw::kCopy)
        {
            // OpenGL ES leaves a draw that samples its own target undefined.
            EXPECT_FALSE(draw.source != nullptr && draw.source == draw.destination)
                << "a blit of a texture onto itself, pass " << draw.pass;
        }
        // Copies, mesh draws, indirect draws and temporaries stay out of m_Passes. An exact list
        // such as {0, 6, 11, 12} therefore names shader passes alone, and the other events have to
        // be looked up by kind with Draws or Count.
        if (draw.kind == EffectDraw::kMaterial || draw.kind == EffectDraw::kQuad)
        {
            m_Passes.push_back(draw.pass);
        }
    }

    void Forget()
    {
        // Both lists have to go together, since tests read them side by side. Without this call a
        // frame's events are added behind those of the frame before, and checks on the first entry
        // or on exact lists would see the older frame.
        m_Draws.clear();
        m_Passes.clear();
    }

    // Each call makes a new object and points m_Camera and m_Native at its camera. A test that
    // builds two effects must save m_Native before the second call, as the flat camera test does.
    template <class T>
    T* OnCamera(const char* name)
    {
        T* effect = OnNewObject<T>(name, true);
        m_Camera = effect->template GetComponent<VorlaEngine::Camera>();
        m_Native = dynamic_cast<::Camera*>(NativeOf(m_Camera));
        // Near 1 and far 101 leave a range of exactly 100 units, so expected distances stay easy
        // to work out: a focal point at 11 lies (11 - 1) / 100 = 0.1 into the range. Changing
        // either plane changes the numbers in the depth of field and fog tests.
        m_Native->SetNear(1.0f);
        m_Native->SetFar(101.0f);
        return effect;
    }

    bool Drew(int32_t pass) const { return std::find(m_Passes.begin(), m_Passes.end(), pass) != m_Passes.end(); }

    // Pass numbers count within one shader, so an effect with several materials can use the same
    // number for different work. Matching the material as well tells pass 1 of the blur material
    // from pass 1 of the main one, which Drew cannot do.
    bool DrewWith(VorlaEngine::Material* material, int32_t pass) const
    {
        for (const EffectDraw& draw : m_Draws)
        {
            if (draw.kind == EffectDraw::kMaterial && draw.material == material && draw.pass == pass)
            {
                return true;
            }
        }
        return false;
    }

    int32_t Count(EffectDraw::Kind kind) const { return int32_t(Draws(kind).size()); }

    static float FloatOf(VorlaEngine::Material* material, const char* property)
    {
        auto* native = dynamic_cast<::Material*>(NativeOf(material));
        // NAN compares unequal to everything, so a material with no native side fails the
        // expectation. Returning 0 would let the tilt shift test, which expects a blur size of 0,
        // pass without a material.
        return native ? native->GetFloat(FastPropertyName(property)) : NAN;
    }

    VorlaEngine::Camera* m_Camera = nullptr;
    ::Camera* m_Native = nullptr;
    std::vector<int32_t> m_Passes;
};

// The bokeh shader is left unset on purpose of the callers: the bokeh test needs a first frame
// without it and assigns it afterwards.
DepthOfField34* NewDepthOfField(DepthOfField34* dof)
{
    dof->dofShader = MakeSceneShader(EffectNames::kDepthOfFieldShader);
    dof->dofBlurShader = MakeSceneShader(EffectNames::kDepthOfFieldBlurShader);
    return dof;
}

TEST_F(SceneDepthDrivenEffects, DepthOfFieldPicksItsDividersRaisesSmoothnessAndBlursTheForegroundOnlyPastTheNearPlane)
{
    DepthOfField34* dof = NewDepthOfField(OnCamera<DepthOfField34>("Dof"));
    EXPECT_EQ(int32_t(DepthOfField34::DofBlurriness::VeryHigh), 4);

    struct Dividers
    {
        int32_t resolution;
        int32_t divider;
        int32_t low;
    };

    // The low divider builds on the medium one. At a width of 64, resolution 4 gives 64 / 2 = 32
    // for medium and 64 / 4 = 16 for low, while resolution 3 uses 32 for both. The values 1 and 7
    // both fall back to full size.
    for (const Dividers& c :
         {Dividers{2, 1, 2}, Dividers{3, 2, 2}, Dividers{4, 2, 4}, Dividers{1, 1, 1}, Dividers{7, 1, 1}})
    {
        SCOPED_TRACE(c.resolution);
        dof->resolution = c.resolution;
        EXPECT_EQ(dof->GetDividerBasedOnQuality(), c.divider);
        EXPECT_EQ(dof->GetLowResolutionDividerBasedOnQuality(dof->GetDividerBasedOnQuality()), c.low);
        Forget();
        dof->OnRenderImage(Target(64, 32), Target(64, 32));
        const std::vector<EffectDraw> taken = Draws(EffectDraw::kTakeTemporary);
        // This has to be fatal, because the lines below index entries 0 and 2 and would read past
        // the end of a shorter list.
        ASSERT_GE(taken.size(), 3u);
        EXPECT_EQ(taken[0].destinationWidth, 64 / c.divider) << "medium";
        EXPECT_EQ(taken[2].destinationWidth, 64 / c.low) << "low";
        MostTemporariesHeld();
    }

    // focalPoint has not been assigned yet, so its default is in use here. The raised smoothness
    // is read back from the public field itself: 0.05 goes in and 0.1 stays there after the frame.
    // The ratio is 64 / 32 = 2.
    dof->resolution = int32_t(DepthOfField34::DofResolution::Low);
    dof->smoothness = 0.05f;
    dof->OnRenderImage(Target(64, 32), Target(64, 32));
    EXPECT_FLOAT_EQ(dof->smoothness, 0.1f);
    EXPECT_FLOAT_EQ(dof->widthOverHeight, 2.0f);
    EXPECT_FLOAT_EQ(dof->focalDistance01, 0.0f) << "the focal point sits on the near plane";

    struct Foreground
    {
        const char* what;
        int32_t quality;
        float focalPoint;
        bool blurs;
    };

    // Two conditions must hold together. The first row has a focal point well past the near plane,
    // so quality alone turns the foreground off. The other rows keep quality 2 and move the point
    // around the near plane at 1, where a point exactly on the plane still counts as no
    // foreground.
    const Foreground cases[] = {
        {"background only", 1, 20.0f, false},
        {"on the near plane", 2, 1.0f, false},
        {"inside it", 2, 0.5f, false},
        {"past it", 2, 20.0f, true},
    };
    for (const Foreground& c : cases)
    {
        SCOPED_TRACE(c.what);
        dof->quality = c.quality;
        dof->focalPoint = c.focalPoint;
        Forget();
        RenderTexture* destination = Target(64, 32);
        dof->OnRenderImage(Target(64, 32), destination);
        EXPECT_EQ(DrewWith(dof->dofMaterial, 5), c.blurs) << "foreground amount";
        EXPECT_EQ(DrewWith(dof->dofMaterial, 4), c.blurs) << "foreground composite";
        EXPECT_EQ(DrewWith(dof->dofBlurMaterial, 1), c.blurs) << "foreground blur";
        const std::vector<EffectDraw> blits = Draws(EffectDraw::kMaterial);
        ASSERT_FALSE(blits.empty());
        EXPECT_EQ(blits.back().destination, destination);
        // Whichever composite runs last must be the one that writes the destination: pass 4 when
        // the foreground is blurred, pass 0 when the background is the last layer.
        EXPECT_EQ(blits.back().pass, c.blurs ? 4 : 0);
        MostTemporariesHeld();
    }
    // The background amount goes into the source's alpha through a same-sized copy.
    const std::vector<EffectDraw> blits = Draws(EffectDraw::kMaterial);
    // The events still belong to the last case of the loop, since Forget runs at the start of a
    // case and not after it.
    EXPECT_EQ(blits[0].pass, 3);
    EXPECT_EQ(blits[0].destinationWidth, 64);
    EXPECT_EQ(Draws(EffectDraw::kCopy)[0].source, blits[0].destination);
}

TEST_F(SceneDepthDrivenEffects, DepthOfFieldFocusesOnAnObjectOverTheFarPlaneAlone)
{
    DepthOfField34* dof = NewDepthOfField(OnCamera<DepthOfField34>("Dof"));
    dof->focalPoint = 11.0f;
    dof->OnRenderImage(Target(32, 32), Target(32, 32));
    EXPECT_NEAR(dof->focalDistance01, 10.0f / 100.0f, 1e-4f) << "ten units past the near plane over the range";
    EXPECT_NEAR(dof->focalStartCurve, dof->focalDistance01 * 0.5f, 1e-5f);

    Vorla::GameObject& target = CreateGameObjectWithComponents("Focus", "Transform", nullptr);
    auto* focus = ScriptOf<VorlaEngine::Transform>(target.GetTransform());
    // The two formulas differ just enough to tell apart. Over the far plane alone the result is
    // 50.5 / 101 = 0.5; measured from the near plane it would be 49.5 / 100 = 0.495, well outside
    // the tolerance of 0.0001.
    focus->set_position(VorlaEngine::Vector3(0.0f, 0.0f, 50.5f));
    dof->objectFocus = focus;
    // With the simple mode off the curves come straight from the focalZ fields, no longer from the
    // focal distance, so 3 and 4 must arrive unchanged.
    dof->simpleTweakMode = false;
    dof->focalZStartCurve = 3.0f;
    dof->focalZEndCurve = 4.0f;
    dof->OnRenderImage(Target(32, 32), Target(32, 32));
    EXPECT_NEAR(dof->focalDistance01, 50.5f / 101.0f, 1e-4f) << "in either mode";
    EXPECT_FLOAT_EQ(dof->focalStartCurve, 3.0f);
    EXPECT_FLOAT_EQ(dof->focalEndCurve, 4.0f);
}

TEST_F(SceneDepthDrivenEffects, BokehNeedsItsShaderAndSplatsEveryCachedMeshBeforeCompositing)
{
    DepthOfField34* dof = NewDepthOfField(OnCamera<DepthOfField34>("Dof"));
    dof->bokeh = true;
    dof->OnRenderImage(Target(64, 64), Target(64, 64));
    EXPECT_FALSE(dof->bokeh) << "no bokeh shader";
    EXPECT_FALSE(dof->bokehSupport);
    // Support is worked out again on the next frame and comes back with the shader, but the bokeh
    // switch was written to false and stays so. That is why the test has to set it again before
    // any mesh is drawn.
    dof->bokehShader = MakeSceneShader(EffectNames::kBokehShader);
    dof->OnRenderImage(Target(64, 64), Target(64, 64));
    EXPECT_FALSE(dof->bokeh) << "switched off for good";
    EXPECT_TRUE(dof->bokehSupport);
    EXPECT_EQ(Count(EffectDraw::kMesh), 0);

    dof->bokeh = true;
    Forget();
    dof->OnRenderImage(Target(64, 64), Target(64, 64));
    EXPECT_TRUE(dof->bokeh);
    ASSERT_TRUE(Quads::HasMeshes());
    // The count is read after the frame because the effect fills this static cache while
    // rendering. It is then compared with the number of mesh draws, so each cached mesh is drawn
    // once.
    const int32_t meshes = Quads::meshes->Length();
    EXPECT_GE(meshes, 1);
    EXPECT_EQ(Count(EffectDraw::kMesh), meshes);
    size_t firstMesh = 0;
    while (m_Draws[firstMesh].kind != EffectDraw::kMesh)
    {
        ++firstMesh;
    }
    EXPECT_EQ(m_Draws[firstMesh].pass, 0);
    // The mesh draws are expected in one unbroken run, so the event right behind them is the
    // composite: with the first mesh at index 7 and two meshes, it is index 9. The reference
    // points into m_Draws and must not be used after another frame or Forget.
    const EffectDraw& composite = m_Draws[firstMesh + size_t(meshes)];
    EXPECT_EQ(composite.kind, EffectDraw::kMaterial);
    EXPECT_EQ(composite.pass, 8);
    EXPECT_TRUE(DrewWith(dof->dofMaterial, 11)) << "the bokeh sources";
    MostTemporariesHeld();

    dof->set_enabled(false);
    EXPECT_FALSE(Quads::HasMeshes()) << "OnDisable cleans the quad cache";
}

DepthOfFieldScatter* NewScatter(DepthOfFieldScatter* dof)
{
    dof->dofHdrShader = MakeSceneShader(EffectNames::kDepthOfFieldScatterShader);
    dof->dx11BokehShader = MakeSceneShader(EffectNames::kBokehSplatShader);
    return dof;
}

TEST_F(SceneDepthDrivenEffects, ScatterClampsItsSettingsAndPicksTheDiscPassesBySampleCount)
{
    DepthOfFieldScatter* dof = NewScatter(OnCamera<DepthOfFieldScatter>("Scatter"));
    // All three values lie outside their range on different sides: 3 comes down to 2, -1 goes up
    // to 0, and 0 goes up to 0.1. The effect stores the results in its public fields, which is
    // where they are read back.
    dof->focalSize = 3.0f;
    dof->aperture = -1.0f;
    dof->maxBlurSize = 0.0f;
    dof->OnRenderImage(Target(32, 32), Target(32, 32));
    EXPECT_FLOAT_EQ(dof->focalSize, 2.0f);
    EXPECT_FLOAT_EQ(dof->aperture, 0.0f);
    EXPECT_FLOAT_EQ(dof->maxBlurSize, 0.1f);

    struct Case
    {
        int32_t samples;
        int32_t blur;
        int32_t composite;
    };

    // The clamp above left 0.1 in this field. The value 2 also feeds the high resolution check
    // further down, which expects twice this size.
    dof->maxBlurSize = 2.0f;
    // The sample count picks blur and composite separately. Count 1 already changes the blur pass
    // from 11 to 17, but the composite moves from 12 to 18 only at count 2.
    for (const Case& c : {Case{0, 11, 12}, Case{1, 17, 12}, Case{2, 17, 18}})
    {
        SCOPED_TRACE(c.samples);
        dof->blurSampleCount = c.samples;
        Forget();
        RenderTexture* destination = Target(32, 32);
        dof->OnRenderImage(Target(32, 32), destination);
        EXPECT_EQ(m_Passes, (std::vector<int32_t>{0, 6, c.blur, c.composite}));
        EXPECT_EQ(Draws(EffectDraw::kMaterial).back().destination, destination);
        EXPECT_EQ(Draws(EffectDraw::kTakeTemporary)[1].destinationWidth, 16) << "half size";
        MostTemporariesHeld();
    }

    dof->highResolution = true;
    // One frame could not show a build-up. Doubling the stored width would give 4 and then 8,
    // while doubling maxBlurSize gives 2 * 2 = 4 both times. The sample count is still 2 from the
    // last loop case, hence pass 17.
    for (int frame = 0; frame < 2; ++frame)
    {
        Forget();
        dof->OnRenderImage(Target(32, 32), Target(32, 32));
        EXPECT_FLOAT_EQ(dof->internalBlurWidth, 4.0f) << "doubled from the size each frame, frame " << frame;
        EXPECT_EQ(m_Passes, (std::vector<int32_t>{0, 17}));
    }

    dof->highResolution = false;
    dof->nearBlur = true;
    Forget();
    dof->OnRenderImage(Target(32, 32), Target(32, 32));
    // Passes 4, 2, 2 and 13 stand where pass 0 stood without near blur. The rest, 6, 17 and 18, is
    // the low resolution sequence for sample count 2.
    EXPECT_EQ(m_Passes, (std::vector<int32_t>{4, 2, 2, 13, 6, 17, 18})) << "the foreground amount spreads first";
    dof->visualizeFocus = true;
    Forget();
    dof->OnRenderImage(Target(32, 32), Target(32, 32));
    EXPECT_EQ(m_Passes.back(), 16);
    EXPECT_EQ(Count(EffectDraw::kIndirect), 0);
}

TEST_F(SceneDepthDrivenEffects, ScatterWithComputeSpawnsIntoItsBuffersAndDrawsThemIndirect)
{
    // The device abilities are set before the effect is created, so its support checks see compute
    // from the start.
    m_Caps.m_Caps.shaderLevel = 50;
    m_Caps.m_Caps.hasComputeShaders = true;
    DepthOfFieldScatter* dof = NewScatter(OnCamera<DepthOfFieldScatter>("Scatter"));
    dof->blurType = DepthOfFieldScatter::DX11;

    for (bool high : {true, false})
    {
        SCOPED_TRACE(high ? "high resolution" : "low resolution");
        dof->highResolution = high;
        Forget();
        dof->OnRenderImage(Target(64, 64), Target(64, 64));
        ASSERT_NE(dof->cbPoints, nullptr);
        ASSERT_NE(dof->cbDrawArgs, nullptr);
        const std::vector<EffectDraw> bound = Draws(EffectDraw::kRandomWrite);
        ASSERT_EQ(bound.size(), 2u);
        // For these event kinds pass holds no shader pass. A random write event carries 1 for the
        // binding and -1 for the clearing, and a count copy carries its byte offset.
        EXPECT_EQ(bound[0].pass, 1);
        EXPECT_EQ(bound[0].buffer, dof->cbPoints);
        EXPECT_EQ(bound[1].pass, -1) << "cleared after the spawning blit";
        const std::vector<EffectDraw> counts = Draws(EffectDraw::kCopyCount);
        ASSERT_EQ(counts.size(), 1u);
        EXPECT_EQ(counts[0].buffer, dof->cbPoints);
        EXPECT_EQ(counts[0].argsBuffer, dof->cbDrawArgs);
        EXPECT_EQ(counts[0].pass, 0) << "offset";
        const std::vector<EffectDraw> drawn = Draws(EffectDraw::kIndirect);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].topology, 5);
        EXPECT_EQ(drawn[0].pass, high ? 2 : 1);
        EXPECT_EQ(drawn[0].argsBuffer, dof->cbDrawArgs);
        EXPECT_EQ(m_Passes.back(), high ? 21 : 9);
        MostTemporariesHeld();
    }

    // The script objects are remembered here because disabling sets the fields to null. The saved
    // pointers serve twice: to show that another frame does not make a new point buffer, and to
    // show later that the native side was let go.
    VorlaEngine::ComputeBuffer* points = dof->cbPoints;
    VorlaEngine::ComputeBuffer* args = dof->cbDrawArgs;
    dof->OnRenderImage(Target(64, 64), Target(64, 64));
    EXPECT_EQ(dof->cbPoints, points) << "made once";
    const auto& pointsNative = *static_cast<::ComputeBuffer*>(points->m_Ptr);
    EXPECT_EQ(pointsNative.GetCount(), 90000u);
    EXPECT_EQ(pointsNative.GetStride(), 28u);
    EXPECT_EQ(pointsNative.GetType(), 2u);
    const auto& argsNative = *static_cast<::ComputeBuffer*>(args->m_Ptr);
    EXPECT_EQ(argsNative.GetCount(), 1u);
    EXPECT_EQ(argsNative.GetStride(), 16u);
    EXPECT_EQ(argsNative.GetType(), 256u);
    const std::vector<uint8_t>* initial = m_Device.FindComputeBuffer(argsNative.GetBufferID());
    ASSERT_NE(initial, nullptr);
    ASSERT_EQ(initial->size(), 16u);
    int32_t words[4];
    std::memcpy(words, initial->data(), sizeof(words));
    // These are the four words of an indirect draw: vertex count, instance count, first vertex,
    // first instance. Copying the point count to offset 0 replaces the first word alone, so the
    // instance count must start at 1 or nothing would be drawn.
    EXPECT_EQ(std::vector<int32_t>(words, words + 4), (std::vector<int32_t>{0, 1, 0, 0}));

    dof->set_enabled(false);
    EXPECT_EQ(dof->cbPoints, nullptr);
    EXPECT_EQ(dof->cbDrawArgs, nullptr);
    EXPECT_EQ(points->m_Ptr, nullptr) << "released";
    EXPECT_EQ(args->m_Ptr, nullptr);

    // blurType still asks for the compute path here, so the fallback comes from the missing
    // ability and not from the setting.
    m_Caps.m_Caps.hasComputeShaders = false;
    dof->set_enabled(true);
    Forget();
    dof->OnRenderImage(Target(64, 64), Target(64, 64));
    EXPECT_EQ(Count(EffectDraw::kIndirect), 0) << "without compute the disc blur runs";
    EXPECT_TRUE(Drew(17));
}

TEST_F(SceneDepthDrivenEffects, TiltShiftPicksItsPassByQualityAndModeAndCompositesADownsampledBlur)
{
    auto* tilt = OnCamera<TiltShiftHdr>("Tilt");
    tilt->tiltShiftShader = MakeSceneShader(EffectNames::kTiltShiftShader);

    struct Case
    {
        const char* what;
        int32_t quality;
        int32_t mode;
        int32_t downsample;
        std::vector<int32_t> passes;
        int32_t workWidth;
    };

    // In these rows the first pass equals quality * 2 + mode, so quality 2 with mode 1 gives 5. A
    // downsample above 0 adds a smaller work texture and composite pass 6: 64 >> 1 = 32 and 64 >>
    // 2 = 16. A shift of 40 is undefined for a 32-bit integer in C++, so the size must still come
    // out as 1. A workWidth of -1 means no temporary is taken.
    const Case cases[] = {
        {"high iris", 2, 1, 0, {5}, -1},
        {"preview band", 0, 0, 0, {0}, -1},
        {"normal band, downsampled", 1, 0, 1, {2, 6}, 32},
        {"normal iris, a quarter", 1, 1, 2, {3, 6}, 16},
        {"a shift past the size", 1, 1, 40, {3, 6}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        tilt->quality = c.quality;
        tilt->mode = c.mode;
        tilt->downsample = c.downsample;
        Forget();
        RenderTexture* destination = Target(64, 48);
        tilt->OnRenderImage(Target(64, 48), destination);
        EXPECT_EQ(m_Passes, c.passes);
        const std::vector<EffectDraw> blits = Draws(EffectDraw::kMaterial);
        EXPECT_EQ(blits.back().destination, destination);
        const std::vector<EffectDraw> taken = Draws(EffectDraw::kTakeTemporary);
        EXPECT_EQ(taken.empty() ? -1 : taken[0].destinationWidth, c.workWidth);
        MostTemporariesHeld();
    }
    tilt->maxBlurSize = -2.0f;
    tilt->OnRenderImage(Target(8, 8), Target(8, 8));
    EXPECT_FLOAT_EQ(FloatOf(tilt->tiltShiftMaterial, EffectNames::kBlurSize), 0.0f);
}

TEST_F(SceneDepthDrivenEffects, FogDrawsItsModesPassOverAQuadWhoseCornersNameTheirFrustumRows)
{
    auto* fog = OnCamera<GlobalFog>("Fog");
    fog->fogShader = MakeSceneShader(EffectNames::kGlobalFogShader);
    m_Native->SetFieldOfView(90.0f);
    m_Native->SetAspect(2.0f);
    for (int32_t mode = 0; mode < 4; ++mode)
    {
        fog->fogMode = mode;
        Forget();
        m_Device.SetCallLogging(true);
        // Clearing for each mode means the buffers read after the loop come from the mode 3 frame
        // alone.
        m_Device.ClearDrawnBuffers();
        fog->OnRenderImage(Target(32, 16), Target(32, 16));
        m_Device.SetCallLogging(false);
        EXPECT_EQ(m_Passes, std::vector<int32_t>{mode});
    }
    EXPECT_FLOAT_EQ(fog->CAMERA_NEAR, 1.0f);
    EXPECT_FLOAT_EQ(fog->CAMERA_FAR, 101.0f);
    EXPECT_FLOAT_EQ(fog->CAMERA_FOV, 90.0f);
    EXPECT_FLOAT_EQ(fog->CAMERA_ASPECT_RATIO, 2.0f);
    // tan 45 = 1: a corner ray reaches (±2, ±1, 1) at the near plane, scaled out to the far plane.
    const float scale = std::sqrt(6.0f) * 101.0f;
    // The corner ray has length sqrt(2² + 1² + 1²) = sqrt(6), about 2.449. Multiplied by far over
    // near, 101, that is about 247.4, and taking off 200 leaves about 47.4 in the green channel.
    EXPECT_NEAR(ColorOf(fog->fogMaterial, EffectNames::kStartDistance).g, scale - 200.0f, 1e-2f);

    const std::vector<TestDrawnBuffers>& drawn = m_Device.GetDrawnBuffers();
    ASSERT_FALSE(drawn.empty());
    const TestDrawnBuffers& quad = drawn.back();
    ASSERT_EQ(quad.range.vertexCount, 4);
    std::vector<std::pair<std::pair<float, float>, float>> corners;
    for (int32_t i = 0; i < quad.range.vertexCount; ++i)
    {
        float xyz[3];
        // Steps by the vertex stride but copies just the leading three floats, so further vertex
        // data after the position does not matter. The z value is a row number and not a depth.
        // Small whole numbers are exact in a float, so the corners can be compared without a
        // tolerance.
        std::memcpy(xyz, quad.vertices.data() + i * quad.stride, sizeof(xyz));
        corners.push_back({{xyz[0], xyz[1]}, xyz[2]});
    }
    const std::vector<std::pair<std::pair<float, float>, float>> expected = {
        {{0.0f, 0.0f}, 3.0f}, {{1.0f, 0.0f}, 2.0f}, {{1.0f, 1.0f}, 1.0f}, {{0.0f, 1.0f}, 0.0f}};
    EXPECT_EQ(corners, expected) << "bottom-left 3, bottom-right 2, top-right 1, top-left 0";
}

// The play camera is flat: its depth holds no distances (its sprites write none), so the fog and the
// depth of field, which rebuild distances from depth, hand the picture on as it is. The same effects
// on a perspective camera draw their passes.
TEST_F(SceneDepthDrivenEffects, OnAFlatCameraTheFogAndTheDepthOfFieldPassThePictureOnUnchanged)
{
    auto* fog = OnCamera<GlobalFog>("Fog");
    fog->fogShader = MakeSceneShader(EffectNames::kGlobalFogShader);
    ::Camera* fogCamera = m_Native;
    DepthOfField34* dof = NewDepthOfField(OnCamera<DepthOfField34>("Depth Of Field"));
    ::Camera* dofCamera = m_Native;
    const std::pair<PostEffectsBase*, ::Camera*> effects[] = {{fog, fogCamera}, {dof, dofCamera}};
    for (const auto& [effect, camera] : effects)
    {
        SCOPED_TRACE(Managed::ToUtf8(effect->get_gameObject()->get_name()));
        // The flat frame comes first on the same effect, so the perspective frame also shows that
        // passing the picture on does not switch the effect off for later frames.
        for (const bool flat : {true, false})
        {
            camera->SetOrthographic(flat);
            Forget();
            RenderTexture* source = Target(32, 16);
            RenderTexture* destination = Target(32, 16);
            if (effect == fog)
            {
                fog->OnRenderImage(source, destination);
            }
            else
            {
                dof->OnRenderImage(source, destination);
            }
            if (flat)
            {
                // One event in the whole list means that no temporary was taken either, as those
                // would be recorded too.
                ASSERT_EQ(m_Draws.size(), 1u);
                EXPECT_EQ(m_Draws[0].kind, EffectDraw::kCopy);
                EXPECT_EQ(m_Draws[0].source, source);
                EXPECT_EQ(m_Draws[0].destination, destination);
            }
            else
            {
                EXPECT_FALSE(m_Passes.empty()) << "a perspective camera gets the effect";
            }
        }
    }
}

TEST_F(SceneDepthDrivenEffects, EdgesAskForTheTextureTheirModeReadsAndKeepEveryFlagOnceSet)
{
    struct Case
    {
        int32_t mode;
        int32_t flags;
    };

    for (const Case& c : {Case{0, 2}, Case{1, 2}, Case{2, 1}, Case{3, 1}, Case{4, 1}})
    {
        SCOPED_TRACE(c.mode);
        auto* edges = OnCamera<EdgeDetectEffectNormals>("Edges");
        // Flags are added to what the camera already has, so it has to start from 0 for the value
        // read back to show what this mode alone asks for.
        m_Camera->set_depthTextureMode(VorlaEngine::DepthTextureMode(0));
        edges->mode = c.mode;
        edges->SetCameraFlag();
        EXPECT_EQ(int32_t(m_Camera->get_depthTextureMode()), c.flags);
    }

    auto* edges = OnCamera<EdgeDetectEffectNormals>("Edges");
    edges->edgeDetectShader = MakeSceneShader(EffectNames::kEdgeDetectNormalsShader);
    m_Camera->set_depthTextureMode(VorlaEngine::DepthTextureMode(0));
    edges->Start();
    edges->OnRenderImage(Target(16, 16), Target(16, 16));
    EXPECT_EQ(int32_t(m_Camera->get_depthTextureMode()), 1) << "the support check asks for depth";
    edges->mode = EdgeDetectEffectNormals::TriangleDepthNormals;
    Forget();
    edges->OnRenderImage(Target(16, 16), Target(16, 16));
    // The earlier 1 for depth stays and the new mode adds 2 for depth with normals: 1 | 2 = 3.
    EXPECT_EQ(int32_t(m_Camera->get_depthTextureMode()), 3) << "depth and normals join on the next frame";
    EXPECT_EQ(edges->oldMode, 0);
    EXPECT_EQ(m_Passes, std::vector<int32_t>{0});

    // OnEnable is called directly, with no frame in between, so no new support check can hide a
    // change it might make to isSupported.
    edges->NotSupported();
    edges->OnEnable();
    EXPECT_FALSE(edges->isSupported) << "enabling leaves the last check's answer";
}

TEST_F(SceneDepthDrivenEffects, CreaseBlursTheHalfSizeDepthCopySoftnessTimesBeforeApplying)
{
    auto* crease = OnCamera<Crease>("Crease");
    crease->blurShader = MakeSceneShader(EffectNames::kCreaseBlurShader);
    crease->depthFetchShader = MakeSceneShader(EffectNames::kCreaseDepthFetchShader);
    crease->creaseApplyShader = MakeSceneShader(EffectNames::kCreaseApplyShader);
    for (int32_t softness : {0, 1, 3})
    {
        SCOPED_TRACE(softness);
        crease->softness = softness;
        Forget();
        RenderTexture* destination = Target(64, 32);
        crease->OnRenderImage(Target(64, 32), destination);
        const std::vector<EffectDraw> blits = Draws(EffectDraw::kMaterial);
        // One depth fetch, two blur blits per softness step and one apply: softness 0 gives 2
        // blits, 1 gives 4 and 3 gives 8. The half-size copy is an event of another kind and is
        // counted on its own below.
        ASSERT_EQ(blits.size(), size_t(2 + 2 * softness));
        EXPECT_EQ(blits.front().material, crease->depthFetchMaterial);
        EXPECT_EQ(blits.front().destinationWidth, 64);
        EXPECT_EQ(blits.back().material, crease->creaseApplyMaterial);
        EXPECT_EQ(blits.back().destination, destination);
        for (size_t i = 1; i + 1 < blits.size(); ++i)
        {
            EXPECT_EQ(blits[i].material, crease->blurMaterial);
            EXPECT_EQ(blits[i].destinationWidth, 32);
        }
        ASSERT_EQ(Count(EffectDraw::kCopy), 1);
        EXPECT_EQ(Draws(EffectDraw::kCopy)[0].destinationWidth, 32) << "the half-size copy";
        EXPECT_FLOAT_EQ(FloatOf(crease->creaseApplyMaterial, EffectNames::kStrength), 0.5f);
        MostTemporariesHeld();
    }
}

// Each registered effect is also started on a camera by the registry's own test.
TEST_F(SceneDepthDrivenEffects, ThePlayerCanNameEachOfTheseEffects)
{
    const std::vector<std::string> names = SceneEffectNames();
    for (const char* expected : {"DepthOfField34", "DepthOfFieldScatter", "TiltShiftHdr", "SunShafts", "GlobalFog",
                                 "EdgeDetectEffectNormals", "Crease"})
    {
        // The names are matched exactly, and the list may hold others besides these.
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    }
}

TEST_F(SceneDepthDrivenEffects, SunShaftsMaskTheSkyByDepthOrSkyboxAndBlurInOneToFourRounds)
{
    auto* shafts = OnCamera<SunShafts>("Shafts");
    shafts->sunShaftsShader = MakeSceneShader(EffectNames::kSunShaftsShader);
    shafts->simpleClearShader = MakeSceneShader(EffectNames::kSimpleClearShader);

    struct Case
    {
        const char* what;
        int32_t resolution;
        int32_t iterations;
        bool depth;
        int32_t blend;
        std::vector<int32_t> passes;
        int32_t stored;
        int32_t maskWidth;
    };

    // Each list is one mask pass, two blur passes per round and one composite, so four rounds make
    // 1 + 8 + 1 = 10 entries. Rounds are limited to 1 to 4 and written back, which the stored
    // column checks. Resolutions 2, 1 and 0 give masks of 64, 32 and 16, and an unknown value
    // falls to the smallest. Pass 3 replaces pass 2 when the mask is made without depth.
    const Case cases[] = {
        {"no rounds asked, one run", 1, 0, true, 0, {2, 1, 1, 0}, 1, 32},
        {"nine asked, four run", 1, 9, true, 0, {2, 1, 1, 1, 1, 1, 1, 1, 1, 0}, 4, 32},
        {"low", 0, 1, true, 0, {2, 1, 1, 0}, 1, 16},
        {"an unknown resolution", 5, 1, true, 0, {2, 1, 1, 0}, 1, 16},
        {"high, added", 2, 1, true, 1, {2, 1, 1, 4}, 1, 64},
        {"against the skybox", 1, 1, false, 0, {3, 1, 1, 0}, 1, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        shafts->resolution = c.resolution;
        shafts->radialBlurIterations = c.iterations;
        shafts->useDepthTexture = c.depth;
        shafts->screenBlendMode = c.blend;
        // A depth request from the case before would stay on the camera, and the skybox case,
        // which expects 0, would then read 1.
        m_Camera->set_depthTextureMode(VorlaEngine::DepthTextureMode(0));
        Forget();
        RenderTexture* destination = Target(64, 32);
        shafts->OnRenderImage(Target(64, 32), destination);
        EXPECT_EQ(m_Passes, c.passes);
        EXPECT_EQ(shafts->radialBlurIterations, c.stored);
        EXPECT_EQ(Draws(EffectDraw::kMaterial).back().destination, destination);
        EXPECT_EQ(Draws(EffectDraw::kTakeTemporary)[0].destinationWidth, c.maskWidth);
        EXPECT_EQ(int32_t(m_Camera->get_depthTextureMode()), c.depth ? 1 : 0);
        EXPECT_EQ(Count(EffectDraw::kSkyboxClear), c.depth ? 0 : 1);
        MostTemporariesHeld();
    }
    // No sun transform has been assigned up to here, and the shafts still get their full colour.
    EXPECT_FLOAT_EQ(ColorOf(shafts->sunShaftsMaterial, EffectNames::kSunColor).r, 1.15f) << "white times the intensity";

    Vorla::GameObject& sun = CreateGameObjectWithComponents("Sun", "Transform", nullptr);
    shafts->sunTransform = ScriptOf<VorlaEngine::Transform>(sun.GetTransform());
    // A negative z puts the sun behind the camera. The effect is expected to send a colour of zero
    // in all four channels, so the value left by the frames above must be overwritten.
    shafts->sunTransform->set_position(VorlaEngine::Vector3(0.0f, 0.0f, -5.0f));
    shafts->OnRenderImage(Target(64, 32), Target(64, 32));
    const ColorRGBAf behind = ColorOf(shafts->sunShaftsMaterial, EffectNames::kSunColor);
    EXPECT_EQ(behind.r + behind.g + behind.b + behind.a, 0.0f) << "a sun behind the camera adds nothing";
}
} // namespace
