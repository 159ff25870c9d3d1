// One light of the deferred paths on a device that records every draw with the states and values
// it was made under: geometry choice, volume marking, lighting passes, cookies and shadow maps.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/DeferredLightDrawing.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/RenderLoopServices.h"
#include "Runtime/Camera/RenderLoops/tests/RenderTargetDeviceTest.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Renderers/Mesh/BuiltinMeshes.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace
{
// One draw with the states and values it was made under.
struct RecordedLightDraw
{
    // The state descriptions are copies, so a record stays readable after the device has moved on
    // to other states.
    StencilStateDesc stencil;
    int32_t stencilRef = 0;
    RasterStateDesc raster;
    DepthStateDesc depth;
    BlendStateDesc blend;
    // 0 for an immediate-mode quad.
    int32_t indexCount = 0;
    Matrix4x4f world;
    Vector4f lightmapFade;
    Vector4f lightShadowData;
    Matrix4x4f lightMatrix;
};

// Keeps the latest states in m_Current and copies them into draws at each draw. The overrides also
// call the base class, so the rest of the test device goes on working as usual.
class LightDrawRecordingDevice final : public TestGfxDevice
{
public:
    void SetStencilState(const InternedStencilState* state, int32_t stencilRef) override
    {
        TestGfxDevice::SetStencilState(state, stencilRef);
        // A null state is stored as a default-constructed description, so nothing from the state
        // before it shows up in later records.
        m_Current.stencil = state != nullptr ? state->sourceState : StencilStateDesc();
        m_Current.stencilRef = stencilRef;
    }

    void SetRasterState(const InternedRasterState* state) override
    {
        TestGfxDevice::SetRasterState(state);
        m_Current.raster = state != nullptr ? state->sourceState : RasterStateDesc();
    }

    void SetDepthState(const InternedDepthState* state) override
    {
        TestGfxDevice::SetDepthState(state);
        m_Current.depth = state != nullptr ? state->sourceState : DepthStateDesc();
    }

    void SetBlendState(const InternedBlendState* state, float alphaRef) override
    {
        TestGfxDevice::SetBlendState(state, alphaRef);
        m_Current.blend = state != nullptr ? state->sourceState : BlendStateDesc();
    }

    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const ShaderChannelBindings& bindings) override
    {
        // A call with several ranges gives one record whose index count is their sum, so draws
        // counts calls and not ranges.
        int32_t indices = 0;
        for (int32_t i = 0; i < rangeCount; ++i)
        {
            indices += int32_t(ranges[i].indexCount);
        }
        // Draws that the base class makes while ending an immediate batch are skipped, because
        // ImmediateEnd has already recorded that batch.
        if (!m_InImmediate)
        {
            Record(indices);
        }
        TestGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, bindings);
    }

    void ImmediateEnd() override
    {
        // The immediate batch is drawn through the device's own draws, recorded here as one.
        Record(0);
        // Raised around the base call alone: set earlier or left on, it would make no difference
        // to Record(0) but would hide the mesh draws that follow.
        m_InImmediate = true;
        TestGfxDevice::ImmediateEnd();
        m_InImmediate = false;
    }

    std::vector<RecordedLightDraw> draws;

private:
    // Takes the matrix and shader values at the moment of the draw. The lighting passes of one
    // light change these values between draws, so reading them after DrawDeferredLight would show
    // just the last pass.
    void Record(int32_t indexCount)
    {
        RecordedLightDraw draw = m_Current;
        draw.indexCount = indexCount;
        draw.world = GetWorldMatrix();
        int index = 0;
        GetBuiltinVectorIndex("vorla_LightmapFade", &index);
        draw.lightmapFade = GetBuiltinValues().vectors[index];
        GetBuiltinVectorIndex("_LightShadowData", &index);
        draw.lightShadowData = GetBuiltinValues().vectors[index];
        GetBuiltinMatrixIndex("_LightMatrix0", &index);
        draw.lightMatrix = GetBuiltinValues().matrices[index];
        draws.push_back(draw);
    }

    RecordedLightDraw m_Current;
    bool m_InImmediate = false;
};

// These ids tie the resolver's map to the registered resources, so both must use the same constant
// for a mesh.
constexpr int64_t kCoarseSphereID = 10212;
constexpr int64_t kFineSphereID = 10211;
constexpr int64_t kPyramidID = 10213;
constexpr int64_t kErrorShaderID = 17;
// The volume meshes and the error shader, by local id.
std::map<int64_t, InstanceID> g_DeferredVolumeMeshes;

