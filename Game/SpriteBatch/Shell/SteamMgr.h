#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

namespace VorlaEngine
{
class GameObject;
} // namespace VorlaEngine

namespace Game
{
struct IconButton;

// One file operation handed to the desktop game service: made when the operation starts, it is in
// SteamMgr's Tokens list until the service reports the operation finished.
struct Token : Managed::Object
{
    Managed::String* levelName;
    bool deleting;

    // Registers the token; the service that never runs here finishes it at once.
    static Token* New(Managed::String* levelName, bool deleting);
};

// The desktop game service. This platform has none: the instance always exists and never runs, so
// every feature it guards stays off, and its calls do nothing.
struct SteamMgr : Managed::Object
{
    // The service's name as the captions that mention it show it.
    static constexpr const char* kDisplayName = "Steam";

    bool isRunning;
    int32_t MaxSharedLevels;
    // The loading wheel's prefab, an inactive sprite object made on first use.
    VorlaEngine::GameObject* LoadingWheel;
    // The operations the service has not finished yet.
    static Managed::List<Token*>* Tokens;
    // The despair pair and the six kill-type flags packed as bits.
    int32_t iConvertToBoolsDM;
    int32_t iConvertToBoolsKT;

    // Made on first use; never null.
    static SteamMgr* get_Instance();
    static bool get_IsRunning();
    VorlaEngine::GameObject* get_LoadingWheel();
    static bool HasToken(Token* token);
    static void RemoveToken(Token* token);

    // No levels are shared: null.
    static Managed::ArrayOf<Managed::String*>* GetSharedLevels() { return nullptr; }

    static void IncorporateSteamWorkshopLevels() {}

    static void WriteLevelToCloud(Managed::String*, Managed::String*, IconButton*) {}

    static void CreatePublishedLevelUpdate(Managed::String*) {}

    static void DeleteLevelFromCloud(Managed::String*) {}

    // Unsubscribes the player's workshop item of that name; the stand-in only logs the name.
    static void DeleteSubscribedFile(Managed::String* name);

    static void SetStat(Managed::String*, int32_t, bool) {}

    static void IndicateStat(Managed::String*, int32_t, int32_t) {}

    // Writes the progress to the log; the service would show it as a notice.
    static void ShowAchievementProgress(int32_t texIndex, int32_t current, int32_t max);
    // Opens the service's workshop view; the stand-in only logs.
    static void ShowWorkshop();

    // 0 while the service does not run.
    static void GetStat(Managed::String*, int32_t& value) { value = 0; }

    static void SetAchievement(Managed::String*) {}

    static bool GetAchievement(Managed::String*) { return false; }

    static void ResetStatics();
};
} // namespace Game
