// Level sharing and publishing, and the upkeep of published levels: deletion, update and the
// once-per-run clean-up.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/IconButton.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Game/SpriteBatch/Shell/SteamMgrService.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/WorkshopService/WorkshopService.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace Game
{
namespace
{
using namespace WorkshopFiles;
namespace WS = VorlaWorkshop;

// Yielded in writeLevelToCloud before each local file is read, and by showQuota when it has no
// figures, so the coroutine resumes at the end of the frame rather than at the next update.
Managed::Object* EndOfFrame()
{
    return Managed::NewObject(Managed::ClassOf<VorlaEngine::WaitForEndOfFrame>());
}

// Compares by text because two managed strings with the same characters can be different objects.
// The comparison is case-sensitive, and a null list counts as empty.
bool Holds(Managed::List<Managed::String*>* list, const std::string& text)
{
    for (int32_t i = 0; list != nullptr && i < list->Count(); ++i)
    {
        if (Utf8((*list)[i]) == text)
        {
            return true;
        }
    }
    return false;
}

// Takes out the first match and stops there, since RemoveAt shifts the later entries under the
// loop index. A text that is not in the list leaves it unchanged.
void RemoveText(Managed::List<Managed::String*>* list, const std::string& text)
{
    for (int32_t i = 0; list != nullptr && i < list->Count(); ++i)
    {
        if (Utf8((*list)[i]) == text)
        {
            list->RemoveAt(i);
            return;
        }
    }
}

// The turn test of the share and deletion queues: a coroutine appends its name and yields each
// frame until that name is at index 0. A null or empty list gives false, so the caller goes on
// waiting.
bool HeadIs(Managed::List<Managed::String*>* list, const std::string& text)
{
    return list != nullptr && list->Count() > 0 && Utf8((*list)[0]) == text;
}

// Both the audio manager and the clip may be null here; the alert is then silently dropped.
void PlayAlert(AudioManager::Clip* clip)
{
    if (MKMain::Audio != nullptr && clip != nullptr)
    {
        MKMain::Audio->PlaySound(clip);
    }
}

std::string Remote(const std::string& levelName)
{
    return WorkshopNames::kRemoteLevelPrefix + levelName;
}

// The prefix may stand anywhere in the name, not just at its start. A name that also contains the
// preview suffix is a level's picture and is rejected: prefix + "castle" passes, the same name
// followed by kPreviewSuffix does not.
bool IsLevelFileName(const std::string& name)
{
    return name.find(WorkshopNames::kRemoteLevelPrefix) != std::string::npos &&
           name.find(WorkshopNames::kPreviewSuffix) == std::string::npos;
}

// The tests a published-file search applies to each item's details.
enum class SearchKind : int32_t
{
    // The level file named exactly; the first match ends the search.
    LevelFile,
    // The remote name of a level in lower case; the first match ends the search.
    LowerCaseName,
    // Every level file; the search runs to the end.
    AllLevelFiles,
};

// Runs one or more service calls and turns an InvalidOperation into a log line and false; other
// exceptions pass through. A throw skips the rest of the lambda, so the variables it captures keep
// the values they had. The callers here ignore the returned bool and rely on that: they preset a
// captured variable to false or to an invalid handle and test it afterwards.
template <class Call>
bool Service(const char* what, Call call)
{
    try
    {
        call();
        return true;
    }
    catch (const WS::InvalidOperation& error)
    {
        Log(std::string("SteamMgr: ") + what + " refused: " + error.what());
        return false;
    }
}

// Enumerates the player's published files and asks for each one's details in turn, adding the
// matches to `found`. One search runs at a time: it holds the two stored answers to itself.
Managed::Coroutine SearchPublishedFiles(SearchKind kind, Managed::String* target, Managed::List<PublishedLevel*>* found)
{
    // Waits for a running search to finish. No yield lies between the last pass of this test and
    // the line that sets searchRunning, so two waiting searches cannot both get in.
    while (GetSteamMgrService() != nullptr && GetSteamMgrService()->searchRunning)
    {
        co_yield nullptr;
    }
    SteamMgrService* service = GetSteamMgrService();
    if (service == nullptr)
    {
        co_return;
    }
    service->searchRunning = true;
    // Cleared before the request, because a filled optional is the sign that the answer has
    // arrived; a leftover one would end the wait below with old data.
    service->StoredEnumerationOfPublishedFiles.reset();
    Service("EnumerateUserPublishedFiles",
            [&] { service->Storage_EnumeratePublishedFiles.Set(WS::RemoteStorage::EnumerateUserPublishedFiles(0)); });
    // The service pointer is fetched again after every yield, since UnbindSteamMgrService may drop
    // the object while this coroutine is suspended. OnStorage_EnumeratePublishedFiles fills the
    // optional that ends the wait.
    while ((service = GetSteamMgrService()) != nullptr && !service->StoredEnumerationOfPublishedFiles)
    {
        co_yield nullptr;
    }
    // There is no flag to give back here: searchRunning was a field of the object that has been
    // dropped.
    if (service == nullptr)
    {
        co_return;
    }
    // Taken as a copy because it is read across the yields of the loop below, during which the
    // stored answer could go away with the service.
    const WS::RemoteStorageEnumerateUserPublishedFilesResult_t enumeration =
        *service->StoredEnumerationOfPublishedFiles;
    // The reported count is not used as it stands. A negative one becomes 0 before the cast, where
    // -1 would otherwise turn into a huge size_t, and the result is then capped by the length of
    // the id list and by kMaxResultsPerAnswer. A reported 7 with 5 ids gives at most 5 rounds.
    const size_t count = std::min(size_t(std::max(enumeration.m_nResultsReturned, 0)),
                                  std::min(enumeration.m_rgPublishedFileId.size(), size_t(WS::kMaxResultsPerAnswer)));
    const std::string wanted = Utf8(target);
    for (size_t i = 0; i < count; ++i)
    {
        // Each round asks for one item and waits for its answer, so the single stored slot holds
        // the details of item i when they are read. The slot has to be emptied first, or the
        // previous item's details would be taken for this one's.
        service->StoredPublishedFileDetails.reset();
        Service("GetPublishedFileDetails",
                [&]
                {
                    service->Storage_GetPublishedFileDetails.Set(
                        WS::RemoteStorage::GetPublishedFileDetails(enumeration.m_rgPublishedFileId[i], 0));
                });
        while ((service = GetSteamMgrService()) != nullptr && !service->StoredPublishedFileDetails)
        {
            co_yield nullptr;
        }
        if (service == nullptr)
        {
            co_return;
        }
        // A reference is enough here, unlike the enumeration above: nothing yields between this
        // line and the next reset of the slot, so both `details` and `name` stay valid while they
        // are used.
        const WS::RemoteStorageGetPublishedFileDetailsResult_t& details = *service->StoredPublishedFileDetails;
        const std::string& name = details.m_pchFileName;
        bool match = false;
        switch (kind)
        {
            // Wants the exact remote name, letter case included, and also refuses pictures;
            // deleteLevelFromCloud uses it.
            case SearchKind::LevelFile:
                match = IsLevelFileName(name) && name == wanted;
                break;
            // Compares with the target as given, so the caller must lower the name itself, as
            // createPublishedLevelUpdate does.
            case SearchKind::LowerCaseName:
                match = name == wanted;
                break;
            // The target plays no part in this kind, which is why the clean-up passes null for it.
            case SearchKind::AllLevelFiles:
                match = IsLevelFileName(name);
                break;
        }
        if (match)
        {
            found->Add(PublishedLevel::New(Managed::NewString(name), details.m_nPublishedFileId));
            // The two kinds that look for one level leave the loop at the first match, so `found`
            // gains at most one entry; AllLevelFiles goes through the whole enumeration.
            if (kind != SearchKind::AllLevelFiles)
            {
                break;
            }
        }
    }
    // Both answers are emptied before the flag falls, and this point is reached after a match as
    // well as after a full run. Clearing searchRunning is what lets the next waiting search begin.
    service->StoredEnumerationOfPublishedFiles.reset();
    service->StoredPublishedFileDetails.reset();
    service->searchRunning = false;
}

// Runs a search to its end inside the calling coroutine: the search only waits by frames.
Managed::Object* StartSearch(SearchKind kind, Managed::String* target, Managed::List<PublishedLevel*>* found)
{
    // The caller steps the returned object with EnumeratorMoveNext and yields null itself once per
    // step. Whatever the search yields is not looked at, so a timed wait added inside it would
    // last a single frame.
    return SearchPublishedFiles(kind, target, found).ToObject();
}
} // namespace

// Entry point for a first publication: the `true` selects the branch that shares the file, waits
// for the answer and then publishes an item. A null level or a manager that does not exist makes
// it do nothing.
void SteamMgr::WriteLevelToCloud(Managed::String* level, Managed::String* levelName, IconButton* button)
{
    if (level == nullptr || Instance == nullptr)
    {
        return;
    }
    Instance->Run(Instance->writeLevelToCloud(level, levelName, true, button));
}

// Writes picture and level to the remote storage, then either publishes a new item or shares the
// files of an existing one. Writes are handled one at a time through listLevelsToShare. The
// freezing of the button, the queue entry and IsWritingFilesToCloud are all undone at the end, so
// an early return added in between would have to undo them too.
Managed::Coroutine SteamMgr::writeLevelToCloud(Managed::String* fullLevelPath, Managed::String* levelName,
                                               bool newPublishing, IconButton* button)
{
    // Frozen before the wait for a turn, so the button stays locked while the level is still
    // queued. The update path passes null.
    if (button != nullptr)
    {
        button->IsFrozen = true;
    }
    const std::string name = Utf8(levelName);
    listLevelsToShare->Add(levelName);
    while (!HeadIs(listLevelsToShare, name))
    {
        co_yield nullptr;
    }
    // Raised once this write has its turn; createPublishedLevelUpdate watches the flag to learn
    // when the writing is over.
    IsWritingFilesToCloud = true;
    Log("SteamMgr: writing " + Utf8(fullLevelPath));

    const std::string screenshot = CustomFolder() + WorkshopNames::kCustomLevelSeparator + name;
    std::string screenshotFormat;
    // The first picture format wins when files of both exist. With neither, the format stays
    // empty, the picture step is skipped and the level goes up without one.
    if (FileExists(screenshot + WorkshopNames::kPreviewSuffix))
    {
        screenshotFormat = WorkshopNames::kPreviewSuffix;
    }
    else if (FileExists(screenshot + WorkshopNames::kSecondPreviewSuffix))
    {
        screenshotFormat = WorkshopNames::kSecondPreviewSuffix;
    }
    else
    {
        Log("SteamMgr: " + name + " has no picture");
    }
    bool pictureWritten = false;
    // The picture goes up under the lowered remote name with its suffix, while the level below is
    // written under Remote(name) in the letter case it was given.
    const std::string previewName = Lower(Remote(name)) + screenshotFormat;
    if (!screenshotFormat.empty())
    {
        std::string screenshotBytes;
        co_yield EndOfFrame();
        // An empty picture file is treated like one that could not be read: nothing is written and
        // pictureWritten stays false, which later keeps the preview out of the publication.
        if (!ReadFile(screenshot + screenshotFormat, screenshotBytes) || screenshotBytes.empty())
        {
            Log("SteamMgr: the picture of " + name + " did not read");
        }
        else
        {
            Log("SteamMgr: picture of " + std::to_string(screenshotBytes.size()) + " bytes");
            Service("FileWrite",
                    [&]
                    {
                        pictureWritten = WS::RemoteStorage::FileWrite(previewName, screenshotBytes.data(),
                                                                      int32_t(screenshotBytes.size()));
                    });
            Log(std::string("SteamMgr: picture ") + previewName + (pictureWritten ? " written" : " not written"));
        }
    }

    co_yield EndOfFrame();
    std::string levelBytes;
    const bool levelRead = ReadFile(Utf8(fullLevelPath), levelBytes);
    if (!levelRead)
    {
        // The remote copy keeps what it had rather than an empty body.
        Log("SteamMgr: the level file " + Utf8(fullLevelPath) + " did not read; the remote copy is left as it was");
    }
    else
    {
        bool written = false;
        Service("FileWrite",
                [&] {
                    written = WS::RemoteStorage::FileWrite(Remote(name), levelBytes.data(), int32_t(levelBytes.size()));
                });
        Log("SteamMgr: " + Remote(name) + (written ? " written, " : " not written, ") +
            std::to_string(levelBytes.size()) + " bytes");
    }
    // Diagnostic only: the cloud settings are logged and do not change what happens next.
    Service("IsCloudEnabled",
            [&]
            {
                Log(std::string("SteamMgr: cloud for the account ") +
                    (WS::RemoteStorage::IsCloudEnabledForAccount() ? "on" : "off") + ", for the game " +
                    (WS::RemoteStorage::IsCloudEnabledForApp() ? "on" : "off"));
            });
    // Started as a coroutine of its own and not waited for; it only reports.
    Run(showQuota());

    SteamMgrService* service = GetSteamMgrService();
    // Update of an existing item. Nothing here waits for the share to be answered:
    // OnFileSharedForUpdate just logs it, and createPublishedLevelUpdate pauses five seconds after
    // the writing before it names the files.
    if (!newPublishing && service != nullptr)
    {
        Log("SteamMgr: sharing the update of " + name);
        Service("FileShare",
                [&]
                {
                    service->RemoteStorageFileShareForUpdateResult.Set(
                        WS::RemoteStorage::FileShare(Lower(Remote(name)) + WorkshopNames::kPreviewSuffix));
                    service->RemoteStorageFileShareForUpdateResult.Set(
                        WS::RemoteStorage::FileShare(Lower(Remote(name))));
                });
    }
    else if (service != nullptr)
    {
        WS::CallHandle call = WS::kInvalidCallHandle;
        // Cleared before the call so that a refused share cannot inherit the acceptance of an
        // earlier publication.
        service->lastShareOK = false;
        Service("FileShare", [&] { call = WS::RemoteStorage::FileShare(Remote(name)); });
        service->RemoteStorageFileShareResult.Set(call);
        Log("SteamMgr: share call " + std::to_string(call));
        // Ends when OnFileShared has run, for an accepted and a refused share alike. It is not
        // entered when the call itself was refused, as no answer would come for an invalid handle,
        // and it gives up when the service goes away.
        while (!bFileSuccessfullyShared && call != WS::kInvalidCallHandle && GetSteamMgrService() != nullptr)
        {
            co_yield nullptr;
        }
        // Fetched again because the service may have been dropped during the wait.
        service = GetSteamMgrService();
        if (service != nullptr && service->lastShareOK)
        {
            // The picture is named only if this run really wrote it, so the item does not refer to
            // a remote file that may not exist.
            const std::string preview = pictureWritten ? previewName : std::string();
            WS::CallHandle call2 = WS::kInvalidCallHandle;
            const std::vector<std::string> tempTagList = {WorkshopNames::kWorkshopTag};
            Service("PublishWorkshopFile",
                    [&]
                    {
                        call2 = WS::RemoteStorage::PublishWorkshopFile(
                            Remote(name), preview, WorkshopNames::kApplicationId, name, WorkshopNames::kItemDescription,
                            WS::Visibility::Public, tempTagList, 0);
                    });
            service->RemoteStorageFilePublishResult.Set(call2);
            Log("SteamMgr: publishing " + name + " (call " + std::to_string(call2) + ")");
        }
        else
        {
            // Publishing an item whose file was never shared would leave an item without content.
            Log("SteamMgr: the share of " + name + " was refused; nothing is published");
        }
    }

    Token::Delete(Managed::NewString(Lower(Remote(name))), false);
    // Must be lowered for the next publication. If it stayed set, that one would skip its wait,
    // find lastShareOK still false and publish nothing.
    bFileSuccessfullyShared = false;
    IsWritingFilesToCloud = false;
    // Removing the head gives the turn to the next level waiting in HeadIs.
    if (listLevelsToShare->Count() > 0)
    {
        listLevelsToShare->RemoveAt(0);
    }
    if (button != nullptr)
    {
        button->IsFrozen = false;
    }
}

// Answers the share of a new publication. It plays the matching alert, records the outcome in
// lastShareOK and releases the waiting writeLevelToCloud.
void SteamMgr::OnFileShared(const WS::RemoteStorageFileShareResult_t& answer, bool)
{
    Log("SteamMgr: share answered " + std::to_string(int32_t(answer.m_eResult)));
    const bool ok = answer.m_eResult == WS::Result::OK;
    if (SteamMgrService* service = GetSteamMgrService())
    {
        service->lastShareOK = ok;
    }
    if (ok)
    {
        PlayAlert(AudioManager::sndAlertUp);
        MKMain::UpdateCustomLevels();
    }
    else
    {
        PlayAlert(AudioManager::sndAlertBad);
    }
    // Set for a refusal as well: despite its name the flag means that the share was answered.
    // Setting it only on success would leave writeLevelToCloud waiting after a refusal, with the
    // queue behind it blocked.
    bFileSuccessfullyShared = true;
}

// Nothing waits on this answer. The file name is cut to 260 characters for the log, as in the
// other handlers.
void SteamMgr::OnFileSharedForUpdate(const WS::RemoteStorageFileShareResult_t& answer, bool)
{
    Log("SteamMgr: update share of " + answer.m_rgchFilename.substr(0, 260) + " answered " +
        std::to_string(int32_t(answer.m_eResult)));
}

void SteamMgr::OnFilePublished(const WS::RemoteStoragePublishFileResult_t& answer, bool)
{
    Log("SteamMgr: publication answered " + std::to_string(int32_t(answer.m_eResult)) + ", item " +
        std::to_string(answer.m_nPublishedFileId));
}

Managed::Coroutine SteamMgr::showQuota()
{
    Log("SteamMgr: quota");
    // The value -999 marks figures that were not filled in: if GetQuota is refused, both keep it
    // and the test below ends the report.
    int32_t total = -999;
    int32_t available = -999;
    Service("GetQuota", [&] { WS::RemoteStorage::GetQuota(total, available); });
    if (total == -999)
    {
        // The quota is not asked again; a service that never answers ends the report.
        co_yield EndOfFrame();
        co_return;
    }
    std::string line = "SteamMgr: quota " + std::to_string(total) + ", available " + std::to_string(available);
    Service("GetFileCount",
            [&]
            {
                const int32_t count = WS::RemoteStorage::GetFileCount();
                line += ", " + std::to_string(count) + " files";
                // Each file adds its name to one long line, so the log gets a single entry however
                // many files there are.
                for (int32_t i = 0; i < count; ++i)
                {
                    int32_t size = 0;
                    line += " | " + WS::RemoteStorage::GetFileNameAndSize(i, size);
                }
            });
    Log(line);
}

// Lists the remote level names with the prefix removed, leaving out pictures in both formats. When
// the service is not running the array has length 0.
Managed::ArrayOf<Managed::String*>* SteamMgr::GetSharedLevels()
{
    // Names are gathered natively first, because the managed array needs its length when it is
    // made.
    std::vector<std::string> names;
    if (get_IsRunning())
    {
        Service("GetFileCount",
                [&]
                {
                    const int32_t count = WS::RemoteStorage::GetFileCount();
                    for (int32_t i = 0; i < count; ++i)
                    {
                        int32_t size = 0;
                        const std::string name = WS::RemoteStorage::GetFileNameAndSize(i, size);
                        // Pictures are not levels.
                        if (name.find(WorkshopNames::kRemoteLevelPrefix) != std::string::npos &&
                            !name.ends_with(WorkshopNames::kPreviewSuffix) &&
                            !name.ends_with(WorkshopNames::kSecondPreviewSuffix))
                        {
                            names.push_back(WithoutPrefix(name));
                        }
                    }
                });
    }
    auto* result = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
        Managed::NewArray(Managed::GetCorlib().string, int32_t(names.size())));
    for (size_t i = 0; i < names.size(); ++i)
    {
        (*result)[int32_t(i)] = Managed::NewString(names[i]);
    }
    return result;
}

