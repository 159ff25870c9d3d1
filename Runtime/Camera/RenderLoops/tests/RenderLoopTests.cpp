/*
 * Checks how a camera's render loop sorts visible renderers into opaque and transparent node
 * lists, how replacement shaders and depth passes pick and order their items, which loops each
 * path number runs, and when built-in targets and cached shadow maps are let go. The fixture makes
 * shaders from text, wraps them in materials and places fake renderers in `visible`, which the
 * tests hand to the code under test. Results come back as node lists, as draw strings in `log`, or
 * as event strings written by hook functions. Those hooks are plain functions, so they reach the
 * running test through globals that must be set before use and reset afterwards. The last test
 * needs no fixture and works on the shared render buffer pool.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/ImageEffectStages.h"
#include "Runtime/Camera/RenderLoops/RenderLoopDispatch.h"
#include "Runtime/Camera/RenderLoops/RenderLoopServices.h"
#include "Runtime/Camera/RenderLoops/ReplacementDrawing.h"
#include "Runtime/Camera/RenderLoops/tests/BatchTestRenderer.h"
#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/TagNames.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses, TestSetup::ManagerTable);

namespace
{
// A global because the resolver is a plain function pointer with no room for context. The fixture
// fills it before it installs the resolver.
InstanceID g_LoopErrorShaderID = 0;

// Knows just id 17, the one the fixture registers for the error shader; any other id resolves to
// 0, meaning no object.
InstanceID LoopResolveResource(const char*, int64_t localID)
{
    return localID == 17 ? g_LoopErrorShaderID : 0;
}

// It sets no queue, so a material without a custom queue lands in the opaque list. The second pass
// carries the ShadowCaster light mode that lets these objects take part in the shadow caster test.
const char* const kLoopOpaqueShader = "Shader \"Test/LoopOpaque\" {\n"
                                      "SubShader { Tags { \"RenderType\"=\"Opaque\" }\n"
                                      "  Pass { }\n"
                                      "  Pass { Tags { \"LightMode\"=\"ShadowCaster\" } }\n"
                                      "}\n"
                                      "}";
// The Queue tag sends its materials to the transparent list, and the Glass render type matches the
// second subshader of the replacement shader below.
const char* const kLoopTransparentShader = "Shader \"Test/LoopTransparent\" {\n"
                                           "SubShader { Tags { \"Queue\"=\"Transparent\" \"RenderType\"=\"Glass\" }\n"
                                           "  Pass { }\n"
                                           "  Pass { Tags { \"LightMode\"=\"ShadowCaster\" } }\n"
                                           "}\n"
                                           "}";
// Without a RenderType tag there is nothing to match against a replacement shader, so drawing by
// that tag must skip it.
const char* const kLoopUntaggedShader = "Shader \"Test/LoopUntagged\" { SubShader { Pass { } } }";
// The two subshaders differ in pass count on purpose of the checks: a match on Opaque gives index
// 0 and two draws per object, a match on Glass gives index 1 and one pass. Neither sets a queue,
// so replaced nodes count as opaque.
const char* const kLoopReplacementShader = "Shader \"Test/LoopReplacement\" {\n"
                                           "SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { } Pass { } }\n"
                                           "SubShader { Tags { \"RenderType\"=\"Glass\" } Pass { } }\n"
                                           "}";

// A recording device, a camera at the origin looking along +z, shaders made from texts and the
// materials and renderers a test asks for.
class RenderLoopTest : public testing::Test
{
protected:
    // The order matters: the shader globals come up before the first shader is made, and the error
    // shader exists and has its id stored before the resolver that returns that id is installed.
    // The four shaders the tests use are made last, once the built-in resources are marked as
    // initialized.
    RenderLoopTest()
    {
        Prismark::InitializeGlobals();
        errorShader = MakeShader("Shader \"Hidden/LoopError\" { SubShader { Pass { } } }");
        g_LoopErrorShaderID = errorShader->GetInstanceID();
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        resources.Clear();
        resources.SetResolver(&LoopResolveResource);
        resources.RegisterResource(17, "Internal-ErrorShader.shader", "Shader");
        resources.SortEntries();
        resources.MarkInitialized(true);
        object = &CreateGameObjectWithComponents("LoopCamera", "Transform", "Camera", nullptr);
        camera = dynamic_cast<Camera*>(object->FindComponentOfExactClass(Camera::kClassID));
        opaque = MakeShader(kLoopOpaqueShader);
        transparent = MakeShader(kLoopTransparentShader);
        untagged = MakeShader(kLoopUntaggedShader);
        replacement = MakeShader(kLoopReplacementShader);
    }

    // Tears down users before what they use: the camera object first, then materials, then the
    // shaders they were created with, and the shader globals after the last shader. Clearing the
    // resolver keeps the resource manager from calling back with the id of a deleted shader in a
    // later test.
    ~RenderLoopTest() override
    {
        DestroyGameObject(*object);
        for (Material* material : materials)
        {
            DeleteObjectNow(material);
        }
        for (Shader* shader : shaders)
        {
            DeleteObjectNow(shader);
        }
        Shader::CleanupPrismark();
        GetBuiltinResourceManager().Clear();
        GetBuiltinResourceManager().SetResolver(nullptr);
    }

    // The destructor deletes what is listed in `shaders`, so a test must not delete the result
    // itself.
    Shader* MakeShader(const char* text)
    {
        auto* made = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        made->SetScript(EngineString(text));
        shaders.push_back(made);
        return made;
    }

    // A `customQueue` of -1 leaves the shader's own queue in force: a material of the transparent
    // shader then sorts as transparent, while 2501 on the opaque shader overrides it.
    Material* MakeMaterial(Shader* shader, int32_t customQueue = -1)
    {
        Material* material = Material::CreateWithShader(shader, 0);
        material->SetCustomRenderQueue(customQueue);
        materials.push_back(material);
        return material;
    }

    // A renderer whose slots hold the materials (null: an empty slot), its bounds centred at `center`.
    BatchTestRenderer& MakeRenderer(std::vector<Material*> slots, const Vector3f& center, const char* name = "r")
    {
        // Each renderer sits behind its own unique_ptr, so the returned reference and the raw
        // pointers in `visible` stay valid when this vector grows. All of them write to the same
        // `log`, which therefore shows the draw order across renderers.
        renderers.push_back(std::make_unique<BatchTestRenderer>(kRendererMesh, true, name, log));
        BatchTestRenderer& renderer = *renderers.back();
        for (Material* material : slots)
        {
            // An empty slot is stored as id 0 rather than left out, so later slots keep their
            // material index.
            renderer.materials.push_back(material != nullptr ? material->GetInstanceID() : 0);
        }
        // `node` refers into the array and is good only until the next `emplace_back`, so it is
        // filled at once and not kept.
        VisibleNode& node = visible.emplace_back();
        node.renderer = &renderer;
        node.worldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
        return renderer;
    }

    RenderLoop& Loop() { return camera->GetRenderLoop(); }

    // Declared first, so the device is current before the constructor body makes shaders and goes
    // away after the destructor body has deleted them.
    ScopedCurrentTestDevice device;
    Vorla::GameObject* object = nullptr;
    Camera* camera = nullptr;
    std::vector<Shader*> shaders;
    std::vector<Material*> materials;
    Shader* errorShader = nullptr;
    Shader* opaque = nullptr;
    Shader* transparent = nullptr;
    Shader* untagged = nullptr;
    Shader* replacement = nullptr;
    // Declared before `renderers`, so it outlives the renderers that were given it.
    std::vector<std::string> log;
    std::vector<std::unique_ptr<BatchTestRenderer>> renderers;
    // Nodes in the order of the MakeRenderer calls; they point to renderers owned by `renderers`.
    dynamic_array<VisibleNode> visible;
};

TEST_F(RenderLoopTest, NodesSplitByQueueOnePerSlot)
{
    // The two queues sit on either side of the split: 2500 is the last opaque one and 2501 the
    // first transparent one.
    Material* atLimit = MakeMaterial(opaque, 2500);
    Material* aboveLimit = MakeMaterial(opaque, 2501);
    Material* glass = MakeMaterial(transparent);
    MakeRenderer({atLimit, aboveLimit, nullptr}, Vector3f(0.0f, 0.0f, 5.0f));
    // Chosen so that 3*3 + 4*4 = 25 equals the squared distance of the renderer at (0, 0, 5),
    // while the view depths are 4 and 5. The two projections below can thus be told apart.
    MakeRenderer({glass}, Vector3f(3.0f, 0.0f, 4.0f));
    BatchTestRenderer& shadowsOnly = MakeRenderer({atLimit}, Vector3f(0.0f, 0.0f, 2.0f));
    // With this setting the renderer must add no node, although its material alone would qualify:
    // the counts below, two and two, are used up by the four slots of the other renderers.
    shadowsOnly.SetCastShadows(3);

    RenderLoop& loop = Loop();
    // The loop is prepared before each build, so the nodes are measured with the camera's current
    // projection.
    loop.PrepareForCamera(false, false);
    BuildRenderNodes(loop, visible, ShaderReplaceData());

    ASSERT_EQ(loop.opaqueNodes.size(), 2u);
    ASSERT_EQ(loop.transparentNodes.size(), 2u);
    EXPECT_EQ(loop.opaqueNodes[0].material, atLimit);
    EXPECT_EQ(loop.opaqueNodes[0].materialIndex, 0);
    // The empty slot still gives a node, drawn with the default material, and its index is 2, the
    // slot number and not its place in the list.
    EXPECT_EQ(loop.opaqueNodes[1].material, Material::GetDefaultMaterial());
    EXPECT_EQ(loop.opaqueNodes[1].materialIndex, 2);
    EXPECT_EQ(loop.transparentNodes[0].material, aboveLimit);
    EXPECT_EQ(loop.transparentNodes[0].materialIndex, 1);
    EXPECT_EQ(loop.transparentNodes[0].queue, 2501);
    EXPECT_EQ(loop.transparentNodes[1].material, glass);
    // No replacement shader was passed, so the node leaves the subshader choice open.
    EXPECT_EQ(loop.transparentNodes[1].subShaderIndex, kRenderNodeSubShaderUnset);
    // A perspective camera sorts by minus the squared distance, the same for every slot.
    EXPECT_EQ(loop.opaqueNodes[0].sortDistance, -25.0f);
    EXPECT_EQ(loop.opaqueNodes[1].sortDistance, -25.0f);
    EXPECT_EQ(loop.transparentNodes[0].sortDistance, -25.0f);
    EXPECT_EQ(loop.transparentNodes[1].sortDistance, -25.0f);
    // The view depth keeps its sign and plain distance, 5, next to a sort distance of -25.
    EXPECT_FLOAT_EQ(loop.opaqueNodes[0].viewDepth, 5.0f);

    // An orthographic one by view depth: the two renderers now differ.
    camera->SetOrthographic(true);
    // Preparing again picks up the changed projection. The lists must also start afresh: the size
    // stays 2 instead of growing to 4.
    loop.PrepareForCamera(false, false);
    BuildRenderNodes(loop, visible, ShaderReplaceData());
    ASSERT_EQ(loop.transparentNodes.size(), 2u);
    // The first node lies at z = 5 and the second at z = 4, so the farther one has the smaller
    // value.
    EXPECT_FLOAT_EQ(loop.transparentNodes[0].sortDistance, -5.0f);
    EXPECT_FLOAT_EQ(loop.transparentNodes[1].sortDistance, -4.0f);
}

TEST_F(RenderLoopTest, ReplacementNodesFollowTheTag)
{
    Material* solid = MakeMaterial(opaque);
    Material* glass = MakeMaterial(transparent);
    Material* plain = MakeMaterial(untagged);
    // One renderer with three slots, so a slot that is dropped must not take its neighbours with
    // it.
    MakeRenderer({solid, glass, plain}, Vector3f(0.0f, 0.0f, 5.0f));

    RenderLoop& loop = Loop();
    loop.PrepareForCamera(false, true);
    BuildRenderNodes(loop, visible, ShaderReplaceData{replacement, Prismark::GetShaderTagID("RenderType")});
    // The untagged shader gives no node; the glass material takes the replacement's second
    // subshader and, without a queue of its own, the replacement shader's queue.
    ASSERT_EQ(loop.opaqueNodes.size(), 2u);
    // The glass material's own shader asks for the transparent queue, but that queue no longer
    // counts once the shader is replaced.
    EXPECT_TRUE(loop.transparentNodes.empty());
    // The first slot's RenderType, Opaque, matches the first subshader of the replacement.
    EXPECT_EQ(loop.opaqueNodes[0].subShaderIndex, 0);
    EXPECT_EQ(loop.opaqueNodes[1].material, glass);
    EXPECT_EQ(loop.opaqueNodes[1].subShaderIndex, 1);
    // The node pairs the object's own material with the replacement shader, so properties and
    // passes come from different places.
    EXPECT_EQ(loop.opaqueNodes[1].shader, replacement);
}

TEST_F(RenderLoopTest, ReplacementTagDrawing)
{
    Material* solid = MakeMaterial(opaque);
    Material* plain = MakeMaterial(untagged);
    MakeRenderer({solid}, Vector3f(0.0f, 0.0f, 5.0f), "a");
    MakeRenderer({plain}, Vector3f(0.0f, 0.0f, 6.0f), "b");
    ShaderKeywordState context;

    // By tag: the untagged object is not drawn; the two-pass subshader draws the other twice.
    RenderVisibleWithReplacementTag(visible, *replacement, "RenderType", context);
    EXPECT_EQ(log, (std::vector<std::string>{"a render 0", "a render 0"}));

    // No tag: every object with subshader 0, pass by pass, object by object.
    log.clear();
    dynamic_array<DepthPassItem> items;
    // A tag id of -1 means no matching at all, so even the untagged material gets an item with
    // subshader 0.
    BuildReplacementTagItems(visible, *replacement, -1, items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].subShaderIndex, 0);
    EXPECT_EQ(items[1].subShaderIndex, 0);
    RenderVisibleWithReplacementTag(visible, *replacement, "", context);
    EXPECT_EQ(log, (std::vector<std::string>{"a render 0", "a render 0", "b render 0", "b render 0"}));
}

TEST_F(RenderLoopTest, DepthPassItemsAndTheirOrder)
{
    // Pins the packed key to a literal value, so a change in the width or position of its parts
    // shows up here.
    EXPECT_EQ(PackDepthPassSortKey(3, 0x1FF, -2.0f, 62), 0x1FFE01F0u);

    Material* solid = MakeMaterial(opaque);
    Material* queued = MakeMaterial(opaque, 2501);
    // `high` and `low` share material and position, so nothing but the layering key set below can
    // separate them.
    BatchTestRenderer& high = MakeRenderer({solid}, Vector3f(0.0f, 0.0f, 5.0f), "high");
    BatchTestRenderer& low = MakeRenderer({solid}, Vector3f(0.0f, 0.0f, 5.0f), "low");
    MakeRenderer({queued}, Vector3f(0.0f, 0.0f, 5.0f), "queued");
    // The larger key goes to the renderer that was built first. Sorting by layering key would
    // therefore swap the two, and keeping the build order would not, which lets the two sorts
    // below be told apart.
    high.SetLayeringKey(0x80018000u);
    low.SetLayeringKey(0x80008000u);

    dynamic_array<DepthPassItem> casters;
    BuildShadowCasterItems(visible, ShaderReplaceData(), casters);
    SortShadowCasterItems(casters);
    // The queue-2501 material never reaches the depth texture; equal keys keep the build order.
    ASSERT_EQ(casters.size(), 2u);
    // `high` stays in front despite its larger layering key, so that key plays no part in the
    // order of shadow casters here.
    EXPECT_EQ(casters[0].visibleNode->renderer, &high);
    EXPECT_EQ(casters[1].visibleNode->renderer, &low);

    dynamic_array<DepthPassItem> tagged;
    // This list is not limited by queue: the material with queue 2501 is included, which makes
    // three items instead of two.
    BuildReplacementTagItems(visible, *replacement, -1, tagged);
    SortReplacementTagItems(tagged);
    // In tag drawing the layering key comes first, whatever the keys.
    ASSERT_EQ(tagged.size(), 3u);
    // 0x80018000 is the largest of the layering keys, so `high` moves from first place at build
    // time to last.
    EXPECT_EQ(tagged[2].visibleNode->renderer, &high);

    // Drawn through the shadow-caster passes: one batch of the two casters.
    ShaderKeywordState context;
    // Builds its own items from `visible`, independent of the lists above. The differing layering
    // keys do not split the batch, and it is logged under the name of its first caster.
    RenderVisibleShadowCasters(visible, ShaderReplaceData(), false, context);
    EXPECT_EQ(log, std::vector<std::string>{"high batch 2 dynamic 1"});
}

// Records what the render loop asks of camera rendering and of the path loops.
std::vector<std::string>* g_LoopEvents = nullptr;

// This and the recorders below write through `g_LoopEvents` without a null check, so the pointer
// must be set before they are installed and they must be removed before it is cleared.
void LoopRecordCommandBuffers(Camera&, int32_t event)
{
    g_LoopEvents->push_back("event " + std::to_string(event));
}

// Handed out by the skybox hook. The fixture owns the material, so this pointer is reset when the
// test ends.
Material* g_LoopSkybox = nullptr;

Material* LoopSkyboxMaterial(Camera&)
{
    return g_LoopSkybox;
}

// Notes the call and draws nothing, which leaves just its place among the other events to be
// checked.
void LoopDrawSkybox(Material&, Camera&)
{
    g_LoopEvents->push_back("skybox");
}

// The stage number tells the two calls apart: 1 is the stage between the opaque and transparent
// loops, 0 the camera's final one.
void LoopRenderImageEffects(Camera&, ImageEffectChain&, RenderTexture*, bool, int32_t stage, bool, bool)
{
    g_LoopEvents->push_back("effects " + std::to_string(stage));
}

// Logs the node count, the flags and the loop's queue range at the moment of the call, since the
// range changes between the opaque and transparent runs. It also turns wireframe off, so the test
// can see whether the render loop restores the mode.
void LoopForward(RenderLoop& loop, RenderNodeList& nodes, bool opaque, bool leftover, const ActiveLights&, bool,
                 bool mainPass)
{
    g_LoopEvents->push_back(std::string("forward ") + (opaque ? "opaque " : "transparent ") +
                            std::to_string(nodes.size()) + (leftover ? " leftover" : "") + (mainPass ? " main" : "") +
                            " queues " + std::to_string(loop.queueRange[0]) + "-" + std::to_string(loop.queueRange[1]));
    GetGfxDevice().SetWireframe(false);
}

void LoopVertexLit(RenderLoop&, RenderNodeList& nodes, bool opaque, const ActiveLights&, bool, bool)
{
    g_LoopEvents->push_back(std::string("vertex-lit ") + (opaque ? "opaque " : "transparent ") +
                            std::to_string(nodes.size()));
}

// Leaves the render texture references and the output flag untouched, so the loop goes on as if
// nothing had been produced here.
void LoopDeferred(RenderLoop&, RenderNodeList& opaque, RenderNodeList&, RenderTexture*&, RenderTexture*&,
                  const ActiveLights&, bool, bool&)
{
    g_LoopEvents->push_back("deferred " + std::to_string(opaque.size()));
}

TEST_F(RenderLoopTest, DispatchByPathWithSkyboxAndImageEffects)
{
    // Declared before `restore`, so the guard's destructor clears `g_LoopEvents` while this vector
    // still exists.
    std::vector<std::string> events;
    g_LoopEvents = &events;

    // Whatever the test replaces comes back when it ends, even through a failed assertion.
    struct RestoreLoopHooks
    {
        ~RestoreLoopHooks()
        {
            SetRenderLoopPathEntries(entries);
            SetImageEffectStageFunction(stage);
            SetCameraRenderServices(services);
            g_LoopEvents = nullptr;
            g_LoopSkybox = nullptr;
        }

        // These initializers run when `restore` is constructed, before the Set calls below, so
        // they hold the hooks that were installed on entry.
        CameraRenderServices services = GetCameraRenderServices();
        ImageEffectStageFunction stage = GetImageEffectStageFunction();
        RenderLoopPathEntries entries = GetRenderLoopPathEntries();
    } restore;

    // Starts from the current services and swaps three of them. The image effect service stays as
    // it was, and the direct call to it further down must reach the recording stage function.
    CameraRenderServices services = restore.services;
    services.executeCommandBuffers = &LoopRecordCommandBuffers;
    services.findSkyboxMaterial = &LoopSkyboxMaterial;
    services.drawSkybox = &LoopDrawSkybox;
    SetCameraRenderServices(services);
    SetImageEffectStageFunction(&LoopRenderImageEffects);
    RenderLoopPathEntries entries;
    entries.forward = &LoopForward;
    entries.vertexLit = &LoopVertexLit;
    entries.deferredShading = &LoopDeferred;
    SetRenderLoopPathEntries(entries);
    // The skybox needs a material to be drawn at all; its shader is of no interest, as the draw
    // hook ignores it.
    g_LoopSkybox = MakeMaterial(opaque);

    Material* solid = MakeMaterial(opaque);
    Material* glass = MakeMaterial(transparent);
    ShadowMapCache shadowCache;

    // No visible nodes: the skybox still draws between events 14 and 15, both effect stages run,
    // and the wireframe mode the forward loop changed comes back.
    {
        CullResults results;
        // The forward recorder sets this to false during the loop, so finding true afterwards
        // proves a restore and not merely an unchanged value.
        device->SetWireframe(true);
        DoRenderLoop(Loop(), 1, results, shadowCache, 0);
        // The camera's final stage goes through its render services.
        GetCameraRenderServices().renderImageEffects(*camera, Loop(), nullptr, 0);
        // The two queue ranges meet at 2501, in line with the first test, where 2500 is opaque and
        // 2501 transparent. Just the opaque run is marked as main. Both forward runs take place
        // even with zero nodes, and "effects 0" comes from the explicit service call, not from the
        // loop.
        EXPECT_EQ(events, (std::vector<std::string>{"forward opaque 0 main queues 0-2501", "event 14", "skybox",
                                                    "event 15", "event 12", "effects 1", "event 13",
                                                    "forward transparent 0 queues 2501-5000", "event 18", "effects 0",
                                                    "event 19"}));
        EXPECT_TRUE(device->GetWireframe());
        // `results` is a local of this block, so a pointer kept by the loop would dangle once the
        // block ends.
        EXPECT_EQ(Loop().cullResults, nullptr);
    }

    struct Case
    {
        int32_t path;
        std::vector<std::string> loops;
    };

    // Path 0 runs the vertex-lit loop for both lists. Paths 1, 2 and 3 share the forward loop for
    // transparent nodes and differ in what is recorded for the opaque ones: forward, nothing, and
    // deferred.
    const Case cases[] = {
        {0, {"vertex-lit opaque 1", "vertex-lit transparent 1"}},
        {1, {"forward opaque 1 main queues 0-2501", "forward transparent 1 queues 2501-5000"}},
        {2, {"forward transparent 1 queues 2501-5000"}},
        {3, {"deferred 1", "forward transparent 1 queues 2501-5000"}},
    };
    for (const Case& c : cases)
    {
        CullResults results;
        for (const VisibleNode& node : visible)
        {
            results.nodes.push_back(node);
        }
        // `visible` is empty in the first round, so the renderer is made here; later rounds copy
        // the same node in the loop above. Each path thus sees one renderer with one opaque and
        // one transparent slot, hence the counts of 1.
        if (results.nodes.empty())
        {
            MakeRenderer({solid, glass}, Vector3f(0.0f, 0.0f, 5.0f));
            results.nodes.push_back(visible[0]);
        }
        // Drops what the previous path recorded, so each case is compared with its own events
        // alone.
        events.clear();
        DoRenderLoop(Loop(), c.path, results, shadowCache, 0);
        std::vector<std::string> loops;
        for (const std::string& event : events)
        {
            // `rfind(prefix, 0) == 0` tests whether the string starts with the prefix. It filters
            // out skybox, effect and command buffer events, whose order was checked above.
            if (event.rfind("forward", 0) == 0 || event.rfind("vertex-lit", 0) == 0 || event.rfind("deferred", 0) == 0)
            {
                loops.push_back(event);
            }
        }
        EXPECT_EQ(loops, c.loops) << "path " << c.path;
    }
}

TEST_F(RenderLoopTest, BuiltinTargetsAndTheirRelease)
{
    RenderLoop& loop = Loop();
    // A made-up address with no texture behind it. The test merely compares it and must not read
    // through it.
    RenderTexture* fake = reinterpret_cast<RenderTexture*>(uintptr_t(0x40));
    // Both writes must have no effect: the active target is answered from the current render
    // texture, and the count itself is one past the last valid index, which reads back as null.
    loop.SetBuiltinTarget(kBuiltinTargetActive, fake);
    loop.SetBuiltinTarget(kRenderLoopBuiltinTargetCount, fake);
    EXPECT_EQ(loop.GetBuiltinTarget(kBuiltinTargetActive), RenderTexture::GetActive());
    EXPECT_EQ(loop.GetBuiltinTarget(kRenderLoopBuiltinTargetCount), nullptr);
    loop.SetBuiltinTarget(4, fake);
    // Set through the loop and read through the camera, so both look at the same table.
    EXPECT_EQ(camera->GetBuiltinTargetTexture(4), fake);
    loop.PrepareForCamera(false, false);
    // Preparing for a camera drops targets left from the previous render, so none is carried over
    // into the next.
    EXPECT_EQ(camera->GetBuiltinTargetTexture(4), nullptr);
}
} // namespace

// The loops' second look-up of a light finds the map of its first render, and a map rendered again
// for the same light goes straight back to the pool instead of replacing the kept one.
TEST(CameraShadowMaps, ALightKeepsItsFirstMapAndALaterOneIsReleased)
{
    ScopedCurrentTestDevice device;
    ShadowMapCache cache;
    RenderBufferManager& pool = GetRenderBufferManager();
    // The pool is shared by the process, so the checks compare against this count and not against
    // zero.
    const size_t takenBefore = pool.GetTakenCount();
    ActiveLight light;
    light.lightID = 12;

    ShadowMapResult first;
    first.map = pool.GetTempBuffer(16, 16, 1, 0, 0, 0, 1);
    first.width = 16;
    first.height = 8;
    first.matrixCount = 2;
    first.matrices[1].SetTranslate(Vector3f(0, 3, 0));
    // Copies the sizes and matrices and then takes a second map, so the two results differ just in
    // their texture. Both are held at once, which makes the pool hand out two distinct buffers.
    ShadowMapResult again = first;
    again.map = pool.GetTempBuffer(16, 16, 1, 0, 0, 0, 1);
    ASSERT_NE(first.map, nullptr);
    ASSERT_NE(again.map, nullptr);

    ShadowMapResult found;
    // Nothing is stored yet, so the look-up must report a miss.
    EXPECT_FALSE(FindCachedShadowMap(cache, light, found));
    StoreCachedShadowMap(cache, light, first);
    StoreCachedShadowMap(cache, light, again);
    // Two maps were taken, which made the count `takenBefore` + 2. Storing `again` gave its map
    // back and left one.
    EXPECT_EQ(pool.GetTakenCount(), takenBefore + 1);
    StoreCachedShadowMap(cache, light, first); // storing the kept map again releases nothing
    EXPECT_EQ(pool.GetTakenCount(), takenBefore + 1);
    ASSERT_TRUE(FindCachedShadowMap(cache, light, found));
    EXPECT_EQ(found.map, first.map);
    // The height is 8 although the texture is 16 high, so the cache must keep the stored numbers
    // and not ask the texture.
    EXPECT_EQ(found.height, 8);
    EXPECT_EQ(found.matrixCount, 2);
    EXPECT_EQ(found.matrices[1].GetPosition(), Vector3f(0, 3, 0));

    // Clearing returns the one map still kept, which brings the count back to where it started.
    cache.Clear();
    EXPECT_EQ(pool.GetTakenCount(), takenBefore);
    // Runs while `device` is still current, before the scope ends and takes the device away.
    DestroyRenderBufferManager();
}
