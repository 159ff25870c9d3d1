#pragma once

#include "Runtime/Core/Utilities/InitCallbacks.h"

// The engine's start-up in two phases (without graphics, then with graphics), the player's pause
// and focus states, the quit sequence and the clean-up that destroys every object. Main thread.

// Functions other modules hang on the player's life cycle, run in slot order.
struct PlayerLifecycleCallbacks
{
    GlobalCallbackList<> didInitializeEngineNoGraphics;
    GlobalCallbackList<> didInitializeEngineGraphics;
    GlobalCallbackList<> beforePlayerShutdown;
};

PlayerLifecycleCallbacks& GetPlayerLifecycleCallbacks();

// The start-up and shutdown work of subsystems that are not part of this build yet (screen
// manager, GUI manager, shaders, player preferences, sensors...). Each is filled by its
// subsystem; an empty entry is skipped.
struct PlayerEngineServices
{
    // After the engine started without graphics: the screen's enabled orientations from the player
    // settings and the requested default orientation.
    void (*applyStartupOrientation)() = nullptr;
    void (*createScreenManager)() = nullptr;
    void (*destroyScreenManager)() = nullptr;
    void (*createGUIManager)() = nullptr;
    void (*destroyGUIManager)() = nullptr;
    void (*createRenderBufferManager)() = nullptr;
    void (*destroyRenderBufferManager)() = nullptr;
    void (*loadBuiltinShaders)() = nullptr;
    void (*setTimeShaderParameters)() = nullptr;
    void (*sendHardwareStatistics)() = nullptr;
    void (*closeHardwareStatistics)() = nullptr;
    void (*savePlayerPreferences)() = nullptr;
    void (*stopSensorsAndTouches)() = nullptr;
    // The screen manager's allow-cursor-lock and cursor-locked flags are cleared.
    void (*releaseCursorLock)() = nullptr;
    void (*showCursor)() = nullptr;
    // The screen manager's focus; losing it unlocks the cursor.
    void (*setScreenFocus)(bool focused) = nullptr;
    void (*disconnectNetwork)() = nullptr;
    void (*stopGlobalIllumination)() = nullptr;
    void (*clearTextCaches)() = nullptr;
    void (*releaseTemporaryRenderTextures)() = nullptr;
    void (*cleanupLighting)() = nullptr;
};

PlayerEngineServices& GetPlayerEngineServices();

// Once per process: main thread, memory manager, file system, start-up callbacks.
void RuntimeInitialize();
// The undo of RuntimeInitialize when it ran.
void RuntimeCleanup();
bool IsRuntimeInitialized();

// Fails, with its console text, when "mainData" is missing, the engine does not start or the
// project managers cannot be preloaded. The data folder becomes the current folder.
bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* bundleFolder);
// Loads the remaining project managers (missing ones are made from code).
bool PlayerInitEngineGraphics();
bool InitializeEngine();
// Idempotent.
bool InitializeEngineGraphics();
void CleanupEngine();

// Maps the built-in resource files: the default resources under the bundle's "Data" folder.
void SetupDefaultResources(const char* bundleFolder);

// Pause states: 0 running, 2 paused; 1 is a running request that a paused player ignores.
enum PlayerPauseState : int
{
    kPlayerRunning = 0,
    kPlayerRunningRequest = 1,
    kPlayerPaused = 2,
};

void SetPlayerPause(int state);
int GetPlayerPause();
void SetPlayerFocus(bool focus);

// Sets the quit flag, sends "OnApplicationQuit" and stops what runs in the background; true.
bool RequestQuit(bool force);
// RequestQuit, then the shutdown of the preload manager, the engine, scripting and the persistent
// manager.
bool PlayerQuit(bool force);

// Destroys the scene, then the assets, then the managers (slot 22 down to 1), then the rest.
void DestroyAllObjects();

// The default font's instance id (0 when the built-in resources have none).
int32_t GetDefaultFontInstanceID();
