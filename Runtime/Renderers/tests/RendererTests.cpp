/*
 * Tests the renderer base through MeshRenderer, against the recording scene and animation module
 * of the support code. Creating or enabling a renderer only queues it;
 * Renderer::FlushPendingRenderers hands it to the scene, so tests flush before they look at scene
 * nodes, while disabling takes effect at once. The remaining tests cover values kept on the
 * renderer itself, such as sorting keys, lightmap indices and static-batch subsets, the boxes
 * derived from them, and what the class hooks set up before the tests run.
 */
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Loading/UnloadUnusedAssets.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Renderers/Mesh/tests/MeshTestSupport.h"
#include "Runtime/Renderers/RendererBounds.h"
#include "Runtime/Renderers/RendererLightmapHooks.h"
#include "Runtime/Renderers/tests/RendererTestSupport.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The user data must point to a vector of int32_t that outlives the registration of this callback.
void RecordRendererEvent(void* userData, Object*, int32_t kind)
{
    static_cast<std::vector<int32_t>*>(userData)->push_back(kind);
}

// Ten submeshes, submesh i one triangle spanning x in [2i, 2i + 1] at height i.
MeshObjectPtr<Mesh> MakeTenSubmeshMesh()
{
    // Each submesh has a box of its own, so a box tells which submeshes went into it: submesh 4
    // covers x 8 to 9 at height 4, submesh 9 covers x 18 to 19 at height 9, and the whole mesh
    // runs from (0, 0, 0) to (19, 9, 1).
    MeshObjectPtr<Mesh> mesh = MakeMesh();
    std::vector<Vector3f> positions;
    for (int i = 0; i < 10; ++i)
    {
        const float x = float(2 * i);
        positions.insert(positions.end(), {{x, float(i), 0}, {x + 1, float(i), 0}, {x, float(i), 1}});
    }
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    mesh->SetSubMeshCount(10, false);
    for (uint16_t i = 0; i < 10; ++i)
    {
        // No vertices are shared between submeshes: submesh 9 uses vertices 27 to 29.
        const uint16_t triangle[3] = {uint16_t(3 * i), uint16_t(3 * i + 1), uint16_t(3 * i + 2)};
        mesh->SetTriangles(triangle, 3, i, kMeshTopologyTriangles);
    }
    mesh->RecalculateBounds();
    return mesh;
}

void ExpectBounds(const AABB& bounds, const Vector3f& min, const Vector3f& max)
{
    EXPECT_EQ(bounds.GetMin(), min);
    EXPECT_EQ(bounds.GetMax(), max);
}
} // namespace

class RendererTest : public testing::Test
{
public:
    // Declared before the objects, hence destroyed after them: renderers that leave while the
    // objects are torn down still find the scene installed.
    RendererTestScene scene;
    RendererTestObjects objects;
};

TEST_F(RendererTest, LayeringKeyOrdersByLayerPositionThenOrder)
{
    struct Case
    {
        int32_t position;
        int32_t order;
        uint32_t key;
    };

    // Each half of the key is the signed value plus 0x8000, with the position in the high half and
    // the order in the low one, so comparing keys as unsigned numbers follows the signed values.
    // Position 1 with the lowest order, 0x80010000, still sorts after position 0 with the highest,
    // 0x8000FFFF.
    const Case cases[] = {
        {-1, -1, 0x7FFF7FFFu},
        {0, 32767, 0x8000FFFFu},
        {0, 0, 0x80008000u},
        {1, -32768, 0x80010000u},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ComputeLayeringKey(c.position, c.order), c.key) << c.position << " " << c.order;
    }

    MeshRenderer& renderer = objects.MakeMeshRenderer();
    EXPECT_EQ(renderer.GetLayeringKey(), 0x80008000u);
    renderer.SetSortingOrder(-1);
    // The low half is 0x8000 - 1 = 0x7FFF, and the high half does not borrow from it.
    EXPECT_EQ(renderer.GetLayeringKey(), 0x80007FFFu);
    // The order is kept as 16 bits.
    renderer.SetSortingOrder(65535);
    // 65535 is 0xFFFF, which reads back as -1 when taken as a signed 16-bit number.
    EXPECT_EQ(renderer.GetSortingOrder(), -1);

    renderer.SetSortingLayerID(12345);
    renderer.SetSortingLayerName("No such layer");
    // An unknown name falls back to layer 0; the ID set just before does not survive it.
    EXPECT_EQ(renderer.GetSortingLayerID(), 0);
    EXPECT_EQ(renderer.GetSortingLayerPosition(), 0);
}

