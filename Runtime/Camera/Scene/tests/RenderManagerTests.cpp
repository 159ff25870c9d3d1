/*
 * Exercises the render manager's camera loops, its render-object callbacks and its keyed
 * renderables without real cameras. Fake cameras append a line to a shared log for each cull,
 * render, stereo or aspect call, and the tests compare that log and the manager's id lists with
 * the expected order. The manager finds cameras by instance id through a look-up function, which
 * the fixture replaces for the length of a test. Hooks on the fakes change the lists or the scene
 * in the middle of a loop, which is where most of the rules checked here matter.
 */
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/Scene/RendererScene.h"
#include "Runtime/Camera/Scene/tests/RendererSceneTestSupport.h"
#include "Runtime/GameCode/Behaviour.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
// A camera that records what the manager asks of it, with room for a script's pre-cull code.
class FakeRenderCamera final : public RenderManagerCamera
{
public:
    FakeRenderCamera(InstanceID id, std::vector<std::string>& log)
        : m_ID(id)
        , m_Log(log)
    {
    }

    InstanceID GetCameraInstanceID() const override { return m_ID; }

    bool IsCameraEnabled() const override { return enabled; }

    float GetCameraDepth() const override { return depth; }

    bool HasTargetTexture() const override { return targetTexture; }

    int32_t GetTargetDisplay() const override { return targetDisplay; }

    bool GetOcclusionCulling() const override { return occlusionCulling; }

    bool GetStereoEnabled() const override { return stereo; }

    bool IsImplicitAspect() const override { return implicitAspect; }

    void ResetAspect() override { m_Log.push_back("aspect " + std::to_string(m_ID)); }

    // The line is logged before the hook runs, so a camera that disables itself in the hook still
    // shows its cull. The log format is the call, the id and the flags, as in "cull 4 6".
    void Cull(CullResults&, int32_t flags) override
    {
        m_Log.push_back("cull " + std::to_string(m_ID) + " " + std::to_string(flags));
        if (onCull)
        {
            onCull();
        }
    }

    void Render(CullResults&, const ShaderKeywordState&, int32_t flags) override
    {
        m_Log.push_back("render " + std::to_string(m_ID) + " " + std::to_string(flags));
        if (onRender)
        {
            onRender();
        }
    }

    // Stereo drawing has its own log word, so Rendered() does not count it.
    void RenderStereo(int32_t flags) override
    {
        m_Log.push_back("stereo " + std::to_string(m_ID) + " " + std::to_string(flags));
    }

    // Tests set these fields directly. The manager sees a change only when it next asks, and some
    // answers, such as depth, matter at the moment a camera is added.
    bool enabled = true;
    float depth = 0.0f;
    bool targetTexture = false;
    int32_t targetDisplay = 0;
    bool occlusionCulling = false;
    bool stereo = false;
    bool implicitAspect = true;
    std::function<void()> onCull;
    std::function<void()> onRender;

private:
    InstanceID m_ID;
    std::vector<std::string>& m_Log;
};

// The pointers are not owned; the fixture owns the cameras. Erasing an entry makes the look-up
// answer null, which is how a test imitates a destroyed camera.
std::map<InstanceID, FakeRenderCamera*> g_FakeRenderCameras;

RenderManagerCamera* LookUpFakeRenderCamera(InstanceID id)
{
    auto it = g_FakeRenderCameras.find(id);
    return it != g_FakeRenderCameras.end() ? it->second : nullptr;
}

class RenderManagerLoops : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedLookup = GetRenderManagerCameraLookup();
        SetRenderManagerCameraLookup(&LookUpFakeRenderCamera);
    }

    // The real cameras' look-up, installed at start-up, serves the other tests again.
    void TearDown() override
    {
        SetRenderManagerCameraLookup(savedLookup);
        // The map is global and the cameras die with the fixture, so stale pointers must not stay
        // for the next test.
        g_FakeRenderCameras.clear();
    }

    RenderManagerCameraLookup savedLookup = nullptr;

    // Set the depth here or before AddCamera, as sorting happens when a camera is added. The
    // cameras are held by unique_ptr, so returned references stay valid while the vector grows.
    // Ids must differ within a test, or the later camera replaces the earlier one in the look-up.
    FakeRenderCamera& MakeCamera(InstanceID id, float depth)
    {
        m_Cameras.emplace_back(std::make_unique<FakeRenderCamera>(id, log));
        m_Cameras.back()->depth = depth;
        g_FakeRenderCameras[id] = m_Cameras.back().get();
        return *m_Cameras.back();
    }

    // The instance ids of the cameras drawn, in order.
    std::vector<std::string> Rendered() const
    {
        std::vector<std::string> rendered;
        for (const std::string& line : log)
        {
            if (line.rfind("render ", 0) == 0)
            {
                // The prefix is 7 characters long, so the id starts at 7 and ends before the next
                // space: in "render 12 2" that space is at 9, which gives 2 characters, "12".
                rendered.push_back(line.substr(7, line.find(' ', 7) - 7));
            }
        }
        return rendered;
    }

    static std::vector<InstanceID> Listed(const RenderManager::CameraList& list)
    {
        return std::vector<InstanceID>(list.begin(), list.end());
    }

    RenderManager manager;
    // Declared before m_Cameras and therefore destroyed after it, since each camera holds a
    // reference to this log.
    std::vector<std::string> log;

