#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Game
{
struct Level;
struct MessageBox;
struct PlayerStoredInfo;
struct PlayerOptionsInfo;

enum class LoadLevelType : int32_t
{
    Campaign = 0,
    Special = 1,
    Custom = 2,
    Subscribed = 3,
};

// The fixed names of the storage handler's files, below the shell's custom folder (which ends in a
// separator).
struct StorageNames
{
    static constexpr const char* kSingleFolder = "SPLevels";
    static constexpr const char* kMultiFolder = "MPLevels";
    static constexpr const char* kSubscribedFolder = "Subscribed/";
    static constexpr const char* kLevelExtension = ".lvl";
    static constexpr const char* kProgressFile = "PlayerProgress.xml";
    static constexpr const char* kOptionsFile = "PlayerOptions.xml";
    static constexpr const char* kMobileOptionsFile = "PlayerOptionsMobile.xml";
    static constexpr const char* kCampaignPrefix = "Levels/Campaign/";
    // The phone's own files of campaign levels, by the campaign level's name.
    static constexpr const char* kCampaignMobilePrefix = "Levels/Campaign/Mobile/";
    static constexpr const char* kCampaignPrefixAlternate = "Levels/";
    static constexpr const char* kSpecialPrefix = "Levels/Special/";
    static constexpr const char* kSpecialPrefixAlternate = "Levels/";
    // The web player's progress in the preferences store.
    static constexpr const char* kProgressKey = "PlayerProgress";
    // Beside the target while a save writes; renamed over it once every byte is down.
    static constexpr const char* kWritingSuffix = ".writing";
    // A progress or options file that did not read at start-up is kept under its name with this
    // suffix, so the defaults that replace it do not lose it.
    static constexpr const char* kCorruptBackupSuffix = ".corrupt";
    static constexpr const char* kIllegalCharsFile = "IllegalChars.xml";
    // The file kept beside a level file under the same name, deleted with it.
    static constexpr const char* kCompanionExtension = ".png";
    static constexpr const char* kLevelSearchPattern = "*.lvl";
    // The one entry of a level list whose folder holds no level.
    static constexpr const char* kNoLevelsPlaceholder = "(no levels)";
    // Below the data folder: the worker load's special-level folder, the folder of the other kinds,
    // and the desktop's platform folder tried before them.
    static constexpr const char* kSpecialLevelFolder = "Levels/Special";
    static constexpr const char* kOtherLevelFolder = "Levels";
    static constexpr const char* kPlatformFolder = "PC";
    // The campaign list below the data folder: its folder, its base name, and the ending that
    // replaces the level extension on the desktop platform.
    static constexpr const char* kCampaignListFolder = "Levels/Campaign/";
    static constexpr const char* kCampaignListName = "CampaignList";
    // Beside the campaign list in the resources: the campaign's level names, one per line, that the
    // Campaign behaviour reads as its CampaignList.
    static constexpr const char* kCampaignNamesName = "CampaignNames";
    static constexpr const char* kCampaignListDesktopEnding = ".xml";
};

// Every file the game writes, and the levels the shell plays. Loads run on the caller's thread;
// saves are serialized on the main thread and only their bytes are written on the runtime's thread
// pool, one file at a time. A save asked for while another is queued or writing is kept as the one
// pending request of its file (a newer request replacing it) and started by Update once the current
// save ends; progress and options are serialized when their save starts, a level when it is asked
// for. Outcomes reach the HUD from Update, never from the worker.
class StorageHandler
{
public:
    static bool UpdateCustomLevels;
    static bool LoadInProcess;
    static bool IsLoading;
    static std::string CurrentThread;
    // Storage acquisition: the shell sets AcquireStorage to request storage; ResolveStorage and
    // Update set the rest. The desktop's storage is always there, so the answer is immediate.
    static bool AcquireStorage;
    static bool AcquiringStorage;
    static bool StorageAcquired;
    static bool AcquisitionEnded;
    // Kept for the screens that show them; no operation here reads them.
    static Managed::String* PlayerName;
    static Managed::List<Managed::String*>* levelListToSave;
    static bool ProfileReady;
    static float SaveMsgTimer;
    static float LoadMsgTimer;
    static bool DidntDetectStorage;
    static bool TriedNewDetectStorage;
    static bool NoSignInWarning;
    // What LoadLevelSP reads: the level's name, its kind (set by ScheduleLoadLevel too) and, for a
    // custom level, whether it is in the multiplayer folder.
    static std::string levelToProcess;
    static LoadLevelType LoadType;
    static bool isMulti;
    static MessageBox* mboxFileCorrupted;
    static MessageBox* mboxFileNotFound;
    static MessageBox* mboxCantSL_Levels;
    static MessageBox* mboxDeviceNotDetected;
    static MessageBox* mboxDeviceRemoved;
    static MessageBox* mboxCantSL_Progress;
    static MessageBox* mboxCantSL_General;
    static MessageBox* mboxLateStorageDetect;

    // Builds the message boxes.
    static void Initialize();
    // Makes `box` anew with `text` and shows it, so that a report names the file it is about; without a
    // font to draw the text, `box` is shown as it is.
    static void ShowReport(MessageBox*& box, const std::string& text);

    // A save is writing its file right now; only the worker clears it.
    static bool get_IsSaving() { return isSaving.load(); }

    // Something is queued, writing or pending.
    static bool get_SaveInProcess() { return saveInProcess.load(); }

    static void set_SaveInProcess(bool value) { saveInProcess.store(value); }

    static bool get_ReadyToRetrieveLevel() { return readyToRetrieveLevel.load(); }

    static void set_ReadyToRetrieveLevel(bool value) { readyToRetrieveLevel.store(value); }

    // The level file `str` in the single-player folder (`customLevelScreen` false) or the
    // multiplayer one; a refused name exists nowhere.
    static bool FileExists(Managed::String* str, bool customLevelScreen);
    // The file `str` (with its extension) in the folder of the editor menu's selected entry.
    static bool FileExists(Managed::String* str);

    // Clears the acquisition and load flags; a save in flight keeps its own flags.
    static void ResolveStorage(Managed::String* str);

    static void ScheduleLoadLevel(Managed::String* levelName);
    // Loads at once: the level is ready to collect when the call returns.
    static void ScheduleLoadLevel(Managed::String* levelName, LoadLevelType type, bool isMultiplayer);
    // Never null: a level that cannot be found or read is a new empty one, after a log line.
    static Level* ResourceLoadLevelSP(Managed::String* levelName, LoadLevelType type);
    // Reads the level `levelName` of the subscribed folder at once; the fallback empty level when it
    // cannot be read.
    static void ScheduleLoadSubscribedLevel(Managed::String* levelName);
    // The thread-pool form of the level load: reads levelToProcess by LoadType and isMulti into
    // LevelRetrieved and raises the ready flag. It touches no HUD or menu: a box it asks for, and the
    // return to the main menu after a broken level of the campaign, are made by the next Update.
    static void LoadLevelSP(Managed::Object* obj);
    // Marks the transition's level as retrieved and hands out the loaded level.
    static void RetrieveLevelSP(Level*& levelProvided);
    // The campaign's level names from the list file in the data folder; empty, after
    // mboxFileNotFound or mboxFileCorrupted, when it is missing or does not read.
    static Managed::List<Managed::String*>* LoadCampaign();

    // Deletes the level file `filename` (with its extension) and its companion file, in the folder
    // of the editor menu's entry whose delete button was clicked last on the desktop and of the
    // selected entry elsewhere; a refused name logs, shows mboxCantSL_Levels and deletes nothing.
    static void DeleteFiles(Managed::String* filename);
    // The stored progress, or the defaults when there is none; a file that does not read is kept as
    // a backup, the defaults load and mboxFileCorrupted is shown.
    static PlayerStoredInfo* LoadPlayerInfo();
    // The stored options as LoadPlayerInfo reads progress; the defaults at once in a web player.
    static PlayerOptionsInfo* LoadPlayerOptions();
    // The level editor's illegal characters from their file, when there is one; a file that does not
    // read shows mboxFileCorrupted and keeps the characters as they were.
    static void LoadIllegalChars();
    // The level `levelName` of the folder the editor lists, in the screen's frame; an empty level
    // (after mboxFileNotFound or mboxFileCorrupted) when it cannot be read.
    static Level* LoadLevel(Managed::String* levelName);
    // The level file's path when it exists, else empty (always empty in a web player); the folder is
    // the one of the editor list's row `index`.
    static Managed::String* GetLevelPath(Managed::String* levelName, int32_t index);
    // The single-player level files, then the multiplayer ones, without their folder; an empty folder
    // lists the placeholder. Both folders are made when missing.
    static Managed::ArrayOf<Managed::String*>* RefreshCustomLevelList();
    // The options record as it is when its save starts; nothing in a web player.
    static void ScheduleSavePlayerOptions();

    // Web player: progress goes to the preferences at once.
    static void ScheduleSavePlayerProgress();
    // The web player's progress in the preferences store: appended to the record's best results, and
    // written from the shell's record.
    static void WebLoadProgress(PlayerStoredInfo* info);
    static void WebSaveProgress();
    // Clears the load flags; a save already handed to the worker still ends on its own.
    static void TerminateOperations();

    static void ShowThread() {}

    // The level is copied now, so the caller's level keeps its positions; a refused name logs, shows
    // mboxCantSL_Levels and writes nothing.
    static void ScheduleSaveLevel(Level* level);

    // Once per shell frame on the main thread: moves the shell from acquiring storage to its initial
    // load, applies what a worker load asked of the HUD, reports the finished save and starts the
    // next one.
    static void Update();
    // Blocks until nothing is queued, writing or pending; for shutdown and tests.
    static void WaitForSaves();

    // Writes the bytes beside the file and renames them over it, so that a failed write keeps the
    // old file whole; false when anything failed.
    static bool WriteFileReplacing(const std::string& path, const std::string& bytes);

    // The thread-pool item: writes the current save's bytes beside its file and renames them into
    // place. Touches no managed object.
    static void WriteCurrentSave();

    // The level the last load produced, waiting for RetrieveLevelSP.
    static Level* LevelRetrieved;

private:
    static std::atomic<bool> isSaving;
    static std::atomic<bool> saveInProcess;
    static std::atomic<bool> readyToRetrieveLevel;

    static void StartNextSave();
};
} // namespace Game
