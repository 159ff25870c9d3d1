/*
 * Checks which passes the forward and vertex-lit loops draw, in what order and with which lights
 * and shadow maps, on a test device without reading pixels. Fake renderers and a fake camera write
 * each call as a line into one shared log, while the fake light manager and shadow system feed
 * chosen input and count requests. A test makes a material, then adds objects, then builds the
 * nodes, in that order, because each step uses the result of the one before. It then runs a loop
 * and compares the log or the counters. The light manager, the shadow system and the device caps
 * are global, so whatever is installed or changed has to be put back.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/RenderLoops/ForwardLighting.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopServices.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/SubShader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Logs "<name> pass <i>" for a single draw and "<name> batch <count> pass <i>" for a batch, the
// pass found by the fixed-function bindings it was drawn with.
class LoopTestRenderer final : public BaseRenderer
{
public:
    // The log and the pass list are held by reference, so a later change of the list shows in the
    // names logged from then on. Both must outlive the renderer; the fixture declares them before
    // its renderers for that reason.
    LoopTestRenderer(std::string name, std::vector<std::string>& log,
                     const std::vector<const ShaderChannelBindings*>& passes)
        : BaseRenderer(kRendererMesh)
        , m_Name(std::move(name))
        , m_Log(log)
        , m_Passes(passes)
    {
    }

    void Render(int32_t, const ShaderChannelBindings& pass) override
    {
        m_Log.push_back(m_Name + " pass " + PassName(pass));
    }

    bool CanBatch() const override { return true; }

    void RenderBatch(const BatchRenderObject*, int32_t count, bool, const ShaderChannelBindings& pass) override
    {
        // A batch is logged once, under the name of the renderer it was called on, so "c batch 3
        // pass 0" also tells which object led it.
        m_Log.push_back(m_Name + " batch " + std::to_string(count) + " pass " + PassName(pass));
    }

    int32_t GetLayer() const override { return 0; }

    int32_t GetMaterialCount() const override { return 1; }

    int32_t GetMaterial(int32_t) const override { return 0; }

    void UpdateTransformInfo() override {}

    void SetStaticLightmap(uint16_t index) { m_LightmapIndex[0] = index; }

private:
    // Finds the pass by the address of its bindings, not by their contents, since two passes may
    // well have equal bindings. Bindings that are not in the current list give "?", which makes a
    // comparison of draws fail visibly.
    std::string PassName(const ShaderChannelBindings& pass) const
    {
        for (size_t i = 0; i < m_Passes.size(); ++i)
        {
            if (m_Passes[i] == &pass)
            {
                return std::to_string(i);
            }
        }
        return "?";
    }

    std::string m_Name;
    std::vector<std::string>& m_Log;
    const std::vector<const ShaderChannelBindings*>& m_Passes;
};

class LoopTestCamera final : public RenderLoopCamera
{
public:
    explicit LoopTestCamera(std::vector<std::string>& log)
        : m_Log(log)
    {
    }

    void Clear() override { m_Log.push_back("clear"); }

    // The mode is logged so that setups can be counted by kind: one "setup 2" is expected when a
    // point main light gets its map, and one "setup 0" when screen-space shadows are collected.
    void SetupRender(ShaderKeywordState&, uint32_t mode) override { m_Log.push_back("setup " + std::to_string(mode)); }

    void ExecuteCommandBuffers(int32_t event) override { m_Log.push_back("event " + std::to_string(event)); }

    bool TargetTakesSRGBWrites() const override { return true; }

    Matrix4x4f GetProjectionMatrix() const override { return Matrix4x4f().SetIdentity(); }

    // The camera's cache misses on every lookup, so a map can only come from the shadow system,
    // and storing it shows up as "store map".
    bool FindShadowMap(const ActiveLight&, ShadowMapResult&) const override { return false; }

    void StoreShadowMap(const ActiveLight&, const ShadowMapResult&) override { m_Log.push_back("store map"); }

private:
    std::vector<std::string>& m_Log;
};

// Gives every object the same additive lights, and lists `vertexLights` for the vertex-lit loop.
class LoopTestLights final : public IForwardLightManager
{
public:
    void ClassifyForwardLights(const ForwardLightQuery& query, ForwardLightBlock& block,
                               dynamic_array<const ActiveLight*>& lights) const override
    {
        // The base version runs first, so that the values set below are the ones that remain in
        // the block.
        IForwardLightManager::ClassifyForwardLights(query, block, lights);
        block.mainLight = mainLight;
        for (const ActiveLight* light : additive)
        {
            lights.push_back(light);
        }
        // Must equal the number of lights appended above: two entries in `additive` give a count
        // of 2.
        block.additiveLightCount = int32_t(additive.size());
    }

    // Hands over the whole list without a limit, which leaves the capping to the loop under test.
    void ListVertexLights(const ForwardLightQuery&, dynamic_array<const ActiveLight*>& lights) const override
    {
        for (const ActiveLight* light : vertexLights)
        {
            lights.push_back(light);
        }
    }

    void SetupVertexLights(const ActiveLight* const*, int32_t count) const override
    {
        // Records the count of every call. The interface method is const, hence the mutable
        // vector.
        vertexLightCounts.push_back(count);
    }

    // The lights are not owned: these pointers refer to locals of the running test. Null stands
    // for no main light.
    const ActiveLight* mainLight = nullptr;
    std::vector<const ActiveLight*> additive;
    std::vector<const ActiveLight*> vertexLights;
    mutable std::vector<int32_t> vertexLightCounts;
};

// Shaders and materials made from text, one renderer and visible node per object, the nodes of
// one list and the run record around them.
class ForwardLoopTest : public testing::Test
{
protected:
    ForwardLoopTest()
        : camera(log)
    {
        // Needed before the first shader is made; the destructor has the matching clean-up.
        Prismark::InitializeGlobals();
        SetForwardLightManager(&lights);
        // The run record points at members of this fixture, which therefore stay valid for every
        // loop call in a test.
        run.camera = &camera;
        run.results = &results;
        run.passContext = &context;
        run.viewMatrix.SetIdentity();
    }

    ~ForwardLoopTest() override
    {
        // Unset first, as the manager is a member that is about to go away. Then come the
        // materials, the shaders they use, and last the shader globals. The test device is still
        // current here, because members are destroyed only after this body.
        SetForwardLightManager(nullptr);
        for (Material* material : materials)
        {
            DeleteObjectNow(material);
        }
        for (Shader* shader : shaders)
        {
            DeleteObjectNow(shader);
        }
        Shader::CleanupPrismark();
    }

    // Wraps the pass text in a shader with one subshader and a name numbered by the shaders made
    // so far ("Test/Loop0", "Test/Loop1"). It also replaces passBindings with the passes of this
    // shader, so pass numbers in the log refer to the material made last. A test with two
    // materials has to save and restore the list itself.
    Material* MakeMaterial(const std::string& passes)
    {
        auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        shader->SetScript(EngineString(
            ("Shader \"Test/Loop" + std::to_string(shaders.size()) + "\" { SubShader { " + passes + " } }").c_str()));
        shaders.push_back(shader);
        Material* material = Material::CreateWithShader(shader, 0);
        materials.push_back(material);
        const Prismark::RuntimeShader* runtime = shader->GetRuntimeShader();
        // EXPECT instead of ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The check below then keeps a null shader from being used.
        EXPECT_NE(runtime, nullptr);
        if (runtime != nullptr && runtime->GetSubShaderCount() > 0)
        {
            passBindings.clear();
            for (const Prismark::Pass* pass : runtime->GetSubShader(0).passes)
            {
                passBindings.push_back(&pass->fixedFunctionBindings);
            }
        }
        return material;
    }

    // Objects at increasing distance, all drawn with `material`.
    void AddObjects(Material* material, int count, int16_t queue = 2000)
    {
        for (int i = 0; i < count; ++i)
        {
            // Names follow the position in the list: the first object is "a", the next "b", and a
            // second call carries on from there.
            renderers.push_back(
                std::make_unique<LoopTestRenderer>(std::string(1, char('a' + renderers.size())), log, passBindings));
        }
        // Growing fills only the new slots, so earlier objects keep their material and queue. One
        // object with material A and then two with B give A, B, B.
        objectMaterials.resize(renderers.size(), material);
        objectQueues.resize(renderers.size(), queue);
    }

    void BuildNodes()
    {
        // Sized in full before any address is taken, as each render node keeps a pointer to its
        // visible node. Call this again after changing the objects; it rebuilds both lists from
        // the start.
        results.nodes.resize_initialized(renderers.size());
        nodes.clear();
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            VisibleNode& visible = results.nodes[i];
            visible.renderer = renderers[i].get();
            visible.worldAABB = AABB(Vector3f(0, 0, -float(i + 1)), Vector3f(0.5f, 0.5f, 0.5f));
            RenderNode& node = nodes.emplace_back();
            node.material = objectMaterials[i];
            node.shader = objectMaterials[i]->GetShader();
            node.queue = objectQueues[i];
            node.visibleNode = &visible;
            // Minus the distance: "a" gets -1, "b" -2 and "c" -3, in step with the z of the bounds
            // above. The smallest value is thus the farthest object.
            node.sortDistance = -float(i + 1);
            node.materialIndex = 0;
            // The upper 16 bits are all set and the lower 16 hold the raw lightmap index, so an
            // index of 5 gives 0xFFFF0005.
            node.lightmapIndices = 0xFFFF0000u | renderers[i]->GetLightmapIndexRaw(0);
        }
    }

    std::vector<std::string> Draws() const
    {
        std::vector<std::string> draws;
        for (const std::string& line : log)
        {
            // Both draw formats contain " pass ", while lines such as "clear", "event 10" or
            // "store map" do not. The order of the log is kept.
            if (line.find(" pass ") != std::string::npos)
            {
                draws.push_back(line);
            }
        }
        return draws;
    }

    // First member, so it is created before all the others and destroyed after them.
    ScopedCurrentTestDevice device;
    std::vector<std::string> log;
    LoopTestCamera camera;
    LoopTestLights lights;
    CullResults results;
    ShaderKeywordState context;
    RenderLoopRun run;
    // Stays empty in these tests; the lights reach the loops through the fake light manager.
    ActiveLights activeLights;
    std::vector<Shader*> shaders;
    std::vector<Material*> materials;
    std::vector<const ShaderChannelBindings*> passBindings;
    std::vector<std::unique_ptr<LoopTestRenderer>> renderers;
    // Runs parallel to `renderers`, as does the queue list, so all three have to be cleared
    // together.
    std::vector<Material*> objectMaterials;
    std::vector<int16_t> objectQueues;
    dynamic_array<RenderNode> nodes;
};

// Pass 0 is the base pass and pass 1 the additive one; the numbers in the expected draws are
// these.
const char* const kLoopBaseAndAdd =
    "Pass { Tags { \"LightMode\"=\"ForwardBase\" } } Pass { Tags { \"LightMode\"=\"ForwardAdd\" } }";
} // namespace

TEST_F(ForwardLoopTest, AdditiveLightsDrawOncePerLightAndNeverBatch)
{
    ActiveLight point[2];
    point[0].type = kLightPoint;
    point[1].type = kLightSpot;
    lights.additive = {&point[0], &point[1]};
    AddObjects(MakeMaterial(kLoopBaseAndAdd), 1);
    BuildNodes();
    ForwardRenderLoop(run, nodes, true, false, activeLights, false, true);
    // One base draw, then the additive pass once for each of the two lights.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"a pass 0", "a pass 1", "a pass 1"}));
    EXPECT_EQ(log.front(), "clear");
    // The clear comes before the first event, and event 11 follows the last draw.
    EXPECT_EQ(log[1], "event 10");
    EXPECT_EQ(log.back(), "event 11");

    // Without additive lights there is no additive entry.
    log.clear();
    lights.additive.clear();
    ForwardRenderLoop(run, nodes, true, false, activeLights, false, false);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"a pass 0"}));
}

TEST_F(ForwardLoopTest, EqualOpaqueObjectsBatchExceptAsLeftovers)
{
    AddObjects(MakeMaterial("Pass { Tags { \"LightMode\"=\"ForwardBase\" } }"), 2);
    BuildNodes();
    ForwardRenderLoop(run, nodes, true, false, activeLights, false, true);
    // Two objects with the same material and pass become a single batch led by the nearer one.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"a batch 2 pass 0"}));

    log.clear();
    // The fourth argument marks the leftovers run. The same nodes are now drawn one by one, still
    // nearest first.
    ForwardRenderLoop(run, nodes, true, true, activeLights, false, false);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"a pass 0", "b pass 0"}));
}

TEST_F(ForwardLoopTest, TransparentObjectsDrawFarthestFirstWithTheirEvents)
{
    AddObjects(MakeMaterial("Pass { }"), 3, 3000);
    BuildNodes();
    // The range has to include 3000, the queue given to the objects above.
    run.queueStart = 2501;
    run.queueEnd = 5000;
    ForwardRenderLoop(run, nodes, false, false, activeLights, false, false);
    // One material and pass: one batch, led by the farthest object.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"c batch 3 pass 0"}));
    ASSERT_FALSE(log.empty());
    // This run does not clear, so the event is the very first line of the log.
    EXPECT_EQ(log.front(), "event 16");
    EXPECT_EQ(log.back(), "event 17");
    EXPECT_EQ(std::count(log.begin(), log.end(), "clear"), 0);
}

TEST_F(ForwardLoopTest, VertexLitLoopChoosesPassesAndCapsLights)
{
    GfxDeviceCaps& caps = GetGraphicsCaps();
    // The caps are a reference to global state, so a copy is kept and written back at the end for
    // the tests that follow.
    const GfxDeviceCaps saved = caps;
    caps.maxLights = 4;
    ActiveLight eight[8];
    for (ActiveLight& light : eight)
    {
        lights.vertexLights.push_back(&light);
    }
    // Pass 0 is for lightmapped objects and pass 1 is drawn regardless, so the pass number in the
    // log shows which choice was made.
    AddObjects(MakeMaterial("Pass { Tags { \"LightMode\"=\"VertexLM\" } } Pass { Tags { \"LightMode\"=\"Always\" } }"),
               1);
    BuildNodes();
    // The subshader has no plain vertex-lit role, so it is given as a replacement would give it.
    nodes[0].subShaderIndex = 0;
    VertexLitRenderLoop(run, nodes, true, activeLights, false, true);
    // Not lightmapped on a lightmapped-only subshader: only the "ALWAYS" pass.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"a pass 1"}));
    ASSERT_FALSE(lights.vertexLightCounts.empty());
    // Eight lights are listed but the device takes four, so the last setup gets min(8, 4) = 4.
    EXPECT_EQ(lights.vertexLightCounts.back(), 4);
    caps = saved;
}

namespace
{
// Shadows on everywhere; every light gets a map of the chosen size.
class LoopTestShadows final : public IRenderLoopShadows
{
public:
    bool ShadowsEnabled() const override { return true; }

    bool IsInsideShadowRange(const CullResults&, const AABB&) const override { return true; }

    // Counts the request before deciding on its outcome. A width of 0 stands for a map that could
    // not be made and returns false.
    bool RenderShadowMap(const ActiveLight&, const AABB&, ShadowMapResult& out) const override
    {
        ++rendered;
        out.width = width;
        out.height = height;
        out.matrixCount = 1;
        out.matrices[0].SetIdentity();
        return width > 0;
    }

    RenderTexture* CollectScreenSpaceShadows(const ActiveLight&, const ShadowMapResult&) const override
    {
        // Only the request is counted; the null result means there is no texture for a test to
        // look at.
        ++collected;
        return nullptr;
    }

    // Width and height differ on purpose of the offset check: if the two axes were swapped, the
    // expected values would no longer match.
    int32_t width = 512;
    int32_t height = 256;
    mutable int rendered = 0;
    mutable int collected = 0;
};

Vector4f LoopTestBuiltinVector(const char* name)
{
    // Starts at -1 so that an unknown name fails the expectation and returns a default vector
    // instead of indexing the array.
    int index = -1;
    EXPECT_TRUE(GetBuiltinVectorIndex(name, &index)) << name;
    return index >= 0 ? GetGfxDevice().GetBuiltinValues().vectors[index] : Vector4f();
}
} // namespace

TEST_F(ForwardLoopTest, MainShadowLightMapGivesTheReceiverValues)
{
    LoopTestShadows shadows;
    SetRenderLoopShadows(&shadows);
    ActiveLight main;
    main.type = kLightPoint;
    main.shadowType = 1;
    // The reciprocal of the range ends up in the last component checked below: 1 / 4 = 0.25.
    main.range = 4.0f;
    main.position = Vector3f(1.0f, 2.0f, 3.0f);
    lights.mainLight = &main;
    AddObjects(MakeMaterial(kLoopBaseAndAdd), 2);
    BuildNodes();
    ForwardRenderLoop(run, nodes, true, false, activeLights, false, true);
    // Unset before the local shadow object goes out of scope. The built-in values stay on the
    // device, so they can still be read afterwards.
    SetRenderLoopShadows(nullptr);

    // One map for the main light, shared by both receivers, kept in the camera's cache.
    EXPECT_EQ(shadows.rendered, 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "store map"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "setup 2"), 1);
    // Half a texel along each axis: 0.5 / 512 = 0.0009765625 across and 0.5 / 256 = 0.001953125
    // down. The four offsets are the sign combinations of this pair.
    const float e = 0.5f / 512.0f;
    const float g = 0.5f / 256.0f;
    EXPECT_EQ(LoopTestBuiltinVector("_ShadowOffsets0"), Vector4f(-e, -g, 0.0f, 0.0f));
    EXPECT_EQ(LoopTestBuiltinVector("_ShadowOffsets1"), Vector4f(e, -g, 0.0f, 0.0f));
    EXPECT_EQ(LoopTestBuiltinVector("_ShadowOffsets2"), Vector4f(-e, g, 0.0f, 0.0f));
    EXPECT_EQ(LoopTestBuiltinVector("_ShadowOffsets3"), Vector4f(e, g, 0.0f, 0.0f));
    EXPECT_EQ(LoopTestBuiltinVector("_LightPositionRange"), Vector4f(1.0f, 2.0f, 3.0f, 0.25f));
}

TEST_F(ForwardLoopTest, AdditiveLightsGetMapsOnlyWhenCastingInRangeAndSupported)
{
    const char* const kShadowedAdd = "Pass { Tags { \"LightMode\"=\"ForwardBase\" } } "
                                     "Pass { Tags { \"LightMode\"=\"ForwardAdd\" \"SHADOWSUPPORT\"=\"true\" } }";

    struct Case
    {
        const char* what;
        bool shadowSupport;
        int32_t shadowType;
        bool inRange;
        int maps;
    };

    // The first case meets all three conditions, and each later one drops exactly one, so a wrong
    // count points at the condition that was ignored.
    const Case cases[] = {
        {"casting, in range, supported", true, 1, true, 1},
        {"shadows out of range", true, 1, false, 0},
        {"no shadows", true, 0, true, 0},
        {"additive pass without shadow support", false, 1, true, 0},
    };
    LoopTestShadows shadows;
    SetRenderLoopShadows(&shadows);
    Material* supported = MakeMaterial(kShadowedAdd);
    // Copied now, because making the second material overwrites the list.
    const std::vector<const ShaderChannelBindings*> supportedBindings = passBindings;
    Material* plain = MakeMaterial(kLoopBaseAndAdd);
    for (const Case& c : cases)
    {
        ActiveLight point;
        point.type = kLightPoint;
        point.shadowType = c.shadowType;
        point.shadowsInRange = c.inRange;
        point.range = 4.0f;
        // Without a main light, a counted map can only belong to the additive light.
        lights.mainLight = nullptr;
        lights.additive = {&point};
        // All three parallel lists are emptied so that the case starts again with a single object
        // named "a".
        renderers.clear();
        objectMaterials.clear();
        objectQueues.clear();
        if (c.shadowSupport)
        {
            passBindings = supportedBindings;
        }
        AddObjects(c.shadowSupport ? supported : plain, 1);
        BuildNodes();
        // The counter adds up over runs, so it is reset to count this case alone.
        shadows.rendered = 0;
        ForwardRenderLoop(run, nodes, true, false, activeLights, false, true);
        EXPECT_EQ(shadows.rendered, c.maps) << c.what;
    }
    SetRenderLoopShadows(nullptr);
}

TEST_F(ForwardLoopTest, NoShadowsWithoutAShadowSystemOrInTransparentRuns)
{
    ActiveLight main;
    main.shadowType = 1;
    lights.mainLight = &main;
    AddObjects(MakeMaterial(kLoopBaseAndAdd), 1);
    BuildNodes();
    // The main light casts shadows, but no shadow system is installed yet, so no map may be
    // stored.
    ForwardRenderLoop(run, nodes, true, false, activeLights, false, true);
    EXPECT_EQ(std::count(log.begin(), log.end(), "store map"), 0);

    LoopTestShadows shadows;
    SetRenderLoopShadows(&shadows);
    log.clear();
    // Now the system is there, but the third argument is false as for a transparent run. No map is
    // requested, and the base pass is still drawn.
    ForwardRenderLoop(run, nodes, false, false, activeLights, false, false);
    SetRenderLoopShadows(nullptr);
    EXPECT_EQ(shadows.rendered, 0);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"a pass 0"}));
}

TEST_F(ForwardLoopTest, ScreenSpaceShadowsAreCollectedOnlyWhereTheDeviceOffersThem)
{
    GfxDeviceCaps& caps = GetGraphicsCaps();
    const GfxDeviceCaps saved = caps;
    LoopTestShadows shadows;
    SetRenderLoopShadows(&shadows);
    ActiveLight sun;
    sun.type = kLightDirectional;
    sun.shadowType = 2;
    lights.mainLight = &sun;
    AddObjects(MakeMaterial(kLoopBaseAndAdd), 1);
    BuildNodes();

    // The same light and nodes are run twice, with only this cap changed between the runs.
    caps.useScreenSpaceShadows = 1;
    ForwardRenderLoop(run, nodes, true, false, activeLights, false, true);
    EXPECT_EQ(shadows.collected, 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "setup 0"), 1);

    caps.useScreenSpaceShadows = 0;
    log.clear();
    ForwardRenderLoop(run, nodes, true, false, activeLights, false, true);
    // The counter is not reset, so staying at 1 means the second run collected nothing. The log
    // was cleared, so its count covers the second run alone.
    EXPECT_EQ(shadows.collected, 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "setup 0"), 0);
    // Each run renders a map of its own: the cap decides about the collecting step, not about the
    // map.
    EXPECT_EQ(shadows.rendered, 2);
    SetRenderLoopShadows(nullptr);
    caps = saved;
}