// The resolver is a plain function and cannot carry a fixture pointer, which is why the map it
// searches is global. An id that is not in the map gives 0.
InstanceID ResolveDeferredVolumeMesh(const char*, int64_t localID)
{
    const auto found = g_DeferredVolumeMeshes.find(localID);
    return found != g_DeferredVolumeMeshes.end() ? found->second : 0;
}

// Answers the shadow maps it was given and counts the renders.
class DeferredTestShadows final : public IRenderLoopShadows
{
public:
    bool RenderShadowMap(const ActiveLight&, const AABB&, ShadowMapResult& out) const override
    {
        // Counted before the null check, so a failed request counts as a render too. The counters
        // are mutable because the interface's methods are const.
        ++renders;
        if (map == nullptr)
        {
            return false;
        }
        out.map = map;
        out.width = 256;
        out.height = 128;
        out.matrixCount = 1;
        return true;
    }

    // Notes the shadow type of the light it receives, which may differ from the test's own light:
    // at quality level 1 a light of type 2 arrives here as type 1.
    void SetShadowKeywords(ShaderKeywordState& context, const ActiveLight& light, bool, bool soft) const override
    {
        context.mask.Disable(kKeywordShadowsOff);
        lastShadowType = light.shadowType;
        lastSoft = soft;
    }

    void ClearShadowKeywords(ShaderKeywordState& context) const override { context.mask.Enable(kKeywordShadowsOff); }

    // Not owned here. A test takes it from the render buffer pool, and light drawing either stores
    // it in the cache or returns it.
    RenderTexture* map = nullptr;
    mutable int renders = 0;
    mutable int lastShadowType = -1;
    mutable bool lastSoft = false;
};

// A camera whose shadow map cache is a plain map, so tests can look into it or empty it. Its other
// overrides do nothing or answer with fixed values.
class DeferredTestShadowCache final : public RenderLoopCamera
{
public:
    void Clear() override {}

    void SetupRender(ShaderKeywordState&, uint32_t) override {}

    void ExecuteCommandBuffers(int32_t) override {}

    bool TargetTakesSRGBWrites() const override { return false; }

    Matrix4x4f GetProjectionMatrix() const override { return Matrix4x4f().SetIdentity(); }

    // Writes the output just when the light has a stored map; otherwise the caller's result is
    // left alone.
    bool FindShadowMap(const ActiveLight& light, ShadowMapResult& out) const override
    {
        const auto found = stored.find(light.lightID);
        if (found == stored.end())
        {
            return false;
        }
        out = found->second;
        return true;
    }

    // Keyed by the light's id, so storing a second map for the same light replaces the first
    // entry.
    void StoreShadowMap(const ActiveLight& light, const ShadowMapResult& map) override { stored[light.lightID] = map; }

    std::map<int32_t, ShadowMapResult> stored;
};

// A spot cookie for the scene.
class SpotCookieScene final : public IDeferredLightManager
{
public:
    // Registers itself for its own lifetime. The destructor unregisters it, so no pointer to a
    // dead object on the test's stack remains.
    SpotCookieScene() { SetDeferredLightManager(this); }

    ~SpotCookieScene() override { SetDeferredLightManager(nullptr); }

    int32_t GetDefaultSpotCookie() const override { return spotCookie; }

    int32_t spotCookie = 0;
};

