// The GI debug view on the recording device: where the quad and its frame go, how the selection
// steps through the GI mapping, the automatic cycle under a stepped clock, the texture's life and
// shader settings, the materials' look-up and the wire box.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Lighting/GI/GIDebugVisualisation.h"
#include "Runtime/Lighting/GI/GIImage.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Renderers/Mesh/BuiltinMeshes.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Answer for local id 17, the id the fixture registers for Internal-ErrorShader.shader. It is zero
// until the constructor has made the shader, so it has to be set before the resolver is installed.
InstanceID g_DebugErrorShaderID = 0;

InstanceID DebugResolveResource(const char*, int64_t localID)
{
    return localID == 17 ? g_DebugErrorShaderID : 0;
}

// What the fake services answer and count.
double g_Now = 0.0;
bool g_Playing = true;
bool g_Runtime = true;
// The change key the fake changeHash service returns. Draw keeps the texture it made while this
// matches settings.shownChangeKey, so a test assigns a new key to force a new texture.
Hash128 g_ChangeKey;
int g_TexturesMade = 0;
// Whether the texture made before was already gone when the next was asked for.
bool g_PreviousGoneBeforeMaking = true;
// Kept as an id, not a pointer, so that FindLoadedObject can tell whether the texture still exists
// without touching a destroyed object.
InstanceID g_LastTextureID = 0;
// The runtime has no such texture (types 0, 5 and 6, or missing data).
bool g_NoTexture = false;

Hash128 KeyOf(uint64_t word)
{
    // The second half is the complement of the first, so the two halves are never both zero and
    // different words give different keys.
    Hash128 hash;
    hash.hashData.u64[0] = word;
    hash.hashData.u64[1] = ~word;
    return hash;
}

Texture2D* MakeTestTexture(const Hash128&, int32_t)
{
    // The check runs before anything new is made: if the last texture is still loaded here, its
    // deletion came too late. The flag stays false until the next fixture resets it.
    if (g_LastTextureID != 0 && FindLoadedObject(g_LastTextureID) != nullptr)
    {
        g_PreviousGoneBeforeMaking = false;
    }
    // Counted before the g_NoTexture branch, so refused requests count as well. The test of a key
    // without a texture depends on that.
    ++g_TexturesMade;
    if (g_NoTexture)
    {
        return nullptr;
    }
    Texture2D* texture = CreateGITexture2D(64, 64, int32_t(TextureFormat::RGBA32), 0, "GI debug test");
    // Differs from the record's initial filterMode of 0, so a mode that was overridden for the
    // draw and not restored can be told from the texture's own.
    texture->SetFilterMode(1);
    g_LastTextureID = texture->GetInstanceID();
    return texture;
}

GIDebugVisualisation::Services FakeServices()
{
    GIDebugVisualisation::Services services;
    services.timeSinceStartup = []
    {
        return g_Now;
    };
    services.isPlaying = []
    {
        return g_Playing;
    };
    services.hasRuntime = []
    {
        return g_Runtime;
    };
    // The arguments are ignored: switching the system or the texture type leaves the key alone,
    // and only an assignment to g_ChangeKey alters it.
    services.changeHash = [](const Hash128&, int32_t)
    {
        return g_ChangeKey;
    };
    services.createTexture = &MakeTestTexture;
    return services;
}

// UseMapperWith picks from these by index, so the order matters: {1, 2} gives a mapper that lacks
// the TextureUV shader.
const char* const kDebugShaderTexts[] = {
    "Shader \"Hidden/GIDebug/TextureUV\" { SubShader { Pass { } } }",
    "Shader \"Hidden/GIDebug/UV1sAsPositions\" { SubShader { Pass { } } }",
    "Shader \"Unlit/Color\" { SubShader { Pass { } } }",
};

