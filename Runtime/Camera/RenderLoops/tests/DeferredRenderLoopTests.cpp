// The light pre-pass and deferred shading loops on the recording device: node order, leftovers,
// clears, the light buffers, the device kinds' depth textures, the base pass's stencil references
// and the G-buffer.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredLoopSteps.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoops.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoopServices.h"
#include "Runtime/Camera/RenderLoops/tests/BatchTestRenderer.h"
#include "Runtime/Camera/RenderLoops/tests/RenderTargetDeviceTest.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/tests/ManagersTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Runs the two deferred loops against a device that logs its calls, then checks that log, the
// render loop's builtin targets and the leftover nodes. The fixture sets up the shader globals, a
// camera with a 64x32 target and the shaders. A test fills `visible` through MakeRenderer, and
// RunPrePass or RunDeferred turns that list into render nodes and runs one loop over them.
// Renderers write to the fixture's `log` while device calls go to the device's own log, so draws
// and state are checked separately. Targets stay on the camera's render loop after a run, so tests
// that run a loop repeatedly release them in between.
const char* const kForwardOnlyShader = "Shader \"Test/ForwardOnly\" { SubShader { Pass { } } }";
// The LightMode tags decide which loop takes a node. This shader has both pre-pass passes, while
// the forward-only shader's single pass has no tag, so either loop can only hand its nodes on as
// leftovers.
const char* const kPrePassShader = "Shader \"Test/PrePassLit\" { SubShader {\n"
                                   "  Pass { Tags { \"LightMode\"=\"PrePassBase\" } }\n"
                                   "  Pass { Tags { \"LightMode\"=\"PrePassFinal\" } }\n"
                                   "} }";
const char* const kDeferredShader = "Shader \"Test/DeferredLit\" { SubShader {\n"
                                    "  Pass { Tags { \"LightMode\"=\"Deferred\" } }\n"
                                    "} }";
// No renderer uses this shader. It reaches the loops through the graphics settings, and its
// presence is what lets them make a light buffer or a G-buffer.
const char* const kLightingShader = "Shader \"Test/DeferredLights\" { SubShader { Pass { } Pass { } } }";

// Lights that leave out the layers of their masks.
class LayerLightList final : public IDeferredLightManager
{
public:
    // An instance has to stay alive for every loop run that should see its masks. As a local in a
    // test body it is gone before the fixture's destructor starts.
    LayerLightList() { SetDeferredLightManager(this); }

    // Puts null back rather than an earlier manager, so the lifetimes of two lists must not
    // overlap.
    ~LayerLightList() override { SetDeferredLightManager(nullptr); }

    std::vector<uint32_t> GetLightCullingMasks() const override { return masks; }

    // One mask per light, where a cleared bit is a layer that the light leaves out: ~(1u << 5)
    // lights every layer but 5.
    std::vector<uint32_t> masks;
};

// The stencil references the device was given, in order.
std::vector<int> StencilReferences(const std::vector<std::string>& log)
{
    std::vector<int> references;
    for (const std::string& line : log)
    {
        // Searching backwards from position 0 can only match at the start of the line, so this is
        // a prefix test that does not scan the rest of the string.
        if (line.rfind("SetStencilState ", 0) == 0)
        {
            // The reference is the last field of the line: a line that ends in " 192" yields 192.
            // Text that is not a number would yield 0.
            references.push_back(std::atoi(line.substr(line.rfind(' ') + 1).c_str()));
        }
    }
    return references;
}

// Owns everything a loop run needs. Objects made through its helpers are recorded in lists and
// deleted by the destructor, so a test must not delete them itself.
class DeferredRenderLoopTest : public RenderTargetDeviceTest
{
protected:
    DeferredRenderLoopTest()
    {
        GfxDeviceCaps& caps = m_Caps.Get();
        // Both paths are switched on in the device caps, so one fixture can serve the pre-pass and
        // the deferred shading tests.
        caps.hasDeferredLighting = 1;
        caps.hasDeferredShading = 1;
        // The shader globals hold the interned names and the global property sheet, so they are
        // made before the textures, statics and light properties that follow.
        Prismark::InitializeGlobals();
        InitBuiltinTextures();
        InitDeferredCommonStatics();
        InitPrePassLightProperties();
        InitDeferredLightProperties();
        // The slot only borrows the pointer. `settings` is released after the destructor's body
        // has run, which is why that body sets the slot back to null.
        SetManagerBySlot(kGraphicsSettingsSlot, settings.get());
        m_Object = &CreateGameObjectWithComponents("DeferredCamera", "Transform", "Camera", nullptr);
        camera = dynamic_cast<Camera*>(m_Object->FindComponentOfExactClass(Camera::kClassID));
        target = GetRenderBufferManager().GetTempBuffer(64, 32, 2, 0, 0, 1, 1);
        target->Create();
        camera->SetCurrentTargetTexture(target);
        forwardOnly = MakeShader(kForwardOnlyShader);
        prePass = MakeShader(kPrePassShader);
        deferred = MakeShader(kDeferredShader);
        lighting = MakeShader(kLightingShader);
    }

