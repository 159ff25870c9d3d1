#pragma once

#include "Runtime/Modules/PlayerServices.h"

#include <cstdint>

// Per-category times of the current frame in machine ticks, then the number of fixed steps run.
// Copied into the frame statistics handed to the shell at present and zeroed afterwards.
struct FrameTimingRecord
{
    uint64_t fixedUpdate = 0;
    uint64_t fixedPhysics = 0; // 3D and 2D
    uint64_t update = 0;       // Update and LateUpdate
    uint64_t delayedCalls = 0; // delayed calls and coroutines
    uint64_t skinning = 0;
    uint64_t animation = 0; // fixed and per-frame passes
    uint64_t rendering = 0;
    uint32_t fixedStepCount = 0;
};

struct PlayerState
{
    bool inLoop = false;
    // A frame was rendered and not yet presented.
    bool framePending = false;
    bool secondFrame = false;
    FrameTimingRecord timing;
};

PlayerState& GetPlayerState();

// Platform events the shell raised since the last step (main thread). However often one was raised,
// the next step tells the scripts once.
struct PendingPlatformEvents
{
    bool displayListChanged = false;
    bool bannerClicked = false;
    bool bannerLoaded = false;
    bool interstitialLoaded = false;
    bool requestAnswered = false;
};

PendingPlatformEvents& GetPendingPlatformEvents();
// For each raised event, in the order of the record, calls its static script method from the
// scripting manager's table, then lowers the event; an answered request completes the pending
// request's operation last. A method the class library lacks is skipped silently. The player loop
// calls it once per step, before the fixed-time-step updates.
void DeliverPendingPlatformEvents();

// One engine frame: time, loading, input, fixed steps, the scripts' passes, audio, rendering and
// present. Main thread; re-entry is refused with an error and changes nothing.
void PlayerLoop();
// Renders the cameras and the GUI; with `present` it also ends the device frame and presents.
void RenderFrame(bool present);
// Presents through the device, clears frame-pending and zeroes the timing record.
void PresentFrame();
// Passes the target frame rate to the time manager, then runs its per-frame update.
void UpdateFrameRate();
// The rate UpdateFrameRate targets: with vSync the refresh rate (60 for 0 or less) over the
// count, else the application's rate; 0 or less, or above 1000, gives 1000.
float ComputeTargetFrameRate(int vSyncCount, int refreshRate, int applicationRate);

// The script-settable target frame rate; -1 by default.
int GetApplicationTargetFrameRate();
void SetApplicationTargetFrameRate(int rate);

// On a stepped clock background work takes no frame time: each frame first waits, before any of its
// scripts run, for the shell's own work (`shellWork`, may be null), the unpacking of downloads whose
// bytes have all arrived, and every loading operation queued before it, which the loading thread
// performs only at that point. What a frame sees then follows the frames, not the machine's speed.
// Off (the default), loading runs beside the frames in its per-frame time slice.
void SetFramesFinishBackgroundWork(bool finish, void (*shellWork)());
bool GetFramesFinishBackgroundWork();
