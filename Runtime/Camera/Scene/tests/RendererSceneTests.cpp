/*
 * Checks node storage, postponed removals and visibility notices on a scene owned by the fixture,
 * then the per-frame functions on the global scene. Handles are indices into a list without gaps,
 * so a removal renumbers the last node, and the fixture's hook passes the new number to its
 * renderer. The hooks are process-wide, so the fixture clears them after each test and the frame
 * test puts back the ones it found.
 */
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/Scene/RendererScene.h"
#include "Runtime/Camera/Scene/tests/RendererSceneTestSupport.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Modules/IParticleSystem.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class RendererSceneNodes : public ::testing::Test
{
protected:
    void SetUp() override { InstallSceneTestRendererHooks(); }

    // Left in place, the hook would cast the renderers of later tests to SceneTestRenderer,
    // whatever they are.
    void TearDown() override { SetRendererSceneHooks(RendererSceneHooks()); }

    SceneTestRenderer& Add(int32_t layer = 0)
    {
        // The size is read before the push, so a renderer's x is its own index: the third one
        // added sits at x = 2, and its bounds tell which node it fills.
        renderers.push_back(std::make_unique<SceneTestRenderer>(layer, float(renderers.size())));
        SceneTestRenderer& renderer = *renderers.back();
        renderer.handle = scene.AddRenderer(renderer);
        renderer.scene = &scene;
        return renderer;
    }

    // Declared before the scene, so the scene is destroyed first, while the renderers its nodes
    // point to still exist. Holding them by pointer keeps the references from Add valid when the
    // vector grows.
    std::vector<std::unique_ptr<SceneTestRenderer>> renderers;
    RendererScene scene;
};

TEST_F(RendererSceneNodes, AddingFillsANodeAndSwapRemoveMovesTheLast)
{
    for (int i = 0; i < 5; ++i)
    {
        // The layers run from 3 to 7: node 2 has layer 5, and the last node has layer 7, which it
        // must still have after moving to index 1.
        Add(i + 3);
    }
    ASSERT_EQ(scene.GetNodeCount(), 5u);
    const SceneNode& node = scene.GetNode(2);
    EXPECT_EQ(node.renderer, renderers[2].get());
    EXPECT_EQ(node.layer, 5);
    EXPECT_EQ(node.staticIndex, -1);
    EXPECT_EQ(scene.GetNodeBounds(2).m_Center.x, 2.0f);
    EXPECT_EQ(scene.GetDynamicObjectCount(), 5);
    EXPECT_EQ(scene.GetStaticObjectCount(), 0);

    // The last renderer was seen by a camera and notified: its bits travel with it.
    const int32_t visible[] = {4};
    scene.NotifyVisible(nullptr, 0, visible, 1);
    EXPECT_EQ(scene.GetVisibility()[4], kVisibleThisFrame | kBecameVisibleSent);
    scene.RemoveRenderer(1);
    ASSERT_EQ(scene.GetNodeCount(), 4u);
    EXPECT_EQ(scene.GetNode(1).renderer, renderers[4].get());
    EXPECT_EQ(renderers[4]->handle, 1);
    EXPECT_EQ(scene.GetVisibility()[1], kVisibleThisFrame | kBecameVisibleSent);
    EXPECT_EQ(scene.GetNode(1).layer, 7);
}

TEST_F(RendererSceneNodes, InvalidHandlesAreReportedAndChangeNothing)
{
    Add();
    Add();
    // With two nodes the valid handles are 0 and 1, so these two lie just past the end and below
    // the start. Each has to give one report.
    for (const SceneHandle handle : {-2, 2})
    {
        SCOPED_TRACE(handle);
        const std::string reports = CaptureReports([&] { scene.RemoveRenderer(handle); });
        EXPECT_EQ(CountOccurrences(reports, "Invalid SceneHandle"), 1u);
        EXPECT_EQ(scene.GetNodeCount(), 2u);
    }
}

