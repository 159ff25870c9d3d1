/*
 * Tests the one-frame renderers at three joints: the user list through which an asset notifies
 * them, what creation stores in a renderer and its scene node, and what a draw sends to the
 * device. A recording renderer writes its notices to a shared log, so the order of the log is the
 * order of the notices. The tests that draw run on a fixture whose device records its calls; they
 * clear that record just before the step under test and count afterwards. Renderers made into an
 * IntermediateRendererList go back to their pool when that list is cleared.
 */
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Pools/MemoryPool.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/Renderers/Intermediate/IntermediateRenderer.h"
#include "Runtime/Renderers/Mesh/tests/MeshDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// An intermediate renderer of its own kind that records the notices it gets, in one shared log.
class NoticeRecordingRenderer : public IntermediateRenderer
{
public:
    // The log is held by reference and must outlive the renderer. Renderers given the same log
    // show their order relative to each other.
    NoticeRecordingRenderer(std::string inName, std::vector<std::string>& inLog)
        : name(std::move(inName))
        , log(inLog)
    {
    }

    void Render(int32_t, const ShaderChannelBindings&) override {}

    void OnSourceDestroyed() override { log.push_back(name + " destroyed"); }

    void OnSourceChanged() override { log.push_back(name + " changed"); }

    // AddToBack takes the node off its present list first, so a second call with the same list
    // moves the renderer and does not list it twice.
    void LinkTo(IntermediateUserList& list) { list.AddToBack(m_SourceUserNode); }

    std::string name;
    std::vector<std::string>& log;
};

// The offset goes into the fourth column, rows 0 to 2, and the rest stays identity: (10, 0, 0)
// takes the point (1, 2, 3) to (11, 2, 3).
Matrix4x4f IntermediateTestTranslation(float x, float y, float z)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.Get(0, 3) = x;
    matrix.Get(1, 3) = y;
    matrix.Get(2, 3) = z;
    return matrix;
}
} // namespace

TEST(IntermediateUsers, NotifiesInLinkOrderAndMovesARelinkedRendererToTheBack)
{
    std::vector<std::string> log;
    IntermediateUserList list;
    NoticeRecordingRenderer r1("r1", log), r2("r2", log), r3("r3", log);
    r1.LinkTo(list);
    r2.LinkTo(list);
    r3.LinkTo(list);
    list.Notify(IntermediateUserList::kSourceChanged);
    EXPECT_EQ(log, (std::vector<std::string>{"r1 changed", "r2 changed", "r3 changed"}));

    log.clear();
    // Linking r1 again turns the order r1, r2, r3 into r2, r3, r1, while the count stays 3.
    r1.LinkTo(list);
    list.Notify(IntermediateUserList::kSourceDestroyed);
    EXPECT_EQ(log, (std::vector<std::string>{"r2 destroyed", "r3 destroyed", "r1 destroyed"}));
    EXPECT_EQ(list.Count(), 3);

    log.clear();
    list.Notify(2);
    EXPECT_TRUE(log.empty()) << "kind 2 calls nothing";
    IntermediateUserList empty;
    // Only the head stands on this list and its renderer pointer is null, so the walk has to end
    // before calling anything.
    empty.Notify(IntermediateUserList::kSourceChanged);
    EXPECT_TRUE(empty.IsEmpty());

    // A renderer that goes unlinks itself; clearing frees every node.
    {
        NoticeRecordingRenderer r4("r4", log);
        r4.LinkTo(list);
        EXPECT_EQ(list.Count(), 4);
    }
    EXPECT_EQ(list.Count(), 3);
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    // r2 is still alive, so its node shows that Clear nulls the links of the nodes as well as
    // resetting the head.
    EXPECT_FALSE(r2.GetUserNode().IsLinked());
}

using IntermediateRenderers = MeshDeviceTest;

