// One play-session frame (MKIngame::Draw: the off-screen passes with their camera renders, the world
// pass, the composite effects and the level end) of a reference level on the OpenGL ES 3 device over
// Mesa's headless context (256 x 144, two llvmpipe threads): 121 objects of the drawn kinds, 300
// decals and 1,000 particles over 10 emitters, against the world pass (DrawRoutine) alone on the same
// scene. The shaders are the player's (the built-in and the game's, found by name), so the frame's
// copies, masks and blood overlay draw as in the game. Without a GL context it falls back to the
// recording device and says so.
#include "Game/SpriteBatch/Drawing/ClearSprites.h"
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch2.h"
#include "Game/SpriteBatch/Particles/DecalManager.h"
#include "Game/SpriteBatch/Particles/Particle.h"
#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/SpriteBatchScene.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "GameShaderTable.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestSetup.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Texture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
using Game::MKIngame;
using Game::MKMain;
using VorlaEngine::Vector2;

class FixedScreen final : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 256; }

    int32_t GetHeight() const override { return 144; }
};

ScreenManager* MakeFixedScreen()
{
    return new FixedScreen();
}

MKIngame* g_Session = nullptr;

template <class T>
T* Place(Game::Level* level, int32_t texture, Vector2 at, float order)
{
    auto* obj = static_cast<T*>(Game::NewLevelObject(Managed::ClassOf<T>()));
    obj->TextureID = texture;
    obj->position = at;
    obj->DrawOrder = order;
    level->ListAllObjects->Add(obj);
    return obj;
}

// 121 objects: 60 solid blocks, 10 coloured blocks, 10 button lights, 10 buttons, 30 general
// objects and an elevator with its doors.
void BuildLevel(VorlaEngine::Texture2D* sheet)
{
    MKMain::texDebug = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Texture2D*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Texture2D>(), 64));
    for (int32_t id = 1; id < 64; ++id)
    {
        (*MKMain::texDebug)[id] = sheet;
    }
    Game::Level* level = Game::Level::New();
    level->LevelStyle = Game::LevelStyle::Debug;
    MKIngame::LevelCurrent = level;
    for (int32_t k = 0; k < 60; ++k)
    {
        Place<Game::LevelSolidObject>(level, 1, Vector2(float(k % 20) * 64.0f, float(k / 20) * 240.0f), 0.9f);
    }
    for (int32_t k = 0; k < 10; ++k)
    {
        Place<Game::LevelColoredObject>(level, 2, Vector2(float(k) * 128.0f, 100.0f), 0.9f);
        Place<Game::ButtonLight>(level, 3, Vector2(float(k) * 128.0f, 200.0f), 0.7f);
        Place<Game::Button>(level, 5, Vector2(float(k) * 128.0f, 300.0f), 0.6f);
    }
    for (int32_t k = 0; k < 30; ++k)
    {
        Place<Game::PhysObject>(level, 8, Vector2(float(k) * 40.0f, 500.0f), 0.2f);
    }
    auto* elevator = Place<Game::Elevator>(level, 6, Vector2(640.0f, 600.0f), 0.55f);
    elevator->DoorL = Place<Game::ElevatorDoor>(level, 7, Vector2(600.0f, 600.0f), 0.5f);
    elevator->DoorR = Place<Game::ElevatorDoor>(level, 7, Vector2(680.0f, 600.0f), 0.5f);
    level->Elevator1 = elevator;
    MKIngame::SortByDrawOrder(level->ListAllObjects);

    Game::DecalManager::Clear();
    for (int32_t k = 0; k < 300; ++k)
    {
        Game::Decal::New(Vector2(float(k % 40) * 32.0f, float(k / 40) * 90.0f), sheet,
                         k % 3 == 0 ? Game::DecalType::Blood : Game::DecalType::Oil);
    }

    auto* manager =
        reinterpret_cast<Game::ParticleManager*>(Managed::NewObject(Managed::ClassOf<Game::ParticleManager>()));
    manager->ParticleEmitterList = Managed::NewList<Game::ParticleEmitter*>();
    for (int32_t e = 0; e < 10; ++e)
    {
        Game::ParticleEmitter* emitter = Game::ParticleEmitter::New();
        emitter->Texture = sheet;
        emitter->pDrawSorting = e % 2 == 0 ? MKIngame::sortParticleFX : 0.3f;
        emitter->ParticleList = Managed::NewList<Game::Particle*>();
        for (int32_t p = 0; p < 100; ++p)
        {
            Game::Particle* particle = Game::Particle::New(emitter);
            particle->ParentEmitter = emitter;
            particle->Position = Vector2(float(p) * 12.0f, float(e) * 70.0f);
            emitter->ParticleList->Add(particle);
        }
        manager->ParticleEmitterList->Add(emitter);
    }
    manager->ActiveEmitters = 10;
    MKMain::ParticleManager = manager;

    g_Session = MKIngame::New();
    MKMain::MKIngame = g_Session;
    Game::MKHUD::cWhite = VorlaEngine::Color(1, 1, 1, 1);
}

