// Projectors: their render queue, the corrected clip range, their matrices and which renderers and
// slots they draw over, on the recording device.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderLoops/tests/BatchTestRenderer.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Transformed by `m` with the perspective divide.
Vector3f Project(const Matrix4x4f& m, const Vector3f& p)
{
    // Elements 3, 7, 11 and 15 are the bottom row of a column-major matrix, so this is the
    // homogeneous w. It must not be zero for the division below, which is why callers pass points
    // in front of the projector.
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    const Vector3f v = m.MultiplyPoint3(p);
    return {v.x / w, v.y / w, v.z / w};
}

// Fixture that builds projectors, cameras, shaders and materials and records each for teardown,
// plus a hand-filled CullResults that stands in for culling. Tests add nodes to `results`, render,
// and read the draw calls back from `log`.
class ProjectorTest : public testing::Test
{
protected:
    ProjectorTest() { Prismark::InitializeGlobals(); }

    // Takes things down in reverse order of dependence: game objects refer to materials, and
    // materials were created from shaders, so shaders go last. The body runs before the members
    // are destroyed, so the device member still exists during these deletions.
    ~ProjectorTest() override
    {
        for (Vorla::GameObject* object : objects)
        {
            DestroyObjectChecked(object, true);
        }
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

    Material& MakeMaterial(const std::string& subShader)
    {
        auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        // The count of shaders made so far goes into the name, giving "Test/Projected0", then
        // "Test/Projected1", so that two materials in one test never share a shader name.
        shader->SetScript(EngineString(
            ("Shader \"Test/Projected" + std::to_string(shaders.size()) + "\" { SubShader { " + subShader + " } }")
                .c_str()));
        shaders.push_back(shader);
        Material* material = Material::CreateWithShader(shader, 0);
        materials.push_back(material);
        return *material;
    }

    // An enabled projector at the origin looking along +z; it joined the render manager before its
    // material was set, so callers that need the material's queue enable it again.
    Projector& MakeProjector(Material* material)
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents("Projector", "Transform", "Projector", nullptr);
        objects.push_back(&object);
        auto& projector = *static_cast<Projector*>(object.FindComponentOfExactClass(Projector::kClassID));
        // Reads the fields, changes one and writes them back, so the remaining fields keep their
        // values. Instance ID 0 stands for no material.
        Projector::Fields fields = projector.GetFields();
        fields.material = PPtr<Material>(material != nullptr ? material->GetInstanceID() : 0);
        projector.SetFields(fields);
        return projector;
    }

    Camera& MakeCamera()
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        objects.push_back(&object);
        return *static_cast<Camera*>(object.FindComponentOfExactClass(Camera::kClassID));
    }

    // A visible renderer whose world box is the unit cube around `center`.
    BatchTestRenderer& AddNode(const char* name, const Vector3f& center, std::vector<int32_t> slots, int32_t layer = 0)
    {
        renderers.push_back(std::make_unique<BatchTestRenderer>(uint8_t(0), false, name, log));
        // The unique_ptr keeps the renderer's address fixed while the vector grows, so the raw
        // pointer stored in the node below stays valid for later AddNode calls.
        BatchTestRenderer& renderer = *renderers.back();
        renderer.materials = std::move(slots);
        renderer.layer = layer;
        VisibleNode& node = results.nodes.emplace_back();
        node.renderer = &renderer;
        node.worldMatrix.SetTranslate(center);
        node.worldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
        return renderer;
    }

    // Members are destroyed in reverse order of declaration, so the device, declared first,
    // outlives the results and renderers below it.
    ScopedCurrentTestDevice device;
    std::vector<std::string> log;
    CullResults results;
    std::vector<std::unique_ptr<BatchTestRenderer>> renderers;
    std::vector<Vorla::GameObject*> objects;
    std::vector<Shader*> shaders;
    std::vector<Material*> materials;
};

// Several renderables can share one key, so the whole equal range is searched, and the match is by
// address. Projectors left over from earlier cases under the same key therefore cannot give a
// false hit.
bool IsRegisteredUnder(const Projector& projector, int32_t key)
{
    const RenderManager::RenderableMap& map = GetRenderManager().GetRenderables();
    const auto [first, last] = map.equal_range(key);
    for (auto it = first; it != last; ++it)
    {
        if (it->second == &projector)
        {
            return true;
        }
    }
    return false;
}

TEST_F(ProjectorTest, JoinsTheRenderManagerAtItsMaterialsQueueWhileEnabled)
{
    Material& opaque = MakeMaterial("Pass { }");
    Material& transparent = MakeMaterial("Tags { \"Queue\"=\"Transparent\" } Pass { }");

    // A missing material and one without a Queue tag both expect key 2501, while the Transparent
    // tag moves the projector to 3000.
    const struct
    {
        const char* name;
        Material* material;
        int32_t key;
    } cases[] = {
        {"no material", nullptr, 2501}, {"geometry queue", &opaque, 2501}, {"transparent", &transparent, 3000}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Projector& projector = MakeProjector(c.material);
        // The projector was registered before it had its material, so it is taken out first; the
        // next enable then registers it under the key of the material it has now.
        projector.SetEnabled(false);
        EXPECT_FALSE(IsRegisteredUnder(projector, c.key));
        projector.SetEnabled(true);
        EXPECT_TRUE(IsRegisteredUnder(projector, c.key));
        projector.SetEnabled(false);
        EXPECT_FALSE(IsRegisteredUnder(projector, c.key));
        // Leaves the projector registered, so later cases run with earlier ones still in the map
        // and teardown destroys enabled projectors.
        projector.SetEnabled(true);
    }
}