TEST_F(IntermediateRenderers, CreationStoresWhatCullingNeeds)
{
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(6);
    mesh->SetSubMeshCount(2, true);
    IntermediateRendererList list;
    const Matrix4x4f matrix = IntermediateTestTranslation(10, 0, 0);

    // Pairs of the value handed to Create and the value the renderer must then report.
    struct Case
    {
        int32_t layer;
        int32_t storedLayer;
        int32_t submesh;
        int32_t storedSubmesh;
    };

    // Layers 5 and 31 are kept, while 32, one past the last bit of a 32-bit layer mask, becomes 0.
    // The mesh has two submeshes, so 1 is kept and both -1 and 2 fall back to 0.
    for (const Case c : {Case{5, 5, 1, 1}, Case{32, 0, -1, 0}, Case{31, 31, 2, 0}})
    {
        SCOPED_TRACE(c.layer);
        MeshIntermediateRenderer* renderer =
            MeshIntermediateRenderer::Create(matrix, mesh.get(), 77, c.layer, 0, false, c.submesh, &list);
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetLayer(), c.storedLayer);
        EXPECT_EQ(renderer->GetLayerMask(), 1u << c.storedLayer);
        EXPECT_EQ(renderer->GetSubsetIndex(0), c.storedSubmesh);
        // The renderer has a single material and returns it even for index 3, beyond its count of
        // 1.
        EXPECT_EQ(renderer->GetMaterial(3), 77);
        EXPECT_EQ(renderer->GetMaterialCount(), 1);
        EXPECT_EQ(renderer->GetRendererKind(), kRendererIntermediate);
        EXPECT_TRUE(renderer->IsVisible());
        EXPECT_FALSE(renderer->IsTransformDirty());
        EXPECT_FALSE(renderer->IsBoundsDirty());
        EXPECT_EQ(renderer->GetCastShadows(), 0);
        EXPECT_TRUE(renderer->CanBatch());
    }
    ASSERT_EQ(list.GetCount(), 3u);
    // Node 1 belongs to the second case, whose layer 32 was stored as 0.
    const SceneNode& node = list.GetNodes()[1];
    EXPECT_EQ(node.layer, 0);
    EXPECT_EQ(node.staticIndex, -1);
    EXPECT_EQ(node.lodDataSet, 0);
    EXPECT_EQ(node.lodGroup, 0);
    EXPECT_EQ(node.lodMask, 0u);
    EXPECT_EQ(node.needsWillRenderObject, 0);
    EXPECT_EQ(node.boundsDirty, 0);
    EXPECT_EQ(node.removalPending, 0);
    // The list holds world-space boxes: the translation by 10 moves the centre of the mesh's box
    // along x and leaves its extent alone.
    const AABB expected = TransformAABB(mesh->GetLocalAABB(), matrix);
    EXPECT_EQ(list.GetBounds()[0].m_Center, expected.m_Center);
    EXPECT_EQ(list.GetBounds()[0].m_Extent, expected.m_Extent);
    EXPECT_EQ(list.GetCapacity(), 4u) << "the entry array doubles from 1";

    MemoryPool& pool = *GetMeshIntermediateRendererPool();
    // The count is taken with all three renderers alive and compared by difference, so other users
    // of the pool do not matter. Clear takes the number of entries to keep: Clear(1) gives two
    // renderers back, Clear(0) the third.
    const size_t before = pool.GetAllocatedCount();
    list.Clear(1);
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(pool.GetAllocatedCount(), before - 2);
    list.Clear(0);
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(pool.GetAllocatedCount(), before - 3);
    // The mesh is still alive, so this shows that deleted renderers have left its user list.
    EXPECT_TRUE(mesh->GetIntermediateUsers().IsEmpty());
}

TEST_F(IntermediateRenderers, WithoutAMeshItHasZeroBoundsAndDrawsNothing)
{
    IntermediateRendererList list;
    MeshIntermediateRenderer* renderer =
        MeshIntermediateRenderer::Create(IntermediateTestTranslation(1, 2, 3), nullptr, 1, 0, 1, true, 0, &list);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetLocalAABB().m_Extent, Vector3f(0, 0, 0));
    EXPECT_FALSE(renderer->CanBatch());
    device->ClearCallLog();
    renderer->Render(0, ShaderChannelBindings());
    EXPECT_EQ(device->CountCalls("DrawBuffers"), 0);
    list.Clear(0);
}

