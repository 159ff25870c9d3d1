// The tree renderer on the OpenGL ES 3 device over Mesa's headless context: the billboard tree
// shader builds; from a level camera a mesh tree at 20 m shows its bark and leaves colours while a
// tree at 200 m is drawn as a billboard cut from the imposter picture, inside its quad's projected
// bounds; and the terrain sample's 180 trees seen from the sample camera show where they project.
// The mesh trees reach the camera's culling through a test terrain manager. Set
// VORLA_TERRAIN_PATCH_CAPTURE to a folder to keep the frames as PPM images.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardLighting.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Modules/ITerrainManager.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/Trees/TreeBinaryTree.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"
#include "Runtime/Terrain/tests/DetailTestReports.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/TerrainSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Side in pixels of the context, the window rectangle, the read-back and the saved image. These
// must agree, since the pixel loops index with y * side + x.
constexpr int kTreeFrameSide = 64;

// Each pair is a file name and the shader name its text must declare. The name is also the key
// under which the mapper finds the shader.
const char* const kTreeShaderFiles[][2] = {
    {"TerrainEngine-BillboardTree.shader", "Hidden/TerrainEngine/BillboardTree"},
    {"Unlit-Color.shader", "Unlit/Color"},
};

std::string TreeShaderText(const char* file)
{
    // A file that cannot be opened gives an empty string here, not an error.
    std::ifstream in(std::string(VORLA_SHADER_DATA_DIR) + "/" + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void KeepTreeImage(const char* name, const std::vector<ColorRGBA32>& pixels)
{
    const char* folder = std::getenv("VORLA_TERRAIN_PATCH_CAPTURE");
    // Without the variable the tests write no files. The folder must already exist, because
    // opening the stream does not create it.
    if (folder == nullptr)
    {
        return;
    }
    std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << kTreeFrameSide << " " << kTreeFrameSide << "\n255\n";
    // The read-back starts at the bottom row while PPM starts at the top, so rows are written from
    // 63 down to 0. The first pixel written is index 63 * 64 = 4032.
    for (int y = kTreeFrameSide - 1; y >= 0; --y)
    {
        for (int x = 0; x < kTreeFrameSide; ++x)
        {
            const ColorRGBA32& p = pixels[size_t(y * kTreeFrameSide + x)];
            // PPM has three channels, so alpha is dropped.
            out.put(char(p.r)).put(char(p.g)).put(char(p.b));
        }
    }
}

bool Near(const ColorRGBA32& p, int r, int g, int b, int tolerance = 3)
{
    // Compares channel by channel and ignores alpha. With the default tolerance (50, 104, 153)
    // matches (51, 102, 153), while (55, 102, 153) does not, as red is 4 off.
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

// Draws the trees in the terrain pass and hands the tree renderer's culling nodes to the camera's
// culling input, as the terrain manager does.
class TreeTestTerrains final : public ITerrainManager
{
public:
    // These distances have to suit the scenes below: a tree about 20 away must come out as a mesh
    // and one about 200 away as a billboard. The second test's limit of 55 is the 50 and 5 passed
    // here added together.
    void CullAllTerrains(uint32_t) override { renderer->Render(*camera, {}, 0, 0, 5000.0f, 50.0f, 5.0f); }

    void CollectTreeCullingNodes(SceneNodeArray& nodes, dynamic_array<AABB>& bounds) override
    {
        renderer->CollectTreeRenderers(nodes, bounds);
    }

    // Both pointers are borrowed and used without a null check, so they must be set before this
    // object is registered as the terrain manager.
    TreeRenderer* renderer = nullptr;
    Camera* camera = nullptr;
};

// Renders real frames into a 64 by 64 context and reads them back. A test calls LoadShaders, fills
// a tree database, creates m_Renderer, aims the camera, then calls RenderFrame and ReadBack in
// that order.
class TreeRendererMesaTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GlesTestContext>(kTreeFrameSide, kTreeFrameSide);
        // Skipping here leaves m_Device null, which is how TearDown knows that nothing else was
        // set up.
        if (m_Context->Get() == nullptr)
        {
            GTEST_SKIP() << "no headless GL context";
        }
        // The device talks to the context that is current on this thread, so this must come before
        // it is constructed.
        ASSERT_TRUE(MakeGLESContextCurrent());
        // The returned text is dropped on purpose: reports made while the device starts do not
        // count against the test.
        CaptureReports([&] { m_Device = std::make_unique<GfxDeviceGLES30>(); });
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(m_Device.get());
        SetRealGfxDevice(m_Device.get());
        m_Device->InvalidateState();
        // Has to be registered before LoadShaders, which compiles GLSL programs.
        RegisterGlslProgramCreatorGLES();
        Prismark::InitializeGlobals();
        CreateJobQueue(0);
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kTreeFrameSide), float(kTreeFrameSide)));
        m_PreviousMapper = GetManagerBySlot(kScriptMapperSlot);
        // Kept out of m_Objects because it must outlive its time in the manager slot; TearDown
        // deletes it separately.
        m_Mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kScriptMapperSlot, m_Mapper);

        m_CameraObject = &CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        m_Camera = dynamic_cast<Camera*>(m_CameraObject->FindComponentOfExactClass(Camera::kClassID));
        m_Camera->SetRenderingPath(1);
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        // As bytes this is 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153, the colour the
        // tests treat as empty background.
        m_Camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
        m_Camera->SetFieldOfView(60.0f);
        m_Camera->SetNear(0.3f);
        m_Camera->SetFar(1000.0f);
    }

    void TearDown() override
    {
        if (m_Device == nullptr)
        {
            return;
        }
        SetITerrainManager(nullptr);
        m_Camera->GetIntermediateRenderers().Clear(0);
        // The renderer was built on a reference to the tree database, so it goes first. In the
        // sample test that database belongs to the terrain data in m_Objects, which is deleted
        // further down.
        m_Renderer.reset();
        m_Trees.reset();
        DestroyGameObject(*m_CameraObject);
        for (Object* object : m_Objects)
        {
            DeleteObjectNow(object);
        }
        // The slot gets its old mapper back before the test's mapper is deleted.
        SetManagerBySlot(kScriptMapperSlot, m_PreviousMapper);
        DeleteObjectNow(m_Mapper);
        Shader::CleanupPrismark();
        DestroyJobQueue();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
        // Default bindings for each shader type release the device's hold on programs whose
        // shaders were deleted above.
        ShaderStageBinding none[kShaderTypeCount];
        m_Device->SetShadersThreadable(none);
        // The global pointers are moved away before the device is destroyed, so neither is left
        // dangling. m_Context is still alive at this point, which the device needs to free its GL
        // objects.
        SetGfxDevice(m_Previous);
        SetRealGfxDevice(nullptr);
        m_Device.reset();
    }

    std::string LoadShaders()
    {
        // Collects the reports of both shaders into one string, which callers expect to be empty.
        // Call it before TreePrototype, whose materials look up "Unlit/Color" in the mapper.
        std::string log;
        for (const auto& file : kTreeShaderFiles)
        {
            auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
            m_Objects.push_back(shader);
            log += CaptureReports([&] { shader->SetScript(EngineString(TreeShaderText(file[0]).c_str())); });
            // The name comes from the parsed text, so this catches a table entry paired with the
            // wrong file.
            EXPECT_STREQ(shader->GetName(), file[1]);
            EXPECT_TRUE(shader->IsSupported()) << file[0];
            m_Mapper->AddShader(shader->GetInstanceID(), EngineString(file[1]));
        }
        return log;
    }

    // The prototype owns it.
    PPtr<Material> ColourMaterial(const ColorRGBAf& colour)
    {
        // LoadShaders must have added "Unlit/Color" to the mapper by now.
        Material* material = Material::CreateWithShader(m_Mapper->FindShaderByName("Unlit/Color"), HideFlags(61));
        material->SetColor(FastPropertyName("_Color"), colour);
        return PPtr<Material>(material->GetInstanceID());
    }

    // A square trunk two high under a four-sided crown up to five, as two submeshes.
    Mesh* TreeMesh()
    {
        auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
        // Placed at the front so that it is deleted before the shaders and any terrain data.
        m_Objects.insert(m_Objects.begin(), mesh);
        mesh->Reset();
        mesh->AfterLoad(kAfterLoadCreatedFromCode);
        // Half the trunk's width, so the trunk is 0.6 wide.
        const float t = 0.3f;
        // Vertices 0 to 3 are the foot of the trunk and 4 to 7 its top; 8 is the crown's lower
        // point, 9 to 12 the ring at height 3 and 13 the tip. The lower point lies at 1.5, inside
        // the trunk, so no gap opens between the parts.
        const Vector3f positions[14] = {
            {-t, 0, -t}, {t, 0, -t},   {t, 0, t},    {-t, 0, t},   {-t, 2, -t},   {t, 2, -t},    {t, 2, t},
            {-t, 2, t},  {0, 1.5f, 0}, {1.5f, 3, 0}, {0, 3, 1.5f}, {-1.5f, 3, 0}, {0, 3, -1.5f}, {0, 5, 0},
        };
        // Four sides of two triangles each, 24 indices; the ends stay open.
        const uint16_t trunk[] = {0, 4, 5, 0, 5, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3, 3, 7, 4, 3, 4, 0};
        // Four triangles join the lower point 8 to the ring and four join the ring to the tip 13.
        const uint16_t crown[] = {8,  9,  12, 8,  10, 9,  8,  11, 10, 8,  12, 11,
                                  13, 12, 9,  13, 9,  10, 13, 10, 11, 13, 11, 12};
        mesh->SetVertices(positions, 14);
        // Both submeshes must exist before SetTriangles fills index 1. Bark is submesh 0 and
        // leaves submesh 1, the order in which TreePrototype adds its materials.
        mesh->SetSubMeshCount(2, false);
        mesh->SetTriangles(trunk, uint32_t(std::size(trunk)), 0, kMeshTopologyTriangles);
        mesh->SetTriangles(crown, uint32_t(std::size(crown)), 1, kMeshTopologyTriangles);
        // TreePrototype copies these bounds, which run from (-1.5, 0, -1.5) to (1.5, 5, 1.5).
        mesh->RecalculateBounds();
        return mesh;
    }

    // A mesh tree of the two-part mesh, bark brown and leaves green, drawn and pictured unlit.
    TreeDatabase::Prototype TreePrototype()
    {
        Mesh* mesh = TreeMesh();
        TreeDatabase::Prototype prototype;
        prototype.kind = TreeDatabase::Prototype::kMeshTree;
        prototype.mesh = mesh->GetInstanceID();
        // The order of the colours has to follow the submeshes: bark for 0, leaves for 1. The mesh
        // and the billboard picture get separate materials of the same colour.
        for (const ColorRGBAf& colour : {kBark, kLeaves})
        {
            prototype.materialCopies.push_back(ColourMaterial(colour));
            prototype.billboardMaterials.push_back(ColourMaterial(colour));
        }
        prototype.bounds = mesh->GetLocalAABB();
        // These repeat the mesh's measurements by hand: the tip at 5, and a crown from -1.5 to
        // 1.5, so 3 wide and an aspect of 0.6. Change them together with TreeMesh.
        prototype.height = 5.0f;
        prototype.top = 5.0f;
        prototype.width = 3.0f;
        prototype.aspect = prototype.width / prototype.height;
        return prototype;
    }

    // One frame of the camera with the tree renderer's nodes in its culling.
    void RenderFrame()
    {
        TreeTestTerrains terrains;
        CullResults results;
        terrains.renderer = m_Renderer.get();
        terrains.camera = m_Camera;
        // `terrains` lives on this stack frame, so it is registered just for the frame and removed
        // again below before the function returns.
        SetITerrainManager(&terrains);
        const std::string log = CaptureReports(
            [&]
            {
                GetRenderManager().SetCurrentCameraID(m_Camera->GetInstanceID());
                // Culling fills `results` for Render, and it is also where the trees are sorted
                // into meshes and billboards. The lists the tests read from m_Renderer are
                // therefore valid only after this call.
                m_Camera->Cull(results, 0);
                m_Device->BeginFrame();
                m_Camera->Render(results, GetGlobalKeywordState(), kRenderFlagExplicit);
                m_Device->EndFrame();
            });
        SetITerrainManager(nullptr);
        // Shader notes are filtered out; any other report during the frame fails the test.
        EXPECT_EQ(WithoutShaderNotes(log), "");
        // Each mesh tree must have arrived in the camera's culling as one node, neither lost nor
        // doubled.
        EXPECT_EQ(results.terrainCount, m_Renderer->GetMeshTrees().size());
    }

    // On screen bark is about (153, 77, 26) and leaves (26, 204, 51), since 0.3 * 255 = 76.5 and
    // 0.1 * 255 = 25.5. The tolerance in Near absorbs the rounding.
    static inline const ColorRGBAf kBark{0.6f, 0.3f, 0.1f, 1.0f};
    static inline const ColorRGBAf kLeaves{0.1f, 0.8f, 0.2f, 1.0f};

    std::vector<ColorRGBA32> ReadBack()
    {
        std::vector<ColorRGBA32> pixels(size_t(kTreeFrameSide) * size_t(kTreeFrameSide));
        GfxReadbackImage image;
        image.pixels = reinterpret_cast<uint8_t*>(pixels.data());
        image.width = kTreeFrameSide;
        image.height = kTreeFrameSide;
        // Rows are packed without padding at four bytes per pixel, 256 bytes each, to match the
        // vector's layout.
        image.rowBytes = kTreeFrameSide * 4;
        EXPECT_TRUE(m_Device->ReadbackImage(0, 0, kTreeFrameSide, kTreeFrameSide, image));
        return pixels;
    }

    // The screen rectangle of a world box, widened by a pixel.
    Rectf ScreenBounds(const Vector3f& min, const Vector3f& max) const
    {
        // Starting values far outside any screen position, so the first corner replaces all four.
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        for (int corner = 0; corner < 8; ++corner)
        {
            // Each bit of the counter picks min or max on one axis: corner 5, binary 101, is
            // max.x, min.y, max.z.
            const Vector3f world((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y,
                                 (corner & 4) ? max.z : min.z);
            // Holds for points in front of the camera; callers must keep boxes behind it away.
            const Vector3f screen = m_Camera->WorldToScreenPoint(world);
            left = std::min(left, screen.x);
            right = std::max(right, screen.x);
            bottom = std::min(bottom, screen.y);
            top = std::max(top, screen.y);
        }
        // The extra pixel on each side allows for edge rounding: 10 to 20 becomes a start of 9 and
        // a width of 12, so 9 to 21.
        return Rectf(left - 1.0f, bottom - 1.0f, right - left + 2.0f, top - bottom + 2.0f);
    }

    // Declared before the device and so destroyed after it.
    std::unique_ptr<GlesTestContext> m_Context;
    std::unique_ptr<GfxDeviceGLES> m_Device;
    GfxDevice* m_Previous = nullptr;
    GameManager* m_PreviousMapper = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    Vorla::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<Object*> m_Objects;
    // Used by the first test; the sample test takes the database inside its terrain data and
    // leaves this null.
    std::unique_ptr<TreeDatabase> m_Trees;
    std::unique_ptr<TreeRenderer> m_Renderer;
};
} // namespace

