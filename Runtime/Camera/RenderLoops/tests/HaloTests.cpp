// Halos: the manager's records and handles, the strip of one halo, and what a camera's draw writes
// into the dynamic buffer (fade, culling mask, sizes without a disc), on the recording device.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Mirrors byte for byte what the halo strip writer puts in a vertex buffer, so raw bytes can be
// copied straight into it. Three floats of position, four bytes of colour and two floats of
// texture coordinate make 12 + 4 + 8 = 24 bytes.
struct HaloVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};

// Padding or a changed member would make the copy below read every vertex after the first at the
// wrong offset.
static_assert(sizeof(HaloVertex) == 24);

// The count is rounded down, so trailing bytes that do not fill a whole vertex are dropped. With
// 21 vertices to a halo, 504 bytes give 21 entries.
std::vector<HaloVertex> Vertices(const std::vector<uint8_t>& bytes)
{
    std::vector<HaloVertex> vertices(bytes.size() / sizeof(HaloVertex));
    std::memcpy(vertices.data(), bytes.data(), vertices.size() * sizeof(HaloVertex));
    return vertices;
}

// A scene with a halo manager, a camera at the origin looking along +z (so world z = d is view depth
// -d) and the halo shader under its name.
class HaloTest : public testing::Test
{
protected:
    HaloTest()
    {
        Prismark::InitializeGlobals();
        // Kept so that the destructor can put it back. The fixture's own mapper takes the slot,
        // and the halo shader is registered there.
        m_PreviousMapper = GetManagerBySlot(kScriptMapperSlot);
        m_Mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kScriptMapperSlot, m_Mapper);
        m_Manager = static_cast<HaloManager*>(CreateObjectByClassID(HaloManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kHaloManagerSlot, m_Manager);
        m_Manager->AfterLoad(kAfterLoadCreatedFromCode);
        Vorla::GameObject& cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        m_Objects.push_back(&cameraObject);
        camera = static_cast<Camera*>(cameraObject.FindComponentOfExactClass(Camera::kClassID));
        // Render takes no camera argument, so the camera to draw for is named through the render
        // manager.
        GetRenderManager().SetCurrentCameraID(camera->GetInstanceID());
        device->SetCallLogging(true);
    }

    ~HaloTest() override
    {
        // The ID is cleared before the camera it names is destroyed.
        GetRenderManager().SetCurrentCameraID(0);
        // Objects go in reverse order of creation, halos before the camera, while the manager is
        // still in its slot.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        {
            DestroyObjectChecked(*it, true);
        }
        // The material is looked up by ID and not through a kept pointer, so one that has already
        // been deleted is not deleted twice.
        if (Material* material = dynamic_cast<Material*>(FindLoadedObject(m_HaloMaterial)))
        {
            DeleteObjectNow(material);
        }
        // The slot is emptied first, so it does not point at a destroyed manager even for a
        // moment.
        SetManagerBySlot(kHaloManagerSlot, nullptr);
        DestroyObjectChecked(m_Manager, true);
        SetManagerBySlot(kScriptMapperSlot, m_PreviousMapper);
        DestroyObjectChecked(m_Mapper, true);
        if (m_Shader != nullptr)
        {
            DeleteObjectNow(m_Shader);
        }
        Shader::CleanupPrismark();
    }

    // Kept out of the constructor so that a test can first draw without the shader. The name given
    // to the mapper has to match the one the manager looks for.
    void AddHaloShader()
    {
        m_Shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        m_Shader->SetScript(EngineString("Shader \"Hidden/Internal-Halo\" { SubShader { Pass { } } }"));
        m_Mapper->AddShader(m_Shader->GetInstanceID(), EngineString("Hidden/Internal-Halo"));
    }

    // Builds an object with one halo of a fixed colour, which the fade test uses for its expected
    // bytes. UpdateHalo comes last, when layer, colour, size and position are all set. The fixture
    // owns the object.
    Halo& MakeHalo(const Vector3f& position, float size, int32_t layer = 0)
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents("Halo", "Transform", "Halo", nullptr);
        m_Objects.push_back(&object);
        object.SetLayer(layer);
        auto& halo = *static_cast<Halo*>(object.FindComponentOfExactClass(Halo::kClassID));
        halo.SetColor(ColorRGBA32(200, 100, 50, 255));
        halo.SetSize(size);
        static_cast<Transform*>(object.GetTransform())->SetPosition(position);
        halo.UpdateHalo();
        return halo;
    }

    // The vertices of the one chunk a draw wrote, or none when it drew nothing.
    std::vector<HaloVertex> Draw()
    {
        // Chunks from an earlier draw are dropped, so what is left afterwards comes from this call
        // alone.
        device->ClearDrawnChunks();
        const CullResults results;
        const ShaderKeywordState keywords;
        m_Manager->Render(results, keywords);
        if (Material* material = GetHaloMaterial())
        {
            // Remembered on each draw, because the destructor has to delete the material before
            // the shader.
            m_HaloMaterial = material->GetInstanceID();
        }
        if (device->GetDrawnChunks().empty())
        {
            return {};
        }
        // All halos of a draw share one strip in one chunk. EXPECT is used because ASSERT does not
        // compile in a function that returns a value.
        EXPECT_EQ(device->GetDrawnChunks().size(), 1u);
        EXPECT_EQ(device->GetDrawnChunks().back().topology, int32_t(kPrimitiveTriangleStrip));
        return Vertices(device->GetDrawnChunks().back().vertices);
    }

    // Declared first, so it exists before the constructor body creates objects and is destroyed
    // after the destructor body has deleted them.
    ScopedCurrentTestDevice device;
    Camera* camera = nullptr;
    HaloManager* m_Manager = nullptr;

