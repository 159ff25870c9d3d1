/*
 * Loads and saves levels, progress and options, and reports failures through message boxes. Save
 * requests wait in a queue with one entry per file: StartNextSave hands one to a pool worker,
 * WriteCurrentSave writes it, and Update collects the result and starts the next. Single-player
 * loads leave their level in LevelRetrieved, where RetrieveLevelSP takes it. A worker load does
 * not touch the HUD but leaves a locked outcome record for Update to apply on the main thread. The
 * web player keeps its progress in PlayerPrefs instead of files.
 */
#include "Game/SpriteBatch/Content/StorageHandler.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelNameRule.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Records/WebProgress.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/DateTime.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/FileOperations.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Platform/Managed/ThreadPool.h"
#include "Platform/Managed/XmlSerializer.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace Game
{
bool StorageHandler::UpdateCustomLevels = false;
bool StorageHandler::LoadInProcess = false;
bool StorageHandler::IsLoading = false;
// A label for the save started last; nothing here looks up a thread by it.
std::string StorageHandler::CurrentThread;
bool StorageHandler::AcquireStorage = false;
bool StorageHandler::AcquiringStorage = false;
bool StorageHandler::StorageAcquired = false;
bool StorageHandler::AcquisitionEnded = false;
Managed::String* StorageHandler::PlayerName = nullptr;
Managed::List<Managed::String*>* StorageHandler::levelListToSave = nullptr;
bool StorageHandler::ProfileReady = false;
float StorageHandler::SaveMsgTimer = 0.0f;
float StorageHandler::LoadMsgTimer = 0.0f;
bool StorageHandler::DidntDetectStorage = false;
bool StorageHandler::TriedNewDetectStorage = false;
bool StorageHandler::NoSignInWarning = false;
// Read by LoadLevelSP together with LoadType and isMulti, so all three must be set before that
// load starts. RetrieveLevelSP clears it.
std::string StorageHandler::levelToProcess;
LoadLevelType StorageHandler::LoadType = LoadLevelType::Campaign;
bool StorageHandler::isMulti = false;
MessageBox* StorageHandler::mboxFileCorrupted = nullptr;
MessageBox* StorageHandler::mboxFileNotFound = nullptr;
MessageBox* StorageHandler::mboxCantSL_Levels = nullptr;
MessageBox* StorageHandler::mboxDeviceNotDetected = nullptr;
MessageBox* StorageHandler::mboxDeviceRemoved = nullptr;
MessageBox* StorageHandler::mboxCantSL_Progress = nullptr;
MessageBox* StorageHandler::mboxCantSL_General = nullptr;
MessageBox* StorageHandler::mboxLateStorageDetect = nullptr;
// True from the hand-over to the worker until the write has ended. The worker clears it while
// other threads may read it, so it is atomic.
std::atomic<bool> StorageHandler::isSaving{false};
// True from a request until Update finds no active save and an empty queue, so it also covers the
// gaps between two saves, in which isSaving is false.
std::atomic<bool> StorageHandler::saveInProcess{false};
// Each load sets this after it has assigned LevelRetrieved, so a reader that sees true finds the
// level in place.
std::atomic<bool> StorageHandler::readyToRetrieveLevel{false};
Level* StorageHandler::LevelRetrieved = nullptr;

namespace
{
void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

void ShowBox(MessageBox* box)
{
    MKHUD::set_CurrentMessageBox(box);
}

// Start-up reads the progress and options in the shell's constructor, before Initialize builds the
// boxes: a file found corrupt then is shown by Initialize, so the report reaches the screen.
bool s_CorruptBoxOwed = false;
std::string s_OwedReport;

std::string BaseName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

std::string CustomFolder()
{
    if (MKMain::Instance == nullptr || MKMain::Instance->ApplicationCustomPath == nullptr)
    {
        // Without a shell instance or custom path the result is empty; the save requests and
        // record loads take that as having no folder and use no file.
        return {};
    }
    return Managed::ToUtf8(MKMain::Instance->ApplicationCustomPath);
}

std::string LevelFolder(bool multiplayer)
{
    return CustomFolder() + (multiplayer ? StorageNames::kMultiFolder : StorageNames::kSingleFolder);
}

std::u16string_view View(const Managed::String* text)
{
    // A null name becomes an empty view, so the name rule can be asked about a level without a
    // name.
    return text != nullptr ? Managed::StringView(text) : std::u16string_view{};
}

// The confined path of a level name in a folder, with or without the level extension; false for a
// refused name.
bool LevelPath(const std::string& folder, const Managed::String* name, const char* extension, std::string& path)
{
    // This only settles whether the name may be used; the load paths test separately whether a
    // file is there.
    return !folder.empty() &&
           LevelNameRule::LevelFilePath(folder, View(name), MKLevelEditor::IllegalChars, extension, path);
}

// Levels are stored for a frame 720 high, and on a taller screen they are centred by half the
// surplus: a height of 800 gives a y of 40 before CorrectScreenOffset, 720 or less gives zero.
// LoadLevel adds this offset and ScheduleSaveLevel subtracts it, so both must get it from here.
VorlaEngine::Vector2 TallScreenOffset()
{
    VorlaEngine::Vector2 offset(0.0f, 0.0f);
    if (MKMain::SCREENAREA.m_Height > 720.0f)
    {
        offset.y = (MKMain::SCREENAREA.m_Height - 720.0f) * 0.5f;
        MKMain::CorrectScreenOffset(offset);
    }
    return offset;
}

// Decides when a request gets its text: a level's is made with the request, so later edits stay
// out of it, while the other two are serialized when their turn comes and hold the newest values.
enum class SaveKind
{
    Progress,
    Options,
    Level,
};

struct SaveRequest
{
    SaveKind kind;
    // Identifies the request: a new one for the same path replaces the one still waiting.
    std::string path;
    // A level's document, made when the save was asked for; progress is serialized at its start.
    std::string bytes;
};

// The one save the worker writes and the requests waiting behind it, one per file.
struct SaveQueue
{
    std::mutex mutex;
    // Signalled by the worker at the end of a write; WaitForSaves sleeps on it.
    std::condition_variable idle;
    // Set by StartNextSave and cleared by Update. Between the worker's end and the next Update
    // both this and finished are true, and no further save starts.
    bool active = false;
    bool finished = false;
    bool failed = false;
    // The request being written. It is not replaced while active is set, so Update can still read
    // its kind once the write has ended.
    SaveRequest current;
    std::deque<SaveRequest> pending;
};

SaveQueue& Queue()
{
    static SaveQueue queue;
    return queue;
}

// Writes a neighbouring file first and renames it over the target at the end, so a failed write
// leaves the previous save as it was. False means that the target was not replaced.
bool WriteReplacing(const std::string& path, const std::string& bytes)
{
    const std::string writing = path + StorageNames::kWritingSuffix;
    std::error_code error;
    // The folder may be missing on a first save. The error is not examined, because a folder that
    // is still missing makes the open below fail.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    {
        // The inner scope closes the stream before the rename, since some platforms refuse to
        // rename a file that is open.
        std::ofstream out(writing, std::ios::binary | std::ios::trunc);
        if (!out)
        {
            return false;
        }
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Flushed here so that a full disk shows in the stream's state now, before the old file is
        // replaced, and not at the close.
        out.flush();
        if (!out)
        {
            out.close();
            std::filesystem::remove(writing, error);
            return false;
        }
    }
    // Replaces an existing target. The suffix only extends the file name, so both files lie in the
    // same folder and the rename does not cross volumes.
    std::filesystem::rename(writing, path, error);
    if (error)
    {
        std::filesystem::remove(writing, error);
        return false;
    }
    return true;
}

// Gives the thread pool a managed object and method to call. The work is described by the save
// queue, so the object holds nothing and the argument is ignored.
struct StorageWriter : Managed::Object
{
    void Write(Managed::Object*) { StorageHandler::WriteCurrentSave(); }
};

Managed::Class* const s_StorageWriter = Managed::ClassBuilder<StorageWriter>(kGameImage, "Game", "StorageWriter")
                                            .Method<&StorageWriter::Write>("Write")
                                            .Register();

// The handler's managed statics, registered so that the collector keeps what they hold.
struct StorageHandlerStatics : Managed::Object
{
};

Managed::Class* const s_StorageHandler =
    Managed::ClassBuilder<StorageHandlerStatics>(kGameImage, "Game", "StorageHandler")
        .StaticField<MessageBox*>("mboxFileCorrupted", &StorageHandler::mboxFileCorrupted)
        .StaticField<MessageBox*>("mboxFileNotFound", &StorageHandler::mboxFileNotFound)
        .StaticField<MessageBox*>("mboxCantSL_Levels", &StorageHandler::mboxCantSL_Levels)
        .StaticField<MessageBox*>("mboxDeviceNotDetected", &StorageHandler::mboxDeviceNotDetected)
        .StaticField<MessageBox*>("mboxDeviceRemoved", &StorageHandler::mboxDeviceRemoved)
        .StaticField<MessageBox*>("mboxCantSL_Progress", &StorageHandler::mboxCantSL_Progress)
        .StaticField<MessageBox*>("mboxCantSL_General", &StorageHandler::mboxCantSL_General)
        .StaticField<MessageBox*>("mboxLateStorageDetect", &StorageHandler::mboxLateStorageDetect)
        .StaticField<Level*>("LevelRetrieved", &StorageHandler::LevelRetrieved)
        .StaticField<Managed::String*>("PlayerName", &StorageHandler::PlayerName)
        .StaticField<Managed::List<Managed::String*>*>("levelListToSave", &StorageHandler::levelListToSave)
        .Register();

// What a worker load asks of the main thread: the box to hand to the HUD, whether a broken level of
// a single-player game sends the player back to the main menu, and the flags of ResolveStorage.
struct LoadOutcome
{
    std::mutex mutex;
    // Tells a load that succeeded, and so has no box, from no load at all: it is set in both
    // outcomes, and the storage flags are resolved either way.
    bool pending = false;
    MessageBox* box = nullptr;
    bool backToMenu = false;
};

LoadOutcome& PendingLoadOutcome()
{
    static LoadOutcome outcome;
    return outcome;
}

// There is one slot and no queue, so a second outcome posted before the next Update replaces the
// first.
void AskOfMainThread(MessageBox* box, bool backToMenu)
{
    LoadOutcome& outcome = PendingLoadOutcome();
    std::lock_guard lock(outcome.mutex);
    outcome.pending = true;
    outcome.box = box;
    outcome.backToMenu = backToMenu;
}

// A broken campaign or special level met while a single-player level plays: the messages go, the
// game returns to the main menu and the level menu shown last takes input again.
void ReturnToLastMenu()
{
    // With no level in play, or one of another ruleset, the player stays where they are and only
    // the box is shown.
    if (MKIngame::LevelCurrent == nullptr || MKIngame::LevelCurrent->RulesetType != RulesetType(0))
    {
        return;
    }
    Managed::List<Message*>* messages = MKHUD::get_MessageList();
    for (int32_t i = 0; i < messages->Count(); ++i)
    {
        if (Message* message = (*messages)[i])
        {
            message->Visible = false;
        }
    }
    MKMain::GameState = GameState::MainMenu;
    if (MKMain::MKMainMenu != nullptr)
    {
        if (MenuSystem* menu = MKMain::MKMainMenu->LastActiveMenu())
        {
            menu->set_Active(true);
        }
    }
}

void ApplyLoadOutcome()
{
    LoadOutcome& outcome = PendingLoadOutcome();
    MessageBox* box = nullptr;
    bool backToMenu = false;
    {
        // The outcome is copied and cleared under the lock and acted on outside it, so it is
        // applied once and a worker does not wait for HUD work.
        std::lock_guard lock(outcome.mutex);
        if (!outcome.pending)
        {
            return;
        }
        box = outcome.box;
        backToMenu = outcome.backToMenu;
        outcome.pending = false;
        outcome.box = nullptr;
        outcome.backToMenu = false;
    }
    // Done for success and failure alike, so the loading flags do not stay set after a worker load
    // has ended.
    StorageHandler::ResolveStorage(nullptr);
    if (box != nullptr)
    {
        ShowBox(box);
    }
    if (backToMenu)
    {
        ReturnToLastMenu();
    }
}

// Finds the method by its registered name, so the text here must match the one in StorageWriter's
// registration; otherwise the delegate would be built with null.
const Managed::Method* WriteMethod()
{
    for (const Managed::Method* method : s_StorageWriter->methods)
    {
        if (method->name == "Write")
        {
            return method;
        }
    }
    return nullptr;
}

// Serializes a progress request's record now, with the shell's best results copied in first.
std::string ProgressDocument()
{
    if (MKMain::PlayerInfo == nullptr)
    {
        MKMain::PlayerInfo = PlayerStoredInfo::New();
    }
    if (MKMain::PlayerBestResults != nullptr)
    {
        // The record gets a list of its own, so later changes to the shell's list do not reach the
        // record before its next save.
        Managed::List<int32_t>* copy = Managed::NewList<int32_t>();
        for (int32_t i = 0; i < MKMain::PlayerBestResults->Count(); ++i)
        {
            copy->Add((*MKMain::PlayerBestResults)[i]);
        }
        MKMain::PlayerInfo->PlayerBestResults = copy;
    }
    return Managed::XmlSerialize(Managed::ClassOf<PlayerStoredInfo>(), MKMain::PlayerInfo);
}

// The options record as it is now; the defaults when none is loaded.
std::string OptionsDocument()
{
    if (MKMain::PlayerOptions == nullptr)
    {
        MKMain::PlayerOptions = PlayerOptionsInfo::New();
    }
    return Managed::XmlSerialize(Managed::ClassOf<PlayerOptionsInfo>(), MKMain::PlayerOptions);
}

// Null stands for a missing file, an unreadable one and a text that is not a level. The last two
// are logged; what the player is told is up to the caller.
Level* ReadLevelFile(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
    {
        return nullptr;
    }
    // Read in one piece through the engine's file layer: a file stream's buffer cost more than the read.
    FileString text;
    if (!ReadStringFromFile(text, path.c_str()))
    {
        Log("StorageHandler: " + path + " could not be read");
        return nullptr;
    }
    // The level reader's checks (object count, finite numbers, texture and palette indices) hold for
    // every level file from storage, as for the bundle's levels.
    try
    {
        return Level::ReadText(std::string_view(text.data(), text.size()));
    }
    catch (const Managed::ManagedException& e)
    {
        Log("StorageHandler: " + path + " is not a level document: " + Managed::GetExceptionMessage(e.GetObject()));
        return nullptr;
    }
}

// Moves every object of the level by `sign` times the offset.
void MoveObjects(Level* level, VorlaEngine::Vector2 offset, float sign)
{
    if (level->ListAllObjects == nullptr)
    {
        return;
    }
    for (int32_t i = 0; i < level->ListAllObjects->Count(); ++i)
    {
        LevelObject* object = (*level->ListAllObjects)[i];
        if (object != nullptr)
        {
            VorlaEngine::Vector2 position = object->get_Position();
            position.x += sign * offset.x;
            position.y += sign * offset.y;
            object->set_Position(position);
        }
    }
}

bool ReadWholeFile(const std::string& path, std::string& text)
{
    FileString read;
    if (!ReadStringFromFile(read, path.c_str()))
    {
        return false;
    }
    text.assign(read.data(), read.size());
    return true;
}

// The record stored in the custom folder's file, or null when there is no such file. A file that
// does not read is renamed to its backup name and mboxFileCorrupted is shown, so start-up goes on
// with the defaults and the player's file is not lost to the next save.
template <class T>
T* ReadRecordKeepingBackup(const std::string& path, const char* whatStartsAnew)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
    {
        return nullptr;
    }
    std::string text;
    if (ReadWholeFile(path, text))
    {
        try
        {
            return reinterpret_cast<T*>(Managed::XmlDeserialize(Managed::ClassOf<T>(), text));
        }
        catch (const Managed::ManagedException&)
        {
        }
    }
    const std::string backup = path + StorageNames::kCorruptBackupSuffix;
    // The rename frees the original name for the next save and replaces an earlier backup of the
    // same name.
    std::filesystem::rename(path, backup, error);
    Log("StorageHandler: " + path + " could not be read; kept as " + backup + " and the defaults load");
    const std::string report = "The file " + BaseName(path) + " is damaged, so " + whatStartsAnew +
                               ". The damaged file is kept as " + BaseName(backup) + ".";
    // A null box means that Initialize has not run yet. The report is then held as text, one at a
    // time, until the boxes exist.
    s_CorruptBoxOwed = StorageHandler::mboxFileCorrupted == nullptr;
    if (s_CorruptBoxOwed)
    {
        s_OwedReport = report;
    }
    else
    {
        StorageHandler::ShowReport(StorageHandler::mboxFileCorrupted, report);
    }
    return nullptr;
}