TEST_F(RendererTest, LightmapIndexOutOfRangeStoresNoneAndReports)
{
    struct Case
    {
        int32_t value;
        uint16_t stored;
        int32_t readBack;
        bool reported;
    };

    // 0xFFFF stands for no lightmap and reads back as -1. Both -1 and 65535 are accepted as ways
    // to ask for it and store it silently, while 65536 and -7 store the same value with a report.
    // 0xFFFE is the highest index that reads back as itself.
    const Case cases[] = {
        {65536, 0xFFFF, -1, true}, {65535, 0xFFFF, -1, false}, {-1, 0xFFFF, -1, false},
        {-7, 0xFFFF, -1, true},    {3, 3, 3, false},           {0xFFFE, 0xFFFE, 0xFFFE, false},
    };
    MeshRenderer& renderer = objects.MakeMeshRenderer();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Slot 1 starts from a real index each time, so a stored 0xFFFF must come from the call
        // under test and not from the case before.
        renderer.SetLightmapIndex(5, 1);
        const std::string reports = CaptureReports([&] { renderer.SetLightmapIndex(c.value, 1); });
        EXPECT_EQ(renderer.GetLightmapIndexRaw(1), c.stored);
        EXPECT_EQ(renderer.GetLightmapIndex(1), c.readBack);
        EXPECT_EQ(reports.find("Lightmap index must be less than 65535") != std::string::npos, c.reported) << reports;
    }
    // Slot 0 was never written, so it shows that the writes to slot 1 stayed in their slot.
    EXPECT_EQ(renderer.GetLightmapIndexRaw(0), 0xFFFF);
}

TEST_F(RendererTest, TheLevelLoaderShiftsLightmapIndicesThroughTheRenderersHooks)
{
    const LevelLoaderHooks& hooks = GetLevelLoaderHooks();
    // Comparing the pointers ties the loader's hooks to the very functions that the rest of this
    // test calls directly.
    ASSERT_EQ(hooks.getRendererLightmapIndices, &GetRendererLightmapIndices) << "installed with the renderer class";
    ASSERT_EQ(hooks.setRendererLightmapIndices, &SetRendererLightmapIndices);
    ASSERT_NE(hooks.currentLightmapCount, nullptr);
    EXPECT_EQ(hooks.currentLightmapCount(), 0) << "no lightmaps without a lighting module";

    MeshRenderer& renderer = objects.MakeMeshRenderer();
    renderer.SetLightmapIndex(7, 0);
    uint32_t packed = 0;
    ASSERT_TRUE(GetRendererLightmapIndices(renderer, packed));
    // Slot 0 fills the low 16 bits and slot 1 the high ones; the untouched slot 1 holds 0xFFFF,
    // which makes the packed value 0xFFFF0007.
    EXPECT_EQ(packed, 7u | (0xFFFFu << 16)) << "static low, real-time high";
    SetRendererLightmapIndices(renderer, 9, 0xFFFE);
    EXPECT_EQ(renderer.GetLightmapIndex(0), 9);
    EXPECT_EQ(renderer.GetLightmapIndexRaw(1), 0xFFFE);
    // An added index moved past the last one (0xFFF0 behind 32 lightmaps) is refused once and kept
    // as none, not wrapped onto lightmap 16.
    const std::string reports = CaptureReports([&] { SetRendererLightmapIndices(renderer, 0xFFF0 + 32, 0xFFFE); });
    // 0xFFF0 + 32 is 65552, or 0x10010, whose low 16 bits are 16. Finding 0xFFFF here shows that
    // the range was checked before the value was narrowed.
    EXPECT_EQ(renderer.GetLightmapIndexRaw(0), 0xFFFF);
    size_t messages = 0;
    // Each search starts one character past the last hit, so repeats are counted; a single find
    // could not tell one report from two.
    for (size_t at = reports.find("Lightmap index must be less than 65535"); at != std::string::npos;
         at = reports.find("Lightmap index must be less than 65535", at + 1))
    {
        ++messages;
    }
    EXPECT_EQ(messages, 1u) << reports;
    EXPECT_FALSE(GetRendererLightmapIndices(*renderer.GetGameObjectPtr(), packed)) << "only renderers answer";
}

