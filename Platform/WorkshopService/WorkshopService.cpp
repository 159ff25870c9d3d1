#include "Platform/WorkshopService/WorkshopService.h"

#include "Platform/WorkshopService/FolderWorkshopService.h"

#include <algorithm>
#include <map>
#include <utility>

namespace VorlaWorkshop
{
namespace
{
struct QueuedCallback
{
    int32_t kind;
    std::shared_ptr<const void> record;
};

struct QueuedResult
{
    CallHandle call;
    int32_t kind;
    std::shared_ptr<const void> record;
    bool ioFailure;
};

struct DispatchState
{
    std::vector<std::pair<int32_t, Dispatch::CallbackBase*>> callbacks;
    std::multimap<CallHandle, Dispatch::CallResultBase*> armed;
    std::vector<QueuedCallback> queuedCallbacks;
    std::vector<QueuedResult> queuedResults;
};

DispatchState& State()
{
    static DispatchState state;
    return state;
}

std::unique_ptr<FolderWorkshopService>& Installed()
{
    static std::unique_ptr<FolderWorkshopService> service;
    return service;
}

// The installed service, or the unavailable service's answer to every call.
FolderWorkshopService& Service()
{
    if (!Installed())
    {
        throw InvalidOperation("Vorla Workshop is not available on this platform");
    }
    return *Installed();
}
} // namespace

namespace Dispatch
{
void AddCallback(int32_t kind, CallbackBase* callback)
{
    State().callbacks.emplace_back(kind, callback);
}

void RemoveCallback(CallbackBase* callback)
{
    auto& list = State().callbacks;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& entry) { return entry.second == callback; }),
               list.end());
}

void Arm(CallHandle call, CallResultBase* binding)
{
    State().armed.emplace(call, binding);
}

void Disarm(CallResultBase* binding)
{
    auto& armed = State().armed;
    for (auto it = armed.begin(); it != armed.end();)
    {
        it = it->second == binding ? armed.erase(it) : std::next(it);
    }
}

void QueueCallback(int32_t kind, std::shared_ptr<const void> record)
{
    State().queuedCallbacks.push_back({kind, std::move(record)});
}

void QueueCallResult(CallHandle call, int32_t kind, std::shared_ptr<const void> record, bool ioFailure)
{
    State().queuedResults.push_back({call, kind, std::move(record), ioFailure});
}

void Reset()
{
    DispatchState& state = State();
    state.callbacks.clear();
    state.armed.clear();
    state.queuedCallbacks.clear();
    state.queuedResults.clear();
}
} // namespace Dispatch

namespace Api
{
bool Init()
{
    // The unavailable service answers false rather than raising, as a missing client would.
    return Installed() && Installed()->Init();
}

void RunCallbacks()
{
    Service();
    DispatchState& state = State();
    // Answers queued by the handlers below wait for the next call.
    std::vector<QueuedCallback> callbacks;
    callbacks.swap(state.queuedCallbacks);
    std::vector<QueuedResult> results;
    results.swap(state.queuedResults);
    for (const QueuedCallback& queued : callbacks)
    {
        // A handler may register or remove callbacks; walk a copy.
        const auto registered = state.callbacks;
        for (const auto& entry : registered)
        {
            const auto& now = state.callbacks;
            const bool live =
                std::any_of(now.begin(), now.end(), [&](const auto& e) { return e.second == entry.second; });
            if (entry.first == queued.kind && live)
            {
                entry.second->Run(queued.record.get());
            }
        }
    }
    for (const QueuedResult& queued : results)
    {
        auto it = state.armed.find(queued.call);
        if (it == state.armed.end())
        {
            continue;
        }
        Dispatch::CallResultBase* binding = it->second;
        state.armed.erase(it);
        binding->Run(queued.call, queued.record.get(), queued.ioFailure);
    }
}

void Shutdown()
{
    Service().Shutdown();
}
} // namespace Api

AppId Utils::GetAppID()
{
    return Service().GetAppID();
}

void Client::SetWarningMessageHook(WarningMessageHook hook)
{
    Service().SetWarningMessageHook(hook);
}

bool UserStats::RequestCurrentStats()
{
    return Service().RequestCurrentStats();
}

bool UserStats::GetStat(const std::string& name, int32_t& value)
{
    return Service().GetStat(name, value);
}