const char* OptionsFileName()
{
    // Desktop and mobile options use separate files, so loading and saving must both take the name
    // from here.
    return MKMain::IsOnPC ? StorageNames::kOptionsFile : StorageNames::kMobileOptionsFile;
}

// The leading text RefreshCustomLevelList removes from a listed entry: the folder as listed and one
// separator, '/' on the platforms whose paths always use it and the build's own separator elsewhere.
std::string ListedPrefix(const std::string& folder)
{
    using VorlaEngine::RuntimePlatform;
    const RuntimePlatform platform = VorlaEngine::Application::get_platform();
    const bool slashPlatform = platform == RuntimePlatform(0) || platform == RuntimePlatform(1) ||
                               platform == RuntimePlatform(3) || platform == RuntimePlatform(4);
    return folder + (slashPlatform ? '/' : static_cast<char>(std::filesystem::path::preferred_separator));
}

std::vector<Managed::String*> ListLevels(const std::string& folder)
{
    Managed::String* managedFolder = Managed::NewString(folder);
    // Created before it is listed, so a first run finds an empty folder and not a missing one.
    Managed::DirectoryCreate(managedFolder);
    Managed::ArrayOf<Managed::String*>* files =
        Managed::DirectoryGetFiles(managedFolder, Managed::NewString(StorageNames::kLevelSearchPattern));
    std::vector<Managed::String*> entries;
    const std::string prefix = ListedPrefix(folder);
    for (int32_t i = 0; i < files->Length(); ++i)
    {
        std::string entry = Managed::ToUtf8((*files)[i]);
        // With the prefix "a/b/" the entry "a/b/Cave.x" becomes "Cave.x": the extension stays. An
        // entry that does not start with the prefix is kept whole.
        if (entry.starts_with(prefix))
        {
            entry.erase(0, prefix.size());
        }
        entries.push_back(Managed::NewString(entry));
    }
    // The result has at least one entry, since the placeholder stands in for a folder without
    // levels.
    if (entries.empty())
    {
        entries.push_back(Managed::NewString(StorageNames::kNoLevelsPlaceholder));
    }
    return entries;
}
} // namespace

