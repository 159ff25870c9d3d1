// Lens flares: the manager's records and fades (fading in and out, the viewport edges, the occlusion
// ray), the element quads (placement along the line, atlas cells, colours) and the camera's order of
// flares and OnRenderObject callbacks, on the recording device.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Modules/IRaycast.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Shaders/FixedFunctionApply.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Drives the shared flare manager with one camera and one flare asset, and reads back fades, raw
// vertices and drawn chunks. A test adds records with AddRecord, calls Update to move every fade
// by one step, and reads the result with Fade. Quads goes round the manager and has the asset
// write its element vertices straight into an array of FlareVertex, four per element. The manager,
// the raycast slot and the current camera are global, so the fixture takes its records, camera and
// raycast out again after each test.
struct FlareVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};

// The asset writes these vertices as raw bytes, so the struct must match that layout without
// padding: 12 bytes of position, 4 of colour and 8 of texture coordinates.
static_assert(sizeof(FlareVertex) == 24);

// Records every ray and answers a hit on the layers of `hitLayers`.
class RecordingRaycast final : public IRaycast
{
public:
    // Notes the query, then reports a hit if the two masks share a layer. With `hitLayers` 6 and a
    // ray mask of ~6 they share none, so the ray misses; with `hitLayers` 1 it hits.
    Object* RaycastFirstHitObject(const Ray& ray, float distance, uint32_t layerMask) override
    {
        rays.push_back(ray);
        distances.push_back(distance);
        masks.push_back(layerMask);
        return (layerMask & hitLayers) != 0 ? hitObject : nullptr;
    }

    std::vector<Ray> rays;
    std::vector<float> distances;
    std::vector<uint32_t> masks;
    uint32_t hitLayers = 0;
    // Must be set before a hit is wanted, because a null here reads as a miss.
    Object* hitObject = nullptr;
};

// The invoker is a plain function pointer and cannot carry state, so the callback reaches its
// results and the device through these globals.
std::vector<size_t> g_ChunksAtCallback;
TestGfxDevice* g_FlareDevice = nullptr;

// Stores how many chunks had been drawn when the callback ran, which turns the order of drawing
// and callbacks into a number that a test can compare.
void RecordCallback(ListNode&)
{
    g_ChunksAtCallback.push_back(g_FlareDevice->GetDrawnChunks().size());
}

// A camera at the origin looking along +z with a flare layer's fade array, and a flare asset.
class FlareTest : public testing::Test
{
protected:
    FlareTest()
    {
        Vorla::GameObject& cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        m_Objects.push_back(&cameraObject);
        camera = static_cast<Camera*>(cameraObject.FindComponentOfExactClass(Camera::kClassID));
        GetRenderManager().SetCurrentCameraID(camera->GetInstanceID());
        // Gives the camera its fade array, which Fade dereferences without a check.
        FlareManager::Get().AddCamera(*camera);
        flare = static_cast<Flare*>(CreateObjectByClassID(Flare::kClassID, 0, kMemBaseObject));
        flare->Reset();
    }

    ~FlareTest() override
    {
        for (int32_t handle : m_Handles)
        {
            FlareManager::Get().DeleteFlare(handle);
        }
        FlareManager::Get().RemoveCamera(*camera);
        GetRenderManager().SetCurrentCameraID(0);
        // A raycast installed by a test is a local of the test body and is already gone at this
        // point, so the slot must not keep pointing at it.
        SetIPhysXRaycast(nullptr);
        // Objects are destroyed in the reverse order of their creation.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        {
            DestroyObjectChecked(*it, true);
        }
        DeleteObjectNow(flare);
    }

    // The asset ID is 0, which is enough for fades; a test that wants the flare drawn updates the
    // record with a real ID. The default ignore mask 6 covers layers 1 and 2.
    int32_t AddRecord(const Vector3f& position, float fadeSpeed, bool directional = false, uint32_t ignore = 6)
    {
        const int32_t handle = FlareManager::Get().AddFlare();
        m_Handles.push_back(handle);
        FlareManager::Get().UpdateFlare(handle, 0, position, directional, ColorRGBAf(1, 1, 1, 1), 1u, ignore, 1.0f,
                                        fadeSpeed);
        return handle;
    }

    // The handle doubles as the index into the camera's fade array.
    float Fade(int32_t handle) const { return (*FlareManager::Get().GetFades(*camera))[size_t(handle)]; }

    std::vector<FlareVertex> Quads(const Vector3f& p, const FlareRecord& record, float brightness)
    {
        // Sized up front, because the writer gets only a pointer and cannot check the length.
        std::vector<FlareVertex> vertices(flare->GetElements().size() * 4);
        flare->WriteElementVertices(reinterpret_cast<uint8_t*>(vertices.data()), p, record, brightness);
        return vertices;
    }

    // As a member it outlives the destructor's body, so a device is still current while the
    // objects are destroyed.
    ScopedCurrentTestDevice device;
    Camera* camera = nullptr;
    Flare* flare = nullptr;