private:
    std::vector<std::unique_ptr<FakeRenderCamera>> m_Cameras;
};

TEST_F(RenderManagerLoops, EqualDepthsDrawInAdditionOrderAndReAddingMoves)
{
    FakeRenderCamera& a = MakeCamera(2, 0.0f);
    FakeRenderCamera& b = MakeCamera(4, -1.0f);
    FakeRenderCamera& c = MakeCamera(6, 0.0f);
    manager.AddCamera(&a);
    manager.AddCamera(&b);
    manager.AddCamera(&c);
    manager.RenderCameras();
    // Camera 4 has the lowest depth, -1; 2 and 6 share depth 0 and keep the order in which they
    // were added.
    EXPECT_EQ(Rendered(), (std::vector<std::string>{"4", "2", "6"}));
    EXPECT_EQ(log.front(), "cull 4 4");

    // A depth change counts only when the camera is added again, which moves it.
    a.depth = 5.0f;
    manager.AddCamera(&a);
    EXPECT_EQ(Listed(manager.GetOnscreenCameras()), (std::vector<InstanceID>{4, 6, 2}));
    c.occlusionCulling = true;
    log.clear();
    manager.RenderCameras();
    // Each camera leaves a cull and a render line, so entries 2 and 3 belong to the second one,
    // camera 6. Its cull flags are the plain 4 plus 2.
    EXPECT_EQ(log[2], "cull 6 6") << "occlusion culling adds flag 2";
    EXPECT_EQ(log[3], "render 6 2");
}

TEST_F(RenderManagerLoops, ChangesDuringTheLoopWaitForItsEnd)
{
    FakeRenderCamera& a = MakeCamera(2, 0.0f);
    FakeRenderCamera& added = MakeCamera(4, -5.0f);
    FakeRenderCamera& selfDisabling = MakeCamera(6, 1.0f);
    manager.AddCamera(&a);
    manager.AddCamera(&selfDisabling);
    // Adding and then removing a camera inside the loop cancels out: it is neither drawn nor
    // listed later, and both pending lists end empty.
    a.onCull = [&]
    {
        EXPECT_TRUE(manager.IsInsideRenderingLoop());
        manager.AddCamera(&added);
        manager.RemoveCamera(&added);
    };
    selfDisabling.onCull = [&]
    {
        // A script switching its camera off in the pre-cull callback.
        selfDisabling.enabled = false;
        manager.RemoveCamera(&selfDisabling);
    };
    manager.RenderCameras();
    EXPECT_FALSE(manager.IsInsideRenderingLoop());
    // Camera 6 is culled but has no render line, so the manager must ask again whether a camera is
    // enabled between the two calls.
    EXPECT_EQ(log, (std::vector<std::string>{"cull 2 4", "render 2 2", "cull 6 4"}));
    EXPECT_EQ(Listed(manager.GetOnscreenCameras()), (std::vector<InstanceID>{2}));
    EXPECT_TRUE(manager.GetCamerasToAdd().empty());
    EXPECT_TRUE(manager.GetCamerasToRemove().empty());

    // Removed and added again within one loop: listed afterwards, sorted by depth.
    a.onCull = [&]
    {
        manager.RemoveCamera(&added);
        manager.AddCamera(&added);
    };
    manager.RenderCameras();
    // Camera 4 has depth -5 and so lands before camera 2, although it was added later.
    EXPECT_EQ(Listed(manager.GetOnscreenCameras()), (std::vector<InstanceID>{4, 2}));
}