// Sets up what drawing one light needs: a recording device, the volume meshes behind the built-in
// resources, a camera and a two-pass lighting material. The setup points at the fixture's members,
// so a test changes the table, keywords or light target in place and the next DrawDeferredLight
// sees it.
class DeferredLightDrawingTest : public testing::Test
{
protected:
    DeferredLightDrawingTest()
    {
        // Kept so that the destructor can put the earlier device back after the test's resources
        // are gone.
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(&device);
        GfxDeviceCaps& caps = m_Caps.Get();
        caps.hasRenderToTexture = 1;
        caps.npotRenderTextureLevel = 2;
        caps.maxRenderBufferSize = 4096;
        for (uint8_t& supported : caps.supportsRenderTextureFormat)
        {
            supported = 1;
        }
        Prismark::InitializeGlobals();
        InitDeferredCommonStatics();
        InitPrePassLightProperties();
        InitDeferredLightProperties();

        const std::pair<int64_t, void (*)(Mesh&)> meshes[] = {{kCoarseSphereID, &BuildBuiltinIcosahedronMesh},
                                                              {kFineSphereID, &BuildBuiltinIcosphereMesh},
                                                              {kPyramidID, &BuildBuiltinPyramidMesh}};
        for (const auto& [localID, build] : meshes)
        {
            auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
            build(*mesh);
            m_Meshes.push_back(mesh);
            // The map has to hold the mesh before LoadLightVolumeMeshes runs, because the resolver
            // looks it up there by local id.
            g_DeferredVolumeMeshes[localID] = mesh->GetInstanceID();
        }
        m_ErrorShader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        m_ErrorShader->SetScript(EngineString("Shader \"Hidden/LightError\" { SubShader { Pass { } } }"));
        g_DeferredVolumeMeshes[kErrorShaderID] = m_ErrorShader->GetInstanceID();
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        resources.Clear();
        resources.SetResolver(&ResolveDeferredVolumeMesh);
        resources.RegisterResource(kErrorShaderID, "Internal-ErrorShader.shader", "Shader");
        resources.RegisterResource(kCoarseSphereID, "icosahedron.fbx", "Mesh");
        resources.RegisterResource(kFineSphereID, "icosphere.fbx", "Mesh");
        resources.RegisterResource(kPyramidID, "pyramid.fbx", "Mesh");
        // Sorting follows the last registration, and the manager is marked as initialized after
        // that, so the lookups below see a complete table.
        resources.SortEntries();
        resources.MarkInitialized(true);
        // Needs the resolver, the map and the registered names in place, so it comes after all of
        // them.
        LoadLightVolumeMeshes();

        m_Object = &CreateGameObjectWithComponents("LightCamera", "Transform", "Camera", nullptr);
        camera = dynamic_cast<Camera*>(m_Object->FindComponentOfExactClass(Camera::kClassID));
        m_Shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        // Declares _LightTexture0 because the cookie tests read that slot back from the material.
        m_Shader->SetScript(EngineString("Shader \"Test/Lighting\" { Properties { _LightTexture0 (\"C\", 2D) = "
                                         "\"white\" {} } SubShader { Pass { } Pass { } } }"));
        material = Material::CreateWithShader(m_Shader, 61);
        SetRenderLoopShadows(&shadows);
        SetRenderTargetCameraSource(&m_PoolCamera);

        // A mask of 0 means that no layer is left out by a light, so the stencil carries no layer
        // bits unless a test rebuilds the table.
        BuildLayerStencilTable(table, 0);
        setup.loop = &camera->GetRenderLoop();
        setup.shadowMapCache = &cache;
        setup.keywords = &keywords;
        setup.lightingMaterial = material;
        // The address of the pointer, not its value: the first light can create the light buffer
        // and store it in the fixture.
        setup.lightTarget = &lightTarget;
        setup.layerTable = &table;
        // Four different values, so the lightmap test can tell which component ended up where.
        setup.lightmapFade = Vector4f(0.1f, 0.2f, 0.3f, 0.4f);
        setup.savedView.SetIdentity();
        setup.savedProjection.SetIdentity();
    }

    // Takes things down from the users to the used: the shadow service and active target go first,
    // then the pooled textures, the objects and the registry, and finally the device that they
    // were made on.
    ~DeferredLightDrawingTest() override
    {
        SetRenderLoopShadows(nullptr);
        RenderTexture::SetActive(nullptr);
        GetRenderBufferManager().Cleanup();
        SetRenderTargetCameraSource(nullptr);
        DestroyGameObject(*m_Object);
        DeleteObjectNow(material);
        DeleteObjectNow(m_Shader);
        DeleteObjectNow(m_ErrorShader);
        for (Texture2D* texture : m_Textures)
        {
            DeleteObjectNow(texture);
        }
        for (Mesh* mesh : m_Meshes)
        {
            DeleteObjectNow(mesh);
        }
        g_DeferredVolumeMeshes.clear();
        GetBuiltinResourceManager().Clear();
        GetBuiltinResourceManager().SetResolver(nullptr);
        // Set up once more now that the volume meshes loaded by LoadLightVolumeMeshes have been
        // deleted.
        InitDeferredCommonStatics();
        Shader::CleanupPrismark();
        SetGfxDevice(m_PreviousDevice);
    }

    // The texture belongs to the fixture, whose destructor deletes it.
    Texture2D* MakeTexture()
    {
        auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
        EXPECT_TRUE(texture->InitTexture(4, 4, int32_t(TextureFormat::RGBA32), 0, 1, 0));
        m_Textures.push_back(texture);
        return texture;
    }