void SteamMgr::MaxSharedLevelsAlert()
{
    if (Instance != nullptr)
    {
        Instance->Run(Instance->maxSharedLevelsAlert());
    }
}

// Shakes the editor's alert for about one and a half seconds by writing a random offset each
// frame, with a strength that fades in step with the time left.
Managed::Coroutine SteamMgr::maxSharedLevelsAlert()
{
    const float time = 1.5f;
    const float amplitude = 8.0f;
    float left = 1.5f;
    while (left >= 0.0f)
    {
        // A random value of 0, 0.5 or 1 maps to -8, 0 or 8. The offset is then scaled by left /
        // time: with 0.75 of the 1.5 seconds left the range has shrunk to -4 to 4.
        const float x = VorlaEngine::Random::get_value() * 2.0f * amplitude - amplitude;
        const float y = VorlaEngine::Random::get_value() * 2.0f * amplitude - amplitude;
        MKLevelEditor::vecSharedAlert = VorlaEngine::Vector2(x * (left / time), y * (left / time));
        co_yield nullptr;
        left -= VorlaEngine::Time::get_deltaTime();
    }
    // The last random offset would otherwise stay in place and leave the alert drawn off its
    // position.
    MKLevelEditor::vecSharedAlert = VorlaEngine::Vector2(0.0f, 0.0f);
}

