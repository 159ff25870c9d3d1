// One HUD frame on the recording device with 40 visible messages in the main menu's fonts (18 to 48
// points, DejaVu Sans), every one automatically outlined, against the same frame with outlines and
// shadows off. The text pool's 128 slots take the outline copies of the first messages; the rest
// draw their outline from the texture rendered for them in the first frame.
#include "Game/SpriteBatch/Drawing/ClearSprites.h"
#include "Game/SpriteBatch/Drawing/DrawingNames.h"
#include "Game/SpriteBatch/Drawing/DynamicTexter.h"
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch2.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/SpriteBatchScene.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Text/tests/DynamicFontTestSupport.h"
#include "ScriptAPI/Engine/Font.h"
#include "ScriptAPI/Engine/GUISkin.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
// Builds just enough of the engine and the game's HUD to draw message captions repeatedly, then
// times that drawing with two settings of the outline and shadow flags. main does the setup in
// dependency order and leaves the HUD, the sprite pool and the text pool in g_Hud. The benchmark
// functions reach the scene only through Frame, which sets the flags, clears both pools and draws.
// The registered benchmarks therefore need main's setup to have finished before they run.
constexpr int32_t kMessages = 40;

// A constant window size keeps the layout independent of the machine's display.
class FixedScreen final : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 1280; }

    int32_t GetHeight() const override { return 720; }
};

// Matches the factory signature expected by SetScreenManagerFactory; the new object is handed to
// the caller.
ScreenManager* MakeFixedScreen()
{
    return new FixedScreen();
}

struct Hud
{
    Game::MKHUD* hud = nullptr;
    Game::ClearSprites* pool = nullptr;
    Game::DynamicTexter* texter = nullptr;
};

// Filled by main before the benchmarks run; Frame dereferences all three pointers without checking
// them.
Hud g_Hud;

// Gives the managed wrapper of a native object. The cast is unchecked, so T must be the script
// class that belongs to the object.
template <typename T>
T* ScriptOf(Object* native)
{
    return reinterpret_cast<T*>(GetOrCreateScriptingWrapper(native));
}

// The flags are static and are set on each call, so neither benchmark depends on which one ran
// before. Both pools are cleared ahead of Draw, so a frame does not add to the last one's sprites
// and texts.
void Frame(bool outlines)
{
    Game::MKMain::DrawOutlines = outlines;
    Game::MKHUD::MessageDropShadowsEnabled = outlines;
    g_Hud.pool->ManuallyClear();
    g_Hud.texter->ClearTextSlots();
    g_Hud.hud->Draw();
    benchmark::ClobberMemory();
}

void BM_HudFrameOutlined(benchmark::State& state)
{
    // The first frame renders the cached outlines; the measured frames reuse them.
    Frame(true);
    for (auto _ : state)
    {
        Frame(true);
    }
    // Counts messages, not the outline copies, so the rate compares directly with the run without
    // outlines.
    state.SetItemsProcessed(state.iterations() * kMessages);
}

BENCHMARK(BM_HudFrameOutlined)->Unit(benchmark::kMicrosecond);