    ~DeferredRenderLoopTest() override
    {
        // The order matters here: the loops' own materials go first, then the camera and the
        // device let go of the target, and only then is the game object destroyed, because
        // `camera` points into it.
        DestroyDeferredRenderLoopMaterials();
        camera->SetCurrentTargetTexture(nullptr);
        RenderTexture::SetActive(nullptr);
        DestroyGameObject(*m_Object);
        // Materials go before shaders, since each was created from one of the shaders deleted in
        // the next loop.
        for (Material* material : materials)
        {
            DeleteObjectNow(material);
        }
        for (Shader* shader : shaders)
        {
            DeleteObjectNow(shader);
        }
        SetManagerBySlot(kGraphicsSettingsSlot, nullptr);
        DestroyBuiltinTexturesForTests();
        Shader::CleanupPrismark();
    }

    // Parses the text into a new shader and records it for deletion. The result stays valid for
    // the whole test.
    Shader* MakeShader(const char* text)
    {
        auto* made = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        made->SetScript(EngineString(text));
        shaders.push_back(made);
        return made;
    }

    Material* MakeMaterial(Shader* shader)
    {
        Material* material = Material::CreateWithShader(shader, 0);
        materials.push_back(material);
        return material;
    }

    // Adds a renderer together with the visible node that points at it. The returned reference
    // survives later calls because the list holds pointers, not the renderers themselves, but it
    // ends with `renderers.clear()`. The node keeps a raw pointer, so the two lists have to be
    // cleared together.
    BatchTestRenderer& MakeRenderer(Material* material, const Vector3f& center, const char* name = "r")
    {
        renderers.push_back(std::make_unique<BatchTestRenderer>(kRendererMesh, false, name, log));
        BatchTestRenderer& renderer = *renderers.back();
        renderer.materials.push_back(material->GetInstanceID());
        VisibleNode& node = visible.emplace_back();
        node.renderer = &renderer;
        node.worldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
        return renderer;
    }

    // Picks the settings entry of one path and leaves the other alone. It has to be called before
    // the run, as a test that skips it gets the behaviour without a lighting material.
    void UseLightingShader(bool prePassPath)
    {
        BuiltinShaderSettings& setting = prePassPath ? settings->GetLegacyDeferredShaderSettingsForEditing()
                                                     : settings->GetDeferredShaderSettingsForEditing();
        setting.shader = PPtr<Shader>(lighting->GetInstanceID());
    }

    // Builds the nodes from `visible` anew for each run, so changes made to a renderer after
    // MakeRenderer, such as its layer or lightmap, still reach the loop.
    RenderLoop& Loop()
    {
        RenderLoop& loop = camera->GetRenderLoop();
        loop.PrepareForCamera(false, false);
        BuildRenderNodes(loop, visible, ShaderReplaceData());
        return loop;
    }

    // The two textures are borrowed from the render loop's builtin targets, so they must be
    // compared before ReleaseBuiltinTargets is called.
    struct Outputs
    {
        RenderNodeList leftovers;
        RenderTexture* depth = nullptr;
        RenderTexture* depthNormals = nullptr;
        bool depthAlone = true;
    };

    Outputs RunPrePass(const ActiveLights& lights = ActiveLights())
    {
        Outputs out;
        RenderLoop& loop = Loop();
        // Cleared after the nodes are built, so that the device log holds the loop's own calls
        // only. The renderers' `log` is left as it is, and a test that counts draws over several
        // runs clears it itself.
        m_Device->ClearCallLog();
        DoPrePassRenderLoop(loop, loop.opaqueNodes, out.leftovers, out.depth, out.depthNormals, lights, false,
                            out.depthAlone);
        return out;
    }