void SteamMgr::DeleteLevelFromCloud(Managed::String* levelName)
{
    if (Instance == nullptr || !Instance->SteamIsRunning)
    {
        return;
    }
    // The prefix is added here, so deleteLevelFromCloud works with the full remote name and must
    // not add it again.
    Instance->Run(Instance->deleteLevelFromCloud(Managed::NewString(Remote(Utf8(levelName)))));
}

// Deletes a level in two stages: first its published item, found by a search, and then, after the
// item's deletion is answered, its remote files. Deletions take turns through listLevelsToDelete.
Managed::Coroutine SteamMgr::deleteLevelFromCloud(Managed::String* levelName)
{
    const std::string name = Utf8(levelName);
    // A second request for a level that is already queued or being deleted is dropped.
    if (Holds(listLevelsToDelete, name))
    {
        co_return;
    }
    listLevelsToDelete->Add(levelName);
    while (!HeadIs(listLevelsToDelete, name))
    {
        co_yield nullptr;
    }
    Managed::List<PublishedLevel*>* found = Managed::NewList<PublishedLevel*>();
    Managed::Object* search = StartSearch(SearchKind::LevelFile, levelName, found);
    // Runs the search to its end, one step per frame, so `found` is complete after the loop.
    while (Managed::EnumeratorMoveNext(search))
    {
        co_yield nullptr;
    }
    if (found->Count() > 0)
    {
        publishedFileIDtoWatch = (*found)[0]->ID;
        strLevelNameToWatch = levelName;
    }
    // Lowered before the request, so that the wait below reacts to this deletion's answer and not
    // to an earlier one.
    bReadyToHardDelete = false;
    Log("SteamMgr: deleting item " + std::to_string(publishedFileIDtoWatch) + " of " + name);
    SteamMgrService* service = GetSteamMgrService();
    if (service == nullptr)
    {
        co_return;
    }
    Service("DeletePublishedFile",
            [&]
            {
                service->RemoteStorageDeletePublishedFileDetailsResult.Set(
                    WS::RemoteStorage::DeletePublishedFile(publishedFileIDtoWatch));
            });
    // OnDeletePublishedFile raises the flag whatever the result was, so the remote files are
    // deleted below even if the service did not delete the item.
    while (!bReadyToHardDelete && GetSteamMgrService() != nullptr)
    {
        co_yield nullptr;
    }
    Run(showQuota());
    // Resets the watch state that this method shares with GetPublishedFileID and
    // GetPublishedFileDetailsResult.
    bReadyToReturnFileID = false;
    publishedFileIDtoWatch = 0;
    waitingCalls = nullptr;
    strLevelNameToWatch = Managed::NewString("");
    Log("SteamMgr: item deletion answered at " + std::to_string(VorlaEngine::Time::get_time()));
    co_yield VorlaEngine::WaitForSeconds::New(1.0f);
    Log("SteamMgr: deleting the remote files of " + name + " at " + std::to_string(VorlaEngine::Time::get_time()));
    bool levelDeleted = false;
    bool pictureDeleted = false;
    Service("FileDelete",
            [&]
            {
                // The name already carries the prefix, so it only needs lowering; the picture is
                // the same name with the first preview suffix.
                levelDeleted = WS::RemoteStorage::FileDelete(Lower(name));
                pictureDeleted = WS::RemoteStorage::FileDelete(Lower(name) + WorkshopNames::kPreviewSuffix);
            });
    Log(std::string("SteamMgr: level file ") + (levelDeleted ? "deleted" : "not deleted") + ", picture " +
        (pictureDeleted ? "deleted" : "not deleted"));
    bReadyToHardDelete = false;
    // Lets the next queued deletion start.
    if (listLevelsToDelete->Count() > 0)
    {
        listLevelsToDelete->RemoveAt(0);
    }
    // The level file alone decides between the two alerts; a picture that was not deleted shows up
    // only in the log.
    if (levelDeleted)
    {
        PlayAlert(AudioManager::sndAlertDown);
        MKMain::UpdateCustomLevels();
    }
    else
    {
        PlayAlert(AudioManager::sndAlertBad);
    }
    Token::Delete(Managed::NewString(Lower(name)), true);
    Run(showQuota());
}