// A recording device, the three debug shaders in a script mapper, a camera (128 x 128 without a
// render manager), five mesh renderers listed one per system in the scene's GI mapping, a record
// of its own and the fake services.
class GIDebugTest : public testing::Test
{
protected:
    // The order of the set-up matters. The shader system is initialised before the first shader
    // text is set, the error shader exists before the resolver can hand out its id, and the mapper
    // and mapping are in their manager slots before any test draws.
    GIDebugTest()
    {
        // An OpenGL ES device: pixel rectangles keep their lower-left origin.
        device->SetDeviceKind(kGfxRendererOpenGLES30, true, false, false);
        Prismark::InitializeGlobals();
        g_DebugErrorShaderID = MakeShader("Shader \"Hidden/DebugError\" { SubShader { Pass { } } }")->GetInstanceID();
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        resources.Clear();
        resources.SetResolver(&DebugResolveResource);
        resources.RegisterResource(17, "Internal-ErrorShader.shader", "Shader");
        resources.SortEntries();
        resources.MarkInitialized(true);
        // Read before UseMapperWith overwrites the slot, so that the destructor can put the
        // earlier mapper back.
        previousMapper = GetManagerBySlot(kScriptMapperSlot);
        UseMapperWith({0, 1, 2});

        lightmaps =
            static_cast<LightmapSettings*>(CreateObjectByClassID(LightmapSettings::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kLightmapSettingsSlot, lightmaps);
        EnlightenSceneMapping mapping;
        for (int i = 0; i < 5; ++i)
        {
            Vorla::GameObject& object =
                CreateGameObjectWithComponents("GIDebugRenderer", "Transform", "MeshRenderer", nullptr);
            objects.push_back(&object);
            auto* renderer = dynamic_cast<MeshRenderer*>(object.FindComponentOfExactClass(MeshRenderer::kClassID));
            renderers.push_back(renderer);
            EnlightenRendererInformation entry;
            entry.renderer = PPtr<Object>(renderer->GetInstanceID());
            entry.systemId = i;
            entry.dynamicLightmapSTInSystem = Vector4f(1, 1, 0, 0);
            mapping.m_Renderers.push_back(entry);
            EnlightenSystemInformation system;
            // Each system covers one renderer: system i starts at renderer i and has size 1.
            // Stepping by one system and stepping by one renderer therefore agree, except where a
            // test edits the mapping.
            system.rendererIndex = uint32_t(i);
            system.rendererSize = 1;
            // System i gets the key of 100 + i. Select and the stepping test compute the same key,
            // which ties a selection to its system without reading the mapping.
            system.inputSystemHash.hash = KeyOf(uint64_t(100 + i));
            mapping.m_Systems.push_back(system);
        }
        lightmaps->SetEnlightenSceneMapping(mapping);

        Vorla::GameObject& cameraObject =
            CreateGameObjectWithComponents("GIDebugCamera", "Transform", "Camera", nullptr);
        objects.push_back(&cameraObject);
        camera = dynamic_cast<Camera*>(cameraObject.FindComponentOfExactClass(Camera::kClassID));

        g_Now = 0.0;
        g_Playing = true;
        g_Runtime = true;
        g_ChangeKey = KeyOf(1);
        g_TexturesMade = 0;
        g_PreviousGoneBeforeMaking = true;
        g_LastTextureID = 0;
        g_NoTexture = false;
        GIDebugVisualisation::SetServices(FakeServices());
        // Drops the calls the set-up itself made, so Viewports and the wireframe check see only
        // what the test draws.
        device->ClearCallLog();
    }

    ~GIDebugTest() override
    {
        // The services are static and outlive the fixture, so the defaults go back before the rest
        // is torn down.
        GIDebugVisualisation::SetServices(GIDebugVisualisation::DefaultServices());
        // The pointer can be non-null after its texture was destroyed, so the object is looked up
        // by id before the pointer is used for deletion.
        if (settings.shownTexture != nullptr && FindLoadedObject(g_LastTextureID) != nullptr)
        {
            DeleteObjectNow(settings.shownTexture);
        }
        for (Vorla::GameObject* object : objects)
        {
            DestroyGameObject(*object);
        }
        // The slot is emptied before the manager is deleted, so it does not name a destroyed
        // object in between.
        SetManagerBySlot(kLightmapSettingsSlot, nullptr);
        DeleteObjectNow(lightmaps);
        // The same order as for the lightmap settings: the slot gets its earlier mapper first,
        // then the fixture's mapper is destroyed.
        SetManagerBySlot(kScriptMapperSlot, previousMapper);
        if (mapper != nullptr)
        {
            DestroyObjectChecked(mapper, true);
        }
        // This covers the error shader and the shaders of replaced mappers too, since MakeShader
        // records each one. They go after the mapper that lists them and before the shader system
        // is cleaned up.
        for (Shader* shader : shaders)
        {
            DeleteObjectNow(shader);
        }
        Shader::CleanupPrismark();
        GetBuiltinResourceManager().Clear();
        GetBuiltinResourceManager().SetResolver(nullptr);
    }

    // The fixture owns the result: it is added to the shaders list, which the destructor deletes.
    Shader* MakeShader(const char* text)
    {
        auto* made = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        made->SetScript(EngineString(text));
        shaders.push_back(made);
        return made;
    }

    // A new script mapper naming the debug shaders of the given indices.
    void UseMapperWith(std::vector<int> shaderIndices)
    {
        // The new mapper takes the slot before the old one is destroyed, so the slot names a live
        // mapper throughout. The old mapper's shaders stay loaded until the destructor, but the
        // new mapper lists only the freshly made ones.
        ScriptMapper* old = mapper;
        mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        for (int index : shaderIndices)
        {
            Shader* shader = MakeShader(kDebugShaderTexts[index]);
            mapper->AddShader(shader->GetInstanceID(), EngineString(shader->GetName()));
        }
        SetManagerBySlot(kScriptMapperSlot, mapper);
        if (old != nullptr)
        {
            DestroyObjectChecked(old, true);
        }
    }

    // Sets the three fields that StepSelection moves together: the index in the mapping, the
    // renderer's id and the system's key. The index must lie within renderers, and it matches the
    // mapping only while no renderer has been erased from that list.
    void Select(int index)
    {
        settings.cycleIndex = index;
        settings.selectedObject = renderers[size_t(index)]->GetInstanceID();
        settings.systemKey = KeyOf(uint64_t(100 + index));
    }

    // Works from the selected object's id and not from cycleIndex, so a test can compare the two.
    // The result is a position in the fixture's renderers list, which shifts once a test erases an
    // entry; -1 means the selected object is not in the list.
    int SelectedIndex() const
    {
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            if (renderers[i]->GetInstanceID() == settings.selectedObject)
            {
                return int(i);
            }
        }
        return -1;
    }

