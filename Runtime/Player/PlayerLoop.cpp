/*
 * Drives one engine frame: PlayerLoop advances the clock, gives up when the device is unusable,
 * then moves through loading, input, fixed steps, script passes, audio and rendering to the
 * present. The work itself sits behind the loop services, the loop hooks and the managers; what is
 * kept here is their order and the conditions they run under. g_PlayerState carries the re-entry
 * and pending-frame flags and the timing record, which TimedStep scopes fill during the frame and
 * PresentFrame zeroes. Platform events wait in flags until the frame delivers them.
 */
#include "Runtime/Player/PlayerLoop.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/IAudio.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/PendingRequest.h"
#include "Runtime/Player/SendMessageQueue.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/MachTimebase.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Web/WebStream.h"

#include <cmath>

namespace
{
PlayerState g_PlayerState;
PendingPlatformEvents g_PendingEvents;
// With vSync off, -1 comes out of ComputeTargetFrameRate as 1000.
int g_ApplicationTargetFrameRate = -1;
bool g_FinishBackgroundWork = false;
// Null whenever g_FinishBackgroundWork is false; SetFramesFinishBackgroundWork sets the two
// together.
void (*g_ShellBackgroundWork)() = nullptr;

// Adds the step's duration to one sum of the frame timing record.
class TimedStep
{
public:
    explicit TimedStep(uint64_t& sum)
        : m_Sum(sum)
        , m_Start(MachAbsoluteTime())
    {
    }

    // Adding rather than assigning lets several scopes share a category: Update and LateUpdate
    // scopes of 300 and 200 ticks leave 500 in the update sum.
    ~TimedStep() { m_Sum += MachAbsoluteTime() - m_Start; }

    // A copy's destructor would add the same duration a second time.
    TimedStep(const TimedStep&) = delete;
    TimedStep& operator=(const TimedStep&) = delete;

private:
    // Refers into the live record. Zeroing that record by assignment keeps the reference good, but
    // a scope still open at that moment would add its whole duration to the next frame's sums.
    uint64_t& m_Sum;
    uint64_t m_Start;
};

// Services are optional: a null one is skipped, so callers that need no result don't test the
// pointer themselves.
template <class... Args>
void CallLoopService(void (*service)(Args...), Args... args)
{
    if (service != nullptr)
    {
        service(args...);
    }
}

void RunDelayedCalls(int32_t mode)
{
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
    {
        TimedStep timed(g_PlayerState.timing.delayedCalls);
        delayed->Update(mode);
    }
}

// The step of a frame that depends on the device being usable.
bool DeviceValid()
{
    // The existence test must come first, since GetGfxDevice is used without a null check.
    return HasGfxDevice() && GetGfxDevice().IsValidState();
}

void UpdateMouseInsideScreen()
{
    InputManager* input = GetInputManager();
    if (input == nullptr || GetPlayerLoopServices().getScreenSize == nullptr ||
        GetPlayerLoopServices().setMouseInsideScreen == nullptr)
    {
        return;
    }
    int width = 0;
    int height = 0;
    GetPlayerLoopServices().getScreenSize(width, height);
    const Vector2f& mouse = input->GetMousePosition();
    // Both edges count as inside: on a screen 640 wide, x = 0 and x = 640 pass and 640.5 does not.
    const bool inside = mouse.x >= 0.0f && mouse.x <= float(width) && mouse.y >= 0.0f && mouse.y <= float(height);
    GetPlayerLoopServices().setMouseInsideScreen(inside);
}

// Runs as many fixed steps as the time manager grants this frame, possibly none. StepFixedTime is
// called even when not playing, so the fixed clock still advances while the step's work is left
// out.
void RunFixedSteps(TimeManager* time, const PlayerLoopHooks& hooks, bool playing)
{
    uint32_t steps = 0;
    while (time != nullptr && time->StepFixedTime())
    {
        if (playing)
        {
            // Once per frame, ahead of the first step's work: with three steps granted, this hook
            // runs once and the passes below three times.
            if (steps == 0)
            {
                CallPlayerLoopHook(hooks.physicsFirstFixedStep);
            }
            if (IAudio* audio = GetIAudio())
            {
                audio->FixedUpdate();
            }
            {
                TimedStep timed(g_PlayerState.timing.fixedUpdate);
                GetFixedBehaviourManager().Update();
            }
            {
                TimedStep timed(g_PlayerState.timing.animation);
                CallPlayerLoopHook(hooks.animatorFixedEvaluate);
                CallPlayerLoopHook(hooks.legacyAnimationUpdate);
            }
            {
                TimedStep timed(g_PlayerState.timing.fixedPhysics);
                CallPlayerLoopHook(hooks.physicsFixedStep);
                CallPlayerLoopHook(hooks.physics2DFixedStep);
            }
            // Comes after both physics steps, apart from the evaluation that ran before them.
            CallPlayerLoopHook(hooks.animatorFixedApply);
            RunDelayedCalls(kRunFixedFrameRate);
        }
        ++steps;
    }
    // Overwrites instead of adding, and also counts steps taken while not playing.
    g_PlayerState.timing.fixedStepCount = steps;
}
} // namespace