TEST_F(RendererTest, SubsetIndicesFollowTheMaterialCount)
{
    MeshRenderer& renderer = objects.MakeMeshRenderer();
    EXPECT_EQ(renderer.GetMaterialCount(), 1);
    renderer.SetSubsetIndex(0, 5);
    renderer.SetMaterialCount(3);
    ASSERT_EQ(renderer.GetSubsetIndices().size(), 3u);
    EXPECT_EQ(renderer.GetSubsetIndex(0), 5);
    // Slots added by a higher material count start with their own number as the subset, while slot
    // 0 keeps the 5 it was given.
    EXPECT_EQ(renderer.GetSubsetIndex(1), 1);
    EXPECT_EQ(renderer.GetSubsetIndex(2), 2);

    // Out of range: ignored, the array stays.
    renderer.SetSubsetIndex(3, 9);
    renderer.SetSubsetIndex(-1, 9);
    EXPECT_EQ(renderer.GetSubsetIndices().size(), 3u);

    renderer.SetMaterialCount(2);
    EXPECT_EQ(renderer.GetSubsetIndices().size(), 2u);
    renderer.ClearSubsetIndices();
    // With the array gone, a slot answers with its own number again.
    EXPECT_EQ(renderer.GetSubsetIndex(1), 1);
}

TEST_F(RendererTest, StaticBatchBoundsAndPlacement)
{
    MeshObjectPtr<Mesh> mesh = MakeTenSubmeshMesh();
    MeshRenderer& renderer = objects.MakeMeshRenderer();
    RendererTestObjects::TransformOf(renderer).SetPosition(Vector3f(100, 0, 0));
    renderer.SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    renderer.SetMaterialCount(2);
    // Not batched: the whole mesh, placed by the game object.
    ExpectBounds(renderer.GetWorldAABB(), Vector3f(100, 0, 0), Vector3f(119, 9, 1));

    // The box becomes the union of submesh 4, x 8 to 9 at height 4, and submesh 9, x 18 to 19 at
    // height 9. The game object's 100 on x no longer counts, because batched vertices are not
    // placed by the renderer's own transform.
    renderer.SetSubsetIndex(0, 4);
    renderer.SetSubsetIndex(1, 9);
    renderer.TransformChanged();
    // Statically batched without a root: the identity transform places the submeshes 4 and 9.
    ExpectBounds(renderer.GetWorldAABB(), Vector3f(8, 4, 0), Vector3f(19, 9, 1));

    // A root that is gone: still the identity transform.
    Vorla::GameObject& rootObject = objects.Make(true);
    // A living root places the batch instead: its 50 on y lifts heights 4 to 9 up to 54 to 59, and
    // x stays free of the renderer's own 100.
    renderer.SetStaticBatchRoot(PPtr<Transform>(rootObject.GetTransform()->GetInstanceID()));
    static_cast<Transform*>(rootObject.GetTransform())->SetPosition(Vector3f(0, 50, 0));
    renderer.TransformChanged();
    ExpectBounds(renderer.GetWorldAABB(), Vector3f(8, 54, 0), Vector3f(19, 59, 1));
    objects.Destroy(rootObject);
    renderer.TransformChanged();
    ExpectBounds(renderer.GetWorldAABB(), Vector3f(8, 4, 0), Vector3f(19, 9, 1));
    // Losing the root does not end the batching; the subset indices still stand, so the shared
    // mesh is still reported as the batch mesh.
    EXPECT_EQ(renderer.GetStaticBatchMeshID(), mesh->GetInstanceID());

    // A stored subset past the submeshes is the last one, as drawing takes it.
    renderer.SetSubsetIndex(0, 40);
    renderer.SetSubsetIndex(1, 40);
    renderer.TransformChanged();
    // Both slots now mean submesh 9, so the box shrinks to that one triangle.
    ExpectBounds(renderer.GetWorldAABB(), Vector3f(18, 9, 0), Vector3f(19, 9, 1));

    // Three slots without subset indices: the whole mesh.
    renderer.ClearSubsetIndices();
    renderer.SetMaterialCount(3);
    // Zero means not batched, and with that the renderer's own transform places the box again.
    EXPECT_EQ(renderer.GetStaticBatchMeshID(), 0);
    ExpectBounds(renderer.GetWorldAABB(), Vector3f(100, 0, 0), Vector3f(119, 9, 1));

    // A new mesh drops the static-batching data.
    renderer.SetSubsetIndex(0, 4);
    // The second mesh has the same ten submeshes, so the indices would still fit; it is the change
    // of mesh alone that empties them.
    MeshObjectPtr<Mesh> other = MakeTenSubmeshMesh();
    renderer.SetSharedMesh(PPtr<Mesh>(other->GetInstanceID()));
    EXPECT_TRUE(renderer.GetSubsetIndices().empty());
}