    // The immediate-mode draws as "topology:count".
    std::vector<std::string> Draws()
    {
        // The device's list is read and not cleared, so draws add up over several calls of Draw
        // within one test.
        std::vector<std::string> draws;
        for (const TestDrawnBuffers& drawn : device->GetDrawnBuffers())
        {
            draws.push_back(std::to_string(drawn.range.topology) + ":" + std::to_string(drawn.range.vertexCount));
        }
        return draws;
    }

    std::vector<std::string> Viewports()
    {
        std::vector<std::string> viewports;
        for (const std::string& call : device->GetCallLog())
        {
            // Searching backwards from position 0 can only match at the very start, which makes
            // this a prefix test.
            if (call.rfind("SetViewport ", 0) == 0)
            {
                // The prefix with its space is 12 characters long, so "SetViewport 4 4 120 120"
                // becomes "4 4 120 120".
                viewports.push_back(call.substr(12));
            }
        }
        return viewports;
    }

    // Declared first, so it is constructed before the other members and destroyed after them; the
    // objects torn down in the destructor body still have a current device.
    ScopedCurrentTestDevice device;
    // A record apart from the one GIDebugVisualisation::Get returns; the fixture's tests pass this
    // one to Draw and StepSelection.
    GIDebugVisualisationSettings settings;
    LightmapSettings* lightmaps = nullptr;
    ScriptMapper* mapper = nullptr;
    GameManager* previousMapper = nullptr;
    Camera* camera = nullptr;
    // The five renderer objects in mapping order, then the camera's object. The destructor
    // destroys what is still listed, so a test that destroys one itself must also erase it here.
    std::vector<Vorla::GameObject*> objects;
    // Components belonging to the first five objects; nothing is deleted through these pointers.
    std::vector<MeshRenderer*> renderers;
    std::vector<Shader*> shaders;
};

// Immediate-mode quads reach the device as indexed triangles over their four vertices.
const std::string kQuads = std::to_string(kPrimitiveTriangles) + ":4";
// The wire box: twelve edges with two end points each make 24 vertices.
const std::string kLines = std::to_string(kPrimitiveLines) + ":24";
} // namespace