bool UserStats::SetStat(const std::string& name, int32_t value)
{
    return Service().SetStat(name, value);
}

bool UserStats::GetAchievement(const std::string& name, bool& achieved)
{
    return Service().GetAchievement(name, achieved);
}

bool UserStats::SetAchievement(const std::string& name)
{
    return Service().SetAchievement(name, true);
}

bool UserStats::ClearAchievement(const std::string& name)
{
    return Service().SetAchievement(name, false);
}

bool UserStats::StoreStats()
{
    return Service().StoreStats();
}

bool UserStats::IndicateAchievementProgress(const std::string& name, uint32_t current, uint32_t max)
{
    return Service().IndicateAchievementProgress(name, current, max);
}

bool UserStats::ResetAllStats(bool achievementsToo)
{
    return Service().ResetAllStats(achievementsToo);
}

bool RemoteStorage::FileWrite(const std::string& name, const void* data, int32_t size)
{
    return Service().FileWrite(name, data, size);
}

bool RemoteStorage::FileDelete(const std::string& name)
{
    return Service().FileDelete(name);
}

CallHandle RemoteStorage::FileShare(const std::string& name)
{
    return Service().FileShare(name);
}

int32_t RemoteStorage::GetFileCount()
{
    return Service().GetFileCount();
}

std::string RemoteStorage::GetFileNameAndSize(int32_t index, int32_t& size)
{
    return Service().GetFileNameAndSize(index, size);
}

bool RemoteStorage::GetQuota(int32_t& totalBytes, int32_t& availableBytes)
{
    return Service().GetQuota(totalBytes, availableBytes);
}

bool RemoteStorage::IsCloudEnabledForAccount()
{
    Service();
    return true;
}

bool RemoteStorage::IsCloudEnabledForApp()
{
    Service();
    return true;
}

CallHandle RemoteStorage::PublishWorkshopFile(const std::string& file, const std::string& previewFile,
                                              AppId consumerApp, const std::string& title,
                                              const std::string& description, Visibility,
                                              const std::vector<std::string>&, int32_t)
{
    return Service().PublishWorkshopFile(file, previewFile, consumerApp, title, description);
}

CallHandle RemoteStorage::EnumerateUserPublishedFiles(uint32_t startIndex)
{
    return Service().EnumerateUserPublishedFiles(startIndex);
}

CallHandle RemoteStorage::GetPublishedFileDetails(PublishedFileId id, uint32_t)
{
    return Service().GetPublishedFileDetails(id);
}

CallHandle RemoteStorage::DeletePublishedFile(PublishedFileId id)
{
    return Service().DeletePublishedFile(id);
}

UpdateHandle RemoteStorage::CreatePublishedFileUpdateRequest(PublishedFileId id)
{
    return Service().CreatePublishedFileUpdateRequest(id);
}

bool RemoteStorage::UpdatePublishedFileFile(UpdateHandle update, const std::string& file)
{
    return Service().UpdatePublishedFileFile(update, file);
}

bool RemoteStorage::UpdatePublishedFilePreviewFile(UpdateHandle update, const std::string& previewFile)
{
    return Service().UpdatePublishedFilePreviewFile(update, previewFile);
}

CallHandle RemoteStorage::CommitPublishedFileUpdate(UpdateHandle update)
{
    return Service().CommitPublishedFileUpdate(update);
}

CallHandle RemoteStorage::EnumerateUserSubscribedFiles(uint32_t startIndex)
{
    return Service().EnumerateUserSubscribedFiles(startIndex);
}

CallHandle RemoteStorage::UGCDownload(ContentHandle content, uint32_t)
{
    return Service().UGCDownload(content);
}

CallHandle RemoteStorage::UGCDownloadToLocation(ContentHandle content, const std::string& localPath, uint32_t)
{
    return Service().UGCDownloadToLocation(content, localPath);
}

CallHandle RemoteStorage::UnsubscribePublishedFile(PublishedFileId id)
{
    return Service().UnsubscribePublishedFile(id);
}

void UseUnavailableWorkshopService()
{
    Dispatch::Reset();
    Installed().reset();
}

FolderWorkshopService& UseFolderWorkshopServiceForTests(const std::filesystem::path& folder, AppId appId)
{
    Dispatch::Reset();
    Installed() = std::make_unique<FolderWorkshopService>(folder, appId);
    return *Installed();
}
} // namespace VorlaWorkshop
