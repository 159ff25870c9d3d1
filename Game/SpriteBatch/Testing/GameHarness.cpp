#include "Game/SpriteBatch/Testing/GameHarness.h"

#include "Game/SpriteBatch/Content/AssetStreamer.h"
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Content/Content.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/ClearSprites.h"
#include "Game/SpriteBatch/Drawing/DynamicTexter.h"
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch2.h"
#include "Game/SpriteBatch/Drawing/SpriteHolder.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/MouseAxes.h"
#include "Game/SpriteBatch/Shell/SpriteBatchScene.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/GLContext/HeadlessGLContext.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Platform/Application.h"
#include "Runtime/Platform/InputFeed.h"
#include "Runtime/Player/PlayerInit.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerTimeClock.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/PendingScriptServices.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/SharedGameFolder.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Time/TimeManager.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/UI/UIStatics.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

extern char** environ;

namespace GameTesting
{
namespace
{
std::vector<int> g_ExitRequests;

void RecordExit(int status)
{
    g_ExitRequests.push_back(status);
}

class HarnessScreenManager final : public ScreenManager
{
public:
    int32_t GetWidth() const override { return HarnessScreen::width; }

    int32_t GetHeight() const override { return HarnessScreen::height; }

    float GetDPI() const override { return HarnessScreen::dpi; }
};

ScreenManager* MakeHarnessScreen()
{
    return new HarnessScreenManager();
}

// Every folder of the platform inside the test's own temporary folder.
class TemporaryFolders final : public PlatformFolders
{
public:
    explicit TemporaryFolders(const std::filesystem::path& root)
        : m_Root(root.string())
    {
    }

    FileString GetApplicationBundlePath() const override { return FileString((m_Root + "/bundle").c_str()); }

    FileString GetUserDocumentsPath() const override { return FileString((m_Root + "/documents").c_str()); }

    FileString GetUserCachesPath() const override { return FileString((m_Root + "/caches").c_str()); }

    FileString GetHomePath() const override { return FileString(m_Root.c_str()); }