TEST_F(RendererTest, RegistrationWaitsForTheFlushAndHappensOnce)
{
    MeshRenderer& renderer = objects.MakeMeshRenderer();
    EXPECT_TRUE(renderer.IsPending());
    EXPECT_EQ(scene.CountOf(renderer), 0);

    // Disabled and enabled again before the flush: one registration.
    renderer.SetEnabled(false);
    renderer.SetEnabled(true);
    Renderer::FlushPendingRenderers();
    EXPECT_EQ(scene.addRequests, 1);
    EXPECT_EQ(scene.CountOf(renderer), 1);
    EXPECT_FALSE(renderer.IsPending());
    ASSERT_NE(renderer.GetSceneHandle(), -1);
    // Without a mesh the renderer still gets a node, with a box of zero extent.
    EXPECT_EQ(scene.nodes[size_t(renderer.GetSceneHandle())].state.worldBounds.m_Extent, Vector3f(0, 0, 0));

    // Disabled and enabled while in the scene: removed at once, registered again at the next flush.
    renderer.SetEnabled(false);
    EXPECT_EQ(renderer.GetSceneHandle(), -1);
    EXPECT_EQ(scene.CountOf(renderer), 0);
    renderer.SetEnabled(true);
    renderer.SetEnabled(false);
    renderer.SetEnabled(true);
    Renderer::FlushPendingRenderers();
    // However often it was switched in between, the renderer ended up enabled and made just one
    // more request, so the count goes from 1 to 2.
    EXPECT_EQ(scene.addRequests, 2);
    EXPECT_EQ(scene.CountOf(renderer), 1);

    // An inactive game object keeps its renderer out.
    MeshRenderer& hidden = objects.MakeMeshRenderer(false);
    Renderer::FlushPendingRenderers();
    EXPECT_EQ(scene.CountOf(hidden), 0);
    // Activating only queues the renderer, so a flush must follow, whereas the deactivation below
    // takes the node out without one.
    hidden.GetGameObjectPtr()->Activate();
    Renderer::FlushPendingRenderers();
    EXPECT_EQ(scene.CountOf(hidden), 1);
    hidden.GetGameObjectPtr()->Deactivate(Vorla::kPlainDeactivation);
    EXPECT_EQ(scene.CountOf(hidden), 0);
}

TEST_F(RendererTest, LeavingTheSceneWhileVisibleEndsVisibility)
{
    MeshRenderer& renderer = objects.MakeMeshRenderer();
    Renderer::FlushPendingRenderers();
    std::vector<int32_t> events;
    renderer.AddEventCallback(&RecordRendererEvent, &events);
    // Nothing is drawn in this test, so visibility is announced by hand.
    renderer.BecameVisible();
    EXPECT_TRUE(renderer.IsVisible());
    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsVisible());
    EXPECT_EQ(scene.CountOf(renderer), 0);
    // Visible, became invisible on removal, then the removal's own notice.
    EXPECT_EQ(events, (std::vector<int32_t>{kObjectBecameVisible, kObjectBecameInvisible, kObjectBecameInvisible}));
    // The renderer belongs to the fixture and outlives this function's vector; a callback left in
    // place would write to a dead one during teardown.
    renderer.RemoveEventCallback(&RecordRendererEvent, &events);
}

