/*
 * These tests record the draws, vertex buffer creations and matrices that skybox rendering sends
 * to a test graphics device, and check how the sky material is chosen. The fixture builds a camera
 * object with a skybox component and puts its own render settings in the manager slot, so a test
 * can supply a material from either place. Tests then either go through the camera, which applies
 * its clear mode, or call the drawing function directly with a material. The sky's vertex buffers
 * outlive a single draw, so they have to be released while the device that made them still exists.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Lighting/SkyboxDrawing.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Held at namespace scope because the resolver below is a plain function with no state of its own.
// Each fixture constructor sets it again.
InstanceID g_SkyboxErrorShaderID = 0;

InstanceID SkyboxResolveResource(const char*, int64_t localID)
{
    // 17 is the local ID the fixture registers for the error shader. Any other ID resolves to 0,
    // and the name is ignored.
    return localID == 17 ? g_SkyboxErrorShaderID : 0;
}

const char* const kSphereShader = "Shader \"Test/SkySphere\" { SubShader { Pass { } } }";
// Six passes without a LightMode tag, which is what selects the six-face drawing.
const char* const kSixSidedShader =
    "Shader \"Test/SkySixSided\" { SubShader { Pass { } Pass { } Pass { } Pass { } Pass { } Pass { } } }";
// Six passes, but lit ones: drawn over the sphere, with the forward-base pass only.
const char* const kLitSixPassShader = "Shader \"Test/SkyLit\" { SubShader {\n"
                                      "  Pass { Tags { \"LightMode\"=\"ForwardBase\" } }\n"
                                      "  Pass { Tags { \"LightMode\"=\"ForwardAdd\" } }\n"
                                      "  Pass { Tags { \"LightMode\"=\"ShadowCaster\" } }\n"
                                      "  Pass { Tags { \"LightMode\"=\"ForwardAdd\" } }\n"
                                      "  Pass { Tags { \"LightMode\"=\"ForwardAdd\" } }\n"
                                      "  Pass { Tags { \"LightMode\"=\"ForwardAdd\" } }\n"
                                      "} }";
// Pass 3 grabs the screen and draws nothing itself.
const char* const kGrabFaceShader = "Shader \"Test/SkyGrab\" { SubShader {\n"
                                    "  Pass { } Pass { } Pass { } GrabPass { } Pass { } Pass { }\n"
                                    "} }";

// A recording device, a camera at (1, 2, 3) clearing to the skybox, the scene's render settings and
// the shaders and materials a test makes.
class SkyboxTest : public testing::Test
{
protected:
    SkyboxTest()
    {
        // The device member is already constructed when this body runs, so the shaders below are
        // made with a current device.
        Prismark::InitializeGlobals();
        // Made before the resolver is installed, so that the resolver has a real instance ID to
        // return.
        g_SkyboxErrorShaderID = MakeShader("Shader \"Hidden/SkyError\" { SubShader { Pass { } } }")->GetInstanceID();
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        resources.Clear();
        resources.SetResolver(&SkyboxResolveResource);
        resources.RegisterResource(17, "Internal-ErrorShader.shader", "Shader");
        resources.SortEntries();
        resources.MarkInitialized(true);
        object = &CreateGameObjectWithComponents("SkyCamera", "Transform", "Camera", "Skybox", nullptr);
        camera = dynamic_cast<Camera*>(object->FindComponentOfExactClass(Camera::kClassID));
        skybox = dynamic_cast<Skybox*>(object->FindComponentOfExactClass(Skybox::kClassID));
        settings = static_cast<RenderSettings*>(CreateObjectByClassID(RenderSettings::kClassID, 0, kMemBaseObject));
        settings->Reset();
        // Scene lookups find the render settings through this slot, so the object made here is the
        // one whose material the tests set.
        SetManagerBySlot(kRenderSettingsSlot, settings);
        // Drops the calls made during set-up, so that a test counts only its own.
        device->ClearCallLog();
    }

    // Runs before the device member is destroyed, so the buffers are released while their device
    // is alive. Materials go before the shaders they were created with.
    ~SkyboxTest() override
    {
        ReleaseSkyboxBuffers();
        DestroyGameObject(*object);
        DeleteObjectNow(settings);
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

    // The fixture keeps the shader and deletes it in its destructor, so callers must not delete
    // the result.
    Shader* MakeShader(const char* text)
    {
        auto* made = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        made->SetScript(EngineString(text));
        shaders.push_back(made);
        return made;
    }

    // Records two objects for teardown: the material here and its shader through MakeShader.
    Material* MakeMaterial(const char* shaderText)
    {
        Material* material = Material::CreateWithShader(MakeShader(shaderText), 0);
        materials.push_back(material);
        return material;
    }

    // The first vertex and the vertex count of each draw, as "first+count".
    std::vector<std::string> Draws()
    {
        std::vector<std::string> draws;
        for (const TestDrawnBuffers& drawn : device->GetDrawnBuffers())
        {
            draws.push_back(std::to_string(drawn.range.firstVertex) + "+" + std::to_string(drawn.range.vertexCount));
        }
        return draws;
    }

    ScopedCurrentTestDevice device;
    Vorla::GameObject* object = nullptr;
    Camera* camera = nullptr;
    Skybox* skybox = nullptr;
    RenderSettings* settings = nullptr;
    std::vector<Shader*> shaders;
    std::vector<Material*> materials;
};

TEST_F(SkyboxTest, StartUpInstallsTheCameraSkyboxServices)
{
    const CameraRenderServices& services = GetCameraRenderServices();
    // The fatal checks end the test before a null function pointer could be called below.
    ASSERT_NE(services.findSkyboxMaterial, nullptr);
    ASSERT_NE(services.drawSkybox, nullptr);
    EXPECT_EQ(services.findSkyboxMaterial(*camera), nullptr) << "no material anywhere";
}

TEST_F(SkyboxTest, TheRenderSettingsMaterialIsDrawnByACameraClearingToTheSkybox)
{
    Material* sky = MakeMaterial(kSphereShader);
    settings->SetSkyboxMaterial(sky->GetInstanceID());
    // Taken from the builder rather than written as a number, because the horizon passes add to
    // the count of the uniform splits.
    const int32_t sphereVertices = int32_t(BuildSkyboxSphere().size());

    camera->RenderSkybox();
    ASSERT_EQ(Draws(), std::vector<std::string>{"0+" + std::to_string(sphereVertices)});
    EXPECT_EQ(device->GetDrawnBuffers()[0].stride, 28u);
    EXPECT_FALSE(device->GetDrawnBuffers()[0].indexed);

    // The buffer is made once; other clear modes draw no skybox.
    device->ClearDrawnBuffers();
    device->ClearCallLog();
    camera->RenderSkybox();
    // The log was cleared after the first draw, so a zero here means that the second draw reused
    // the existing buffer.
    EXPECT_EQ(device->CountCalls("CreateVertexBuffer"), 0);
    EXPECT_EQ(Draws().size(), 1u);
    camera->SetClearFlags(Camera::kClearSolidColor);
    device->ClearDrawnBuffers();
    camera->RenderSkybox();
    EXPECT_TRUE(Draws().empty());
}

TEST_F(SkyboxTest, AnEnabledSkyboxComponentOverridesTheSceneMaterial)
{
    settings->SetSkyboxMaterial(MakeMaterial(kSphereShader)->GetInstanceID());
    Material* faces = MakeMaterial(kSixSidedShader);
    skybox->SetMaterial(faces->GetInstanceID());
    EXPECT_EQ(FindSkyboxMaterial(*camera), faces);
    camera->RenderSkybox();
    // Each pass draws one face of two triangles from a shared run of 36 vertices. Pass i starts at
    // vertex 6 * i, so the last one, pass 5, starts at 30.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"0+6", "6+6", "12+6", "18+6", "24+6", "30+6"}));
    // Differs from the 28 bytes of the sphere, so the faces have a vertex layout of their own.
    EXPECT_EQ(device->GetDrawnBuffers()[0].stride, 24u);

    // Disabled, or with a material that does not resolve, the component leaves the scene's material.
    skybox->SetEnabled(false);
    EXPECT_EQ(FindSkyboxMaterial(*camera), settings->GetSkyboxMaterial());
    // Enabled again first, so that only the unresolved material can cause the fallback.
    skybox->SetEnabled(true);
    skybox->SetMaterial(0);
    EXPECT_EQ(FindSkyboxMaterial(*camera), settings->GetSkyboxMaterial());
}

TEST_F(SkyboxTest, SixFacesOnlyForSixUnlitPasses)
{
    struct Case
    {
        const char* what;
        const char* shader;
        std::vector<std::string> draws;
    };

    // A device that can grab the screen keeps the grab pass.
    ScopedGfxDeviceCaps caps;
    caps.Get().hasGrabPass = 1;
    caps.Get().npotRenderTextureLevel = 1;
    const int32_t sphere = int32_t(BuildSkyboxSphere().size());
    // Pass 3 would start at 3 * 6 = 18, so the grab case lacks "18+6" while passes 4 and 5 keep
    // their offsets of 24 and 30.
    const Case cases[] = {
        {"lit passes draw the sphere with the forward-base pass", kLitSixPassShader, {"0+" + std::to_string(sphere)}},
        {"a grab pass draws no face", kGrabFaceShader, {"0+6", "6+6", "12+6", "24+6", "30+6"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        device->ClearDrawnBuffers();
        // Called directly, so neither the camera's clear mode nor the material lookup affects the
        // result.
        RenderSkybox(*MakeMaterial(c.shader), *camera);
        EXPECT_EQ(Draws(), c.draws);
    }
}

TEST(SkyboxSphere, IsMadeOfWholeTrianglesOfUnitDirections)
{
    // An octahedron has 8 faces, and each split turns a triangle into four: 8 * 4 * 4 * 4 = 512
    // triangles, or 1536 vertices without sharing.
    const std::vector<Vector3f> sphere = BuildSkyboxSphere();
    // Three uniform splits of the octahedron give 1536 vertices; the horizon passes add more.
    EXPECT_GT(sphere.size(), 1536u);
    EXPECT_EQ(sphere.size() % 3, 0u);
    // Gathered into one flag so that a bad sphere reports one failure instead of thousands.
    bool unit = true;
    for (const Vector3f& v : sphere)
    {
        unit = unit && std::fabs(Magnitude(v) - 1.0f) < 1e-5f;
    }
    EXPECT_TRUE(unit);
}

// The matrices each draw ran under.
class MatrixRecordingDevice final : public TestGfxDevice
{
public:
    // Reads the matrices at the moment of the draw, since the skybox code restores the previous
    // ones before it returns. The call is then forwarded, so the base device still handles it.
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const ShaderChannelBindings& bindings) override
    {
        worlds.push_back(GetWorldMatrix());
        projections.push_back(GetProjectionMatrix());
        TestGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, bindings);
    }

    std::vector<Matrix4x4f> worlds;
    std::vector<Matrix4x4f> projections;
};

TEST_F(SkyboxTest, TheSkyIsDrawnAroundTheCameraJustInsideTheFarPlane)
{
    MatrixRecordingDevice recording;
    SetGfxDevice(&recording);
    dynamic_cast<Transform*>(object->GetTransform())->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    camera->SetNear(0.3f);
    camera->SetFar(1000.0f);
    Material* sky = MakeMaterial(kSphereShader);
    for (const bool orthographic : {false, true})
    {
        SCOPED_TRACE(orthographic);
        camera->SetOrthographic(orthographic);
        recording.worlds.clear();
        recording.projections.clear();
        // A copy, not a reference, so it can be compared with the device's matrix after the draw.
        const Matrix4x4f projectionBefore = recording.GetProjectionMatrix();
        RenderSkybox(*sky, *camera);
        // Ends the test before the indexing below if nothing was drawn.
        ASSERT_EQ(recording.worlds.size(), 1u);
        const Matrix4x4f& world = recording.worlds[0];
        // Elements 0 and 10 are the x and z scale. The sphere has unit radius, so it is drawn
        // 10000 units around the camera position.
        EXPECT_FLOAT_EQ(world[0], 10000.0f);
        EXPECT_FLOAT_EQ(world[10], 10000.0f);
        EXPECT_EQ(world.GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));
        const Matrix4x4f& projection = recording.projections[0];
        // At distance d in front of the camera these terms give a depth of 0.999999 - 0.005999997
        // / d. At 10000 that is about 0.9999984, and it stays below 1 however large d grows, so
        // the far plane never clips the sky.
        EXPECT_FLOAT_EQ(projection[10], -0.999999f);
        EXPECT_FLOAT_EQ(projection[11], -1.0f);
        EXPECT_FLOAT_EQ(projection[14], -1.999999f * 0.003f);
        if (orthographic)
        {
            // A square 90-degree frustum whatever the orthographic size.
            EXPECT_EQ(projection[0], 1.0f);
            EXPECT_EQ(projection[5], 1.0f);
            EXPECT_EQ(projection[15], 1.0f);
        }
        EXPECT_TRUE(std::equal(std::begin(projectionBefore.m_Data), std::end(projectionBefore.m_Data),
                               std::begin(recording.GetProjectionMatrix().m_Data)))
            << "the matrices come back";
    }
    // The sphere's buffer was made on the local device, which is destroyed when this test body
    // ends, before the fixture's destructor runs. It is therefore released here, while that device
    // is still current.
    ReleaseSkyboxBuffers();
    SetGfxDevice(&device.Get());
}
} // namespace