// Removes a level's remote files at once, without queue, item lookup or alert. It expects the name
// with its prefix, and it tries both picture formats because it does not know which one the level
// had.
void SteamMgr::HardDelete(Managed::String* levelName)
{
    const std::string name = Lower(Utf8(levelName));
    Log("SteamMgr: hard delete of " + name + " at " + std::to_string(VorlaEngine::Time::get_time()));
    Service("FileDelete",
            [&]
            {
                const bool level = WS::RemoteStorage::FileDelete(name);
                const bool picture = WS::RemoteStorage::FileDelete(name + WorkshopNames::kPreviewSuffix);
                WS::RemoteStorage::FileDelete(name + WorkshopNames::kSecondPreviewSuffix);
                Log(std::string("SteamMgr: ") + (level ? "deleted " : "not deleted ") + name + ", picture " +
                    (picture ? "deleted" : "not deleted"));
            });
    bReadyToHardDelete = false;
}

void SteamMgr::CreatePublishedLevelUpdate(Managed::String* levelName)
{
    if (get_IsRunning())
    {
        Instance->Run(Instance->createPublishedLevelUpdate(levelName));
    }
}

// Sends an edited level to its published item. It waits until the editor is back in its startup
// state, checks that the level is marked as shared, finds the item, rewrites the remote files and
// then commits an update that points at them.
Managed::Coroutine SteamMgr::createPublishedLevelUpdate(Managed::String* levelName)
{
    const std::string name = Utf8(levelName);
    co_yield VorlaEngine::WaitForSeconds::New(1.0f);
    while (MKLevelEditor::get_LevelEditorStatus() != LevelEditorStatus::Startup || Transition::IsTransitioning)
    {
        co_yield nullptr;
    }
    co_yield VorlaEngine::WaitForSeconds::New(2.0f);
    Log("SteamMgr: updating the published " + name);
    // The list is a guard and not a queue: a second update of the same level gives up instead of
    // waiting. No yield lies between this test and the Add below, so two updates of one level
    // cannot both pass.
    if (Holds(publishedLevelsToUpdate, name))
    {
        co_return;
    }
    bool shared = false;
    MenuSystem* menu = MKLevelEditor::menuLevelEditor;
    // Menu entries and share buttons run in parallel by index. A level counts as shared when its
    // entry's text equals the name and the button at the same index is down; an entry without a
    // button counts as not shared. With no menu the update ends here.
    for (int32_t i = 0;
         menu != nullptr && menu->MenuEntryList != nullptr && i < menu->MenuEntryList->Count() && !shared; ++i)
    {
        IconButton* share = MKLevelEditor::IconButtonShare != nullptr && i < MKLevelEditor::IconButtonShare->Length()
                                ? (*MKLevelEditor::IconButtonShare)[i]
                                : nullptr;
        shared = Utf8((*menu->MenuEntryList)[i].Text) == name && share != nullptr && share->IsDown;
    }
    if (!shared)
    {
        Log("SteamMgr: " + name + " is not shared in the editor; no update");
        co_return;
    }
    publishedLevelsToUpdate->Add(levelName);
    Log("SteamMgr: " + name + " is being updated");
    const std::string local =
        CustomFolder() + WorkshopNames::kCustomLevelSeparator + name + WorkshopNames::kLevelExtension;
    if (!FileExists(local))
    {
        // The name has to come out on this path too, or later updates of the level would be
        // refused by the guard above.
        RemoveText(publishedLevelsToUpdate, name);
        co_return;
    }
    Managed::List<PublishedLevel*>* found = Managed::NewList<PublishedLevel*>();
    // The search compares without changing case, so "Castle" is looked for as the lowered prefix +
    // "castle".
    Managed::Object* search = StartSearch(SearchKind::LowerCaseName, Managed::NewString(Lower(Remote(name))), found);
    while (Managed::EnumeratorMoveNext(search))
    {
        co_yield nullptr;
    }
    const WS::PublishedFileId id = found->Count() > 0 ? (*found)[0]->ID : 0;
    WS::UpdateHandle update = WS::kInvalidUpdateHandle;
    Service("CreatePublishedFileUpdateRequest",
            [&] { update = WS::RemoteStorage::CreatePublishedFileUpdateRequest(id); });
    Log("SteamMgr: update " + std::to_string(update) + " of item " + std::to_string(id));
    // Passes false for an update instead of a new publication, and no button, as none is waiting
    // on it.
    Run(writeLevelToCloud(Managed::NewString(local), levelName, false, nullptr));
    while (IsWritingFilesToCloud)
    {
        co_yield nullptr;
    }
    co_yield VorlaEngine::WaitForSeconds::New(5.0f);
    Service("UpdatePublishedFile",
            [&]
            {
                // Names the remote files for the update under their lowered names; the same handle
                // is then handed to the commit, which sends the request.
                const bool file = WS::RemoteStorage::UpdatePublishedFileFile(update, Lower(Remote(name)));
                const bool preview = WS::RemoteStorage::UpdatePublishedFilePreviewFile(
                    update, Lower(Remote(name)) + WorkshopNames::kPreviewSuffix);
                Log(std::string("SteamMgr: update file ") + (file ? "set" : "not set") + ", preview " +
                    (preview ? "set" : "not set"));
                WS::Client::SetWarningMessageHook(&SteamMgr::SteamAPIDebugTextHook);
            });
    co_yield VorlaEngine::WaitForSeconds::New(2.0f);
    SteamMgrService* service = GetSteamMgrService();
    if (service != nullptr)
    {
        Service("CommitPublishedFileUpdate",
                [&] {
                    service->RemoteStorageUpdatePublishedFileResult.Set(
                        WS::RemoteStorage::CommitPublishedFileUpdate(update));
                });
    }
    // Released once the commit has been sent, not when it is answered; OnUpdatePublishedFile only
    // logs the result.
    RemoveText(publishedLevelsToUpdate, name);
}