// Runs without the fixture because it looks at the process's own record and at the camera hook
// installed at start-up.
TEST(GIDebugVisualisation, StartUpMakesTheRecordWithItsInitialValuesAndInstallsTheCameraHook)
{
    ASSERT_TRUE(GIDebugVisualisation::Exists());
    const GIDebugVisualisationSettings& record = GIDebugVisualisation::Get();
    EXPECT_EQ(record.selectedObject, 0);
    EXPECT_EQ(record.textureType, 3);
    EXPECT_FALSE(record.systemKey.IsValid());
    EXPECT_EQ(record.shownTexture, nullptr);
    EXPECT_EQ(record.filterMode, 0);
    EXPECT_FALSE(record.autoCycle);
    EXPECT_FALSE(record.paused);
    EXPECT_EQ(record.cycleIndex, 0);
    EXPECT_EQ(record.cycleInterval, 2.0f);
    EXPECT_EQ(record.nextStepTime, 0.0);
    EXPECT_NE(GetCameraRenderServices().drawAfterRenderLoop, nullptr);
}

// LayOutQuad is called directly with sizes and a camera rectangle, so this needs neither a device
// nor a texture.
TEST(GIDebugVisualisation, TheQuadFillsTheCameraHeightOrWidthAndTheFrameHugsIt)
{
    struct Case
    {
        const char* what;
        int32_t textureWidth;
        int32_t textureHeight;
        Rectf camera;
        float scale;
        bool drawn;
        PixelRect frame;
        PixelRect quad;
    };

    // At scale 1 the quad gets the camera's size less 10: a margin of 4 and a frame of 1 on both
    // sides. A square texture at 1024 x 768 gives 768 - 10 = 758. At 64 x 32 that height would
    // need a width of 1516, so the width caps it: 1014 wide and 1014 / 2 = 507 high. Scale 0.5
    // gives 758 / 2 = 379. A side of 11 leaves one pixel, a side of 10 leaves none.
    const Case cases[] = {
        {"square texture", 64, 64, Rectf(0, 0, 1024, 768), 1.0f, true, {4, 4, 760, 760}, {5, 5, 758, 758}},
        {"wide texture, capped by the width",
         64,
         32,
         Rectf(0, 0, 1024, 768),
         1.0f,
         true,
         {4, 4, 1016, 509},
         {5, 5, 1014, 507}},
        {"camera at x = 100", 64, 64, Rectf(100, 0, 1024, 768), 1.0f, true, {104, 4, 760, 760}, {105, 5, 758, 758}},
        {"scale 0: the texture's own size", 64, 32, Rectf(0, 0, 1024, 768), 0.0f, true, {4, 4, 66, 34}, {5, 5, 64, 32}},
        {"half scale", 64, 64, Rectf(0, 0, 1024, 768), 0.5f, true, {4, 4, 381, 381}, {5, 5, 379, 379}},
        {"10 x 10 camera: no room", 64, 64, Rectf(0, 0, 10, 10), 1.0f, false, {}, {}},
        {"5 pixels high", 64, 64, Rectf(0, 0, 1024, 5), 1.0f, false, {}, {}},
        {"11 x 11 camera: one pixel", 64, 64, Rectf(0, 0, 11, 11), 1.0f, true, {4, 4, 3, 3}, {5, 5, 1, 1}},
        {"empty texture", 0, 0, Rectf(0, 0, 1024, 768), 1.0f, false, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const GIDebugVisualisation::QuadLayout layout =
            GIDebugVisualisation::LayOutQuad(c.textureWidth, c.textureHeight, c.camera, c.scale);
        EXPECT_EQ(layout.drawn, c.drawn);
        // The rectangles of a layout that is not drawn are left unchecked; the empty ones in the
        // table are fillers.
        if (c.drawn)
        {
            EXPECT_EQ(layout.frame, c.frame);
            EXPECT_EQ(layout.quad, c.quad);
        }
    }
}

// Each case starts from a full selection and checks that the index, the object and the system key
// arrive together.
TEST_F(GIDebugTest, SteppingWrapsEitherWayOverTheMappingsRenderers)
{
    struct Case
    {
        int from;
        int n;
        int to;
    };

    // The target is (from + n) modulo 5, brought into 0 to 4: 1 + 7 = 8 gives 3, and 2 - 12 = -10
    // gives 0. From 0 by -1, C++'s remainder alone would leave -1, so a negative result has to be
    // lifted to 4. A step of 0 stays put.
    const Case cases[] = {{4, 1, 0}, {0, -1, 4}, {1, 7, 3}, {2, -12, 0}, {3, 0, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.n));
        Select(c.from);
        GIDebugVisualisation::StepSelection(settings, lightmaps->GetEnlightenSceneMapping(), c.n);
        EXPECT_EQ(settings.cycleIndex, c.to);
        EXPECT_EQ(SelectedIndex(), c.to);
        EXPECT_EQ(settings.systemKey, KeyOf(uint64_t(100 + c.to)));
    }

    Select(2);
    // Zero renderers leave nothing to wrap by, so the empty mapping has to be caught before any
    // modulo by the count.
    GIDebugVisualisation::StepSelection(settings, EnlightenSceneMapping(), 1);
    EXPECT_EQ(settings.cycleIndex, 2) << "an empty mapping leaves the selection";
    EXPECT_EQ(SelectedIndex(), 2);
}

