// Arbitrary bytes decoded into Vorla Workshop's answer records (names, titles, counts, identifiers,
// result codes) and fed through the desktop game-service manager's handlers, on the folder-backed
// service. No download is ever written outside the workshop folder, the identifier lists never grow
// past the answers' caps, and the player's own levels and the workshop levels stay unless the input
// asked to delete that one.
#include "FuzzInput.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Game/SpriteBatch/Shell/SteamMgrService.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/WorkshopService/FolderWorkshopService.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace WS = VorlaWorkshop;
using Game::SteamMgr;

// A memory-backed folder where the system has one: the folders are put back for every input, and
// on a disk that builds share their file operations waited on it.
std::filesystem::path FuzzRoot()
{
    // The error_code overloads report failure without throwing. A system with no /dev/shm makes
    // is_directory return false, and the choice falls to the temporary folder.
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path base =
        std::filesystem::is_directory(memory, error) ? memory : std::filesystem::temp_directory_path(error);
    return base / "vorla-fuzz-workshop";
}

// These five paths build on one another during static initialization, which runs in order of
// definition within a source file. Each must stay below the ones it uses, and FuzzRoot above them
// all.
const std::filesystem::path kRoot = FuzzRoot();
const std::filesystem::path kCustom = kRoot / "custom";
const std::filesystem::path kWorkshop = kCustom / "Subscribed";
// Lies under kCustom but beside kWorkshop, so the sweep in Reset never reaches it and a handler
// that strays out of the workshop folder can be caught by its absence.
const std::filesystem::path kOwnLevel = kCustom / "SPLevels" / "Mine.lvl";
const std::filesystem::path kWorkshopLevel = kWorkshop / "Theirs.lvl";

// Replaced by every Reset, so lists filled by one input do not carry over into the next.
SteamMgr* g_Manager = nullptr;
WS::FolderWorkshopService* g_Service = nullptr;

// Takes two bytes for a length of 0 to 319, then one byte per character. The result may hold zero
// bytes, so its size, not a terminator, marks its end.
std::string Text(FuzzInput& in)
{
    std::string text;
    const size_t length = in.Read(2) % 320;
    for (size_t i = 0; i < length; ++i)
    {
        // Mostly letters and the characters a path is made of.
        const uint32_t pick = in.Read(1);
        // Fourteen characters count, the written \0 among them; the minus one drops only the
        // terminator the compiler adds. A pick of 199 gives 199 % 14 = 3, an 'e'; 12 gives the
        // zero byte; 200 and above pass through as raw bytes.
        static const char kAlphabet[] = "Levels_ab./\\\0\n";
        text.push_back(pick < 200 ? kAlphabet[pick % (sizeof(kAlphabet) - 1)] : char(pick));
    }
    return text;
}

// The count may reach the cap itself but not exceed it, and an empty list is possible.
std::vector<WS::PublishedFileId> Ids(FuzzInput& in)
{
    std::vector<WS::PublishedFileId> ids;
    const size_t count = in.Read(1) % (WS::kMaxResultsPerAnswer + 1);
    for (size_t i = 0; i < count; ++i)
    {
        // Only 1000 to 1007 occur, the same range Details draws from, so identifiers repeat within
        // a list and later details can name one listed earlier.
        ids.push_back(1000 + in.Read(1) % 8);
    }
    return ids;
}

// Each field is read in its own statement, which fixes the order in which input bytes are used.
// Reordering them changes what a saved input means.
WS::RemoteStorageGetPublishedFileDetailsResult_t Details(FuzzInput& in)
{
    WS::RemoteStorageGetPublishedFileDetailsResult_t details;
    details.m_eResult = WS::Result(int32_t(in.Read(1)));
    details.m_nPublishedFileId = 1000 + in.Read(1) % 8;
    // Three of four byte values give the game's own identifier, so most records pass a comparison
    // with it; the fourth takes four more bytes for an arbitrary one.
    details.m_nConsumerAppID = (in.Read(1) & 3) != 0 ? Game::WorkshopNames::kApplicationId : in.Read(4);
    details.m_rgchTitle = Text(in);
    details.m_pchFileName = Text(in);
    details.m_hFile = in.Read(4);
    details.m_rtimeUpdated = in.Read(4);
    // The conversion lets sizes be negative: the bits 0xFFFFFFFF become -1.
    details.m_nFileSize = int32_t(in.Read(4));
    return details;
}