TEST_F(RendererSceneNodes, LockedRemovalsWaitAndGoHighestFirst)
{
    for (int i = 0; i < 10; ++i)
    {
        Add();
    }
    scene.SetPreventAddRemove(true);
    SceneTestRenderer extra(0, 0.0f);
    // A locked scene refuses an addition outright, and the caller gets no handle to keep. A
    // removal is accepted and carried out later.
    EXPECT_EQ(scene.AddRenderer(extra), kInvalidSceneHandle);
    // Requested in ascending order but carried out from the highest, which keeps the lower waiting
    // indices valid. If 3 and 9 were waiting and 3 went first, node 9 would move to 3 and the
    // waiting 9 would be past the end.
    scene.RemoveRenderer(3);
    scene.RemoveRenderer(7);
    EXPECT_EQ(scene.GetNodeCount(), 10u);
    EXPECT_EQ(scene.GetNode(3).removalPending, 1);
    scene.SetPreventAddRemove(false);
    scene.EndCameraRender();
    // 7 first: node 9 moves to 7; then 3: node 8 moves to 3.
    ASSERT_EQ(scene.GetNodeCount(), 8u);
    EXPECT_EQ(scene.GetNode(7).renderer, renderers[9].get());
    EXPECT_EQ(scene.GetNode(3).renderer, renderers[8].get());
    EXPECT_EQ(renderers[9]->handle, 7);
    EXPECT_EQ(renderers[8]->handle, 3);
    EXPECT_TRUE(scene.GetPendingRemovals().empty());
}

TEST_F(RendererSceneNodes, DirtyBoundsAreRecomputedOnce)
{
    SceneTestRenderer& renderer = Add();
    renderer.MoveTo(5.0f);
    scene.SetRendererBoundsDirty(renderer.handle);
    // Marking the same node twice for one move must still end in a single update.
    scene.SetRendererBoundsDirty(renderer.handle);
    EXPECT_EQ(scene.GetNode(0).boundsDirty, 1);
    scene.UpdateDirtyBounds();
    EXPECT_EQ(scene.GetNode(0).boundsDirty, 0);
    EXPECT_EQ(scene.GetNodeBounds(0).m_Center.x, 5.0f);
    EXPECT_EQ(renderer.transformUpdates, 2) << "once when added, once for the move";
    scene.SetRendererLayer(0, 9);
    scene.SetRendererLODGroup(0, 0, 3, 2);
    EXPECT_EQ(scene.GetNode(0).layer, 9);
    EXPECT_EQ(scene.GetNode(0).lodMask, 2u);
    // One call rewrites what the setters above wrote one by one: the layer goes from 9 to 4, and
    // the flag for the will-render callback is set as well.
    scene.UpdateRendererNode(0, 4, true, 0, 0, 0);
    EXPECT_EQ(scene.GetNode(0).layer, 4);
    EXPECT_EQ(scene.GetNode(0).needsWillRenderObject, 1);
    EXPECT_EQ(scene.GetNode(0).lodGroup, 0);
}

TEST_F(RendererSceneNodes, VisibilityIsSentOnceEachWay)
{
    SceneTestRenderer& seen = Add();
    SceneTestRenderer& unseen = Add();
    const int32_t visible[] = {0};
    // Two cameras of one frame (say an off-screen one and an on-screen one) see the renderer.
    scene.NotifyVisible(nullptr, 0, visible, 1);
    scene.NotifyVisible(nullptr, 0, visible, 1);
    EXPECT_EQ(seen.becameVisible, 1);
    EXPECT_EQ(unseen.becameVisible, 0);
    scene.NotifyInvisible(); // next frame, early: it was seen
    EXPECT_EQ(seen.becameInvisible, 0);
    scene.NotifyVisible(nullptr, 0, visible, 1);
    EXPECT_EQ(seen.becameVisible, 1) << "still in view";
    // This call uses up the sighting just above and sends nothing. The next one finds no sighting
    // and sends the notice, and the one after that has nothing left to send.
    scene.NotifyInvisible();
    scene.NotifyInvisible(); // a frame in which no camera saw it
    EXPECT_EQ(seen.becameInvisible, 1);
    scene.NotifyInvisible();
    EXPECT_EQ(seen.becameInvisible, 1);
}