void SteamMgr::CleanupDeletedWorkshopItems()
{
    // Set before the instance is checked, so the clean-up counts as done even when there was no
    // manager to run it.
    bCleanedUpDeletedWorkshopItems = true;
    if (Instance != nullptr)
    {
        Instance->Run(Instance->cleanupDeletedWorkshopItems());
    }
}

// Brings remote files and published items into line in both directions. With files A and B and
// published items B and C, the item of C is deleted because it has no file, the files of A are
// deleted because it has no item, and B stays.
Managed::Coroutine SteamMgr::cleanupDeletedWorkshopItems()
{
    // Holds the clean-up back until the game has left its setup state.
    while (MKMain::get_GameState() == GameState::Setup)
    {
        co_yield nullptr;
    }
    co_yield VorlaEngine::WaitForSeconds::New(3.0f);
    Log("SteamMgr: cleaning up the workshop items");
    std::vector<std::string> remoteLevels;
    Service("GetFileCount",
            [&]
            {
                const int32_t count = WS::RemoteStorage::GetFileCount();
                for (int32_t i = 0; i < count; ++i)
                {
                    int32_t size = 0;
                    const std::string name = WS::RemoteStorage::GetFileNameAndSize(i, size);
                    if (IsLevelFileName(name))
                    {
                        remoteLevels.push_back(name);
                    }
                }
            });
    Log("SteamMgr: " + std::to_string(remoteLevels.size()) + " remote level files");
    Managed::List<PublishedLevel*>* published = Managed::NewList<PublishedLevel*>();
    Managed::Object* search = StartSearch(SearchKind::AllLevelFiles, nullptr, published);
    while (Managed::EnumeratorMoveNext(search))
    {
        co_yield nullptr;
    }
    Log("SteamMgr: " + std::to_string(published->Count()) + " published levels");
    std::set<std::string> publishedNames;
    for (int32_t i = 0; i < published->Count(); ++i)
    {
        PublishedLevel* level = (*published)[i];
        publishedNames.insert(Utf8(level->LevelName));
        // Names are compared exactly, letter case included, both here and in the publishedNames
        // lookup below.
        if (std::find(remoteLevels.begin(), remoteLevels.end(), Utf8(level->LevelName)) == remoteLevels.end())
        {
            Log("SteamMgr: " + Utf8(level->LevelName) + " has no remote file; its item is deleted");
            // The returned call is not bound to a handler, so the answer to this deletion is
            // neither awaited nor logged.
            Service("DeletePublishedFile", [&] { WS::RemoteStorage::DeletePublishedFile(level->ID); });
            MKMain::UpdateCustomLevels();
        }
    }
    for (const std::string& name : remoteLevels)
    {
        if (publishedNames.count(name) == 0)
        {
            HardDelete(Managed::NewString(name));
            MKMain::UpdateCustomLevels();
        }
    }
}