    Outputs RunDeferred(const ActiveLights& lights = ActiveLights())
    {
        Outputs out;
        RenderLoop& loop = Loop();
        m_Device->ClearCallLog();
        DoDeferredRenderLoop(loop, loop.opaqueNodes, out.leftovers, out.depth, out.depthNormals, lights, false,
                             out.depthAlone);
        return out;
    }

    // Counts the draws of all renderers since `log` was last cleared, not just those of the latest
    // run.
    int RenderCalls() const
    {
        int count = 0;
        for (const std::string& line : log)
        {
            count += line.find(" render ") != std::string::npos ? 1 : 0;
        }
        return count;
    }

    ObjectPtr<GraphicsSettings> settings = MakeObject<GraphicsSettings>();
    Vorla::GameObject* m_Object = nullptr;
    Camera* camera = nullptr;
    RenderTexture* target = nullptr;
    Shader* forwardOnly = nullptr;
    Shader* prePass = nullptr;
    Shader* deferred = nullptr;
    Shader* lighting = nullptr;
    std::vector<Shader*> shaders;
    std::vector<Material*> materials;
    // Declared before `renderers`, which write to it: members are destroyed in reverse order, so
    // the log outlives them.
    std::vector<std::string> log;
    std::vector<std::unique_ptr<BatchTestRenderer>> renderers;
    // Holds raw pointers into `renderers`. It is the input from which Loop builds the nodes.
    dynamic_array<VisibleNode> visible;
};
} // namespace

