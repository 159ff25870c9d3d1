/*
 * Runs real MeshRenderer components through the global renderer scene and checks that the two stay
 * in step: an enabled renderer is queued, a flush gives it a node and a handle, and disabling it
 * takes both away again. The fixture builds the game objects and installs the connecting hooks,
 * and the tests decide when the pending renderers are flushed. The scene is shared by the whole
 * process, so node counts are compared with the count read at the start of a test and not with
 * fixed numbers.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Scene/RendererScene.h"
#include "Runtime/Camera/Scene/RendererSceneConnection.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Active game objects with a transform and a mesh renderer, destroyed with the fixture.
class ConnectedRenderers
{
public:
    ConnectedRenderers() = default;
    ConnectedRenderers(const ConnectedRenderers&) = delete;
    ConnectedRenderers& operator=(const ConnectedRenderers&) = delete;

    ~ConnectedRenderers()
    {
        for (Vorla::GameObject* gameObject : m_GameObjects)
        {
            // Deactivation comes before any deletion, while the renderer still has its game object
            // and its transform.
            gameObject->Deactivate(Vorla::kGameObjectBeingDestroyed);
            while (gameObject->GetComponentCount() != 0)
            {
                Vorla::Component* component = gameObject->GetComponentAtIndex(gameObject->GetComponentCount() - 1);
                // The entry is popped before its component is deleted, so the game object never
                // lists a deleted one. Working from the back deletes the renderer before the
                // transform, the reverse of the order in which Make attached them.
                gameObject->GetComponentEntriesInternal().pop_back();
                DeleteObjectNow(component);
            }
            DeleteObjectNow(gameObject);
        }
    }

    // Attaches the transform before the mesh renderer and activates last, with both in place. The
    // renderer that comes back is only queued: it has no node until the pending renderers are
    // flushed. It belongs to this object, so a test must not delete it.
    MeshRenderer& Make()
    {
        auto* gameObject = static_cast<Vorla::GameObject*>(
            CreateObjectByClassID(Vorla::GameObject::kClassID, 0, kMemBaseObject, kCreateAndRegister));
        gameObject->Reset();
        m_GameObjects.push_back(gameObject);
        for (int32_t classID : {Transform::kClassID, MeshRenderer::kClassID})
        {
            auto* component =
                static_cast<Vorla::Component*>(CreateObjectByClassID(classID, 0, kMemBaseObject, kCreateAndRegister));
            component->Reset();
            component->ResetWithContext();
            gameObject->AttachComponent(*component);
        }
        gameObject->Activate();
        return static_cast<MeshRenderer&>(*gameObject->FindComponentOfExactClass(MeshRenderer::kClassID));
    }

private:
    std::vector<Vorla::GameObject*> m_GameObjects;
};

// Passed to the callback as its user data. With toEnable left null the callback only records;
// kinds keeps the notices in order of arrival.
struct VisibilityReaction
{
    MeshRenderer* toEnable = nullptr;
    std::vector<int32_t> kinds;
};

void ReactToVisibility(void* userData, Object*, int32_t kind)
{
    auto* reaction = static_cast<VisibilityReaction*>(userData);
    reaction->kinds.push_back(kind);
    if (kind == kObjectBecameVisible && reaction->toEnable != nullptr)
    {
        // A script reaction that makes another renderer belong and flushes at once.
        reaction->toEnable->SetEnabled(true);
        // This runs inside the scene's own notification, when the scene takes no new nodes, so the
        // renderer enabled above has to stay queued.
        Renderer::FlushPendingRenderers();
    }
}

// A handle counts the static nodes first, while NotifyVisible takes its dynamic nodes as a list
// that starts from 0. With 3 static objects, handle 5 is dynamic index 2.
int32_t DynamicIndexOf(const Renderer& renderer)
{
    return renderer.GetSceneHandle() - GetRendererScene().GetStaticObjectCount();
}
} // namespace

class RendererSceneConnectionTest : public testing::Test
{
public:
    // Other tests install hooks of their own.
    void SetUp() override { ConnectRenderersToRendererScene(); }

    ConnectedRenderers renderers;
};

TEST_F(RendererSceneConnectionTest, PendingRenderersJoinTheSceneAndFollowMoves)
{
    RendererScene& scene = GetRendererScene();
    const size_t before = scene.GetNodeCount();
    MeshRenderer& first = renderers.Make();
    MeshRenderer& second = renderers.Make();
    // Set while the renderer is still queued, so registration has to pick the layer up. The later
    // change to 6 has to reach a node that already exists.
    first.GetGameObjectPtr()->SetLayer(4);
    EXPECT_EQ(scene.GetNodeCount(), before);
    UpdatePendingRenderers();
    ASSERT_EQ(scene.GetNodeCount(), before + 2);
    // The handle is used as an index from here on, so the test stops if there is none.
    ASSERT_NE(first.GetSceneHandle(), -1);
    EXPECT_EQ(scene.GetNode(first.GetSceneHandle()).renderer, static_cast<BaseRenderer*>(&first));
    EXPECT_EQ(scene.GetNode(first.GetSceneHandle()).layer, 4);
    // The registration writes the whole node at once: fresh bounds, flags clear, no LOD group.
    const SceneNode& node = scene.GetNode(first.GetSceneHandle());
    const AABB& bounds = scene.GetNodeBounds(first.GetSceneHandle());
    EXPECT_EQ(bounds.m_Center, first.GetWorldAABB().m_Center);
    EXPECT_EQ(bounds.m_Extent, first.GetWorldAABB().m_Extent);
    EXPECT_EQ(node.staticIndex, -1);
    EXPECT_EQ(node.boundsDirty, 0);
    EXPECT_EQ(node.needsWillRenderObject, 0);
    EXPECT_EQ(node.removalPending, 0);
    EXPECT_EQ(node.lodMask, 0u);
    EXPECT_EQ(scene.GetVisibility()[first.GetSceneHandle()], 0);
    first.GetGameObjectPtr()->SetLayer(6);
    EXPECT_EQ(scene.GetNode(first.GetSceneHandle()).layer, 6);

    // Removing the first moves the last node into its place, and the moved renderer is told.
    const int32_t firstHandle = first.GetSceneHandle();
    first.SetEnabled(false);
    EXPECT_EQ(first.GetSceneHandle(), -1);
    EXPECT_EQ(second.GetSceneHandle(), firstHandle);
    EXPECT_EQ(scene.GetNode(firstHandle).renderer, static_cast<BaseRenderer*>(&second));
    EXPECT_EQ(scene.GetNodeCount(), before + 1);
}

TEST_F(RendererSceneConnectionTest, RegistrationRefusedDuringAVisibilityCallbackJoinsAtTheNextFlush)
{
    RendererScene& scene = GetRendererScene();
    MeshRenderer& seen = renderers.Make();
    MeshRenderer& late = renderers.Make();
    // Kept out of the first flush, so that the callback still has a renderer to bring in.
    late.SetEnabled(false);
    UpdatePendingRenderers();
    ASSERT_NE(seen.GetSceneHandle(), -1);

    VisibilityReaction reaction;
    reaction.toEnable = &late;
    seen.AddEventCallback(&ReactToVisibility, &reaction);
    const int32_t visible[] = {DynamicIndexOf(seen)};
    // The callback runs within this call and tries to flush the late renderer in. The join is
    // refused but not lost: the renderer keeps handle -1 and stays pending, and the ordinary flush
    // below takes it.
    scene.NotifyVisible(nullptr, 0, visible, 1);
    EXPECT_TRUE(seen.IsVisible());
    EXPECT_EQ(late.GetSceneHandle(), -1);
    EXPECT_TRUE(late.IsPending());
    UpdatePendingRenderers();
    EXPECT_NE(late.GetSceneHandle(), -1);

    // Disabled while visible: out of the scene at once, invisible, then the removal's notice.
    seen.SetEnabled(false);
    EXPECT_EQ(seen.GetSceneHandle(), -1);
    EXPECT_FALSE(seen.IsVisible());
    EXPECT_EQ(reaction.kinds,
              (std::vector<int32_t>{kObjectBecameVisible, kObjectBecameInvisible, kObjectBecameInvisible}));
    // The reaction is a local, while the renderer lives until the fixture is destroyed. Left
    // registered, the callback could run during teardown with a pointer to a dead object.
    seen.RemoveEventCallback(&ReactToVisibility, &reaction);
    scene.NotifyInvisible();
}

TEST_F(RendererSceneConnectionTest, RemovalsTheRendererCannotMakeInPlaceGoThroughTheScene)
{
    RendererScene& scene = GetRendererScene();
    const size_t before = scene.GetNodeCount();
    MeshRenderer& first = renderers.Make();
    MeshRenderer& second = renderers.Make();
    MeshRenderer& third = renderers.Make();
    UpdatePendingRenderers();
    ASSERT_EQ(scene.GetNodeCount(), before + 3);
    const int32_t firstHandle = first.GetSceneHandle();
    // The third renderer has to be the last node, because the last node is the one that a removal
    // moves.
    ASSERT_EQ(third.GetSceneHandle(), int32_t(before + 2));

    // The last node moves with its bounds still queued: they are recomputed at its new index.
    static_cast<Transform*>(third.GetGameObjectPtr()->GetTransform())->SetLocalPosition(Vector3f(7.0f, 0.0f, 0.0f));
    ASSERT_EQ(scene.GetNode(third.GetSceneHandle()).boundsDirty, 1);
    // The bounds were queued for index before + 2, which is past the end once only before + 2
    // nodes are left. The update below has to reach the node at firstHandle instead.
    first.SetEnabled(false);
    EXPECT_EQ(third.GetSceneHandle(), firstHandle);
    EXPECT_EQ(scene.GetNode(firstHandle).renderer, static_cast<BaseRenderer*>(&third));
    scene.UpdateDirtyBounds();
    EXPECT_EQ(scene.GetNode(firstHandle).boundsDirty, 0);
    EXPECT_EQ(scene.GetNodeBounds(firstHandle).m_Center, third.GetWorldAABB().m_Center);
    EXPECT_EQ(scene.GetNodeBounds(firstHandle).m_Center.x, 7.0f);

    // Leaving while the scene is locked: the renderer is out at once, its node waits for the end of
    // the camera render.
    scene.SetPreventAddRemove(true);
    second.SetEnabled(false);
    EXPECT_EQ(second.GetSceneHandle(), -1);
    // Of three nodes one is gone and one is waiting, which leaves before + 2. The waiting node is
    // the last, at before + 1, so dropping it moves nothing and the third renderer keeps its
    // handle.
    EXPECT_EQ(scene.GetNodeCount(), before + 2);
    scene.SetPreventAddRemove(false);
    scene.EndCameraRender();
    EXPECT_EQ(scene.GetNodeCount(), before + 1);
    EXPECT_EQ(scene.GetNode(third.GetSceneHandle()).renderer, static_cast<BaseRenderer*>(&third));
}

TEST_F(RendererSceneConnectionTest, FlushJoinsInLinkOrderWhetherTheJoinIsCommonOrNot)
{
    RendererScene& scene = GetRendererScene();
    const size_t before = scene.GetNodeCount();
    std::vector<MeshRenderer*> made;
    for (int i = 0; i < 5; ++i)
    {
        made.push_back(&renderers.Make());
    }
    // One layer apart from the default 0 shows whether each node gets the layer of its own
    // renderer.
    made[2]->GetGameObjectPtr()->SetLayer(9);
    // A first round takes all five through the scene and out again, so the flush under test starts
    // with renderers that have joined before and are linked in an order the test chooses.
    UpdatePendingRenderers();
    for (MeshRenderer* renderer : made)
    {
        renderer->SetEnabled(false);
    }
    ASSERT_EQ(scene.GetNodeCount(), before);

    // Linked as 3, 0, 4, 1, 2: 4 has moved, so its bounds are recomputed on the way in, and 1 is
    // taken out again before the flush.
    static_cast<Transform*>(made[4]->GetGameObjectPtr()->GetTransform())->SetLocalPosition(Vector3f(7.0f, 0.0f, 0.0f));
    for (int index : {3, 0, 4, 1, 2})
    {
        made[size_t(index)]->SetEnabled(true);
    }
    // Deactivating takes the renderer off the pending list, so 3, 0, 4, 1, 2 becomes 3, 0, 4, 2
    // and the flush adds four nodes.
    made[1]->GetGameObjectPtr()->Deactivate(Vorla::kPlainDeactivation);
    UpdatePendingRenderers();
    ASSERT_EQ(scene.GetNodeCount(), before + 4);
    const int expected[] = {3, 0, 4, 2};
    // Slot n has to hold handle before + n. Slot 2 is the renderer that moved, made[4], and slot 3
    // is made[2], the one with layer 9.
    for (size_t slot = 0; slot < 4; ++slot)
    {
        MeshRenderer& renderer = *made[size_t(expected[slot])];
        const int32_t handle = int32_t(before + slot);
        EXPECT_EQ(renderer.GetSceneHandle(), handle);
        EXPECT_FALSE(renderer.IsPending());
        const SceneNode& node = scene.GetNode(handle);
        EXPECT_EQ(node.renderer, static_cast<const BaseRenderer*>(&renderer));
        EXPECT_EQ(node.layer, expected[slot] == 2 ? 9 : 0);
        EXPECT_EQ(node.staticIndex, -1);
        // The result is 0 only if all three flags are 0. For made[4] this also shows that its move
        // left no bounds update waiting.
        EXPECT_EQ(node.boundsDirty | node.needsWillRenderObject | node.removalPending, 0);
        EXPECT_EQ(node.rendererComponent, 1);
        EXPECT_EQ(scene.GetNodeBounds(handle).m_Center, renderer.GetWorldAABB().m_Center);
        EXPECT_EQ(scene.GetVisibility()[handle], 0);
    }
    EXPECT_EQ(scene.GetNodeBounds(made[4]->GetSceneHandle()).m_Center.x, 7.0f);
    EXPECT_EQ(made[1]->GetSceneHandle(), -1);
    EXPECT_FALSE(made[1]->IsPending());
}
