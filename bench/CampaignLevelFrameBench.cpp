// The densest authored campaign level played by its own solution script, frame by frame on the
// stepped clock at 1/60 s, on a 1280 x 720 screen: the main thread's time per frame from the game's
// update to the end of the sprite batches, against the 16.7 ms budget of a 60 Hz frame.
//
// The level is picked at run time from the campaign's files: every level is played once by its
// solution (updates only) and the one with the most critters plus the most particles alive at once
// wins. The timed frame is what the shell runs in play: the sprite pool's clear, the play session's
// Update and Draw (its off-screen passes render their cameras inside it), the particle manager, and
// the cameras' render of the frame's sprite renderers. The GPU wait (glFinish) and the present are
// timed apart and left out. Each iteration is one frame; the level starts again, untimed, where its
// script ends, so the run covers the solution's frames evenly.
//
// Two devices, each in a process of its own (their GPU resources do not mix): the recording test
// device, and the OpenGL ES 3 device over Mesa's headless context (1280 x 720 pbuffer, llvmpipe on
// two threads unless LP_NUM_THREADS says otherwise). Counters per frame in milliseconds: `game`
// (update and draw submission), `renderers` (the cameras' render), `gpu_wait` (outside the time);
// `budget` is the timed frame's share of 16.7 ms.
#include "Classes/Vorla/InputScript.h"
#include "Game/SpriteBatch/Content/Content.h"
#include "Game/SpriteBatch/Content/GameAssets.h"
#include "Game/SpriteBatch/Drawing/ClearSprites.h"
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch2.h"
#include "Game/SpriteBatch/Particles/DecalManager.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/ScriptedSession.h"
#include "Game/SpriteBatch/Shell/SpriteBatchScene.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/Quadtree.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Game/SpriteBatch/Testing/ScriptedInput.h"
#include "GameShaderTable.h"
#include "Platform/GLContext/HeadlessGLContext.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Managers/ResourceManager.h"
#include "Runtime/Platform/Application.h"
#include "Runtime/Platform/InputFeed.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerTimeClock.h"
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"
#include "Runtime/Scripting/Bindings/PendingScriptServices.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Time/SteppedClock.h"
#include "Runtime/Time/TimeManager.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Texture.h"
#include "tools/databuilder/GameContentBuilder.h"

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Game::MKIngame;
using Game::MKMain;
using VorlaEngine::Rect;

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kBudgetMs = 1000.0 / 60.0;
// The player's start-level switch has the level in play from this frame; script lines before it
// act in its first frame (as the campaign's solution tests play them).
constexpr int64_t kLevelInPlayFrame = 190;
// A script without a quit line plays this many frames.
constexpr int64_t kIdleFrames = 3600;
// Mouse button 0's engine key code.
constexpr int32_t kMouse0 = 323;
// Entries of each of the shell's texture sets.
constexpr int32_t kStyleTextureCount = 128;

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

const std::filesystem::path kCampaignFolder = VORLA_CAMPAIGN_DIR;
const std::filesystem::path kBuiltinShaderFolder = VORLA_BUILTIN_SHADER_DIR;

enum class DeviceKind
{
    Recording,
    Mesa,
};

double NowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class BenchScreen final : public ScreenManager
{
public:
    int32_t GetWidth() const override { return kWidth; }

    int32_t GetHeight() const override { return kHeight; }
};

ScreenManager* MakeBenchScreen()
{
    return new BenchScreen();
}

// Every folder of the platform, and Mesa's shader cache, inside one temporary folder of the process.
class BenchFolders final : public PlatformFolders
{
public:
    BenchFolders()
    {
        char pattern[] = "/tmp/vorla-level-bench-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
        {
            m_Root = pattern;
        }
        for (const char* sub : {"bundle", "documents", "caches", "library", "mesa"})
        {
            std::filesystem::create_directories(m_Root + "/" + sub);
        }
        setenv("MESA_SHADER_CACHE_DIR", (m_Root + "/mesa").c_str(), 1);
    }

    ~BenchFolders() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }

    BenchFolders(const BenchFolders&) = delete;
    BenchFolders& operator=(const BenchFolders&) = delete;

    FileString GetApplicationBundlePath() const override { return FileString((m_Root + "/bundle").c_str()); }

    FileString GetUserDocumentsPath() const override { return FileString((m_Root + "/documents").c_str()); }

    FileString GetUserCachesPath() const override { return FileString((m_Root + "/caches").c_str()); }

    FileString GetHomePath() const override { return FileString(m_Root.c_str()); }

    FileString GetUserLibraryPath() const override { return FileString((m_Root + "/library").c_str()); }