private:
    std::vector<Vorla::GameObject*> m_Objects;
    std::vector<int32_t> m_Handles;
};

TEST_F(FlareTest, AVisibleFlareFadesInByItsStepAndOutByHalfOfIt)
{
    // Outside play mode the step is the fade speed itself.
    const int32_t handle = AddRecord(Vector3f(0.0f, 0.0f, 10.0f), 0.3f);
    // The fade grows by 0.3 per update and stops at 1: the fourth step would reach 1.2.
    for (const float expected : {0.3f, 0.6f, 0.9f, 1.0f, 1.0f})
    {
        FlareManager::Get().Update();
        EXPECT_NEAR(Fade(handle), expected, 1e-6f);
    }
    // Moved out of the view it is hidden and fades out at half the step.
    FlareManager::Get().UpdateFlare(handle, 0, Vector3f(100.0f, 0.0f, 10.0f), false, ColorRGBAf(1, 1, 1, 1), 1u, 6u,
                                    1.0f, 0.3f);
    // Half the step is 0.15, so the fade goes from 1.0 to 0.85, 0.7 and 0.55.
    for (const float expected : {0.85f, 0.7f, 0.55f})
    {
        FlareManager::Get().Update();
        EXPECT_NEAR(Fade(handle), expected, 1e-5f);
    }
}

TEST_F(FlareTest, TheViewportEdgesHideAndOnlyNonIgnoredCollidersOcclude)
{
    // An orthographic view 8 units square, so that the edges fall on exact coordinates.
    camera->SetOrthographic(true);
    // The size is half the view's height, so x runs from -4 to 4 and u is (x + 4) / 8. The flares
    // at -4 and 4 land exactly on 0 and 1.
    camera->SetOrthographicSize(4.0f);
    camera->SetAspect(1.0f);
    const Vector3f left(-4.0f, 0.0f, 10.0f);
    const Vector3f right(4.0f, 0.0f, 10.0f);
    // A speed of 1 completes the fade in a single update, so each fade reads as a plain yes or no.
    const int32_t atLeft = AddRecord(left, 1.0f);
    const int32_t atRight = AddRecord(right, 1.0f);
    const int32_t inside = AddRecord(Vector3f(0.0f, 0.0f, 10.0f), 1.0f);
    FlareManager::Get().Update();
    EXPECT_EQ(Fade(atLeft), 0.0f) << "u = 0 is outside";
    EXPECT_EQ(Fade(atRight), 0.0f) << "u = 1 is outside";
    EXPECT_EQ(Fade(inside), 1.0f) << "without the physics slot every flare in the viewport is visible";

    RecordingRaycast raycast;
    // Any object that is not null will do as the collider.
    raycast.hitObject = camera;
    raycast.hitLayers = 6u; // colliders only on the ignored layers
    SetIPhysXRaycast(&raycast);
    // For a directional record the vector is a direction. Pointing along -z, it puts the flare in
    // front of a camera that looks along +z.
    const int32_t directional = AddRecord(Vector3f(0.0f, 0.0f, -1.0f), 1.0f, true);
    FlareManager::Get().Update();
    EXPECT_EQ(Fade(inside), 1.0f) << "ignored layers never hide a flare";
    EXPECT_EQ(Fade(directional), 1.0f);
    ASSERT_EQ(raycast.rays.size(), 2u) << "only the flares inside the viewport cast a ray";
    EXPECT_EQ(raycast.distances[0], 10.0f) << "a point flare's ray stops at the flare";
    EXPECT_EQ(raycast.distances[1], 10000.0f) << "a directional flare's ray is 10000 long";
    EXPECT_EQ(raycast.rays[1].direction, Vector3f(0.0f, 0.0f, 1.0f)) << "against the direction";
    // The ray tests every layer except those the record ignores.
    EXPECT_EQ(raycast.masks[0], ~6u);

    raycast.hitLayers = 1u;
    FlareManager::Get().Update();
    // One update takes off half of the step of 1.0.
    EXPECT_EQ(Fade(inside), 0.5f) << "a collider on another layer hides it";
}