bool StorageHandler::WriteFileReplacing(const std::string& path, const std::string& bytes)
{
    return WriteReplacing(path, bytes);
}

// Needs MKMain::Font36, with which each box is built. Record loads may come before this call,
// because a report they could not show is kept and shown at the end.
void StorageHandler::Initialize()
{
    auto box = [](const char* text)
    {
        return MessageBox::New(Managed::NewString(text), MKMain::Font36, MessageBoxPrompt::Okay, 640, 480);
    };
    mboxFileCorrupted = box("A saved file could not be read.");
    mboxFileNotFound = box("The file could not be found.");
    mboxCantSL_Levels = box("The level could not be saved or loaded.");
    mboxDeviceNotDetected = box("No storage device was found.");
    mboxDeviceRemoved = box("The storage device was removed.");
    mboxCantSL_Progress = box("Your progress could not be saved or loaded.");
    mboxCantSL_General = box("The game could not save or load.");
    mboxLateStorageDetect = box("A storage device was found late; saving is back on.");
    if (s_CorruptBoxOwed)
    {
        // Cleared before the report is shown, so another Initialize does not show it again.
        s_CorruptBoxOwed = false;
        ShowReport(mboxFileCorrupted, s_OwedReport);
        s_OwedReport.clear();
    }
}