PlayerState& GetPlayerState()
{
    return g_PlayerState;
}

PendingPlatformEvents& GetPendingPlatformEvents()
{
    return g_PendingEvents;
}

void DeliverPendingPlatformEvents()
{
    // The flag is held by reference, so lowering it through the const table writes to
    // g_PendingEvents itself.
    struct Event
    {
        bool& pending;
        ScriptingMethodPtr CommonScriptingClasses::*method;
    };

    const Event events[] = {
        {g_PendingEvents.displayListChanged, &CommonScriptingClasses::fireDisplaysUpdated},
        {g_PendingEvents.bannerClicked, &CommonScriptingClasses::bannerWasClicked},
        {g_PendingEvents.bannerLoaded, &CommonScriptingClasses::bannerWasLoaded},
        {g_PendingEvents.interstitialLoaded, &CommonScriptingClasses::interstitialWasLoaded},
    };
    // With no scripting manager the raised events are still lowered, so they are dropped and not
    // kept for a later frame.
    const ScriptingManager* manager = GetScriptingManagerPtr();
    for (const Event& event : events)
    {
        if (!event.pending)
        {
            continue;
        }
        // The event is lowered after its call, so one its own listener raises again is not told twice.
        if (ScriptingMethodPtr method = manager != nullptr ? manager->GetCommonClasses().*event.method : nullptr)
        {
            ScriptingInvocation(method).Invoke();
        }
        event.pending = false;
    }
    if (g_PendingEvents.requestAnswered)
    {
        CompletePendingRequest();
        g_PendingEvents.requestAnswered = false;
    }
}

int GetApplicationTargetFrameRate()
{
    return g_ApplicationTargetFrameRate;
}

void SetApplicationTargetFrameRate(int rate)
{
    g_ApplicationTargetFrameRate = rate;
}

void SetFramesFinishBackgroundWork(bool finish, void (*shellWork)())
{
    g_FinishBackgroundWork = finish;
    // Switching off also forgets the shell's function, so a later switch-on has to pass it again.
    g_ShellBackgroundWork = finish ? shellWork : nullptr;
    GetPreloadManager().SetSteppedLoading(finish);
}

bool GetFramesFinishBackgroundWork()
{
    return g_FinishBackgroundWork;
}

// vSync outranks the application's rate. Count 2 at 60 Hz gives 30, count 1 with an unknown
// refresh rate of 0 gives 60, and count 0 with an application rate of 50 gives 50.
float ComputeTargetFrameRate(int vSyncCount, int refreshRate, int applicationRate)
{
    float rate = float(applicationRate);
    if (vSyncCount >= 1)
    {
        rate = float(refreshRate > 0 ? refreshRate : 60) / float(vSyncCount);
    }
    if (rate <= 0.0f || rate > 1000.0f)
    {
        rate = 1000.0f;
    }
    return rate;
}

void UpdateFrameRate()
{
    const int vSyncCount = GetPlayerLoopServices().vSyncCount != nullptr ? GetPlayerLoopServices().vSyncCount() : 0;
    const int refreshRate =
        GetPlayerLoopServices().screenRefreshRate != nullptr ? GetPlayerLoopServices().screenRefreshRate() : 0;
    const float rate = ComputeTargetFrameRate(vSyncCount, refreshRate, g_ApplicationTargetFrameRate);
    if (TimeManager* time = GetTimeManager())
    {
        // The cast drops the fraction: 75 Hz over a count of 2 is 37.5 and is passed as 37.
        // Without vSync the time manager gets 0.
        time->SetVSyncFrameRate(vSyncCount >= 1 ? int32_t(rate) : 0);
        time->UpdateTime();
    }
}

void PresentFrame()
{
    // The flag and the timing record below are reset even when there is no device to present with.
    if (HasGfxDevice())
    {
        GetGfxDevice().PresentFrame();
    }
    g_PlayerState.framePending = false;
    g_PlayerState.timing = FrameTimingRecord();
}

