#include "Platform/WorkshopService/FolderWorkshopService.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace VorlaWorkshop
{
namespace
{
constexpr const char* kRemoteFolder = "remote";
constexpr size_t kMaxNameBytes = 255;
constexpr int32_t kQuotaBytes = 100 * 1024 * 1024;

template <class Record>
void Answer(CallHandle call, Record record)
{
    Dispatch::QueueCallResult(call, Record::kKind, std::make_shared<const Record>(std::move(record)), false);
}

template <class Record>
void Notify(Record record)
{
    Dispatch::QueueCallback(Record::kKind, std::make_shared<const Record>(std::move(record)));
}

std::string Lowered(const std::string& text)
{
    std::string result = text;
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return result;
}

uint32_t Now()
{
    return uint32_t(std::time(nullptr));
}

bool ReadWhole(const std::filesystem::path& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Written beside the target and renamed over it, so a failed write leaves the old file.
bool WriteWhole(const std::filesystem::path& path, const void* data, size_t size)
{
    std::filesystem::path temporary = path;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
        {
            return false;
        }
        out.write(static_cast<const char*>(data), std::streamsize(size));
        if (!out)
        {
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error)
    {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}
} // namespace

bool IsPlainRemoteName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == "..")
    {
        return false;
    }
    return std::none_of(name.begin(), name.end(),
                        [](char c)
                        { return c == '/' || c == '\\' || (static_cast<unsigned char>(c) < 0x20) || c == 0x7f; });
}

FolderWorkshopService::FolderWorkshopService(std::filesystem::path folder, AppId appId)
    : m_Folder(std::move(folder))
    , m_AppId(appId)
{
    std::error_code error;
    std::filesystem::create_directories(m_Folder / kRemoteFolder, error);
}

bool FolderWorkshopService::Init()
{
    m_Running = true;
    return true;
}

void FolderWorkshopService::Shutdown()
{
    m_Running = false;
}

bool FolderWorkshopService::RequestCurrentStats()
{
    m_Requests.push_back("RequestCurrentStats");
    if (m_StatsRefusals > 0)
    {
        --m_StatsRefusals;
        return false;
    }
    Notify(UserStatsReceived_t{GameId(m_AppId), Result::OK});
    return true;
}

bool FolderWorkshopService::GetStat(const std::string& name, int32_t& value) const
{
    auto it = m_Stats.find(name);
    if (it == m_Stats.end())
    {
        return false;
    }
    value = it->second;
    return true;
}

bool FolderWorkshopService::SetStat(const std::string& name, int32_t value)
{
    m_Requests.push_back("SetStat " + name + " " + std::to_string(value));
    m_Stats[name] = value;
    return true;
}

bool FolderWorkshopService::GetAchievement(const std::string& name, bool& achieved) const
{
    auto it = m_Achievements.find(name);
    achieved = it != m_Achievements.end() && it->second;
    return true;
}

bool FolderWorkshopService::SetAchievement(const std::string& name, bool achieved)
{
    m_Requests.push_back(std::string(achieved ? "SetAchievement " : "ClearAchievement ") + name);
    m_Achievements[name] = achieved;
    return true;
}

bool FolderWorkshopService::StoreStats()
{
    m_Requests.push_back("StoreStats");
    ++m_Stores;
    Notify(UserStatsStored_t{GameId(m_AppId), Result::OK});
    return true;
}

bool FolderWorkshopService::IndicateAchievementProgress(const std::string& name, uint32_t current, uint32_t max)
{
    m_Requests.push_back("IndicateAchievementProgress " + name + " " + std::to_string(current) + "/" +
                         std::to_string(max));
    return true;
}

bool FolderWorkshopService::ResetAllStats(bool achievementsToo)
{
    m_Requests.push_back("ResetAllStats");
    m_Stats.clear();
    if (achievementsToo)
    {
        m_Achievements.clear();
    }
    return true;
}

// Remote names compare without letter case, as the service's do: a file keeps the case of its first
// write and is found under any case.
std::filesystem::path FolderWorkshopService::RemotePath(const std::string& name) const
{
    const std::string wanted = Lowered(name);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder / kRemoteFolder, error))
    {
        if (Lowered(entry.path().filename().string()) == wanted)
        {
            return entry.path();
        }
    }
    return m_Folder / kRemoteFolder / name;
}

bool FolderWorkshopService::FileWrite(const std::string& name, const void* data, int32_t size)
{
    m_Requests.push_back("FileWrite " + name);
    if (!IsPlainRemoteName(name) || size < 0 || (size > 0 && data == nullptr))
    {
        return false;
    }
    return WriteWhole(RemotePath(name), data, size_t(size));
}