private:
    std::string m_Root;
};

// One campaign level's text and its solution's input, with the frames it plays.
struct CampaignLevel
{
    int32_t number = 0;
    std::string text;
    GameTesting::ScriptedInput input;
    int64_t frames = 0;
};

bool ReadCampaign(std::vector<CampaignLevel>& levels, std::string& error)
{
    const std::string list = ReadFile(kCampaignFolder / "CampaignList.xml");
    auto* names = reinterpret_cast<Managed::List<Managed::String*>*>(
        Managed::XmlDeserialize(Managed::ClassOf<Managed::List<Managed::String*>>(), list));
    if (names == nullptr || names->Count() == 0)
    {
        error = "the campaign's name list does not read";
        return false;
    }
    for (int32_t i = 0; i < names->Count(); ++i)
    {
        CampaignLevel level;
        level.number = i + 1;
        level.text = ReadFile(kCampaignFolder / (Managed::ToUtf8((*names)[i]) + ".xml"));
        char file[16];
        std::snprintf(file, sizeof(file), "%02d.txt", level.number);
        InputScript script;
        if (!InputScript::Parse(
                ReadFile(kCampaignFolder / "solutions" / file), [](std::string_view name) { return StringToKey(name); },
                script, error))
        {
            error = std::string(file) + ": " + error;
            return false;
        }
        int64_t last = kLevelInPlayFrame + kIdleFrames;
        for (const InputScriptCommand& command : script.commands)
        {
            if (command.verb == InputScriptCommand::Verb::Quit)
            {
                last = command.frame;
                break;
            }
            const int32_t at = int32_t(std::max<int64_t>(command.frame - kLevelInPlayFrame, 0));
            switch (command.verb)
            {
                case InputScriptCommand::Verb::Down:
                    level.input.PointerTo(at, command.x, command.y).KeyDown(at, kMouse0);
                    break;
                case InputScriptCommand::Verb::Move:
                    level.input.PointerTo(at, command.x, command.y);
                    break;
                case InputScriptCommand::Verb::Up:
                    level.input.PointerTo(at, command.x, command.y).KeyUp(at, kMouse0);
                    break;
                case InputScriptCommand::Verb::Key:
                    level.input.KeyDown(at, command.keyCode);
                    break;
                case InputScriptCommand::Verb::KeyUp:
                    level.input.KeyUp(at, command.keyCode);
                    break;
                default:
                    break;
            }
        }
        level.frames = std::max<int64_t>(last - kLevelInPlayFrame, 1);
        levels.push_back(std::move(level));
    }
    return true;
}

