#pragma once

#include "Platform/WorkshopService/WorkshopService.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace VorlaWorkshop
{
// The folder-backed service of the tests. Remote files are files in "remote/" below its folder;
// items, subscriptions, stats and achievements live in the object. Answers are queued and arrive at
// the next Api::RunCallbacks. The test switches below stand for what another player or the service
// does.
class FolderWorkshopService
{
public:
    struct Item
    {
        std::string title;
        std::string description;
        std::string fileName;
        std::string previewName;
        AppId consumerApp = 0;
        ContentHandle file = 0;
        ContentHandle preview = 0;
        bool ownedByPlayer = true;
        uint32_t created = 0;
        uint32_t updated = 0;
    };

    FolderWorkshopService(std::filesystem::path folder, AppId appId);

    // The service's side of each operation.
    bool Init();
    void Shutdown();

    AppId GetAppID() const { return m_AppId; }

    void SetWarningMessageHook(WarningMessageHook hook) { m_Hook = hook; }

    bool RequestCurrentStats();
    bool GetStat(const std::string& name, int32_t& value) const;
    bool SetStat(const std::string& name, int32_t value);
    bool GetAchievement(const std::string& name, bool& achieved) const;
    bool SetAchievement(const std::string& name, bool achieved);
    bool StoreStats();
    bool IndicateAchievementProgress(const std::string& name, uint32_t current, uint32_t max);
    bool ResetAllStats(bool achievementsToo);
    bool FileWrite(const std::string& name, const void* data, int32_t size);
    bool FileDelete(const std::string& name);
    CallHandle FileShare(const std::string& name);
    int32_t GetFileCount() const;
    std::string GetFileNameAndSize(int32_t index, int32_t& size) const;
    bool GetQuota(int32_t& total, int32_t& available) const;
    CallHandle PublishWorkshopFile(const std::string& file, const std::string& preview, AppId consumerApp,
                                   const std::string& title, const std::string& description);
    CallHandle EnumerateUserPublishedFiles(uint32_t start);
    CallHandle GetPublishedFileDetails(PublishedFileId id);
    CallHandle DeletePublishedFile(PublishedFileId id);
    UpdateHandle CreatePublishedFileUpdateRequest(PublishedFileId id);
    bool UpdatePublishedFileFile(UpdateHandle update, const std::string& file);
    bool UpdatePublishedFilePreviewFile(UpdateHandle update, const std::string& preview);
    CallHandle CommitPublishedFileUpdate(UpdateHandle update);
    CallHandle EnumerateUserSubscribedFiles(uint32_t start);
    CallHandle UGCDownload(ContentHandle content);
    CallHandle UGCDownloadToLocation(ContentHandle content, const std::string& localPath);
    CallHandle UnsubscribePublishedFile(PublishedFileId id);

    // Test switches and records.
    // Another player's item with the given file content, subscribed by the player.
    PublishedFileId AddSubscribedItem(const std::string& title, const std::string& fileName, const std::string& bytes,
                                      AppId consumerApp, uint32_t updated);
    // Replaces an item's file content and update time (another player's new version).
    void UpdateItem(PublishedFileId id, const std::string& bytes, uint32_t updated);

    // The next `count` stats requests are refused.
    void RefuseStatsRequests(int32_t count) { m_StatsRefusals = count; }

    void RefuseShares(bool refuse) { m_RefuseShares = refuse; }

    void FailDownloads(bool fail) { m_FailDownloads = fail; }

    // Detail requests for these items are never answered.
    void MuteDetails(PublishedFileId id) { m_Muted.insert(id); }

    // An item the player published whose remote file is gone (deleted on another machine).
    PublishedFileId AddPublishedItem(const std::string& fileName, const std::string& title);

    const std::map<PublishedFileId, Item>& Items() const { return m_Items; }

    const std::vector<PublishedFileId>& Subscriptions() const { return m_Subscribed; }

    const std::vector<PublishedFileId>& Unsubscribed() const { return m_Unsubscribed; }

    // Every request the game made, one line each ("DeletePublishedFile 0", ...), in order.
    const std::vector<std::string>& Requests() const { return m_Requests; }

    // Every local path the service wrote a download to.
    const std::vector<std::string>& WrittenLocalPaths() const { return m_WrittenLocal; }

    int32_t StoreCount() const { return m_Stores; }

    bool RemoteFileExists(const std::string& name) const;
    std::string RemoteFile(const std::string& name) const;

    const std::filesystem::path& Folder() const { return m_Folder; }

    bool Running() const { return m_Running; }

private:
    std::filesystem::path RemotePath(const std::string& name) const;
    std::vector<std::string> RemoteNames() const;

    CallHandle NextCall() { return ++m_LastCall; }

    ContentHandle ContentOf(const std::string& remoteName);
    std::string ContentBytes(ContentHandle content, bool& found) const;

    std::filesystem::path m_Folder;
    AppId m_AppId;
    bool m_Running = false;
    WarningMessageHook m_Hook = nullptr;
    std::map<std::string, int32_t> m_Stats;
    std::map<std::string, bool> m_Achievements;
    int32_t m_StatsRefusals = 0;
    int32_t m_Stores = 0;
    bool m_RefuseShares = false;
    bool m_FailDownloads = false;
    std::set<PublishedFileId> m_Muted;
    CallHandle m_LastCall = 0;
    PublishedFileId m_LastItem = 1000;
    ContentHandle m_LastContent = 5000;
    UpdateHandle m_LastUpdate = 0;
    std::map<PublishedFileId, Item> m_Items;
    // Shared remote files by content handle, and other players' contents.
    std::map<ContentHandle, std::string> m_SharedFiles;
    std::map<ContentHandle, std::string> m_ForeignContent;
    std::map<UpdateHandle, std::pair<PublishedFileId, std::pair<std::string, std::string>>> m_Updates;
    std::vector<PublishedFileId> m_Subscribed;
    std::vector<PublishedFileId> m_Unsubscribed;
    std::vector<std::string> m_Requests;
    std::vector<std::string> m_WrittenLocal;
};

} // namespace VorlaWorkshop
