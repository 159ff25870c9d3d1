// The tree component's wind: the zones' force in the tree's own space without a wind asset, and
// with one the wind parameter set computed once a frame by the first tree of a level-of-detail
// group and copied by the others.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Pools/MemoryPool.h"
#include "Runtime/Renderers/Billboard/BillboardRenderer.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindProperties.h"
#include "Runtime/Terrain/tests/TreeWindFixture.h"

#include <numbers>
#include <vector>

namespace
{
class TreeComponentTest : public TreeWindTest
{
protected:
    void TearDown() override
    {
        TreeWindTest::TearDown();
        for (Material* material : m_Materials)
        {
            DeleteObjectNow(material);
        }
    }

    // A tree of the renderer kind at the position, turned by `yaw` radians about y.
    Tree& MakeTree(const char* renderer, const Vector3f& position = Vector3f(5, 0, 0), float yaw = 0.0f)
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents("Tree", "Transform", renderer, "Tree", nullptr);
        m_Objects.push_back(&object);
        Transform& transform = *GetTransformOf(object);
        transform.SetPosition(position);
        transform.SetRotation(Quaternionf(0.0f, std::sin(0.5f * yaw), 0.0f, std::cos(0.5f * yaw)));
        return *static_cast<Tree*>(object.FindComponentOfExactClass(Tree::kClassID));
    }

    static Renderer& RendererOf(const Tree& tree)
    {
        return *static_cast<Renderer*>(tree.GetGameObjectPtr()->FindComponentDerivedFrom(Renderer::kClassID));
    }

    // A material whose stored "_WindQuality" is `quality` (none when negative).
    Material& WindMaterial(float quality)
    {
        Material* material = Material::CreateWithMaterial(nullptr, 0);
        if (quality >= 0.0f)
        {
            material->GetWritableSavedProperties().m_Floats[FastPropertyName("_WindQuality")] = quality;
        }
        m_Materials.push_back(material);
        return *material;
    }

    static void GiveMaterial(Tree& tree, Material& material)
    {
        Renderer& renderer = RendererOf(tree);
        if (auto* billboard = dynamic_cast<BillboardRenderer*>(&renderer))
        {
            billboard->SetBatchMaterialAndMesh(&material, nullptr);
            return;
        }
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(0, PPtr<Material>(material.GetInstanceID()));
    }

    static const MaterialPropertyBlock& BlockOf(const Tree& tree)
    {
        return RendererOf(tree).GetOrCreatePropertyBlock();
    }

    static std::vector<float> Values(const MaterialPropertyBlock& block)
    {
        return std::vector<float>(block.GetValuesBegin(), block.GetValuesBegin() + block.GetValueCount());
    }

    // A group on its own object whose levels hold the trees' renderers, in order.
    LODGroup& Group(const std::vector<Tree*>& levels)
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents("Group", "Transform", "LODGroup", nullptr);
        m_Objects.push_back(&object);
        auto* group = static_cast<LODGroup*>(object.FindComponentOfExactClass(LODGroup::kClassID));
        group->GetLODs().resize(levels.size());
        for (size_t i = 0; i < levels.size(); ++i)
        {
            LODRenderer entry;
            entry.renderer = PPtr<Renderer>(RendererOf(*levels[i]).GetInstanceID());
            group->GetLODs()[i].renderers.push_back(entry);
        }
        group->RegisterRenderers();
        return *group;
    }

    std::vector<Material*> m_Materials;
};

bool Batches(const Tree& tree)
{
    return static_cast<const MeshRenderer&>(*tree.GetGameObjectPtr()->FindComponentOfExactClass(MeshRenderer::kClassID))
        .CanBatch();
}
} // namespace

