// Workshop subscriptions: the check cycle, downloads and update checks into the workshop folder,
// and the merge of the downloaded levels into the main menu's custom-level list.
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/ExitButton.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Game/SpriteBatch/Shell/SteamMgrService.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/WorkshopService/WorkshopService.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace Game
{
namespace
{
using namespace WorkshopFiles;
namespace WS = VorlaWorkshop;

// Limit in seconds of summed frame times: CheckSubscription adds the delta time each frame until
// the item's details are in, and past this limit it unsubscribes the item.
constexpr float kDetailsGiveUpSeconds = 5.0f;
// Counts one-second waits. With 5, updateSubscriptions waits after tries 1 to 5 and gives up when
// the counter reaches 6, so about five seconds after the request.
constexpr int32_t kEnumerationTries = 5;
constexpr float kEnumerationRestartSeconds = 10.0f;
constexpr float kCycleSeconds = 60.0f;
constexpr float kIncorporateGiveUpSeconds = 60.0f;

// Runs one workshop request and turns a refusal into a log line. Without the catch a refused
// request would end the coroutine or callback that made it, and in updateSubscriptions that would
// leave WaitingOnSubscriptionCheck raised. The call runs before this returns, so lambdas may
// capture locals by reference.
template <class Call>
void Service(const char* what, Call call)
{
    try
    {
        call();
    }
    catch (const WS::InvalidOperation& error)
    {
        Log(std::string("SteamMgr: ") + what + " refused: " + error.what());
    }
}

std::string Time()
{
    return std::to_string(VorlaEngine::Time::get_time());
}

// The local level name of a subscribed item: its title when known, else its remote name without the
// prefix.
std::string LevelNameOf(SteamMgr* manager, const std::string& remoteName)
{
    // dictFilenameToLevelName is keyed by the name without the prefix, just as
    // OnSubscribedFileDetails stores it; a lookup by the full remote name would miss.
    const std::string name = WithoutPrefix(remoteName);
    Managed::String* key = Managed::NewString(name);
    if (Managed::String** title = manager->dictFilenameToLevelName->Find(key))
    {
        return Utf8(*title);
    }
    return name;
}

// Gives the file's write time in whole seconds on the system clock, so that it can be compared
// with the update time the workshop sends. An unreadable or missing file gives 0, which counts as
// older than any real update.
uint32_t LastWriteSeconds(const std::string& path)
{
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    if (error)
    {
        return 0;
    }
    // The file clock may have another epoch than the system clock, so the time is converted before
    // its seconds are counted.
    const auto system = std::chrono::file_clock::to_sys(written);
    return uint32_t(std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count());
}

// Orders by the lowered names and lets the exact text decide a tie: "Arena" and "arena" are equal
// when lowered, and then the capital A sorts first. Identical names give false both ways, as the
// sort requires.
bool LessByName(const CustomLevelInfo* a, const CustomLevelInfo* b)
{
    const std::string left = Utf8(a->LevelName);
    const std::string right = Utf8(b->LevelName);
    const std::string lowerLeft = Lower(left);
    const std::string lowerRight = Lower(right);
    return lowerLeft != lowerRight ? lowerLeft < lowerRight : left < right;
}
} // namespace

// Starts a check cycle unless one is under way. The flag stays up through the cycle's closing
// pause, so this may be called often without piling up cycles.
void SteamMgr::UpdateSubscriptions()
{
    if (!get_IsRunning() || WaitingOnSubscriptionCheck)
    {
        return;
    }
    const GameState state = MKMain::get_GameState();
    // In these states the call just returns without raising the flag, so a later call can start
    // the cycle.
    if (state == GameState::Setup || state == GameState::Preview || state == GameState::Ingame ||
        MKLevelEditor::get_LevelEditorStatus() == LevelEditorStatus::Editing)
    {
        return;
    }
    Instance->Run(Instance->updateSubscriptions());
}

// One cycle: ask for the list, wait until OnEnumerateSubscribedFiles has stored it, start a
// CheckSubscription for each id, then pause before the next cycle is allowed.
Managed::Coroutine SteamMgr::updateSubscriptions()
{
    Log("SteamMgr: checking the subscriptions");
    // Each way out of this coroutine has to lower the flag again, or UpdateSubscriptions would
    // start no further cycle.
    WaitingOnSubscriptionCheck = true;
    // Emptying the map also stops CheckSubscription coroutines left from an earlier cycle, since
    // they end when their id has no entry. The null array means "no answer yet"; an answer without
    // items gives an array of length zero and ends the wait below.
    SubscribedFileExists->Clear();
    subscribedFileIDs = nullptr;
    if (SteamMgrService* service = GetSteamMgrService())
    {
        Service("EnumerateUserSubscribedFiles",
                [&] {
                    service->RemoteStorageEnumerateUserSubscribedFilesResult.Set(
                        WS::RemoteStorage::EnumerateUserSubscribedFiles(0));
                });
    }
    int32_t tries = 0;
    while (subscribedFileIDs == nullptr)
    {
        Log("SteamMgr: waiting for the subscriptions at " + Time());
        if (++tries > kEnumerationTries)
        {
            Log("SteamMgr: the subscriptions did not arrive; trying again later");
            co_yield VorlaEngine::WaitForSeconds::New(kEnumerationRestartSeconds);
            WaitingOnSubscriptionCheck = false;
            co_return;
        }
        co_yield VorlaEngine::WaitForSeconds::New(1.0f);
    }
    const std::string folder = WorkshopFolder();
    std::error_code error;
    // The folder has to be there before a download is directed into it. Errors go into the error
    // code, so a failure here does not throw out of the coroutine.
    if (!folder.empty() && !std::filesystem::exists(folder, error))
    {
        std::filesystem::create_directories(folder, error);
    }
    co_yield nullptr;
    Managed::ArrayOf<uint64_t>* ids = subscribedFileIDs;
    for (int32_t i = 0; ids != nullptr && i < ids->Length(); ++i)
    {
        Run(CheckSubscription((*ids)[i]));
    }
    // The item checks run beside this pause. Lowering the flag after it is what spaces the cycles
    // at least kCycleSeconds apart.
    co_yield VorlaEngine::WaitForSeconds::New(kCycleSeconds);
    WaitingOnSubscriptionCheck = false;
}

void SteamMgr::OnEnumerateSubscribedFiles(const WS::RemoteStorageEnumerateUserSubscribedFilesResult_t& answer, bool)
{
    // The reported count is not used as it comes: a negative one becomes 0, and it is cut to the
    // ids really present and to the cap. Seven reported with five ids present gives at most 5, so
    // the loop below stays inside the list.
    const size_t count = std::min(size_t(std::max(answer.m_nResultsReturned, 0)),
                                  std::min(answer.m_rgPublishedFileId.size(), size_t(WS::kMaxResultsPerAnswer)));
    Log("SteamMgr: " + std::to_string(count) + " subscriptions at " + Time());
    subscribedFileIDs =
        reinterpret_cast<Managed::ArrayOf<uint64_t>*>(Managed::NewArray(Managed::GetCorlib().uint64, int32_t(count)));
    // Details belong to one enumeration and are dropped with it. dictFilenameToLevelName is not
    // cleared, so known titles last from cycle to cycle.
    subscribedFileHandles->Clear();
    subscribedFileNames->Clear();
    subscribedFileUpdateTimes->Clear();
    // One line for all of them: an answer may list up to the cap.
    std::string listed;
    for (size_t i = 0; i < count; ++i)
    {
        const uint64_t id = answer.m_rgPublishedFileId[i];
        (*subscribedFileIDs)[int32_t(i)] = id;
        // False means listed but still without details; OnSubscribedFileDetails turns it to true,
        // which is what CheckSubscription waits for.
        SubscribedFileExists->Set(id, false);
        listed += " " + std::to_string(id);
    }
    Log("SteamMgr: subscribed to" + listed);
}

// Brings one item up to date. Its entry in SubscribedFileExists steers the wait: no entry means
// the item is no longer listed and the check ends, false means keep waiting, true means that name
// and handle are stored.
Managed::Coroutine SteamMgr::CheckSubscription(uint64_t id)
{
    if (SteamMgrService* service = GetSteamMgrService())
    {
        Service("GetPublishedFileDetails",
                [&] {
                    service->RemoteStorageGetSubscribedFilesDetailsResult.Set(
                        WS::RemoteStorage::GetPublishedFileDetails(id, 0));
                });
    }
    float waited = 0.0f;
    Log("SteamMgr: checking item " + std::to_string(id) + " at " + Time());
    if (SubscribedFileExists->Find(id) == nullptr)
    {
        Log("SteamMgr: item " + std::to_string(id) + " is no longer listed");
        co_return;
    }
    // The entry is looked up again after each frame, because a new cycle may have cleared the map
    // in between and a kept pointer could then be stale.
    for (bool* exists = SubscribedFileExists->Find(id); exists == nullptr || !*exists;
         exists = SubscribedFileExists->Find(id))
    {
        if (exists == nullptr)
        {
            co_return;
        }
        waited += VorlaEngine::Time::get_deltaTime();
        // Details that OnSubscribedFileDetails turns away leave the entry at false, so such an
        // item reaches this limit as well.
        if (waited > kDetailsGiveUpSeconds)
        {
            Log("SteamMgr: item " + std::to_string(id) + " gave no details; unsubscribed at " + Time());
            Service("UnsubscribePublishedFile", [&] { WS::RemoteStorage::UnsubscribePublishedFile(id); });
            co_return;
        }
        co_yield nullptr;
    }
    Managed::String** remote = subscribedFileNames->Find(id);
    uint64_t* handle = subscribedFileHandles->Find(id);
    if (remote == nullptr || handle == nullptr)
    {
        co_return;
    }
    const std::string name = LevelNameOf(this, Utf8(*remote));
    Log("SteamMgr: item " + std::to_string(id) + " is the level " + name.substr(0, 64));
    std::string path;
    // The name may be a title, which is free text, so a path is not certain to come out of it;
    // without one nothing is downloaded.
    if (!WorkshopLevelPath(name, WorkshopNames::kLevelExtension, path))
    {
        co_return;
    }
    const uint64_t content = *handle;
    SteamMgrService* service = GetSteamMgrService();
    if (service == nullptr)
    {
        co_return;
    }
    // A missing level is downloaded straight to its final place. For one already on disk the
    // content is requested without a target path, and OnGetUGCUpdateRequest then compares the
    // times before anything is replaced.
    if (!FileExists(path))
    {
        Service("UGCDownloadToLocation",
                [&] {
                    service->RemoteStorageDownloadUGCResult.Set(
                        WS::RemoteStorage::UGCDownloadToLocation(content, path, 1));
                });
        // Watches for the file itself, beside the merge that OnGetUGCDownloadResult starts.
        // Merging twice does no harm, since a merge builds the workshop entries anew from the
        // folder.
        Run(IncorporateWhenFileExists(Managed::NewString(path)));
    }
    else
    {
        Service("UGCDownload",
                [&] { service->RemoteStorageUGCUpdateResult.Set(WS::RemoteStorage::UGCDownload(content, 1)); });
    }
}

void SteamMgr::OnSubscribedFileDetails(const WS::RemoteStorageGetPublishedFileDetailsResult_t& answer, bool)
{
    Log("SteamMgr: details of " + answer.m_pchFileName.substr(0, 260));
    const uint64_t id = answer.m_nPublishedFileId;
    // Items made for another application are dropped before anything about them is stored.
    if (answer.m_nConsumerAppID != WS::AppId(GameID))
    {
        Log("SteamMgr: item " + std::to_string(id) + " is for application " + std::to_string(answer.m_nConsumerAppID));
        return;
    }
    // Only items of the running enumeration are kept, so the maps grow no larger than it.
    if (SubscribedFileExists->Find(id) == nullptr)
    {
        Log("SteamMgr: item " + std::to_string(id) + " is not a listed subscription");
        return;
    }
    Managed::String* fileName = Managed::NewString(answer.m_pchFileName);
    subscribedFileHandles->Set(id, answer.m_hFile);
    subscribedFileNames->Set(id, fileName);
    // Keyed by the full remote name and not by the id, because OnGetUGCUpdateRequest looks the
    // time up by the file name in its answer.
    subscribedFileUpdateTimes->Set(fileName, answer.m_rtimeUpdated);
    // Set after handle and name, since true tells CheckSubscription that both can be read.
    SubscribedFileExists->Set(id, true);
    Managed::String* name = Managed::NewString(WithoutPrefix(answer.m_pchFileName));
    // The first title seen for a file is kept. The title forms the local file name, so taking over
    // a later one would make CheckSubscription look for the level under another path and download
    // it again.
    if (dictFilenameToLevelName->Find(name) == nullptr)
    {
        dictFilenameToLevelName->Set(name, Managed::NewString(answer.m_rgchTitle));
        Log("SteamMgr: " + Utf8(name).substr(0, 260) + " is titled " + answer.m_rgchTitle.substr(0, 260));
    }
}

void SteamMgr::OnGetUGCDownloadResult(const WS::RemoteStorageDownloadUGCResult_t& answer, bool)
{
    Log("SteamMgr: download answered " + std::to_string(int32_t(answer.m_eResult)) + " for " +
        answer.m_pchFileName.substr(0, 260) + ", " + std::to_string(answer.m_nSizeInBytes) + " bytes");
    if (answer.m_eResult == WS::Result::OK)
    {
        Log("SteamMgr: downloaded");
        IncorporateSteamWorkshopLevels();
    }
}

// Decides whether a level on disk is out of date and, if so, downloads the new version beside it.
// OnUpdateDownloaded then puts it in place.
void SteamMgr::OnGetUGCUpdateRequest(const WS::RemoteStorageDownloadUGCResult_t& answer, bool)
{
    Log("SteamMgr: update check of " + answer.m_pchFileName.substr(0, 260));
    uint32_t* updatedAt = subscribedFileUpdateTimes->Find(Managed::NewString(answer.m_pchFileName));
    if (updatedAt == nullptr)
    {
        return;
    }
    // The level lies under the name CheckSubscription gave it (the title when known).
    std::string path;
    if (!WorkshopLevelPath(LevelNameOf(this, answer.m_pchFileName), WorkshopNames::kLevelExtension, path))
    {
        return;
    }
    const uint32_t written = LastWriteSeconds(path);
    Log("SteamMgr: updated at " + std::to_string(*updatedAt) + ", written at " + std::to_string(written));
    SteamMgrService* service = GetSteamMgrService();
    // Equal times count as current: updated at 1000 and written at 1000 leaves the file alone,
    // while written at 900 leads to a download.
    if (!FileExists(path) || *updatedAt <= written || service == nullptr)
    {
        Log("SteamMgr: the level is current");
        return;
    }
    Log("SteamMgr: the level changed; downloading it again");
    // The new version goes to a separate file, so the old level stays whole and playable until the
    // download has succeeded.
    const std::string temporary = path + WorkshopNames::kDownloadSuffix;
    // Recorded before the request and keyed by the content handle, which is how OnUpdateDownloaded
    // finds the two paths. Another check of the same content overwrites the entry.
    service->pendingUpdates[answer.m_hFile] = {temporary, path};
    Service("UGCDownloadToLocation",
            [&]
            {
                service->RemoteStorageUpdateDownloadResult.Set(
                    WS::RemoteStorage::UGCDownloadToLocation(answer.m_hFile, temporary, 1));
            });
}

// Ends an update started by OnGetUGCUpdateRequest. An answer whose handle has no pending entry is
// ignored; otherwise the old level is replaced, or it stays and the temporary file is removed.
void SteamMgr::OnUpdateDownloaded(const WS::RemoteStorageDownloadUGCResult_t& answer, bool ioFailure)
{
    SteamMgrService* service = GetSteamMgrService();
    if (service == nullptr)
    {
        return;
    }
    auto pending = service->pendingUpdates.find(answer.m_hFile);
    if (pending == service->pendingUpdates.end())
    {
        return;
    }
    // This copies both paths out of the map entry, which has to happen before the erase makes the
    // iterator invalid.
    const auto [temporary, path] = pending->second;
    service->pendingUpdates.erase(pending);
    std::error_code error;
    if (answer.m_eResult != WS::Result::OK || ioFailure || !FileExists(temporary))
    {
        std::filesystem::remove(temporary, error);
        Log("SteamMgr: the new version did not download; the old level stays");
        return;
    }
    // Renaming replaces the existing level, so the old file need not be deleted first and a failed
    // rename can fall back on it.
    std::filesystem::rename(temporary, path, error);
    if (error)
    {
        std::filesystem::remove(temporary, error);
        Log("SteamMgr: the new version could not replace the old level");
        return;
    }
    IncorporateSteamWorkshopLevels();
}

void SteamMgr::OnGetPublishedFileTime(const WS::RemoteStorageGetPublishedFileDetailsResult_t& answer, bool)
{
    Log("SteamMgr: " + answer.m_pchFileName.substr(0, 260) + " updated at " + std::to_string(answer.m_rtimeUpdated));
}

// Looks for the file once a second and merges when it appears. With a limit of 60 it looks 61
// times, at 0 up to 60 seconds waited, before giving up.
Managed::Coroutine SteamMgr::IncorporateWhenFileExists(Managed::String* filePath)
{
    const std::string path = Utf8(filePath);
    for (float waited = 0.0f; waited <= kIncorporateGiveUpSeconds; waited += 1.0f)
    {
        if (FileExists(path))
        {
            IncorporateSteamWorkshopLevels();
            co_return;
        }
        co_yield VorlaEngine::WaitForSeconds::New(1.0f);
    }
    Log("SteamMgr: " + path + " never arrived; not incorporated");
}

void SteamMgr::IncorporateSteamWorkshopLevels()
{
    if (get_IsRunning())
    {
        Instance->Run(Instance->incorporateSteamWorkshopLevels());
    }
}

// Rebuilds the custom-level list from the workshop files on disk and the local entries already in
// the menu. It has no yield, so the rebuild happens in one step and no frame shows a half-filled
// list.
Managed::Coroutine SteamMgr::incorporateSteamWorkshopLevels()
{
    Log("SteamMgr: merging the workshop levels");
    const std::string custom = CustomFolder();
    const std::filesystem::path listing = custom + WorkshopNames::kWorkshopListingFolder;
    std::vector<std::filesystem::path> files;
    std::error_code error;
    if (!custom.empty() && std::filesystem::is_directory(listing, error))
    {
        for (const auto& entry : std::filesystem::directory_iterator(listing, error))
        {
            if (entry.is_regular_file(error) && entry.path().extension() == WorkshopNames::kLevelSearchPattern)
            {
                files.push_back(entry.path());
            }
        }
    }
    MKMainMenu* menuScreen = MKMain::MKMainMenu;
    MenuSystem* menu = menuScreen != nullptr ? menuScreen->menuCustomLevels : nullptr;
    // With no level files or no menu to fill, the list is left just as it is.
    if (files.empty() || menu == nullptr || menu->MenuEntryList == nullptr)
    {
        co_return;
    }
    // Directory iteration has no set order; sorting makes the result the same from run to run.
    std::sort(files.begin(), files.end());
    std::vector<CustomLevelInfo*> infos;
    for (const std::filesystem::path& file : files)
    {
        Log("SteamMgr: workshop level " + file.string());
        infos.push_back(CustomLevelInfo::New(Managed::NewString(file.stem().string()), true));
    }
    Log("SteamMgr: " + std::to_string(infos.size()) + " workshop levels");
    for (int32_t i = 0; i < menu->MenuEntryList->Count(); ++i)
    {
        const MenuEntry& entry = (*menu->MenuEntryList)[i];
        // Entries marked as workshop items are skipped because they were just read from disk;
        // carrying them over would double them with each merge.
        if (!entry.WorkshopItem)
        {
            infos.push_back(CustomLevelInfo::New(entry.Text, false));
        }
    }
    // The sort is stable and the workshop levels were added first, so of two levels with the very
    // same name the workshop one comes first.
    std::stable_sort(infos.begin(), infos.end(), LessByName);
    // Emptied once the local entries have been collected, as their texts are read from this same
    // list.
    menu->MenuEntryList->Clear();
    for (CustomLevelInfo* info : infos)
    {
        MenuEntry entry(info->LevelName);
        // The next merge tells workshop entries from local ones by this mark.
        entry.WorkshopItem = info->IsWorkshopSubscribed;
        menu->MenuEntryList->Add(entry);
    }
    // The font has to be chosen before the text height is measured from it.
    menu->set_SpriteFont(MKMain::IsOnPC ? MKMain::Font30b : MKMain::Font36b);
    menu->OffsetX = MKMain::TITLESAFEAREA.x() + 64.0f;
    SpriteFont* font = menu->get_SpriteFont();
    menu->TextHeight =
        font != nullptr ? font->Measurestring(Managed::NewString(WorkshopNames::kMenuSampleText)).y : 0.0f;
    menu->TextSpacing = 0.0f;
    menu->FitToVerticalArea(MKMain::TITLESAFEAREA.y() + 128.0f, MKMain::TITLESAFEAREA.yMax() - 96.0f, true);
    menu->ContainsUnlockables = false;
    menu->CheckBoundaries();
    menu->UpdateEntryPositions();
    // The new list may be shorter: with 8 entries the valid positions are 0 to 7, so a selection
    // of 8 or more is reset.
    if (menu->get_CurrentSelection() >= menu->MenuEntryList->Count())
    {
        menu->ResetPosition();
    }
    menuScreen->IconButtonDelete = reinterpret_cast<Managed::ArrayOf<ExitButton*>*>(
        Managed::NewArray(Managed::ClassOf<ExitButton>(), std::max(menu->MaxDisplayEntries, 0)));
    Log("SteamMgr: the custom-level list holds " + std::to_string(menu->MenuEntryList->Count()) + " levels");
}

// Unsubscribes the item behind a level and deletes its local file. Without the running service it
// returns early and the file stays on disk.
void SteamMgr::DeleteSubscribedFile(Managed::String* levelName)
{
    const std::string name = Utf8(levelName);
    Log("SteamMgr: unsubscribing \"" + name + "\"");
    if (!get_IsRunning())
    {
        return;
    }
    const std::string lower = Lower(name);
    bool found = false;
    Instance->subscribedFileNames->ForEach(
        [&](uint64_t id, Managed::String* remote)
        {
            // The comparison ignores case and the prefix. The flag limits the request to the first
            // match while ForEach goes through the rest.
            if (!found && Lower(WithoutPrefix(Utf8(remote))) == lower)
            {
                found = true;
                Service("UnsubscribePublishedFile", [&] { WS::RemoteStorage::UnsubscribePublishedFile(id); });
            }
        });
    std::string path;
    // The file is removed whether or not a subscription matched, and before the list of custom
    // levels is updated, so that the update finds it gone.
    if (WorkshopLevelPath(name, WorkshopNames::kLevelExtension, path) && FileExists(path))
    {
        std::error_code error;
        std::filesystem::remove(path, error);
    }
    MKMain::UpdateCustomLevels();
}
} // namespace Game