TEST_F(FlareTest, ElementsSitAlongTheLineThroughTheCentre)
{
    std::vector<FlareElement>& elements = flare->GetElements();
    ASSERT_EQ(elements.size(), 1u) << "a reset flare has exactly one element";
    // The first element keeps the position it got from Reset, which the check below shows to be 0.
    elements.resize(3);
    elements[1].m_Position = 1.0f;
    elements[2].m_Position = 2.0f;
    for (FlareElement& element : elements)
    {
        element.m_Zoom = false;
    }
    flare->SetUseFog(false);
    FlareRecord record;
    record.color = ColorRGBAf(1, 1, 1, 1);
    const Vector3f p(2.0f, 1.0f, 10.0f);
    const std::vector<FlareVertex> v = Quads(p, record, 1.0f);
    // Vertices 0 and 2 are opposite corners of a quad, so their midpoint is its centre.
    const auto centre = [&](int element)
    {
        const FlareVertex& a = v[size_t(element) * 4];
        const FlareVertex& c = v[size_t(element) * 4 + 2];
        return Vector3f((a.x + c.x) / 2.0f, (a.y + c.y) / 2.0f, a.z);
    };
    EXPECT_EQ(centre(0), Vector3f(2.0f, 1.0f, 10.0f)) << "0 is on the light";
    EXPECT_EQ(centre(1), Vector3f(0.0f, 0.0f, 10.0f)) << "1 is the centre";
    // x and y are scaled by 1 - position while the depth stays the same: for position 2, x is 2 *
    // (1 - 2) = -2 and y is -1.
    EXPECT_EQ(centre(2), Vector3f(-2.0f, -1.0f, 10.0f)) << "2 is mirrored";
    // Size 0.5 at depth 10 without zoom: half-size 0.05.
    EXPECT_NEAR(v[2].x - v[0].x, 0.1f, 1e-6f);
}

TEST_F(FlareTest, AtlasLayoutsAndColourSteps)
{
    const struct
    {
        int32_t layout;
        uint32_t index;
        // The smallest u and v, followed by the largest. Layout 3 cuts the texture into a 2x2
        // grid, so image 3 is {0.5, 0.5, 1, 1}, and the unknown layout -3 falls back to the whole
        // texture.
        float cell[4];
    } cells[] = {
        {2, 0, {0.0f, 0.0f, 1.0f, 1.0f}},    {3, 0, {0.0f, 0.0f, 0.5f, 0.5f}},  {3, 3, {0.5f, 0.5f, 1.0f, 1.0f}},
        {0, 0, {0.0f, 0.0f, 1.0f, 0.5f}},    {0, 2, {0.5f, 0.5f, 1.0f, 0.75f}}, {1, 2, {0.0f, 0.75f, 0.5f, 1.0f}},
        {1, 4, {0.75f, 0.5f, 1.0f, 0.625f}}, {-3, 0, {0.0f, 0.0f, 1.0f, 1.0f}},
    };

    for (const auto& expected : cells)
    {
        SCOPED_TRACE(testing::Message() << "layout " << expected.layout << " image " << expected.index);
        float cell[4];
        Flare::GetAtlasCell(expected.layout, expected.index, 0.0f, 0.0f, cell);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(cell[i], expected.cell[i]) << i;
        }
    }

    // Without the light's colour and at brightness 0 an element is transparent black; with it, the
    // alpha keeps the light's while the fade darkens red, green and blue.
    flare->SetUseFog(false);
    FlareRecord record;
    record.color = ColorRGBAf(1.0f, 0.5f, 1.0f, 1.0f);
    flare->GetElements()[0].m_UseLightColor = false;
    EXPECT_EQ(Quads(Vector3f(0, 0, 10), record, 0.0f)[0].color, ColorRGBA32(0, 0, 0, 0));
    flare->GetElements()[0].m_UseLightColor = true;
    EXPECT_EQ(Quads(Vector3f(0, 0, 10), record, 0.0f)[0].color, ColorRGBA32(0, 0, 0, 255));
    // Green is 0.5 * 255 = 127.5, which rounds up to 128.
    EXPECT_EQ(Quads(Vector3f(0, 0, 10), record, 1.0f)[0].color, ColorRGBA32(255, 128, 255, 255));

    // Fog dims the brightness by exp(-(density * z)^2).
    flare->SetUseFog(true);
    Prismark::SetGlobalFogModeSource([] { return int32_t(3); });
    // At z = 10 this density gives (0.1 * 10)^2 = 1, so the brightness is dimmed to exp(-1), about
    // 0.37.
    Prismark::SetGlobalFogDensitySource([] { return 0.1f; });
    const ColorRGBA32 fogged = Quads(Vector3f(0, 0, 10), record, 1.0f)[0].color;
    // Both sources are global, so they are put back before the check and no later test sees the
    // fog.
    Prismark::SetGlobalFogModeSource(nullptr);
    Prismark::SetGlobalFogDensitySource(nullptr);
    EXPECT_EQ(fogged.r, uint8_t(Flare::BrightnessToGamma(std::exp(-1.0f)) * 255.0f + 0.5f));
}

