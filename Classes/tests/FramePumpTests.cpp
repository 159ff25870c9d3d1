/*
 * Turns simulated vertical blanks into frames and checks which graphics interface is picked for a
 * given set of probes. The frame tests share one path: a blank makes the display link fire and
 * queue a repaint, Drain on the main queue runs it, and the pump calls its steps. These are
 * lambdas that write their names into a list, so the list shows both which steps ran and in what
 * order. Blanks and drains must alternate, because a link that has fired stays paused until its
 * repaint has run.
 */
#include "Classes/VorlaAppControllerRendering.h"
#include "Platform/Application/AppKitRunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(FramePump, DisplayLinkIntervals)
{
    // The three arrays are read side by side by index. A rate of 20 gives 3 from both functions
    // (60 / 20), while 60 and 120 both give 1, so the interval does not drop to 0 at high rates.
    // Only rate 0 separates the two functions here: 2 at creation, 1 on a change.
    const int rates[] = {0, 20, 45, 60, 120};
    const int atCreation[] = {2, 3, 1, 1, 1};
    const int onChange[] = {1, 3, 1, 1, 1};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(DisplayLinkIntervalAtCreation(rates[i]), atCreation[i]) << rates[i];
        EXPECT_EQ(DisplayLinkIntervalForFramerateChange(rates[i]), onChange[i]) << rates[i];
    }
    EXPECT_EQ(DisplayLinkIntervalAtCreation(-1), 2); // the default rate runs at 30 frames per second
    EXPECT_EQ(DisplayLinkIntervalForFramerateChange(-1), 1);
}

TEST(FramePump, RenderingInterfaceChoice)
{
    std::vector<std::string> probed;
    RenderingAPIProbes probes;
    probes.metal = [&]
    {
        probed.push_back("metal");
        return true;
    };
    probes.gles3 = [&]
    {
        probed.push_back("gles3");
        return true;
    };
    probes.gles2 = [&]
    {
        probed.push_back("gles2");
        return true;
    };
    EXPECT_EQ(SelectRenderingAPI(probes, 8, 3), apiOpenGLES3); // Metal found but not allowed
    // Metal's probe would have answered true, yet it left no entry: an interface that is not
    // allowed is not even probed. The list is compared here because the later calls add to it.
    EXPECT_EQ(probed, std::vector<std::string>{"gles3"});
    EXPECT_EQ(SelectRenderingAPI(probes, 8, -1), apiMetal);
    EXPECT_EQ(SelectRenderingAPI(probes, 7, -1), apiOpenGLES3); // Metal needs system 8
    EXPECT_EQ(SelectRenderingAPI(probes, 8, 2), apiOpenGLES2);

    // With the limit open at -1, failing probes walk the choice down: without Metal and GLES 3 it
    // lands on GLES 2, and with nothing left it is apiNone.
    probes.metal = []
    {
        return false;
    }; // no Metal framework on this platform
    probes.gles3 = []
    {
        return false;
    };
    EXPECT_EQ(SelectRenderingAPI(probes, 8, -1), apiOpenGLES2);
    probes.gles2 = []
    {
        return false;
    };
    EXPECT_EQ(SelectRenderingAPI(probes, 8, -1), apiNone);
}

namespace
{
// The steps capture this, so a recorder must stay in place for as long as a pump holds them; the
// tests declare it before the pump, which destroys it after.
struct FramePumpRecorder
{
    std::vector<std::string> calls;
    bool paused = false;

    FramePumpSteps Steps()
    {
        FramePumpSteps steps;
        steps.checkOrientationRequest = [this]
        {
            calls.push_back("orientation");
        };
        steps.recreateSurfaceIfNeeded = [this]
        {
            calls.push_back("surface");
        };
        // The only step that leaves no entry. It reads the field when called, so a test can change
        // it after the pump is built.
        steps.isPaused = [this]
        {
            return paused;
        };
        steps.updateInput = [this]
        {
            calls.push_back("input");
        };
        steps.prepareFrameRendering = [this]
        {
            calls.push_back("prepare");
        };
        steps.runFrame = [this]
        {
            calls.push_back("frame");
        };
        steps.teardownRendering = [this]
        {
            calls.push_back("teardown");
        };
        steps.present = [this]
        {
            calls.push_back("present");
        };
        return steps;
    }
};
} // namespace

TEST(FramePump, TicksRunOneFrameEachAndNoneWhileResigned)
{
    VorlaKit::MainQueue queue;
    FramePumpRecorder recorder;
    FramePump pump(queue, recorder.Steps());
    pump.CreateDisplayLink(60);
    VorlaKit::DisplayLink& link = *pump.GetDisplayLink();

    link.VerticalBlank();
    EXPECT_TRUE(link.IsPaused());
    link.VerticalBlank(); // paused until the repaint ran: no second repaint is queued
    EXPECT_EQ(link.GetFiredCount(), 1);
    queue.Drain();
    EXPECT_FALSE(link.IsPaused());
    // "present" is not in the list: a tick draws, and CallbackPresent presents separately.
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"orientation", "surface", "input", "prepare", "frame", "teardown"}));

    recorder.calls.clear();
    pump.SetResignedActive(true);
    link.VerticalBlank();
    queue.Drain();
    pump.CallbackPresent();
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_FALSE(link.IsPaused()); // the tick still resumes the link

    pump.SetResignedActive(false);
    // A pause stops less than resigning does: orientation and surface are still served, and input
    // and the frame are skipped.
    recorder.paused = true;
    link.VerticalBlank();
    queue.Drain();
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"orientation", "surface"}));

    recorder.calls.clear();
    pump.SetPresentSuppressed(true);
    pump.CallbackPresent();
    EXPECT_TRUE(recorder.calls.empty());
    pump.SetPresentSuppressed(false);
    // The recorder is still paused here, so presenting depends on suppression and not on the
    // pause.
    pump.CallbackPresent();
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"present"});
}

TEST(FramePump, FrameIntervalPacesTheTicks)
{
    VorlaKit::MainQueue queue;
    FramePumpRecorder recorder;
    FramePump pump(queue, recorder.Steps());
    pump.CreateDisplayLink(20);
    VorlaKit::DisplayLink& link = *pump.GetDisplayLink();
    EXPECT_EQ(link.GetFrameInterval(), 3);
    // Nine blanks at an interval of 3 fire three times. Without the Drain inside the loop the link
    // would stay paused after its first tick.
    for (int blank = 0; blank < 9; ++blank)
    {
        link.VerticalBlank();
        queue.Drain();
    }
    EXPECT_EQ(link.GetFiredCount(), 3);
    pump.CallbackFramerateChange(-1);
    EXPECT_EQ(link.GetFrameInterval(), 1);
}

TEST(FramePump, MainQueueRunsDelayedBlocksAfterTheirTicks)
{
    VorlaKit::MainQueue queue;
    std::vector<int> order;
    // Posted in the reverse of the expected order, so posting order alone cannot explain the
    // result.
    queue.PostDelayed([&] { order.push_back(2); }, 1);
    queue.Post([&] { order.push_back(1); });
    queue.Drain();
    EXPECT_EQ(order, std::vector<int>{1});
    queue.Drain();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(queue.IsEmpty());
}