// Looks up the item id of a level through callbacks. The result is not returned:
// GetPublishedFileDetailsResult leaves it in publishedFileIDtoWatch and raises
// bReadyToReturnFileID.
Managed::Coroutine SteamMgr::GetPublishedFileID(Managed::String* levelName)
{
    // Null stands for "not answered yet". EnumeratePublishedFiles replaces it with an array, of
    // length 0 when nothing is published, and that ends the wait below.
    allPublishedFileIDs = nullptr;
    SteamMgrService* service = GetSteamMgrService();
    if (service == nullptr)
    {
        co_return;
    }
    Service("EnumerateUserPublishedFiles",
            [&] {
                service->RemoteStorageEnumeratePublishedFilesResult.Set(
                    WS::RemoteStorage::EnumerateUserPublishedFiles(0));
            });
    while (allPublishedFileIDs == nullptr && GetSteamMgrService() != nullptr)
    {
        co_yield nullptr;
    }
    service = GetSteamMgrService();
    if (service == nullptr)
    {
        co_return;
    }
    // Must be set before the details are requested, since the handler compares each answer's file
    // name with it.
    strLevelNameToWatch = levelName;
    waitingCalls = reinterpret_cast<Managed::ArrayOf<uint64_t>*>(
        Managed::NewArray(Managed::GetCorlib().uint64, allPublishedFileIDs->Length()));
    for (int32_t i = 0; i < allPublishedFileIDs->Length(); ++i)
    {
        const WS::PublishedFileId id = (*allPublishedFileIDs)[i];
        Log("SteamMgr: asking for item " + std::to_string(id));
        Service("GetPublishedFileDetails",
                [&] {
                    service->RemoteStorageGetPublishedFilesDetailsResult.Set(
                        WS::RemoteStorage::GetPublishedFileDetails(id, 0));
                });
    }
    co_yield VorlaEngine::WaitForSeconds::New(2.0f);
}