TEST_F(TreeComponentTest, WithoutAWindAssetTheZonesForceIsWrittenInTheTreesSpace)
{
    Tree& tree = MakeTree("MeshRenderer", Vector3f(5, 0, 0), 0.5f * std::numbers::pi_v<float>);
    EXPECT_NE(tree.GetGameObjectPtr()->GetChangeInterestMask() & Renderer::kWillRenderObjectInterest, 0u);
    // A property left from before is dropped.
    RendererOf(tree).GetOrCreatePropertyBlock().AddPropertyFloat(FastPropertyName("_Stale"), 1.0f);

    // Through the message: the class hooks registered the handler.
    MessageData data;
    RendererOf(tree).SendMessageToGameObject(kWillRenderObject, data);
    const MaterialPropertyBlock& calm = BlockOf(tree);
    ASSERT_EQ(calm.GetPropertyCount(), 1u);
    ASSERT_NE(calm.FindVector(FastPropertyName("_Wind")), nullptr);
    EXPECT_EQ(*calm.FindVector(FastPropertyName("_Wind")), Vector4f(0, 0, 0, 0));
    EXPECT_NE(calm.GetHash(), 0u);
    EXPECT_TRUE(Batches(tree));

    // The zone blows along world +x; the tree, turned a quarter about y, has its +z there.
    MakeZone(kWindZoneDirectional, 2.0f);
    const Vector4f world = WindZoneManager::Get()->ComputeWindForce(RendererOf(tree).GetWorldAABB());
    ASSERT_GT(world.x, 0.0f);
    tree.OnWillRenderObject();
    const Vector4f local = *BlockOf(tree).FindVector(FastPropertyName("_Wind"));
    EXPECT_NEAR(local.x, 0.0f, 1e-4f);
    EXPECT_NEAR(local.y, world.y, 1e-4f);
    EXPECT_NEAR(local.z, world.x, 1e-4f);
    EXPECT_EQ(local.w, world.w);
    EXPECT_TRUE(Batches(tree));
}

TEST_F(TreeComponentTest, AWindAssetWithoutWindQualityClearsTheBlockEveryFrame)
{
    SpeedTreeWindAsset& asset = MakeAsset(MakeBlock());
    for (float quality : {-1.0f, 0.0f})
    {
        SCOPED_TRACE(quality);
        Tree& tree = MakeTree("MeshRenderer");
        tree.SetWindAsset(PPtr<SpeedTreeWindAsset>(asset.GetInstanceID()));
        GiveMaterial(tree, WindMaterial(quality));
        for (int frame = 0; frame < 2; ++frame)
        {
            RendererOf(tree).GetOrCreatePropertyBlock().AddPropertyFloat(FastPropertyName("_Stale"), 1.0f);
            tree.OnWillRenderObject();
            EXPECT_TRUE(BlockOf(tree).IsEmpty());
            EXPECT_EQ(tree.GetLastWindUpdateTime(), -1.0f);
            EXPECT_TRUE(Batches(tree));
        }
    }
}

TEST_F(TreeComponentTest, TreesOfOneGroupSharingAnAssetComputeWindOnceAndCopyTheLeader)
{
    MakeZone(kWindZoneDirectional, 2.0f);
    SpeedTreeWindAsset& asset = MakeAsset(MakeBlock());
    Material& material = WindMaterial(1.0f);
    Tree& leader = MakeTree("MeshRenderer");
    Tree& follower = MakeTree("MeshRenderer");
    Tree& billboard = MakeTree("BillboardRenderer");
    for (Tree* tree : {&leader, &follower, &billboard})
    {
        tree->SetWindAsset(PPtr<SpeedTreeWindAsset>(asset.GetInstanceID()));
        GiveMaterial(*tree, material);
    }
    Group({&leader, &follower, &billboard});

    // The follower draws first; the leader's update runs once for both.
    follower.OnWillRenderObject();
    EXPECT_NE(leader.GetLastWindUpdateTime(), -1.0f);
    EXPECT_EQ(follower.GetLastWindUpdateTime(), -1.0f);
    const TreeWindClocks clocks = leader.GetWindState();
    leader.OnWillRenderObject();
    billboard.OnWillRenderObject();
    EXPECT_EQ(std::memcmp(&clocks, &leader.GetWindState(), sizeof(clocks)), 0) << "no second update this frame";
    EXPECT_EQ(Manager().GetSharedEntries().size() + Manager().GetLocalEntries().size(), 1u);

    const MaterialPropertyBlock& led = BlockOf(leader);
    ASSERT_EQ(led.GetValueCount(), size_t(kFullWindBlockFloats));
    EXPECT_EQ(led.GetValuesBegin()[0], 1.0f);
    EXPECT_EQ(Values(BlockOf(follower)), Values(led));
    EXPECT_FALSE(Batches(leader));
    EXPECT_FALSE(Batches(follower));

    // The billboard gets the billboard subset of the leader's values and its billboard wind value.
    MaterialPropertyBlock expected;
    CopyBillboardWindProperties(expected, led);
    EXPECT_EQ(BlockOf(billboard).GetValueCount(), size_t(kBillboardWindBlockFloats));
    EXPECT_EQ(Values(BlockOf(billboard)), Values(expected));
    EXPECT_EQ(static_cast<BillboardRenderer&>(RendererOf(billboard)).GetBillboardWind(),
              leader.GetWindState().clocks[0]);

    // Destroying a tree gives its mesh renderer back to batching with an empty block.
    follower.WillDestroy();
    EXPECT_TRUE(BlockOf(follower).IsEmpty());
    EXPECT_TRUE(Batches(follower));
}
