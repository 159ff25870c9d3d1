// The detail renderer on the recording device over small shaders found by name: what it builds and
// keeps for a camera, what it hands the camera, the properties of each mode and its reloads. The
// terrain is 64 x 10 x 64, flat at height 5, in 8 x 8 patches of 8 units with 4 x 4 cells.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Renderers/Intermediate/IntermediateRenderer.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/tests/DetailTestReports.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Time/SteppedClock.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/TerrainSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
// The index is the render mode: entry 2 is the shader that the material of mode 2 looks up, so the
// order here must follow the modes.
constexpr const char* kModeShaders[3] = {
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
    "Hidden/TerrainEngine/Details/Vertexlit",
    "Hidden/TerrainEngine/Details/WavingDoublePass",
};

// The _Cutoff default of 0.5 differs from the 0.375 the material test expects, so a passing check
// shows that the renderer wrote the value itself.
std::string DetailShader(const char* name)
{
    return std::string("Shader \"") + name +
           "\" { Properties { _MainTex (\"m\", 2D) = \"white\" {} _Cutoff (\"c\", Float) = 0.5 } SubShader { Pass { "
           "} } }";
}

// Each test adds its shaders first, then calls MakeData, which builds the renderer, then Render,
// and reads the result through Handed or the renderer's cache queries. MakeData is meant to run
// once per test, because TearDown deletes just the data m_Data points to at the end.
class DetailRendererTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = std::make_unique<ShaderTestBuilder::ShaderTestDevice>();
        Prismark::InitializeGlobals();
        // The mapper is swapped for an empty one so that a name resolves just to shaders the test
        // has added; the one in place before is kept for TearDown.
        m_PreviousMapper = GetManagerBySlot(kScriptMapperSlot);
        m_Mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kScriptMapperSlot, m_Mapper);
        // The time manager is created only when none exists yet, and TearDown leaves it in its
        // slot, so later tests find it there.
        if (GetTimeManager() == nullptr)
        {
            SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
        }
        m_Clock.Install(*GetTimeManager());
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));

        m_CameraObject = &CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        m_Camera = dynamic_cast<Camera*>(m_CameraObject->FindComponentOfExactClass(Camera::kClassID));
        m_Camera->SetNear(0.3f);
        m_Camera->SetFar(1000.0f);
        // With 90 degrees the view reaches as far to each side of its axis as it is deep: from
        // height 10 the ground at 5 is seen 5 units out.
        m_Camera->SetFieldOfView(90.0f);
        // Looking straight down.
        Transform().SetLocalRotation(EulerToQuaternion(Vector3f(0.5f * std::numbers::pi_v<float>, 0.0f, 0.0f)));
        MoveCamera(4.0f, 4.0f);

        m_Grass = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
        m_Grass->InitTexture(4, 4, int32_t(TextureFormat::RGBA32), 0, 1, 0);
    }

    // The order runs from users to what they use: the camera's queued renderers, the detail
    // renderer, the data, the texture and shaders, and last the device they were made on.
    void TearDown() override
    {
        m_Camera->GetIntermediateRenderers().Clear(0);
        m_Renderer.reset();
        DestroyGameObject(*m_CameraObject);
        // A test that stops at a failed assertion before MakeData gets here without data, as the
        // unsupported shader test would if its shader turned out supported.
        if (m_Data != nullptr)
        {
            // The atlas is reached through the data's detail database, so it has to go while the
            // data still exist.
            m_Data->GetDetailDatabase().DestroyAtlas();
            DeleteObjectNow(m_Data);
        }
        DeleteObjectNow(m_Grass);
        for (Object* object : m_Objects)
        {
            DeleteObjectNow(object);
        }
        // The earlier mapper returns to the slot before this one is deleted, so the slot does not
        // point at a dead object in between.
        SetManagerBySlot(kScriptMapperSlot, m_PreviousMapper);
        DeleteObjectNow(m_Mapper);
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
        Shader::CleanupPrismark();
        m_Device.reset();
    }

    ::Transform& Transform() { return *static_cast<::Transform*>(m_CameraObject->GetTransform()); }

    // The height stays at 10, which is 5 above the flat ground, so a detail distance below 5
    // reaches no grass at any x and z.
    void MoveCamera(float x, float z) { Transform().SetLocalPosition(Vector3f(x, 10.0f, z)); }

    // The shader is registered under `name`, which need not match the name inside `text`. Call
    // this before MakeData, since the renderer looks its shaders up while it is being built.
    Shader* AddShader(const char* name, const std::string& text)
    {
        auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        // The captured reports are dropped here, so messages from parsing do not mix with the log
        // a test compares.
        CaptureReports([&] { shader->SetScript(EngineString(text.c_str())); });
        m_Mapper->AddShader(shader->GetInstanceID(), EngineString(name));
        m_Objects.push_back(shader);
        return shader;
    }

    void AddDetailShaders()
    {
        for (const char* name : kModeShaders)
        {
            AddShader(name, DetailShader(name));
        }
    }

    // One layer of each listed mode painted `count` a cell everywhere, `patches` a side (0: none).
    void MakeData(std::vector<int32_t> modes, int patches = 8, uint8_t count = 1)
    {
        TerrainRecipe recipe;
        recipe.levels = 1;
        // One level gives 33 samples a side, so 32 steps of 2 units make the 64 units; the
        // constant 0.5 times 10 is the ground height of 5.
        recipe.scale = Vector3f(2.0f, 10.0f, 2.0f);
        recipe.height = [](float, float)
        {
            return 0.5f;
        };
        // Layers follow the order of `modes` and share one texture, so the modes differ in nothing
        // but how they are drawn.
        for (int32_t mode : modes)
        {
            TerrainRecipe::DetailLayer layer;
            layer.prototype.prototypeTexture.SetInstanceID(m_Grass->GetInstanceID());
            layer.prototype.renderMode = mode;
            layer.count = [count](int, int, int, int)
            {
                return count;
            };
            recipe.details.push_back(layer);
        }
        // 8 patches of 4 cells are 32 cells over 64 units, so a cell is 2 units wide and a patch
        // 8.
        recipe.patchCount = patches;
        recipe.patchSamples = 4;
        m_Data = MakeTerrainData(recipe);
        // The wave property check in the near patch test depends on this amount: it expects 1.5,
        // which is 6 times 0.25.
        m_Data->GetDetailDatabase().m_WavingGrassAmount = 0.25f;
        PPtr<TerrainData> reference;
        reference.SetInstanceID(m_Data->GetInstanceID());
        m_Renderer = std::make_unique<DetailRenderer>(reference, Vector3f(0.0f, 0.0f, 0.0f));
    }

    // One frame of 1/60 s; the camera's renderers of the frame before are dropped first.
    void Render(bool nearOnly = true, float distance = 4.0f, float density = 1.0f)
    {
        m_Camera->GetIntermediateRenderers().Clear(0);
        m_Clock.Advance(1.0 / 60.0);
        GetTimeManager()->UpdateTime();
        // The delta is summed as the manager reports it, so the wave time test compares with the
        // time actually seen and not with an assumed 1/60.
        m_DeltaSum += GetTimeManager()->GetDeltaTime();
        // Layer 3 is what the tests expect to find on the renderers handed over.
        m_Renderer->Render(*m_Camera, 3, nearOnly, distance, density);
    }

    // A mode is recognised by its material's instance ID, and a negative mode takes all. The
    // pointers belong to the camera's list and are good only until the next Render or Clear.
    std::vector<MeshIntermediateRenderer*> Handed(int32_t mode = -1) const
    {
        std::vector<MeshIntermediateRenderer*> found;
        IntermediateRendererList& list = m_Camera->GetIntermediateRenderers();
        for (size_t i = 0; i < list.GetCount(); ++i)
        {
            // The cast holds because in these tests the detail renderer alone submits to this
            // camera, and what it submits are mesh renderers.
            auto* renderer = static_cast<MeshIntermediateRenderer*>(list.GetNodes()[i].renderer);
            if (mode < 0 || renderer->GetMaterial(0) == m_Renderer->GetMaterial(mode)->GetInstanceID())
            {
                found.push_back(renderer);
            }
        }
        return found;
    }

    std::unique_ptr<ShaderTestBuilder::ShaderTestDevice> m_Device;
    GameManager* m_PreviousMapper = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    SteppedClock m_Clock;
    float m_DeltaSum = 0.0f;
    Vorla::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    Texture2D* m_Grass = nullptr;
    // Null until MakeData has run, which TearDown checks for.
    TerrainData* m_Data = nullptr;
    std::unique_ptr<DetailRenderer> m_Renderer;
    // Holds the shaders from AddShader, which TearDown deletes after the renderer whose materials
    // use them.
    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(DetailRendererTest, MaterialsCutOutAndAMissingShaderFallsBackToDiffuseWithOneReport)
{
    AddShader(kModeShaders[2], DetailShader(kModeShaders[2]));
    Shader* diffuse = AddShader("Diffuse", DetailShader("Legacy Shaders/Diffuse"));
    // The capture surrounds MakeData because the lookup, and so the report, happens when the
    // renderer is built. Modes 0 and 1 both lack their shader, yet one report is expected.
    const std::string log = WithoutShaderNotes(CaptureReports([&] { MakeData({2}); }));
    EXPECT_EQ(log,
              "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in "
              "Graphics settings.\n");
    // All three materials exist although the data hold a layer of mode 2 alone.
    for (int mode = 0; mode < 3; ++mode)
    {
        Material* material = m_Renderer->GetMaterial(mode);
        ASSERT_NE(material, nullptr);
        EXPECT_FLOAT_EQ(material->GetFloat(FastPropertyName("_Cutoff")), 0.375f);
        EXPECT_EQ(material->GetHideFlags(), HideFlags(61));
        // Both sides are booleans: modes 0 and 1 must have the fallback, and mode 2 must not.
        EXPECT_EQ(material->GetShader() == diffuse, mode != 2) << mode;
    }
}

