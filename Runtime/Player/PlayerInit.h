#pragma once

#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Modules/PlayerServices.h"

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

// Once per process: main thread, memory manager, file system, start-up callbacks.
void RuntimeInitialize();
// The engine's first start-up step, before anything else of the engine runs: RuntimeInitialize,
// then the command line and its switches. A later call only stores the new command line.
void PlayerEarlyStartup(int argc, const char* const* argv);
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

// Pauses or resumes audio and time; pausing releases the cursor lock. Ignored before the build
// settings exist (the player then runs).
void SetPlayerPause(int state);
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