// The engine and the game up to a play session on a 1280 x 720 desktop screen, as the game's test
// harness brings them up, on the device asked for.
class GameUnderTest
{
public:
    explicit GameUnderTest(DeviceKind kind)
        : m_Kind(kind)
    {
        GetMemoryManager().InitializeCurrentThread(0);
        if (!::FileSystem::IsCreated())
        {
            ::FileSystem::Create();
        }
        m_Folders = std::make_unique<BenchFolders>();
        SetPlatformFolders(m_Folders.get());
        const char* argv[] = {""};
        if (!CreateScriptingRootDomain("Data/Managed", "Data/Managed", 1, argv))
        {
            m_Error = "the managed runtime did not start";
            return;
        }
        RunInitCallbacks();
        StartEngineClasses();
        ResolveManagerClassIDs();
        m_Scripting = std::make_unique<::ScriptingManager>(GetEngineClassRegistryView());
        m_Scripting->GetCommonClasses().Init();
        m_Scripting->RebuildClassIDToScriptingClass();
        InstallScriptingBridgeHooks();
        if (!MakeDevice())
        {
            return;
        }
        CreateJobQueue(0);
        SetScreenManagerFactory(&MakeBenchScreen);
        InitializeScreenManager();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kWidth), float(kHeight)));
        Prismark::InitializeGlobals();
        GameShaderTable::Make(kBuiltinShaderFolder);
        InstallScriptObjectServices();
        InstallScriptBehaviourCallServices();
        VorlaEngine::PlayerPrefs::TrySetInt(Managed::InternString(Game::XNAGame::kIsMobileKey), 0);
        for (int32_t slot : {kTimeManagerSlot, kDelayedCallManagerSlot, kInputManagerSlot})
        {
            SetManagerBySlot(slot, CreateManagerFromCode(slot));
        }
        InstallPlayerTimeClock();
        SetApplicationTargetFrameRate(-1);
        m_Clock.Install(*GetTimeManager());
        if (!MakeContent() || !BuildScene())
        {
            return;
        }
        BuildSession();
        m_Ready = true;
    }

    // Never destroyed: the process ends with the run, as the player's does after its summary.
    ~GameUnderTest() = default;

    GameUnderTest(const GameUnderTest&) = delete;
    GameUnderTest& operator=(const GameUnderTest&) = delete;

    bool Ready() const { return m_Ready; }

    // The process ends without destroying the game; its temporary folder goes before that.
    void RemoveFolders()
    {
        SetPlatformFolders(nullptr);
        m_Folders.reset();
    }

    const std::string& Error() const { return m_Error; }

    const char* DeviceName() const { return m_Kind == DeviceKind::Mesa ? "mesa" : "recording"; }

    // The level put into play afresh, as the HUD's restart does: the last level's items junked, a
    // new level read from its text, the particles and decals cleared and the generator reseeded.
    bool Start(const CampaignLevel& level)
    {
        MKIngame::JunkExistingLevelItems();
        Game::GameEvents::Reset();
        Game::Level* read = MKMain::DeserializeFromText<Game::Level>(Managed::NewString(level.text));
        if (read == nullptr)
        {
            return false;
        }
        GetGlobalRandomGenerator().SetSeed(1);
        MKIngame::Quadtree = Game::Quadtree::New();
        MKIngame::LevelCurrent = read;
        MKMain::ParticleManager->Activate(read);
        MKMain::ParticleManager->RefreshGlobalParticleList();
        Game::DecalManager::Clear();
        MKIngame::Activate();
        m_Level = &level;
        m_LevelFrame = 0;
        return true;
    }

    bool LevelDone() const { return m_LevelFrame >= m_Level->frames; }

    bool Won() const { return Game::ScriptedSession::SummaryLine(0).find("result won") != std::string::npos; }

    // Times of one frame, in milliseconds.
    struct FrameTimes
    {
        double game = 0.0;
        double renderers = 0.0;
        double gpuWait = 0.0;
    };

    // One frame of the level in play; `draw` false runs the updates alone.
    FrameTimes Frame(bool draw)
    {
        m_Clock.Advance(kFrameSeconds);
        m_Level->input.Apply(int32_t(m_LevelFrame));
        ApplyInputFeedFrame();
        TimeManager* time = GetTimeManager();
        time->UpdateTime();
        ::InputManager* input = GetInputManager();
        input->ProcessInput(time->GetDeltaTime());
        const VorlaEngine::Vector3 mouse = VorlaEngine::Input::get_mousePosition();
        const float scale = MKMain::get_ScreenMatrixMultiplier().x;
        if (scale > 0.0f)
        {
            MKMain::MousePoint = Game::Point(int32_t(mouse.x / scale),
                                             int32_t((float(VorlaEngine::Screen::get_height()) - mouse.y) / scale));
        }
        MKIngame::AtDOL = MKMain::IsOnPC;

        FrameTimes times;
        GfxDevice& device = GetGfxDevice();
        const double start = NowMs();
        if (draw)
        {
            Game::ClearSprites::Instance->Update();
        }
        m_Session->Update();
        if (draw)
        {
            m_Session->Draw();
        }
        MKMain::ParticleManager->Update();
        const double updated = NowMs();
        times.game = updated - start;
        if (draw)
        {
            GetRenderManager().RenderCameras();
            if (!device.IsInsideFrame())
            {
                device.BeginFrame();
            }
            const double rendered = NowMs();
            times.renderers = rendered - updated;
            device.FinishRendering();
            times.gpuWait = NowMs() - rendered;
            device.EndFrame();
            device.PresentFrame();
        }

        MKMain::OldMousePoint = MKMain::MousePoint;
        input->InputEndFrame();
        device.ResetFrameStats();
        GetMemoryManager().PerformMaintenance(false);
        ++m_LevelFrame;
        return times;
    }