// The depths are chosen against the expected order: the offscreen camera has 10 and the onscreen
// one -10, so depth cannot be the reason that 4 is drawn first.
TEST_F(RenderManagerLoops, OffscreenCamerasDrawFirstAndKeepTheViewport)
{
    FakeRenderCamera& onscreen = MakeCamera(2, -10.0f);
    FakeRenderCamera& offscreen = MakeCamera(4, 10.0f);
    FakeRenderCamera& otherDisplay = MakeCamera(6, 0.0f);
    offscreen.targetTexture = true;
    otherDisplay.targetDisplay = 1;
    manager.AddCamera(&onscreen);
    manager.AddCamera(&offscreen);
    manager.AddCamera(&otherDisplay);
    EXPECT_EQ(Listed(manager.GetOffscreenCameras()), (std::vector<InstanceID>{4}));

    const int32_t before[4] = {1, 2, 30, 40};
    manager.SetCurrentViewport(before);
    // The camera leaves its own viewport behind while it renders. The check after both loops
    // expects the earlier values 1, 2, 30, 40 again.
    offscreen.onRender = [&]
    {
        const int32_t cameraViewport[4] = {0, 0, 256, 256};
        manager.SetCurrentViewport(cameraViewport);
    };
    manager.RenderOffscreenCameras();
    manager.RenderCameras();
    EXPECT_EQ(Rendered(), (std::vector<std::string>{"4", "2"})) << "display 1 is not active";
    EXPECT_EQ(std::vector<int32_t>(manager.GetCurrentViewport(), manager.GetCurrentViewport() + 4),
              std::vector<int32_t>(before, before + 4));

    // Setting the texture later moves the camera between the lists (remove, then add).
    onscreen.targetTexture = true;
    // The camera already reports a target texture here but still sits in the onscreen list, so
    // removal must not trust the current answer to pick the list. Camera 6 stays listed onscreen
    // although its display is not drawn.
    manager.RemoveCamera(&onscreen);
    manager.AddCamera(&onscreen);
    EXPECT_EQ(Listed(manager.GetOffscreenCameras()), (std::vector<InstanceID>{2, 4}));
    EXPECT_EQ(Listed(manager.GetOnscreenCameras()), (std::vector<InstanceID>{6}));
}

TEST_F(RenderManagerLoops, MissingCamerasAreSkippedAndStereoDrawsOnce)
{
    FakeRenderCamera& gone = MakeCamera(2, 0.0f);
    FakeRenderCamera& stereo = MakeCamera(4, 1.0f);
    stereo.stereo = true;
    manager.AddCamera(&gone);
    manager.AddCamera(&stereo);
    g_FakeRenderCameras.erase(2); // destroyed without leaving the list
    manager.RenderCameras();
    // The id of the erased camera is still listed but leaves no line. For the stereo camera one
    // call replaces the cull and render pair.
    EXPECT_EQ(log, (std::vector<std::string>{"stereo 4 2"}));
    // The camera drawn last remains the current one after the loop.
    EXPECT_EQ(manager.GetCurrentCameraID(), 4);
}

// Current moves from the removed camera 4 to camera 2, the first still listed. With the list empty
// it becomes id 0 and a null pointer.
TEST_F(RenderManagerLoops, RemovingTheCurrentCameraPicksTheFirstOnscreenOne)
{
    FakeRenderCamera& a = MakeCamera(2, 0.0f);
    FakeRenderCamera& b = MakeCamera(4, 1.0f);
    manager.AddCamera(&a);
    manager.AddCamera(&b);
    manager.SetCurrentCameraID(4);
    manager.RemoveCamera(&b);
    EXPECT_EQ(manager.GetCurrentCameraID(), 2);
    EXPECT_EQ(manager.GetCurrentCamera(), &a);
    manager.RemoveCamera(&a);
    EXPECT_EQ(manager.GetCurrentCameraID(), 0);
    EXPECT_EQ(manager.GetCurrentCamera(), nullptr);
}

TEST_F(RenderManagerLoops, WindowRectResetsOnlyImplicitOnscreenAspects)
{
    // These are the values before any window size has been set.
    EXPECT_EQ(manager.GetWindowRect().width, 128.0f);
    EXPECT_EQ(manager.GetCurrentViewport()[3], 128);
    FakeRenderCamera& implicit = MakeCamera(2, 0.0f);
    FakeRenderCamera& explicitAspect = MakeCamera(4, 0.0f);
    FakeRenderCamera& offscreen = MakeCamera(6, 0.0f);
    explicitAspect.implicitAspect = false;
    offscreen.targetTexture = true;
    manager.AddCamera(&implicit);
    manager.AddCamera(&explicitAspect);
    manager.AddCamera(&offscreen);
    manager.SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    // All three cameras are enabled at depth 0, so only the fixed aspect of 4 and the target
    // texture of 6 can keep them out of the log.
    EXPECT_EQ(log, (std::vector<std::string>{"aspect 2"}));
    EXPECT_EQ(manager.GetWindowRect().height, 480.0f);
}

