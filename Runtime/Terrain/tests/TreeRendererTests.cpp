// The tree renderer's frame on the recording device from a level camera on a 1000 x 100 x 1000
// terrain: which trees become meshes and billboards, the cross-fade of mesh trees, the tree lights
// it publishes, its billboard material and the billboard meshes it draws.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Renderers/Billboard/BillboardAsset.h"
#include "Runtime/Renderers/Billboard/BillboardRenderer.h"
#include "Runtime/Renderers/Intermediate/IntermediateRenderer.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/Trees/TreeBillboardQuads.h"
#include "Runtime/Terrain/Trees/TreeBinaryTree.h"
#include "Runtime/Terrain/Trees/TreeInstanceRenderers.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/tests/DetailTestReports.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Time/SteppedClock.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
// Builds the scene the tests share: a recording device, a script mapper with stub shaders, a
// camera and eight mesh trees in a row along the view. Tests change m_Trees or the capabilities
// first and then construct a TreeRenderer as a local, so the renderer is gone before TearDown
// destroys what it refers to.
class TreeRendererTest : public testing::Test
{
protected:
    // The device comes first, since the mapper's shaders are compiled on it and the capabilities
    // saved here are read after it exists.
    void SetUp() override
    {
        m_Device = std::make_unique<ShaderTestBuilder::ShaderTestDevice>();
        Prismark::InitializeGlobals();
        // The manager is created only when the slot is empty. TearDown leaves it there, so a later
        // test finds it and skips this branch.
        if (GetTimeManager() == nullptr)
        {
            SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
        }
        m_Clock.Install(*GetTimeManager());
        m_HadRenderTextures = GetGraphicsCaps().hasRenderToTexture;
        // The mapper found here is kept so that TearDown can put it back before the test's own
        // mapper is deleted.
        m_PreviousMapper = GetManagerBySlot(kScriptMapperSlot);
        m_Mapper = NewMapper(true);
        SetManagerBySlot(kScriptMapperSlot, m_Mapper);
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
        m_CameraObject = &CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        m_Camera = dynamic_cast<Camera*>(m_CameraObject->FindComponentOfExactClass(Camera::kClassID));
        m_Camera->SetNear(0.3f);
        // The far plane lies beyond the last tree at x = 5001, so when that tree is missing from a
        // result the tree distance of 5000 is the cause and not the frustum.
        m_Camera->SetFar(10000.0f);
        // With 45 degrees to each side of the axis even the nearest tree is in view: its foot at x
        // = 20 is 10 below the camera, a slope of 0.5 where the frustum allows 1.
        m_Camera->SetFieldOfView(90.0f);
        // At (0, 10, 500) looking along +x.
        auto& transform = *static_cast<Transform*>(m_CameraObject->GetTransform());
        transform.SetLocalRotation(EulerToQuaternion(Vector3f(0.0f, 0.5f * std::numbers::pi_v<float>, 0.0f)));
        transform.SetLocalPosition(Vector3f(0.0f, 10.0f, 500.0f));

        m_Trees.m_Prototypes.resize(1);
        m_Trees.m_Prototypes[0].kind = TreeDatabase::Prototype::kMeshTree;
        // Centre and extent: the box is 2 wide and reaches from y = 0 to 4. The half width of 1
        // matters where a test puts trees close to the end of the fade.
        m_Trees.m_Prototypes[0].bounds = AABB(Vector3f(0.0f, 2.0f, 0.0f), Vector3f(1.0f, 2.0f, 1.0f));
        // Mesh trees are drawn through renderers over the prototype's mesh.
        auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
        mesh->Reset();
        mesh->AfterLoad(kAfterLoadCreatedFromCode);
        m_Objects.push_back(mesh);
        m_Trees.m_Prototypes[0].mesh = mesh->GetInstanceID();
        // The renderer's terrain size is 1 without terrain data, so positions are world positions.
        for (float x : {20.0f, 49.0f, 52.5f, 54.9f, 56.0f, 300.0f, 4999.0f, 5001.0f})
        {
            TreeInstance tree;
            tree.position = Vector3f(x, 0.0f, 500.0f);
            tree.widthScale = 1.0f;
            tree.heightScale = 1.0f;
            m_Trees.m_Instances.push_back(tree);
        }
    }

    // Render textures on or off as the imposters will see them.
    void SetRenderTextures(bool on)
    {
        // The capabilities are global, so a change outlives the renderer under test. A test that
        // depends on them calls this before it constructs its TreeRenderer.
        auto& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = on;
        caps.supportsRenderTextureFormat[0] = on;
        caps.hasRenderTextureMips = on;
        caps.maxRenderBufferSize = 4096;
    }

    // "Diffuse" and, when asked, the billboard shader.
    ScriptMapper* NewMapper(bool billboardShader)
    {
        // Each call makes a new mapper and hands it to m_Objects; the caller decides whether to
        // install it in the manager slot.
        auto* mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        m_Objects.push_back(mapper);
        const auto add = [&](const char* name, const std::string& text)
        {
            auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
            // Shaders go to the front and mappers to the back, so TearDown's front-to-back walk
            // deletes a shader before the mapper that lists it.
            m_Objects.insert(m_Objects.begin(), shader);
            // A stub that fails to parse shows up here under its shader name instead of as a
            // puzzling material failure later in the test.
            EXPECT_EQ(CaptureReports([&] { shader->SetScript(EngineString(text.c_str())); }), "") << name;
            mapper->AddShader(shader->GetInstanceID(), EngineString(name));
        };
        add("Diffuse",
            "Shader \"Diffuse\" { Properties { _MainTex (\"b\", 2D) = \"white\" {} } SubShader { Pass { } } }");
        if (billboardShader)
        {
            // The real text builds on Mesa; the recording device takes a stand-in with its property.
            add("Hidden/TerrainEngine/BillboardTree", "Shader \"Hidden/TerrainEngine/BillboardTree\" { Properties { "
                                                      "_MainTex (\"b\", 2D) = \"white\" {} } SubShader { Pass { } } }");
        }
        return mapper;
    }