private:
    bool MakeDevice()
    {
        if (m_Kind == DeviceKind::Recording)
        {
            m_Caps = std::make_unique<ScopedGfxDeviceCaps>();
            m_Recording = std::make_unique<TestGfxDevice>();
            m_Recording->SetCallLogging(false);
            SetGfxDevice(m_Recording.get());
            return true;
        }
        m_Context = HeadlessGLContext::Create(kWidth, kHeight);
        if (m_Context == nullptr)
        {
            m_Error = "no headless GL context";
            return false;
        }
        SetGLESPlatform(m_Context.get());
        m_Gles.reset(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES30()));
        if (m_Gles == nullptr)
        {
            m_Error = "no OpenGL ES 3 device";
            return false;
        }
        SetRealGfxDevice(m_Gles.get());
        SetGfxDevice(m_Gles.get());
        m_Gles->InvalidateState();
        RegisterGlslProgramCreatorGLES();
        SpriteRenderer::CleanupClass();
        SpriteRenderer::InitializeClass();
        return true;
    }

    // The data builder's placeholder art for every texture of the game's asset table, made here and
    // named in the resource manager, where the game's content loads find what no bundle holds.
    bool MakeContent()
    {
        auto* resources = static_cast<ResourceManager*>(CreateManagerFromCode(kResourceManagerSlot));
        SetManagerBySlot(kResourceManagerSlot, resources);
        for (const Game::GameAssetEntry& entry : Game::kGameAssets)
        {
            if (entry.kind != Game::GameAssetKind::Texture)
            {
                continue;
            }
            auto* texture = dynamic_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemBaseObject));
            if (texture == nullptr || !PaintPlaceholderTexture(*texture, entry.name, entry.width, entry.height))
            {
                m_Error = std::string("the placeholder of ") + entry.name + " could not be made";
                return false;
            }
            texture->Apply(false, false);
            std::string path = entry.name;
            std::transform(path.begin(), path.end(), path.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            resources->AddPath(path, texture->GetInstanceID());
        }
        return true;
    }

    // The game's first scene without its bring-up, over a DejaVu font as the data builder embeds it.
    bool BuildScene()
    {
        InitializeTextRenderingModule();
        const std::string face = ReadFile(std::string("/usr/share/fonts/truetype/dejavu/") + Game::kGameFontSourceFile);
        if (face.empty())
        {
            m_Error = std::string("the game's font file ") + Game::kGameFontSourceFile + " is missing";
            return false;
        }
        // Both belong to the object model from here on, like the scene's other objects.
        auto* texture = dynamic_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemBaseObject));
        auto* font = dynamic_cast<TextRenderingPrivate::Font*>(
            CreateObjectByClassID(TextRenderingPrivate::Font::kClassID, 0, kMemBaseObject));
        if (texture == nullptr || font == nullptr)
        {
            m_Error = "the game's font could not be made";
            return false;
        }
        TextRenderingPrivate::FontFields& fields = font->GetWritableFields();
        fields.m_ConvertCase = -2;
        fields.m_FontSize = Game::kGameFontSize;
        fields.m_FontData.assign(face.begin(), face.end());
        fields.m_FontNames.emplace_back(Game::kGameFontFamily);
        fields.m_Texture = PPtr<Texture>(texture->GetInstanceID());
        font->AfterLoad(0);

        Game::BootstrapSceneSettings settings;
        settings.addXNAGame = false;
        settings.streamContent = false;
        settings.defaultFont = reinterpret_cast<VorlaEngine::Font*>(GetOrCreateScriptingWrapper(font));
        const Game::SpriteBatchSceneObjects scene = Game::BuildBootstrapScene(settings);
        if (scene.configuration == nullptr || MKMain::SpriteBatch == nullptr)
        {
            m_Error = "the game's scene could not be built";
            return false;
        }
        scene.mainCamera->Start();
        scene.configuration->Start();
        return true;
    }

    // The play session with its messages and buttons hidden, the stored options and progress fresh,
    // and the particle manager, as the shell has them when a level is entered.
    void BuildSession()
    {
        MKMain::SCREENAREA = Rect(0, 0, float(kWidth), float(kHeight));
        MKMain::TITLESAFEAREA = Rect(64, 36, 1152, 648);
        MKMain::GameState = Game::GameState::Ingame;
        MKMain::GT = 1.0f;
        MKMain::IsOnPC = true;
        MKMain::isFocused = true;
        MKMain::PlayerOptions = Game::PlayerOptionsInfo::New();
        MKMain::PlayerInfo = Game::PlayerStoredInfo::New();
        m_Session = MKIngame::New();
        MKMain::MKIngame = m_Session;
        for (Game::Message** msg :
             {&m_Session->msgEverythingDied, &m_Session->msgSpecialComplete, &m_Session->msgResetLevel,
              &m_Session->msgEndLevel, &m_Session->msgReadMessage, &m_Session->msgVictoryNext,
              &m_Session->msgVictoryMenu, &m_Session->msgVictoryIns, &m_Session->msgSpecialRetry,
              &m_Session->msgSpecialQuit, &MKIngame::msgFailureRestart, &MKIngame::msgFailureQuit})
        {
            *msg = Game::Message::New();
            (*msg)->Visible = false;
        }
        for (Game::MenuButton** button : {&m_Session->btnRestart, &m_Session->btnQuit, &m_Session->btnNext,
                                          &m_Session->btnMenu, &m_Session->btnInsufficient})
        {
            *button = Game::MenuButton::New(nullptr, Managed::NewString("b"), Game::MKHUD::cWhite);
            (*button)->Width = 96;
            (*button)->Height = 32;
            (*button)->set_Visible(false);
        }
        // The shell's texture sets, then the shared textures into their slots and the session's own,
        // as the shell's construction and the start-up's bulk load make them.
        for (auto** set : {&MKMain::texDebug, &MKMain::texStorm, &MKMain::texAutumn, &MKMain::texSnowy,
                           &MKMain::texDesert, &MKMain::texTropics, &MKMain::texSwamp})
        {
            *set = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Texture2D*>*>(
                Managed::NewArray(Managed::ClassOf<VorlaEngine::Texture2D>(), kStyleTextureCount));
        }
        for (const MKMain::SharedTexture& shared : MKMain::SharedTextureList(true))
        {
            if (shared.slot != nullptr)
            {
                *shared.slot = Game::Content::Load<VorlaEngine::Texture2D>(Managed::NewString(shared.name));
            }
        }
        // The shell's start-up fills the rest of the shared set (the loading screen's critter sheet).
        for (const Game::GameAssetEntry& entry : Game::kGameAssets)
        {
            if (entry.kind == Game::GameAssetKind::Texture && entry.slot >= 0 && entry.slot < kStyleTextureCount &&
                (*MKMain::texDebug)[entry.slot] == nullptr)
            {
                (*MKMain::texDebug)[entry.slot] =
                    Game::Content::Load<VorlaEngine::Texture2D>(Managed::NewString(entry.name));
            }
        }
        MKMain::RegisterTextureSizes();
        m_Session->LoadContent();
        Game::ParticleManager::InitializeClass();
        MKMain::ParticleManager = Game::ParticleManager::New();
        // The desktop's left button reaches the engine as a button, not through touches.
        GetInputManager()->SetSimulateMouseWithTouches(false);
    }

    DeviceKind m_Kind;
    bool m_Ready = false;
    std::string m_Error;
    std::unique_ptr<BenchFolders> m_Folders;
    std::unique_ptr<::ScriptingManager> m_Scripting;
    std::unique_ptr<ScopedGfxDeviceCaps> m_Caps;
    std::unique_ptr<TestGfxDevice> m_Recording;
    std::unique_ptr<HeadlessGLContext> m_Context;
    std::unique_ptr<GfxDeviceGLES> m_Gles;
    SteppedClock m_Clock{0.0};
    MKIngame* m_Session = nullptr;
    const CampaignLevel* m_Level = nullptr;
    int64_t m_LevelFrame = 0;
};