// The new box replaces the static that was passed in, which then keeps this text until the next
// report or Initialize.
void StorageHandler::ShowReport(MessageBox*& box, const std::string& text)
{
    Log("StorageHandler: reported: " + text);
    // Without a font the box keeps its general text, so the player still sees that something failed.
    if (MKMain::Font36 != nullptr)
    {
        box = MessageBox::New(Managed::NewString(text), MKMain::Font36, MessageBoxPrompt::Okay, 640, 480);
    }
    ShowBox(box);
}

// A true flag selects the multiplayer folder. The name comes without its extension, and a refused
// name counts as a file that does not exist.
bool StorageHandler::FileExists(Managed::String* str, bool customLevelScreen)
{
    std::string path;
    std::error_code error;
    return LevelPath(LevelFolder(customLevelScreen), str, StorageNames::kLevelExtension, path) &&
           std::filesystem::is_regular_file(path, error);
}

// The folder follows the entry selected in the editor's list, and the name is used as listed,
// without the level extension being added.
bool StorageHandler::FileExists(Managed::String* str)
{
    std::string path;
    std::error_code error;
    return LevelPath(LevelFolder(MKLevelEditor::ListsMultiplayer(MKLevelEditor::SelectedEntry())), str, "", path) &&
           std::filesystem::is_regular_file(path, error);
}

// Puts the flags back to storage acquired and no load running; the argument is ignored and the
// save flags are left alone. LoadLevel and DeleteFiles call it when they refuse a name too, so a
// failure does not look like a load still running.
void StorageHandler::ResolveStorage(Managed::String*)
{
    StorageAcquired = true;
    AcquireStorage = false;
    AcquiringStorage = false;
    AcquisitionEnded = false;
    IsLoading = false;
    LoadInProcess = false;
}

void StorageHandler::ScheduleLoadLevel(Managed::String* levelName)
{
    ScheduleLoadLevel(levelName, LoadLevelType::Campaign, false);
}

// The load is complete when this returns: the level lies in LevelRetrieved and the ready flag is
// set. The last argument is ignored.
void StorageHandler::ScheduleLoadLevel(Managed::String* levelName, LoadLevelType type, bool)
{
    LoadType = type;
    LevelRetrieved = ResourceLoadLevelSP(levelName, type);
    readyToRetrieveLevel = true;
    LoadInProcess = false;
}

// Custom levels come from the single-player folder, special and campaign levels from text
// resources under a first and then an alternate prefix. The result is not null: an empty level
// takes the place of one that was not found.
Level* StorageHandler::ResourceLoadLevelSP(Managed::String* levelName, LoadLevelType type)
{
    Level* level = nullptr;
    const std::string name = levelName != nullptr ? Managed::ToUtf8(levelName) : std::string();
    auto resource = [&](const char* prefix)
    {
        // The resource name is the prefix followed directly by the level name, so a null level
        // name asks for the prefix alone.
        return MKMain::Deserialize<Level>(Managed::NewString(prefix + name));
    };
    switch (type)
    {
        case LoadLevelType::Custom:
        {
            std::string path;
            if (LevelPath(LevelFolder(false), levelName, StorageNames::kLevelExtension, path))
            {
                level = ReadLevelFile(path);
            }
            break;
        }
        case LoadLevelType::Special:
            level = resource(StorageNames::kSpecialPrefix);
            if (level == nullptr)
            {
                level = resource(StorageNames::kSpecialPrefixAlternate);
            }
            if (level != nullptr)
            {
                // Marks the level under either prefix, whatever its document says.
                level->SpecialLevel = true;
            }
            break;
        case LoadLevelType::Campaign:
            level = resource(StorageNames::kCampaignPrefix);
            if (level == nullptr)
            {
                Log("StorageHandler: no campaign level " + name + ", trying " + StorageNames::kCampaignPrefixAlternate);
                level = resource(StorageNames::kCampaignPrefixAlternate);
            }
            Log("StorageHandler: campaign level " + name + (level != nullptr ? " loaded" : " not found"));
            break;
        // A type without a case of its own finds nothing and gets the empty level below.
        default:
            break;
    }
    if (level == nullptr)
    {
        Log("StorageHandler: level " + name + " not loaded; an empty level stands in");
        level = Level::New();
    }
    return level;
}

