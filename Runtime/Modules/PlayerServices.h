#pragma once

// What the layers below the player need of it, declared here so that they never include the player:
// the work of other subsystems that the player's start-up, shutdown and frame call (filled by those
// subsystems, a null entry skipped), and the player's pause state (kept by the player). Main thread.

#include <cstdint>

// The start-up and shutdown work of other subsystems; an empty entry is skipped. The platform screen
// services fill the screen and cursor entries, the GUI module its manager and font entries, the
// texture module the render-buffer ones (its shutdown entry empties the temporary pool) and the
// application the preferences.
struct PlayerEngineServices
{
    // After the engine started without graphics: the screen's enabled orientations from the player
    // settings and the requested default orientation.
    void (*applyStartupOrientation)() = nullptr;
    void (*createScreenManager)() = nullptr;
    void (*destroyScreenManager)() = nullptr;
    void (*createGUIManager)() = nullptr;
    void (*destroyGUIManager)() = nullptr;
    // At graphics initialisation: the GUI's default font becomes the built-in one.
    void (*resetGUIDefaultFont)() = nullptr;
    // Once the graphics device is accepted and the global managers are loaded; and at shutdown.
    void (*sendHardwareStatsReport)() = nullptr;
    void (*releaseHardwareStatsRequest)() = nullptr;
    void (*createRenderBufferManager)() = nullptr;
    void (*destroyRenderBufferManager)() = nullptr;
    void (*savePlayerPreferences)() = nullptr;
    // The screen manager's allow-cursor-lock and cursor-locked flags are cleared.
    void (*releaseCursorLock)() = nullptr;
    void (*showCursor)() = nullptr;
    // The screen manager's focus; losing it unlocks the cursor.
    void (*setScreenFocus)(bool focused) = nullptr;
};

PlayerEngineServices& GetPlayerEngineServices();

// The frame's work of other subsystems; an empty entry is skipped, as an absent module's hook is. The
// platform screen services fill the screen entries, the render manager its renderer and camera
// entries, the texture module the buffer ageing, the GUI module its input and repaint entries, the
// particle module its renderers and the player its web-stream, mouse-event and shader entries.
struct PlayerLoopServices
{
    // The procedural texture system installs it when it starts.
    void (*integrateProceduralTextures)() = nullptr;
    // The screen size in pixels and whether the last pointer position lies inside it.
    void (*getScreenSize)(int& width, int& height) = nullptr;
    void (*setMouseInsideScreen)(bool inside) = nullptr;
    void (*updateWebStreams)() = nullptr;
    void (*updateRendererScene)() = nullptr;
    void (*ageTemporaryRenderBuffers)() = nullptr;
    void (*guiProcessInputEvents)() = nullptr;
    // Whether the GUI used the mouse this frame (the mouse-message pass skips what it used).
    bool (*guiMouseUsed)() = nullptr;
    void (*sendMouseEvents)(bool mouseUsedByGUI, int32_t skipRaycast) = nullptr;
    void (*prepareParticleRenderers)() = nullptr;
    void (*updateDeferredRenderers)() = nullptr;
    void (*updateSkinnedMeshes)() = nullptr;
    void (*renderCameras)() = nullptr;
    void (*guiRepaint)() = nullptr;
    void (*clearRendererFrameList)() = nullptr;
    // True when the screen applied a pending resolution request this frame.
    bool (*applyPendingResolution)() = nullptr;
    void (*discardInputEvents)() = nullptr;
    void (*checkQueuedShaders)() = nullptr;
    // The quality level's vSync count (0 without quality settings) and the screen's refresh rate.
    int (*vSyncCount)() = nullptr;
    int (*screenRefreshRate)() = nullptr;
};

PlayerLoopServices& GetPlayerLoopServices();

// Pause states: 0 running, 2 paused; 1 is a running request that a paused player ignores.
enum PlayerPauseState : int
{
    kPlayerRunning = 0,
    kPlayerRunningRequest = 1,
    kPlayerPaused = 2,
};

int GetPlayerPause();
// The player's pause logic stores the state it settled on; nothing else writes it.
void StorePlayerPause(int state);