void BM_SessionFrame(benchmark::State& state)
{
    for (auto _ : state)
    {
        g_Session->Draw();
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_SessionFrame)->Unit(benchmark::kMicrosecond);

void BM_WorldPassOnly(benchmark::State& state)
{
    for (auto _ : state)
    {
        Game::ClearSprites::Instance->ManuallyClear();
        g_Session->DrawRoutine(false);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_WorldPassOnly)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    TestSetup::MemoryManager memory;
    TestSetup::FileSystem files;
    TestSetup::ScriptingRuntime runtime;
    TestSetup::StartupCallbacks callbacks;
    TestSetup::EngineClasses classes;
    TestSetup::ManagerTable managers;
    TestSetup::ScriptingManager scripting;
    setenv("LP_NUM_THREADS", "2", 0);
    TestGfxDevice device;
    std::unique_ptr<GlesTestContext> context = std::make_unique<GlesTestContext>(256, 144);
    std::unique_ptr<GfxDeviceGLES> gles;
    if (context->Get() != nullptr && MakeGLESContextCurrent())
    {
        gles = std::make_unique<GfxDeviceGLES30>();
        SetRealGfxDevice(gles.get());
        SetGfxDevice(gles.get());
        gles->InvalidateState();
    }
    else
    {
        fprintf(stderr, "no headless GL context: the frames run on the recording device\n");
        SetGfxDevice(&device);
    }
    CreateJobQueue(0);
    SetScreenManagerFactory(&MakeFixedScreen);
    InitializeScreenManager();
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 256.0f, 144.0f));
    Prismark::InitializeGlobals();
    if (gles != nullptr)
    {
        RegisterGlslProgramCreatorGLES();
        SpriteRenderer::CleanupClass();
        SpriteRenderer::InitializeClass();
    }
    // The player's shader table, so that the frame's copies and blood overlay draw as in the game.
    GameShaderTable::Make(VORLA_BUILTIN_SHADER_DIR);
    VorlaEngine::PlayerPrefs::TrySetInt(Managed::InternString(Game::XNAGame::kIsMobileKey), 0);

    const Game::SpriteBatchSceneObjects scene = Game::BuildSpriteBatchScene();
    if (scene.configuration == nullptr || Game::MKMain::SpriteBatch == nullptr)
    {
        fprintf(stderr, "the sprite batch scene could not be built\n");
        return 1;
    }
    scene.mainCamera->Start();
    scene.configuration->Start();
    BuildLevel(Game::SpriteBatch::RegisterTexture(scene.sheet, Managed::NewString("Sprite Sheet")));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyJobQueue();
    SetRealGfxDevice(nullptr);
    SetGfxDevice(nullptr);
    return 0;
}