    // `count` trees from x = `from` to `to` at z = 500.
    void PlaceRow(size_t count, float from, float to)
    {
        m_Trees.m_Instances.clear();
        for (size_t i = 0; i < count; ++i)
        {
            TreeInstance tree;
            // The divisor is at least 1, so a single tree lands on `from` instead of dividing by
            // zero. For 600 trees from 100 to 400 the step is 300 / 599, about 0.5, and tree 599
            // sits exactly at 400. Equal ends put all trees on one spot.
            tree.position =
                Vector3f(from + (to - from) * float(i) / float(std::max<size_t>(count - 1, 1)), 0.0f, 500.0f);
            tree.widthScale = 1.0f;
            tree.heightScale = 1.0f;
            tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
            m_Trees.m_Instances.push_back(tree);
        }
    }

    // Takes things down from user to used: the camera's queued draws, then the game objects, then
    // the meshes, materials and shaders they point to, and the device last.
    void TearDown() override
    {
        m_Camera->GetIntermediateRenderers().Clear(0);
        for (Vorla::GameObject* object : m_GameObjects)
        {
            DestroyGameObject(*object);
        }
        SetRenderTextures(m_HadRenderTextures);
        // The slot is restored before the loop below deletes the test's mappers, so it is not left
        // pointing at a deleted one.
        SetManagerBySlot(kScriptMapperSlot, m_PreviousMapper);
        for (Object* object : m_Objects)
        {
            DeleteObjectNow(object);
        }
        Shader::CleanupPrismark();
        DestroyGameObject(*m_CameraObject);
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
        m_Device.reset();
    }

    std::unique_ptr<ShaderTestBuilder::ShaderTestDevice> m_Device;
    SteppedClock m_Clock;
    Vorla::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    // Built without terrain data; the tests fill the prototypes and instances directly. A
    // TreeRenderer works on this database, so edits made after its construction go with a call to
    // ReloadTrees.
    TreeDatabase m_Trees{nullptr};
    bool m_HadRenderTextures = false;
    GameManager* m_PreviousMapper = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    // Deleted in list order by TearDown. Code that needs an object gone before older ones inserts
    // it at the front.
    std::vector<Object*> m_Objects;
    // Game objects TearDown destroys. One that a test destroys itself must be taken out of this
    // list first, or it would be destroyed twice.
    std::vector<Vorla::GameObject*> m_GameObjects;
};

// An LOD tree prefab with LODs [A], [A, B], [billboard]; A carries a Tree with a wind asset and a
// material that asks for wind.
struct LODTreePrefab
{
    // The pointers are borrowed: the components live as long as their game objects, which the
    // fixture lists in m_GameObjects.
    MeshRenderer* a = nullptr;
    MeshRenderer* b = nullptr;
    BillboardRenderer* billboard = nullptr;
    LODGroup* group = nullptr;
    Vorla::GameObject* root = nullptr;
};

