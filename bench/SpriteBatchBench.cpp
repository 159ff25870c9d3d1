// One level frame of the game's sprite batch on the recording device: 2048 draws (a mix of frames,
// flips and material types) and the pool's clear, against the same engine writes made straight
// through the script API on the same 2048 pooled objects in one plain loop.
#include "Game/SpriteBatch/Drawing/ClearSprites.h"
#include "Game/SpriteBatch/Drawing/DrawingNames.h"
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch2.h"
#include "Game/SpriteBatch/Drawing/SpriteHolder.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/SpriteBatchScene.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestSetup.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using Game::MaterialType;
using Game::SpriteEffects;
using VorlaEngine::Color;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// Draws per iteration in both benchmarks. The plain loop also indexes the holder list with it, so
// the pool must hold at least this many.
constexpr int32_t kDraws = 2048;

// Gives the engine a constant 1280 x 720 screen, so sprite positions do not depend on the machine.
// The plain loop's 720 is this height and has to change with it.
class FixedScreen final : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 1280; }

    int32_t GetHeight() const override { return 720; }
};

// The factory main registers; it must be registered before InitializeScreenManager runs.
ScreenManager* MakeFixedScreen()
{
    return new FixedScreen();
}

// What the benchmark bodies need from the scene. They take no arguments of their own, so main
// fills the global g_Frame before running them.
struct Frame
{
    VorlaEngine::Texture2D* sheet = nullptr;
    Game::SpriteBatch* batch = nullptr;
    Game::ClearSprites* pool = nullptr;
    Game::SpriteBatch2* configuration = nullptr;
};

Frame g_Frame;

// Draw i of a level frame: plain draws on the default material most of the time, every fourth one
// a frame of the sheet, every eighth flipped, every sixteenth on another material type.
void DrawOne(Game::SpriteBatch& batch, VorlaEngine::Texture2D* sheet, int32_t i)
{
    // A grid of 40 columns, 32 apart, fills the 1280 width. 2048 draws take 52 rows, and the last
    // starts at y = 51 * 14 = 714, still on the 720 screen.
    const Vector2 pos(float(i % 40) * 32.0f, float(i / 40) * 14.0f);
    const Color tint(1.0f, 1.0f, 1.0f, 1.0f);
    // The three conditions nest, since 16 is a multiple of 8 and of 4: a draw on another material
    // is also a flipped frame. Draw 1 is plain, 4 a frame, 8 a flipped frame, 16 flipped on
    // Grayscale and 32 flipped on Decal.
    if (i % 16 == 0)
    {
        // Must precede the draw it applies to. Nothing here sets the material back, so the
        // following draws rely on the Once setting to return to the default.
        batch.SetMaterial(i % 32 == 0 ? MaterialType::Decal : MaterialType::Grayscale, Game::DrawPersistence::Once);
    }
    if (i % 4 == 0)
    {
        const SpriteEffects effects = i % 8 == 0 ? SpriteEffects::FlipHorizontally : SpriteEffects::None;
        batch.Draw(sheet, pos, Rect(float(i % 4) * 16.0f, 0.0f, 16.0f, 16.0f), tint, 0.0f, Vector2(0, 0), 1.0f, effects,
                   0.0f);
    }
    else
    {
        batch.Draw(sheet, pos, tint);
    }
}

// Times a full frame from the clear to End, so the work that End does is included.
void BM_SpriteBatchFrame(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Clears what the previous iteration drew before drawing again, so the pool does not have
        // to grow from one frame to the next.
        g_Frame.pool->ManuallyClear();
        g_Frame.batch->Begin();
        for (int32_t i = 0; i < kDraws; ++i)
        {
            DrawOne(*g_Frame.batch, g_Frame.sheet, i);
        }
        g_Frame.batch->End();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}

BENCHMARK(BM_SpriteBatchFrame)->Unit(benchmark::kMicrosecond);