TEST_F(GIDebugTest, ATerrainIsListedOnceAtTheStartOfItsFirstChunkSystem)
{
    // Renderers: 0, the terrain (as renderer 1's object) for chunk systems 1 and 2, then 3.
    EnlightenSceneMapping mapping = lightmaps->GetEnlightenSceneMapping();
    // Entries 1 and 2 now name the same object. SelectedIndex reports 1 for both, so a stop at the
    // second chunk would show up as a repeated 1 in visited.
    mapping.m_Renderers[2].renderer = mapping.m_Renderers[1].renderer;
    mapping.m_TerrainChunks.push_back({1, 2, 1});
    // The renderers and chunks were edited in place, so the lookup is rebuilt from them before
    // stepping relies on it.
    mapping.BuildRendererLookup();
    std::vector<int> visited;
    Select(0);
    // Four steps from entry 0 make one full round: 1, past 2 to 3, then 4, and back to 0.
    for (int i = 0; i < 4; ++i)
    {
        GIDebugVisualisation::StepSelection(settings, mapping, 1);
        visited.push_back(SelectedIndex());
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 3, 4, 0})) << "four entries, the terrain's second chunk left out";
}

// The fake clock advances a tenth of a second per draw, and the times at which cycleIndex moves
// are recorded.
TEST_F(GIDebugTest, TheAutomaticCycleStepsAtMostOncePerIntervalOfTheClock)
{
    settings.autoCycle = true;
    settings.cycleInterval = 2.0f;
    Select(0);
    std::vector<double> changes;
    for (int i = 1; i <= 50; ++i)
    {
        // Divided afresh each time and not summed, so no rounding error builds up and the recorded
        // times equal the literals 0.1, 2.2 and 4.3 exactly.
        g_Now = i / 10.0;
        const int before = settings.cycleIndex;
        GIDebugVisualisation::Draw(settings, *camera);
        if (settings.cycleIndex != before)
        {
            changes.push_back(g_Now);
        }
    }
    // The next step time starts at 0, so the first draw steps at 0.1 and the next step falls due
    // at 2.1. A draw at exactly 2.1 does not step yet, so the change comes at 2.2; after that 4.2
    // is due and 4.3 steps. The following one would be due at 6.3, past the last draw at 5.0,
    // which leaves three steps.
    EXPECT_EQ(changes, (std::vector<double>{0.1, 2.2, 4.3}));
    EXPECT_EQ(settings.cycleIndex, 3);

    settings.paused = true;
    // Ten more seconds, several intervals long, so an unpaused cycle would have stepped well
    // before the end.
    for (int i = 51; i <= 150; ++i)
    {
        g_Now = i / 10.0;
        GIDebugVisualisation::Draw(settings, *camera);
    }
    EXPECT_EQ(settings.cycleIndex, 3) << "paused";
}