// Adds an LOD tree prototype next to the mesh tree prototype of the base fixture. The eight mesh
// trees stay in place, so LOD instances start at index 8 and both kinds go through the same
// renderer.
class TreeLODRendererTest : public TreeRendererTest
{
protected:
    // Creates an object of the class T names and puts it at the front of m_Objects, so TearDown
    // deletes the newest asset first.
    template <class T>
    T* NewAsset()
    {
        auto* object = static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemBaseObject));
        m_Objects.insert(m_Objects.begin(), object);
        return object;
    }

    // Makes one mesh part of the prefab with its own mesh and material. `tree` adds the Tree
    // component, which NewLODTree needs on part A to attach the wind asset.
    MeshRenderer* NewPart(const char* name, bool tree)
    {
        Vorla::GameObject& object =
            tree ? CreateGameObjectWithComponents(name, "Transform", "MeshFilter", "MeshRenderer", "Tree", nullptr)
                 : CreateGameObjectWithComponents(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_GameObjects.insert(m_GameObjects.begin(), &object);
        auto* mesh = NewAsset<Mesh>();
        mesh->Reset();
        mesh->AfterLoad(kAfterLoadCreatedFromCode);
        mesh->SetBounds(AABB(Vector3f(0, 1, 0), Vector3f(1, 1, 1)));
        static_cast<MeshFilter*>(object.FindComponentOfExactClass(MeshFilter::kClassID))
            ->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        auto* renderer = static_cast<MeshRenderer*>(object.FindComponentOfExactClass(MeshRenderer::kClassID));
        auto* material = NewAsset<Material>();
        // The material's request for wind. The LOD renderer test relies on it when it expects
        // HasNoWind to be false for part A.
        material->GetWritableSavedProperties().m_Floats[FastPropertyName("_WindQuality")] = 2.0f;
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, PPtr<Material>(material->GetInstanceID()));
        // This is the prefab's own usage. The probe test expects an instance outside the probe
        // range to show this 1 again, and one inside the range to show 2.
        renderer->SetLightProbeUsage(1);
        return renderer;
    }

    // Builds the parts first and the group last, because the group's LOD lists refer to the parts
    // by instance ID.
    LODTreePrefab NewLODTree()
    {
        LODTreePrefab prefab;
        prefab.a = NewPart("A", true);
        prefab.b = NewPart("B", false);
        Tree* tree = static_cast<Tree*>(prefab.a->GetGameObjectPtr()->FindComponentOfExactClass(Tree::kClassID));
        tree->SetWindAsset(PPtr<SpeedTreeWindAsset>(NewAsset<SpeedTreeWindAsset>()->GetInstanceID()));
        Vorla::GameObject& billboard =
            CreateGameObjectWithComponents("Billboard", "Transform", "BillboardRenderer", nullptr);
        m_GameObjects.insert(m_GameObjects.begin(), &billboard);
        prefab.billboard =
            static_cast<BillboardRenderer*>(billboard.FindComponentOfExactClass(BillboardRenderer::kClassID));
        prefab.billboard->SetBillboard(PPtr<BillboardAsset>(NewAsset<BillboardAsset>()->GetInstanceID()));
        prefab.root = &CreateGameObjectWithComponents("LOD Tree", "Transform", "LODGroup", nullptr);
        // The root goes to the back while the parts go to the front. A test that destroys the root
        // can therefore remove it from the list with pop_back.
        m_GameObjects.push_back(prefab.root);
        prefab.group = static_cast<LODGroup*>(prefab.root->FindComponentOfExactClass(LODGroup::kClassID));
        prefab.group->GetLODs().resize(3);
        const auto list = [](LOD& lod, std::initializer_list<Renderer*> renderers)
        {
            for (Renderer* renderer : renderers)
            {
                LODRenderer entry;
                entry.renderer = PPtr<Renderer>(renderer->GetInstanceID());
                lod.renderers.push_back(entry);
            }
        };
        list(prefab.group->GetLODs()[0], {prefab.a});
        // Listing A in two LODs is deliberate test data: its mask becomes 0b001 | 0b010 = 0b011,
        // and each tree gets two nodes for A, one for each listing.
        list(prefab.group->GetLODs()[1], {prefab.a, prefab.b});
        list(prefab.group->GetLODs()[2], {prefab.billboard});
        return prefab;
    }

    // Prototype 1 the LOD tree; instances 8, 9 and 10 of it after the eight mesh trees.
    void AddLODTrees(const LODTreePrefab& prefab)
    {
        // The reference stays valid because no further prototype is added while it is in use;
        // another emplace_back could move the array.
        TreeDatabase::Prototype& prototype = m_Trees.m_Prototypes.emplace_back();
        prototype.kind = TreeDatabase::Prototype::kLODTree;
        prototype.lodGroup = prefab.group->GetInstanceID();
        prototype.billboardRenderer = prefab.billboard->GetInstanceID();
        prototype.bounds = AABB(Vector3f(0, 1, 0), Vector3f(1, 1, 1));
        for (float x : {100.0f, 200.0f, 300.0f})
        {
            TreeInstance tree;
            tree.position = Vector3f(x, 0.0f, 500.0f);
            tree.widthScale = tree.heightScale = 1.0f;
            // Selects the prototype added above. The trees from SetUp leave the index at its
            // default and belong to prototype 0.
            tree.index = 1;
            m_Trees.m_Instances.push_back(tree);
        }
    }
};
} // namespace

