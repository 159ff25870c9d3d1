// The level editor driven by scripted input over a level loaded from the custom folder: the level is
// stored with an input-chosen number of placed objects (up to the limit), loaded from its row or
// started from a typed name, then every frame takes one input action (a key, a pointer move, a
// press, hold or release of either button, a typed level name or info text, a closed message box).
// No frame may crash, the level never holds more than 121 objects, and once every save has ended
// no file beside or above the custom folder was written, replaced or removed.
#include "FuzzInput.h"
#include "FuzzManagedHeap.h"
#include "FuzzManagedSnapshot.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/DynamicTexter.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MKMultiplayerMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/IMGUI/GUIDefaults.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Text/tests/LayoutTestFont.h"
#include "Runtime/Time/TimeManager.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
using Game::MKLevelEditor;
using Game::MKMain;

// The harness's cap, not the editor's: an action reads one to five bytes, so a 4,096-byte input
// could ask for a thousand frames; past this many frames an input adds little the fuzzer can reach.
constexpr int32_t kFrames = 160;
constexpr int32_t kMaxObjects = 121;
constexpr int32_t kMouse0 = 323;
constexpr int32_t kMouse1 = 324;
constexpr int32_t kF5 = 286;
// The harness's cap, not the editor's: a test play serializes, copies and saves the whole level,
// which took a quarter of an input; past the second one an input's test plays repeat what the first
// two reached (a save, and a save over the first's file or its pending request), so further presses
// of its key are dropped.
constexpr int32_t kTestPlays = 2;
// The editor's keys, the list's keys and one that neither reads.
constexpr int32_t kKeys[] = {27, 'r', 'z', 'q', 'c', 127, 280, 281, 286, 271, 13, 304, 'a'};
// Letters, digits and the characters a name could use to leave its folder.
constexpr char16_t kNameChars[] = u"aZ0 ./\\:~-_()*?\"<>|\x01";
constexpr int32_t kStartingCounts[] = {0, 1, 3, 60, 119, 120, 121};

double g_Seconds = 0.0;
// The scratch folder of the whole run (ending in a separator) and its files outside the custom
// folder as they were made; an input that changes them aborts, so they hold for every input.
std::string g_Root;
std::vector<std::string> g_Outside;

// The text drawer and the shell's twelve fonts, made once; every input puts them back in place
// after the game's statics are reset.
Game::DynamicTexter* g_TextDrawer = nullptr;
Game::SpriteFont* g_Fonts[12] = {};

// The managed state of the shell's objects, with the engine's random numbers (a placed copy's
// object id among them) as they stood then.
struct ShellState
{
    ManagedStateSnapshot managed;
    RandomGenerator random;
};

// The shell's objects the editor works with (the main object, the menus, the storage handler's
// boxes and the editor itself, with its palette, captions and wrapped help text) as they were made
// once from the player's default seed, and per starting count as the level list then shows its
// stored level: making them and reading the list took most of a short input. Static, so the
// collector sees their arrays.
ShellState g_Made;
ShellState g_Started[std::size(kStartingCounts)];

// A folder or file under the custom folder, by its path relative to it; a file with its bytes.
struct FolderEntry
{
    std::string relative;
    bool folder = false;
    std::string bytes;
};

// The custom folder as each starting count's state found it, made again for each input.
std::vector<FolderEntry> g_StartedFolders[std::size(kStartingCounts)];

// Every game static back to its class set-up value through the game's own reset, then the shell's
// settings as the bulk load leaves them.
void ResetShell()
{
    Game::ResetGameStatics();
    MKMain::IsOnPC = true;
    MKMain::isFocused = true;
    MKMain::GT = 1.0f;
    MKMain::SCREENAREA = VorlaEngine::Rect(0.0f, 0.0f, 1280.0f, 720.0f);
    MKMain::TITLESAFEAREA = VorlaEngine::Rect(64.0f, 36.0f, 1152.0f, 648.0f);
    MKMain::isWebPlayer = false;
    Game::DynamicTexter::Instance = g_TextDrawer;
    Game::SpriteFont** fonts[] = {&MKMain::Font18,  &MKMain::Font24,  &MKMain::Font30,  &MKMain::Font36,
                                  &MKMain::Font42,  &MKMain::Font48,  &MKMain::Font18b, &MKMain::Font24b,
                                  &MKMain::Font30b, &MKMain::Font36b, &MKMain::Font42b, &MKMain::Font48b};
    static_assert(std::size(fonts) == std::size(g_Fonts));
    for (size_t i = 0; i < std::size(fonts); ++i)
    {
        *fonts[i] = g_Fonts[i];
    }
}