TEST_F(RendererSceneNodes, RenderersDestroyedInTheirCallbacksAreNeverCalledAgain)
{
    SceneTestRenderer& destroyedVisible = Add();
    SceneTestRenderer& destroyedInvisible = Add();
    SceneTestRenderer& bystander = Add();
    destroyedVisible.destroyOnVisible = true;
    destroyedInvisible.destroyOnInvisible = true;
    const int32_t visible[] = {0, 1, 2};
    // The first renderer asks to be removed in the middle of this call. The scene only marks its
    // node, so the indices 0, 1 and 2 stay right while the list is being worked through.
    scene.NotifyVisible(nullptr, 0, visible, 3);
    EXPECT_EQ(scene.GetNode(0).removalPending, 1) << "marked while locked";
    EXPECT_EQ(scene.GetNodeCount(), 3u);
    // Seen again by a second camera: the marked renderer is not reported again.
    scene.NotifyVisible(nullptr, 0, visible, 3);
    EXPECT_EQ(destroyedVisible.becameVisible, 1);
    scene.EndCameraRender();
    // The renderer may be freed only now: until EndCameraRender drops the node, the node still
    // points to it. Dropping node 0 has also moved the bystander from 2 to 0.
    renderers[0].reset();
    EXPECT_EQ(scene.GetNodeCount(), 2u);
    // The first pass uses up the sighting and the second sends the notices, during which the
    // renderer at index 1 leaves. It is the last node, so the bystander stays at 0.
    scene.NotifyInvisible();
    scene.NotifyInvisible();
    EXPECT_EQ(destroyedInvisible.becameInvisible, 1);
    // Gone at the end of the notification, without waiting for a camera.
    EXPECT_EQ(scene.GetNodeCount(), 1u);
    EXPECT_EQ(scene.GetNode(0).renderer, &bystander);
    EXPECT_EQ(bystander.handle, 0);
}

// The frame steps around the scene: particles are prepared before the pending renderers are
// flushed, and the one-frame renderers submitted without a list land in the scene's list.
std::vector<std::string> g_FrameStepCalls;

class FrameStepParticles final : public IParticleSystem
{
public:
    void PrepareRenderers() override { g_FrameStepCalls.push_back("particles"); }
};

TEST(RendererSceneFrame, PendingRenderersFollowTheParticlesAndOneFrameRenderersAreCleared)
{
    // The particle system and the scene hooks the test replaces come back when it ends.
    struct RestoreFrameStepHooks
    {
        // Also runs when an ASSERT returns early. Without it the process-wide pointer would go on
        // naming the local particles object after the test.
        ~RestoreFrameStepHooks()
        {
            SetIParticleSystem(particles);
            SetRendererSceneHooks(hooks);
            g_FrameStepCalls.clear();
        }

        // These initialisers read the current values as the struct is built, so it has to be
        // declared before anything is replaced.
        IParticleSystem* particles = GetIParticleSystem();
        RendererSceneHooks hooks = GetRendererSceneHooks();
    } restore;

    g_FrameStepCalls.clear();
    FrameStepParticles particles;
    SetIParticleSystem(&particles);
    RendererSceneHooks hooks;
    hooks.flushPendingRenderers = []
    {
        g_FrameStepCalls.push_back("flush");
    };
    SetRendererSceneHooks(hooks);
    UpdatePendingRenderers();
    EXPECT_EQ(g_FrameStepCalls, (std::vector<std::string>{"particles", "flush"}));
    // The second half works on the global scene with the hooks it normally has, so they are put
    // back here and not only at the end of the scope.
    SetIParticleSystem(restore.particles);
    SetRendererSceneHooks(restore.hooks);

    ASSERT_EQ(GetSceneIntermediateRenderers(), &GetRendererScene().GetIntermediateRenderers());
    Matrix4x4f identity;
    identity.SetIdentity();
    // The pointer is not kept, because the list holds the renderer until the frame's renderers are
    // cleared.
    ASSERT_NE(MeshIntermediateRenderer::Create(identity, nullptr, 1, 0, 1, true, 0, nullptr), nullptr);
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().GetCount(), 1u);
    ClearFrameIntermediateRenderers();
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().GetCount(), 0u);
}
} // namespace
