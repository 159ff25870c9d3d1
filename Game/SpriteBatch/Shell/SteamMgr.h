#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class GameObject;
} // namespace VorlaEngine

namespace VorlaWorkshop
{
struct UserStatsReceived_t;
struct UserStatsStored_t;
struct UserAchievementStored_t;
struct RemoteStorageFileShareResult_t;
struct RemoteStoragePublishFileResult_t;
struct RemoteStorageEnumerateUserPublishedFilesResult_t;
struct RemoteStorageGetPublishedFileDetailsResult_t;
struct RemoteStorageDeletePublishedFileResult_t;
struct RemoteStorageEnumerateUserSubscribedFilesResult_t;
struct RemoteStorageDownloadUGCResult_t;
struct RemoteStorageUpdatePublishedFileResult_t;
} // namespace VorlaWorkshop

namespace Game
{
struct IconButton;

// The fixed texts of the desktop game service: names in remote storage, local folders and files.
struct WorkshopNames
{
    // The service's name as the captions that mention it show it.
    static constexpr const char* kDisplayName = "Vorla Workshop";
    // This game's application id on the service.
    static constexpr uint32_t kApplicationId = 73010;
    // Remote level files are this prefix and the level's name; preview pictures add a suffix to the
    // lower-case name.
    static constexpr const char* kRemoteLevelPrefix = "Levels_";
    static constexpr const char* kPreviewSuffix = ".png";
    static constexpr const char* kSecondPreviewSuffix = ".jpg";
    // Between the custom-level folder and a level's name: the player's own levels' folder.
    static constexpr const char* kCustomLevelSeparator = "SPLevels/";
    // Below the custom-level folder: downloaded subscriptions (the storage handler reads them here).
    static constexpr const char* kWorkshopFolder = "Subscribed/";
    static constexpr const char* kWorkshopListingFolder = "Subscribed";
    static constexpr const char* kWindowsWorkshopFolder = "Subscribed\\";
    static constexpr const char* kLevelSearchPattern = ".lvl";
    static constexpr const char* kLevelExtension = ".lvl";
    // A download waits under this suffix until it is complete.
    static constexpr const char* kDownloadSuffix = ".download";
    static constexpr const char* kWorkshopTag = "Custom Level";
    static constexpr const char* kItemDescription = "A level made in the level editor.";
    static constexpr const char* kMenuSampleText = "Ag";
    static constexpr const char* kLibraryMissing = "SteamMgr: the workshop service could not be loaded: ";
    static constexpr const char* kStartFailed = "SteamMgr: the workshop service is not available; it stays off";
};

// A level whose remote file is being written or deleted: in Tokens from the editor's request until
// the write or deletion that it names finishes.
struct Token : Managed::Object
{
    static Managed::List<Token*>* Tokens;
    // The remote file name in lower case.
    Managed::String* LevelName;
    bool Deleting;

    static void Construct(Token* self, Managed::String* levelName, bool isDeleting);
    // Made and appended to Tokens. While the service does not run nothing would finish it, so it
    // leaves the list at once.
    static Token* New(Managed::String* levelName, bool isDeleting);
    // Removes the first token with exactly that name and kind; nothing when none matches.
    static void Delete(Managed::String* levelName, bool isDeleteRoutine);
};

// A published level and its workshop item.
struct PublishedLevel : Managed::Object
{
    Managed::String* LevelName;
    uint64_t ID;

    static PublishedLevel* New(Managed::String* levelname, uint64_t id);
};

// The desktop game service: stats, achievements, level sharing and workshop subscriptions through
// Vorla Workshop. One instance lives in the scene; nearly every operation is static and acts on it,
// and does nothing (or answers a neutral value) while the service does not run. On every platform
// without the service that is always.
class SteamMgr : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr int32_t kAchievementCount = 24;