    // A real-time point light away from both clip planes, a tenth of the viewport high.
    static ActiveLight PointLight()
    {
        ActiveLight light;
        light.type = kLightPoint;
        light.range = 2.0f;
        // A height of 0.1 is below the quarter at which the finer sphere takes over, so by default
        // the coarse sphere is drawn.
        light.screenRect = Rectf(0.4f, 0.4f, 0.1f, 0.1f);
        light.localToWorldNoScale.SetTranslate(Vector3f(0.0f, 0.0f, 5.0f));
        // The inverse of the translation above; a test that moves the light has to change both.
        light.worldToLocal.SetTranslate(Vector3f(0.0f, 0.0f, -5.0f));
        light.keywordIndex = kKeywordPoint;
        return light;
    }

    const Texture* CookieOfMaterial() { return material->GetTexture(GetDeferredLightProperties().lightTexture0); }

    ScopedGfxDeviceCaps m_Caps;
    LightDrawRecordingDevice device;
    GfxDevice* m_PreviousDevice = nullptr;
    Vorla::GameObject* m_Object = nullptr;
    Camera* camera = nullptr;
    Shader* m_Shader = nullptr;
    Shader* m_ErrorShader = nullptr;
    Material* material = nullptr;
    std::vector<Mesh*> m_Meshes;
    std::vector<Texture2D*> m_Textures;
    FixedPoolCamera m_PoolCamera;
    DeferredTestShadows shadows;
    DeferredTestShadowCache cache;
    ShaderKeywordState keywords;
    LayerStencilTable table;
    RenderTexture* lightTarget = nullptr;
    DeferredLightSetup setup;
};
} // namespace