void SteamMgr::OnStorage_EnumeratePublishedFiles(const WS::RemoteStorageEnumerateUserPublishedFilesResult_t& answer,
                                                 bool)
{
    Log("SteamMgr: published files enumerated: " + std::to_string(answer.m_nResultsReturned));
    if (SteamMgrService* service = GetSteamMgrService())
    {
        // Stores a copy, so the search can read the answer in a later frame, after this handler
        // has returned.
        service->StoredEnumerationOfPublishedFiles = answer;
    }
}

void SteamMgr::OnStorage_GetPublishedFileDetails(const WS::RemoteStorageGetPublishedFileDetailsResult_t& answer, bool)
{
    Log("SteamMgr: details of " + answer.m_pchFileName.substr(0, 260) + ", file " + std::to_string(answer.m_hFile) +
        ", " + std::to_string(answer.m_nFileSize) + " bytes, \"" + answer.m_rgchDescription.substr(0, 260) + "\"");
    if (SteamMgrService* service = GetSteamMgrService())
    {
        service->StoredPublishedFileDetails = answer;
    }
}

void SteamMgr::OnDeletePublishedFile(const WS::RemoteStorageDeletePublishedFileResult_t& answer, bool)
{
    Log("SteamMgr: item deletion answered " + std::to_string(int32_t(answer.m_eResult)));
    bReadyToHardDelete = true;
}