// Removal during notification is delayed: the count is still 2 inside the cull hook and drops to 1
// once the offscreen loop is over. The remaining renderer then moves from node 1 to node 0, and
// its handle has to follow.
TEST_F(RenderManagerLoops, RenderersDestroyedDuringAnOffscreenCameraLeaveAfterIt)
{
    InstallSceneTestRendererHooks();
    RendererScene& scene = GetRendererScene();
    SceneTestRenderer first(0, 0.0f);
    SceneTestRenderer second(0, 1.0f);
    for (SceneTestRenderer* renderer : {&first, &second})
    {
        renderer->scene = &scene;
        renderer->handle = scene.AddRenderer(*renderer);
    }
    first.destroyOnVisible = true;
    FakeRenderCamera& offscreen = MakeCamera(2, 0.0f);
    offscreen.targetTexture = true;
    manager.AddCamera(&offscreen);
    offscreen.onCull = [&]
    {
        const int32_t visible[] = {0, 1};
        scene.NotifyVisible(nullptr, 0, visible, 2);
        EXPECT_EQ(scene.GetNodeCount(), 2u) << "only marked while notifying";
    };
    manager.RenderOffscreenCameras();
    // This is an assertion that stops the test, because the next line reads node 0.
    ASSERT_EQ(scene.GetNodeCount(), 1u);
    EXPECT_EQ(scene.GetNode(0).renderer, &second);
    EXPECT_EQ(second.handle, 0);
    // The renderer is a local while the scene lives on, so it must leave before it is destroyed.
    // The hooks are global too and are reset for later tests.
    second.LeaveScene();
    SetRendererSceneHooks(RendererSceneHooks());
}

// Each call's node address, and what the call does to the list.
std::vector<ListNode*> g_RenderObjectCalls;
// The invoker is installed as a plain function, which cannot capture anything, so the recorder and
// its per-test action share these globals.
std::function<void(ListNode&)> g_RenderObjectAction;

void RecordRenderObjectCall(ListNode& node)
{
    g_RenderObjectCalls.push_back(&node);
    if (g_RenderObjectAction)
    {
        g_RenderObjectAction(node);
    }
}

TEST(RenderManagerLists, OnRenderObjectCallsEachOnceWhileTheListChanges)
{
    SetRenderObjectInvoker(&RecordRenderObjectCall);
    ListNode nodes[4]; // outlive the manager, as behaviours outlive their list links
    RenderManager manager;
    for (ListNode& node : nodes)
    {
        manager.AddOnRenderObject(node);
    }
    // The first disables itself, the second disables the fourth.
    g_RenderObjectAction = [&](ListNode& node)
    {
        if (&node == &nodes[0])
        {
            // Unlinking the node being visited must not end the walk, and unlinking one not yet
            // reached must keep it from being called.
            node.Unlink();
        }
        if (&node == &nodes[1])
        {
            nodes[3].Unlink();
        }
    };
    manager.InvokeOnRenderObjectCallbacks();
    EXPECT_EQ(g_RenderObjectCalls, (std::vector<ListNode*>{&nodes[0], &nodes[1], &nodes[2]}));
    // Four nodes were added and two unlinked themselves or each other, which leaves nodes 1 and 2.
    EXPECT_EQ(manager.GetOnRenderObjectCount(), 2u);

    g_RenderObjectCalls.clear();
    // The action refers to this test's local nodes, so it must not outlive them in the global.
    // Node 0 is then added again and is called last, behind 1 and 2.
    g_RenderObjectAction = nullptr;
    manager.AddOnRenderObject(nodes[0]);
    manager.InvokeOnRenderObjectCallbacks();
    EXPECT_EQ(g_RenderObjectCalls, (std::vector<ListNode*>{&nodes[1], &nodes[2], &nodes[0]}));
    g_RenderObjectCalls.clear();
    SetRenderObjectInvoker(nullptr);
}

// Draws nothing; the test tells instances apart by their addresses.
class NamedRenderable final : public Renderable
{
public:
    void Render(const CullResults&, const ShaderKeywordState&) override {}
};

TEST(RenderManagerLists, RenderablesWalkByKeyAndLeaveUnderEveryKey)
{
    RenderManager manager;
    NamedRenderable first;
    NamedRenderable second;
    NamedRenderable middle;
    manager.AddCameraRenderable(&first, 3000);
    manager.AddCameraRenderable(&middle, 2501);
    manager.AddCameraRenderable(&second, 3000);
    std::vector<Renderable*> order;
    for (const auto& [key, renderable] : manager.GetRenderables())
    {
        order.push_back(renderable);
    }
    // Key 2501 comes before 3000, and the two entries under 3000 keep the order in which they were
    // added.
    EXPECT_EQ(order, (std::vector<Renderable*>{&middle, &first, &second}));

    // The same object is now listed under 1000 and 3000, four entries in all. One removal takes
    // both, which leaves two with the middle one in front; a leftover under 1000 would come first.
    manager.AddCameraRenderable(&first, 1000);
    manager.RemoveCameraRenderable(&first);
    ASSERT_EQ(manager.GetRenderables().size(), 2u);
    EXPECT_EQ(manager.GetRenderables().begin()->second, &middle);
}
} // namespace
