// The tree renderer's LOD trees on the recording device: one group an instance with a renderer per
// listing and the billboard last, light-probe use, wind records taken once between collections, shared
// billboard assets, the billboard tree's draw, the runs its batched draws are cut into and a camera
// drawing billboard trees in runs.
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Terrain/tests/TreeRendererFixture.h"

#include <algorithm>
#include <new>

namespace
{
// An LOD tree prefab with LODs [A], [A, B], [billboard]; A carries a Tree with a wind asset and a
// material that asks for wind.
struct LODTreePrefab
{
    // These pointers do not own anything. The objects stay alive through the fixture's object
    // lists, so a test that destroys one of them must also take it out of its list.
    MeshRenderer* a = nullptr;
    MeshRenderer* b = nullptr;
    BillboardRenderer* billboard = nullptr;
    LODGroup* group = nullptr;
    Vorla::GameObject* root = nullptr;
};

// Extends the fixture's scene of eight mesh trees with LOD trees. NewLODTree builds the prefab's
// objects and AddLODTrees writes a prototype for them into the database by hand. A test has to do
// both before it constructs its TreeRenderer, because the LOD nodes are already expected right
// after construction.
class TreeLODRendererTest : public TreeRendererTest
{
protected:
    template <class T>
    T* NewAsset()
    {
        auto* object = static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemBaseObject));
        // New assets go to the front of the list, so the newest asset comes first and those that
        // were there before it follow.
        m_Objects.insert(m_Objects.begin(), object);
        return object;
    }

    // Makes one mesh part with its own mesh and material. Both kinds of part get a material that
    // asks for wind, but only a part made with `tree` set has the Tree component that can carry a
    // wind asset.
    MeshRenderer* NewPart(const char* name, bool tree)
    {
        Vorla::GameObject& object =
            tree ? CreateGameObjectWithComponents(name, "Transform", "MeshFilter", "MeshRenderer", "Tree", nullptr)
                 : CreateGameObjectWithComponents(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_GameObjects.insert(m_GameObjects.begin(), &object);
        auto* mesh = NewAsset<Mesh>();
        mesh->Reset();
        mesh->AfterLoad(kAfterLoadCreatedFromCode);
        // The mesh has no vertices, so the box is given by hand: centre (0, 1, 0) and extent 1
        // reach from y 0 to y 2, which places the tree's foot on the ground.
        mesh->SetBounds(AABB(Vector3f(0, 1, 0), Vector3f(1, 1, 1)));
        static_cast<MeshFilter*>(object.FindComponentOfExactClass(MeshFilter::kClassID))
            ->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        auto* renderer = static_cast<MeshRenderer*>(object.FindComponentOfExactClass(MeshRenderer::kClassID));
        auto* material = NewAsset<Material>();
        // This float is what makes HasNoWind return false for the part's tree renderers. A
        // material without it, such as the one the billboard draw test creates, counts as asking
        // for no wind.
        material->GetWritableSavedProperties().m_Floats[FastPropertyName("_WindQuality")] = 2.0f;
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, PPtr<Material>(material->GetInstanceID()));
        // The light-probe test relies on this value: a tree outside the probe range shows the
        // prefab's usage 1, while one inside it shows 2.
        renderer->SetLightProbeUsage(1);
        return renderer;
    }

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
        // The asset is left empty here. A test that needs the batch manager to supply a material
        // and a mesh has to give the billboard a filled asset before it constructs its renderer.
        prefab.billboard->SetBillboard(PPtr<BillboardAsset>(NewAsset<BillboardAsset>()->GetInstanceID()));
        prefab.root = &CreateGameObjectWithComponents("LOD Tree", "Transform", "LODGroup", nullptr);
        // The root goes to the back while the other objects go to the front, so it remains the
        // last entry. The test that destroys the root relies on this when it removes the entry
        // with pop_back.
        m_GameObjects.push_back(prefab.root);
        prefab.group = static_cast<LODGroup*>(prefab.root->FindComponentOfExactClass(LODGroup::kClassID));
        // The levels are sized before they are filled, since the calls below index them directly.
        // Level i corresponds to bit i of a renderer's LOD mask.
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
        // A is listed a second time on purpose. Its mask becomes 0b011, and each tree gets two
        // nodes for it, one for each listing.
        list(prefab.group->GetLODs()[1], {prefab.a, prefab.b});
        list(prefab.group->GetLODs()[2], {prefab.billboard});
        return prefab;
    }

    // Prototype 1 the LOD tree; instances 8, 9 and 10 of it after the eight mesh trees.
    void AddLODTrees(const LODTreePrefab& prefab)
    {
        // The fixture already holds prototype 0, so the first call adds prototype 1. The fields
        // are written directly instead of being derived from a prefab by RefreshPrototypes, so
        // what this function sets is all that the renderer can see.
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
            // The index is fixed at 1 even when the function is called again and adds prototype 2.
            // A test that wants trees of the second prototype must rewrite the index of the new
            // instances itself.
            tree.index = 1;
            m_Trees.m_Instances.push_back(tree);
        }
    }
};
} // namespace