TEST_F(DeferredLightDrawingTest, VolumesFollowTheLightsKindSizeAndReach)
{
    struct Case
    {
        const char* what;
        int32_t type;
        float screenHeight;
        bool nearPlane;
        bool farPlane;
        // Whether a stencil-marking draw comes before the lighting draw, which makes two draws
        // instead of one.
        bool marked;
        // Index count of the volume mesh; 0 for the screen quad.
        int32_t indexCount;
        int32_t cull;
        uint8_t depthFunc;
        float asQuad;
    };

    // A height of exactly 0.25 still takes the coarse sphere: 20 triangles, 60 indices. At 0.26
    // the fine one is used, with 320 triangles and 960 indices; the pyramid has 18. A volume cut
    // by the near plane is drawn by its back faces with the depth test turned round, and without
    // marking, since its front faces may be clipped away. If it reaches both planes, or the light
    // is directional, a screen quad is drawn.
    const Case cases[] = {
        {"point a quarter high", kLightPoint, 0.25f, false, false, true, 60, kCullBack, kFuncLessEqual, 0.0f},
        {"point above a quarter", kLightPoint, 0.26f, false, false, true, 960, kCullBack, kFuncLessEqual, 0.0f},
        {"spot", kLightSpot, 0.25f, false, false, true, 18, kCullBack, kFuncLessEqual, 0.0f},
        {"point reaching both planes", kLightPoint, 0.26f, true, true, false, 0, kCullBack, kFuncLessEqual, 1.0f},
        {"directional", kLightDirectional, 1.0f, false, false, false, 0, kCullBack, kFuncLessEqual, 1.0f},
        {"point through the near plane", kLightPoint, 0.26f, true, false, false, 960, kCullFront, kFuncGreater, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ActiveLight light = PointLight();
        light.type = c.type;
        light.screenRect.height = c.screenHeight;
        light.intersectsNearPlane = c.nearPlane;
        light.intersectsFarPlane = c.farPlane;
        device.draws.clear();
        DrawDeferredLight(setup, light);

        ASSERT_EQ(device.draws.size(), c.marked ? 2u : 1u);
        // The lighting draw comes last, whether or not a marking draw precedes it.
        const RecordedLightDraw& lit = device.draws.back();
        EXPECT_EQ(lit.indexCount, c.indexCount);
        EXPECT_EQ(lit.raster.cullMode, c.cull);
        EXPECT_EQ(lit.depth.depthFunc, c.depthFunc);
        EXPECT_EQ(lit.depth.depthWrite, 0);
        // Read from the global sheet after the draw, so this is the value the light left there: 1
        // for the quad and 0 for a mesh.
        const float* asQuad = Prismark::PropertySheet::LookupFloat(
            nullptr, Prismark::GetGlobalPropertySheet(), GetDeferredLightProperties().lightAsQuad.index, nullptr);
        ASSERT_NE(asQuad, nullptr);
        EXPECT_EQ(*asQuad, c.asQuad);
        if (c.marked)
        {
            // Marking uses the same mesh as lighting but writes no colour and culls neither side,
            // because front and back faces both have to reach the stencil.
            EXPECT_EQ(device.draws[0].indexCount, c.indexCount);
            EXPECT_EQ(device.draws[0].blend.renderTargetWriteMask, 0u);
            EXPECT_EQ(device.draws[0].raster.cullMode, kCullOff);
        }
    }
}

TEST_F(DeferredLightDrawingTest, SpotPyramidIsScaledByItsConeAndRange)
{
    ActiveLight light = PointLight();
    light.type = kLightSpot;
    light.range = 6.0f;
    light.spotCotangent = 2.0f;
    DrawDeferredLight(setup, light);
    ASSERT_FALSE(device.draws.empty());
    const Matrix4x4f& world = device.draws.back().world;
    // The half width at the far end is range divided by cotangent, 6 / 2 = 3, while the depth is
    // the range itself, 6. The 5 below is the light's z position, which the scale must not alter.
    EXPECT_FLOAT_EQ(world.Get(0, 0), 3.0f);
    EXPECT_FLOAT_EQ(world.Get(1, 1), 3.0f);
    EXPECT_FLOAT_EQ(world.Get(2, 2), 6.0f);
    EXPECT_FLOAT_EQ(world.Get(2, 3), 5.0f);
}

TEST_F(DeferredLightDrawingTest, MarkingAndLightPassStencilFollowTheLayersTheLightLeavesOut)
{
    struct Case
    {
        const char* what;
        uint32_t cullingMask;
        // The stencil bits of the layers this light leaves out: 4 is bit 2 for layer 9, and 12
        // adds the 8 of bit 3 for layer 3.
        uint32_t layerBits;
    };

    // Layers 3 and 9 are left out by some light, with bits 3 and 2.
    BuildLayerStencilTable(table, (1u << 3) | (1u << 9));
    const Case cases[] = {
        {"light of every layer", ~0u, 0u},
        {"light without layer 9", ~(1u << 9), 4u},
        {"light without layers 3 and 9", ~((1u << 3) | (1u << 9)), 12u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ActiveLight light = PointLight();
        light.cullingMask = c.cullingMask;
        device.draws.clear();
        DrawDeferredLight(setup, light);
        ASSERT_EQ(device.draws.size(), 2u);

        const RecordedLightDraw& mark = device.draws[0];
        EXPECT_EQ(mark.stencil.stencilEnable, 1);
        EXPECT_EQ(mark.stencil.readMask, 255);
        EXPECT_EQ(mark.stencil.writeMask, 16);
        // With layers left out, pixels whose whole stencil byte equals the reference are passed
        // over. For layer 9 that reference is 4 | 192 = 196.
        EXPECT_EQ(mark.stencil.stencilFuncFront, c.layerBits != 0 ? kFuncNotEqual : kFuncAlways);
        EXPECT_EQ(mark.stencil.stencilFuncBack, mark.stencil.stencilFuncFront);
        // Inverting on a depth failure marks surfaces inside the volume. A surface in front of
        // both sides makes both fail and flips bit 16 twice, back to its old value. One behind
        // both flips nothing. One between them fails just the far side and flips the bit once.
        EXPECT_EQ(mark.stencil.stencilZFailOpFront, kStencilOpInvert);
        EXPECT_EQ(mark.stencil.stencilZFailOpBack, kStencilOpInvert);
        EXPECT_EQ(mark.stencil.stencilPassOpFront, kStencilOpKeep);
        EXPECT_EQ(mark.stencilRef, int32_t(c.layerBits | 192u));
        EXPECT_EQ(mark.depth.depthFunc, kFuncLessEqual);

        const RecordedLightDraw& lit = device.draws[1];
        EXPECT_EQ(lit.blend.renderTargetWriteMask, 15u) << "colour writes are back on";
        // The layer bits are in the mask but not in the reference of 144 = 128 + 16, so they must
        // be clear for a pixel to be lit. Without layer 9 the mask is 148: a stencil of 128 + 16
        // passes, while 128 + 16 + 4 fails.
        EXPECT_EQ(lit.stencil.readMask, 128u | c.layerBits | 16u);
        EXPECT_EQ(lit.stencil.writeMask, 16);
        EXPECT_EQ(lit.stencil.stencilFuncFront, kFuncEqual);
        // Passing and failing alike clear bit 16, the one bit in the write mask, so this light's
        // marks do not leak into the next light.
        EXPECT_EQ(lit.stencil.stencilPassOpFront, kStencilOpZero);
        EXPECT_EQ(lit.stencil.stencilFailOpBack, kStencilOpZero);
        EXPECT_EQ(lit.stencil.stencilZFailOpBack, kStencilOpZero);
        EXPECT_EQ(lit.stencilRef, 144);
    }
}

TEST_F(DeferredLightDrawingTest, LightmapClassesPickThePassesAndTheirValues)
{
    struct Case
    {
        const char* what;
        int32_t lightmapClass;
        int32_t lightmapsMode;
        // One entry for each lighting pass, so the length also gives the expected number of
        // passes.
        std::vector<uint32_t> readMasks;
        std::vector<int32_t> references;
    };

    // With one lightmaps mode, class 1 gets a second pass with mask 224 and reference 128, which
    // wants bits 64 and 32 clear. For class 2 both references shrink to 128 under the mask of 128,
    // so both passes select the same pixels and differ in their shader values.
    const Case cases[] = {
        {"real-time", 0, 1, {128u | 16u}, {144}},
        {"class 1", 1, 0, {128u | 64u}, {192}},
        {"class 1 with the lightmaps mode 1", 1, 1, {128u | 64u, 128u | 64u | 32u}, {192, 128}},
        {"class 2", 2, 0, {128u, 128u}, {192, 128}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ActiveLight light = PointLight();
        light.lightmappingMode = c.lightmapClass;
        light.shadowStrength = 0.75f;
        setup.lightmapsMode = c.lightmapsMode;
        device.draws.clear();
        DrawDeferredLight(setup, light);
        // Only real-time lights are marked.
        const size_t first = c.lightmapClass == 0 ? 1 : 0;
        ASSERT_EQ(device.draws.size(), first + c.readMasks.size());
        for (size_t i = 0; i < c.readMasks.size(); ++i)
        {
            const RecordedLightDraw& pass = device.draws[first + i];
            EXPECT_EQ(pass.stencil.readMask, c.readMasks[i]) << "pass " << i;
            EXPECT_EQ(pass.stencilRef, c.references[i]) << "pass " << i;
        }
        // The fade's last two values are in either the fade or the shadow data, not in both. Pass
        // 0 gets a fade of (0.1, 0.2, 0, 0) and shadow data of (0.25, 0.2, 0.3, 0.4); pass 1 swaps
        // the last two. The 0.25 is one minus the shadow strength of 0.75.
        const Vector4f& fade = setup.lightmapFade;
        const RecordedLightDraw& pass0 = device.draws[first];
        EXPECT_EQ(pass0.lightmapFade, Vector4f(fade.x, fade.y, 0.0f, 0.0f));
        EXPECT_EQ(pass0.lightShadowData, Vector4f(0.25f, fade.y, fade.z, fade.w));
        if (c.readMasks.size() == 2)
        {
            // The two passes differ only in the fade's and the shadow data's last two values.
            const RecordedLightDraw& pass1 = device.draws[first + 1];
            EXPECT_EQ(pass1.lightmapFade, Vector4f(fade.x, fade.y, fade.z, fade.w));
            EXPECT_EQ(pass1.lightShadowData, Vector4f(0.25f, fade.y, 0.0f, 0.0f));
            EXPECT_EQ(pass1.raster.cullMode, pass0.raster.cullMode);
            EXPECT_EQ(pass1.depth.depthFunc, pass0.depth.depthFunc);
            EXPECT_EQ(pass1.indexCount, pass0.indexCount);
        }
    }
}

TEST_F(DeferredLightDrawingTest, CookiesComeFromTheLightOrTheScenesSpotCookie)
{
    SpotCookieScene scene;
    Texture2D* spotCookie = MakeTexture();
    Texture2D* ownCookie = MakeTexture();
    scene.spotCookie = spotCookie->GetInstanceID();

    // No cookie is set on this light, so the spot falls back on the one the scene offers.
    ActiveLight spot = PointLight();
    spot.type = kLightSpot;
    SetLightCookie(spot, *material);
    EXPECT_EQ(CookieOfMaterial(), spotCookie);

    ActiveLight point = PointLight();
    point.cookie = ownCookie->GetInstanceID();
    SetLightCookie(point, *material);
    EXPECT_EQ(CookieOfMaterial(), ownCookie);

    // A point light without a cookie leaves the slot as the previous light set it.
    point.cookie = 0;
    SetLightCookie(point, *material);
    EXPECT_EQ(CookieOfMaterial(), ownCookie);
}

TEST_F(DeferredLightDrawingTest, LightKindKeywordAndLightMatrixFollowTheLight)
{
    // Switched on as if left by earlier lights, so the test fails if drawing merely adds its own
    // keyword without clearing the other kinds.
    keywords.mask.Enable(kKeywordSpot);
    keywords.mask.Enable(kKeywordDirectionalCookie);
    ActiveLight light = PointLight();
    light.type = kLightDirectional;
    light.keywordIndex = kKeywordDirectional;
    light.cookieSize = 4.0f;
    light.worldToLocal.SetIdentity();
    DrawDeferredLight(setup, light);
    // Walks the first five keyword numbers, and just the directional one may remain on.
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ(keywords.mask.IsEnabled(k), k == kKeywordDirectional) << "keyword " << k;
    }
    ASSERT_FALSE(device.draws.empty());
    // A cookie of size 4 scales x and y by 1/4 and moves the middle to 0.5, so positions from -2
    // to 2 map to 0 to 1: 2 * 0.25 + 0.5 = 1. The depth scale is 0, so the cookie looks the same
    // at any distance along the light.
    const Matrix4x4f& m = device.draws.back().lightMatrix;
    EXPECT_FLOAT_EQ(m.Get(0, 0), 0.25f);
    EXPECT_FLOAT_EQ(m.Get(1, 1), 0.25f);
    EXPECT_FLOAT_EQ(m.Get(2, 2), 0.0f);
    EXPECT_FLOAT_EQ(m.Get(0, 3), 0.5f);
    EXPECT_FLOAT_EQ(m.Get(1, 3), 0.5f);
}

TEST_F(DeferredLightDrawingTest, PrePassLightBufferIsMadeByTheFirstLightAndCleared)
{
    struct Case
    {
        bool hdr;
        float clear;
    };

    for (const Case c : {Case{false, 1.0f}, Case{true, 0.0f}})
    {
        SCOPED_TRACE(c.hdr ? "HDR" : "LDR");
        // Set to null in each turn, since the buffer of the turn before has gone back to the pool
        // and a new one must be made.
        lightTarget = nullptr;
        setup.hdr = c.hdr;
        device.ClearCallLog();
        DrawDeferredLight(setup, PointLight());
        ASSERT_NE(lightTarget, nullptr);
        EXPECT_STREQ(lightTarget->GetName(), "Light Buffer");
        char expected[64];
        // %g prints 1.0 as 1, so the LDR text is "Clear 1 1 1 1 1 1 0" and the HDR text "Clear 1 0
        // 0 0 0 1 0", which has to match the device's log.
        std::snprintf(expected, sizeof(expected), "Clear 1 %g %g %g %g 1 0", c.clear, c.clear, c.clear, c.clear);
        EXPECT_EQ(device.CountCalls(expected), 1);
        RenderTexture* first = lightTarget;
        // The clear was counted before this second light, so that count covers the creation of the
        // buffer alone.
        DrawDeferredLight(setup, PointLight());
        EXPECT_EQ(lightTarget, first) << "later lights draw into the same buffer";
        RenderTexture::SetActive(nullptr);
        GetRenderBufferManager().ReleaseTempBuffer(lightTarget);
    }
}

TEST_F(DeferredLightDrawingTest, ShadowMapsFollowTheQualityBoundsAndCacheRules)
{
    // The light buffer exists already, so only shadow maps move in and out of the pool.
    lightTarget = GetRenderBufferManager().GetTempBuffer(64, 32, 0, 0, 0, 1, 1);
    RenderTexture* map = GetRenderBufferManager().GetTempBuffer(64, 64, 2, 0, 0, 1, 1);
    ASSERT_NE(map, nullptr);
    // The baseline with the light buffer and the map both out. An unchanged count later means that
    // the map was kept, and one less that it was returned.
    const size_t takenWithMap = GetRenderBufferManager().GetTakenCount();
    shadows.map = map;
    setup.receiverBounds = MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    setup.qualityShadows = 2;

    ActiveLight light = PointLight();
    light.shadowType = 2;
    // The key under which the cache stores this light's map.
    light.lightID = 7;

    // Quality level 0 and empty receiver bounds render nothing.
    setup.qualityShadows = 0;
    DrawDeferredLight(setup, light);
    setup.qualityShadows = 2;
    const MinMaxAABB bounds = setup.receiverBounds;
    // A default-constructed box is empty, which stands for a view without shadow receivers.
    setup.receiverBounds = MinMaxAABB();
    DrawDeferredLight(setup, light);
    // The fake has a map ready, so zero renders means that the decision was made before it was
    // asked.
    EXPECT_EQ(shadows.renders, 0);
    EXPECT_TRUE(keywords.mask.IsEnabled(kKeywordShadowsOff));
    setup.receiverBounds = bounds;

    // Level 1 draws a soft light with hard shadows.
    setup.qualityShadows = 1;
    setup.keepShadowMaps = true;
    // The cache is still empty here, so the map is rendered and then stored under id 7.
    DrawDeferredLight(setup, light);
    EXPECT_EQ(shadows.renders, 1);
    EXPECT_EQ(shadows.lastShadowType, 1);
    EXPECT_FALSE(shadows.lastSoft);
    EXPECT_FALSE(keywords.mask.IsEnabled(kKeywordShadowsOff));
    ASSERT_EQ(cache.stored.count(7), 1u) << "a fresh point-light map is kept when asked";
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), takenWithMap);

    // A cached map is used again without rendering.
    setup.qualityShadows = 2;
    DrawDeferredLight(setup, light);
    // Still 1: the map came from the cache. It also stays out of the pool, because the cache entry
    // goes on referring to it.
    EXPECT_EQ(shadows.renders, 1);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), takenWithMap);

    // Without the keep flag a fresh map goes back to the pool at the end of the light.
    cache.stored.clear();
    setup.keepShadowMaps = false;
    DrawDeferredLight(setup, light);
    // Emptying the cache forces a second render, and the map's return then lowers the count by
    // one.
    EXPECT_EQ(shadows.renders, 2);
    EXPECT_TRUE(cache.stored.empty());
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), takenWithMap - 1);
}