// The game's statics reset, then every managed static and every object reachable from them as
// they were when the shell's objects had just been made: no static or object an input changed (a
// menu transition's flags, a box left open, a moved palette object, a list grown by a test play)
// reaches the next input, so an input replays alone. The statics outside the managed records are
// at their set-up values for every input, as the reset leaves them.
void RestoreShell(const ShellState& state)
{
    ResetShell();
    state.managed.Restore();
    GetGlobalRandomGenerator() = state.random;
}

void KeepShell(ShellState& state)
{
    state.managed.Take(*Managed::FindImage(Game::kGameImage));
    state.random = GetGlobalRandomGenerator();
}

// Makes the shell's objects once, on the settings every input starts from, and keeps their state.
void MakeShell(const std::string& custom)
{
    ResetShell();
    GetGlobalRandomGenerator().SetSeed(1);
    Game::Transition::Instance = Game::Transition::New();
    MKMain::GameState = Game::GameState::LevelEditor;
    MKMain::PlayerOptions = Game::PlayerOptionsInfo::New();
    MKMain::PlayerInfo = Game::PlayerStoredInfo::New();
    auto* main = reinterpret_cast<MKMain*>(Managed::NewObject(Managed::ClassOf<MKMain>()));
    main->ApplicationCustomPath = Managed::NewString(custom);
    MKMain::Instance = main;
    Game::MKMultiplayerMenu::menuCustomLevels = Game::MenuSystem::New(8);
    MKMain::MKMainMenu = Game::MKMainMenu::New();
    Game::StorageHandler::Initialize();
    MKMain::MKLevelEditor = MKLevelEditor::New();
    Game::Transition::Instance = nullptr;
    KeepShell(g_Made);
}

double SteppedClock(void*)
{
    return g_Seconds;
}

Managed::String* TypedText(FuzzInput& in)
{
    std::u16string text;
    const uint32_t length = in.Read(1) % 48;
    for (uint32_t i = 0; i < length; ++i)
    {
        text.push_back(kNameChars[in.Read(1) % (std::size(kNameChars) - 1)]);
    }
    return Managed::NewString(std::u16string_view(text));
}

// A file's bytes through plain reads: a file stream's buffer, made and filled by the sanitizer's
// allocator for each file, cost more than the read.
std::string FileBytes(const std::string& path)
{
    std::string bytes;
    const int file = open(path.c_str(), O_RDONLY);
    if (file < 0)
    {
        return "(unreadable)";
    }
    char buffer[512];
    for (ssize_t n = 0; (n = read(file, buffer, sizeof(buffer))) > 0;)
    {
        bytes.append(buffer, size_t(n));
    }
    close(file);
    return bytes;
}