// Hands its level over as ScheduleLoadLevel does, but leaves LoadType and LoadInProcess unchanged.
// A failure is only logged: no box is shown and the caller gets an empty level.
void StorageHandler::ScheduleLoadSubscribedLevel(Managed::String* levelName)
{
    const std::string name = levelName != nullptr ? Managed::ToUtf8(levelName) : std::string();
    Level* level = nullptr;
    std::string path;
    if (LevelPath(CustomFolder() + StorageNames::kSubscribedFolder, levelName, StorageNames::kLevelExtension, path))
    {
        level = ReadLevelFile(path);
    }
    else
    {
        Log("StorageHandler: the level name " + name + " cannot name a file; not loaded");
    }
    if (level == nullptr)
    {
        Log("StorageHandler: subscribed level " + name + " not loaded; an empty level stands in");
        level = Level::New();
    }
    LevelRetrieved = level;
    readyToRetrieveLevel = true;
}

// Loads the level named by levelToProcess and is written to run on a worker: boxes are asked of
// the main thread and not shown from here. The argument is ignored.
void StorageHandler::LoadLevelSP(Managed::Object*)
{
    // Cleared first, so a level left over from an earlier load is not taken for this one.
    readyToRetrieveLevel = false;
    // Stands in on each failing path below, so LevelRetrieved is not null when the ready flag is
    // set.
    Level* result = Level::New();
    Managed::String* name = Managed::NewString(levelToProcess);
    if (LoadType == LoadLevelType::Campaign)
    {
        // A campaign level comes from the resources and posts no outcome, so a missing one gives
        // the empty level without a box.
        if (Level* level =
                MKMain::Deserialize<Level>(Managed::NewString(StorageNames::kCampaignPrefix + levelToProcess)))
        {
            result = level;
        }
        LevelRetrieved = result;
        readyToRetrieveLevel = true;
        return;
    }
    std::string path;
    bool named = false;
    std::error_code error;
    if (LoadType == LoadLevelType::Custom)
    {
        named = LevelPath(LevelFolder(isMulti), name, StorageNames::kLevelExtension, path);
    }
    else if (MKMain::Instance != nullptr && MKMain::Instance->ApplicationDataPath != nullptr)
    {
        const std::string data = Managed::ToUtf8(MKMain::Instance->ApplicationDataPath);
        const std::string kind =
            LoadType == LoadLevelType::Special ? StorageNames::kSpecialLevelFolder : StorageNames::kOtherLevelFolder;
        // The desktop tries the platform's own folder first and falls back to the plain data
        // folder if the name was refused or no file lies there. Elsewhere the plain folder is the
        // only one tried.
        if (MKMain::IsOnPC)
        {
            named =
                LevelPath(data + StorageNames::kPlatformFolder + "/" + kind, name, StorageNames::kLevelExtension, path);
        }
        if (!named || !std::filesystem::is_regular_file(path, error))
        {
            named = LevelPath(data + kind, name, StorageNames::kLevelExtension, path);
        }
    }
    if (!named || !std::filesystem::is_regular_file(path, error))
    {
        Log("StorageHandler: no level file for " + levelToProcess);
        AskOfMainThread(mboxFileNotFound, false);
        LevelRetrieved = result;
        readyToRetrieveLevel = true;
        return;
    }
    if (Level* level = ReadLevelFile(path))
    {
        result = level;
        // An outcome is posted for a good load too, because Update resolves the loading flags only
        // when it finds one pending.
        AskOfMainThread(nullptr, false);
    }
    else
    {
        Log("StorageHandler: the level file " + path + " did not read; an empty level stands in");
        // A damaged custom level only shows the box; a damaged level of another kind also asks for
        // the return to the main menu.
        AskOfMainThread(mboxFileCorrupted, LoadType != LoadLevelType::Custom);
    }
    // Marks the level that was read and, after a damaged file, the empty one in its place.
    if (LoadType == LoadLevelType::Special)
    {
        result->SpecialLevel = true;
    }
    LevelRetrieved = result;
    readyToRetrieveLevel = true;
}

// Moves the level out to the caller and ends the load. A second call without a new load in between
// yields null.
void StorageHandler::RetrieveLevelSP(Level*& levelProvided)
{
    if (Transition::Instance != nullptr)
    {
        Transition::Instance->bLevelRetrieved = true;
    }
    levelProvided = LevelRetrieved;
    // Cleared so that the registered static does not keep the level alive after its new owner lets
    // it go.
    LevelRetrieved = nullptr;
    levelToProcess.clear();
    readyToRetrieveLevel = false;
    LoadInProcess = false;
}

// Returns a list in each case: the stored names, or an empty list with a box when the file is
// missing or does not read.
Managed::List<Managed::String*>* StorageHandler::LoadCampaign()
{
    Managed::List<Managed::String*>* names = Managed::NewList<Managed::String*>();
    const std::string data = MKMain::Instance != nullptr && MKMain::Instance->ApplicationDataPath != nullptr
                                 ? Managed::ToUtf8(MKMain::Instance->ApplicationDataPath)
                                 : std::string();
    const std::string path =
        data + StorageNames::kCampaignListFolder + StorageNames::kCampaignListName +
        (MKMain::IsOnPC ? StorageNames::kCampaignListDesktopEnding : StorageNames::kLevelExtension);
    std::error_code error;
    std::string text;
    // An empty data path is refused before the disk is asked, since the rest of the path could
    // otherwise be looked up somewhere else.
    if (data.empty() || !std::filesystem::is_regular_file(path, error) || !ReadWholeFile(path, text))
    {
        Log("StorageHandler: no campaign list " + path);
        ShowBox(mboxFileNotFound);
        return names;
    }
    try
    {
        auto* stored = reinterpret_cast<Managed::List<Managed::String*>*>(
            Managed::XmlDeserialize(Managed::ClassOf<Managed::List<Managed::String*>>(), text));
        // A document may read as null; the empty list made at the start is then returned.
        if (stored != nullptr)
        {
            names = stored;
        }
    }
    catch (const Managed::ManagedException&)
    {
        Log("StorageHandler: the campaign list " + path + " did not read");
        ShowBox(mboxFileCorrupted);
        return names;
    }
    ResolveStorage(nullptr);
    return names;
}

