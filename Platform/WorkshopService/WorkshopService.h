#pragma once

// The workshop-service layer of Vorla Workshop: stats and achievements, per-player remote storage,
// published workshop items and subscriptions. Every answer to a request, and every callback, is
// queued and handed to its handler on the thread that calls Api::RunCallbacks, never inside the
// request. The installed backend decides what answers: by default the service is unavailable
// (Api::Init answers false and every other call throws InvalidOperation); tests may install the
// folder-backed service, which keeps everything in a folder and contacts nothing.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace VorlaWorkshop
{
using PublishedFileId = uint64_t;
using ContentHandle = uint64_t;
using CallHandle = uint64_t;
using UpdateHandle = uint64_t;
using AppId = uint32_t;
using GameId = uint64_t;

constexpr CallHandle kInvalidCallHandle = 0;
constexpr UpdateHandle kInvalidUpdateHandle = 0;
// Most identifiers one enumeration answer carries.
constexpr int32_t kMaxResultsPerAnswer = 50;

enum class Result : int32_t
{
    OK = 1,
    Fail = 2,
    InvalidParam = 8,
    FileNotFound = 9,
    AccessDenied = 15,
    Timeout = 16,
    LimitExceeded = 25,
};

enum class Visibility : int32_t
{
    Public = 0,
    FriendsOnly = 1,
    Private = 2,
};

// Raised by every call of a service that is not available on this platform.
class InvalidOperation : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// The answer records. kKind tells the record kinds apart in the dispatch.
struct UserStatsReceived_t
{
    static constexpr int32_t kKind = 1101;
    GameId m_nGameID = 0;
    Result m_eResult = Result::Fail;
};

struct UserStatsStored_t
{
    static constexpr int32_t kKind = 1102;
    GameId m_nGameID = 0;
    Result m_eResult = Result::Fail;
};

struct UserAchievementStored_t
{
    static constexpr int32_t kKind = 1103;
    GameId m_nGameID = 0;
    std::string m_rgchAchievementName;
    uint32_t m_nCurProgress = 0;
    uint32_t m_nMaxProgress = 0;
};

struct RemoteStorageFileShareResult_t
{
    static constexpr int32_t kKind = 1307;
    Result m_eResult = Result::Fail;
    ContentHandle m_hFile = 0;
    std::string m_rgchFilename;
};

struct RemoteStoragePublishFileResult_t
{
    static constexpr int32_t kKind = 1309;
    Result m_eResult = Result::Fail;
    PublishedFileId m_nPublishedFileId = 0;
};

struct RemoteStorageDeletePublishedFileResult_t
{
    static constexpr int32_t kKind = 1311;
    Result m_eResult = Result::Fail;
    PublishedFileId m_nPublishedFileId = 0;
};

// m_nResultsReturned comes from the service and is not trusted: readers take at most
// m_rgPublishedFileId.size() identifiers.
struct RemoteStorageEnumerateUserPublishedFilesResult_t
{
    static constexpr int32_t kKind = 1312;
    Result m_eResult = Result::Fail;
    int32_t m_nResultsReturned = 0;
    int32_t m_nTotalResultCount = 0;
    std::vector<PublishedFileId> m_rgPublishedFileId;
};

struct RemoteStorageEnumerateUserSubscribedFilesResult_t
{
    static constexpr int32_t kKind = 1314;
    Result m_eResult = Result::Fail;
    int32_t m_nResultsReturned = 0;
    int32_t m_nTotalResultCount = 0;
    std::vector<PublishedFileId> m_rgPublishedFileId;
    std::vector<uint32_t> m_rgRTimeSubscribed;
};

struct RemoteStorageDownloadUGCResult_t
{
    static constexpr int32_t kKind = 1317;
    Result m_eResult = Result::Fail;
    ContentHandle m_hFile = 0;
    AppId m_nAppID = 0;
    int32_t m_nSizeInBytes = 0;
    std::string m_pchFileName;
    uint64_t m_ulSteamIDOwner = 0;
};

struct RemoteStorageGetPublishedFileDetailsResult_t
{
    static constexpr int32_t kKind = 1318;
    Result m_eResult = Result::Fail;
    PublishedFileId m_nPublishedFileId = 0;
    AppId m_nCreatorAppID = 0;
    AppId m_nConsumerAppID = 0;
    std::string m_rgchTitle;
    std::string m_rgchDescription;
    ContentHandle m_hFile = 0;
    ContentHandle m_hPreviewFile = 0;
    uint64_t m_ulSteamIDOwner = 0;
    // Seconds since 1970-01-01 00:00 UTC.
    uint32_t m_rtimeCreated = 0;
    uint32_t m_rtimeUpdated = 0;
    Visibility m_eVisibility = Visibility::Public;
    std::string m_rgchTags;
    std::string m_pchFileName;
    int32_t m_nFileSize = 0;
    int32_t m_nPreviewFileSize = 0;
};

struct RemoteStorageUpdatePublishedFileResult_t
{
    static constexpr int32_t kKind = 1316;
    Result m_eResult = Result::Fail;
    PublishedFileId m_nPublishedFileId = 0;
};

using WarningMessageHook = void (*)(int32_t severity, const char* text);

namespace Api
{
// True once the installed service has started; the unavailable service answers false.
bool Init();
// Hands every answer and callback queued before this call to its handler.
void RunCallbacks();
void Shutdown();
} // namespace Api

namespace Utils
{
AppId GetAppID();
} // namespace Utils

namespace Client
{
void SetWarningMessageHook(WarningMessageHook hook);
} // namespace Client

namespace UserStats
{
bool RequestCurrentStats();
bool GetStat(const std::string& name, int32_t& value);
bool SetStat(const std::string& name, int32_t value);
bool GetAchievement(const std::string& name, bool& achieved);
bool SetAchievement(const std::string& name);
bool ClearAchievement(const std::string& name);
bool StoreStats();
bool IndicateAchievementProgress(const std::string& name, uint32_t current, uint32_t max);
bool ResetAllStats(bool achievementsToo);
} // namespace UserStats

namespace RemoteStorage
{
bool FileWrite(const std::string& name, const void* data, int32_t size);
bool FileDelete(const std::string& name);
CallHandle FileShare(const std::string& name);
int32_t GetFileCount();
// The name of remote file `index` in the service's order, with its size; empty outside the range.
std::string GetFileNameAndSize(int32_t index, int32_t& size);
bool GetQuota(int32_t& totalBytes, int32_t& availableBytes);
bool IsCloudEnabledForAccount();
bool IsCloudEnabledForApp();
CallHandle PublishWorkshopFile(const std::string& file, const std::string& previewFile, AppId consumerApp,
                               const std::string& title, const std::string& description, Visibility visibility,
                               const std::vector<std::string>& tags, int32_t kind);
CallHandle EnumerateUserPublishedFiles(uint32_t startIndex);
CallHandle GetPublishedFileDetails(PublishedFileId id, uint32_t maxSecondsOld);
CallHandle DeletePublishedFile(PublishedFileId id);
UpdateHandle CreatePublishedFileUpdateRequest(PublishedFileId id);
bool UpdatePublishedFileFile(UpdateHandle update, const std::string& file);
bool UpdatePublishedFilePreviewFile(UpdateHandle update, const std::string& previewFile);
CallHandle CommitPublishedFileUpdate(UpdateHandle update);
CallHandle EnumerateUserSubscribedFiles(uint32_t startIndex);
CallHandle UGCDownload(ContentHandle content, uint32_t priority);
CallHandle UGCDownloadToLocation(ContentHandle content, const std::string& localPath, uint32_t priority);
CallHandle UnsubscribePublishedFile(PublishedFileId id);
} // namespace RemoteStorage

// The dispatch behind Callback and CallResult.
namespace Dispatch
{
class CallbackBase
{
public:
    virtual ~CallbackBase() = default;
    virtual void Run(const void* record) = 0;
};

class CallResultBase
{
public:
    virtual ~CallResultBase() = default;
    virtual void Run(CallHandle call, const void* record, bool ioFailure) = 0;
};

void AddCallback(int32_t kind, CallbackBase* callback);
void RemoveCallback(CallbackBase* callback);
void Arm(CallHandle call, CallResultBase* binding);
void Disarm(CallResultBase* binding);
// Queues a callback record or a call's answer for the next RunCallbacks. The folder-backed service
// and tests use these; a record queued for a call no binding armed is dropped.
void QueueCallback(int32_t kind, std::shared_ptr<const void> record);
void QueueCallResult(CallHandle call, int32_t kind, std::shared_ptr<const void> record, bool ioFailure);
// Drops everything queued and every registration (a fresh test).
void Reset();
} // namespace Dispatch

// A callback registered for its lifetime: every record of its kind reaches the handler.
template <class Record>
class Callback final : public Dispatch::CallbackBase
{
public:
    using Handler = std::function<void(const Record&)>;

    explicit Callback(Handler handler)
        : m_Handler(std::move(handler))
    {
        Dispatch::AddCallback(Record::kKind, this);
    }

    ~Callback() override { Dispatch::RemoveCallback(this); }

    Callback(const Callback&) = delete;
    Callback& operator=(const Callback&) = delete;

    void Run(const void* record) override { m_Handler(*static_cast<const Record*>(record)); }

private:
    Handler m_Handler;
};

// A call-result binding. Each Set arms it for one more request; the handler is called once for each
// armed request, with that request's answer, however many are pending at once.
template <class Record>
class CallResult final : public Dispatch::CallResultBase
{
public:
    using Handler = std::function<void(const Record&, bool ioFailure)>;

    explicit CallResult(Handler handler)
        : m_Handler(std::move(handler))
    {
    }

    ~CallResult() override { Dispatch::Disarm(this); }

    CallResult(const CallResult&) = delete;
    CallResult& operator=(const CallResult&) = delete;

    void Set(CallHandle call)
    {
        if (call != kInvalidCallHandle)
        {
            Dispatch::Arm(call, this);
        }
    }

    void Run(CallHandle, const void* record, bool ioFailure) override
    {
        m_Handler(*static_cast<const Record*>(record), ioFailure);
    }

private:
    Handler m_Handler;
};

// Whether a name handed to the service is a plain remote file name: not empty, at most 255 bytes, no
// path separator, no "." or "..", no NUL or control characters.
bool IsPlainRemoteName(const std::string& name);

class FolderWorkshopService;

// The unavailable service, the default and the only one a player gets.
void UseUnavailableWorkshopService();
// Tests only: a service kept in `folder` (created when missing), answering as application `appId`.
// The returned service stays installed until the next Use call.
FolderWorkshopService& UseFolderWorkshopServiceForTests(const std::filesystem::path& folder, AppId appId);
} // namespace VorlaWorkshop