void RenderFrame(bool present)
{
    if (!HasGfxDevice())
    {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // An invalid device gets one chance to recover through HandleInvalidState; rendering goes on
    // if that returns true.
    if (!device.IsValidState() && !device.HandleInvalidState())
    {
        WarningString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
        return;
    }
    CallLoopService(GetPlayerLoopServices().renderCameras);
    // The frame may already be open once the cameras have rendered. Opening it here when it is not
    // gives the overlay and the GUI a frame to draw into even if no camera did.
    if (!device.IsInsideFrame())
    {
        device.BeginFrame();
    }
    CallPlayerLoopHook(GetPlayerLoopHooks().canvasOverlay);
    CallLoopService(GetPlayerLoopServices().guiRepaint);
    device.FinishRendering();
    g_PlayerState.framePending = true;
    if (present)
    {
        // This path presents directly and not through PresentFrame, so the timing record keeps its
        // sums.
        device.EndFrame();
        device.PresentFrame();
        g_PlayerState.framePending = false;
    }
}

void PlayerLoop()
{
    // The guard comes before the time update so that a refused re-entry leaves time unchanged.
    if (g_PlayerState.inLoop)
    {
        ErrorString("PlayerLoop called recursively!");
        return;
    }
    g_PlayerState.inLoop = true;

    // Runs ahead of the device test, so time moves on even in a frame that is then skipped.
    UpdateFrameRate();

    // Without a device the frame is skipped as for a lost one.
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || (!device->IsValidState() && !device->HandleInvalidState()))
    {
        WarningString("Skipped frame because GfxDevice is in invalid state (device lost)");
        // Each exit after the flag is raised must lower it, or every later frame would be refused
        // as recursive.
        g_PlayerState.inLoop = false;
        return;
    }

    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // Read once, so the whole frame works with one answer even if a script changes the state
    // midway.
    const bool playing = IsApplicationPlaying();
    TimeManager* time = GetTimeManager();
    InputManager* input = GetInputManager();

    CallLoopService(GetPlayerLoopServices().integrateProceduralTextures);
    UpdateMouseInsideScreen();
    // The shell's work goes first, then the unpacking, both ahead of the stream and preload
    // updates below, so those see the results in this same frame.
    if (g_FinishBackgroundWork)
    {
        if (g_ShellBackgroundWork != nullptr)
        {
            g_ShellBackgroundWork();
        }
        FinishFedWebStreams();
    }
    CallLoopService(GetPlayerLoopServices().updateWebStreams);
    if (PreloadManager* preload = GetPreloadManagerPtr())
    {
        preload->PlayerLoopUpdate();
    }
    CallLoopService(GetPlayerLoopServices().updateRendererScene);
    CallLoopService(GetPlayerLoopServices().ageTemporaryRenderBuffers);
    CallPlayerLoopHook(hooks.textRenderingUpdate);
    CallPlayerLoopHook(hooks.canvasEarlyPass);

    if (playing && input != nullptr)
    {
        input->ProcessInput(time != nullptr ? time->GetDeltaTime() : 0.0f);
    }
    RunDelayedCalls(kRunStartupFrame);
    // Tests for a stopped clock with a tolerance, so a time scale of 0.0000005 counts as paused.
    if (time != nullptr && std::fabs(time->GetTimeScale()) <= 0.000001f)
    {
        CallPlayerLoopHook(hooks.physicsPausedStep);
    }

    DeliverPendingPlatformEvents();

    RunFixedSteps(time, hooks, playing);
    if (playing)
    {
        CallPlayerLoopHook(hooks.physicsFrameStep);
        CallPlayerLoopHook(hooks.physics2DFrameStep);
    }

    CallLoopService(GetPlayerLoopServices().guiProcessInputEvents);
    const BuildSettings* build = GetBuildSettingsPtr();
    if (playing && build != nullptr && build->GetUsesOnMouseEvents() &&
        GetPlayerLoopServices().sendMouseEvents != nullptr)
    {
        // The GUI has processed its input events just above, so the mouse events can be told
        // whether it used the mouse. Without that service the answer is false.
        const bool used = GetPlayerLoopServices().guiMouseUsed != nullptr && GetPlayerLoopServices().guiMouseUsed();
        GetPlayerLoopServices().sendMouseEvents(used, 1);
    }

    CallPlayerLoopHook(hooks.navigationPreUpdate);
    CallPlayerLoopHook(hooks.windUpdate);
    {
        // Not tied to the playing state, unlike the animation and network steps that follow.
        TimedStep timed(g_PlayerState.timing.update);
        GetBehaviourManager().Update();
    }
    RunDelayedCalls(kRunDynamicFrameRate);
    CallPlayerLoopHook(hooks.navigationPostUpdate);
    if (playing)
    {
        {
            TimedStep timed(g_PlayerState.timing.animation);
            CallPlayerLoopHook(hooks.animatorEvaluate);
            CallPlayerLoopHook(hooks.legacyAnimationUpdate);
            CallPlayerLoopHook(hooks.animatorApply);
        }
        // The network step: the network manager's pump, then the master-server client's.
        for (int32_t slot : {kNetworkManagerSlot, kMasterServerInterfaceSlot})
        {
            if (GameManager* manager = GetManagerBySlot(slot))
            {
                manager->UpdateNetworking();
            }
        }
    }
    CallPlayerLoopHook(hooks.particlesUpdate);
    {
        TimedStep timed(g_PlayerState.timing.update);
        GetLateBehaviourManager().Update();
    }
    // Second pass in the same mode, this time after the late scripts; both passes add to the
    // delayedCalls sum.
    RunDelayedCalls(kRunDynamicFrameRate);

    IAudio* audio = GetIAudio();
    if (audio != nullptr)
    {
        audio->Update();
    }
    CallPlayerLoopHook(hooks.legacyParticlesUpdate);
    if (DeviceValid())
    {
        CallPlayerLoopHook(hooks.physicsLateStep);
    }
    CallPlayerLoopHook(hooks.particlesFinish);
    CallLoopService(GetPlayerLoopServices().prepareParticleRenderers);
    CallLoopService(GetPlayerLoopServices().updateDeferredRenderers);
    CallPlayerLoopHook(hooks.globalIlluminationUpdate);
    // The device is tested again here because scripts and hooks have run since the check at the
    // top of the frame.
    if (DeviceValid() && GetPlayerLoopServices().updateSkinnedMeshes != nullptr)
    {
        TimedStep timed(g_PlayerState.timing.skinning);
        GetPlayerLoopServices().updateSkinnedMeshes();
    }
    DeliverQueuedSendMessages();
    GetUpdateManager().Update();
    if (audio != nullptr && DeviceValid())
    {
        audio->UpdateVideoTextures();
    }
    CallPlayerLoopHook(hooks.canvasPreRenderPass);
    CallPlayerLoopHook(hooks.canvasWillRender);
    CallPlayerLoopHook(hooks.canvasWorldPass);
    CallPlayerLoopHook(hooks.canvasCameraPass);

    {
        // Present hands the record to the shell and zeroes it, so it stays outside the timed part.
        TimedStep timed(g_PlayerState.timing.rendering);
        // Passing false leaves the device frame open, so the end-of-frame calls run after the
        // cameras and GUI are drawn but before EndFrame. Their time lands in both the delayedCalls
        // and rendering sums, so the categories can add up to more than the frame.
        RenderFrame(false);
        RunDelayedCalls(kEndOfFrame);
        device->EndFrame();
    }
    PresentFrame();

    CallLoopService(GetPlayerLoopServices().clearRendererFrameList);
    // A resolution change waits until the old frame has been presented; when one was applied, the
    // frame flags start over.
    if (GetPlayerLoopServices().applyPendingResolution != nullptr && GetPlayerLoopServices().applyPendingResolution())
    {
        g_PlayerState.framePending = false;
        g_PlayerState.secondFrame = false;
    }
    if (input != nullptr)
    {
        input->InputEndFrame();
        // The request is honoured once and then cleared. Left set, it would wipe the axes at the
        // end of each following frame.
        if (input->GetResetInputAtEndOfFrame())
        {
            input->ResetInputAxes();
            input->SetResetInputAtEndOfFrame(false);
        }
    }
    CallLoopService(GetPlayerLoopServices().discardInputEvents);
    CallLoopService(GetPlayerLoopServices().checkQueuedShaders);
    // Native records whose script objects the collector finalized since the last frame.
    DrainMainThreadReleases();
    GetMemoryManager().PerformMaintenance(false);
    CallLoopService(GetPlayerLoopServices().processGameCenterCallbacks);
    device->ResetFrameStats();
    // Lowered last, so a call back into PlayerLoop from the end-of-frame services is refused too.
    g_PlayerState.inLoop = false;
}