// The first two draws are refused by one service each, the third succeeds, and then the selected
// renderer is destroyed.
TEST_F(GIDebugTest, NothingIsDrawnOutsidePlayModeWithoutTheRuntimeOrWithoutTheSelection)
{
    Select(1);
    g_Playing = false;
    GIDebugVisualisation::Draw(settings, *camera);
    g_Playing = true;
    g_Runtime = false;
    GIDebugVisualisation::Draw(settings, *camera);
    g_Runtime = true;
    // Neither refused draw may reach the device or ask for a texture, so the refusal comes before
    // the texture is made.
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(g_TexturesMade, 0);

    GIDebugVisualisation::Draw(settings, *camera);
    EXPECT_EQ(Draws(), (std::vector<std::string>{kLines, kQuads, kQuads}))
        << "the box, the frame and the quad (a mesh renderer without a mesh has no charts)";
    // The camera is 128 x 128: a frame of 120 and a quad of 118 pixels.
    const std::vector<std::string> viewports = Viewports();
    // There may be more than three viewport calls, so the frame and the quad are checked at the
    // front and the restored viewport at the back. The sizes are 128 - 8 = 120 and 128 - 10 = 118.
    ASSERT_GE(viewports.size(), 3u);
    EXPECT_EQ(viewports[0], "4 4 120 120");
    EXPECT_EQ(viewports[1], "5 5 118 118");
    EXPECT_EQ(viewports.back(), "0 0 0 0") << "the device's viewport put back";

    // The selected renderer destroyed: nothing that frame, and the next automatic step moves on.
    const size_t drawnBefore = device->GetDrawnBuffers().size();
    // The mapping still lists five entries, one of them now naming a dead object. The object and
    // its renderer leave the fixture's lists so that the destructor does not destroy it twice and
    // SelectedIndex does not read it.
    DestroyGameObject(*objects[1]);
    objects.erase(objects.begin() + 1);
    renderers.erase(renderers.begin() + 1);
    GIDebugVisualisation::Draw(settings, *camera);
    EXPECT_EQ(device->GetDrawnBuffers().size(), drawnBefore);
    settings.autoCycle = true;
    // Later than the initial next step time of 0, so this draw is due to step.
    g_Now = 1.0;
    GIDebugVisualisation::Draw(settings, *camera);
    // cycleIndex counts mapping entries and moves from 1 to 2. SelectedIndex counts the shortened
    // list, where that same renderer has moved from position 2 to position 1.
    EXPECT_EQ(settings.cycleIndex, 2);
    EXPECT_EQ(SelectedIndex(), 1) << "the renderer after the destroyed one";
}

// The settings are read back from the quad's material after each draw. They have to be written
// anew each time: going from type 5 to type 2, _StaticUV1 must drop from 1 back to 0. Types 5 and
// 6 use the static UV1, types 2 and 3 ask for conversion to linear space, and only the first
// component of _Decode_HDR varies.
TEST_F(GIDebugTest, TheQuadShaderSettingsFollowTheTextureType)
{
    struct Case
    {
        int32_t type;
        float staticUV1;
        float decode;
        float toLinear;
    };

    // The active colour space is gamma here.
    const Case cases[] = {
        {5, 1.0f, 5.0f, 0.0f},  {2, 0.0f, 97.0f, 1.0f}, {3, 0.0f, 5.0f, 1.0f},
        {6, 1.0f, -1.0f, 0.0f}, {0, 0.0f, -1.0f, 0.0f},
    };
    Select(0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        settings.textureType = c.type;
        GIDebugVisualisation::Draw(settings, *camera);
        Material* material = GIDebugVisualisation::FindMaterial("Hidden/GIDebug/TextureUV");
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->GetFloat(FastPropertyName("_StaticUV1")), c.staticUV1);
        const ColorRGBAf decode = material->GetColor(FastPropertyName("_Decode_HDR"));
        EXPECT_EQ(decode, ColorRGBAf(c.decode, 1.0f, 0.0f, 0.0f));
        EXPECT_EQ(material->GetFloat(FastPropertyName("_ConvertToLinearSpace")), c.toLinear);
        EXPECT_EQ(material->GetTexture(FastPropertyName("_MainTex")), settings.shownTexture);
    }
}