TEST_F(RendererTest, RefusedRegistrationJoinsAtTheNextFlush)
{
    MeshRenderer& renderer = objects.MakeMeshRenderer();
    // A flush run while the scene is locked (from inside a visibility callback) is refused; the
    // renderer waits for the next flush, and this flush still ends.
    scene.locked = true;
    // The locked scene counts the request and answers -1, so the renderer keeps the handle -1 and
    // stays queued. The second flush brings the count to 2: one request refused, one accepted.
    Renderer::FlushPendingRenderers();
    EXPECT_EQ(scene.addRequests, 1);
    EXPECT_EQ(renderer.GetSceneHandle(), -1);
    EXPECT_TRUE(renderer.IsPending());
    scene.locked = false;
    Renderer::FlushPendingRenderers();
    EXPECT_EQ(scene.addRequests, 2);
    EXPECT_EQ(scene.CountOf(renderer), 1);

    // A renderer that links itself again while it registers is registered once per flush.
    MeshRenderer& relinking = objects.MakeMeshRenderer();
    relinking.SetEnabled(false);
    scene.onAdd = [&](BaseRenderer& added)
    {
        // This runs while AddRenderer has not yet returned a handle, so the renderer being
        // registered does not know its node and can queue itself again. The flush must not take up
        // that new link, or it would register the renderer twice or never end.
        if (&added == static_cast<BaseRenderer*>(&relinking))
        {
            relinking.SetEnabled(true);
            relinking.UpdateActiveState(false);
            relinking.UpdateActiveState(true);
        }
    };
    relinking.SetEnabled(true);
    // Only the difference counts, as the first half of the test has already made requests.
    const int before = scene.addRequests;
    Renderer::FlushPendingRenderers();
    EXPECT_EQ(scene.addRequests, before + 1);
    // The scene outlives this function, and the lambda refers to its locals.
    scene.onAdd = nullptr;
}

TEST_F(RendererTest, PendingRenderersKeepTheirOrderThroughUnlinksAndNestedFlushes)
{
    std::vector<MeshRenderer*> made;
    for (int i = 0; i < 5; ++i)
    {
        made.push_back(&objects.MakeMeshRenderer());
    }
    // Unlinked and linked again many times before the flush: each link puts the renderer last, and
    // the emptied places are closed up on the way, the others' places moving with them; an unlink
    // made afterwards must still empty the right place.
    for (int round = 0; round < 600; ++round)
    {
        // Every round moves renderer 1 behind the others, leaving the order 0, 2, 3, 4, 1.
        made[1]->GetGameObjectPtr()->Deactivate(Vorla::kPlainDeactivation);
        made[1]->GetGameObjectPtr()->Activate();
    }
    // This unlink comes after the places have moved. If renderer 2 kept an outdated place, another
    // renderer would be dropped in its stead; the order left must be 0, 3, 4, 1.
    made[2]->GetGameObjectPtr()->Deactivate(Vorla::kPlainDeactivation);

    // The first registration takes a later renderer out and flushes again from inside: the inner
    // flush registers only what was linked since the outer one began.
    std::vector<BaseRenderer*> order;
    MeshRenderer* late = nullptr;
    scene.onAdd = [&](BaseRenderer& added)
    {
        // Noted when the request comes in, before the node is added, so renderer 0 stands ahead of
        // the late one although the late one gets its node first.
        order.push_back(&added);
        if (&added == static_cast<BaseRenderer*>(made[0]))
        {
            // Renderer 4 is still waiting in the outer flush, which has to pass over its emptied
            // place.
            made[4]->GetGameObjectPtr()->Deactivate(Vorla::kPlainDeactivation);
            late = &objects.MakeMeshRenderer();
            Renderer::FlushPendingRenderers();
        }
    };
    Renderer::FlushPendingRenderers();
    scene.onAdd = nullptr;
    ASSERT_NE(late, nullptr);
    // Renderer 0 opens the outer flush, the inner flush takes only the late one, and the outer one
    // then goes on with 3 and 1. Renderers 2 and 4 were unlinked and never ask.
    EXPECT_EQ(order, (std::vector<BaseRenderer*>{made[0], late, made[3], made[1]}));
    EXPECT_TRUE(Renderer::IsPendingListEmpty());
    for (MeshRenderer* renderer : made)
    {
        EXPECT_FALSE(renderer->IsPending());
    }
    EXPECT_EQ(scene.CountOf(*made[2]), 0);
    EXPECT_EQ(scene.CountOf(*made[4]), 0);
    EXPECT_EQ(scene.CountOf(*late), 1);
}