void BM_HudFrameOutlinesOff(benchmark::State& state)
{
    for (auto _ : state)
    {
        Frame(false);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

BENCHMARK(BM_HudFrameOutlinesOff)->Unit(benchmark::kMicrosecond);
} // namespace

// Written out instead of BENCHMARK_MAIN because the engine and scene must exist before the
// benchmarks run.
int main(int argc, char** argv)
{
    // These locals live until main returns and are destroyed in reverse order, the memory manager
    // last.
    TestSetup::MemoryManager memory;
    TestSetup::FileSystem files;
    TestSetup::ScriptingRuntime runtime;
    TestSetup::StartupCallbacks callbacks;
    TestSetup::EngineClasses classes;
    TestSetup::ManagerTable managers;
    TestSetup::ScriptingManager scripting;
    TestGfxDevice device;
    SetGfxDevice(&device);
    // The factory has to be in place before InitializeScreenManager runs.
    SetScreenManagerFactory(&MakeFixedScreen);
    InitializeScreenManager();
    Prismark::InitializeGlobals();
    InitializeTextRenderingModule();
    VorlaEngine::PlayerPrefs::TrySetInt(Managed::InternString(Game::XNAGame::kIsMobileKey), 0);

    const Game::SpriteBatchSceneObjects scene = Game::BuildSpriteBatchScene();
    // Ends with exit code 1 before any benchmark runs.
    if (scene.configuration == nullptr || Game::MKMain::SpriteBatch == nullptr || scene.mainCamera == nullptr)
    {
        std::fprintf(stderr, "the sprite batch scene could not be built\n");
        return 1;
    }
    // main runs no engine loop, so the Start methods are called by hand.
    scene.configuration->Start();
    scene.mainCamera->Start();
    g_Hud.pool = scene.clearSprites;

    const std::string path = (std::filesystem::path(DynamicFontTest::kDejaVuFolder) / "DejaVuSans.ttf").string();
    // Owns the native font that the script wrappers below refer to, so it has to stay alive
    // through the benchmark runs.
    auto dejavu = std::make_unique<DynamicFontTest::DynamicFont>(DynamicFontTest::ReadFile(path));
    dejavu->Load();
    EngineString error;
    // The component is a generic MonoBehaviour; the class passed here makes its managed instance a
    // DynamicTexter, which the cast of GetInstance below relies on.
    auto* component = static_cast<::MonoBehaviour*>(AddComponentWithRequirements(
        *scene.shell, ::MonoBehaviour::kClassID,
        reinterpret_cast<ScriptingClassPtr>(Managed::ClassOf<Game::DynamicTexter>()), error));
    if (component == nullptr)
    {
        std::fprintf(stderr, "no text pool: %s\n", error.c_str());
        return 1;
    }
    g_Hud.texter = reinterpret_cast<Game::DynamicTexter*>(component->GetInstance());
    g_Hud.texter->DefaultFont = ScriptOf<VorlaEngine::Font>(dejavu->font.get());
    // NewObject and Construct are separate steps: the object is allocated first and its
    // constructor run on it next. The style below follows the same pattern.
    auto* material =
        reinterpret_cast<VorlaEngine::Material*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Material>()));
    VorlaEngine::Material::Construct(material, Game::MakeGameShader(Game::DrawingNames::kFontShader));
    g_Hud.texter->FontMaterial = material;
    // Texts are measured through the pool's style.
    auto* style =
        reinterpret_cast<VorlaEngine::GUIStyle*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GUIStyle>()));
    VorlaEngine::GUIStyle::Construct(style);
    g_Hud.texter->TestStyle = style;
    // Start comes after the font, material and style have been assigned to the pool.
    g_Hud.texter->Start();

    // The main menu's fonts, smallest first, as the shell lists them.
    Game::MKMain::FontList = Managed::NewList<Game::SpriteFont*>();
    // The order fixes the indices used below: 18 is at 0 and 48 at 5. The 42-point font at 4 stays
    // reachable through the list alone.
    for (int32_t size : {18, 24, 30, 36, 42, 48})
    {
        Game::SpriteFont* font = Game::SpriteFont::New();
        font->Size = size;
        font->Font = g_Hud.texter->DefaultFont;
        Game::MKMain::FontList->Add(font);
    }
    Game::MKMain::Font18 = (*Game::MKMain::FontList)[0];
    Game::MKMain::Font24 = (*Game::MKMain::FontList)[1];
    Game::MKMain::Font30 = (*Game::MKMain::FontList)[2];
    Game::MKMain::Font36 = (*Game::MKMain::FontList)[3];
    Game::MKMain::Font48 = (*Game::MKMain::FontList)[5];
    Game::MKMain::GameState = Game::GameState::MainMenu;
    Game::MKMain::SCREENAREA = VorlaEngine::Rect(0.0f, 0.0f, 1280.0f, 720.0f);
    // A margin of 5% on each side: 64 of 1280 and 36 of 720, leaving 1152 x 648.
    Game::MKMain::TITLESAFEAREA = VorlaEngine::Rect(64.0f, 36.0f, 1152.0f, 648.0f);

    g_Hud.hud = Game::MKHUD::New();
    Game::MKHUD::Construct(g_Hud.hud);
    // Equal to GameState above, so the HUD's first frame sees no change of state.
    Game::MKHUD::OldState = Game::GameState::MainMenu;
    // Leaves exactly the messages added below in the list.
    Game::MKHUD::get_MessageList()->Clear();
    Game::SpriteFont* const menuFonts[] = {Game::MKMain::Font18, Game::MKMain::Font24, Game::MKMain::Font30,
                                           Game::MKMain::Font36, Game::MKMain::Font48};
    for (int32_t i = 0; i < kMessages; ++i)
    {
        // Fonts rotate, giving eight messages to each of the five. Positions fill two columns 600
        // apart with rows 32 apart: message 0 is at (64, 36), message 1 at (664, 36) and message
        // 39 at (664, 644).
        Game::Message* message =
            Game::Message::New(Managed::NewString("Main menu caption " + std::to_string(i)), menuFonts[i % 5],
                               VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f), 0.0f,
                               VorlaEngine::Vector2(float(64 + (i % 2) * 600), float(36 + (i / 2) * 32)));
        message->Visible = true;
        Game::MKHUD::AddMessage(message);
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Game::DynamicTexter::Instance = nullptr;
    // Detaches the device while it still exists; it is a local and is destroyed when main returns.
    SetGfxDevice(nullptr);
    return 0;
}
