// The game's text inputs. Font names as content loading reads them (from level files and screens
// alike): any text either gives a font whose size is the number its last two characters (before an
// optional bold marker) spell, or raises a runtime exception the caller can catch. Record documents
// go through the shell's XML reading the same way once its reader is installed. The campaign's name
// filter keeps a subsequence of the text and is stable. A level name names a file inside its folder
// or is refused. A stored web progress string keeps the values before its first bad slice. A
// custom level file of any content loads as a level (an empty one when it does not read), and any
// text asked about as a level name is answered without an exception. The same bytes as the
// progress, options and illegal-characters files load (or fall back) without an exception, and as a
// console command run without one.
// Nothing else may escape.
#include "FuzzManagedHeap.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Content/Content.h"
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/DynamicTexter.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelNameRule.h"
#include "Game/SpriteBatch/Records/WebProgress.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
std::string g_CustomFolder;

// The input as a whole file. Plain writes: a file stream's 8 KiB buffer, made and filled by the
// sanitizer's allocator for each of the seven files an input writes, took a fifth of a run.
void WriteInput(const std::string& path, const uint8_t* data, size_t size)
{
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0)
    {
        std::abort();
    }
    for (size_t written = 0; written < size;)
    {
        const ssize_t n = write(file, data + written, size - written);
        if (n <= 0)
        {
            std::abort();
        }
        written += size_t(n);
    }
    close(file);
}