TEST_F(ProjectorTest, ConsistencyKeepsTheClipRangeOpenAndTheShapeAwayFromZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // A perspective near plane of 0 is raised to 0.01, but an orthographic one may stay at 0. The
    // far plane must be at least 0.01 from the near one: 5.001 becomes 5.01, and an orthographic
    // 4.999 moves to 4.99, keeping its side. A field of view too close to zero is pushed out to
    // 1e-8 with its sign kept, so -1e-9 becomes -1e-8.
    const struct
    {
        const char* name;
        bool orthographic;
        float nearPlane, farPlane, fieldOfView;
        float expectedNear, expectedFar, expectedFieldOfView;
    } cases[] = {
        {"perspective near 0", false, 0.0f, 100.0f, 60.0f, 0.01f, 100.0f, 60.0f},
        {"perspective far at near", false, 5.0f, 5.001f, 60.0f, 5.0f, 5.01f, 60.0f},
        {"orthographic far just past near", true, 5.0f, 5.001f, 60.0f, 5.0f, 5.01f, 60.0f},
        {"orthographic far just before near", true, 5.0f, 4.999f, 60.0f, 5.0f, 4.99f, 60.0f},
        {"orthographic near 0 stays", true, 0.0f, 10.0f, 60.0f, 0.0f, 10.0f, 60.0f},
        {"zero field of view", false, 1.0f, 10.0f, 0.0f, 1.0f, 10.0f, 1e-8f},
        {"tiny negative field of view", false, 1.0f, 10.0f, -1e-9f, 1.0f, 10.0f, -1e-8f},
        {"non-finite values take the defaults", false, nan, nan, nan, 0.1f, 100.0f, 60.0f},
    };

    Projector& projector = MakeProjector(nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts from fresh fields in each case, so a value corrected in the previous case cannot
        // carry over.
        Projector::Fields fields;
        fields.orthographic = c.orthographic;
        fields.nearClipPlane = c.nearPlane;
        fields.farClipPlane = c.farPlane;
        fields.fieldOfView = c.fieldOfView;
        // Zero in each case, including the orthographic and NaN ones, so the minimum of 1e-8 is
        // checked whatever the other fields hold.
        fields.aspectRatio = 0.0f;
        projector.SetFields(fields);
        projector.CheckConsistency();
        EXPECT_FLOAT_EQ(projector.GetFields().nearClipPlane, c.expectedNear);
        EXPECT_FLOAT_EQ(projector.GetFields().farClipPlane, c.expectedFar);
        EXPECT_FLOAT_EQ(projector.GetFields().fieldOfView, c.expectedFieldOfView);
        EXPECT_FLOAT_EQ(projector.GetFields().aspectRatio, 1e-8f);
    }
}

TEST_F(ProjectorTest, MatricesMapTheFrustumIntoTextureDistanceAndClipSpace)
{
    Projector::Fields fields;
    fields.nearClipPlane = 2.0f;
    fields.farClipPlane = 10.0f;
    fields.fieldOfView = 90.0f;
    // The projector stands at z = 3, so world z = 3 + d is local depth d.
    Matrix4x4f worldToLocal;
    worldToLocal.SetTranslate(Vector3f(0.0f, 0.0f, -3.0f));
    // Needs just the fields and a world-to-local matrix, so no projector component or game object
    // is created here.
    const Projector::Matrices m = Projector::ComputeMatrices(fields, worldToLocal);

    // World z = 8 is depth 5 on the axis, which must land in the middle of the texture.
    const Vector3f centre = Project(m.projector, Vector3f(0.0f, 0.0f, 8.0f));
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
    // At 90 degrees the frustum's edge at depth 5 is 5 to the side: texture coordinate 1.
    EXPECT_NEAR(Project(m.projector, Vector3f(5.0f, -5.0f, 8.0f)).x, 1.0f, 1e-5f);
    EXPECT_NEAR(Project(m.projector, Vector3f(5.0f, -5.0f, 8.0f)).y, 0.0f, 1e-5f);

    // Distance is depth over the far plane, 5 / 10 = 0.5, without subtracting the near plane; (5 -
    // 2) / (10 - 2) would give 0.375.
    EXPECT_NEAR(m.distance.MultiplyPoint3(Vector3f(1.0f, 1.0f, 8.0f)).x, 0.5f, 1e-6f);
    // Clip runs from 0 at the near plane to 1 at the far plane: z = 5 is depth 2 and z = 13 is
    // depth 10.
    EXPECT_NEAR(m.clip.MultiplyPoint3(Vector3f(1.0f, 1.0f, 5.0f)).x, 0.0f, 1e-6f);
    EXPECT_NEAR(m.clip.MultiplyPoint3(Vector3f(1.0f, 1.0f, 13.0f)).x, 1.0f, 1e-6f);

    // The size is half the height, so the top edge is at y = 4 and, with aspect 2, the right edge
    // is at x = 4 * 2 = 8. That corner maps to (1, 1).
    Projector::Fields orthographic = fields;
    orthographic.orthographic = true;
    orthographic.orthographicSize = 4.0f;
    orthographic.aspectRatio = 2.0f;
    const Projector::Matrices o = Projector::ComputeMatrices(orthographic, worldToLocal);
    EXPECT_NEAR(Project(o.projector, Vector3f(8.0f, 4.0f, 6.0f)).x, 1.0f, 1e-5f);
    EXPECT_NEAR(Project(o.projector, Vector3f(8.0f, 4.0f, 6.0f)).y, 1.0f, 1e-5f);
}