TEST_F(TreeRendererMesaTest, AMeshTreeNearAndABillboardTreeFarShowWhereTheyProject)
{
    EXPECT_EQ(LoadShaders(), "");
    m_Trees = std::make_unique<TreeDatabase>(nullptr);
    m_Trees->m_Prototypes.push_back(TreePrototype());
    // Without terrain data the terrain size is 1: positions are world positions.
    const auto place = [&](const Vector3f& position, float scale)
    {
        TreeInstance tree;
        tree.position = position;
        tree.widthScale = tree.heightScale = scale;
        tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        m_Trees->m_Instances.push_back(tree);
    };
    // Seen along +x, z / x is -0.15 for this tree and 0.15 for the far one, so they land on
    // opposite sides of the picture and their rectangles do not overlap.
    const Vector3f nearRoot(20.0f, 0.0f, -3.0f);
    const Vector3f farRoot(200.0f, 0.0f, 30.0f);
    place(nearRoot, 1.0f);
    // At 200 units a 60 degree view is about 231 units high over 64 pixels, so a tree 5 high would
    // cover little more than one pixel. Scaled by 8 it is 40 high, about 11 pixels.
    place(farRoot, 8.0f);
    EXPECT_EQ(WithoutShaderNotes(
                  CaptureReports([&] { m_Renderer = std::make_unique<TreeRenderer>(*m_Trees, Vector3f(0, 0, 0)); })),
              "");

    // At head height looking along +x.
    auto* transform = static_cast<Transform*>(m_CameraObject->GetTransform());
    transform->SetLocalPosition(Vector3f(0.0f, 2.5f, 0.0f));
    transform->SetLocalRotation(EulerToQuaternion(Vector3f(0.0f, 0.5f * std::numbers::pi_v<float>, 0.0f)));

    RenderFrame();
    // The lists hold instance indices in the order of the place calls: 0 is the near tree, 1 the
    // far one.
    EXPECT_EQ(m_Renderer->GetMeshTrees(), (std::vector<int64_t>{0}));
    EXPECT_EQ(m_Renderer->GetSingleBillboards(), (std::vector<int64_t>{1}));

    const std::vector<ColorRGBA32> pixels = ReadBack();
    KeepTreeImage("trees", pixels);
    const Rectf nearRect = ScreenBounds(nearRoot + Vector3f(-1.5f, 0.0f, -1.5f), nearRoot + Vector3f(1.5f, 5.0f, 1.5f));
    // Eight times the mesh gives a half width of 12 and a height of 40; the box adds 4 units below
    // and above.
    const Rectf farRect =
        ScreenBounds(farRoot + Vector3f(-12.0f, -4.0f, -12.0f), farRoot + Vector3f(12.0f, 44.0f, 12.0f));
    int barkPixels = 0;
    int leafPixels = 0;
    int farPixels = 0;
    for (int y = 0; y < kTreeFrameSide; ++y)
    {
        for (int x = 0; x < kTreeFrameSide; ++x)
        {
            const ColorRGBA32& p = pixels[size_t(y * kTreeFrameSide + x)];
            if (Near(p, 51, 102, 153))
            {
                continue;
            }
            // Tests the pixel's centre, not its corner.
            const Vector2f at(float(x) + 0.5f, float(y) + 0.5f);
            const bool inNear = nearRect.Contains(at.x, at.y);
            const bool inFar = farRect.Contains(at.x, at.y);
            // Anything that differs from the background must belong to a tree, so a tree drawn in
            // the wrong place fails here.
            EXPECT_TRUE(inNear || inFar) << x << ", " << y;
            // The near tree has to show its exact unlit colours, while pixels of the far billboard
            // count whatever their colour.
            barkPixels += inNear && Near(p, 153, 77, 26) ? 1 : 0;
            leafPixels += inNear && Near(p, 26, 204, 51) ? 1 : 0;
            farPixels += inFar ? 1 : 0;
        }
    }
    EXPECT_GT(barkPixels, 3) << "the trunk shows";
    EXPECT_GT(leafPixels, 10) << "the crown shows";
    EXPECT_GT(farPixels, 3) << "the far tree shows as a billboard";
}