TEST_F(DeferredLightDrawingTest, DirectionalShadowMapsAreNeverKept)
{
    // The light buffer exists already, so only shadow maps move in and out of the pool.
    lightTarget = GetRenderBufferManager().GetTempBuffer(64, 32, 0, 0, 0, 1, 1);
    RenderTexture* map = GetRenderBufferManager().GetTempBuffer(64, 64, 2, 0, 0, 1, 1);
    ASSERT_NE(map, nullptr);
    const size_t takenWithMap = GetRenderBufferManager().GetTakenCount();
    shadows.map = map;
    setup.receiverBounds = MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    setup.qualityShadows = 2;
    // Asks for maps to be kept, so the empty cache below comes from the light's kind and not from
    // this flag.
    setup.keepShadowMaps = true;
    ActiveLight light = PointLight();
    light.type = kLightDirectional;
    light.shadowType = 1;
    DrawDeferredLight(setup, light);
    EXPECT_EQ(shadows.renders, 1);
    EXPECT_TRUE(cache.stored.empty());
    // One less than the baseline: the map went back to the pool when the light was done.
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), takenWithMap - 1);
}

TEST_F(DeferredLightDrawingTest, DeferredShadingBlendsByHDR)
{
    setup.path = kDeferredLightShading;
    RenderTexture* buffer = GetRenderBufferManager().GetTempBuffer(64, 32, 0, 0, 0, 1, 1);
    ASSERT_NE(buffer, nullptr);
    // Supplied by the test because this path draws into a target it is given; the last check
    // expects the pointer to stay the same.
    lightTarget = buffer;
    const DeferredLightProperties& names = GetDeferredLightProperties();

    struct Case
    {
        bool hdr;
        float src;
        float dst;
    };

    // Both turns use the same material, so the second also shows that the blend values of 1 and 1
    // from the HDR light are overwritten with 2 and 0.
    for (const Case c : {Case{true, 1.0f, 1.0f}, Case{false, 2.0f, 0.0f}})
    {
        setup.hdr = c.hdr;
        DrawDeferredLight(setup, PointLight());
        EXPECT_EQ(material->GetFloat(names.srcBlend), c.src);
        EXPECT_EQ(material->GetFloat(names.dstBlend), c.dst);
        EXPECT_EQ(lightTarget, buffer) << "deferred shading makes no light buffer of its own";
    }
}
