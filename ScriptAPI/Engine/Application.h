#pragma once

#include "Platform/Managed/Delegates.h"

#include <cstdint>

// VorlaEngine.Application: scene loads, paths and platform facts, the target frame rate, quitting,
// opening addresses, and every engine log message handed to script handlers.
namespace VorlaEngine
{
struct AsyncOperation;

// The log type code the engine passes with each message.
enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

enum class RuntimePlatform : int32_t
{
    OSXEditor = 0,
    OSXPlayer = 1,
    WindowsPlayer = 2,
    OSXWebPlayer = 3,
    OSXDashboardPlayer = 4,
    WindowsWebPlayer = 5,
    WindowsEditor = 7,
    IPhonePlayer = 8,
    PS3 = 9,
    XBOX360 = 10,
    Android = 11,
    NaCl = 12,
    LinuxPlayer = 13,
    FlashPlayer = 15,
    WebGLPlayer = 17,
    WSAPlayerX86 = 18,
    WSAPlayerX64 = 19,
    WSAPlayerARM = 20,
    WP8Player = 21,
    BlackBerryPlayer = 22,
    TizenPlayer = 23,
    PSP2 = 24,
    PS4 = 25,
    PSM = 26,
    XboxOne = 27,
    SamsungTVPlayer = 28,
};

enum class NetworkReachability : int32_t
{
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

struct Application
{
    // (condition, stackTrace, type) -> nothing.
    struct LogCallback : Managed::Delegate
    {
    };

    static LogCallback* s_LogCallbackHandler;
    static LogCallback* s_LogCallbackHandlerThreaded;
    static LogCallback* s_RegisterLogCallbackDeprecated;

    // The events. Adding installs the engine's hook; removing the last handler leaves it installed.
    static void add_logMessageReceived(LogCallback* value);
    static void remove_logMessageReceived(LogCallback* value);
    static void add_logMessageReceivedThreaded(LogCallback* value);
    static void remove_logMessageReceivedThreaded(LogCallback* value);

    // Replaces the handler registered last through this call; null only removes it.
    static void RegisterLogCallback(LogCallback* handler);
    static void RegisterLogCallback(LogCallback* handler, bool threaded);

    // The engine's hook calls this for every message; off the main thread only the threaded
    // handlers run.
    static void CallLogCallback(Managed::String* logString, Managed::String* stackTrace, LogType type,
                                bool invokedOnMainThread);

    // Internal calls.
    static void SetLogCallbackDefined(bool defined, bool threaded);
    static void Quit();
    // Null, after the level loader's error, for a level the build does not hold.
    static AsyncOperation* LoadLevelAsync(Managed::String* name, int32_t index, bool additive,
                                          bool mustCompleteNextFrame);
    static bool get_isLoadingLevel();
    static bool get_isPlaying();
    static bool get_isEditor();
    static bool get_isWebPlayer();
    static RuntimePlatform get_platform();
    static Managed::String* get_dataPath();
    static Managed::String* get_streamingAssetsPath();
    static Managed::String* get_persistentDataPath();
    static void OpenURL(Managed::String* url);
    static void set_targetFrameRate(int32_t value);
    static NetworkReachability get_internetReachability();

    // A replacing load of the build index that completes in the next frame; its handle is dropped.
    static void LoadLevel(int32_t index);
    static bool get_isMobilePlatform();
};
} // namespace VorlaEngine