TEST(DeferredNodeOrder, KeysDecideInTurnAndOnlyThePrePassLooksAtSortingOrder)
{
    struct Case
    {
        const char* what;
        void (*change)(RenderNode& later);
        // The expected answer to "does the unchanged node come before the changed one". False can
        // mean that the changed node goes first or that the two tie.
        bool prePassLess;
        bool deferredLess;
    };

    // Ascending keys are raised and descending keys are lowered, so the changed node should go
    // last. With distances, 5 comes before 1.0e10 because the bucket is lower, yet 5 also comes
    // before 4.5 because the larger value wins inside a bucket. The last two rows are false for
    // two reasons: the pre-pass puts the changed node first (-2 is 65534 as unsigned 16-bit, and 1
    // is above 0), while the deferred order ignores the key and sees a tie.
    const Case cases[] = {
        {"layering key", [](RenderNode& n) { n.layeringKey = 2; }, true, true},
        {"queue", [](RenderNode& n) { n.queue = 2001; }, true, true},
        {"distance bucket", [](RenderNode& n) { n.sortDistance = 1.0e10f; }, true, true},
        {"lightmap", [](RenderNode& n) { n.lightmapIndices = 0xFFFFFFFFu; }, true, true},
        {"static batch, descending", [](RenderNode& n) { n.staticBatchIndex = -1; }, true, true},
        {"distance within a bucket, descending", [](RenderNode& n) { n.sortDistance = 4.5f; }, true, true},
        {"sorting order, descending", [](RenderNode& n) { n.distanceSortingOrder = -2; }, false, false},
        {"higher sorting order", [](RenderNode& n) { n.distanceSortingOrder = 1; }, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderNode a;
        a.layeringKey = 1;
        a.queue = 2000;
        a.sortDistance = 5.0f;
        a.lightmapIndices = 0x00010001u;
        a.staticBatchIndex = 0;
        a.distanceSortingOrder = 0;
        // An exact copy ties on every key, so the one field changed next is the only thing that
        // can decide the order.
        RenderNode b = a;
        c.change(b);
        EXPECT_EQ(PrePassNodeLess(a, b), c.prePassLess);
        EXPECT_EQ(DeferredNodeLess(a, b), c.deferredLess);
        // Sorting needs a strict order, in which a node never comes before itself.
        EXPECT_FALSE(PrePassNodeLess(a, a));
    }
    // An order of 0xFFFF (-1) comes before 0 as unsigned 16-bit, on the pre-pass only.
    RenderNode high;
    RenderNode low;
    high.distanceSortingOrder = -1;
    EXPECT_TRUE(PrePassNodeLess(high, low));
    EXPECT_FALSE(DeferredNodeLess(high, low));
    // Neither node comes before the other, which shows a tie rather than the reverse order.
    EXPECT_FALSE(DeferredNodeLess(low, high));
}

// The shader globals are cleaned up and made again between processes' uses of the loops (tests, a
// device change), and names interned afterwards come in another order: the loops' texture names
// still name their own textures, not whatever the old ids name now.
TEST(DeferredLoopNames, AreInternedAgainOnceTheShaderGlobalsWereMadeAgain)
{
    Prismark::InitializeGlobals();
    // This first use makes the loops intern their names in the globals that are about to be
    // cleaned up.
    EXPECT_STREQ(DeferredLoopSteps::Names().cameraDepthTexture.GetName(), "_CameraDepthTexture");
    Prismark::CleanupGlobals();
    Prismark::InitializeGlobals();
    // These take the first indices of the new table, so an id kept from before the cleanup could
    // now name one of them.
    const FastPropertyName others[] = {FastPropertyName("_OtherTexture0"), FastPropertyName("_OtherTexture1"),
                                       FastPropertyName("_OtherTexture2"), FastPropertyName("_OtherTexture3")};
    // Confirms that numbering started again at 0. Without that, the checks below would prove
    // nothing about stale ids.
    EXPECT_EQ(others[0].index, 0);
    const DeferredLoopSteps::DeferredLoopNames& names = DeferredLoopSteps::Names();
    EXPECT_STREQ(names.cameraDepthTexture.GetName(), "_CameraDepthTexture");
    EXPECT_STREQ(names.cameraNormalsTexture.GetName(), "_CameraNormalsTexture");
    EXPECT_STREQ(names.cameraDepthNormalsTexture.GetName(), "_CameraDepthNormalsTexture");
    EXPECT_STREQ(names.gBuffer[3].GetName(), "_CameraGBufferTexture3");
    // This test has no fixture, so it has to clean up the globals that it made.
    Prismark::CleanupGlobals();
}

TEST_F(DeferredRenderLoopTest, PrePassHandsNodesWithoutItsPassesToTheForwardLoop)
{
    MakeRenderer(MakeMaterial(forwardOnly), Vector3f(0, 0, 5));
    MakeRenderer(MakeMaterial(forwardOnly), Vector3f(0, 0, 6));
    Outputs out = RunPrePass();
    EXPECT_EQ(out.leftovers.size(), 2u);
    EXPECT_EQ(RenderCalls(), 0) << "nothing is drawn into the normals";
    // The normals target is made even though no node is drawn into it.
    ASSERT_NE(camera->GetRenderLoop().GetBuiltinTarget(kTargetNormalsSpec), nullptr);
    // No lighting material: no light buffer, and the final pass reads white.
    EXPECT_EQ(camera->GetRenderLoop().GetBuiltinTarget(kTargetLightBuffer), nullptr);
    const Prismark::PropertySheet* globals = Prismark::GetGlobalPropertySheet();
    // The global sheet keeps the binding after the run, so the texture that the final pass would
    // read can be looked up here by name.
    const auto found = globals->GetTextures().find(GetDeferredLightProperties().lightBuffer);
    ASSERT_NE(found, globals->GetTextures().end());
    ASSERT_NE(GetBuiltinWhiteTexture(), nullptr);
    EXPECT_EQ(found->second.texEnv.m_TextureID, GetBuiltinWhiteTexture()->GetTextureID());
}

// A forward run leaves the shadow system on its cull results, which its camera's render frees
// afterwards: a pre-pass outside a camera's render then answers its shadow fades from no results
// instead of reading the freed ones (which the address sanitizer reports).
TEST_F(DeferredRenderLoopTest, PrePassBeginsItsOwnShadowRunRatherThanReadingAnEarlierRunsResults)
{
    MakeRenderer(MakeMaterial(prePass), Vector3f(0, 0, 5));
    auto earlier = std::make_unique<CullResults>();
    GetRenderLoopShadows().BeginRun(earlier.get());
    // Frees the results while the shadow system still refers to them. Only a new run begun by the
    // pre-pass keeps the next call from reading freed memory.
    earlier.reset();
    RunPrePass();
    int index = -1;
    ASSERT_TRUE(GetBuiltinVectorIndex("vorla_ShadowFadeCenterAndType", &index));
    const Vector4f fade = m_Device->GetBuiltinValues().vectors[index];
    // All zeros is the answer given when there are no cull results.
    EXPECT_EQ(fade, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    camera->GetRenderLoop().ReleaseBuiltinTargets();
}

TEST_F(DeferredRenderLoopTest, PrePassWithoutLightsReadsTheFakeLightBuffer)
{
    UseLightingShader(true);
    MakeRenderer(MakeMaterial(prePass), Vector3f(0, 0, 5));
    for (const bool hdr : {false, true})
    {
        SCOPED_TRACE(hdr ? "HDR" : "LDR");
        camera->SetUsesHDRThisRender(hdr);
        RunPrePass();
        RenderTexture* fake = camera->GetRenderLoop().GetBuiltinTarget(kTargetLightBuffer);
        ASSERT_NE(fake, nullptr);
        EXPECT_STREQ(fake->GetName(), "Fake Light Buffer");
        EXPECT_EQ(fake->GetWidth(), 16);
        EXPECT_EQ(fake->GetHeight(), 16);
        // Without lights the buffer gets the clear colour that means no light: black in HDR, white
        // in LDR. The count of exactly one also relies on the camera's clear flags, because a
        // camera that clears nothing would log the HDR string for its normals target as well.
        EXPECT_EQ(m_Device->CountCalls(hdr ? "Clear 1 0 0 0 0 1 0" : "Clear 1 1 1 1 1 1 0"), 1);
        // Lets the HDR pass of the loop make its own buffer instead of finding the one left by the
        // LDR pass.
        camera->GetRenderLoop().ReleaseBuiltinTargets();
    }
}

TEST_F(DeferredRenderLoopTest, BaseClearKeepsDepthAndStencilOnlyWhenTheCameraClearsNothing)
{
    MakeRenderer(MakeMaterial(prePass), Vector3f(0, 0, 5));

    struct Case
    {
        uint32_t clearFlags;
        const char* clear;
    };

    // Flags 4 stand for the camera that clears nothing, so the mask is 1 and the depth and stencil
    // already in the target survive. With flags 2 the mask is 7 and those two are cleared as well.
    for (const Case& c : {Case{4, "Clear 1 0 0 0 0 1 0"}, Case{2, "Clear 7 0 0 0 0 1 0"}})
    {
        SCOPED_TRACE(c.clearFlags);
        camera->SetClearFlags(c.clearFlags);
        RunPrePass();
        const std::vector<std::string>& calls = m_Device->GetCallLog();
        // The first clear of the render is the normals target's.
        std::string first;
        for (const std::string& line : calls)
        {
            if (line.rfind("Clear ", 0) == 0)
            {
                first = line;
                break;
            }
        }
        // If no clear was logged, `first` is still empty and the comparison fails, so a missing
        // clear cannot pass unnoticed.
        EXPECT_EQ(first, c.clear);
        camera->GetRenderLoop().ReleaseBuiltinTargets();
    }
}

TEST_F(DeferredRenderLoopTest, DeviceKindsDecideTheDepthTexture)
{
    MakeRenderer(MakeMaterial(prePass), Vector3f(0, 0, 5));

    struct Case
    {
        int32_t kind;
        int32_t slot;
        const char* name;
        // False where the depth output is the normals target itself, so that depth shares its
        // texture with the normals.
        bool alone;
        int renders;
    };

    const Case cases[] = {
        {8, kTargetBasePassDepth, "Deferred BasePassDepth", true, 3},
        {11, kTargetCopiedDepth, "Deferred Depth", true, 2},
        {16, kTargetNormalsSpec, "Deferred NormalsSpec", false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Device->SetDeviceKind(c.kind, c.kind != 16, false, false);
        // Draw lines add up across runs, so without this the second case would count 3 + 2 draws
        // instead of 2.
        log.clear();
        Outputs out = RunPrePass();
        RenderTexture* expected = camera->GetRenderLoop().GetBuiltinTarget(c.slot);
        ASSERT_NE(expected, nullptr);
        EXPECT_STREQ(expected->GetName(), c.name);
        EXPECT_EQ(out.depth, expected);
        EXPECT_EQ(out.depthAlone, c.alone);
        // Base pass and final pass, and the base depth pass on the OpenGL ES 2.0 device.
        EXPECT_EQ(RenderCalls(), c.renders);
        camera->GetRenderLoop().ReleaseBuiltinTargets();
    }
}

TEST_F(DeferredRenderLoopTest, BasePassReferencesFollowLightmapsShadowDistanceAndLayers)
{
    LayerLightList lights;
    // A single light that leaves out layer 5, the layer used by the last case.
    lights.masks = {~(1u << 5)};

    struct Case
    {
        const char* what;
        uint16_t staticLightmap;
        float z;
        int32_t layer;
        int reference;
    };

    // The references are sums of bits. 128 marks a drawn object, 64 is added when it has no
    // lightmap (192), 32 more when it lies beyond the shadow distance (224), and 8 when a light
    // leaves out its layer (128 + 8 = 136). The third case needs a shadow distance between 5 and
    // 40.
    const Case cases[] = {
        {"lightmapped", 3, 5.0f, 0, 128},
        {"not lightmapped", 0xFFFF, 5.0f, 0, 192},
        {"beyond the shadow distance", 0xFFFF, 40.0f, 0, 224},
        {"on a layer a light leaves out", 3, 5.0f, 5, 136},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The nodes are dropped before the renderers they point at, and each case then starts with
        // exactly one object.
        visible.clear();
        renderers.clear();
        BatchTestRenderer& renderer = MakeRenderer(MakeMaterial(prePass), Vector3f(0, 0, c.z));
        renderer.SetLightmap(c.staticLightmap, Vector4f(1, 1, 0, 0));
        renderer.layer = c.layer;
        RunPrePass();
        // The pass's own state comes first with reference 0; the base pass's reference marks the
        // object as drawn (bit 7).
        int reference = -1;
        for (int candidate : StencilReferences(m_Device->GetCallLog()))
        {
            if ((candidate & 128) != 0)
            {
                // The first reference with bit 7 set is taken. If there is none, -1 remains and
                // matches no case.
                reference = candidate;
                break;
            }
        }
        EXPECT_EQ(reference, c.reference);
        camera->GetRenderLoop().ReleaseBuiltinTargets();
    }
}

TEST_F(DeferredRenderLoopTest, DeferredShadingWithoutItsMaterialDrawsNothing)
{
    MakeRenderer(MakeMaterial(deferred), Vector3f(0, 0, 5));
    MakeRenderer(MakeMaterial(forwardOnly), Vector3f(0, 0, 6));
    Outputs out = RunDeferred();
    // Even the forward-only node is not handed on: without its material the loop leaves all its
    // outputs untouched, whereas the pre-pass still sorts out its leftovers.
    EXPECT_TRUE(out.leftovers.empty());
    EXPECT_EQ(out.depth, nullptr);
    EXPECT_EQ(RenderCalls(), 0);
    EXPECT_EQ(camera->GetRenderLoop().GetBuiltinTarget(kTargetGBuffer0), nullptr);
}

TEST_F(DeferredRenderLoopTest, GBufferTargetsFollowHDRAndTheTenBitFormat)
{
    UseLightingShader(false);
    MakeRenderer(MakeMaterial(deferred), Vector3f(0, 0, 5));
    MakeRenderer(MakeMaterial(forwardOnly), Vector3f(0, 0, 6));

    struct Case
    {
        const char* what;
        bool hdr;
        bool tenBit;
        int temporaries;
        int32_t normalFormat;
    };

    // HDR makes one temporary fewer than LDR. The last column is the format expected from target 2
    // upwards, which falls back from 8 to 0 when the 10-bit format is not supported.
    const Case cases[] = {
        {"HDR", true, true, 3, 8},
        {"LDR", false, true, 4, 8},
        {"LDR without the 10-bit format", false, false, 4, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        camera->SetUsesHDRThisRender(c.hdr);
        m_Caps.Get().supportsRenderTextureFormat[8] = c.tenBit ? 1 : 0;
        log.clear();
        Outputs out = RunDeferred();
        // The forward-only node is the one left over, and the single draw is the deferred node's.
        EXPECT_EQ(out.leftovers.size(), 1u);
        EXPECT_EQ(RenderCalls(), 1);
        RenderLoop& loop = camera->GetRenderLoop();
        int made = 0;
        for (int i = 0; i < kGBufferTargetCount; ++i)
        {
            // A slot without a target is skipped here, and the count after the loop catches one
            // that is missing. The index arithmetic relies on the G-buffer slots being
            // consecutive.
            if (RenderTexture* gbuffer = loop.GetBuiltinTarget(kTargetGBuffer0 + i))
            {
                ++made;
                EXPECT_STREQ(gbuffer->GetName(), "Deferred GBuffer");
                EXPECT_EQ(gbuffer->GetColorFormat(), i < 2 ? 0 : c.normalFormat) << "target " << i;
            }
        }
        EXPECT_EQ(made, c.temporaries);
        EXPECT_EQ(out.depth, loop.GetBuiltinTarget(kTargetGBuffer0));
        // Released before the next case, so that its targets are made with that case's HDR setting
        // and format.
        loop.ReleaseBuiltinTargets();
    }
}