void SteamMgr::OnUpdatePublishedFile(const WS::RemoteStorageUpdatePublishedFileResult_t& answer, bool)
{
    Log("SteamMgr: item update answered " + std::to_string(int32_t(answer.m_eResult)));
}

// The handler behind GetPublishedFileID. It clamps the reported count in the same way as
// SearchPublishedFiles, so the managed array has exactly as many entries as there are ids to copy.
void SteamMgr::EnumeratePublishedFiles(const WS::RemoteStorageEnumerateUserPublishedFilesResult_t& answer, bool)
{
    const size_t count = std::min(size_t(std::max(answer.m_nResultsReturned, 0)),
                                  std::min(answer.m_rgPublishedFileId.size(), size_t(WS::kMaxResultsPerAnswer)));
    allPublishedFileIDs =
        reinterpret_cast<Managed::ArrayOf<uint64_t>*>(Managed::NewArray(Managed::GetCorlib().uint64, int32_t(count)));
    std::string list;
    for (size_t i = 0; i < count; ++i)
    {
        (*allPublishedFileIDs)[int32_t(i)] = answer.m_rgPublishedFileId[i];
        list += " " + std::to_string(answer.m_rgPublishedFileId[i]);
    }
    Log("SteamMgr: " + std::to_string(count) + " published files:" + list);
}

// Keeps the id only when the file name equals the watched level name exactly; other answers are
// logged and leave the state alone. The failure flag is logged and not otherwise used.
void SteamMgr::GetPublishedFileDetailsResult(const WS::RemoteStorageGetPublishedFileDetailsResult_t& answer,
                                             bool ioFailure)
{
    Log(std::string("SteamMgr: details (failure ") + (ioFailure ? "yes" : "no") + ") of " +
        answer.m_pchFileName.substr(0, 260) + ", item " + std::to_string(answer.m_nPublishedFileId));
    if (answer.m_pchFileName == Utf8(strLevelNameToWatch))
    {
        publishedFileIDtoWatch = answer.m_nPublishedFileId;
        bReadyToReturnFileID = true;
    }
    else
    {
        Log("SteamMgr: " + answer.m_pchFileName.substr(0, 260) + " is not " + Utf8(strLevelNameToWatch));
    }
}
} // namespace Game