bool FolderWorkshopService::FileDelete(const std::string& name)
{
    m_Requests.push_back("FileDelete " + name);
    std::error_code error;
    return IsPlainRemoteName(name) && std::filesystem::remove(RemotePath(name), error);
}

bool FolderWorkshopService::RemoteFileExists(const std::string& name) const
{
    std::error_code error;
    return IsPlainRemoteName(name) && std::filesystem::is_regular_file(RemotePath(name), error);
}

std::string FolderWorkshopService::RemoteFile(const std::string& name) const
{
    std::string bytes;
    if (RemoteFileExists(name))
    {
        ReadWhole(RemotePath(name), bytes);
    }
    return bytes;
}

ContentHandle FolderWorkshopService::ContentOf(const std::string& remoteName)
{
    for (const auto& [handle, name] : m_SharedFiles)
    {
        if (Lowered(name) == Lowered(remoteName))
        {
            return handle;
        }
    }
    const ContentHandle handle = ++m_LastContent;
    m_SharedFiles[handle] = remoteName;
    return handle;
}

CallHandle FolderWorkshopService::FileShare(const std::string& name)
{
    m_Requests.push_back("FileShare " + name);
    const CallHandle call = NextCall();
    RemoteStorageFileShareResult_t answer;
    answer.m_rgchFilename = name;
    if (m_RefuseShares)
    {
        answer.m_eResult = Result::AccessDenied;
    }
    else if (!RemoteFileExists(name))
    {
        answer.m_eResult = Result::FileNotFound;
    }
    else
    {
        answer.m_eResult = Result::OK;
        answer.m_hFile = ContentOf(name);
    }
    Answer(call, std::move(answer));
    return call;
}