private:
    GameManager* m_PreviousMapper = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    Shader* m_Shader = nullptr;
    InstanceID m_HaloMaterial = 0;
    std::vector<Vorla::GameObject*> m_Objects;
};

TEST_F(HaloTest, RecordsKeepTheirOrderAndHandlesCountOnFromTheLast)
{
    // The handles are 1, 2 and 3. Removing 2 leaves 1 and 3 in order, and the next handle is 4:
    // the gap is not filled, since a new handle is the last record's plus one.
    const int32_t a = m_Manager->AddHalo();
    const int32_t b = m_Manager->AddHalo();
    const int32_t c = m_Manager->AddHalo();
    EXPECT_EQ(a, 1);
    m_Manager->RemoveHalo(b);
    ASSERT_EQ(m_Manager->GetRecords().size(), 2u);
    EXPECT_EQ(m_Manager->GetRecords()[0].handle, a);
    EXPECT_EQ(m_Manager->GetRecords()[1].handle, c);
    EXPECT_EQ(m_Manager->AddHalo(), c + 1);
    m_Manager->RemoveHalo(a);
    m_Manager->RemoveHalo(c);
    m_Manager->RemoveHalo(c + 1);
    EXPECT_EQ(m_Manager->AddHalo(), 1) << "an empty manager starts again at 1";
    m_Manager->RemoveHalo(1);

    // A halo component keeps its record while enabled and follows its transform.
    Halo& halo = MakeHalo(Vector3f(1.0f, 2.0f, 3.0f), 4.0f, 5);
    ASSERT_EQ(m_Manager->GetRecords().size(), 1u);
    const HaloManager::Record& record = m_Manager->GetRecords()[0];
    EXPECT_EQ(record.handle, halo.GetHandle());
    // The record holds the layer as a mask bit, here 1 << 5 = 32, ready to be tested against a
    // camera's culling mask.
    EXPECT_EQ(record.layerMask, 1u << 5);
    EXPECT_EQ(record.size, 4.0f);
    static_cast<Transform*>(halo.GetGameObjectPtr()->GetTransform())->SetPosition(Vector3f(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(m_Manager->GetRecords()[0].position, Vector3f(7.0f, 8.0f, 9.0f)) << "moved by the transform message";
    // Disabling removes the record and sets the handle to 0, so 0 stands for having no record;
    // real handles start at 1.
    halo.SetEnabled(false);
    EXPECT_TRUE(m_Manager->GetRecords().empty());
    EXPECT_EQ(halo.GetHandle(), 0);
    // The fixture has already made this call once, and a repeat must not add a second entry to the
    // render queue.
    m_Manager->AfterLoad(kAfterLoadCreatedFromCode);
    EXPECT_EQ(GetRenderManager().GetRenderables().count(HaloManager::kRenderQueue), 1u) << "registered once";
}

TEST_F(HaloTest, AStripIsAFanAroundTheCentreWithJoiningEnds)
{
    std::vector<uint8_t> bytes(HaloManager::kVerticesPerHalo * 24);
    WriteHaloStrip(bytes.data(), Vector3f(1.0f, 2.0f, -9.0f), 3.0f, ColorRGBA32(1, 2, 3, 4));
    const std::vector<HaloVertex> v = Vertices(bytes);

    // The corners and edge middles of a square around (1, 2) with half side 3, so x runs from -2
    // to 4 and y from -1 to 5. They start at the left middle and pass through the bottom left. The
    // texture coordinate is the place within the square: x = 1 gives (1 + 2) / 6 = 0.5.
    const struct
    {
        float x, y, u, v;
    } rim[8] = {{-2, 2, 0, 0.5f}, {-2, -1, 0, 0}, {1, -1, 0.5f, 0}, {4, -1, 1, 0},
                {4, 2, 1, 0.5f},  {4, 5, 1, 1},   {1, 5, 0.5f, 1},  {-2, 5, 0, 1}};

    // C, C, P0, C, P1, ..., C, P7, C, P0, C, C
    for (size_t i = 0; i < v.size(); ++i)
    {
        SCOPED_TRACE(i);
        // The centre sits at each odd index and is doubled at both ends. When another halo follows
        // in the same strip, the repeated centres turn the joining triangles into ones without
        // area.
        const bool centre = i == 0 || i % 2 == 1 || i == v.size() - 1;
        EXPECT_EQ(v[i].color, ColorRGBA32(1, 2, 3, 4));
        if (centre)
        {
            EXPECT_FLOAT_EQ(v[i].x, 1.0f);
            EXPECT_FLOAT_EQ(v[i].y, 2.0f);
            // The centre is lifted towards the viewer by about a third of the size, -9 + 0.999 =
            // -8.001, while the rim stays at the halo's own depth.
            EXPECT_FLOAT_EQ(v[i].z, -9.0f + 3.0f * 0.333f);
            EXPECT_FLOAT_EQ(v[i].u, 0.5f);
            EXPECT_FLOAT_EQ(v[i].v, 0.5f);
            continue;
        }
        // Even indices from 2 to 16 give P0 to P7, and index 18 gives 8 % 8 = 0, which is P0
        // again.
        const auto& p = rim[(i / 2 - 1) % 8];
        EXPECT_FLOAT_EQ(v[i].x, p.x);
        EXPECT_FLOAT_EQ(v[i].y, p.y);
        EXPECT_FLOAT_EQ(v[i].z, -9.0f);
        EXPECT_FLOAT_EQ(v[i].u, p.u);
        EXPECT_FLOAT_EQ(v[i].v, p.v);
    }
    EXPECT_FLOAT_EQ(v[18].x, -2.0f) << "the fan closes on P0";
}

TEST_F(HaloTest, ACameraDrawsTheHalosInFrontOfItFadedOverTheirNearestRadius)
{
    MakeHalo(Vector3f(0.0f, 0.0f, 4.0f), 2.0f);     // z = -2r: full colour
    MakeHalo(Vector3f(0.0f, 0.0f, 2.0f), 2.0f);     // z = -r: 1/256 of it
    MakeHalo(Vector3f(0.0f, 0.0f, 1.0f), 2.0f);     // nearer than r: not drawn
    MakeHalo(Vector3f(0.0f, 0.0f, 30.0f), 2.0f, 7); // off the camera's mask
    MakeHalo(Vector3f(0.0f, 0.0f, 30.0f), 0.0f);    // no disc
    MakeHalo(Vector3f(0.0f, 0.0f, 30.0f), std::numeric_limits<float>::quiet_NaN());
    MakeHalo(Vector3f(0.0f, 0.0f, 3.0f), 2.0f); // halfway: t = 128

    EXPECT_TRUE(Draw().empty()) << "without the halo shader nothing is drawn";
    AddHaloShader();
    camera->SetCullingMask(~(1u << 7));
    const std::vector<HaloVertex> v = Draw();
    // The halos at 4, 2 and 3 remain, in the order they were made, so their strips start at
    // vertices 0, 21 and 42. The one exactly at its radius still takes up vertices although it
    // adds no colour.
    ASSERT_EQ(v.size(), 3u * HaloManager::kVerticesPerHalo);
    EXPECT_EQ(v[0].color, ColorRGBA32(200, 100, 50, 255));
    // Vertex 2 is a rim point, so it shows the plain view depth; vertex 0 is the lifted centre.
    EXPECT_FLOAT_EQ(v[2].z, -4.0f);
    EXPECT_EQ(v[21].color, ColorRGBA32(0, 0, 0, 0)) << "(byte x 1) >> 8";
    // Halfway between r and 2r the factor is 129 / 256: 200 * 129 = 25800, and shifted right by 8
    // that is 100. Alpha fades the same way, from 255 to 128.
    EXPECT_EQ(v[42].color, ColorRGBA32(100, 50, 25, 128)) << "(byte x 129) >> 8";

    camera->SetCullingMask(~0u);
    EXPECT_EQ(Draw().size(), 4u * HaloManager::kVerticesPerHalo) << "the masked halo comes back";

    // When the device cannot give a dynamic chunk, the manager has to skip the draw and not write
    // vertices.
    device->SetDynamicChunksFail(true);
    EXPECT_TRUE(Draw().empty());
    device->SetDynamicChunksFail(false);

    CullResults replaced;
    // The halo material's own shader serves as the replacement, since it is at hand after the
    // draws above. Render is called directly because Draw passes results without a replacement.
    replaced.replacementShader = GetHaloMaterial()->GetShader();
    device->ClearDrawnChunks();
    m_Manager->Render(replaced, ShaderKeywordState());
    EXPECT_TRUE(device->GetDrawnChunks().empty()) << "no halos in a replacement pass";
}
} // namespace