TEST_F(FlareTest, TheCameraStepDrawsItsFlaresAndThenRunsTheOnRenderObjectCallbacks)
{
    Prismark::InitializeGlobals();
    // Kept so that the slot can be restored at the end, since this test needs a mapper of its own.
    GameManager* previousMapper = GetManagerBySlot(kScriptMapperSlot);
    auto* mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kScriptMapperSlot, mapper);
    auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
    shader->SetScript(EngineString("Shader \"Hidden/Internal-Flare\" { SubShader { Pass { } } }"));
    mapper->AddShader(shader->GetInstanceID(), EngineString("Hidden/Internal-Flare"));
    auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    ASSERT_TRUE(texture->InitTexture(4, 4, int32_t(TextureFormat::RGBA32), 0, 1, 0));
    flare->SetTexture(texture->GetInstanceID());
    // The material depends on the flare shader being found by name, so the mapper must be in its
    // slot and know the shader before this call.
    ASSERT_NE(FlareManager::Get().GetMaterial(), nullptr);

    // A second camera whose game object carries the flare layer.
    Vorla::GameObject& flareCamera =
        CreateGameObjectWithComponents("Flare camera", "Transform", "Camera", "FlareLayer", nullptr);
    auto* viewer = static_cast<Camera*>(flareCamera.FindComponentOfExactClass(Camera::kClassID));
    GetRenderManager().SetCurrentCameraID(viewer->GetInstanceID());
    ASSERT_NE(FlareManager::Get().GetFades(*viewer), nullptr) << "the enabled layer added its camera";
    const int32_t handle = AddRecord(Vector3f(0.0f, 0.0f, 10.0f), 1.0f);
    FlareManager::Get().UpdateFlare(handle, flare->GetInstanceID(), Vector3f(0.0f, 0.0f, 10.0f), false,
                                    ColorRGBAf(1, 1, 1, 1), 1u, 6u, 1.0f, 1.0f);

    g_FlareDevice = &device.Get();
    g_ChunksAtCallback.clear();
    SetRenderObjectInvoker(&RecordCallback);
    // The node is a local that gets linked into the render manager's list, so it has to be
    // unlinked before the test ends.
    ListNode node;
    GetRenderManager().AddOnRenderObject(node);
    device->ClearDrawnChunks();
    ASSERT_NE(GetCameraRenderServices().renderFlaresAndCallbacks, nullptr);
    GetCameraRenderServices().renderFlaresAndCallbacks(*viewer);
    ASSERT_EQ(g_ChunksAtCallback.size(), 1u);
    EXPECT_EQ(g_ChunksAtCallback[0], 1u) << "the flare was drawn before the callbacks ran";
    ASSERT_EQ(device->GetDrawnChunks().size(), 1u);
    EXPECT_EQ(device->GetDrawnChunks()[0].vertexCount, 4u) << "one element, one quad";

    // Without a flare layer the camera draws no flares but still runs the callbacks.
    device->ClearDrawnChunks();
    // The fixture gave this camera a fade array, but its game object has no FlareLayer component,
    // and the array alone does not make it draw flares.
    GetCameraRenderServices().renderFlaresAndCallbacks(*camera);
    EXPECT_TRUE(device->GetDrawnChunks().empty());
    // The count covers both cameras, so 2 means one callback for each.
    EXPECT_EQ(g_ChunksAtCallback.size(), 2u);

    node.Unlink();
    SetRenderObjectInvoker(nullptr);
    // The fixture's camera becomes current again before the viewer is destroyed, so the manager
    // does not keep the ID of a dead camera.
    GetRenderManager().SetCurrentCameraID(camera->GetInstanceID());
    DestroyObjectChecked(&flareCamera, true);
    // The flare material uses the shader deleted below, so it has to go first.
    DeleteObjectNow(FlareManager::Get().GetMaterial());
    SetManagerBySlot(kScriptMapperSlot, previousMapper);
    DestroyObjectChecked(mapper, true);
    DeleteObjectNow(shader);
    DeleteObjectNow(texture);
    Shader::CleanupPrismark();
}
} // namespace