    static SteamMgr* Instance;
    static VorlaEngine::GameObject* Object;
    bool DisableSteam;
    static uint64_t GameID;
    bool SteamIsRunning;
    bool SteamFailed;
    int32_t MaxSharedLevels;
    Managed::ArrayOf<VorlaEngine::GameObject*>* NonSteamObjects;
    VorlaEngine::GameObject* LoadingWheel;
    static bool bCleanedUpDeletedWorkshopItems;
    // The call-result bindings live on the native side (they hold handlers), made by Start.
    Managed::List<Managed::String*>* listLevelsToDelete;
    bool bReadyToHardDelete;
    uint64_t publishedFileIDtoWatch;
    bool bReadyToReturnFileID;
    Managed::ArrayOf<uint64_t>* waitingCalls;
    Managed::ArrayOf<uint64_t>* allPublishedFileIDs;
    Managed::String* strLevelNameToWatch;
    Managed::List<Managed::String*>* listLevelsToShare;
    bool bFileSuccessfullyShared;
    bool IsWritingFilesToCloud;
    static bool WaitingOnSubscriptionCheck;
    Managed::ArrayOf<uint64_t>* subscribedFileIDs;
    Managed::Dictionary<uint64_t, uint64_t>* subscribedFileHandles;
    Managed::Dictionary<uint64_t, Managed::String*>* subscribedFileNames;
    Managed::Dictionary<Managed::String*, uint32_t>* subscribedFileUpdateTimes;
    Managed::Dictionary<Managed::String*, Managed::String*>* dictFilenameToLevelName;
    Managed::Dictionary<uint64_t, bool>* SubscribedFileExists;
    Managed::List<Managed::String*>* publishedLevelsToUpdate;
    // The two stored answers of the published-file search are native records (see the source).
    static bool bStatsReceived;
    Managed::ArrayOf<bool>* bShowingProgress;
    bool bQuietUpdate;
    int32_t iConvertToBoolsKT;
    int32_t iConvertToBoolsDM;

    static void Construct(SteamMgr* self);

    // The scene's manager; when none exists, a stand-in outside any scene whose service never runs
    // (for callers that read its settings or the wheel prefab).
    static SteamMgr* get_Instance();
    static bool get_IsRunning();
    // The loading wheel's prefab, an inactive sprite object made on first use.
    VorlaEngine::GameObject* get_LoadingWheel();
    // Whether the token is still pending, and its removal (a wheel that gave up).
    static bool HasToken(Token* token);
    static void RemoveToken(Token* token);

    static bool GetAchievement(Managed::String* name);
    static void SetAchievement(Managed::String* name);
    static void ClearAchievement(Managed::String* name);
    // 0 while the service does not run.
    static void GetStat(Managed::String* name, int32_t& value);
    static void SetStat(Managed::String* name, int32_t value, bool mustBeQuiet);
    static void IndicateStat(Managed::String* name, int32_t curValue, int32_t maxValue);
    // At most one notice per achievement every 5 s; indices outside 0 to 23 are refused.
    static void ShowAchievementProgress(int32_t texIndex, int32_t current, int32_t max);
    // Opens the workshop page setting's address; without the setting it only logs.
    static void ShowWorkshop();

    void Start();
    void Update();
    void FixedUpdate();
    void OnDestroy();
    Managed::Coroutine StartGame();
    Managed::Coroutine BrieflyShowAchievementProgress(int32_t texIndex, int32_t current, int32_t max);
    Managed::Coroutine ReportStat(Managed::String* name);
    Managed::Coroutine ClearTest();
    void OnUserStatsReceived(const VorlaWorkshop::UserStatsReceived_t& answer);
    void OnUserStatsStored(const VorlaWorkshop::UserStatsStored_t& answer);
    void OnAchievementStored(const VorlaWorkshop::UserAchievementStored_t& answer);
    static void SteamAPIDebugTextHook(int32_t severity, const char* text);