// Checks how distance sorts the trees with a billboard distance of 50 and a fade length of 5,
// which gives a cross-fade from 50 to 55.
TEST_F(TreeRendererTest, NearTreesAreMeshesFadingAcrossTheBandAndFarOnesBillboards)
{
    SetRenderTextures(true);
    TreeRenderer renderer(m_Trees, Vector3f(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(renderer.IsActive());
    // The same results are expected for both counts, so the full LOD count has no say in which
    // trees become meshes or how they fade here.
    for (int32_t fullLODCount : {0, 50})
    {
        SCOPED_TRACE(fullLODCount);
        renderer.Render(*m_Camera, {}, fullLODCount, 0, 5000.0f, 50.0f, 5.0f);
        ASSERT_FLOAT_EQ(renderer.GetLastDistances().treeDistance, 5000.0f);
        // The trees at 20, 49, 52.5 and 54.9 lie before the fade end at 55. The next one, at 56,
        // is past it.
        EXPECT_EQ(renderer.GetMeshTrees(), (std::vector<int64_t>{0, 1, 2, 3}));
        const auto& draws = renderer.GetMeshTreeDraws();
        ASSERT_EQ(draws.size(), 4u);
        EXPECT_FLOAT_EQ(draws[0].properties.squashAmount, 1.0f);
        EXPECT_TRUE(draws[0].shadows && draws[1].shadows);
        // Halfway through the band: (55 - 52.5) / 5 = 0.5. The camera's height of 10 does not
        // count; with it the distance would be about 53.4 and the fade about 0.31.
        EXPECT_NEAR(draws[2].fade, 0.5f, 1e-4f);
        EXPECT_FALSE(draws[2].shadows);
        // At 54.9 only 0.1 / 5 = 0.02 of the band is left, yet the squash amount has to stay at
        // 0.04 or more, so a mesh tree is not flattened completely.
        EXPECT_LT(draws[3].properties.squashAmount, 0.05f);
        EXPECT_GE(draws[3].properties.squashAmount, 0.04f);
        // Trees 4, 5 and 6 stand at 56, 300 and 4999. Tree 7 at 5001 is past the tree distance and
        // appears in neither list.
        EXPECT_EQ(renderer.GetSingleBillboards(), (std::vector<int64_t>{6, 5, 4})) << "far first, past T² none";
    }
}

TEST_F(TreeRendererTest, WithoutRenderTexturesNothingIsDrawnBeyondTheBillboardDistance)
{
    SetRenderTextures(false);
    TreeRenderer renderer(m_Trees, Vector3f(0.0f, 0.0f, 0.0f));
    renderer.Render(*m_Camera, {}, 0, 0, 5000.0f, 50.0f, 5.0f);
    EXPECT_EQ(renderer.GetMeshTrees(), (std::vector<int64_t>{0, 1}));
    EXPECT_TRUE(renderer.GetSingleBillboards().empty());
    EXPECT_TRUE(renderer.GetBatches().empty());
    for (const auto& draw : renderer.GetMeshTreeDraws())
    {
        EXPECT_FLOAT_EQ(draw.fade, 1.0f);
    }

    // Reloading rebuilds the partition and empties the mesh-tree list until the next frame.
    const TreeBinaryTreeNode* before = renderer.GetBinaryTree();
    // Removing the tree at 20 shifts the rest down by one, so the tree at 49 becomes index 0 and
    // is the only mesh tree left within 50.
    m_Trees.m_Instances.erase(m_Trees.m_Instances.begin());
    renderer.ReloadTrees();
    EXPECT_NE(renderer.GetBinaryTree(), before);
    EXPECT_TRUE(renderer.GetMeshTrees().empty());
    renderer.Render(*m_Camera, {}, 0, 0, 5000.0f, 50.0f, 5.0f);
    EXPECT_EQ(renderer.GetMeshTrees(), (std::vector<int64_t>{0}));
}

TEST_F(TreeRendererTest, PublishesZeroColoursForMissingLights)
{
    Prismark::PropertySheet* sheet = Prismark::GetGlobalPropertySheet();
    ASSERT_NE(sheet, nullptr);
    const FastPropertyName colour3("_TerrainTreeLightColors3");
    // The value starts as ones, so finding zeros afterwards proves that Render wrote the property.
    // An untouched or missing value would not pass.
    sheet->SetVector(colour3, Vector4f(1, 1, 1, 1));
    TreeRenderer renderer(m_Trees, Vector3f(0.0f, 0.0f, 0.0f));
    renderer.Render(*m_Camera, {}, 0, 0, 5000.0f, 50.0f, 5.0f);
    const Vector4f* colour = Prismark::PropertySheet::LookupVector(sheet, nullptr, colour3.index, nullptr);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(*colour, Vector4f(0, 0, 0, 0));
}

// Runs the constructor against two mappers, one with the billboard shader and one without, and
// captures the reports of each.
TEST_F(TreeRendererTest, TheBillboardMaterialUsesTheBillboardShaderElseReportsOnceAndFallsBackToDiffuse)
{
    SetRenderTextures(true);
    {
        // Declared outside the capturing lambda so the renderer outlives it. The enclosing block
        // destroys it before the mapper is swapped.
        std::unique_ptr<TreeRenderer> renderer;
        EXPECT_EQ(WithoutShaderNotes(
                      CaptureReports([&] { renderer = std::make_unique<TreeRenderer>(m_Trees, Vector3f(0, 0, 0)); })),
                  "");
        Material* material = renderer->GetBillboardMaterial();
        ASSERT_NE(material, nullptr);
        EXPECT_STREQ(material->GetShader()->GetName(), "Hidden/TerrainEngine/BillboardTree");
        EXPECT_EQ(material->GetHideFlags(), HideFlags(61));
    }

    // The first mapper stays in m_Objects and m_PreviousMapper is untouched, so TearDown still
    // cleans up both and restores the right one.
    SetManagerBySlot(kScriptMapperSlot, NewMapper(false));
    std::unique_ptr<TreeRenderer> renderer;
    const std::string log =
        CaptureReports([&] { renderer = std::make_unique<TreeRenderer>(m_Trees, Vector3f(0, 0, 0)); });
    const std::string message = "Unable to find shaders used for the terrain engine. Please include "
                                "Nature/Terrain/Diffuse shader in Graphics settings.";
    EXPECT_NE(log.find(message), std::string::npos) << log;
    // The first and the last occurrence are at the same position only when the message appears
    // once.
    EXPECT_EQ(log.find(message), log.rfind(message)) << "reported once";
    ASSERT_NE(renderer->GetBillboardMaterial(), nullptr);
    EXPECT_STREQ(renderer->GetBillboardMaterial()->GetShader()->GetName(), "Diffuse");
    EXPECT_EQ(CaptureReports([&] { renderer->Render(*m_Camera, {}, 0, 0, 5000.0f, 50.0f, 5.0f); }).find(message),
              std::string::npos)
        << "not again per frame";
}

// Follows one leaf through three frames, seen from the left, from the right and not at all, to
// show when its batch mesh is kept, reordered or dropped.
TEST_F(TreeRendererTest, FarLeavesKeepTheirBatchMeshesAndOnlyReorderTheirIndices)
{
    SetRenderTextures(true);
    // Two leaves of 300 from x = 100 to 400, all beyond the fade end of 55.
    PlaceRow(600, 100.0f, 400.0f);
    TreeRenderer renderer(m_Trees, Vector3f(0, 0, 0));
    renderer.Render(*m_Camera, {}, 0, 0, 5000.0f, 50.0f, 5.0f);
    ASSERT_EQ(renderer.GetBatches().size(), 2u);
    TreeBinaryTreeNode* leaf = renderer.GetBatches()[1];
    // 300 trees need 4 x 300 = 1200 vertices, well within the reach of 16-bit indices, so one mesh
    // holds the leaf.
    ASSERT_EQ(leaf->batchMeshes.size(), 1u);
    Mesh* mesh = leaf->batchMeshes[0];
    EXPECT_STREQ(mesh->GetName(), "tree billboard");
    EXPECT_EQ(mesh->GetHideFlags(), HideFlags(61));
    EXPECT_EQ(mesh->GetVertexCount(), 4u * 300u);
    ASSERT_EQ(mesh->GetIndexCount(), 6u * 300u);
    EXPECT_EQ(m_Camera->GetIntermediateRenderers().GetCount(), 2u) << "one draw a leaf";

    // From the left (cell 3) the farthest tree, the last of the leaf, comes first.
    const auto firstQuad = [&]
    {
        // Quad q uses vertices 4q to 4q + 3, so dividing by 4 gives the tree's place in the leaf:
        // any of 1196 to 1199 gives 299. The lambda reads the mesh anew on each call and needs it
        // to be alive.
        return mesh->GetIndexData()[0] / 4;
    };
    EXPECT_EQ(leaf->indexOrder, 3);
    EXPECT_EQ(firstQuad(), 299);
    const AABB bounds = mesh->GetLocalAABB();
    // The row runs from 100 to 400 and a tree is 1 wide to each side, so the mesh's box may not
    // reach past 99 and 401.
    EXPECT_GE(bounds.GetMin().x, 99.0f);
    EXPECT_LE(bounds.GetMax().x, 401.0f);

    // From the right the order turns; the mesh stays.
    auto& transform = *static_cast<Transform*>(m_CameraObject->GetTransform());
    transform.SetLocalPosition(Vector3f(600.0f, 10.0f, 500.0f));
    transform.SetLocalRotation(EulerToQuaternion(Vector3f(0.0f, -0.5f * std::numbers::pi_v<float>, 0.0f)));
    // The camera's queue keeps its draws between calls to Render. Without clearing it the counts
    // checked below would include those of earlier frames.
    m_Camera->GetIntermediateRenderers().Clear(0);
    renderer.Render(*m_Camera, {}, 0, 0, 5000.0f, 50.0f, 5.0f);
    ASSERT_EQ(renderer.GetBatches().size(), 2u);
    ASSERT_EQ(leaf->batchMeshes.size(), 1u);
    // The same pointer as before shows that the leaf was not rebuilt; only the order of its
    // indices changed, as the first quad now being 0 confirms.
    EXPECT_EQ(leaf->batchMeshes[0], mesh);
    EXPECT_EQ(leaf->indexOrder, 5);
    EXPECT_EQ(firstQuad(), 0);

    // Turned away, nothing is drawn and the leaves lose their meshes.
    transform.SetLocalRotation(EulerToQuaternion(Vector3f(0.0f, 0.5f * std::numbers::pi_v<float>, 0.0f)));
    m_Camera->GetIntermediateRenderers().Clear(0);
    renderer.Render(*m_Camera, {}, 0, 0, 5000.0f, 50.0f, 5.0f);
    EXPECT_TRUE(renderer.GetBatches().empty());
    // From here on `mesh` and firstQuad must not be used, since the leaf has let go of its mesh.
    // The leaf itself is still valid because the partition was not reloaded.
    EXPECT_TRUE(leaf->batchMeshes.empty());
    EXPECT_EQ(leaf->batchState, TreeBinaryTreeNode::kNoBatch);
    EXPECT_EQ(m_Camera->GetIntermediateRenderers().GetCount(), 0u);
}

// A 16-bit index reaches 65536 vertices, or 16384 quads. 20,000 trees need 80,000 vertices and
// therefore two meshes, whichever path draws them.
TEST_F(TreeRendererTest, MoreTreesThanSixteenBitIndicesReachAreSplitOverMeshes)
{
    SetRenderTextures(true);

    struct Case
    {
        const char* what;
        float x;
        float fadeLength;
        bool batch;
    };

    // 20,000 trees at one spot never split: a far leaf, or, when the leaf's box reaches into the
    // fade end and its trees do not, one list of single billboards.
    const Case cases[] = {{"batch leaf", 300.0f, 5.0f, true}, {"single billboards", 55.5f, 5.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlaceRow(20000, c.x, c.x);
        TreeRenderer renderer(m_Trees, Vector3f(0, 0, 0));
        // The previous case's renderer is already destroyed at this point, so its draws are
        // removed before the next frame is counted.
        m_Camera->GetIntermediateRenderers().Clear(0);
        renderer.Render(*m_Camera, {}, 0, 0, 5000.0f, 50.0f, c.fadeLength);
        // `at` throws when there is no batch, so a wrong classification fails the test instead of
        // reading past the end.
        std::vector<Mesh*> meshes =
            c.batch ? renderer.GetBatches().at(0)->batchMeshes : renderer.GetSingleBillboardMeshes();
        EXPECT_EQ(renderer.GetSingleBillboards().size(), c.batch ? 0u : 20000u);
        ASSERT_EQ(meshes.size(), 2u);
        uint32_t vertices = 0;
        for (Mesh* mesh : meshes)
        {
            ASSERT_LE(mesh->GetVertexCount(), 65536u);
            const uint16_t* indices = mesh->GetIndexData();
            ASSERT_NE(indices, nullptr);
            const uint16_t highest = *std::max_element(indices, indices + mesh->GetIndexCount());
            // Each mesh must count its indices from 0 again and use its last vertex. The sum is
            // widened first because a highest index of 65535 plus 1 does not fit in 16 bits.
            EXPECT_EQ(uint32_t(highest) + 1, mesh->GetVertexCount());
            vertices += mesh->GetVertexCount();
        }
        EXPECT_EQ(vertices, 4u * 20000u);
        EXPECT_EQ(m_Camera->GetIntermediateRenderers().GetCount(), 2u);
    }
}

// Reads back the property block that Render fills for the billboard shader, using a tree distance
// of 1000 instead of the usual 5000.
TEST_F(TreeRendererTest, BillboardCameraPropertiesCarryTheCameraAndTheTreeDistance)
{
    SetRenderTextures(true);
    PlaceRow(4, 100.0f, 400.0f);
    TreeRenderer renderer(m_Trees, Vector3f(0, 0, 0));
    renderer.Render(*m_Camera, {}, 0, 0, 1000.0f, 50.0f, 5.0f);
    const MaterialPropertyBlock& block = renderer.GetBillboardProperties();
    const Vector4f* distances = block.FindVector(FastPropertyName("_TreeBillboardDistances"));
    const Vector4f* position = block.FindVector(FastPropertyName("_TreeBillboardCameraPos"));
    const Vector4f* up = block.FindVector(FastPropertyName("_TreeBillboardCameraUp"));
    ASSERT_NE(distances, nullptr);
    ASSERT_NE(position, nullptr);
    ASSERT_NE(up, nullptr);
    // The shader gets the square of the tree distance: 1000 becomes 1,000,000.
    EXPECT_FLOAT_EQ(distances->x, 1000.0f * 1000.0f);
    EXPECT_NEAR(position->x, 0.0f, 1e-4f);
    EXPECT_NEAR(position->y, 10.0f, 1e-4f);
    EXPECT_NEAR(position->z, 500.0f, 1e-4f);
    EXPECT_NEAR(position->w, 0.0f, 1e-4f) << "a level view";
    EXPECT_NEAR(up->y, 1.0f, 1e-4f);
    EXPECT_NEAR(up->w, 0.1f, 1e-4f) << "the steep-view factor";
}

// The renderers are made once for each mesh tree, near or far. A frame only updates and hands out
// those of its mesh trees, in the order of GetMeshTrees.
TEST_F(TreeRendererTest, MeshTreesAreHandedToCullingThroughTheirPermanentRenderers)
{
    SetRenderTextures(true);
    // Tree 1 stands at 49 and would otherwise be an ordinary mesh tree, so its zero width is the
    // only reason for it to be skipped.
    m_Trees.m_Instances[1].widthScale = 0.0f;
    TreeRenderer renderer(m_Trees, Vector3f(0, 0, 0));
    ASSERT_EQ(renderer.GetLegacyNodes().size(), m_Trees.m_Instances.size()) << "one a mesh tree";
    renderer.Render(*m_Camera, {}, 0, 7, 5000.0f, 50.0f, 5.0f);
    dynamic_array<SceneNode> nodes(kMemTerrain);
    dynamic_array<AABB> bounds(kMemTerrain);
    renderer.CollectTreeRenderers(nodes, bounds);
    ASSERT_EQ(nodes.size(), 4u);
    ASSERT_EQ(bounds.size(), 4u);
    // The skipped tree keeps its place in the list and is only marked, so node k still matches
    // mesh tree draw k in the loop below.
    EXPECT_EQ(nodes[1].removalPending, 1u) << "a tree of zero width is skipped";
    for (size_t k = 0; k < nodes.size(); ++k)
    {
        SCOPED_TRACE(k);
        auto* tree = dynamic_cast<LegacyTreeInstanceRenderer*>(nodes[k].renderer);
        ASSERT_NE(tree, nullptr);
        // Holds because this frame's mesh trees are 0 to 3; in general the instance comes from
        // GetMeshTrees and not from the position in the list.
        EXPECT_EQ(tree->GetInstance(), int32_t(k));
        EXPECT_EQ(nodes[k].layer, 7);
        // The layer passed to Render becomes a single bit: layer 7 gives 128.
        EXPECT_EQ(tree->GetLayerMask(), 1u << 7);
        EXPECT_NEAR(bounds[k].m_Center.x, m_Trees.m_Instances[k].position.x, 1e-4f);
        const float* squash = tree->GetProperties().FindFloat(FastPropertyName("_SquashAmount"));
        ASSERT_NE(squash, nullptr);
        EXPECT_FLOAT_EQ(*squash, renderer.GetMeshTreeDraws()[k].properties.squashAmount);
        EXPECT_EQ(tree->GetCastShadows() != 0, renderer.GetMeshTreeDraws()[k].shadows);
    }
    // An empty copy slot answers material 0.
    m_Trees.m_Prototypes[0].materialCopies.resize(2);
    auto* first = static_cast<LegacyTreeInstanceRenderer*>(nodes[0].renderer);
    EXPECT_EQ(first->GetMaterialCount(), 2);
    EXPECT_EQ(first->GetMaterial(1), 0);

    // Reloading with fewer trees rebuilds the renderers before the next frame.
    m_Trees.m_Instances.resize_uninitialized(3);
    renderer.ReloadTrees();
    renderer.Render(*m_Camera, {}, 0, 7, 5000.0f, 50.0f, 5.0f);
    EXPECT_EQ(renderer.GetLegacyNodes().size(), 3u);
    EXPECT_EQ(renderer.GetMeshTrees(), (std::vector<int64_t>{0, 1, 2}));

    // Without its mesh a tree still becomes a billboard but never a mesh.
    m_Trees.m_Prototypes[0].mesh = 0;
    renderer.ReloadTrees();
    renderer.Render(*m_Camera, {}, 0, 7, 5000.0f, 50.0f, 5.0f);
    EXPECT_TRUE(renderer.GetMeshTrees().empty());
    // Answers -1 because a prototype without a mesh gets no permanent renderer for its trees.
    EXPECT_EQ(renderer.GetFirstNode(0), -1);
}

TEST_F(TreeLODRendererTest, EachInstanceGetsOneGroupWithARendererPerListingAndTheBillboardLast)
{
    const LODTreePrefab prefab = NewLODTree();
    AddLODTrees(prefab);
    // Taken as a copy, because push_back may move the array while a reference into it is being
    // read. It becomes instance 11.
    TreeInstance outside = m_Trees.m_Instances[8];
    outside.index = 9; // beyond the two prototypes
    m_Trees.m_Instances.push_back(outside);
    TreeRenderer renderer(m_Trees, Vector3f(0, 0, 0));

    const auto& nodes = renderer.GetLODNodes();
    ASSERT_EQ(nodes.size(), 3u * 4u) << "A twice, B once and the billboard, for each of three trees";
    const int32_t a = prefab.a->GetInstanceID();
    const int32_t b = prefab.b->GetInstanceID();
    const auto& infos = renderer.GetPrototypeLODInfo();
    // One entry for each prototype; the mesh tree's entry is there but empty, so the prototype
    // index can be used directly.
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_TRUE(infos[0].renderers.empty());
    ASSERT_EQ(infos[1].renderers.size(), 2u);
    for (const auto& info : infos[1].renderers)
    {
        // The two renderers may come in either order, so the mask is chosen by ID. An unknown
        // renderer is compared with 0 and fails.
        EXPECT_EQ(info.mask, info.renderer == a ? 0b011u : info.renderer == b ? 0b010u : 0u);
    }
    EXPECT_NE(infos[1].windAssetID, 0);
    EXPECT_EQ(renderer.GetWindRecords().size(), 3u);

    // Bit n stands for LOD n. The nodes follow the LOD lists: A from LOD 0, A and B from LOD 1,
    // then the billboard from LOD 2. Both nodes of A carry its full mask.
    const uint32_t masks[4] = {0b011, 0b011, 0b010, 0b100};
    const uint16_t manager = uint16_t(renderer.GetLODGroupManager().GetManagerID());
    EXPECT_NE(manager, 0u) << "not the global manager's id";
    EXPECT_EQ(renderer.GetLODGroupManager().GetEntryCount(), 4u) << "the reserved entry and one a tree";
    for (size_t tree = 0; tree < 3; ++tree)
    {
        // Four nodes a tree, so instances 8, 9 and 10 start at nodes 0, 4 and 8.
        EXPECT_EQ(renderer.GetFirstNode(8 + tree), int32_t(tree * 4));
        for (size_t k = 0; k < 4; ++k)
        {
            SCOPED_TRACE(tree * 4 + k);
            const SceneNode& node = nodes[tree * 4 + k];
            EXPECT_EQ(node.lodMask, masks[k]);
            EXPECT_EQ(node.lodDataSet, manager);
            // Group 0 is the reserved entry, so the first tree has group 1.
            EXPECT_EQ(node.lodGroup, uint16_t(tree + 1));
            auto* instance = dynamic_cast<TreeIntermediateRenderer*>(node.renderer);
            ASSERT_NE(instance, nullptr);
            EXPECT_EQ(instance->GetKind(),
                      k == 3 ? TreeIntermediateRenderer::kBillboard : TreeIntermediateRenderer::kLOD);
            EXPECT_EQ(instance->GetInstance(), int32_t(8 + tree));
        }
    }
    EXPECT_EQ(renderer.GetFirstNode(11), -1) << "a prototype index outside the prototypes";
    auto* lod = static_cast<LODTreeInstanceRenderer*>(nodes[0].renderer);
    EXPECT_EQ(lod->GetMaterialCount(), 1);
    EXPECT_EQ(lod->GetMaterial(0), prefab.a->GetMaterial(0));
    EXPECT_FALSE(lod->HasNoWind());
    EXPECT_TRUE(lod->CanBatch()) << "no wind active yet";

    // Every LOD node is handed to culling with the frame's mesh trees.
    renderer.Render(*m_Camera, {}, 0, 3, 5000.0f, 50.0f, 5.0f);
    dynamic_array<SceneNode> collected(kMemTerrain);
    dynamic_array<AABB> bounds(kMemTerrain);
    renderer.CollectTreeRenderers(collected, bounds);
    // The number of mesh trees depends on render texture support, which this test does not set, so
    // it is read from the renderer instead of written as a constant.
    ASSERT_EQ(collected.size(), renderer.GetMeshTrees().size() + nodes.size());
    EXPECT_EQ(collected.back().layer, 3);

    // Its LOD group gone, the tree gets no renderers at the next set-up.
    DestroyGameObject(*prefab.root);
    // NewLODTree put the root at the back, so this removes exactly the destroyed object and keeps
    // TearDown from destroying it again.
    m_GameObjects.pop_back();
    renderer.ReloadTrees();
    renderer.Render(*m_Camera, {}, 0, 3, 5000.0f, 50.0f, 5.0f);
    EXPECT_TRUE(renderer.GetLODNodes().empty());
    // Only the reserved entry is left: the reload gave back the groups of all three trees.
    EXPECT_EQ(renderer.GetLODGroupManager().GetEntryCount(), 1u);
}

// An instance i with i < size takes probe offset + i. Any other keeps the prefab's usage of 1 and
// index -1.
TEST_F(TreeLODRendererTest, TreesInTheProbeRangeUseTheirProbeAndTheOthersInterpolate)
{
    AddLODTrees(NewLODTree());
    TreeRenderer renderer(m_Trees, Vector3f(0, 0, 0));

    struct Case
    {
        int32_t offset;
        int32_t size;
        int32_t usage[3];
        int32_t index[3];
    };

    // The LOD trees are instances 8, 9 and 10. For offset 30 and size 10 the first two get 38 and
    // 39, while 10 is just outside. An offset of -1 with size 0 covers no tree, and 0 with 100
    // covers all three.
    const Case cases[] = {
        {30, 10, {2, 2, 1}, {38, 39, -1}},
        {-1, 0, {1, 1, 1}, {-1, -1, -1}},
        {0, 100, {2, 2, 2}, {8, 9, 10}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        // Takes effect on the existing renderers at once; no Render or ReloadTrees comes between
        // this call and the checks.
        renderer.SetLightProbeRange(c.offset, c.size);
        for (size_t tree = 0; tree < 3; ++tree)
        {
            // The first node of each tree is part A in LOD 0, whose prefab renderer has probe
            // usage 1.
            const auto* mesh = static_cast<TreeIntermediateRenderer*>(renderer.GetLODNodes()[tree * 4].renderer);
            EXPECT_EQ(mesh->GetLightProbeUsage(), c.usage[tree]);
            EXPECT_EQ(mesh->GetLightingIndex(), c.index[tree]);
        }
        const auto* billboard = static_cast<TreeIntermediateRenderer*>(renderer.GetLODNodes()[3].renderer);
        EXPECT_EQ(billboard->GetLightProbeUsage(), 0) << "the prefab's billboard takes no probes";
    }
}

// Collecting clears the update marks and preparing the visible nodes sets them, one for each tree
// instance however many of its renderers are visible.
TEST_F(TreeLODRendererTest, WindIsTakenOnceBetweenCollectionsAndOnlyForVisitedTrees)
{
    AddLODTrees(NewLODTree());
    TreeRenderer renderer(m_Trees, Vector3f(0, 0, 0));
    renderer.Render(*m_Camera, {}, 0, 0, 5000.0f, 50.0f, 5.0f);
    dynamic_array<SceneNode> nodes(kMemTerrain);
    dynamic_array<AABB> bounds(kMemTerrain);
    renderer.CollectTreeRenderers(nodes, bounds);
    // The mesh trees come first in the collected list, so the LOD nodes start at this offset.
    const size_t first = renderer.GetMeshTrees().size();
    const auto updated = [&]
    {
        std::vector<bool> flags;
        for (const auto& record : renderer.GetWindRecords())
        {
            flags.push_back((record.flags & TreeRenderer::WindRecord::kUpdated) != 0);
        }
        return flags;
    };
    EXPECT_EQ(updated(), (std::vector<bool>{false, false, false}));

    // The first tree's A and B and the third tree's A are visible; a billboard without the batch
    // manager's material asks for no wind.
    const int32_t visible[] = {int32_t(first), int32_t(first + 2), int32_t(first + 8), int32_t(first + 7)};
    // One byte for each collected node, set to 1 for those that were prepared. The node after
    // `first` is the first tree's A from LOD 1; it is not in the visible list and stays 0.
    std::vector<uint8_t> done(nodes.size(), 0);
    PrepareVisibleTreeRenderers(visible, std::span<const SceneNode>(nodes.data(), nodes.size()), done);
    EXPECT_EQ(updated(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(done[first], 1u);
    EXPECT_EQ(done[first + 1], 0u);
    // The renderers of one instance share its record's block.
    const auto* a = static_cast<LODTreeInstanceRenderer*>(nodes[first].renderer);
    const auto* b = static_cast<LODTreeInstanceRenderer*>(nodes[first + 2].renderer);
    EXPECT_NE(a->GetCustomProperties(), nullptr);
    EXPECT_EQ(a->GetCustomProperties(), b->GetCustomProperties());

    // The records are marked as not updated again, so the next preparation may take the wind once
    // more.
    renderer.CollectTreeRenderers(nodes, bounds);
    EXPECT_EQ(updated(), (std::vector<bool>{false, false, false})) << "collection starts a new frame";
}

// The object that takes a sum over its limit still belongs to the run, and the next one starts a
// new run with fresh sums.
TEST(BillboardTreeRuns, RunsEndWithTheObjectThatCrossesALimit)
{
    struct Case
    {
        const char* what;
        int32_t count;
        uint32_t indices;
        uint32_t vertices;
        bool batching;
        std::vector<int32_t> runs;
    };

    // After 5333 objects the index sum is 31998 and the run goes on; the 5334th makes it 32004 and
    // ends the run, leaving 5400 - 5334 = 66. For vertices the second object takes the sum from
    // 40000 to 80000 and closes a run of 2. Without batching each object is its own run, and a
    // count of 0 gives no runs.
    const Case cases[] = {
        {"index sum", 5400, 6, 4, true, {5334, 66}},
        {"vertex sum", 3, 100, 40000, true, {2, 1}},
        {"no batching", 3, 6, 4, false, {1, 1, 1}},
        {"none", 0, 6, 4, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<uint32_t> indices(size_t(c.count), c.indices);
        const std::vector<uint32_t> vertices(size_t(c.count), c.vertices);
        EXPECT_EQ(CutBillboardTreeRuns(indices.data(), vertices.data(), c.count, c.batching), c.runs);
    }
}