TEST_F(IntermediateRenderers, RendersItsSubmeshWithTheCustomProperties)
{
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(6);
    mesh->SetSubMeshCount(2, true);
    // Submesh 1 gets indices of its own, so the draw below must list exactly 3, 4, 5; drawing
    // submesh 0 or the whole mesh would not pass unnoticed.
    const uint16_t second[] = {3, 4, 5};
    mesh->SetTriangles(second, 3, 1, kMeshTopologyTriangles);
    IntermediateRendererList list;
    MeshIntermediateRenderer* renderer =
        MeshIntermediateRenderer::Create(IntermediateTestTranslation(0, 0, 0), mesh.get(), 1, 0, 1, true, 1, &list);
    ASSERT_NE(renderer, nullptr);
    ShaderChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, 0);
    device->ClearCallLog();
    renderer->Render(0, bindings);
    EXPECT_EQ(device->CountCalls("ApplyShaderProperties"), 0);
    ASSERT_EQ(device->GetDrawnBuffers().size(), 1u);
    EXPECT_EQ(device->GetDrawnBuffers()[0].indices, (std::vector<uint16_t>{3, 4, 5}));

    // A default-made set is enough: setting the pointer alone makes the next draw apply properties
    // once, where the draw before it applied none.
    const ShaderPropertyValues properties;
    renderer->SetCustomProperties(&properties);
    renderer->Render(0, bindings);
    EXPECT_EQ(device->CountCalls("ApplyShaderProperties"), 1);
    list.Clear(0);
}

TEST_F(IntermediateRenderers, MeshTellsItsRenderersAboutBoundsAndItsEnd)
{
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(3);
    MeshObjectPtr<MeshUserComponent> user = MakeMeshUser(*mesh);
    std::vector<std::string> log;
    NoticeRecordingRenderer watcher("watcher", log);
    watcher.LinkTo(mesh->GetIntermediateUsers());
    IntermediateRendererList list;
    MeshIntermediateRenderer* first =
        MeshIntermediateRenderer::Create(IntermediateTestTranslation(0, 0, 0), mesh.get(), 1, 0, 1, true, 0, &list);
    MeshIntermediateRendererWithDistanceSortingOrder* sorted = MeshIntermediateRendererWithDistanceSortingOrder::Create(
        IntermediateTestTranslation(0, 0, 0), mesh.get(), 9, AABB(), 1, 0, 1, true, 0, &list);
    ASSERT_NE(sorted, nullptr);
    EXPECT_EQ(sorted->GetDistanceSortingOrder(), 9);
    // The watcher linked by hand plus the two renderers that Create linked to the mesh.
    EXPECT_EQ(mesh->GetIntermediateUsers().Count(), 3);

    // Drops whatever the component heard during set-up, so that the single bounds message stands
    // alone. SetBounds must reach both audiences: components using the mesh and the intermediate
    // user list.
    user->heard.clear();
    mesh->SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    EXPECT_EQ(user->heard, (std::vector<std::string>{"OnDidModifyMeshBounds"}));
    EXPECT_EQ(log, (std::vector<std::string>{"watcher changed"}));

    log.clear();
    // The mesh goes first while its renderers live on. They must drop their mesh pointer and leave
    // the list, or the draw and the Clear below would reach into freed memory.
    mesh.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"watcher destroyed"}));
    EXPECT_EQ(first->GetMesh(), nullptr);
    EXPECT_EQ(sorted->GetMesh(), nullptr);
    EXPECT_FALSE(first->GetUserNode().IsLinked());
    EXPECT_FALSE(watcher.GetUserNode().IsLinked());
    device->ClearCallLog();
    first->Render(0, ShaderChannelBindings());
    EXPECT_EQ(device->CountCalls("DrawBuffers"), 0);
    list.Clear(0); // touches no list of the mesh that is gone
}

TEST_F(IntermediateRenderers, SceneWideListTakesRenderersWithoutAList)
{
    // The renderer scene installs its list; without one a renderer without a list is only made.
    IntermediateRendererList scene;
    SetSceneIntermediateRenderers(&scene);
    // The null list argument sends the renderer to the installed scene list, which then owns it;
    // that is why the returned pointer is not kept.
    MeshIntermediateRenderer::Create(IntermediateTestTranslation(0, 0, 0), nullptr, 1, 0, 1, true, 0, nullptr);
    EXPECT_EQ(scene.GetCount(), 1u);
    scene.Clear(0);
    EXPECT_EQ(scene.GetCount(), 0u);
    // The installed list is a local of this test, so the global pointer has to be reset before it
    // goes out of scope, or later renderers would be added to a dead list.
    SetSceneIntermediateRenderers(nullptr);
    EXPECT_EQ(GetSpriteIntermediateRendererPool()->GetChunkSize(), 65536);
}