TEST_F(TreeRendererMesaTest, TheTerrainSampleTreesShowAsMeshesNearAndBillboardsFar)
{
    EXPECT_EQ(LoadShaders(), "");
    TerrainData* data = MakeTerrainData(TerrainSampleRecipe());
    ASSERT_NE(data, nullptr);
    // Handed to m_Objects at once, so a failed assertion below still gets it deleted.
    m_Objects.push_back(data);
    TreeDatabase& trees = data->GetTreeDatabase();
    ASSERT_EQ(trees.m_Instances.size(), size_t(TerrainSampleLayout::kNearTrees + TerrainSampleLayout::kFarTrees));
    // The sample's instances stay where they are; the prototypes give way to the test's own, whose
    // colours the pixel checks know.
    trees.m_Prototypes.clear();
    trees.m_Prototypes.push_back(TreePrototype());
    EXPECT_EQ(WithoutShaderNotes(
                  CaptureReports([&] { m_Renderer = std::make_unique<TreeRenderer>(trees, Vector3f(0, 0, 0)); })),
              "");

    auto* transform = static_cast<Transform*>(m_CameraObject->GetTransform());
    transform->SetLocalPosition(TerrainSampleLayout::kCameraPosition);
    // The pitch is given in degrees and the rotation takes radians, hence the factor pi / 180.
    transform->SetLocalRotation(EulerToQuaternion(
        Vector3f(TerrainSampleLayout::kCameraPitch * std::numbers::pi_v<float> / 180.0f, 0.0f, 0.0f)));
    RenderFrame();
    EXPECT_FALSE(m_Renderer->GetMeshTrees().empty());
    const size_t billboards = m_Renderer->GetSingleBillboards().size();
    size_t batched = 0;
    // Far trees may be drawn singly or in batches by leaf, so both are added up before the check.
    for (const TreeBinaryTreeNode* leaf : m_Renderer->GetBatches())
    {
        batched += leaf->trees.size();
    }
    EXPECT_GT(billboards + batched, 0u);

    const std::vector<ColorRGBA32> pixels = ReadBack();
    KeepTreeImage("sample-trees", pixels);
    // With terrain data, instance positions are fractions of the terrain size: 0.25 on a side of
    // 200 means 50.
    const Vector3f size = data->GetHeightmap().GetSize();
    std::vector<Rectf> nearRects;
    std::vector<Rectf> farRects;
    for (const TreeInstance& tree : trees.m_Instances)
    {
        const Vector3f root(tree.position.x * size.x, tree.position.y * size.y, tree.position.z * size.z);
        // Behind the camera a tree's corners project mirrored; it cannot show anyway.
        if (root.z < TerrainSampleLayout::kCameraPosition.z + 2.0f)
        {
            continue;
        }
        // Half the crown's width at the tree's own scale. The boxes below also reach 0.5 past the
        // foot and the tip.
        const float half = 1.5f * tree.widthScale;
        const Rectf rect = ScreenBounds(root - Vector3f(half, 0.5f, half),
                                        root + Vector3f(half, 5.0f * tree.heightScale + 0.5f, half));
        // Horizontal distance, compared as a square to avoid the root. It decides only which list
        // the rectangle joins.
        const float dx = root.x - TerrainSampleLayout::kCameraPosition.x;
        const float dz = root.z - TerrainSampleLayout::kCameraPosition.z;
        (dx * dx + dz * dz < 55.0f * 55.0f ? nearRects : farRects).push_back(rect);
    }
    const auto within = [](const std::vector<Rectf>& rects, float x, float y)
    {
        // With an empty list this is false, so a pixel cannot match a group that has no trees.
        return std::any_of(rects.begin(), rects.end(), [&](const Rectf& r) { return r.Contains(x, y); });
    };
    int meshPixels = 0;
    int farPixels = 0;
    for (int y = 0; y < kTreeFrameSide; ++y)
    {
        for (int x = 0; x < kTreeFrameSide; ++x)
        {
            const ColorRGBA32& p = pixels[size_t(y * kTreeFrameSide + x)];
            if (Near(p, 51, 102, 153))
            {
                continue;
            }
            const float cx = float(x) + 0.5f;
            const float cy = float(y) + 0.5f;
            const bool inNear = within(nearRects, cx, cy);
            const bool inFar = within(farRects, cx, cy);
            EXPECT_TRUE(inNear || inFar) << x << ", " << y;
            // Near trees count through their bark or leaf colour alone, since billboards can show
            // inside a near rectangle too.
            meshPixels += inNear && (Near(p, 153, 77, 26) || Near(p, 26, 204, 51)) ? 1 : 0;
            // Near and far rectangles may overlap here, so a pixel counts as far only when no near
            // tree could have drawn it.
            farPixels += inFar && !inNear ? 1 : 0;
        }
    }
    EXPECT_GT(meshPixels, 40) << "the near trees show as meshes";
    EXPECT_GT(farPixels, 5) << "the far trees show as billboards";
}
