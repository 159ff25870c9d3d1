/*
 * Connects the game to the workshop service: start-up and shutdown, stats and achievements, the
 * tokens of running level operations and the path checks for workshop level files. Start brings
 * the service up and binds its callbacks, FixedUpdate runs them, and Update does the recurring
 * work. StartGame holds the game's behaviours back until bStatsReceived is set, so each path on
 * which the service fails has to set it too. The static calls test get_IsRunning first and do
 * little or nothing without the service. Managed classes are registered at the end, along with a
 * reset of the shared statics.
 */
#include "Game/SpriteBatch/Shell/SteamMgr.h"

#include "Game/SpriteBatch/Content/AssetStreamer.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/Editor/LoadingWheel.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/SteamMgrService.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Game/SpriteBatch/Simulation/AchievementManager.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Platform/WorkshopService/WorkshopService.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Game
{
// Set by Start and cleared by OnDestroy, so it is null before the manager has started. Callers
// that need an object in any case use get_Instance.
SteamMgr* SteamMgr::Instance = nullptr;
VorlaEngine::GameObject* SteamMgr::Object = nullptr;
uint64_t SteamMgr::GameID = 0;
bool SteamMgr::bCleanedUpDeletedWorkshopItems = false;
bool SteamMgr::WaitingOnSubscriptionCheck = false;
// Releases StartGame. It turns true when the stats request is accepted, not when the stats arrive,
// and also on each path where the service is off or failed.
bool SteamMgr::bStatsReceived = false;
// The level operations in progress. The list is created by the first token and may be null until
// then, which is why the loops over it test for null.
Managed::List<Token*>* Token::Tokens = nullptr;

namespace
{
// The stand-in of get_Instance when no manager is in the scene.
SteamMgr* s_Standalone = nullptr;
VorlaEngine::GameObject* s_StandaloneWheel = nullptr;
// Owns the callback bindings, which hold a plain pointer to the manager. They have to be released
// before that manager goes away.
std::unique_ptr<SteamMgrService> s_Service;

constexpr const char* kWheelName = "Loading Wheel";
// The settings key of the workshop page's address; absent by default.
constexpr const char* kWorkshopPageSetting = "VorlaWorkshop.PageAddress";
constexpr float kProgressNoticeSeconds = 5.0f;

using WorkshopFiles::Log;
using WorkshopFiles::Utf8;

std::string Name(const Managed::String* name)
{
    return Utf8(name);
}

// The service calls of a running manager; a platform without the service raises from each.
template <class Call>
void Guarded(const char* what, Call call)
{
    // Only the service's own refusal is caught and logged; other exceptions pass through. After a
    // refusal the caller's variable keeps the value it had before, so callers set a default first.
    try
    {
        call();
    }
    catch (const VorlaWorkshop::InvalidOperation& error)
    {
        Log(std::string("SteamMgr: ") + what + " refused: " + error.what());
    }
}
} // namespace

namespace WorkshopFiles
{
void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

std::string Utf8(const Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string();
}

// Empty until the shell exists and knows its custom path. Callers have to treat empty as "no
// folder" and not as a path.
std::string CustomFolder()
{
    if (MKMain::Instance == nullptr || MKMain::Instance->ApplicationCustomPath == nullptr)
    {
        return std::string();
    }
    return Managed::ToUtf8(MKMain::Instance->ApplicationCustomPath);
}

std::string WorkshopFolder()
{
    const std::string custom = CustomFolder();
    // Without this test, a missing custom folder would leave just the workshop folder's name, a
    // path relative to the working directory.
    return custom.empty() ? std::string() : custom + WorkshopNames::kWorkshopFolder;
}

std::string WithoutPrefix(const std::string& name)
{
    const std::string prefix = WorkshopNames::kRemoteLevelPrefix;
    std::string result = name;
    // Removes the prefix wherever it occurs, not just at the front. The search goes on at the same
    // position after each removal, so a doubled prefix is taken off twice.
    for (size_t at = result.find(prefix); at != std::string::npos; at = result.find(prefix, at))
    {
        result.erase(at, prefix.size());
    }
    return result;
}

std::string Lower(const std::string& text)
{
    std::string result = text;
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // above 0x7F are where char is signed. It works byte by byte, so it is meant for comparing
    // names and not for showing them.
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return result;
}

// Turns a level name into a path directly inside the workshop folder. The name has to pass two
// tests, first as a plain remote name and then as a resolved path. On refusal the reason is
// logged, false is returned and path is left unchanged.
bool WorkshopLevelPath(const std::string& levelName, const std::string& suffix, std::string& path)
{
    const std::string folder = WorkshopFolder();
    if (folder.empty() || !VorlaWorkshop::IsPlainRemoteName(levelName + suffix))
    {
        Log("SteamMgr: refused the level name \"" + levelName.substr(0, 64) + "\": not a plain file name");
        return false;
    }
    // Normalising works on the text alone and does not ask the disk, so neither the folder nor the
    // file has to exist yet.
    const std::filesystem::path root = std::filesystem::path(folder).lexically_normal();
    const std::filesystem::path candidate = (root / (levelName + suffix)).lexically_normal();
    const std::filesystem::path relative = candidate.lexically_relative(root);
    // A candidate one level up would be relative as "../x" and fails on its first part; "a/b"
    // fails because it has a parent path. Only a single name directly below the folder gets
    // through.
    if (relative.empty() || *relative.begin() == ".." || relative.has_parent_path())
    {
        Log("SteamMgr: refused the level name \"" + levelName.substr(0, 64) + "\": outside the workshop folder");
        return false;
    }
    path = candidate.string();
    return true;
}

bool FileExists(const std::string& path)
{
    std::error_code error;
    // The overload with an error code does not throw for a missing or unreadable path; it answers
    // false. A folder is not a regular file and gives false as well.
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// A file that can't be opened gives false and leaves bytes alone, while an empty file gives true
// with no bytes. Binary mode keeps line endings as they are on disk.
bool ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
} // namespace WorkshopFiles

SteamMgrService* GetSteamMgrService()
{
    // Null while no service is bound, and the pointer is only good until the next bind, unbind or
    // reset.
    return s_Service.get();
}

void BindSteamMgrService(SteamMgr* manager)
{
    // Binding again replaces the previous service: the new one is built first, then the old one is
    // destroyed with its bindings.
    s_Service = std::make_unique<SteamMgrService>(manager);
}

void UnbindSteamMgrService()
{
    s_Service.reset();
}

// Each member forwards one kind of answer to a method of the manager. The lambdas capture the raw
// pointer, so this object must not outlive the manager. The first three are callbacks with only an
// answer; the others are call results and pass on a second flag beside it.
SteamMgrService::SteamMgrService(SteamMgr* m)
    : UserStatsReceived([m](const auto& a) { m->OnUserStatsReceived(a); })
    , UserStatsStored([m](const auto& a) { m->OnUserStatsStored(a); })
    , UserAchievementStored([m](const auto& a) { m->OnAchievementStored(a); })
    , RemoteStorageFileShareResult([m](const auto& a, bool f) { m->OnFileShared(a, f); })
    , RemoteStorageFileShareForUpdateResult([m](const auto& a, bool f) { m->OnFileSharedForUpdate(a, f); })
    , RemoteStorageFilePublishResult([m](const auto& a, bool f) { m->OnFilePublished(a, f); })
    , RemoteStorageEnumeratePublishedFilesResult([m](const auto& a, bool f) { m->EnumeratePublishedFiles(a, f); })
    , RemoteStorageGetPublishedFilesDetailsResult([m](const auto& a, bool f)
                                                  { m->GetPublishedFileDetailsResult(a, f); })
    , RemoteStorageDeletePublishedFileDetailsResult([m](const auto& a, bool f) { m->OnDeletePublishedFile(a, f); })
    , RemoteStorageEnumerateUserSubscribedFilesResult([m](const auto& a, bool f)
                                                      { m->OnEnumerateSubscribedFiles(a, f); })
    , RemoteStorageGetSubscribedFilesDetailsResult([m](const auto& a, bool f) { m->OnSubscribedFileDetails(a, f); })
    , RemoteStorageDownloadUGCResult([m](const auto& a, bool f) { m->OnGetUGCDownloadResult(a, f); })
    , RemoteStorageUGCUpdateResult([m](const auto& a, bool f) { m->OnGetUGCUpdateRequest(a, f); })
    , RemoteStorageGetPublishedFileTime([m](const auto& a, bool f) { m->OnGetPublishedFileTime(a, f); })
    , RemoteStorageUpdatePublishedFileResult([m](const auto& a, bool f) { m->OnUpdatePublishedFile(a, f); })
    , Storage_EnumeratePublishedFiles([m](const auto& a, bool f) { m->OnStorage_EnumeratePublishedFiles(a, f); })
    , Storage_GetPublishedFileDetails([m](const auto& a, bool f) { m->OnStorage_GetPublishedFileDetails(a, f); })
    , RemoteStorageUpdateDownloadResult([m](const auto& a, bool f) { m->OnUpdateDownloaded(a, f); })
{
}

void Token::Construct(Token* self, Managed::String* levelName, bool isDeleting)
{
    self->LevelName = levelName;
    self->Deleting = isDeleting;
    if (Tokens == nullptr)
    {
        Tokens = Managed::NewList<Token*>();
    }
    // Construction is what puts a token on the list. New takes it off again when the service is
    // not running.
    Tokens->Add(self);
}

Token* Token::New(Managed::String* levelName, bool isDeleting)
{
    auto* token = reinterpret_cast<Token*>(Managed::NewObject(Managed::ClassOf<Token>()));
    Construct(token, levelName, isDeleting);
    if (!SteamMgr::get_IsRunning())
    {
        // The token was added a moment ago, so it is the last entry. The caller still gets an
        // object, but HasToken is false for it from the start, so waiting for it to finish ends at
        // once.
        Tokens->RemoveAt(Tokens->Count() - 1);
    }
    return token;
}

// Finds the token by the text of its name and its kind, so a write and a deletion of the same
// level are kept apart. One call removes one token: two writes of the same level need two calls.
// No match changes nothing and logs nothing.
void Token::Delete(Managed::String* levelName, bool isDeleteRoutine)
{
    const std::string name = Name(levelName);
    for (int32_t i = 0; Tokens != nullptr && i < Tokens->Count(); ++i)
    {
        Token* token = (*Tokens)[i];
        if (Name(token->LevelName) == name && token->Deleting == isDeleteRoutine)
        {
            Tokens->RemoveAt(i);
            Log("SteamMgr: token " + name + (isDeleteRoutine ? " (deletion)" : " (write)") + " finished");
            return;
        }
    }
}

PublishedLevel* PublishedLevel::New(Managed::String* levelname, uint64_t id)
{
    auto* level = reinterpret_cast<PublishedLevel*>(Managed::NewObject(Managed::ClassOf<PublishedLevel>()));
    level->LevelName = levelname;
    level->ID = id;
    return level;
}

void SteamMgr::Construct(SteamMgr* self)
{
    self->MaxSharedLevels = 30;
    // The collections are created here so that later code can use them without testing for null.
    self->listLevelsToDelete = Managed::NewList<Managed::String*>();
    self->listLevelsToShare = Managed::NewList<Managed::String*>();
    self->subscribedFileHandles = Managed::NewDictionary<uint64_t, uint64_t>();
    self->subscribedFileNames = Managed::NewDictionary<uint64_t, Managed::String*>();
    self->subscribedFileUpdateTimes = Managed::NewDictionary<Managed::String*, uint32_t>();
    self->dictFilenameToLevelName = Managed::NewDictionary<Managed::String*, Managed::String*>();
    self->SubscribedFileExists = Managed::NewDictionary<uint64_t, bool>();
    self->publishedLevelsToUpdate = Managed::NewList<Managed::String*>();
    // One flag per achievement, indexed like texIndex; true while that achievement's progress
    // notice is showing.
    self->bShowingProgress =
        reinterpret_cast<Managed::ArrayOf<bool>*>(Managed::NewArray(Managed::GetCorlib().boolean, kAchievementCount));
    self->strLevelNameToWatch = Managed::NewString("");
    // -1 means that nothing is waiting. A value of 0 or more is a set of flags that Update unpacks
    // before it puts -1 back, so 0 is valid input and means no flag set.
    self->iConvertToBoolsKT = -1;
    self->iConvertToBoolsDM = -1;
}

SteamMgr* SteamMgr::get_Instance()
{
    if (Instance != nullptr)
    {
        return Instance;
    }
    if (s_Standalone == nullptr)
    {
        s_Standalone = reinterpret_cast<SteamMgr*>(Managed::NewObject(Managed::ClassOf<SteamMgr>()));
        Construct(s_Standalone);
        s_Standalone->SteamFailed = true;
    }
    return s_Standalone;
}

bool SteamMgr::get_IsRunning()
{
    return Instance != nullptr && Instance->SteamIsRunning;
}

VorlaEngine::GameObject* SteamMgr::get_LoadingWheel()
{
    // The stand-in keeps its prefab in a registered static so the collector sees it.
    VorlaEngine::GameObject*& slot = this == s_Standalone ? s_StandaloneWheel : LoadingWheel;
    // Two cases lead to a new prefab: none was made yet, or the engine object behind the reference
    // has been destroyed, which op_Implicit reports.
    if (slot == nullptr || !VorlaEngine::Object::op_Implicit(slot))
    {
        auto* prefab =
            reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
        VorlaEngine::GameObject::Construct(prefab, Managed::NewString(kWheelName));
        // Switched off before the components are added, so the template itself does not show or
        // run.
        prefab->SetActive(false);
        prefab->AddComponent<VorlaEngine::SpriteRenderer>();
        prefab->AddComponent<Game::LoadingWheel>();
        slot = prefab;
    }
    return slot;
}

// Compares the object itself and not the level name, so a second token for the same level does not
// count. A caller can use this to see whether its own operation is still going on.
bool SteamMgr::HasToken(Token* token)
{
    for (int32_t i = 0; Token::Tokens != nullptr && i < Token::Tokens->Count(); ++i)
    {
        if ((*Token::Tokens)[i] == token)
        {
            return true;
        }
    }
    return false;
}

// Like Token::Delete, but for one particular token. A token that is no longer listed is ignored,
// so removing it twice does no harm.
void SteamMgr::RemoveToken(Token* token)
{
    for (int32_t i = 0; Token::Tokens != nullptr && i < Token::Tokens->Count(); ++i)
    {
        if ((*Token::Tokens)[i] == token)
        {
            Token::Tokens->RemoveAt(i);
            return;
        }
    }
}

void SteamMgr::Run(Managed::Coroutine routine)
{
    Managed::Object* enumerator = routine.ToObject();
    if (enumerator != nullptr && m_CachedPtr != nullptr)
    {
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(enumerator));
    }
}

bool SteamMgr::GetAchievement(Managed::String* name)
{
    if (!get_IsRunning())
    {
        return false;
    }
    bool achieved = false;
    Guarded("GetAchievement", [&] { VorlaWorkshop::UserStats::GetAchievement(Name(name), achieved); });
    // False can mean locked, refused by the service or not running; the caller can't tell these
    // apart.
    return achieved;
}

void SteamMgr::SetAchievement(Managed::String* name)
{
    if (!get_IsRunning())
    {
        return;
    }
    Log("SteamMgr: achievement " + Name(name) + " unlocked");
    Guarded("SetAchievement",
            [&]
            {
                VorlaWorkshop::UserStats::SetAchievement(Name(name));
                // Stored straight away, so the unlock does not wait for a later stats update.
                VorlaWorkshop::UserStats::StoreStats();
            });
}

void SteamMgr::ClearAchievement(Managed::String* name)
{
    if (!get_IsRunning())
    {
        return;
    }
    Log("SteamMgr: achievement " + Name(name) + " locked again");
    // Unlike SetAchievement, this does not store; the change is sent along with the next
    // StoreStats.
    Guarded("ClearAchievement", [&] { VorlaWorkshop::UserStats::ClearAchievement(Name(name)); });
}

void SteamMgr::GetStat(Managed::String* name, int32_t& value)
{
    if (!get_IsRunning())
    {
        // With the service off the value becomes 0. If the call is refused while the service runs,
        // the caller's value stays, so it should be set beforehand.
        value = 0;
        return;
    }
    bool read = false;
    Guarded("GetStat", [&] { read = VorlaWorkshop::UserStats::GetStat(Name(name), value); });
    Log("SteamMgr: stat " + Name(name) + (read ? " read" : " not read"));
}

void SteamMgr::SetStat(Managed::String* name, int32_t value, bool mustBeQuiet)
{
    if (!get_IsRunning())
    {
        return;
    }
    Log("SteamMgr: stat " + Name(name) + " = " + std::to_string(value));
    Guarded("SetStat",
            [&]
            {
                VorlaWorkshop::UserStats::SetStat(Name(name), value);
                if (mustBeQuiet)
                {
                    // A quiet change is set at the service but not stored yet. The flag makes
                    // Update store it at the next quiet moment, so several quiet changes share one
                    // StoreStats. Instance can't be null here because get_IsRunning has tested it.
                    Instance->bQuietUpdate = true;
                }
                else
                {
                    VorlaWorkshop::UserStats::StoreStats();
                }
            });
}

void SteamMgr::IndicateStat(Managed::String* name, int32_t curValue, int32_t maxValue)
{
    if (!get_IsRunning())
    {
        return;
    }
    Log("SteamMgr: progress of " + Name(name) + " " + std::to_string(curValue) + " of " + std::to_string(maxValue));
    Guarded("IndicateAchievementProgress",
            [&]
            {
                // Negative values are raised to 0 before the conversion; -1 would otherwise become
                // 4294967295.
                VorlaWorkshop::UserStats::IndicateAchievementProgress(Name(name), uint32_t(std::max(curValue, 0)),
                                                                      uint32_t(std::max(maxValue, 0)));
            });
}

void SteamMgr::ShowAchievementProgress(int32_t texIndex, int32_t current, int32_t max)
{
    // The index is later used on the flag array without another bounds check by the array's owner,
    // so values outside 0 to kAchievementCount - 1 stop here. The coroutine repeats the test
    // because managed code can call it directly.
    if (texIndex < 0 || texIndex >= kAchievementCount)
    {
        Log("SteamMgr: no achievement " + std::to_string(texIndex) + "; its progress is not shown");
        return;
    }
    Log("SteamMgr: achievement " + std::to_string(texIndex) + " progress " + std::to_string(current) + " of " +
        std::to_string(max));
    if (Instance != nullptr)
    {
        Instance->Run(Instance->BrieflyShowAchievementProgress(texIndex, current, max));
    }
}

void SteamMgr::ShowWorkshop()
{
    // Read on each call and not kept, so a changed setting takes effect the next time the page is
    // opened.
    const EngineString address = GetStringSetting(kWorkshopPageSetting);
    if (address.empty())
    {
        Log("SteamMgr: the workshop page has no address; nothing opened");
        return;
    }
    VorlaEngine::Application::OpenURL(Managed::NewString(address.c_str()));
}

// StartGame is started on every path, with or without the service, because the game's behaviours
// depend on it. Each early return therefore also sets bStatsReceived, or that coroutine would wait
// forever.
void SteamMgr::Start()
{
    Instance = this;
    Object = get_gameObject();
    if (DisableSteam || MKMain::isWebPlayer || VorlaEngine::Application::get_isWebPlayer())
    {
        SteamIsRunning = false;
        SteamFailed = true;
        bStatsReceived = true;
        Run(StartGame());
        return;
    }
    Run(StartGame());
    try
    {
        // Two kinds of failure end in the same place: Init may answer false, or it may throw, for
        // instance when the library can't be loaded. The wide catch covers the second.
        SteamIsRunning = VorlaWorkshop::Api::Init();
    }
    catch (const std::exception& error)
    {
        Log(std::string(WorkshopNames::kLibraryMissing) + error.what());
        SteamIsRunning = false;
    }
    if (!SteamIsRunning)
    {
        Log(WorkshopNames::kStartFailed);
        SteamFailed = true;
        bStatsReceived = true;
        return;
    }
    Log("SteamMgr: the workshop service started");
    try
    {
        GameID = VorlaWorkshop::GameId(VorlaWorkshop::Utils::GetAppID());
        // The bindings need a running service, so they come after Init. OnUserStatsReceived
        // compares answers with the GameID set just before.
        BindSteamMgrService(this);
    }
    catch (const VorlaWorkshop::InvalidOperation& error)
    {
        Log(std::string(WorkshopNames::kStartFailed) + ": " + error.what());
        SteamFailed = true;
        bStatsReceived = true;
        SteamIsRunning = false;
        return;
    }
    Log("SteamMgr: callbacks and call results bound");
}

// Enables the game's behaviours once what they rely on is there. It waits at least a frame, then
// for bStatsReceived, then for the first assets, and finally a short delay. Without an asset
// streamer, or with streaming turned off, the asset wait is skipped.
Managed::Coroutine SteamMgr::StartGame()
{
    co_yield nullptr;
    while (!bStatsReceived)
    {
        co_yield nullptr;
    }
    while (AssetStreamer::Instance != nullptr && AssetStreamer::Instance->InitialAssets == nullptr &&
           AssetStreamer::Instance->UseStreamingAssets)
    {
        co_yield nullptr;
    }
    Log("SteamMgr: starting the game's behaviours");
    co_yield VorlaEngine::WaitForSeconds::New(0.2f);
    for (int32_t i = 0; NonSteamObjects != nullptr && i < NonSteamObjects->Length(); ++i)
    {
        VorlaEngine::GameObject* object = (*NonSteamObjects)[i];
        // An entry may be empty or its object already destroyed; either is skipped and the
        // remaining objects are still enabled.
        if (object == nullptr || !VorlaEngine::Object::op_Implicit(object))
        {
            continue;
        }
        // Passing true includes children that are inactive, so their scripts are enabled as well
        // and run once the object is activated.
        Managed::ArrayOf<VorlaEngine::MonoBehaviour*>* behaviours =
            object->GetComponentsInChildren<VorlaEngine::MonoBehaviour>(true);
        for (int32_t k = 0; behaviours != nullptr && k < behaviours->Length(); ++k)
        {
            (*behaviours)[k]->set_enabled(true);
        }
    }
}

namespace
{
// Tells whether a stats store may happen now. Outside Ingame and Preview the answer is yes at
// once. During play it is yes only while the reset message is visible or the transition cover is
// being drawn.
bool QuietMoment()
{
    const GameState state = MKMain::get_GameState();
    if (state != GameState::Ingame && state != GameState::Preview)
    {
        return true;
    }
    const bool resetShown = MKIngame::LevelCurrent != nullptr && MKMain::MKIngame != nullptr &&
                            MKMain::MKIngame->msgResetLevel != nullptr && MKMain::MKIngame->msgResetLevel->Visible;
    const bool transitionShown = Transition::Instance != nullptr &&
                                 Transition::Instance->TransitionRenderer != nullptr &&
                                 VorlaEngine::Object::op_Implicit(Transition::Instance->TransitionRenderer) &&
                                 Transition::Instance->TransitionRenderer->get_enabled();
    return resetShown || transitionShown;
}
} // namespace

// The order of the steps matters little, but the first test does: during a menu transition nothing
// here runs, and flags and pending values simply wait for a later frame.
void SteamMgr::Update()
{
    if (MKMain::MenuTransitioning || !SteamIsRunning)
    {
        return;
    }
    if (!bCleanedUpDeletedWorkshopItems)
    {
        // Called on each update until the flag is set, so the flag is what ends the repetition.
        CleanupDeletedWorkshopItems();
    }
    if (!bStatsReceived)
    {
        // A refused request leaves the flag false and is made again on the next update, with
        // StartGame waiting in the meantime.
        Guarded("RequestCurrentStats", [&] { bStatsReceived = VorlaWorkshop::UserStats::RequestCurrentStats(); });
        Log(std::string("SteamMgr: stats request ") + (bStatsReceived ? "accepted" : "refused"));
    }
    if (bQuietUpdate && QuietMoment())
    {
        // Cleared before the store, so a refused store is not repeated each frame; the next quiet
        // SetStat raises the flag again.
        bQuietUpdate = false;
        Guarded("StoreStats", [] { VorlaWorkshop::UserStats::StoreStats(); });
        Log("SteamMgr: stats stored");
    }
    UpdateSubscriptions();
    if (iConvertToBoolsKT >= 0)
    {
        if (MKMain::PlayerInfo != nullptr)
        {
            MKMain::PlayerInfo->Ac_KillTypes = AchievementManager::IntToBoolArray(iConvertToBoolsKT, 6);
        }
        // Reset even when there is no player record, so the value is used at most once and is
        // dropped if it comes too early.
        iConvertToBoolsKT = -1;
    }
    if (iConvertToBoolsDM >= 0)
    {
        Managed::ArrayOf<bool>* flags = AchievementManager::IntToBoolArray(iConvertToBoolsDM, 2);
        if (MKMain::PlayerInfo != nullptr && flags != nullptr && flags->Length() >= 2)
        {
            // A set flag is written as 2 and a clear one as 0. The length test above makes sure
            // that both entries exist.
            MKMain::PlayerInfo->Ac_Despair01 = (*flags)[0] ? 2 : 0;
            MKMain::PlayerInfo->Ac_Despair02 = (*flags)[1] ? 2 : 0;
        }
        iConvertToBoolsDM = -1;
    }
}

void SteamMgr::FixedUpdate()
{
    if (SteamIsRunning)
    {
        // The only place here that runs callbacks, and so where the handlers below get their
        // answers. It has no test for menu transitions, so answers still come in while Update is
        // paused.
        Guarded("RunCallbacks", [] { VorlaWorkshop::Api::RunCallbacks(); });
    }
}

void SteamMgr::OnDestroy()
{
    if (SteamIsRunning)
    {
        // The bindings are released while the service is still up, and only then is it shut down.
        s_Service.reset();
        Guarded("Shutdown", [] { VorlaWorkshop::Api::Shutdown(); });
        Log("SteamMgr: the workshop service shut down");
    }
    // Later static calls must see the service off rather than a destroyed manager.
    SteamIsRunning = false;
    // Only the current manager clears the statics; destroying an older one leaves its successor in
    // place.
    if (Instance == this)
    {
        Instance = nullptr;
        Object = nullptr;
    }
}

Managed::Coroutine SteamMgr::BrieflyShowAchievementProgress(int32_t texIndex, int32_t current, int32_t max)
{
    if (texIndex < 0 || texIndex >= kAchievementCount)
    {
        co_return;
    }
    // One notice per achievement at a time. If progress 3 of 10 is shown and 4 of 10 follows two
    // seconds later, the second is dropped, because the flag stays set for the full five seconds.
    if ((*bShowingProgress)[texIndex])
    {
        co_yield nullptr;
        co_return;
    }
    (*bShowingProgress)[texIndex] = true;
    const std::string identifier = AchievementManager::ServiceName(texIndex);
    Log("SteamMgr: showing the progress of " + identifier + " at " + std::to_string(VorlaEngine::Time::get_time()));
    // The service is asked by its own identifier for the achievement and not by the index. With
    // the service off this does nothing, but the flag is still held for the same time.
    IndicateStat(Managed::NewString(identifier), current, max);
    co_yield VorlaEngine::WaitForSeconds::New(kProgressNoticeSeconds);
    (*bShowingProgress)[texIndex] = false;
}

Managed::Coroutine SteamMgr::ReportStat(Managed::String* name)
{
    int32_t value = -1;
    GetStat(name, value);
    while (value == -1)
    {
        co_yield VorlaEngine::WaitForSeconds::New(1.0f);
    }
    Log("SteamMgr: stat " + Name(name) + " is " + std::to_string(value));
}

// Clears the stats, stores the cleared state and reads the achievements back into the player
// record, with a second between the steps.
Managed::Coroutine SteamMgr::ClearTest()
{
    if (get_IsRunning())
    {
        Guarded("ResetAllStats", [] { VorlaWorkshop::UserStats::ResetAllStats(true); });
    }
    co_yield VorlaEngine::WaitForSeconds::New(1.0f);
    // Tested again because the manager may have stopped during the wait.
    if (get_IsRunning())
    {
        Guarded("StoreStats", [] { VorlaWorkshop::UserStats::StoreStats(); });
    }
    co_yield VorlaEngine::WaitForSeconds::New(1.0f);
    AchievementManager::GetSteamAchievements(MKMain::PlayerInfo);
}

void SteamMgr::OnUserStatsReceived(const VorlaWorkshop::UserStatsReceived_t& answer)
{
    // Answers for another game or with an error are ignored. A good answer is only logged; the
    // waiting start of the game was released earlier, by the accepted request.
    if (answer.m_nGameID == GameID && answer.m_eResult == VorlaWorkshop::Result::OK)
    {
        Log("SteamMgr: stats received");
    }
}

void SteamMgr::OnUserStatsStored(const VorlaWorkshop::UserStatsStored_t& answer)
{
    Log("SteamMgr: stats stored with result " + std::to_string(int32_t(answer.m_eResult)));
}

void SteamMgr::OnAchievementStored(const VorlaWorkshop::UserAchievementStored_t& answer)
{
    // Cut to 128 characters so that a long name can't flood the log.
    Log("SteamMgr: achievement stored: " + answer.m_rgchAchievementName.substr(0, 128));
}

void SteamMgr::SteamAPIDebugTextHook(int32_t, const char* text)
{
    VorlaEngine::Debug::LogWarning(Managed::NewString(text != nullptr ? text : ""));
}

void SteamMgr::SetRunningForTests(bool running)
{
    SteamMgr* manager = get_Instance();
    manager->SteamIsRunning = running;
    if (manager == s_Standalone)
    {
        Instance = running ? manager : nullptr;
    }
}

// Puts the statics back to their state before the first start. The service goes first because its
// bindings point at the manager that is forgotten here. It does not shut the service library down;
// OnDestroy does that.
void SteamMgr::ResetStatics()
{
    s_Service.reset();
    Instance = nullptr;
    Object = nullptr;
    GameID = 0;
    bCleanedUpDeletedWorkshopItems = false;
    WaitingOnSubscriptionCheck = false;
    bStatsReceived = false;
    s_Standalone = nullptr;
    s_StandaloneWheel = nullptr;
    Token::Tokens = nullptr;
}

namespace
{
using M = SteamMgr;

// The token list is registered as a static field, so the collector can see the tokens that only
// this list refers to.
Managed::Class* const s_Token = Managed::ClassBuilder<Token>(kGameImage, "Game", "Token")
                                    .StaticField<Managed::List<Token*>*>("Tokens", &Token::Tokens)
                                    .Field<&Token::LevelName>("LevelName")
                                    .Field<&Token::Deleting>("Deleting")
                                    .Method<&Token::Delete>("Delete")
                                    .Register();

Managed::Class* const s_PublishedLevel = Managed::ClassBuilder<PublishedLevel>(kGameImage, "Game", "PublishedLevel")
                                             .Field<&PublishedLevel::LevelName>("LevelName")
                                             .Field<&PublishedLevel::ID>("ID")
                                             .Register();

Managed::Class* const s_SteamMgr =
    Managed::ClassBuilder<M>(kGameImage, "Game", "SteamMgr")
        .Parent<VorlaEngine::MonoBehaviour>()
        .StaticField<M*>("Instance", &M::Instance)
        .StaticField<VorlaEngine::GameObject*>("Object", &M::Object)
        .Field<&M::DisableSteam>("DisableSteam")
        .StaticField<uint64_t>("GameID", &M::GameID)
        .Field<&M::SteamIsRunning>("SteamIsRunning")
        .Field<&M::SteamFailed>("SteamFailed", Managed::kFieldPrivate)
        .Field<&M::MaxSharedLevels>("MaxSharedLevels")
        .Field<&M::NonSteamObjects>("NonSteamObjects")
        .Field<&M::LoadingWheel>("LoadingWheel")
        .StaticField<bool>("bCleanedUpDeletedWorkshopItems", &M::bCleanedUpDeletedWorkshopItems)
        .Field<&M::listLevelsToDelete>("listLevelsToDelete", Managed::kFieldPrivate)
        .Field<&M::bReadyToHardDelete>("bReadyToHardDelete", Managed::kFieldPrivate)
        .Field<&M::publishedFileIDtoWatch>("publishedFileIDtoWatch", Managed::kFieldPrivate)
        .Field<&M::bReadyToReturnFileID>("bReadyToReturnFileID", Managed::kFieldPrivate)
        .Field<&M::waitingCalls>("waitingCalls", Managed::kFieldPrivate)
        .Field<&M::allPublishedFileIDs>("allPublishedFileIDs", Managed::kFieldPrivate)
        .Field<&M::strLevelNameToWatch>("strLevelNameToWatch", Managed::kFieldPrivate)
        .Field<&M::listLevelsToShare>("listLevelsToShare", Managed::kFieldPrivate)
        .Field<&M::bFileSuccessfullyShared>("bFileSuccessfullyShared", Managed::kFieldPrivate)
        .Field<&M::IsWritingFilesToCloud>("IsWritingFilesToCloud")
        .StaticField<bool>("WaitingOnSubscriptionCheck", &M::WaitingOnSubscriptionCheck)
        .Field<&M::subscribedFileIDs>("subscribedFileIDs", Managed::kFieldPrivate)
        .Field<&M::subscribedFileHandles>("subscribedFileHandles", Managed::kFieldPrivate)
        .Field<&M::subscribedFileNames>("subscribedFileNames", Managed::kFieldPrivate)
        .Field<&M::subscribedFileUpdateTimes>("subscribedFileUpdateTimes", Managed::kFieldPrivate)
        .Field<&M::dictFilenameToLevelName>("dictFilenameToLevelName", Managed::kFieldPrivate)
        .Field<&M::SubscribedFileExists>("SubscribedFileExists", Managed::kFieldPrivate)
        .Field<&M::publishedLevelsToUpdate>("publishedLevelsToUpdate", Managed::kFieldPrivate)
        .StaticField<bool>("bStatsReceived", &M::bStatsReceived)
        .Field<&M::bShowingProgress>("bShowingProgress", Managed::kFieldPrivate)
        .Field<&M::bQuietUpdate>("bQuietUpdate", Managed::kFieldPrivate)
        .Field<&M::iConvertToBoolsKT>("iConvertToBoolsKT")
        .Field<&M::iConvertToBoolsDM>("iConvertToBoolsDM")
        .StaticField<M*>("standalone", &s_Standalone, Managed::kFieldPrivate)
        .StaticField<VorlaEngine::GameObject*>("standaloneWheel", &s_StandaloneWheel, Managed::kFieldPrivate)
        .Constructor<&M::Construct>()
        .Method<&M::get_IsRunning>("get_IsRunning")
        .Method<&M::GetAchievement>("GetAchievement")
        .Method<&M::SetAchievement>("SetAchievement")
        .Method<&M::ClearAchievement>("ClearAchievement")
        .Method<&M::GetStat>("GetStat")
        .Method<&M::SetStat>("SetStat")
        .Method<&M::IndicateStat>("IndicateStat")
        .Method<&M::ShowAchievementProgress>("ShowAchievementProgress")
        .Method<&M::ShowWorkshop>("ShowWorkshop")
        .Method<&M::Start>("Start", Managed::kMethodPrivate)
        .Method<&M::Update>("Update", Managed::kMethodPrivate)
        .Method<&M::FixedUpdate>("FixedUpdate", Managed::kMethodPrivate)
        .Method<&M::OnDestroy>("OnDestroy", Managed::kMethodPrivate)
        .Method<&M::StartGame>("StartGame")
        .Method<&M::BrieflyShowAchievementProgress>("BrieflyShowAchievementProgress")
        .Method<&M::ReportStat>("ReportStat")
        .Method<&M::ClearTest>("ClearTest")
        .Method<&M::WriteLevelToCloud>("WriteLevelToCloud")
        .Method<&M::writeLevelToCloud>("writeLevelToCloud")
        .Method<&M::showQuota>("showQuota")
        .Method<&M::GetSharedLevels>("GetSharedLevels")
        .Method<&M::MaxSharedLevelsAlert>("MaxSharedLevelsAlert")
        .Method<&M::maxSharedLevelsAlert>("maxSharedLevelsAlert")
        .Method<&M::DeleteLevelFromCloud>("DeleteLevelFromCloud")
        .Method<&M::deleteLevelFromCloud>("deleteLevelFromCloud")
        .Method<&M::HardDelete>("HardDelete")
        .Method<&M::CreatePublishedLevelUpdate>("CreatePublishedLevelUpdate")
        .Method<&M::createPublishedLevelUpdate>("createPublishedLevelUpdate")
        .Method<&M::CleanupDeletedWorkshopItems>("CleanupDeletedWorkshopItems")
        .Method<&M::cleanupDeletedWorkshopItems>("cleanupDeletedWorkshopItems")
        .Method<&M::GetPublishedFileID>("GetPublishedFileID")
        .Method<&M::UpdateSubscriptions>("UpdateSubscriptions")
        .Method<&M::updateSubscriptions>("updateSubscriptions")
        .Method<&M::CheckSubscription>("CheckSubscription")
        .Method<&M::IncorporateWhenFileExists>("IncorporateWhenFileExists")
        .Method<&M::IncorporateSteamWorkshopLevels>("IncorporateSteamWorkshopLevels")
        .Method<&M::incorporateSteamWorkshopLevels>("incorporateSteamWorkshopLevels")
        .Method<&M::DeleteSubscribedFile>("DeleteSubscribedFile")
        .Register();

// Adds ResetStatics to the game's common reset of statics, so a new static in this file also needs
// a line in that method.
const GameStaticsReset s_SteamMgrReset(&SteamMgr::ResetStatics);
} // namespace
} // namespace Game