TEST_F(RendererTest, SceneNodeFollowsLayerBoundsAndListeners)
{
    MeshObjectPtr<Mesh> mesh = MakeTenSubmeshMesh();
    MeshRenderer& renderer = objects.MakeMeshRenderer();
    renderer.SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    renderer.GetGameObjectPtr()->SetLayer(3);
    Renderer::FlushPendingRenderers();
    const size_t handle = size_t(renderer.GetSceneHandle());
    // A handle of -1 turns into a huge size_t and fails here, before it could index the nodes.
    ASSERT_LT(handle, scene.nodes.size());
    EXPECT_EQ(scene.nodes[handle].state.layer, 3);
    ExpectBounds(scene.nodes[handle].state.worldBounds, Vector3f(0, 0, 0), Vector3f(19, 9, 1));
    EXPECT_EQ(scene.nodes[handle].state.lodGroup, 0);
    EXPECT_EQ(scene.nodes[handle].state.lodMask, 0u);

    // The first layer reached the node with its initial state; this one must reach a node that
    // already exists, without another flush.
    renderer.GetGameObjectPtr()->SetLayer(7);
    EXPECT_EQ(scene.nodes[handle].state.layer, 7);

    // Moving the transform marks the node dirty once.
    RendererTestObjects::TransformOf(renderer).SetPosition(Vector3f(1, 0, 0));
    RendererTestObjects::TransformOf(renderer).SetPosition(Vector3f(2, 0, 0));
    EXPECT_EQ(scene.dirtyList, (std::vector<int32_t>{int32_t(handle)}));
    // The box follows the second move even though the node was marked only once: x runs from 0 + 2
    // to 19 + 2.
    ExpectBounds(renderer.GetWorldAABB(), Vector3f(2, 0, 0), Vector3f(21, 9, 1));

    // The interest in being told before rendering is passed on to the existing node at once.
    renderer.SetChangeInterestMask(Renderer::kWillRenderObjectInterest);
    EXPECT_TRUE(scene.nodes[handle].state.willRender);

    // Swap-with-last removal tells the moved renderer its new handle.
    MeshRenderer& second = objects.MakeMeshRenderer();
    Renderer::FlushPendingRenderers();
    renderer.SetEnabled(false);
    // The first renderer held handle 0 and the second handle 1. Removing the first moves the
    // second's node to place 0, and a renderer left with its old handle would index past the end.
    EXPECT_EQ(second.GetSceneHandle(), int32_t(handle));
    EXPECT_EQ(scene.nodes[handle].renderer, static_cast<BaseRenderer*>(&second));
}

TEST_F(RendererTest, ClassHooksMadeTheIdentityTransformAndTheBindings)
{
    // This object is shared by the whole run and comes from the class hooks, not from the fixture.
    Transform* identity = Renderer::GetStaticBatchIdentityTransform();
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(identity->GetGameObjectPtr()->GetHideFlags(), 61u);
    EXPECT_FALSE(identity->GetGameObjectPtr()->IsActive());

    // The renderer kinds register bindings of their own beside these.
    std::vector<RendererTestAnimation::Registration> registered;
    // The list holds the registrations of all classes in the order they came, so the filtered copy
    // also shows that kind 21 was registered before kind 22.
    for (const RendererTestAnimation::Registration& r : GetRendererTestAnimation().registrations)
    {
        if (r.classID == 25)
        {
            registered.push_back(r);
        }
    }
    // Must hold before the two entries are indexed below.
    ASSERT_EQ(registered.size(), 2u);
    EXPECT_EQ(registered[0].classID, 25);
    EXPECT_EQ(registered[0].bindingKind, 21);
    EXPECT_EQ(registered[1].classID, 25);
    EXPECT_EQ(registered[1].bindingKind, 22);
    // The sprite renderer's own binding.
    bool spriteBinding = false;
    for (const RendererTestAnimation::Registration& r : GetRendererTestAnimation().registrations)
    {
        // Once found it stays true, so the place of this registration among the others does not
        // matter.
        spriteBinding = spriteBinding || (r.classID == 212 && r.bindingKind == 23);
    }
    EXPECT_TRUE(spriteBinding);
}