// The size two trailing ASCII digits (before an optional bold marker) spell; -1 when they are not both digits.
int32_t TwoDigitSize(std::u16string name)
{
    if (!name.empty() && name.back() == u'b')
    {
        name.pop_back();
    }
    if (name.size() < 2)
    {
        return -1;
    }
    const char16_t tens = name[name.size() - 2];
    const char16_t ones = name[name.size() - 1];
    if (tens < u'0' || tens > u'9' || ones < u'0' || ones > u'9')
    {
        return -1;
    }
    return (tens - u'0') * 10 + (ones - u'0');
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    SkipPerInputLeakScans(argc, argv);
    RunInitCallbacks();
    const char* domainArgs[] = {""};
    if (!CreateScriptingRootDomain("Managed", "Managed", 1, domainArgs))
    {
        return 1;
    }
    // Content is started without the scene's audio container, which needs a scene.
    Game::Content::AssetRequests = Managed::NewList<VorlaEngine::AssetBundleRequest*>();
    Game::DynamicTexter::Instance =
        reinterpret_cast<Game::DynamicTexter*>(Managed::NewObject(Managed::ClassOf<Game::DynamicTexter>()));
    // Every input writes and reads a dozen files: in memory-backed storage where the machine has
    // it, so that a busy disk does not set the pace.
    std::string folder =
        std::string(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") + "/vorla-fuzz-storage-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr)
    {
        return 1;
    }
    g_CustomFolder = folder + "/";
    std::atexit(
        []
        {
            std::error_code ignored;
            std::filesystem::remove_all(g_CustomFolder, ignored);
        });
    std::filesystem::create_directories(g_CustomFolder + Game::StorageNames::kSingleFolder);
    Game::MKMain::Instance = reinterpret_cast<Game::MKMain*>(Managed::NewObject(Managed::ClassOf<Game::MKMain>()));
    Game::MKMain::Instance->ApplicationCustomPath = Managed::NewString(g_CustomFolder);
    Game::MKMain::Instance->ApplicationDataPath = Managed::NewString(g_CustomFolder + "Data/");
    std::filesystem::create_directories(g_CustomFolder + "Data/" + Game::StorageNames::kCampaignListFolder);
    std::filesystem::create_directories(g_CustomFolder + Game::StorageNames::kSubscribedFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CollectManagedGarbageEvery(1024);
    // Even sizes read as UTF-16 units, odd ones as UTF-8 text.
    std::u16string units;
    if (size % 2 == 0)
    {
        for (size_t i = 0; i + 1 < size; i += 2)
        {
            units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
        }
    }
    Managed::String* name = size % 2 == 0
                                ? Managed::NewString(std::u16string_view(units))
                                : Managed::NewString(std::string_view(reinterpret_cast<const char*>(data), size));
    const int32_t digits = TwoDigitSize(std::u16string(Managed::StringView(name)));
    bool raised = false;
    Game::SpriteFont* font = nullptr;
    try
    {
        font = Game::Content::Load<Game::SpriteFont>(name);
    }
    catch (const Managed::ManagedException&)
    {
        raised = true;
    }
    // Two digits always read as their number; otherwise a font's size is what two characters of a
    // sign, white space and one digit can spell, or the load was refused with an exception.
    if (raised ? digits >= 0
               : font == nullptr || font->Font != Game::DynamicTexter::Instance->DefaultFont ||
                     (digits >= 0 && font->Size != digits) || (digits < 0 && (font->Size < -9 || font->Size > 9)))
    {
        std::abort();
    }
    try
    {
        Game::MKMain::DeserializeFromText(Managed::ClassOf<Game::SpriteFont>(), name);
    }
    catch (const Managed::ManagedException&)
    {
    }

    const std::u16string_view text = Managed::StringView(name);
    Managed::String* stripped = Game::Campaign::Strip(name);
    const std::u16string_view kept = Managed::StringView(stripped);
    size_t at = 0;
    for (char16_t c : kept)
    {
        at = text.find(c, at);
        if (at == std::u16string_view::npos)
        {
            std::abort();
        }
        ++at;
    }
    if (Managed::StringView(Game::Campaign::Strip(stripped)) != kept)
    {
        std::abort();
    }

    // A level name either names a file inside its folder or is refused.
    std::string path;
    const bool accepted = Game::LevelNameRule::Accepts(text, u"*?");
    if (Game::LevelNameRule::LevelFilePath("/custom/levels", text, u"*?", ".lvl", path) != accepted ||
        (accepted && std::filesystem::path(path).parent_path() != std::filesystem::path("/custom/levels")))
    {
        std::abort();
    }

    // The text as a custom level file, and as a level name asked about.
    {
        WriteInput(g_CustomFolder + Game::StorageNames::kSingleFolder + "/Fuzzed" + Game::StorageNames::kLevelExtension,
                   data, size);
        if (Game::StorageHandler::ResourceLoadLevelSP(Managed::NewString("Fuzzed"), Game::LoadLevelType::Custom) ==
            nullptr)
        {
            std::abort();
        }
        Game::StorageHandler::FileExists(name, false);
        Game::StorageHandler::FileExists(name);
        if (Game::StorageHandler::LoadLevel(Managed::NewString("Fuzzed")) == nullptr)
        {
            std::abort();
        }
    }

    // The text as each start-up file, and as a console command.
    for (const char* file : {Game::StorageNames::kProgressFile, Game::StorageNames::kOptionsFile,
                             Game::StorageNames::kMobileOptionsFile, Game::StorageNames::kIllegalCharsFile})
    {
        WriteInput(g_CustomFolder + file, data, size);
    }
    if (Game::StorageHandler::LoadPlayerInfo() == nullptr || Game::StorageHandler::LoadPlayerOptions() == nullptr)
    {
        std::abort();
    }
    Game::StorageHandler::LoadIllegalChars();
    Game::InputManager::RunDebugCommand(name);

    // The text as the campaign list and as a subscribed level, and as the name the worker load and
    // the subscribed load are asked for: every load hands back a level.
    WriteInput(g_CustomFolder + "Data/" + Game::StorageNames::kCampaignListFolder +
                   Game::StorageNames::kCampaignListName + Game::StorageNames::kLevelExtension,
               data, size);
    if (Game::StorageHandler::LoadCampaign() == nullptr)
    {
        std::abort();
    }
    WriteInput(g_CustomFolder + Game::StorageNames::kSubscribedFolder + "Fuzzed" + Game::StorageNames::kLevelExtension,
               data, size);
    for (Managed::String* level : {Managed::NewString("Fuzzed"), name})
    {
        Game::StorageHandler::ScheduleLoadSubscribedLevel(level);
        Game::Level* loaded = nullptr;
        Game::StorageHandler::RetrieveLevelSP(loaded);
        if (loaded == nullptr)
        {
            std::abort();
        }
    }
    for (Game::LoadLevelType type : {Game::LoadLevelType::Custom, Game::LoadLevelType::Special})
    {
        Game::StorageHandler::levelToProcess = Managed::ToUtf8(name);
        Game::StorageHandler::LoadType = type;
        Game::StorageHandler::LoadLevelSP(nullptr);
        Game::StorageHandler::Update();
        Game::Level* loaded = nullptr;
        Game::StorageHandler::RetrieveLevelSP(loaded);
        if (loaded == nullptr)
        {
            std::abort();
        }
    }

    // A stored progress string reads as at most one value per two characters, each of two characters.
    const std::vector<int32_t> progress = Game::WebProgress::Decode(text);
    if (progress.size() > text.size() / 2)
    {
        std::abort();
    }
    for (int32_t value : progress)
    {
        if (value < -9 || value > 99)
        {
            std::abort();
        }
    }
    return 0;
}