TEST_F(ProjectorTest, DrawsTheVisibleRenderersInItsFrustumOnceMoreWithItsMaterial)
{
    Material& material = MakeMaterial("Pass { }");
    Material& plain = MakeMaterial("Pass { }");
    Material& unprojected = MakeMaterial("Tags { \"IgnoreProjector\"=\"True\" } Pass { }");
    Projector& projector = MakeProjector(&material);
    Projector::Fields fields = projector.GetFields();
    // Bit 4 matches the layer given to the "ignored layer" node below, which lies inside the
    // frustum and so is dropped for its layer alone.
    fields.ignoreLayers.m_Bits = 1u << 4;
    projector.SetFields(fields);
    Camera& camera = MakeCamera();
    // Render looks at the current camera's culling mask, so a camera has to be current before the
    // first call.
    GetRenderManager().SetCurrentCameraID(camera.GetInstanceID());

    AddNode("inside", Vector3f(0.0f, 0.0f, 5.0f), {plain.GetInstanceID()});
    AddNode("behind", Vector3f(0.0f, 0.0f, -5.0f), {plain.GetInstanceID()});
    AddNode("ignored layer", Vector3f(0.0f, 1.0f, 5.0f), {plain.GetInstanceID()}, 4);
    // Slot 0 carries the IgnoreProjector tag and slot 1 does not, so the expected log entry is
    // "mixed render 1": slots are filtered one by one, not whole renderers.
    AddNode("mixed", Vector3f(1.0f, 0.0f, 20.0f), {unprojected.GetInstanceID(), plain.GetInstanceID()});

    GfxDevice& gfx = GetGfxDevice();
    Matrix4x4f view;
    // A translation that differs from identity, so a view matrix merely reset by Render would fail
    // the check below.
    view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    gfx.SetViewMatrix(view);
    const ShaderKeywordState keywords;
    projector.Render(results, keywords);
    EXPECT_EQ(log, (std::vector<std::string>{"inside render 0", "mixed render 1"}));
    EXPECT_EQ(gfx.GetViewMatrix().GetPosition(), Vector3f(1.0f, 2.0f, 3.0f)) << "the view matrix is put back";
    // The last drawn renderer stands at (1, 0, 20): its matrices are the base ones times its world matrix.
    const Projector::Matrices m = Projector::ComputeMatrices(
        projector.GetFields(),
        static_cast<Transform*>(projector.GetGameObjectPtr()->GetTransform())->GetWorldToLocalMatrix());
    // The node's matrix is a pure translation, so its local origin stands for world point (1, 0,
    // 20). The values of the last draw are still in the device, so this has to be read before
    // another Render.
    EXPECT_NEAR(gfx.GetBuiltinValues().matrices[kBuiltinMatrixProjectorDistance].MultiplyPoint3(Vector3f(0, 0, 0)).x,
                m.distance.MultiplyPoint3(Vector3f(1.0f, 0.0f, 20.0f)).x, 1e-6f);

    // A camera that does not see the projector's layer, or a replacement pass, gets nothing.
    log.clear();
    // Clears bit 0, the layer of the projector's object, which was never moved to another one.
    camera.SetCullingMask(~1u);
    projector.Render(results, keywords);
    // Each obstacle is removed before the next is tried, so an empty log can be put down to one
    // cause. The log is not cleared in between, so a single check covers both calls.
    camera.SetCullingMask(~0u);
    results.replacementShader = material.GetShader();
    projector.Render(results, keywords);
    results.replacementShader = nullptr;
    EXPECT_TRUE(log.empty());

    // Without its material it draws nothing either.
    fields.material = PPtr<Material>(0);
    projector.SetFields(fields);
    projector.Render(results, keywords);
    EXPECT_TRUE(log.empty());
    // The render manager outlives this test while the camera is destroyed with the fixture, so its
    // ID must not stay current.
    GetRenderManager().SetCurrentCameraID(0);
}
} // namespace