TEST_F(RendererTest, UnusedAssetCollectionFollowsTheRendererRecords)
{
    MeshObjectPtr<Mesh> mesh = MakeMesh();
    MeshObjectPtr<Mesh> streams = MakeMesh();
    MeshObjectPtr<Object> material(CreateObjectByClassID(21, 0, kMemBaseObject));
    Object* orphan = CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject);
    // Kept because the pointer is of no use once the object has been collected; from then on only
    // a lookup by ID can tell whether it is loaded.
    const InstanceID orphanID = orphan->GetInstanceID();

    Vorla::GameObject& gameObject = objects.Make(true);
    // Each asset hangs on a different record: the mesh on the filter, the material on the
    // renderer's first slot, and the vertex streams on the renderer's own reference. Losing any
    // one of these in the collection would unload just that asset.
    auto& filter = static_cast<MeshFilter&>(objects.Add(gameObject, MeshFilter::kClassID));
    filter.SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    auto& renderer = static_cast<MeshRenderer&>(objects.Add(gameObject, MeshRenderer::kClassID));
    renderer.SetMaterial(0, PPtr<Material>(material->GetInstanceID()));
    renderer.SetAdditionalVertexStreams(PPtr<Mesh>(streams->GetInstanceID()));

    // Whatever the unload reports is captured and dropped, as only the surviving objects matter
    // here.
    CaptureReports([] { UnloadUnusedAssets(false); });
    EXPECT_EQ(FindLoadedObject(orphanID), nullptr);
    EXPECT_EQ(FindLoadedObject(mesh->GetInstanceID()), mesh.get());
    EXPECT_EQ(FindLoadedObject(streams->GetInstanceID()), streams.get());
    EXPECT_EQ(FindLoadedObject(material->GetInstanceID()), material.get());
    // No object made here refers to the identity transform, yet it has to survive, since batches
    // without a root rely on it.
    EXPECT_NE(Renderer::GetStaticBatchIdentityTransform(), nullptr);
}

TEST_F(RendererTest, RendererBoxesComeInTheObjectsSpaceAndInTheWorld)
{
    MeshObjectPtr<Mesh> mesh = MakeMesh();
    // The first two points span the box from -1 to 1 on each axis; the third lies on it and only
    // completes a triangle.
    const Vector3f corners[3] = {{-1, -1, -1}, {1, 1, 1}, {1, -1, 1}};
    mesh->SetVertices(corners, 3);
    mesh->RecalculateBounds();
    // The child first: the objects go in the order they were made.
    MeshRenderer& renderer = objects.MakeMeshRenderer();
    Vorla::GameObject& parentObject = objects.Make(true);
    auto& parent = *static_cast<Transform*>(parentObject.GetTransform());
    parent.SetPosition(Vector3f(10, 0, 0));
    parent.SetLocalScale(Vector3f(2, 2, 2));
    Transform& transform = RendererTestObjects::TransformOf(renderer);
    transform.SetParent(&parent, false);
    transform.SetLocalPosition(Vector3f(0, 3, 0));
    renderer.SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));

    AABB local;
    ASSERT_TRUE(GetRendererLocalAABB(*renderer.GetGameObjectPtr(), local));
    ExpectBounds(local, Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    AABB world;
    ASSERT_TRUE(GetRendererWorldAABB(*renderer.GetGameObjectPtr(), world));
    ExpectBounds(world, renderer.GetWorldAABB().GetMin(), renderer.GetWorldAABB().GetMax());
    // The parent doubles and shifts the child: the centre lands at x = 10, y = 3 * 2 = 6, z = 0,
    // and the half size grows from 1 to 2.
    ExpectBounds(world, Vector3f(8, 4, -2), Vector3f(12, 8, 2));

    // Without a renderer both answer false and a zero box.
    EXPECT_FALSE(GetRendererWorldAABB(parentObject, world));
    EXPECT_FALSE(GetRendererLocalAABB(parentObject, local));
    // The variable still held the box from above, so a zero extent shows that the failing call
    // overwrote it.
    EXPECT_EQ(world.m_Extent, Vector3f(0, 0, 0));
}