TEST_F(TreeLODRendererTest, EachInstanceGetsOneGroupWithARendererPerListingAndTheBillboardLast)
{
    const LODTreePrefab prefab = NewLODTree();
    AddLODTrees(prefab);
    // This is a copy and not a reference, because the push_back below may move the vector's
    // elements. It becomes instance 11.
    TreeInstance outside = m_Trees.m_Instances[8];
    outside.index = 9; // beyond the two prototypes
    m_Trees.m_Instances.push_back(outside);
    TreeRenderer renderer(m_Trees, Vector3f(0, 0, 0));

    const auto& nodes = renderer.GetLODNodes();
    ASSERT_EQ(nodes.size(), 3u * 4u) << "A twice, B once and the billboard, for each of three trees";
    const int32_t a = prefab.a->GetInstanceID();
    const int32_t b = prefab.b->GetInstanceID();
    const auto& infos = renderer.GetPrototypeLODInfo();
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_TRUE(infos[0].renderers.empty());
    ASSERT_EQ(infos[1].renderers.size(), 2u);
    // The list is searched by id, so the order of the two entries does not matter. A is listed in
    // levels 0 and 1, which gives 0b011, and B only in level 1, which gives 0b010. Any other
    // renderer would be compared with 0 and fail. The billboard is not in this list.
    for (const auto& info : infos[1].renderers)
    {
        EXPECT_EQ(info.mask, info.renderer == a ? 0b011u : info.renderer == b ? 0b010u : 0u);
    }
    EXPECT_NE(infos[1].windAssetID, 0);
    // Wind is kept once for each LOD tree and not for each renderer, so twelve nodes share three
    // records.
    EXPECT_EQ(renderer.GetWindRecords().size(), 3u);

    // The masks of a tree's four nodes in listing order: A from level 0, A from level 1, B, then
    // the billboard. Both A nodes carry A's full mask and not just the bit of their own listing.
    const uint32_t masks[4] = {0b011, 0b011, 0b010, 0b100};
    const uint16_t manager = uint16_t(renderer.GetLODGroupManager().GetManagerID());
    EXPECT_NE(manager, 0u) << "not the global manager's id";
    EXPECT_EQ(renderer.GetLODGroupManager().GetEntryCount(), 4u) << "the reserved entry and one a tree";
    for (size_t tree = 0; tree < 3; ++tree)
    {
        // Each tree takes four consecutive nodes, so instances 8, 9 and 10 start at nodes 0, 4 and
        // 8. Entry 0 of the LOD manager is reserved, so their groups are 1, 2 and 3.
        EXPECT_EQ(renderer.GetFirstNode(8 + tree), int32_t(tree * 4));
        for (size_t k = 0; k < 4; ++k)
        {
            SCOPED_TRACE(tree * 4 + k);
            const SceneNode& node = nodes[tree * 4 + k];
            EXPECT_EQ(node.lodMask, masks[k]);
            EXPECT_EQ(node.lodDataSet, manager);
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
    ASSERT_EQ(collected.size(), renderer.GetMeshTrees().size() + nodes.size());
    EXPECT_EQ(collected.back().layer, 3);

    // Its LOD group gone, the tree gets no renderers at the next set-up.
    DestroyGameObject(*prefab.root);
    m_GameObjects.pop_back();
    // ReloadTrees only drops what was built. The next Render builds it again, so a collection
    // between the two returns nothing, not even the mesh trees.
    renderer.ReloadTrees();
    dynamic_array<SceneNode> pending(kMemTerrain);
    renderer.CollectTreeRenderers(pending, bounds);
    EXPECT_TRUE(pending.empty()) << "nothing is handed out until the renderers are made again";
    renderer.Render(*m_Camera, {}, 0, 3, 5000.0f, 50.0f, 5.0f);
    EXPECT_TRUE(renderer.GetLODNodes().empty());
    // Only the reserved entry is left, so the groups of the three trees were given back.
    EXPECT_EQ(renderer.GetLODGroupManager().GetEntryCount(), 1u);
}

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

    // A tree's probe is the offset plus its instance index, provided that index is below the size.
    // With offset 30 and size 10, instances 8 and 9 get 38 and 39, while instance 10 is past the
    // end and keeps usage 1 with index -1. The second row has no range at all, and the third
    // covers all three.
    const Case cases[] = {
        {30, 10, {2, 2, 1}, {38, 39, -1}},
        {-1, 0, {1, 1, 1}, {-1, -1, -1}},
        {0, 100, {2, 2, 2}, {8, 9, 10}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        // The same renderer goes through all the rows, so a new range must also undo the last one:
        // the second row only passes if 38 and 39 are taken back to -1.
        renderer.SetLightProbeRange(c.offset, c.size);
        for (size_t tree = 0; tree < 3; ++tree)
        {
            const auto* mesh = static_cast<TreeIntermediateRenderer*>(renderer.GetLODNodes()[tree * 4].renderer);
            EXPECT_EQ(mesh->GetLightProbeUsage(), c.usage[tree]);
            EXPECT_EQ(mesh->GetLightingIndex(), c.index[tree]);
        }
        const auto* billboard = static_cast<TreeIntermediateRenderer*>(renderer.GetLODNodes()[3].renderer);
        EXPECT_EQ(billboard->GetLightProbeUsage(), 0) << "the prefab's billboard takes no probes";
    }
}

TEST_F(TreeLODRendererTest, WindIsTakenOnceBetweenCollectionsAndOnlyForVisitedTrees)
{
    AddLODTrees(NewLODTree());
    TreeRenderer renderer(m_Trees, Vector3f(0, 0, 0));
    renderer.Render(*m_Camera, {}, 0, 0, 5000.0f, 50.0f, 5.0f);
    dynamic_array<SceneNode> nodes(kMemTerrain);
    dynamic_array<AABB> bounds(kMemTerrain);
    renderer.CollectTreeRenderers(nodes, bounds);
    // Collected nodes hold the mesh trees first and the LOD nodes after them, so LOD node n is
    // found at first + n.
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
    std::vector<uint8_t> done(nodes.size(), 0);
    PrepareVisibleTreeRenderers(visible, std::span<const SceneNode>(nodes.data(), nodes.size()), done);
    EXPECT_EQ(updated(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(done[first], 1u);
    // The second A node belongs to a tree whose wind was taken, yet it is not in the visible list.
    // Preparation is marked for each node and not for each tree.
    EXPECT_EQ(done[first + 1], 0u);
    // The renderers of one instance share its record's block.
    const auto* a = static_cast<LODTreeInstanceRenderer*>(nodes[first].renderer);
    const auto* b = static_cast<LODTreeInstanceRenderer*>(nodes[first + 2].renderer);
    EXPECT_NE(a->GetCustomProperties(), nullptr);
    EXPECT_EQ(a->GetCustomProperties(), b->GetCustomProperties());

    renderer.CollectTreeRenderers(nodes, bounds);
    EXPECT_EQ(updated(), (std::vector<bool>{false, false, false})) << "collection starts a new frame";
}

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

    // In the first row 5333 objects sum to 31998 indices and the 5334th brings them to 32004,
    // which crosses the limit; that object still belongs to the run, and 66 remain. Vertices stay
    // at 4 each and do not interfere. In the second row one object has 40000 vertices and the
    // second makes 80000, so the run ends at two. A count of zero gives no run at all, not an
    // empty one.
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

TEST_F(TreeLODRendererTest, PrototypesSharingABillboardAssetRegisterItTwiceAndJoinTheFirstNode)
{
    const LODTreePrefab prefab = NewLODTree();
    AddLODTrees(prefab);
    AddLODTrees(prefab);
    // AddLODTrees gave the second three trees prototype 1 as well. They are moved to prototype 2
    // so that both prototypes are in use with the same billboard asset.
    for (size_t i = 11; i < 14; ++i)
    {
        m_Trees.m_Instances[i].index = 2;
    }
    TreeRenderer renderer(m_Trees, Vector3f(0, 0, 0));
    if (GetBillboardBatchManager() == nullptr)
    {
        GTEST_SKIP() << "no billboard batch manager";
    }
    const auto& assets = renderer.GetBillboardAssets();
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_EQ(assets[0].assetID, assets[1].assetID);
    // The billboard is the last of each tree's four nodes, so the six trees have it at 4k + 3,
    // from 3 to 23. Trees of the second prototype find the first entry with their asset id, which
    // leaves the second entry's list empty.
    EXPECT_EQ(assets[0].nodes, (std::vector<int64_t>{3, 7, 11, 15, 19, 23}));
    EXPECT_TRUE(assets[1].nodes.empty());
}

TEST_F(TreeLODRendererTest, ABillboardTreeDrawsWithTheDefaultBlockAndItsInstanceData)
{
    AddLODTrees(NewLODTree());
    TreeRenderer renderer(m_Trees, Vector3f(0, 0, 0));
    auto* billboard = static_cast<BillboardTreeInstanceRenderer*>(renderer.GetLODNodes()[3].renderer);
    ASSERT_EQ(billboard->GetKind(), TreeIntermediateRenderer::kBillboard);
    EXPECT_EQ(billboard->GetMaterial(0), 0) << "no batch material yet";

    // A material asking for no wind and a mesh to draw.
    auto* mesh = NewAsset<Mesh>();
    mesh->Reset();
    mesh->AfterLoad(kAfterLoadCreatedFromCode);
    auto* material = NewAsset<Material>();
    // Setting the material and mesh by hand takes the place of the batch manager, so the draw can
    // be tested without one.
    billboard->SetBillboard(material, mesh);
    EXPECT_EQ(billboard->GetMaterial(0), material->GetInstanceID());
    EXPECT_TRUE(billboard->HasNoWind());
    billboard->UpdateWind();
    EXPECT_FLOAT_EQ(billboard->GetWindValue(), 0.0f);

    m_Device->SetCallLogging(true);
    m_Device->ClearCallLog();
    billboard->RenderSingle(ShaderChannelBindings());
    const std::vector<int32_t>& names = m_Device->GetAppliedPropertyNames();
    // Only the names of the applied properties are checked. The mesh has no vertices, so there is
    // no geometry to compare.
    EXPECT_NE(std::find(names.begin(), names.end(), FastPropertyName("_InstanceData").index), names.end());
    m_Device->SetCallLogging(false);
}

TEST_F(TreeLODRendererTest, EachFrameTakesTheGlobalLODSettingsAndFollowsAGoneWindAsset)
{
    const LODTreePrefab prefab = NewLODTree();
    AddLODTrees(prefab);
    TreeRenderer renderer(m_Trees, Vector3f(0, 0, 0));
    LODGroupManager* global = GetLODGroupManager();
    ASSERT_NE(global, nullptr);
    // The global manager is shared with whatever runs later in the process, so its values are
    // saved here and put back below. Between the change and the restore there are only EXPECT
    // checks, which do not leave the function, so the restore is reached even when one of them
    // fails.
    const float bias = global->GetLODBias();
    const int32_t level = global->GetMaximumLODLevel();
    global->SetLODBias(2.5f);
    global->SetMaximumLODLevel(1);
    renderer.Render(*m_Camera, {}, 0, 0, 5000.0f, 50.0f, 5.0f);
    EXPECT_FLOAT_EQ(renderer.GetLODGroupManager().GetLODBias(), 2.5f);
    EXPECT_EQ(renderer.GetLODGroupManager().GetMaximumLODLevel(), 1);
    global->SetLODBias(bias);
    global->SetMaximumLODLevel(level);

    ASSERT_NE(renderer.GetWindRecords().at(0).windAsset, nullptr);
    Tree* tree = static_cast<Tree*>(prefab.a->GetGameObjectPtr()->FindComponentOfExactClass(Tree::kClassID));
    Object* asset = DereferenceInstanceID(tree->GetWindAsset().GetInstanceID());
    // The asset leaves the fixture's list before it is deleted, so the list does not keep a
    // pointer to a freed object.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), asset));
    DeleteObjectNow(asset);
    // The records hold a plain pointer to the wind asset. This Render has to look the asset up
    // again, otherwise they would still point at freed memory.
    renderer.Render(*m_Camera, {}, 0, 0, 5000.0f, 50.0f, 5.0f);
    for (const auto& record : renderer.GetWindRecords())
    {
        EXPECT_EQ(record.windAsset, nullptr);
    }
    EXPECT_EQ(renderer.GetWindPropertyBlock(0, false).properties, nullptr) << "no wind without its asset";
}

TEST_F(TreeLODRendererTest, ACameraSeeingBillboardTreesOfOnePrototypeDrawsThemAsOneRunOfTheirOwnInstances)
{
    BillboardBatchManager* batches = GetBillboardBatchManager();
    if (batches == nullptr)
    {
        GTEST_SKIP() << "no billboard batch manager";
    }
    // A billboard asset the batch manager takes: one image, a square outline and a material.
    auto* shader = NewAsset<Shader>();
    EXPECT_EQ(
        CaptureReports([&] { shader->SetScript(EngineString("Shader \"Test/Tree\" { SubShader { Pass { } } }")); }),
        "");
    Material* source = Material::CreateWithShader(shader, 0);
    m_Objects.insert(m_Objects.begin(), source);
    auto* asset = NewAsset<BillboardAsset>();
    asset->SetSize(2.0f, 1.0f, 4.0f);
    const Vector4f image(0.0f, 0.0f, 1.0f, 1.0f);
    const uint8_t rotated = 0;
    asset->SetImageTexCoords(&image, 1);
    asset->SetRotated(&rotated, 1);
    const Vector2f outline[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    asset->SetOutline(outline, 4, indices, 6);
    asset->SetMaterial(PPtr<Material>(source->GetInstanceID()));
    const LODTreePrefab prefab = NewLODTree();
    // Replaces the empty asset from NewLODTree. This has to happen before the TreeRenderer is
    // constructed, since that is when billboard assets are registered.
    prefab.billboard->SetBillboard(PPtr<BillboardAsset>(asset->GetInstanceID()));
    AddLODTrees(prefab);
    TreeRenderer renderer(m_Trees, Vector3f(0, 0, 0));
    // The refresh comes after the renderer has registered its asset, and the material and mesh are
    // read only afterwards.
    batches->Refresh();
    Material* material = batches->GetTreeMaterial(asset->GetInstanceID());
    Mesh* mesh = batches->GetMesh(asset->GetInstanceID());
    ASSERT_NE(material, nullptr);
    ASSERT_NE(mesh, nullptr);

    // Six billboard trees of the prototype in view, in the camera's one-frame list, which destroys them
    // (destructor only) at the frame's end or, should the test stop before, before their storage goes.
    constexpr int kTrees = 6;
    // The last tree belongs to a second terrain whose instance of that index has no width: a run
    // leaves it out only when it reads each instance from the tree's own renderer.
    TreeDatabase otherTrees{nullptr};
    for (const TreeDatabase::Prototype& prototype : m_Trees.m_Prototypes)
    {
        // The fields are copied one by one, and the material copies a prototype owns are not among
        // them. Cleaning up one database therefore cannot destroy materials the other still refers
        // to.
        TreeDatabase::Prototype& copy = otherTrees.m_Prototypes.emplace_back();
        copy.kind = prototype.kind;
        copy.lodGroup = prototype.lodGroup;
        copy.billboardRenderer = prototype.billboardRenderer;
        copy.mesh = prototype.mesh;
        copy.bounds = prototype.bounds;
    }
    for (const TreeInstance& instance : m_Trees.m_Instances)
    {
        otherTrees.m_Instances.push_back(instance);
    }
    // The sixth tree uses instance 8 + 5 % 3 = 10 of this database. The third tree has index 10 as
    // well, but in the first database, where the width is still 1. A run that read every instance
    // from one renderer would treat the two alike.
    otherTrees.m_Instances[10].widthScale = 0.0f;
    TreeRenderer otherRenderer(otherTrees, Vector3f(0, 0, 0));

    struct alignas(BillboardTreeInstanceRenderer) Storage
    {
        unsigned char bytes[sizeof(BillboardTreeInstanceRenderer)];
    };

    // Sized once and never grown: the trees are constructed in place in this memory, and moving it
    // would leave every pointer to them dangling.
    std::vector<Storage> storage(kTrees);

    // Locals are destroyed in reverse order. As this guard is declared after the storage and both
    // tree renderers, it empties the camera's list first, while the trees' memory and the
    // renderers they refer to still exist.
    struct ClearList
    {
        Camera& camera;

        ~ClearList() { camera.GetIntermediateRenderers().Clear(0); }
    } clearList{*m_Camera};

    std::vector<BillboardTreeInstanceRenderer*> trees;
    std::vector<BatchRenderObject> objects(kTrees);
    for (int i = 0; i < kTrees; ++i)
    {
        // Placement new, so there must be no matching delete. The first five trees refer to the
        // first renderer and the last one to the other. The instance index cycles through 8, 9,
        // 10, 8, 9, 10.
        auto* tree = new (&storage[size_t(i)]) BillboardTreeInstanceRenderer(i + 1 < kTrees ? renderer : otherRenderer,
                                                                             8 + i % 3, -1, asset->GetInstanceID(), 0);
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(100.0f + 20.0f * float(i), 0.0f, 500.0f));
        tree->Initialize(matrix, AABB(Vector3f(0, 1, 0), Vector3f(1, 1, 1)), 0, 0, 0, false);
        tree->SetBillboard(material, mesh);
        m_Camera->GetIntermediateRenderers().Add(tree);
        trees.push_back(tree);
        objects[size_t(i)].worldMatrix = matrix;
        objects[size_t(i)].source = tree;
    }
    m_Device->SetCallLogging(true);
    // A list that forbids batching draws every object as a run of one.
    m_Device->ClearCallLog();
    trees[0]->RenderBatch(objects.data(), kTrees, false, ShaderChannelBindings());
    // The widthless tree counts here too: drawn alone it still makes its own call, so there are
    // six. It is left out only when trees are merged into a chunk.
    EXPECT_EQ(m_Device->CountCalls("DrawChunk"), 0);
    EXPECT_EQ(m_Device->CountCalls("DrawBuffers"), kTrees);

    // The frame ends by destroying the camera's one-frame renderers.
    m_Device->ClearCallLog();
    m_Device->ClearDrawnChunks();
    // The camera builds its own batches from its one-frame list; the objects array above is not
    // used for this. Reports made during the render are captured and not checked.
    CaptureReports([&] { m_Camera->StandaloneRender(0, nullptr, ""); });
    EXPECT_EQ(m_Device->CountCalls("DrawChunk"), 1) << "one run of the six trees";
    EXPECT_EQ(m_Device->CountCalls("DrawBuffers"), 0) << "no tree alone";
    ASSERT_EQ(m_Device->GetDrawnChunks().size(), 1u);
    EXPECT_EQ(m_Device->GetDrawnChunks()[0].vertexCount, 5u * mesh->GetVertexCount()) << "the widthless one left out";
    // The list was emptied at the end of the render, so the guard has nothing left to destroy when
    // the test gets this far.
    EXPECT_EQ(m_Camera->GetIntermediateRenderers().GetCount(), 0u);
    m_Device->SetCallLogging(false);
}

TEST_F(TreeLODRendererTest, AnLODRendererBatchesOnlyWhileItsTreeHasNoWind)
{
    // Starting with a new manager keeps wind or zones left by an earlier test out of the first
    // check, which needs still air.
    SpeedTreeWindManager::Cleanup();
    SpeedTreeWindManager::Initialize();
    ASSERT_NE(GetSpeedTreeWindManager(), nullptr);
    ASSERT_NE(GetSpeedTreeWindManager()->GetKit(), nullptr);
    AddLODTrees(NewLODTree());
    TreeRenderer renderer(m_Trees, Vector3f(0, 0, 0));
    dynamic_array<SceneNode> nodes(kMemTerrain);
    dynamic_array<AABB> bounds(kMemTerrain);
    renderer.CollectTreeRenderers(nodes, bounds);
    auto* a = static_cast<LODTreeInstanceRenderer*>(renderer.GetLODNodes()[0].renderer);
    ASSERT_EQ(a->GetKind(), TreeIntermediateRenderer::kLOD);
    ASSERT_FALSE(a->HasNoWind()) << "its material asks for wind";
    a->UpdateWind();
    EXPECT_FALSE(a->IsWindActive()) << "no wind zone blows";
    EXPECT_TRUE(a->CanBatch());

    Vorla::GameObject& zoneObject = CreateGameObjectWithComponents("Zone", "Transform", "WindZone", nullptr);
    m_GameObjects.insert(m_GameObjects.begin(), &zoneObject);
    auto* zone = static_cast<WindZone*>(zoneObject.FindComponentOfExactClass(WindZone::kClassID));
    zone->SetMode(kWindZoneDirectional);
    zone->SetWindMain(1.0f);
    GetSpeedTreeWindManager()->Update(0.05f);
    // The collection is needed before wind can be taken again. UpdateWind takes it once for each
    // tree between collections, so without this call the second one would keep the still air of
    // the first.
    renderer.CollectTreeRenderers(nodes, bounds);
    a->UpdateWind();
    EXPECT_TRUE(a->IsWindActive());
    EXPECT_FALSE(a->CanBatch());
}