// What one play of a level's solution shows: its critters and the most particles alive at once.
struct LevelContent
{
    int32_t critters = 0;
    int32_t peakParticles = 0;
    bool won = false;
};

LevelContent PlayUpdatesOnly(GameUnderTest& game, const CampaignLevel& level)
{
    LevelContent content;
    if (!game.Start(level))
    {
        return content;
    }
    content.critters = MKIngame::OriginalCritterCount;
    while (!game.LevelDone())
    {
        game.Frame(false);
        content.peakParticles = std::max(content.peakParticles, Game::ParticleManager::TotalParticlesActive);
    }
    content.won = game.Won();
    return content;
}

void BM_DensestLevelFrame(benchmark::State& state, GameUnderTest* game, const CampaignLevel* level,
                          LevelContent content)
{
    double game_ms = 0.0;
    double renderers_ms = 0.0;
    double wait_ms = 0.0;
    int64_t plays = 0;
    int64_t won = 0;
    game->Start(*level);
    for (auto _ : state)
    {
        if (game->LevelDone())
        {
            won += game->Won() ? 1 : 0;
            ++plays;
            game->Start(*level);
        }
        const GameUnderTest::FrameTimes times = game->Frame(true);
        game_ms += times.game;
        renderers_ms += times.renderers;
        wait_ms += times.gpuWait;
        state.SetIterationTime((times.game + times.renderers) / 1000.0);
    }
    const double frames = double(state.iterations());
    state.counters["game"] = game_ms / frames;
    state.counters["renderers"] = renderers_ms / frames;
    state.counters["gpu_wait"] = wait_ms / frames;
    state.counters["budget"] = (game_ms + renderers_ms) / frames / kBudgetMs;
    state.counters["level"] = double(level->number);
    state.counters["critters"] = double(content.critters);
    state.counters["particles"] = double(content.peakParticles);
    state.counters["plays_won"] = plays > 0 ? double(won) / double(plays) : double(game->Won());
}