// Only queues the request. The record is serialized when its turn comes, so several calls made
// while another save is written end in one write with the latest values.
void StorageHandler::ScheduleSavePlayerProgress()
{
    if (MKMain::isWebPlayer)
    {
        WebSaveProgress();
        return;
    }
    const std::string folder = CustomFolder();
    if (folder.empty())
    {
        Log("StorageHandler: no custom folder; progress not saved");
        return;
    }
    SaveQueue& queue = Queue();
    {
        std::lock_guard lock(queue.mutex);
        const std::string path = folder + StorageNames::kProgressFile;
        // Drops a waiting request for this file, and the new one joins at the back. The save being
        // written has already left the pending queue and is not affected.
        std::erase_if(queue.pending, [&](const SaveRequest& request) { return request.path == path; });
        queue.pending.push_back({SaveKind::Progress, path, {}});
    }
    // Set even while another save is active, since this request then waits for a later Update to
    // start it.
    saveInProcess = true;
    Log("StorageHandler: progress save asked for");
    // The lock has to be released by now, because StartNextSave takes the same mutex and
    // std::mutex cannot be locked twice by one thread.
    StartNextSave();
}

void StorageHandler::ScheduleSavePlayerOptions()
{
    if (MKMain::isWebPlayer)
    {
        // The web player stores no options; LoadPlayerOptions gives the defaults there.
        return;
    }
    const std::string folder = CustomFolder();
    if (folder.empty())
    {
        Log("StorageHandler: no custom folder; options not saved");
        return;
    }
    SaveQueue& queue = Queue();
    {
        std::lock_guard lock(queue.mutex);
        const std::string path = folder + OptionsFileName();
        std::erase_if(queue.pending, [&](const SaveRequest& request) { return request.path == path; });
        queue.pending.push_back({SaveKind::Options, path, {}});
    }
    saveInProcess = true;
    Log("StorageHandler: options save asked for");
    StartNextSave();
}

void StorageHandler::DeleteFiles(Managed::String* filename)
{
    std::string path;
    // The desktop deletes through a button per entry; elsewhere the selected entry is deleted.
    const int32_t entry = MKMain::IsOnPC ? MKLevelEditor::DeleteButtonLastClicked : MKLevelEditor::SelectedEntry();
    // The name is used as listed, with no level extension added. Nothing is removed unless the
    // name rule has accepted it.
    if (!LevelPath(LevelFolder(MKLevelEditor::ListsMultiplayer(entry)), filename, "", path))
    {
        Log("StorageHandler: the level name " + Managed::ToUtf8(filename) + " cannot name a file; nothing deleted");
        ShowBox(mboxCantSL_Levels);
        ResolveStorage(nullptr);
        return;
    }
    std::error_code error;
    std::filesystem::remove(path, error);
    // The companion file has the same name with another extension. Removing a file that does not
    // exist is not an error, so a level without one needs no test.
    std::filesystem::remove(std::filesystem::path(path).replace_extension(StorageNames::kCompanionExtension), error);
    // Set whether or not a file was there to delete, so the list counts as out of date in both
    // cases.
    UpdateCustomLevels = true;
    ResolveStorage(nullptr);
}

// Returns a record in each case: fresh defaults, replaced by the stored record when there is one
// that reads.
PlayerStoredInfo* StorageHandler::LoadPlayerInfo()
{
    PlayerStoredInfo* info = PlayerStoredInfo::New();
    if (MKMain::isWebPlayer)
    {
        WebLoadProgress(info);
        return info;
    }
    const std::string folder = CustomFolder();
    if (!folder.empty())
    {
        if (PlayerStoredInfo* stored = ReadRecordKeepingBackup<PlayerStoredInfo>(folder + StorageNames::kProgressFile,
                                                                                 "your progress starts anew"))
        {
            info = stored;
        }
    }
    ResolveStorage(nullptr);
    return info;
}

PlayerOptionsInfo* StorageHandler::LoadPlayerOptions()
{
    PlayerOptionsInfo* options = PlayerOptionsInfo::New();
    if (MKMain::isWebPlayer)
    {
        return options;
    }
    const std::string folder = CustomFolder();
    if (!folder.empty())
    {
        if (PlayerOptionsInfo* stored = ReadRecordKeepingBackup<PlayerOptionsInfo>(
                folder + OptionsFileName(), "the options are back at their defaults"))
        {
            options = stored;
        }
    }
    ResolveStorage(nullptr);
    return options;
}

void StorageHandler::LoadIllegalChars()
{
    const std::string folder = CustomFolder();
    std::error_code error;
    const std::string path = folder + StorageNames::kIllegalCharsFile;
    if (folder.empty() || !std::filesystem::is_regular_file(path, error))
    {
        ResolveStorage(nullptr);
        return;
    }
    std::string text;
    bool read = false;
    if (ReadWholeFile(path, text))
    {
        try
        {
            // The file holds a serialized array of characters, so the reader is given the class of
            // a char array.
            Managed::Class* charArray = Managed::GetArrayClass(Managed::GetCorlib().charClass);
            auto* chars = reinterpret_cast<Managed::ArrayOf<char16_t>*>(Managed::XmlDeserialize(charArray, text));
            std::u16string illegal;
            for (int32_t i = 0; chars != nullptr && i < chars->Length(); ++i)
            {
                illegal += (*chars)[i];
            }
            // Assigned only after the whole array has been read, so a broken file leaves the
            // earlier set in force. LevelPath passes this set to the name rule for each level
            // name.
            MKLevelEditor::IllegalChars = illegal;
            read = true;
        }
        catch (const Managed::ManagedException&)
        {
        }
    }
    if (!read)
    {
        Log("StorageHandler: " + path + " could not be read; the illegal characters stay as they were");
        ShowBox(mboxFileCorrupted);
    }
    ResolveStorage(nullptr);
}