TEST_F(GIDebugTest, TheTextureIsMadeOncePerChangeKeyAndItsFilterModeComesBack)
{
    Select(0);
    // Ten draws under an unchanged key must make a single texture.
    for (int frame = 0; frame < 10; ++frame)
    {
        GIDebugVisualisation::Draw(settings, *camera);
    }
    EXPECT_EQ(g_TexturesMade, 1);
    ASSERT_NE(settings.shownTexture, nullptr);
    EXPECT_EQ(settings.shownChangeKey, g_ChangeKey);
    EXPECT_EQ(settings.shownTexture->GetSettings().m_FilterMode, 1) << "its own filter mode, put back";
    // The id is taken now because the pointer is useless once the next draw has deleted the
    // texture.
    const InstanceID first = settings.shownTexture->GetInstanceID();

    g_ChangeKey = KeyOf(2);
    GIDebugVisualisation::Draw(settings, *camera);
    EXPECT_EQ(g_TexturesMade, 2);
    EXPECT_TRUE(g_PreviousGoneBeforeMaking) << "the old texture is deleted before the new one is made";
    EXPECT_EQ(FindLoadedObject(first), nullptr);
    EXPECT_EQ(settings.shownChangeKey, KeyOf(2));

    // A texture deleted elsewhere is made again rather than drawn.
    DeleteObjectNow(settings.shownTexture);
    // The record still holds the deleted texture's pointer and an unchanged key, so comparing keys
    // is not enough: Draw must also find that the object is gone.
    GIDebugVisualisation::Draw(settings, *camera);
    EXPECT_EQ(g_TexturesMade, 3);

    // A key whose texture the runtime cannot make is asked for once, not every frame.
    g_NoTexture = true;
    // A new key is needed as well, since under the old one the existing texture would simply be
    // kept and the service not asked.
    g_ChangeKey = KeyOf(3);
    for (int frame = 0; frame < 5; ++frame)
    {
        GIDebugVisualisation::Draw(settings, *camera);
    }
    // Three textures before, plus one refused request over five draws: the key is remembered even
    // when no texture came of it.
    EXPECT_EQ(g_TexturesMade, 4);
    EXPECT_EQ(settings.shownTexture, nullptr);
    EXPECT_EQ(FindLoadedObject(g_LastTextureID), nullptr) << "the last texture went with its key";
}

TEST_F(GIDebugTest, AMissingQuadShaderSkipsTheQuadDrawsTheFrameAndIsLookedUpAgain)
{
    Select(0);
    // Leaves out index 0, the TextureUV shader, while the shaders for the box and the frame remain
    // available.
    UseMapperWith({1, 2});
    GIDebugVisualisation::Draw(settings, *camera);
    EXPECT_EQ(GIDebugVisualisation::FindMaterial("Hidden/GIDebug/TextureUV"), nullptr);
    EXPECT_EQ(Draws(), (std::vector<std::string>{kLines, kQuads})) << "the box and the frame";

    // The failed look-up must not be remembered, or the quad would stay missing after its shader
    // turns up in the new mapper.
    UseMapperWith({0, 1, 2});
    GIDebugVisualisation::Draw(settings, *camera);
    EXPECT_NE(GIDebugVisualisation::FindMaterial("Hidden/GIDebug/TextureUV"), nullptr);
    // The two draws from before plus three new ones; the device's list was not cleared in between.
    EXPECT_EQ(Draws().size(), 5u) << "the box, the frame and the quad the next time";
}