// What the command line may change beside the benchmark library's flags.
struct RunOptions
{
    // A campaign level number to play instead of the densest one, 0 for the densest.
    int32_t level = 0;
    // Plays of the solution the timed frames cover.
    int32_t plays = 4;
};

int RunOnDevice(DeviceKind kind, const RunOptions& options)
{
    // Left to the process's end, as the engine's objects are.
    GameUnderTest& game = *new GameUnderTest(kind);
    if (!game.Ready())
    {
        std::fprintf(stderr, "%s device: %s\n", game.DeviceName(), game.Error().c_str());
        game.RemoveFolders();
        return kind == DeviceKind::Mesa ? 0 : 1;
    }
    std::vector<CampaignLevel> levels;
    std::string error;
    if (!ReadCampaign(levels, error))
    {
        std::fprintf(stderr, "the campaign: %s\n", error.c_str());
        game.RemoveFolders();
        return 1;
    }
    size_t densest = 0;
    LevelContent densestContent;
    for (size_t i = 0; i < levels.size(); ++i)
    {
        if (options.level != 0 && levels[i].number != options.level)
        {
            continue;
        }
        const LevelContent content = PlayUpdatesOnly(game, levels[i]);
        if (!content.won)
        {
            std::fprintf(stderr, "level %d: its solution does not win it here\n", levels[i].number);
        }
        if (options.level != 0 ||
            content.critters + content.peakParticles > densestContent.critters + densestContent.peakParticles)
        {
            densest = i;
            densestContent = content;
        }
    }
    const CampaignLevel& level = levels[densest];
    std::printf("%s device: level %d, %d critters, at most %d particles alive, %lld frames of solution\n",
                game.DeviceName(), level.number, densestContent.critters, densestContent.peakParticles,
                static_cast<long long>(level.frames));
    const std::string name = std::string("BM_DensestLevelFrame/") + game.DeviceName();
    // Whole plays of the solution: every frame of it counts as much as the others.
    benchmark::RegisterBenchmark(name.c_str(), &BM_DensestLevelFrame, &game, &level, densestContent)
        ->Iterations(level.frames * options.plays)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    game.RemoveFolders();
    return 0;
}
} // namespace

// Besides the benchmark library's flags: --level=N plays campaign level N instead of the densest one,
// --plays=P times P plays of the solution (4 by default).
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RunOptions options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg.rfind("--level=", 0) == 0)
        {
            options.level = std::atoi(arg.c_str() + 8);
        }
        else if (arg.rfind("--plays=", 0) == 0)
        {
            options.plays = std::max(1, std::atoi(arg.c_str() + 8));
        }
        else
        {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    // llvmpipe starts one rasteriser thread per core unless told otherwise.
    setenv("LP_NUM_THREADS", "2", 0);
    int status = 0;
    for (DeviceKind kind : {DeviceKind::Recording, DeviceKind::Mesa})
    {
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t child = fork();
        if (child == 0)
        {
            const int code = RunOnDevice(kind, options);
            std::fflush(stdout);
            std::fflush(stderr);
            _exit(code);
        }
        int childStatus = 0;
        if (child < 0 || waitpid(child, &childStatus, 0) != child || !WIFEXITED(childStatus) ||
            WEXITSTATUS(childStatus) != 0)
        {
            std::fprintf(stderr, "the %s run failed\n", kind == DeviceKind::Mesa ? "mesa" : "recording");
            status = 1;
        }
    }
    benchmark::Shutdown();
    return status;
}