// Returns a level in each case, an empty one on failure. The selected entry of the editor's list
// decides between the single-player and multiplayer folders.
Level* StorageHandler::LoadLevel(Managed::String* levelName)
{
    Level* level = Level::New();
    if (MKMain::isWebPlayer)
    {
        return level;
    }
    const bool multiplayer = MKLevelEditor::ListsMultiplayer(MKLevelEditor::SelectedEntry());
    std::string path;
    if (!LevelPath(LevelFolder(multiplayer), levelName, StorageNames::kLevelExtension, path))
    {
        Log("StorageHandler: the level name " + Managed::ToUtf8(levelName) + " cannot name a file; not loaded");
        ShowBox(mboxCantSL_Levels);
        ResolveStorage(nullptr);
        return level;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
    {
        Log("StorageHandler: no level file " + path);
        ShowBox(mboxFileNotFound);
        ResolveStorage(nullptr);
        return level;
    }
    if (Level* stored = ReadLevelFile(path))
    {
        level = stored;
    }
    else
    {
        ShowReport(mboxFileCorrupted, "The level file " + BaseName(path) +
                                          " is damaged, so an empty level opens in its place. The file is left as "
                                          "it was until this level is saved under its name.");
        // Sets the empty level up under the ruleset of the folder the damaged file lies in.
        // ScheduleSaveLevel picks its folder by the ruleset, so a save under the same name goes
        // back to that folder.
        Level::Construct(level, RulesetType(multiplayer ? 1 : 0));
    }
    ResolveStorage(nullptr);
    // Shifts the level from its stored frame to this screen. ScheduleSaveLevel takes the same
    // offset off, so loading and saving at one screen size leaves the stored positions alone.
    MoveObjects(level, TallScreenOffset(), 1.0f);
    return level;
}

Managed::String* StorageHandler::GetLevelPath(Managed::String* levelName, int32_t index)
{
    std::string path;
    std::error_code error;
    // The web player, a refused name and a missing file all give the same result, so a caller
    // cannot tell them apart. The index is an entry of the editor's list and decides the folder.
    if (MKMain::isWebPlayer ||
        !LevelPath(LevelFolder(MKLevelEditor::ListsMultiplayer(index)), levelName, StorageNames::kLevelExtension,
                   path) ||
        !std::filesystem::is_regular_file(path, error))
    {
        return Managed::NewString("");
    }
    return Managed::NewString(path);
}

Managed::ArrayOf<Managed::String*>* StorageHandler::RefreshCustomLevelList()
{
    std::vector<Managed::String*> entries;
    // Without a custom folder the result is an array of length 0, without even the placeholders.
    if (!CustomFolder().empty())
    {
        // Single-player entries fill the front of the array and multiplayer entries follow. Three
        // stored single-player levels and no multiplayer ones give four entries, the last being
        // the placeholder.
        entries = ListLevels(LevelFolder(false));
        const std::vector<Managed::String*> multiplayer = ListLevels(LevelFolder(true));
        entries.insert(entries.end(), multiplayer.begin(), multiplayer.end());
    }
    auto* list = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
        Managed::NewArray(Managed::GetCorlib().string, static_cast<int32_t>(entries.size())));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        (*list)[static_cast<int32_t>(i)] = entries[i];
    }
    ResolveStorage(nullptr);
    return list;
}

void StorageHandler::WebLoadProgress(PlayerStoredInfo* info)
{
    Managed::String* key = Managed::NewString(StorageNames::kProgressKey);
    if (info == nullptr || !VorlaEngine::PlayerPrefs::HasKey(key))
    {
        return;
    }
    if (info->PlayerBestResults == nullptr)
    {
        info->PlayerBestResults = Managed::NewList<int32_t>();
    }
    // The values are appended to what the list already holds, so the record should be a fresh one,
    // as it is when LoadPlayerInfo calls.
    for (int32_t value : WebProgress::Decode(View(VorlaEngine::PlayerPrefs::GetString(key, Managed::NewString("")))))
    {
        info->PlayerBestResults->Add(value);
    }
}

void StorageHandler::WebSaveProgress()
{
    std::vector<int32_t> results;
    // A loaded record supplies the results, and the shell's own list is used only without one.
    // With no list at all, an empty set of results is encoded and stored.
    const Managed::List<int32_t>* source =
        MKMain::PlayerInfo != nullptr ? MKMain::PlayerInfo->PlayerBestResults : MKMain::PlayerBestResults;
    if (source != nullptr)
    {
        for (int32_t i = 0; i < source->Count(); ++i)
        {
            results.push_back((*const_cast<Managed::List<int32_t>*>(source))[i]);
        }
    }
    VorlaEngine::PlayerPrefs::TrySetSetString(Managed::NewString(StorageNames::kProgressKey),
                                              Managed::NewString(WebProgress::Encode(results)));
    // Writes the preferences out at once, so the new results do not wait for the engine to do it
    // later.
    VorlaEngine::PlayerPrefs::Save();
}

// Only resets flags: a save or load already running on a worker is not stopped and still delivers
// its result.
void StorageHandler::TerminateOperations()
{
    IsLoading = false;
    LoadInProcess = false;
    ResolveStorage(nullptr);
}

// Takes a snapshot: the level's text is made during this call, so edits made afterwards are not in
// the file. A null level is ignored.
void StorageHandler::ScheduleSaveLevel(Level* level)
{
    if (level == nullptr)
    {
        return;
    }
    std::string path;
    // The ruleset decides the folder: 0 goes to the single-player folder, any other value to the
    // multiplayer one.
    if (!LevelPath(LevelFolder(level->RulesetType != RulesetType(0)), level->Name, StorageNames::kLevelExtension, path))
    {
        Log("StorageHandler: the level name " + (level->Name != nullptr ? Managed::ToUtf8(level->Name) : "(none)") +
            " cannot name a file; not saved");
        ShowBox(mboxCantSL_Levels);
        return;
    }
    // Stamped on the caller's level before the copy is made, so the level in memory and the stored
    // file carry the same time.
    level->DateModified = Managed::DateTime::get_Now();
    // The stored copy sits in the 720-high frame; the caller's level keeps its positions.
    auto* copy = reinterpret_cast<Level*>(
        Managed::XmlDeserialize(Managed::ClassOf<Level>(), Managed::XmlSerialize(Managed::ClassOf<Level>(), level)));
    // The stored copy gives up the offset that LoadLevel adds on a tall screen; on a screen of 720
    // or less the offset is zero and nothing moves.
    MoveObjects(copy, TallScreenOffset(), -1.0f);
    SaveQueue& queue = Queue();
    {
        std::lock_guard lock(queue.mutex);
        std::erase_if(queue.pending, [&](const SaveRequest& request) { return request.path == path; });
        queue.pending.push_back({SaveKind::Level, path, Managed::XmlSerialize(Managed::ClassOf<Level>(), copy)});
    }
    // Only its text is kept.
    MKIngame::ReleaseUnplayedLevel(copy);
    saveInProcess = true;
    Log("StorageHandler: save of level " + Managed::ToUtf8(level->Name) + " asked for");
    StartNextSave();
}