std::vector<std::string> FolderWorkshopService::RemoteNames() const
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder / kRemoteFolder, error))
    {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && !name.ends_with(".part"))
        {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

int32_t FolderWorkshopService::GetFileCount() const
{
    return int32_t(RemoteNames().size());
}

std::string FolderWorkshopService::GetFileNameAndSize(int32_t index, int32_t& size) const
{
    const std::vector<std::string> names = RemoteNames();
    size = 0;
    if (index < 0 || size_t(index) >= names.size())
    {
        return std::string();
    }
    std::error_code error;
    size = int32_t(std::filesystem::file_size(RemotePath(names[size_t(index)]), error));
    return names[size_t(index)];
}

bool FolderWorkshopService::GetQuota(int32_t& total, int32_t& available) const
{
    int64_t used = 0;
    const std::vector<std::string> names = RemoteNames();
    for (const std::string& name : names)
    {
        std::error_code error;
        used += int64_t(std::filesystem::file_size(RemotePath(name), error));
    }
    total = kQuotaBytes;
    available = int32_t(std::max<int64_t>(0, kQuotaBytes - used));
    return true;
}

CallHandle FolderWorkshopService::PublishWorkshopFile(const std::string& file, const std::string& preview,
                                                      AppId consumerApp, const std::string& title,
                                                      const std::string& description)
{
    m_Requests.push_back("PublishWorkshopFile " + file + " preview \"" + preview + "\"");
    const CallHandle call = NextCall();
    RemoteStoragePublishFileResult_t answer;
    if (!RemoteFileExists(file) || (!preview.empty() && !RemoteFileExists(preview)))
    {
        answer.m_eResult = Result::FileNotFound;
    }
    else
    {
        Item item;
        item.title = title;
        item.description = description;
        item.fileName = file;
        item.previewName = preview;
        item.consumerApp = consumerApp;
        item.file = ContentOf(file);
        item.preview = preview.empty() ? 0 : ContentOf(preview);
        item.created = item.updated = Now();
        const PublishedFileId id = ++m_LastItem;
        m_Items[id] = item;
        answer.m_eResult = Result::OK;
        answer.m_nPublishedFileId = id;
    }
    Answer(call, answer);
    return call;
}

CallHandle FolderWorkshopService::EnumerateUserPublishedFiles(uint32_t start)
{
    m_Requests.push_back("EnumerateUserPublishedFiles");
    const CallHandle call = NextCall();
    RemoteStorageEnumerateUserPublishedFilesResult_t answer;
    answer.m_eResult = Result::OK;
    uint32_t index = 0;
    for (const auto& [id, item] : m_Items)
    {
        if (!item.ownedByPlayer)
        {
            continue;
        }
        ++answer.m_nTotalResultCount;
        if (index++ >= start && answer.m_rgPublishedFileId.size() < size_t(kMaxResultsPerAnswer))
        {
            answer.m_rgPublishedFileId.push_back(id);
        }
    }
    answer.m_nResultsReturned = int32_t(answer.m_rgPublishedFileId.size());
    Answer(call, std::move(answer));
    return call;
}

CallHandle FolderWorkshopService::GetPublishedFileDetails(PublishedFileId id)
{
    m_Requests.push_back("GetPublishedFileDetails " + std::to_string(id));
    const CallHandle call = NextCall();
    if (m_Muted.count(id) != 0)
    {
        return call;
    }
    RemoteStorageGetPublishedFileDetailsResult_t answer;
    answer.m_nPublishedFileId = id;
    auto it = m_Items.find(id);
    if (it == m_Items.end())
    {
        answer.m_eResult = Result::FileNotFound;
    }
    else
    {
        const Item& item = it->second;
        answer.m_eResult = Result::OK;
        answer.m_nCreatorAppID = m_AppId;
        answer.m_nConsumerAppID = item.consumerApp;
        answer.m_rgchTitle = item.title;
        answer.m_rgchDescription = item.description;
        answer.m_hFile = item.file;
        answer.m_hPreviewFile = item.preview;
        answer.m_rtimeCreated = item.created;
        answer.m_rtimeUpdated = item.updated;
        answer.m_pchFileName = item.fileName;
        bool found = false;
        answer.m_nFileSize = int32_t(ContentBytes(item.file, found).size());
    }
    Answer(call, std::move(answer));
    return call;
}

CallHandle FolderWorkshopService::DeletePublishedFile(PublishedFileId id)
{
    m_Requests.push_back("DeletePublishedFile " + std::to_string(id));
    const CallHandle call = NextCall();
    RemoteStorageDeletePublishedFileResult_t answer;
    answer.m_nPublishedFileId = id;
    auto it = m_Items.find(id);
    if (it == m_Items.end() || !it->second.ownedByPlayer)
    {
        answer.m_eResult = Result::FileNotFound;
    }
    else
    {
        m_Items.erase(it);
        answer.m_eResult = Result::OK;
    }
    Answer(call, answer);
    return call;
}

UpdateHandle FolderWorkshopService::CreatePublishedFileUpdateRequest(PublishedFileId id)
{
    m_Requests.push_back("CreatePublishedFileUpdateRequest " + std::to_string(id));
    const UpdateHandle update = ++m_LastUpdate;
    m_Updates[update] = {id, {}};
    return update;
}

bool FolderWorkshopService::UpdatePublishedFileFile(UpdateHandle update, const std::string& file)
{
    m_Requests.push_back("UpdatePublishedFileFile " + file);
    auto it = m_Updates.find(update);
    if (it == m_Updates.end())
    {
        return false;
    }
    it->second.second.first = file;
    return true;
}

bool FolderWorkshopService::UpdatePublishedFilePreviewFile(UpdateHandle update, const std::string& preview)
{
    m_Requests.push_back("UpdatePublishedFilePreviewFile " + preview);
    auto it = m_Updates.find(update);
    if (it == m_Updates.end())
    {
        return false;
    }
    it->second.second.second = preview;
    return true;
}

CallHandle FolderWorkshopService::CommitPublishedFileUpdate(UpdateHandle update)
{
    m_Requests.push_back("CommitPublishedFileUpdate");
    const CallHandle call = NextCall();
    RemoteStorageUpdatePublishedFileResult_t answer;
    auto it = m_Updates.find(update);
    auto item = it != m_Updates.end() ? m_Items.find(it->second.first) : m_Items.end();
    if (item == m_Items.end() || !item->second.ownedByPlayer)
    {
        answer.m_eResult = Result::FileNotFound;
    }
    else
    {
        answer.m_eResult = Result::OK;
        answer.m_nPublishedFileId = item->first;
        if (!it->second.second.first.empty())
        {
            item->second.fileName = it->second.second.first;
            item->second.file = ContentOf(it->second.second.first);
        }
        item->second.updated = Now();
    }
    if (it != m_Updates.end())
    {
        m_Updates.erase(it);
    }
    Answer(call, answer);
    return call;
}

CallHandle FolderWorkshopService::EnumerateUserSubscribedFiles(uint32_t start)
{
    m_Requests.push_back("EnumerateUserSubscribedFiles");
    const CallHandle call = NextCall();
    RemoteStorageEnumerateUserSubscribedFilesResult_t answer;
    answer.m_eResult = Result::OK;
    answer.m_nTotalResultCount = int32_t(m_Subscribed.size());
    for (size_t i = start; i < m_Subscribed.size() && answer.m_rgPublishedFileId.size() < size_t(kMaxResultsPerAnswer);
         ++i)
    {
        answer.m_rgPublishedFileId.push_back(m_Subscribed[i]);
        answer.m_rgRTimeSubscribed.push_back(Now());
    }
    answer.m_nResultsReturned = int32_t(answer.m_rgPublishedFileId.size());
    Answer(call, std::move(answer));
    return call;
}

std::string FolderWorkshopService::ContentBytes(ContentHandle content, bool& found) const
{
    found = false;
    if (auto foreign = m_ForeignContent.find(content); foreign != m_ForeignContent.end())
    {
        found = true;
        return foreign->second;
    }
    if (auto shared = m_SharedFiles.find(content); shared != m_SharedFiles.end() && RemoteFileExists(shared->second))
    {
        found = true;
        return RemoteFile(shared->second);
    }
    return std::string();
}

CallHandle FolderWorkshopService::UGCDownload(ContentHandle content)
{
    m_Requests.push_back("UGCDownload " + std::to_string(content));
    const CallHandle call = NextCall();
    RemoteStorageDownloadUGCResult_t answer;
    answer.m_hFile = content;
    answer.m_nAppID = m_AppId;
    bool found = false;
    const std::string bytes = ContentBytes(content, found);
    for (const auto& [id, item] : m_Items)
    {
        if (item.file == content)
        {
            answer.m_pchFileName = item.fileName;
        }
    }
    answer.m_eResult = found && !m_FailDownloads ? Result::OK : Result::FileNotFound;
    answer.m_nSizeInBytes = found ? int32_t(bytes.size()) : 0;
    Answer(call, std::move(answer));
    return call;
}

CallHandle FolderWorkshopService::UGCDownloadToLocation(ContentHandle content, const std::string& localPath)
{
    m_Requests.push_back("UGCDownloadToLocation " + std::to_string(content));
    const CallHandle call = NextCall();
    RemoteStorageDownloadUGCResult_t answer;
    answer.m_hFile = content;
    answer.m_nAppID = m_AppId;
    bool found = false;
    const std::string bytes = ContentBytes(content, found);
    for (const auto& [id, item] : m_Items)
    {
        if (item.file == content)
        {
            answer.m_pchFileName = item.fileName;
        }
    }
    answer.m_eResult = Result::FileNotFound;
    if (found && !m_FailDownloads && WriteWhole(localPath, bytes.data(), bytes.size()))
    {
        m_WrittenLocal.push_back(localPath);
        answer.m_eResult = Result::OK;
        answer.m_nSizeInBytes = int32_t(bytes.size());
    }
    Answer(call, std::move(answer));
    return call;
}

CallHandle FolderWorkshopService::UnsubscribePublishedFile(PublishedFileId id)
{
    m_Requests.push_back("UnsubscribePublishedFile " + std::to_string(id));
    const CallHandle call = NextCall();
    auto it = std::find(m_Subscribed.begin(), m_Subscribed.end(), id);
    if (it != m_Subscribed.end())
    {
        m_Subscribed.erase(it);
        m_Unsubscribed.push_back(id);
    }
    return call;
}

PublishedFileId FolderWorkshopService::AddSubscribedItem(const std::string& title, const std::string& fileName,
                                                         const std::string& bytes, AppId consumerApp, uint32_t updated)
{
    Item item;
    item.title = title;
    item.fileName = fileName;
    item.consumerApp = consumerApp;
    item.ownedByPlayer = false;
    item.file = ++m_LastContent;
    item.created = item.updated = updated;
    m_ForeignContent[item.file] = bytes;
    const PublishedFileId id = ++m_LastItem;
    m_Items[id] = item;
    m_Subscribed.push_back(id);
    return id;
}

void FolderWorkshopService::UpdateItem(PublishedFileId id, const std::string& bytes, uint32_t updated)
{
    auto it = m_Items.find(id);
    if (it != m_Items.end())
    {
        m_ForeignContent[it->second.file] = bytes;
        it->second.updated = updated;
    }
}

PublishedFileId FolderWorkshopService::AddPublishedItem(const std::string& fileName, const std::string& title)
{
    Item item;
    item.title = title;
    item.fileName = fileName;
    item.consumerApp = m_AppId;
    item.file = ++m_LastContent;
    item.created = item.updated = Now();
    const PublishedFileId id = ++m_LastItem;
    m_Items[id] = item;
    return id;
}
} // namespace VorlaWorkshop