TEST_F(DetailRendererTest, WithoutPatchesOnlyTheFrameCounterAndTheWaveTimeAdvance)
{
    AddDetailShaders();
    MakeData({2}, 0);
    Render();
    Render();
    EXPECT_EQ(m_Renderer->GetFrameCounter(), 2);
    ASSERT_GT(m_DeltaSum, 0.0f);
    // The factors make 0.025, so two deltas of 1/60 s would give about 0.00083; the tolerance has
    // to be far below that to notice a missed frame.
    EXPECT_NEAR(m_Renderer->GetWaveTime(), m_DeltaSum * 0.5f * 0.05f, 1e-6f);
    EXPECT_EQ(m_Renderer->GetBuildCount(), 0);
    EXPECT_TRUE(Handed().empty());
}

TEST_F(DetailRendererTest, NearPatchesAreBuiltCulledAndHandedOverWithTheModesProperties)
{
    AddDetailShaders();
    MakeData({0, 1, 2});
    // Building and drawing use different limits: a distance of 2 still builds the patches around
    // the camera but is too short to draw one.
    Render(true, 2.0f);
    // The camera's patch is (1, 1) and the reach two patches: x and z from 0 to 3.
    EXPECT_EQ(m_Renderer->GetCachedPatchCount(2), 16u);
    EXPECT_TRUE(m_Renderer->IsPatchCached(2, 3, 3));
    // Column 4 is the first one past the reach, so this pins the upper end of the range that (3,
    // 3) closes.
    EXPECT_FALSE(m_Renderer->IsPatchCached(2, 4, 0));
    // Within 2 units of (4, 10, 4), 5 above the ground, no grass is near enough.
    EXPECT_TRUE(Handed().empty());

    Render(true, 9.0f);
    const std::vector<MeshIntermediateRenderer*> waving = Handed(2);
    ASSERT_FALSE(waving.empty());
    // The three layers are painted alike, so each mode has to hand over as many renderers as mode
    // 2.
    EXPECT_EQ(Handed(0).size(), waving.size());
    EXPECT_EQ(Handed(1).size(), waving.size());
    for (MeshIntermediateRenderer* renderer : Handed())
    {
        EXPECT_EQ(renderer->GetLayer(), 3);
        EXPECT_EQ(renderer->GetCastShadows(), 0);
        EXPECT_TRUE(renderer->GetReceiveShadows());
        // The raw index is read as a signed 16-bit value, in which 0xFFFF, no lightmap, is -1.
        EXPECT_EQ(int16_t(renderer->GetLightmapIndexRaw(0)), -1);
        EXPECT_EQ(int16_t(renderer->GetLightmapIndexRaw(1)), -1);
        EXPECT_EQ(renderer->GetLightmapST(0), Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
        ASSERT_NE(renderer->GetCustomProperties(), nullptr);
    }

    // The pointer from FindVector is dereferenced unchecked, so ask only for names that the mode's
    // block holds.
    const auto vector = [&](int mode, const char* name)
    {
        return *m_Renderer->GetProperties(mode).FindVector(FastPropertyName(name));
    };
    const Vector4f position = vector(2, "_CameraPosition");
    EXPECT_EQ(Vector3f(position.x, position.y, position.z), Vector3f(4.0f, 10.0f, 4.0f));
    // The fourth component is one over the squared distance, 1 / (9 * 9), while _WaveAndDistance
    // carries the square itself, 81.
    EXPECT_FLOAT_EQ(position.w, 1.0f / 81.0f);
    EXPECT_FLOAT_EQ(vector(2, "_WaveAndDistance").z, 1.5f);
    EXPECT_FLOAT_EQ(vector(2, "_WaveAndDistance").w, 81.0f);
    EXPECT_FLOAT_EQ(vector(1, "_WaveAndDistance").z, 0.0f) << "vertex-lit details do not wave";
    EXPECT_FLOAT_EQ(vector(0, "_WaveAndDistance").y, 0.5f * 0.4f);
    // Straight down, world up has nothing on the screen's plane: both axes become zero rather than a
    // normalized rounding error.
    EXPECT_EQ(vector(0, "_CameraUp"), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(vector(0, "_CameraRight"), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));

    // Tilted 45 degrees down, the screen's up leans towards +z and its right is world +x.
    Transform().SetLocalRotation(EulerToQuaternion(Vector3f(0.25f * std::numbers::pi_v<float>, 0.0f, 0.0f)));
    Render(true, 9.0f);
    const Vector4f up = vector(0, "_CameraUp");
    // Pitching by 45 degrees turns up from (0, 1, 0) into (0, cos 45, sin 45), about 0.707 in y
    // and z.
    EXPECT_NEAR(up.y, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(up.z, std::sqrt(0.5f), 1e-4f);
    // Only the size is compared, so the check holds for either sign of the axis.
    EXPECT_NEAR(std::fabs(vector(0, "_CameraRight").x), 1.0f, 1e-4f);
    // The straight view comes back so that the lightmap frame below hands over patches under the
    // same view as before.
    Transform().SetLocalRotation(EulerToQuaternion(Vector3f(0.5f * std::numbers::pi_v<float>, 0.0f, 0.0f)));

    // Lightmap settings reach the renderers at the next Render; those handed over so far carried
    // -1.
    m_Renderer->SetLightmapIndex(0, 4);
    m_Renderer->SetLightmapScaleOffset(0, Vector4f(0.5f, 0.5f, 0.25f, 0.0f));
    Render(true, 9.0f);
    ASSERT_FALSE(Handed().empty());
    EXPECT_EQ(Handed()[0]->GetLightmapIndexRaw(0), 4);
    EXPECT_EQ(Handed()[0]->GetLightmapST(0), Vector4f(0.5f, 0.5f, 0.25f, 0.0f));
}

TEST_F(DetailRendererTest, ACameraFarOutsideVisitsOnlyTheCornerPatch)
{
    AddDetailShaders();
    MakeData({2});
    MoveCamera(1000.0f, 1000.0f);
    Render();
    // The count goes up once per mode for a visited patch, even for modes without a layer: one
    // patch makes 3 although the data hold mode 2 alone.
    EXPECT_EQ(m_Renderer->GetBuildCount(), 3) << "patch (7, 7) in each mode";
    EXPECT_TRUE(m_Renderer->IsPatchCached(2, 7, 7));
    // Each axis is clamped by itself, so x = -1000 leads to column 0 while z = 1000 stays at row
    // 7.
    MoveCamera(-1000.0f, 1000.0f);
    Render();
    EXPECT_EQ(m_Renderer->GetBuildCount(), 6);
    EXPECT_TRUE(m_Renderer->IsPatchCached(2, 0, 7));
    EXPECT_FALSE(m_Renderer->IsPatchCached(2, 7, 7)) << "left behind by the near-only render";
}

TEST_F(DetailRendererTest, BillboardGrassWithAnUnsupportedShaderIsNeitherBuiltNorDrawn)
{
    // The refusal has to be on before the shader is added, as its SetTexture combiner is what the
    // device then turns down.
    m_Device->refuseCombiners = true;
    Shader* refused =
        AddShader(kModeShaders[0], "Shader \"Hidden/TerrainEngine/Details/BillboardWavingDoublePass\" "
                                   "{ SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }");
    // Without this the zero counts below could come from some other cause than the shader.
    ASSERT_FALSE(refused->IsSupported());
    AddShader(kModeShaders[1], DetailShader(kModeShaders[1]));
    AddShader(kModeShaders[2], DetailShader(kModeShaders[2]));
    MakeData({0, 1, 2});
    Render(true, 9.0f);
    EXPECT_EQ(m_Renderer->GetCachedPatchCount(0), 0u);
    EXPECT_GT(m_Renderer->GetCachedPatchCount(1), 0u);
    EXPECT_TRUE(Handed(0).empty());
    EXPECT_FALSE(Handed(1).empty());
    EXPECT_FALSE(Handed(2).empty());
}

TEST_F(DetailRendererTest, BuiltPatchesKeepTheirDensityUntilReloadedAndOnlyChangedOnesAreDropped)
{
    AddDetailShaders();
    MakeData({2}, 8, 4);
    Render(true, 9.0f, 1.0f);
    // The pointer doubles as the identity of the built patch: getting the same one after a render
    // at lower density shows that nothing was rebuilt.
    Mesh* dense = m_Renderer->GetCachedMesh(2, 1, 1);
    ASSERT_NE(dense, nullptr);
    const uint32_t denseVertices = dense->GetVertexCount();
    Render(true, 9.0f, 0.25f);
    EXPECT_EQ(m_Renderer->GetCachedMesh(2, 1, 1), dense);
    EXPECT_EQ(dense->GetVertexCount(), denseVertices);

    // Patches are stored row by row, x + z * 8, so patch (1, 1) is entry 9.
    m_Data->GetDetailDatabase().m_Patches[1 + 1 * 8].dirty = true;
    m_Renderer->DropChangedPatches();
    EXPECT_FALSE(m_Renderer->IsPatchCached(2, 1, 1));
    EXPECT_TRUE(m_Renderer->IsPatchCached(2, 0, 1));
    EXPECT_EQ(m_Renderer->GetCachedPatchCount(2), 24u) << "25 near patches less the changed one";
    // The test resets the flag itself, so the next render starts from an unchanged patch.
    m_Data->GetDetailDatabase().m_Patches[1 + 1 * 8].dirty = false;

    m_Renderer->ReloadAllDetails();
    EXPECT_EQ(m_Renderer->GetCachedPatchCount(2), 0u);
    Render(true, 9.0f, 0.25f);
    ASSERT_NE(m_Renderer->GetCachedMesh(2, 1, 1), nullptr);
    // Four plants a cell at density 0.25 leave one, hence a quarter of the vertices.
    EXPECT_EQ(m_Renderer->GetCachedMesh(2, 1, 1)->GetVertexCount(), denseVertices / 4);
}

TEST_F(DetailRendererTest, WithoutTheNearOnlyFlagEveryPatchIsBuiltAndKept)
{
    AddDetailShaders();
    MakeData({2});
    Render(false, 9.0f);
    EXPECT_EQ(m_Renderer->GetCachedPatchCount(2), 64u);
    // Near the opposite corner a near-only render would drop the patches around the origin; here
    // all 64 have to stay.
    MoveCamera(60.0f, 60.0f);
    Render(false, 9.0f);
    EXPECT_EQ(m_Renderer->GetCachedPatchCount(2), 64u);
    // 64 patches in 3 modes are 192 builds, all from the first render, so the second one found
    // everything cached.
    EXPECT_EQ(m_Renderer->GetBuildCount(), 3 * 64);
    for (MeshIntermediateRenderer* renderer : Handed(2))
    {
        EXPECT_GT(renderer->GetWorldAABB().GetMax().x, 40.0f) << "far patches are not drawn";
    }
}