// Every file under a folder, relative to it, outside its "custom" folder. The custom folder is not
// opened: each folder opened costs a fresh 32 KiB buffer from the sanitizer's allocator.
std::vector<std::string> FilesOutsideCustom(const std::string& root)
{
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        // The root ends in a separator; a path's text past it is the relative name, without the
        // real-path look-ups of std::filesystem::relative, which took a fifth of a short input.
        const std::string relative = it->path().generic_string().substr(root.size());
        if (relative == "custom")
        {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory(error))
        {
            files.push_back(relative + "/");
            continue;
        }
        files.push_back(relative + "=" + FileBytes(it->path().string()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

int32_t ObjectCount()
{
    Game::Level* level = MKLevelEditor::LevelCurrent;
    return level != nullptr && level->ListAllObjects != nullptr ? level->ListAllObjects->Count() : 0;
}

// A stored level as the storage handler wrote it: its file under the custom folder, its bytes, and
// how many palette objects were placed to fill it.
struct StoredLevel
{
    std::string file;
    std::string bytes;
    int32_t placed = 0;
};

void PlacePaletteObject(MKLevelEditor* editor, int32_t i, Game::Level* level)
{
    Game::LevelObject* palette = (*editor->iconLvlObject)[i % editor->iAvailableObjects];
    // A placed copy joins the level itself, where its palette object stands.
    if (palette != nullptr)
    {
        palette->set_Position(VorlaEngine::Vector2(float(100 + (i % 20) * 48), float(100 + (i / 20) * 48)));
        if (level != nullptr)
        {
            palette->Clone(level);
        }
    }
}

// The stored level the run starts from, written through the storage handler as the editor saves.
// Building, serializing and saving a level of a hundred objects took most of an input, and every
// editor's palette makes the same level, so each count's file is made once, before the first
// input, and written again as it was for every input; the palette objects are moved as the build
// moved them.
std::map<int32_t, StoredLevel> g_Stored;

void WriteStoredLevel(const StoredLevel& stored, const std::string& custom)
{
    const std::string path = custom + stored.file;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << stored.bytes;
}

void StoreBaseLevel(MKLevelEditor* editor, int32_t count, const std::string& custom)
{
    std::map<int32_t, StoredLevel>& stored = g_Stored;
    if (auto found = stored.find(count); found != stored.end())
    {
        for (int32_t i = 0; i < found->second.placed; ++i)
        {
            PlacePaletteObject(editor, i, nullptr);
        }
        WriteStoredLevel(found->second, custom);
        return;
    }
    Game::Level* level = Game::Level::New();
    level->Name = Managed::NewString("Base");
    // Targets and elevators past their limit place nothing, so the palette is cycled until the
    // level holds the count asked for.
    int32_t i = 0;
    for (; level->ListAllObjects->Count() < count && i < 4 * count && editor->iAvailableObjects > 0; ++i)
    {
        PlacePaletteObject(editor, i, level);
    }
    Game::StorageHandler::ScheduleSaveLevel(level);
    Game::StorageHandler::WaitForSaves();
    // The save is the only file under the custom folder.
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(custom, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        if (it->is_regular_file(error))
        {
            std::ifstream file(it->path(), std::ios::binary);
            stored[count] = {it->path().generic_string().substr(custom.size()),
                             std::string(std::istreambuf_iterator<char>(file), {}), i};
            return;
        }
    }
}

void ShowList()
{
    MKMain::UpdateCustomLevels();
    Game::StorageHandler::UpdateCustomLevels = false;
    MKLevelEditor::menuLevelEditor->set_Active(true);
    MKLevelEditor::levelEditorStatus = Game::LevelEditorStatus::Startup;
}

void Step(MKLevelEditor* editor)
{
    g_Seconds += 1.0 / 60.0;
    GetTimeManager()->UpdateTime();
    editor->Update();
    // A test play's cover never opens here; the editor stays in front for the next action.
    Game::Transition::IsTransitioning = false;
    Game::MKIngame::LevelCurrent = nullptr;
    MKMain::GameState = Game::GameState::LevelEditor;
    MKMain::OldMousePoint = MKMain::MousePoint;
    GetInputManager()->InputEndFrame();
}

void Act(FuzzInput& in, ::InputManager& input, int32_t& testPlays)
{
    switch (in.Read(1) % 9)
    {
        case 0:
        case 1:
        {
            const int32_t key = kKeys[in.Read(1) % std::size(kKeys)];
            if (key != kF5 || ++testPlays <= kTestPlays)
            {
                input.SetKeyState(key, true);
            }
            break;
        }
        case 2:
            MKMain::MousePoint = Game::Point(int32_t(in.Read(2) % 1400) - 60, int32_t(in.Read(2) % 840) - 60);
            break;
        case 3:
            input.SetKeyState(kMouse0, true);
            break;
        case 4:
            input.SetKeyState(kMouse0, false);
            break;
        case 5:
            input.SetKeyState(kMouse1, (in.Read(1) & 1) != 0);
            break;
        case 6:
            MKLevelEditor::strLevelName = TypedText(in);
            break;
        case 7:
            MKLevelEditor::strTextEntry = TypedText(in);
            break;
        default:
            Game::MKHUD::set_CurrentMessageBox(nullptr);
            Game::MKHUD::MessageBoxOpen = false;
            break;
    }
}

void ReleaseKeys(::InputManager& input)
{
    for (int32_t key : kKeys)
    {
        input.SetKeyState(key, false);
    }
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
    RegisterAllInternalCalls();
    InitializeTextRenderingModule();
    StartEngineClasses();
    ResolveManagerClassIDs();
    SetManagerBySlot(kInputManagerSlot, CreateManagerFromCode(kInputManagerSlot));
    SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
    // One scratch folder for the run, in memory-backed storage where the machine has it: making,
    // filling and scanning a fresh one took a sixth of a short input. Only its custom folder is
    // emptied between inputs.
    std::string scratch =
        std::string(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") + "/vorla-editor-fuzz-XXXXXX";
    if (mkdtemp(scratch.data()) == nullptr)
    {
        return 1;
    }
    g_Root = scratch + "/";
    std::atexit(
        []
        {
            std::error_code error;
            std::filesystem::remove_all(g_Root, error);
        });
    std::filesystem::create_directories(g_Root + "custom/");
    // Files a name leaving the custom folder would reach first: beside it and in a folder named
    // like its level folder one step up.
    std::ofstream(g_Root + "Kept" + Game::StorageNames::kLevelExtension) << "<Level />";
    std::filesystem::create_directories(g_Root + Game::StorageNames::kSingleFolder);
    std::ofstream(g_Root + Game::StorageNames::kSingleFolder + "/Base" + Game::StorageNames::kLevelExtension)
        << "<Level />";
    g_Outside = FilesOutsideCustom(g_Root);
    GetInputManager()->SetSimulateMouseWithTouches(false);
    GetTimeManager()->SetMaximumDeltaTime(10.0f);
    GetTimeManager()->SetClock(&SteppedClock, nullptr);
    GetTimeManager()->ResetTime(true);
    // The shell's fonts as the bulk load leaves them, measuring through the text drawer's style.
    g_TextDrawer = reinterpret_cast<Game::DynamicTexter*>(Managed::NewObject(Managed::ClassOf<Game::DynamicTexter>()));
    auto* style =
        reinterpret_cast<VorlaEngine::GUIStyle*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GUIStyle>()));
    VorlaEngine::GUIStyle::Construct(style);
    g_TextDrawer->TestStyle = style;
    // The style has no font of its own, so every measurement falls back to the GUI's default font.
    // Without one each measurement reported the missing font and measured nothing, so no text wrapped.
    static ObjectPtr<TextRenderingPrivate::Font> font = LayoutTest::MakeFixedFont();
    SetGUIDefaultFont(font.get());
    for (Game::SpriteFont*& spriteFont : g_Fonts)
    {
        spriteFont = Game::SpriteFont::New();
    }
    const std::string custom = g_Root + "custom/";
    MakeShell(custom);
    for (size_t c = 0; c < std::size(kStartingCounts); ++c)
    {
        // Building a level places palette copies, which may post the HUD's limit notices: the
        // first build only makes the file, and its effects are undone.
        std::error_code error;
        RestoreShell(g_Made);
        std::filesystem::create_directories(custom);
        StoreBaseLevel(MKMain::MKLevelEditor, kStartingCounts[c], custom);
        std::filesystem::remove_all(custom, error);
        // Every input of this count starts from here: the file written again as it was, the
        // palette moved as the build moved it, the list read with the stored level in it.
        RestoreShell(g_Made);
        std::filesystem::create_directories(custom);
        Game::Transition::Instance = Game::Transition::New();
        StoreBaseLevel(MKMain::MKLevelEditor, kStartingCounts[c], custom);
        ShowList();
        Game::Transition::Instance = nullptr;
        KeepShell(g_Started[c]);
        for (auto it = std::filesystem::recursive_directory_iterator(custom, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        {
            const bool folder = it->is_directory(error);
            g_StartedFolders[c].push_back({it->path().generic_string().substr(custom.size()), folder,
                                           folder ? std::string() : FileBytes(it->path().string())});
        }
        std::filesystem::remove_all(custom, error);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const std::string custom = g_Root + "custom/";
    std::error_code error;
    std::filesystem::remove_all(custom, error);
    std::filesystem::create_directories(custom);

    const bool noticed = (in.Read(1) & 1) != 0;
    const uint32_t start = in.Read(1);
    const size_t count = (start >> 1) % std::size(kStartingCounts);
    RestoreShell(g_Started[count]);
    // A folder comes before what it holds in the listing.
    for (const FolderEntry& entry : g_StartedFolders[count])
    {
        if (entry.folder)
        {
            std::filesystem::create_directories(custom + entry.relative, error);
        }
        else
        {
            std::ofstream(custom + entry.relative, std::ios::binary) << entry.bytes;
        }
    }
    // A test play's transition runs a coroutine whose frame is freed explicitly when it ends; a
    // kept copy would be written back into freed memory, so the transition is made for each input.
    Game::Transition::Instance = Game::Transition::New();
    MKMain::PlayerInfo->Notice_LevelEditorFirstTime = noticed;
    MKLevelEditor* editor = MKMain::MKLevelEditor;
    ::InputManager& input = *GetInputManager();
    if ((start & 1) != 0)
    {
        // Loading the stored level's row.
        MKLevelEditor::menuLevelEditor->set_CurrentSelection(1);
        input.SetKeyState(271, true);
    }
    else
    {
        MKLevelEditor::menuLevelEditor->set_CurrentSelection(0);
        input.SetKeyState(271, true);
        Step(editor);
        ReleaseKeys(input);
        Game::MKHUD::set_CurrentMessageBox(nullptr);
        MKLevelEditor::strLevelName = TypedText(in);
    }
    Step(editor);
    ReleaseKeys(input);

    int32_t testPlays = 0;
    for (int32_t frame = 0; frame < kFrames; ++frame)
    {
        size_t left = 0;
        in.Rest(left);
        if (left == 0)
        {
            break;
        }
        Act(in, input, testPlays);
        Step(editor);
        ReleaseKeys(input);
        if (ObjectCount() > kMaxObjects)
        {
            std::abort();
        }
    }
    input.SetKeyState(kMouse0, false);
    input.SetKeyState(kMouse1, false);
    input.InputEndFrame();
    Game::StorageHandler::WaitForSaves();
    if (FilesOutsideCustom(g_Root) != g_Outside)
    {
        std::abort();
    }

    // What the input made stays reachable until the next input writes the made state back.
    // The editor's styles and texts hold native records that only the collector's finalizers free.
    CollectManagedGarbageEvery(256);
    return 0;
}
