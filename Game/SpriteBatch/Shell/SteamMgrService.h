#pragma once

// The native side of SteamMgr shared by its sources: the call-result bindings and callbacks (they
// hold handlers, so they cannot live in the managed object), the two stored answers of the
// published-file search, and the helpers for names and local files.

#include "Platform/WorkshopService/WorkshopService.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Managed
{
struct String;
}

namespace Game
{
class SteamMgr;

struct SteamMgrService
{
    explicit SteamMgrService(SteamMgr* manager);

    VorlaWorkshop::Callback<VorlaWorkshop::UserStatsReceived_t> UserStatsReceived;
    VorlaWorkshop::Callback<VorlaWorkshop::UserStatsStored_t> UserStatsStored;
    VorlaWorkshop::Callback<VorlaWorkshop::UserAchievementStored_t> UserAchievementStored;
    VorlaWorkshop::CallResult<VorlaWorkshop::RemoteStorageFileShareResult_t> RemoteStorageFileShareResult;
    VorlaWorkshop::CallResult<VorlaWorkshop::RemoteStorageFileShareResult_t> RemoteStorageFileShareForUpdateResult;
    VorlaWorkshop::CallResult<VorlaWorkshop::RemoteStoragePublishFileResult_t> RemoteStorageFilePublishResult;
    VorlaWorkshop::CallResult<VorlaWorkshop::RemoteStorageEnumerateUserPublishedFilesResult_t>
        RemoteStorageEnumeratePublishedFilesResult;
    VorlaWorkshop::CallResult<VorlaWorkshop::RemoteStorageGetPublishedFileDetailsResult_t>
        RemoteStorageGetPublishedFilesDetailsResult;
    VorlaWorkshop::CallResult<VorlaWorkshop::RemoteStorageDeletePublishedFileResult_t>
        RemoteStorageDeletePublishedFileDetailsResult;
    VorlaWorkshop::CallResult<VorlaWorkshop::RemoteStorageEnumerateUserSubscribedFilesResult_t>
        RemoteStorageEnumerateUserSubscribedFilesResult;
    VorlaWorkshop::CallResult<VorlaWorkshop::RemoteStorageGetPublishedFileDetailsResult_t>
        RemoteStorageGetSubscribedFilesDetailsResult;
    VorlaWorkshop::CallResult<VorlaWorkshop::RemoteStorageDownloadUGCResult_t> RemoteStorageDownloadUGCResult;
    VorlaWorkshop::CallResult<VorlaWorkshop::RemoteStorageDownloadUGCResult_t> RemoteStorageUGCUpdateResult;
    VorlaWorkshop::CallResult<VorlaWorkshop::RemoteStorageGetPublishedFileDetailsResult_t>
        RemoteStorageGetPublishedFileTime;
    VorlaWorkshop::CallResult<VorlaWorkshop::RemoteStorageUpdatePublishedFileResult_t>
        RemoteStorageUpdatePublishedFileResult;
    VorlaWorkshop::CallResult<VorlaWorkshop::RemoteStorageEnumerateUserPublishedFilesResult_t>
        Storage_EnumeratePublishedFiles;
    VorlaWorkshop::CallResult<VorlaWorkshop::RemoteStorageGetPublishedFileDetailsResult_t>
        Storage_GetPublishedFileDetails;
    // The update check's second download, which lands under the download suffix first.
    VorlaWorkshop::CallResult<VorlaWorkshop::RemoteStorageDownloadUGCResult_t> RemoteStorageUpdateDownloadResult;

    std::optional<VorlaWorkshop::RemoteStorageEnumerateUserPublishedFilesResult_t> StoredEnumerationOfPublishedFiles;
    std::optional<VorlaWorkshop::RemoteStorageGetPublishedFileDetailsResult_t> StoredPublishedFileDetails;
    // A published-file search holds the two stored answers from its first request to its end.
    bool searchRunning = false;
    // Whether the last share of a new publication was accepted.
    bool lastShareOK = false;
    // Update downloads by content handle: the temporary path and the level's path.
    std::map<VorlaWorkshop::ContentHandle, std::pair<std::string, std::string>> pendingUpdates;
};

// The live manager's native side, or null while the service does not run.
SteamMgrService* GetSteamMgrService();
// Makes the native side for a manager whose service has started (Start does; a fuzz target drives
// a manager outside any scene through it), and drops it.
void BindSteamMgrService(SteamMgr* manager);
void UnbindSteamMgrService();

namespace WorkshopFiles
{
void Log(const std::string& line);
std::string Utf8(const Managed::String* text);
// The custom-level folder (ends in a separator), empty without a shell.
std::string CustomFolder();
std::string WorkshopFolder();
// `name` without every occurrence of the remote level prefix.
std::string WithoutPrefix(const std::string& name);
std::string Lower(const std::string& text);
// The workshop folder's file for a level name from the service, with `suffix`: false (logged) when
// the name is not a plain base name or the path would leave the folder.
bool WorkshopLevelPath(const std::string& levelName, const std::string& suffix, std::string& path);
bool FileExists(const std::string& path);
bool ReadFile(const std::string& path, std::string& bytes);
} // namespace WorkshopFiles
} // namespace Game