    // Sharing.
    static void WriteLevelToCloud(Managed::String* level, Managed::String* levelName, IconButton* button);
    Managed::Coroutine writeLevelToCloud(Managed::String* fullLevelPath, Managed::String* levelName, bool newPublishing,
                                         IconButton* button);
    void OnFileShared(const VorlaWorkshop::RemoteStorageFileShareResult_t& answer, bool ioFailure);
    void OnFileSharedForUpdate(const VorlaWorkshop::RemoteStorageFileShareResult_t& answer, bool ioFailure);
    void OnFilePublished(const VorlaWorkshop::RemoteStoragePublishFileResult_t& answer, bool ioFailure);
    Managed::Coroutine showQuota();
    // The level names in remote storage (preview pictures left out); empty while the service is off.
    static Managed::ArrayOf<Managed::String*>* GetSharedLevels();
    static void MaxSharedLevelsAlert();
    Managed::Coroutine maxSharedLevelsAlert();

    // Maintenance of published levels.
    static void DeleteLevelFromCloud(Managed::String* levelName);
    Managed::Coroutine deleteLevelFromCloud(Managed::String* levelName);
    void HardDelete(Managed::String* levelName);
    static void CreatePublishedLevelUpdate(Managed::String* levelName);
    Managed::Coroutine createPublishedLevelUpdate(Managed::String* levelName);
    static void CleanupDeletedWorkshopItems();
    Managed::Coroutine cleanupDeletedWorkshopItems();
    Managed::Coroutine GetPublishedFileID(Managed::String* levelName);
    void
    OnStorage_EnumeratePublishedFiles(const VorlaWorkshop::RemoteStorageEnumerateUserPublishedFilesResult_t& answer,
                                      bool ioFailure);
    void OnStorage_GetPublishedFileDetails(const VorlaWorkshop::RemoteStorageGetPublishedFileDetailsResult_t& answer,
                                           bool ioFailure);
    void OnDeletePublishedFile(const VorlaWorkshop::RemoteStorageDeletePublishedFileResult_t& answer, bool ioFailure);
    void OnUpdatePublishedFile(const VorlaWorkshop::RemoteStorageUpdatePublishedFileResult_t& answer, bool ioFailure);
    void EnumeratePublishedFiles(const VorlaWorkshop::RemoteStorageEnumerateUserPublishedFilesResult_t& answer,
                                 bool ioFailure);
    void GetPublishedFileDetailsResult(const VorlaWorkshop::RemoteStorageGetPublishedFileDetailsResult_t& answer,
                                       bool ioFailure);

    // Subscriptions.
    static void UpdateSubscriptions();
    Managed::Coroutine updateSubscriptions();
    Managed::Coroutine CheckSubscription(uint64_t id);
    // Gives up after 60 s.
    Managed::Coroutine IncorporateWhenFileExists(Managed::String* filePath);
    static void IncorporateSteamWorkshopLevels();
    Managed::Coroutine incorporateSteamWorkshopLevels();
    static void DeleteSubscribedFile(Managed::String* levelName);
    void OnEnumerateSubscribedFiles(const VorlaWorkshop::RemoteStorageEnumerateUserSubscribedFilesResult_t& answer,
                                    bool ioFailure);
    void OnSubscribedFileDetails(const VorlaWorkshop::RemoteStorageGetPublishedFileDetailsResult_t& answer,
                                 bool ioFailure);
    void OnGetUGCDownloadResult(const VorlaWorkshop::RemoteStorageDownloadUGCResult_t& answer, bool ioFailure);
    void OnGetUGCUpdateRequest(const VorlaWorkshop::RemoteStorageDownloadUGCResult_t& answer, bool ioFailure);
    void OnGetPublishedFileTime(const VorlaWorkshop::RemoteStorageGetPublishedFileDetailsResult_t& answer,
                                bool ioFailure);
    // The answer of an update check's second download, kept under the download suffix: renamed over
    // the local level only when it succeeded.
    void OnUpdateDownloaded(const VorlaWorkshop::RemoteStorageDownloadUGCResult_t& answer, bool ioFailure);

    static void ResetStatics();
    // Tests of the callers: marks the manager (the stand-in when none is in the scene) running or not,
    // without any service behind it.
    static void SetRunningForTests(bool running);

    // Starts a coroutine of this manager when it lives in a scene.
    void Run(Managed::Coroutine routine);
};
} // namespace Game