WS::RemoteStorageDownloadUGCResult_t Download(FuzzInput& in)
{
    WS::RemoteStorageDownloadUGCResult_t download;
    download.m_eResult = WS::Result(int32_t(in.Read(1) % 4));
    // A first byte divisible by four leads to an arbitrary 32-bit handle; otherwise a second byte
    // picks one from 5001 to 5008, so that handles recur between answers.
    download.m_hFile = in.Read(1) % 4 == 0 ? in.Read(4) : 5001 + in.Read(1) % 8;
    download.m_nSizeInBytes = int32_t(in.Read(4));
    download.m_pchFileName = Text(in);
    return download;
}

// The folders as every input starts: the two levels and nothing else below the workshop folder.
// Only what an input changed is redone, which keeps the rate of executions up.
void Reset()
{
    std::error_code error;
    // The folders must exist before the sweep lists kWorkshop and before the level files are
    // opened, since neither step creates them.
    std::filesystem::create_directories(kOwnLevel.parent_path(), error);
    std::filesystem::create_directories(kWorkshop, error);
    for (const auto& entry : std::filesystem::directory_iterator(kWorkshop, error))
    {
        if (entry.path() != kWorkshopLevel)
        {
            std::filesystem::remove_all(entry.path(), error);
        }
    }
    // The old service folder goes before the new service is set up on the same path below, so
    // nothing stored for the last input is there to be found.
    std::filesystem::remove_all(kRoot / "service", error);
    if (!std::filesystem::exists(kOwnLevel, error))
    {
        // The temporary stream closes at the end of the statement, so the text is on file before
        // any handler runs.
        std::ofstream(kOwnLevel) << "<Level mine/>";
    }
    if (!std::filesystem::exists(kWorkshopLevel, error))
    {
        std::ofstream(kWorkshopLevel) << "<Level theirs/>";
    }
    g_Service = &WS::UseFolderWorkshopServiceForTests(kRoot / "service", Game::WorkshopNames::kApplicationId);
    WS::Api::Init();
    for (int i = 0; i < 4; ++i)
    {
        g_Service->AddSubscribedItem("item", "Levels_item", "<Level/>", Game::WorkshopNames::kApplicationId, 1);
    }
    g_Manager = reinterpret_cast<SteamMgr*>(Managed::NewObject(Managed::ClassOf<SteamMgr>()));
    SteamMgr::Construct(g_Manager);
    // Set after Construct, so that the constructor cannot overwrite it.
    g_Manager->SteamIsRunning = true;
    SteamMgr::Instance = g_Manager;
    SteamMgr::GameID = Game::WorkshopNames::kApplicationId;
    Game::BindSteamMgrService(g_Manager);
}