TEST_F(GIDebugTest, TheWireBoxIsTwelveEdgesOfTheBoxEnlargedByOnePercent)
{
    Matrix4x4f world;
    world.SetTranslate(Vector3f(7.0f, 8.0f, 9.0f));
    // A world matrix other than the identity, so that the last check can tell whether DrawWireBox
    // restored it. The offset must not show up in the recorded vertices either.
    device->SetWorldMatrix(world);
    GIDebugVisualisation::DrawWireBox(AABB(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(1.0f, 2.0f, 4.0f)));
    ASSERT_EQ(device->GetDrawnBuffers().size(), 1u);
    const TestDrawnBuffers& drawn = device->GetDrawnBuffers().back();
    EXPECT_EQ(drawn.range.topology, kPrimitiveLines);
    ASSERT_EQ(drawn.range.vertexCount, 24u);
    ASSERT_EQ(drawn.stride, sizeof(ImmediateVertex));
    ASSERT_GE(drawn.vertices.size(), 24 * sizeof(ImmediateVertex));
    // Reads the position from the start of the i-th vertex. The recorded vertices are raw bytes,
    // so they are copied out and not accessed through a cast pointer.
    auto at = [&](int i)
    {
        Vector3f position;
        std::memcpy(&position, &drawn.vertices[size_t(i) * sizeof(ImmediateVertex)], sizeof(position));
        return position;
    };
    // Centre minus and plus the extent times 1.01. The extents 1, 2 and 4 become 1.01, 2.02 and
    // 4.04, so the box runs from (-0.01, -0.02, -1.04) to (2.01, 4.02, 7.04).
    const float lo[3] = {1.0f - 1.01f, 2.0f - 2.02f, 3.0f - 4.04f};
    const float hi[3] = {1.0f + 1.01f, 2.0f + 2.02f, 3.0f + 4.04f};
    for (int i = 0; i < 24; ++i)
    {
        SCOPED_TRACE(i);
        const Vector3f p = at(i);
        // Each coordinate must lie on one of the box's two planes for its axis, which places the
        // vertex on a corner. Which y plane it is then tells the faces apart.
        const bool bottom = std::abs(p.y - lo[1]) < 1e-4f;
        EXPECT_TRUE(bottom || std::abs(p.y - hi[1]) < 1e-4f);
        EXPECT_TRUE(std::abs(p.x - lo[0]) < 1e-4f || std::abs(p.x - hi[0]) < 1e-4f);
        EXPECT_TRUE(std::abs(p.z - lo[2]) < 1e-4f || std::abs(p.z - hi[2]) < 1e-4f);
        if (i < 8)
        {
            EXPECT_TRUE(bottom) << "the bottom face first";
        }
        else if (i < 16)
        {
            EXPECT_FALSE(bottom) << "then the top face";
        }
        else
        {
            EXPECT_EQ(bottom, i % 2 == 0) << "then the verticals, bottom to top";
        }
    }
    // In a line list, vertices 2 * edge and 2 * edge + 1 form one line. An edge of the box changes
    // one coordinate, whereas a diagonal would change two or three.
    for (int edge = 0; edge < 12; ++edge)
    {
        const Vector3f a = at(2 * edge);
        const Vector3f b = at(2 * edge + 1);
        const int differing = int(a.x != b.x) + int(a.y != b.y) + int(a.z != b.z);
        EXPECT_EQ(differing, 1) << "edge " << edge << " runs along one axis";
    }
    EXPECT_EQ(device->GetWorldMatrix().GetPosition(), Vector3f(7.0f, 8.0f, 9.0f)) << "the world matrix is put back";
}

TEST_F(GIDebugTest, AMeshRenderersChartsDrawEachSubsetInWireframeAtItsMappingScaleOffset)
{
    auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    BuildBuiltinQuadMesh(*mesh);
    MeshRenderer& renderer = *renderers[0];
    // The other drawing tests leave the renderers without a mesh and so get no charts; this is the
    // step that brings them in.
    renderer.SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    renderer.SetMaterialCount(2);
    EnlightenSceneMapping mapping = lightmaps->GetEnlightenSceneMapping();
    // Scale and offset differ from the fixture's (1, 1, 0, 0), so the shader values checked below
    // can only match if this entry was used.
    mapping.m_Renderers[0].dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 0.125f, 0.0f);
    lightmaps->SetEnlightenSceneMapping(mapping);
    Select(0);
    GIDebugVisualisation::Draw(settings, *camera);

    const std::vector<std::string> draws = Draws();
    ASSERT_EQ(draws.size(), 5u) << "box, frame, quad and one draw per material slot";
    std::vector<std::string> wireframe;
    for (const std::string& call : device->GetCallLog())
    {
        if (call.rfind("SetWireframe", 0) == 0)
        {
            wireframe.push_back(call);
        }
    }
    // One pair around both chart draws: wireframe goes on once and is switched off again, so that
    // later drawing is filled as usual.
    EXPECT_EQ(wireframe, (std::vector<std::string>{"SetWireframe 1", "SetWireframe 0"}));
    Material* charts = GIDebugVisualisation::FindMaterial("Hidden/GIDebug/UV1sAsPositions");
    ASSERT_NE(charts, nullptr);
    EXPECT_EQ(charts->GetColor(FastPropertyName("_Color")), kGIDebugWireColor);
    EXPECT_EQ(charts->GetFloat(FastPropertyName("_StaticUV1")), 0.0f);
    // The value comes from the entry's dynamic lightmap scale and offset, yet it must be set under
    // both names.
    for (const char* name : {"vorla_LightmapST", "vorla_DynamicLightmapST"})
    {
        int index = -1;
        ASSERT_TRUE(GetBuiltinVectorIndex(name, &index));
        EXPECT_EQ(GetCurrentBuiltinShaderValues().vectors[index], Vector4f(0.5f, 0.25f, 0.125f, 0.0f)) << name;
    }
    // The renderer lives until the fixture's destructor, so it lets go of the mesh before the mesh
    // is deleted.
    renderer.SetSharedMesh(PPtr<Mesh>());
    DeleteObjectNow(mesh);
}