    FileString GetUserLibraryPath() const override { return FileString((m_Root + "/library").c_str()); }

private:
    std::string m_Root;
};

std::vector<InstanceID> LoadedObjectIDs()
{
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    FindObjectIDsOfClass(Object::kClassID, &ids, true);
    std::vector<InstanceID> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// The statics the drawing layer's classes keep, which a scene's teardown leaves dangling.
void ResetDrawingStatics()
{
    Game::DynamicTexter::Instance = nullptr;
    Game::SpriteBatch::TexToSpriteDict = nullptr;
    // The bulk load records the sheets' sizes here; a later test must not see them.
    Game::SpriteBatch::TexToDimensions = nullptr;
    Game::SpriteHolder::Holders = nullptr;
    Game::SpriteBatch2::TexQuadTransforms = nullptr;
    Game::SpriteBatch2::TexQuadMaterials = nullptr;
    Game::SpriteBatch2::TexQuadRenderers = nullptr;
    Game::SpriteBatch2::Instance = nullptr;
    Game::SpriteBatch::iBeginCalls = 0;
    Game::MainCamera::Instance = nullptr;
    Game::ClearSprites::Instance = nullptr;
    Game::MKHUD::MessageList = nullptr;
    Game::MKHUD::CurrentMessageBox = nullptr;
    Game::MKHUD::showControls = false;
    Game::StorageHandler::AcquireStorage = false;
    Game::StorageHandler::StorageAcquired = false;
    Game::StorageHandler::IsLoading = false;
    Game::StorageHandler::LoadInProcess = false;
    Game::StorageHandler::AcquiringStorage = false;
    Game::StorageHandler::AcquisitionEnded = false;
    Game::StorageHandler::set_ReadyToRetrieveLevel(false);
    // A save the last test started finishes first; its indicator timers start again at zero.
    Game::StorageHandler::WaitForSaves();
    Game::StorageHandler::SaveMsgTimer = 0.0f;
    Game::StorageHandler::LoadMsgTimer = 0.0f;
    // Content, audio, streaming and campaign slots that point into the last test's scene.
    Game::Content::AudioContainer = nullptr;
    Game::Content::AssetRequests = nullptr;
    Game::AudioManager::InstanceList = nullptr;
    Game::AudioManager::SongCurrent = nullptr;
    // The fire crackle's source belongs to the last test's scene; the session's frame adjusts it.
    Game::AudioManager::sndFireCrackleSE = nullptr;
    Game::AssetStreamer::Instance = nullptr;
    Game::Campaign::Instance = nullptr;
}

// The managers a frame reads. The time and delayed-call managers come from the booted folder and are
// made here only where none is (a test took one away); the input manager is made afresh, with the
// game folder's mouse axes and the feed forgetting what it gathered, so no key, button or pointer of
// one test reaches the next.
void EnsureFrameManagers()
{
    for (int32_t slot : {kTimeManagerSlot, kDelayedCallManagerSlot})
    {
        if (GetManagerBySlot(slot) == nullptr)
        {
            SetManagerBySlot(slot, CreateManagerFromCode(slot));
        }
    }
    if (GameManager* input = GetManagerBySlot(kInputManagerSlot))
    {
        DeleteObjectNow(input);
    }
    SetManagerBySlot(kInputManagerSlot, CreateManagerFromCode(kInputManagerSlot));
    if (InputManager* made = GetInputManager())
    {
        Game::ApplyGameMouseAxes(*made);
    }
    ResetInputFeedForTests();
}

std::filesystem::path g_BundleFolder;
// The game font of the folder's first scene and its packer as loaded. Each test starts with the
// font's glyph texture emptied back to that size, so no glyph one test cached moves what a later
// test draws.
InstanceID g_StoredFont = 0;
TextRenderingPrivate::FontPackerState g_StoredFontPacker;

TextRenderingPrivate::Font* StoredFont()
{
    return dynamic_cast<TextRenderingPrivate::Font*>(FindLoadedObject(g_StoredFont));
}

void EmptyStoredFont()
{
    TextRenderingPrivate::Font* font = StoredFont();
    if (font != nullptr && font->IsDynamic())
    {
        font->GetPacker() = g_StoredFontPacker;
        font->ResetCachedTexture();
    }
}

// The data builder's command: the one the build names unless the environment names another.
std::string DataBuilderCommand()
{
    const char* given = std::getenv("VORLA_BUILD_DATA");
    return given != nullptr && given[0] != '\0' ? std::string(given) : std::string(VORLA_BUILD_DATA_COMMAND);
}

// Runs the data builder's command with `arguments`, its output into `log`; true when it exits 0.
bool RunDataBuilder(const std::vector<std::string>& arguments, const std::filesystem::path& log)
{
    const std::string command = DataBuilderCommand();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(command.c_str()));
    for (const std::string& argument : arguments)
    {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, command.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
    {
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
    {
        if (errno != EINTR)
        {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path MakeTemporaryFolder()
{
    static std::atomic<int> counter{0};
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("vorla-game-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(folder);
    for (const char* sub : {"bundle", "documents", "caches", "library"})
    {
        std::filesystem::create_directories(folder / sub);
    }
    return folder;
}
} // namespace

struct BootedGame::Steps
{
    virtual ~Steps() = default;
};

namespace
{
// Graphics start-up in the booted engine makes the recording test device.
struct RecordingSteps final : BootedGame::Steps
{
    TestSetup::RecordingGfxDevice device;
};

// The folders the process has, but for a caches folder of its own: the OpenGL ES device fixes its
// program binary cache below the caches folder when it starts, which must not be the user's.
class CachesInFolder final : public PlatformFolders
{
public:
    CachesInFolder(const PlatformFolders& others, const std::filesystem::path& caches)
        : m_Others(others)
        , m_Caches(caches.string())
    {
    }

    FileString GetApplicationBundlePath() const override { return m_Others.GetApplicationBundlePath(); }

    FileString GetUserDocumentsPath() const override { return m_Others.GetUserDocumentsPath(); }

    FileString GetUserCachesPath() const override { return FileString(m_Caches.c_str()); }

    FileString GetHomePath() const override { return m_Others.GetHomePath(); }

    FileString GetUserLibraryPath() const override { return m_Others.GetUserLibraryPath(); }

private:
    const PlatformFolders& m_Others;
    std::string m_Caches;
};

// Graphics start-up in the booted engine makes the OpenGL ES 3 device over a headless context on
// Mesa's surfaceless EGL; the context outlives the device, which the engine's shutdown destroys.
// Mesa's shader cache goes into `folder`, read by the driver when the context is made.
struct MesaSteps final : BootedGame::Steps
{
    explicit MesaSteps(const std::filesystem::path& folder)
    {
        std::error_code error;
        std::filesystem::create_directories(folder / "mesa-shader-cache", error);
        setenv("MESA_SHADER_CACHE_DIR", (folder / "mesa-shader-cache").c_str(), 1);
        context = HeadlessGLContext::Create(MesaScreen::width, MesaScreen::height);
        if (context != nullptr)
        {
            SetGLESPlatform(context.get());
            RegisterGfxDeviceGLESCreators();
            SetGraphicsInterfaceChoice(3);
        }
    }

    ~MesaSteps() override
    {
        SetGraphicsInterfaceChoice(0);
        RegisterRealGfxDeviceCreator(kGfxRendererOpenGLES20, nullptr);
        RegisterRealGfxDeviceCreator(kGfxRendererOpenGLES30, nullptr);
        SetGLESPlatform(nullptr);
        context.reset();
    }

    MesaSteps(const MesaSteps&) = delete;
    MesaSteps& operator=(const MesaSteps&) = delete;

    std::unique_ptr<HeadlessGLContext> context;
};

bool g_UseMesa = false;
GfxDeviceGLES* g_MesaDevice = nullptr;

bool MesaAskedByEnvironment()
{
    const char* mesa = std::getenv("VORLA_GAME_TESTS_MESA");
    return mesa != nullptr && std::string(mesa) == "1";
}
} // namespace

namespace
{
using PlatformCall = int32_t (*)();
PlatformCall g_EnginePlatformCall = nullptr;
bool g_PlatformOverridden = false;
int32_t g_PlatformCode = 8;

// Stands in for the engine's call from the boot on, so a call site that resolved it early still
// sees a test's code.
int32_t HarnessPlatformCode()
{
    if (g_PlatformOverridden || g_EnginePlatformCall == nullptr)
    {
        return g_PlatformCode;
    }
    return g_EnginePlatformCall();
}

void InstallPlatformForwarder()
{
    constexpr const char* kPlatformCall = "VorlaEngine.Application::get_platform";
    const auto current = reinterpret_cast<PlatformCall>(Managed::ResolveInternalCall(kPlatformCall));
    if (current != &HarnessPlatformCode)
    {
        g_EnginePlatformCall = current;
    }
    Managed::RegisterInternalCall(kPlatformCall, reinterpret_cast<Managed::InternalCallFunction>(&HarnessPlatformCode));
}
} // namespace

void UsePlatformCode(int32_t code)
{
    g_PlatformOverridden = true;
    g_PlatformCode = code;
}

void UseMesa()
{
    g_UseMesa = true;
}

GfxDeviceGLES* FreshMesaDevice()
{
    if (g_MesaDevice == nullptr)
    {
        ADD_FAILURE() << "this process booted on the recording device; pixel tests run in a process booted on "
                         "Mesa (VORLA_GAME_TESTS_MESA=1 in the environment)";
        return nullptr;
    }
    if (!MakeGLESContextCurrent())
    {
        ADD_FAILURE() << "the booted GL context cannot be made current";
        return nullptr;
    }
    GfxDeviceGLES& device = *g_MesaDevice;
    SetGfxDevice(&device);
    // Sends the GL defaults for every state the cache holds, and forgets the bound program, the
    // textures on every unit and the viewport and scissor it last sent.
    device.InvalidateState();
    RenderTexture::SetActive(nullptr);
    const int32_t whole[4] = {0, 0, MesaScreen::width, MesaScreen::height};
    device.SetViewport(whole);
    device.DisableScissor();
    const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.Clear(kClearAll, transparent, 1.0f, 0);
    return &device;
}

std::vector<uint8_t> ReadMesaScreen(GfxDeviceGLES& device)
{
    std::vector<uint8_t> pixels(size_t(MesaScreen::width) * MesaScreen::height * 4, 7);
    GfxReadbackImage image;
    image.pixels = pixels.data();
    image.width = MesaScreen::width;
    image.height = MesaScreen::height;
    image.rowBytes = MesaScreen::width * 4;
    EXPECT_TRUE(device.ReadbackImage(0, 0, MesaScreen::width, MesaScreen::height, image))
        << "the back buffer could not be read back";
    return pixels;
}

BootedGame::BootedGame()
{
    InstallPlatformForwarder();
    if (MesaAskedByEnvironment())
    {
        UseMesa();
    }
    // A fatal failure here keeps every test from running.
    [this]
    {
        const std::filesystem::path bundle =
            std::filesystem::path(testing::TempDir()) / ("vorla-game-bundle-" + std::to_string(getpid()));
        std::error_code error;
        std::filesystem::remove_all(bundle, error);
        std::filesystem::create_directories(bundle, error);
        ASSERT_FALSE(error) << bundle << ": " << error.message();
        // The process's own user folders, so parallel test processes never share saves, options or
        // caches, and none reaches the user's home. Set before anything asks for the folders.
        setenv("XDG_DATA_HOME", (bundle / "user-data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (bundle / "user-caches").c_str(), 1);
        if (g_UseMesa)
        {
            auto mesa = std::make_unique<MesaSteps>(bundle);
            ASSERT_NE(mesa->context, nullptr) << "no headless GL context on Mesa";
            m_Steps = std::move(mesa);
        }
        else
        {
            m_Steps = std::make_unique<RecordingSteps>();
        }
        const std::filesystem::path log = bundle / "build-data.log";
        const bool written = TestGameFolder::LinkSharedData(bundle / "Data") ||
                             RunDataBuilder({"--quiet", "--game", (bundle / "Data").string()}, log);
        ASSERT_TRUE(written) << DataBuilderCommand() << " --game did not write " << bundle / "Data"
                             << ":\n"
                             << ReadText(log);

        g_ExitRequests.clear();
        SetProcessExitHook(&RecordExit);
        RuntimeInitialize();
        VorlaStartEngineNoGraphics(bundle.c_str());
        ASSERT_TRUE(g_ExitRequests.empty()) << "the engine did not start from " << bundle;
        {
            const PlatformFolders& folders = GetPlatformFolders();
            const CachesInFolder caches(folders, bundle / "caches");
            if (g_UseMesa)
            {
                SetPlatformFolders(&caches);
            }
            VorlaStartEngineGraphics();
            SetPlatformFolders(&folders);
        }
        ASSERT_TRUE(g_ExitRequests.empty()) << "the engine's graphics did not start";
        if (g_UseMesa)
        {
            g_MesaDevice = dynamic_cast<GfxDeviceGLES*>(GetUncheckedGfxDevice());
            ASSERT_NE(g_MesaDevice, nullptr) << "graphics start-up did not make the OpenGL ES device";
        }
        VorlaLoadFirstScene();
        ASSERT_TRUE(g_ExitRequests.empty()) << "the first scene of " << bundle << " did not load";
        ASSERT_NE(GetTimeManager(), nullptr);
        Game::BootstrapSceneSettings settings;
        ASSERT_TRUE(Game::FindStoredGameFont(settings)) << "the first scene names no " << Game::kGameFontName;
        auto* font = dynamic_cast<TextRenderingPrivate::Font*>(
            ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(settings.defaultFont)));
        ASSERT_NE(font, nullptr);
        g_StoredFont = font->GetInstanceID();
        g_StoredFontPacker = font->GetPacker();
        // The first scene's text meshes make their meshes when a font first changes; made now, they
        // belong to the booted scene, not to the first test that changes a font.
        TextRenderingPrivate::TextMesh::RebuildAll();
        // Every frame of a test runs its work on the main thread, as before any test made a queue of
        // its own; a fixture that wants one makes it and takes it down again.
        DestroyJobQueue();
        g_BundleFolder = bundle;
    }();
}

// A booted engine shuts down as the player's does after its last frame, so the files and streams it
// holds are let go, and its device destroyed, before the process ends.
BootedGame::~BootedGame()
{
    if (!g_BundleFolder.empty())
    {
        VorlaShutdown();
        g_BundleFolder.clear();
    }
    g_MesaDevice = nullptr;
}

const std::filesystem::path& BootedGame::BundleFolder()
{
    return g_BundleFolder;
}

void GameHarness::ResetGameStatics()
{
    ResetDrawingStatics();
    Game::ResetGameStatics();
    VorlaEngine::UI::ResetUIStatics();
}

std::map<std::string, std::string> GameHarness::GameStaticsFingerprint()
{
    std::map<std::string, std::string> fingerprint;
    const Managed::Image* image = Managed::FindImage(Game::kGameImage);
    if (image == nullptr)
    {
        return fingerprint;
    }
    for (const Managed::Class* klass : image->classes)
    {
        for (const Managed::Field* field : klass->fields)
        {
            if (!field->IsStatic() || field->staticAddress == nullptr)
            {
                continue;
            }
            const Managed::Class* type = field->GetClass();
            if (type == nullptr)
            {
                continue;
            }
            const std::string name = klass->name + "." + field->name;
            if (type->isEnum || type->valueType)
            {
                // An enumeration is as wide as its underlying type.
                const Managed::Class* value = type->isEnum ? type->elementClass : type;
                const int32_t size = value != nullptr ? value->valueSize : int32_t(sizeof(int32_t));
                const auto* bytes = static_cast<const char*>(field->staticAddress);
                fingerprint[name] = std::string(bytes, bytes + size);
            }
            else
            {
                const bool set = *static_cast<void* const*>(field->staticAddress) != nullptr;
                fingerprint[name] = set ? "set" : "null";
            }
        }
    }
    return fingerprint;
}

const std::vector<int>& GameHarness::ExitRequests() const
{
    return g_ExitRequests;
}

void GameHarness::SetUp()
{
    // The engine's start-up registers its own calls after the boot step, so the stand-in goes in
    // again before every test's first frame.
    InstallPlatformForwarder();
    m_Before = LoadedObjectIDs();
    m_FramesRun = 0;
    m_DrawLog = Game::DrawLog();
    m_PreviousDevice = GetUncheckedGfxDevice();
    SetGfxDevice(&Device());
    m_HadScreen = GetScreenManagerPtr() != nullptr;
    CleanupScreenManager();
    SetScreenManagerFactory(&MakeHarnessScreen);
    InitializeScreenManager();
    Prismark::InitializeGlobals();
    // The boot brought the text module up; an earlier test's tear-down may have taken it down since.
    InitializeTextRenderingModule();
    // What the player's start-up installs: coroutines and the script side's object services.
    InstallScriptObjectServices();
    InstallScriptBehaviourCallServices();

    m_Folder = MakeTemporaryFolder();
    m_Folders = std::make_unique<TemporaryFolders>(m_Folder);
    SetPlatformFolders(m_Folders.get());
    VorlaEngine::PlayerPrefs::DeleteAll();
    VorlaEngine::PlayerPrefs::TrySetInt(Managed::InternString(Game::XNAGame::kIsMobileKey),
                                        m_Settings.isMobile ? 1 : 0);
    ResetGameStatics();
    GetGlobalRandomGenerator().SetSeed(m_Settings.seed);
    g_ExitRequests.clear();
    SetProcessExitHook(&RecordExit);
    Game::SpriteBatch::SetDrawLog(&m_DrawLog);
    EnsureFrameManagers();
    InstallPlayerTimeClock();
    GetApplicationPlatformHooks().setTargetFrameRate = &SetApplicationTargetFrameRate;
    SetApplicationTargetFrameRate(-1);
    if (TimeManager* time = GetTimeManager())
    {
        m_Clock.Install(*time);
    }
    BeforeBuildingScene();
    BuildScene();
}

GameHarness::GameHarness() = default;

GameHarness::~GameHarness() = default;

void GameHarness::BuildScene()
{
    EmptyStoredFont();
    Game::BootstrapSceneSettings settings;
    settings.addXNAGame = m_Settings.addXNAGame;
    // The game's font and its material, as the player finds them in the folder's first scene.
    EXPECT_TRUE(Game::FindStoredGameFont(settings)) << "the booted first scene names no " << Game::kGameFontName;
    // The test's folders hold no content bundles.
    settings.streamContent = false;
    Game::BuildBootstrapScene(settings);
}

void GameHarness::RunFrames(int32_t count, double dt)
{
    for (int32_t i = 0; i < count; ++i)
    {
        m_Clock.Advance(dt);
        m_DrawLog.NextFrame();
        // The shell's frame pump hands the platform's input over before each frame.
        m_Input.Apply(m_FramesRun);
        ApplyInputFeedFrame();
        VorlaRunFrame();
        ++m_FramesRun;
    }
}

void GameHarness::RunSessionFrame(double dt)
{
    m_Clock.Advance(dt);
    m_DrawLog.NextFrame();
    m_Input.Apply(m_FramesRun);
    ApplyInputFeedFrame();
    TimeManager* time = GetTimeManager();
    if (time != nullptr)
    {
        time->UpdateTime();
    }
    ::InputManager* input = GetInputManager();
    if (input != nullptr)
    {
        input->ProcessInput(time != nullptr ? time->GetDeltaTime() : 0.0f);
    }
    Game::MKMain::UpdatePointer();
    Game::MKIngame::AtDOL = Game::MKMain::IsOnPC;
    if (Game::MKMain::MKIngame != nullptr)
    {
        Game::MKMain::MKIngame->Update();
    }
    if (Game::MKMain::ParticleManager != nullptr)
    {
        Game::MKMain::ParticleManager->Update();
    }
    if (Managed::List<Game::Message*>* messages = Game::MKHUD::MessageList)
    {
        const float gameDt = VorlaEngine::Time::get_deltaTime() * Game::MKMain::GT;
        for (int32_t i = 0; i < messages->Count(); ++i)
        {
            Game::Message* msg = (*messages)[i];
            if (msg != nullptr && msg->Visible && msg->TimerActive)
            {
                msg->DisplayTime -= gameDt;
                msg->Visible = msg->DisplayTime > 0.0f;
            }
        }
    }
    Game::MKMain::OldMousePoint = Game::MKMain::MousePoint;
    if (input != nullptr)
    {
        input->InputEndFrame();
    }
    ++m_FramesRun;
}

uint64_t GameHarness::FrameDigest() const
{
    // The frame just run is the log's current one until the next frame turns it over.
    uint64_t hash = Game::DrawLog::Hash(m_DrawLog.Current());
    const auto mix = [&hash](const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
        {
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        }
    };
    const uint64_t session = Game::MKIngame::SessionStateHash();
    mix(&session, sizeof(session));
    const int32_t states[] = {int32_t(Game::MKMain::GameState), int32_t(Game::MKMain::LoadState),
                              int32_t(Game::MKMain::TransitionStage), Game::MKMain::bTransitioning ? 1 : 0};
    mix(states, sizeof(states));
    const float fades[] = {Game::MKMain::fTransitionScale, Game::MKMain::fTransitionScaleGoal,
                           Game::MKMain::fTransitionTimer, Game::MKMain::fTransitionDivider};
    mix(fades, sizeof(fades));
    if (const Game::MKMain* shell = Game::MKMain::Instance)
    {
        const float timers[] = {shell->LogoTimer, shell->LogoTimerThreshold, shell->loadingTimer, shell->fBriefPause};
        mix(timers, sizeof(timers));
        mix(&shell->LogoStage, sizeof(shell->LogoStage));
    }
    return hash;
}

void GameHarness::TearDown()
{
    Game::SpriteBatch::SetDrawLog(nullptr);
    // The level in play keeps its fluid walls until the next tear-down; the harness's is the last.
    if (Game::MKMain::MKIngame != nullptr)
    {
        Game::MKMain::MKIngame->RemoveFluidPhysics();
    }

    // The layout cache lets go of the test's meshes; the collector does not finalize at exit, so the
    // measuring style's native half goes here.
    TextRenderingPrivate::FlushTextMeshGenerators();
    if (Game::DynamicTexter* texter = Game::DynamicTexter::Instance; texter != nullptr && texter->TestStyle != nullptr)
    {
        VorlaEngine::GUIStyle::Finalize(reinterpret_cast<Managed::Object*>(texter->TestStyle));
        texter->TestStyle = nullptr;
    }
    ResetGameStatics();
    // Game objects first (they take their components along), then the assets the scene made.
    for (bool gameObjects : {true, false})
    {
        for (InstanceID id : LoadedObjectIDs())
        {
            if (std::binary_search(m_Before.begin(), m_Before.end(), id))
            {
                continue;
            }
            Object* object = FindLoadedObject(id);
            auto* gameObject = dynamic_cast<Vorla::GameObject*>(object);
            if (gameObjects && gameObject != nullptr)
            {
                DestroyGameObject(*gameObject);
            }
            else if (!gameObjects && object != nullptr && dynamic_cast<Vorla::Component*>(object) == nullptr)
            {
                // What the test loaded from the data folder is freed here and now but keeps its id
                // in its file, so a later test (or a name table holding the id, as the shader table
                // does) loads it again; detaching it from the file would lose it for the rest of
                // the process.
                if (object->IsPersistent())
                {
                    DeleteObjectLocked(object);
                }
                else
                {
                    DeleteObjectNow(object);
                }
            }
        }
    }
    // The script side's coroutine records and other finalizable objects of the test go now; the
    // collector does not finalize at exit.
    Managed::CollectGarbage();
    if (TimeManager* time = GetTimeManager())
    {
        time->SetClock(nullptr, nullptr);
    }
    VorlaEngine::PlayerPrefs::DeleteAll();
    g_PlatformOverridden = false;
    g_PlatformCode = 8;
    SetPlatformFolders(nullptr);
    m_Folders.reset();
    std::error_code error;
    std::filesystem::remove_all(m_Folder, error);
    CleanupScreenManager();
    SetScreenManagerFactory(nullptr);
    if (m_HadScreen)
    {
        InitializeScreenManager();
    }
    SetGfxDevice(m_PreviousDevice);
    HarnessScreen::width = 1280;
    HarnessScreen::height = 720;
    HarnessScreen::dpi = 0.0f;
}
} // namespace GameTesting