// Starts the oldest waiting save, and does nothing while one is active or none waits, so each new
// request and each finished save can simply call it. It belongs on the main thread, because it
// serializes the shell's live records.
void StorageHandler::StartNextSave()
{
    SaveQueue& queue = Queue();
    std::unique_lock lock(queue.mutex);
    if (queue.active || queue.pending.empty())
    {
        return;
    }
    queue.current = std::move(queue.pending.front());
    queue.pending.pop_front();
    if (queue.current.kind != SaveKind::Level)
    {
        // Serializing runs without the lock, so the mutex is not held during the slow part. The
        // worker does not read the request yet, as it is handed over only further down.
        lock.unlock();
        std::string bytes = queue.current.kind == SaveKind::Progress ? ProgressDocument() : OptionsDocument();
        lock.lock();
        queue.current.bytes = std::move(bytes);
    }
    queue.active = true;
    // Cleared together with setting active, so Update cannot take the previous save's result for
    // this one.
    queue.finished = false;
    CurrentThread = queue.current.kind == SaveKind::Progress  ? "SavePlayerProgress"
                    : queue.current.kind == SaveKind::Options ? "SavePlayerOptions"
                                                              : "SaveLevel";
    isSaving = true;
    // Released before the work is queued: WriteCurrentSave takes the same lock, and it runs on
    // this very thread when the pool refuses the work.
    lock.unlock();
    // The managed pool takes a delegate, so StorageWriter's method is wrapped in a WaitCallback.
    Managed::Class* callbackClass = Managed::FindClass(Managed::GetCorlibImage(), "System.Threading", "WaitCallback");
    Managed::Object* writer = Managed::NewObject(s_StorageWriter);
    Managed::Delegate* callback = Managed::NewDelegate(callbackClass, writer, WriteMethod());
    if (!Managed::QueueUserWorkItem(reinterpret_cast<Managed::Object*>(callback), nullptr))
    {
        // No worker: write here so the request is not lost.
        WriteCurrentSave();
    }
}

void StorageHandler::WriteCurrentSave()
{
    SaveQueue& queue = Queue();
    SaveRequest request;
    {
        std::lock_guard lock(queue.mutex);
        // Copied so that the file can be written without the lock, and further saves can be queued
        // in the meantime.
        request = queue.current;
    }
    const bool written = WriteReplacing(request.path, request.bytes);
    std::lock_guard lock(queue.mutex);
    queue.failed = !written;
    // The worker only records its result. The log line, the box and the next save are left to
    // Update on the main thread.
    queue.finished = true;
    isSaving = false;
    // The finished flag was set under the lock that WaitForSaves holds while it tests it, so this
    // wake-up cannot slip in between test and sleep.
    queue.idle.notify_all();
}

void StorageHandler::Update()
{
    // No device is searched for: the acquiring state passes on to the initial load within the same
    // frame.
    if (MKMain::LoadState == LoadState::AcquireStorage)
    {
        MKMain::LoadState = LoadState::InitialLoad;
        IsLoading = true;
        StorageAcquired = true;
        AcquisitionEnded = false;
    }
    ApplyLoadOutcome();
    SaveQueue& queue = Queue();
    bool failed = false;
    bool level = false;
    bool ended = false;
    {
        // Only the result is taken under the lock. StartNextSave, called further down, locks the
        // same mutex, so the follow-up must run after this block.
        std::lock_guard lock(queue.mutex);
        if (queue.active && queue.finished)
        {
            ended = true;
            failed = queue.failed;
            level = queue.current.kind == SaveKind::Level;
            queue.active = false;
            queue.finished = false;
        }
    }
    if (ended)
    {
        if (failed)
        {
            Log("StorageHandler: could not write the save; the old file is kept");
            ShowBox(mboxFileCorrupted);
        }
        else
        {
            Log("StorageHandler: save written");
        }
        if (level)
        {
            // Set for a finished level save whatever its result.
            UpdateCustomLevels = true;
        }
        // Works only now that active is cleared; while it was set, StartNextSave would have
        // returned at once.
        StartNextSave();
    }
    std::lock_guard lock(queue.mutex);
    // Tested after StartNextSave, so the flag stays up when the next save has just begun and drops
    // only once the queue is drained.
    if (!queue.active && queue.pending.empty())
    {
        saveInProcess = false;
    }
}

// Blocks until the queue is drained. Call it on the main thread, because it runs Update itself to
// collect each result and start the next save.
void StorageHandler::WaitForSaves()
{
    SaveQueue& queue = Queue();
    while (get_SaveInProcess())
    {
        {
            std::unique_lock lock(queue.mutex);
            // Passes at once when no save is active, so it does not sleep without a worker to wake
            // it.
            queue.idle.wait(lock, [&] { return !queue.active || queue.finished; });
        }
        // Called after the lock is released, since Update takes it too. Update also clears
        // saveInProcess, which is what ends this loop.
        Update();
    }
}
} // namespace Game

namespace Game
{
namespace
{
// Back at their start values for the next game started in the process.
void ResetStorageHandlerStatics()
{
    // The boxes belong to the last game's HUD.
    for (MessageBox** box : {&StorageHandler::mboxFileCorrupted, &StorageHandler::mboxFileNotFound,
                             &StorageHandler::mboxCantSL_Levels, &StorageHandler::mboxDeviceNotDetected,
                             &StorageHandler::mboxDeviceRemoved, &StorageHandler::mboxCantSL_Progress,
                             &StorageHandler::mboxCantSL_General, &StorageHandler::mboxLateStorageDetect})
    {
        *box = nullptr;
    }
    // A report owed to the last game's boxes is not the next game's to show.
    s_CorruptBoxOwed = false;
    s_OwedReport.clear();
}

// Registers the reset at static initialisation. It covers the boxes and the owed report; the save
// queue and the load flags keep their values.
const GameStaticsReset s_StorageHandlerReset(&ResetStorageHandlerStatics);
} // namespace
} // namespace Game