// The same writes per object without the batch's choices: sprite, material, colour, transform, the
// window and flips on the material, the layer and the enable, then every renderer off again.
void BM_PlainScriptWrites(benchmark::State& state)
{
    // Uses the batch's own pooled objects, so both benchmarks write to the same renderers.
    Managed::List<Game::SpriteHolder*>* holders = Game::SpriteHolder::Holders;
    // The result of Find is dereferenced directly, so the sheet must be registered first; main
    // does that before the benchmarks run.
    VorlaEngine::Sprite* sprite = *Game::SpriteBatch::TexToSpriteDict->Find(g_Frame.sheet);
    // The names are interned once outside the loop, so the timing covers the property writes and
    // not the string lookups.
    Managed::String* uStart = Managed::InternString(Game::DrawingNames::kUStart);
    Managed::String* vStart = Managed::InternString(Game::DrawingNames::kVStart);
    Managed::String* uWidth = Managed::InternString(Game::DrawingNames::kUWidth);
    Managed::String* vWidth = Managed::InternString(Game::DrawingNames::kVWidth);
    Managed::String* uFlip = Managed::InternString(Game::DrawingNames::kUFlip);
    Managed::String* vFlip = Managed::InternString(Game::DrawingNames::kVFlip);
    const Color tint(1.0f, 1.0f, 1.0f, 1.0f);
    const VorlaEngine::Quaternion identity(0.0f, 0.0f, 0.0f, 1.0f);
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kDraws; ++i)
        {
            Game::SpriteHolder* holder = (*holders)[i];
            // Each draw asks for its own material by index, because the window and flip values
            // below are stored on the material and would overwrite each other on a shared one.
            VorlaEngine::Material* material = g_Frame.configuration->QueueMaterial(MaterialType::AlphaBlend, i);
            holder->SpriteRenderer->set_sprite(sprite);
            holder->SpriteRenderer->set_material(material);
            holder->SpriteRenderer->set_color(tint);
            // The same grid as DrawOne with y turned to point up from the bottom: draw 41 goes to
            // x = 32, y = 720 - 14 = 706.
            holder->Transform->set_position(Vector3(float(i % 40) * 32.0f, 720.0f - float(i / 40) * 14.0f, 900.0f));
            holder->Transform->set_rotation(identity);
            holder->Transform->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
            material->SetFloat(uFlip, i % 8 == 0 ? 1.0f : 0.0f);
            material->SetFloat(vFlip, 0.0f);
            // Start and width of 0.25 select the second quarter of the texture across, at full
            // height.
            material->SetFloat(uStart, 0.25f);
            material->SetFloat(vStart, 0.0f);
            material->SetFloat(uWidth, 0.25f);
            material->SetFloat(vWidth, 1.0f);
            holder->GameObject->set_layer(0);
            holder->SpriteRenderer->set_enabled(true);
        }
        // The counterpart of the pool's clear, so each iteration begins with these renderers off,
        // as a batch frame does.
        for (int32_t i = 0; i < kDraws; ++i)
        {
            (*holders)[i]->SpriteRenderer->set_enabled(false);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}

BENCHMARK(BM_PlainScriptWrites)->Unit(benchmark::kMicrosecond);
} // namespace

// Written out instead of using BENCHMARK_MAIN because the engine, the scene and g_Frame must be
// ready before a benchmark runs. The setup objects are locals: they are built in dependency order
// and destroyed in reverse after the last benchmark.
int main(int argc, char** argv)
{
    TestSetup::MemoryManager memory;
    TestSetup::FileSystem files;
    TestSetup::ScriptingRuntime runtime;
    TestSetup::StartupCallbacks callbacks;
    TestSetup::EngineClasses classes;
    TestSetup::ManagerTable managers;
    TestSetup::ScriptingManager scripting;
    TestGfxDevice device;
    SetGfxDevice(&device);
    // The factory has to be in place before the next call, which creates the screen manager.
    SetScreenManagerFactory(&MakeFixedScreen);
    InitializeScreenManager();
    Prismark::InitializeGlobals();
    // Stored before the scene is built, so code that reads the key while building or starting sees
    // 0.
    VorlaEngine::PlayerPrefs::TrySetInt(Managed::InternString(Game::XNAGame::kIsMobileKey), 0);

    const Game::SpriteBatchSceneObjects scene = Game::BuildSpriteBatchScene();
    // Checked before any use, since the lines below and the benchmarks dereference both pointers
    // unconditionally.
    if (scene.configuration == nullptr || Game::MKMain::SpriteBatch == nullptr)
    {
        fprintf(stderr, "the sprite batch scene could not be built\n");
        return 1;
    }
    // Called by hand because no game loop runs here to do it.
    scene.configuration->Start();
    g_Frame.batch = Game::MKMain::SpriteBatch;
    g_Frame.pool = scene.clearSprites;
    g_Frame.configuration = scene.configuration;
    g_Frame.sheet = Game::SpriteBatch::RegisterTexture(scene.sheet, Managed::NewString("Sprite Sheet"));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Clears the global pointer while the device still exists; the device is a local and is
    // destroyed on return, before the setup objects.
    SetGfxDevice(nullptr);
    return 0;
}