// Needs the manager and service of the current input, so it has to run before the service is
// replaced at the end.
void Check(bool deletedTheirs)
{
    for (const std::string& written : g_Service->WrittenLocalPaths())
    {
        // The comparison is of path text, not of resolved folders: "Subscribed/a.lvl" passes,
        // while "Subscribed/../a.lvl" has the parent "Subscribed/.." and aborts, as does a file in
        // a subfolder.
        if (std::filesystem::path(written).parent_path() != kWorkshop)
        {
            std::abort();
        }
    }
    if (!std::filesystem::exists(kOwnLevel) || (!deletedTheirs && !std::filesystem::exists(kWorkshopLevel)))
    {
        std::abort();
    }
    // The array may still be null here, when no answer has set it; the two lists below are used
    // without such a test and must exist once the manager is constructed.
    if (g_Manager->subscribedFileIDs != nullptr && g_Manager->subscribedFileIDs->Length() > WS::kMaxResultsPerAnswer)
    {
        std::abort();
    }
    if (g_Manager->SubscribedFileExists->Count() > WS::kMaxResultsPerAnswer ||
        g_Manager->subscribedFileNames->Count() > WS::kMaxResultsPerAnswer)
    {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RunInitCallbacks();
    const char* argv[] = {""};
    if (!CreateScriptingRootDomain("Managed", "Managed", 1, argv))
    {
        return 1;
    }
    auto* shell = reinterpret_cast<Game::MKMain*>(Managed::NewObject(Managed::ClassOf<Game::MKMain>()));
    // The path's string ends in "custom" without a separator, so the slash is added for use as a
    // prefix.
    shell->ApplicationCustomPath = Managed::NewString(kCustom.string() + "/");
    Game::MKMain::Instance = shell;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reset();
    FuzzInput in(data, size);
    bool deletedTheirs = false;
    for (int step = 0; step < 24; ++step)
    {
        switch (in.Read(1) % 9)
        {
            case 0:
            {
                WS::RemoteStorageEnumerateUserSubscribedFilesResult_t answer;
                answer.m_eResult = WS::Result(int32_t(in.Read(1)));
                // Drawn independently of the list's length, so an answer can announce -1 or
                // millions of results while carrying five.
                answer.m_nResultsReturned = int32_t(in.Read(4));
                answer.m_rgPublishedFileId = Ids(in);
                g_Manager->OnEnumerateSubscribedFiles(answer, (in.Read(1) & 1) != 0);
                break;
            }
            case 1:
                g_Manager->OnSubscribedFileDetails(Details(in), false);
                break;
            case 2:
                g_Manager->OnGetUGCDownloadResult(Download(in), false);
                break;
            case 3:
                g_Manager->OnGetUGCUpdateRequest(Download(in), false);
                break;
            case 4:
                g_Manager->OnUpdateDownloaded(Download(in), (in.Read(1) & 1) != 0);
                break;
            case 5:
            {
                WS::RemoteStorageEnumerateUserPublishedFilesResult_t answer;
                answer.m_nResultsReturned = int32_t(in.Read(4));
                answer.m_rgPublishedFileId = Ids(in);
                g_Manager->EnumeratePublishedFiles(answer, false);
                g_Manager->OnStorage_EnumeratePublishedFiles(answer, false);
                break;
            }
            case 6:
            {
                // Decoded once and kept, so all three handlers see the same record; a call to
                // Details for each would use up further input and give them different ones.
                const WS::RemoteStorageGetPublishedFileDetailsResult_t details = Details(in);
                g_Manager->GetPublishedFileDetailsResult(details, false);
                g_Manager->OnStorage_GetPublishedFileDetails(details, false);
                g_Manager->OnGetPublishedFileTime(details, false);
                break;
            }
            case 7:
            {
                WS::RemoteStorageFileShareResult_t share;
                share.m_eResult = WS::Result(int32_t(in.Read(1)));
                share.m_rgchFilename = Text(in);
                g_Manager->OnFileShared(share, false);
                g_Manager->OnFileSharedForUpdate(share, false);
                WS::RemoteStorageDeletePublishedFileResult_t deleted;
                deleted.m_eResult = WS::Result(int32_t(in.Read(1)));
                g_Manager->OnDeletePublishedFile(deleted, false);
                break;
            }
            case 8:
            {
                const std::string name = Text(in);
                deletedTheirs = deletedTheirs || name == "Theirs";
                // Dots, separators and zero bytes in the name go through as drawn.
                SteamMgr::DeleteSubscribedFile(Managed::NewString(name));
                break;
            }
        }
        // The answers the handlers asked for arrive as the real service's would.
        WS::Api::RunCallbacks();
    }
    // Every written path and every level is still there to see, so one check at the end suffices.
    Check(deletedTheirs);
    // Teardown follows Check, which still reads the manager and the service. The files stay on
    // disk for the next Reset to put right.
    Game::UnbindSteamMgrService();
    SteamMgr::Instance = nullptr;
    WS::UseUnavailableWorkshopService();
    return 0;
}
