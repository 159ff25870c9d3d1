// One play-session frame (MKIngame::Draw: the off-screen passes with their camera renders, the world
// pass, the composite effects and the level end) of a reference level on the OpenGL ES 3 device over
// Mesa's headless context (256 x 144, two llvmpipe threads): 121 objects of the drawn kinds, 300
// decals and 1,000 particles over 10 emitters, against the world pass (DrawRoutine) alone on the same
// scene. The shaders are the player's (the built-in and the game's, found by name), so the frame's
// copies, masks and blood overlay draw as in the game. Without a GL context it falls back to the
// recording device and says so.
//
// The world pass only places pooled sprites (the main camera draws them later), while the frame also
// renders its off-screen targets: five cleared targets, the blood and mask sprites and two full-screen
// copies, which llvmpipe rasterises on the benchmark's one core. BM_WorldPassAndFrameGL is the
// like-with-like floor for that: the world pass plus the frame's own GL calls, recorded once from a
// frame and issued again straight to GL with the same programs, targets, state and vertex bytes, and
// no engine code between.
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
#include "Runtime/GfxDevice/OpenGLES/GlesApiFilters.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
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
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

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
GfxDeviceGLES* g_Device = nullptr;
bool g_FrameRecorded = false;

// The GL calls of one frame, kept so they can be issued again without the engine. Every value is
// copied; of the pointer arguments only those the frame uses are understood (buffer offsets, the draw
// buffer list, matrices, the bytes written into mapped buffers), and any other pointer call makes the
// recording unusable rather than replay a dangling pointer.
class FrameCalls
{
public:
    static FrameCalls& Get()
    {
        static FrameCalls calls;
        return calls;
    }

    // Records the GL calls that `frame` makes and that reach GL: the device's filters of redundant
    // binds stay in front of the recording, and a first unrecorded run of `frame` brings their caches
    // to the steady state. False when a call could not be copied.
    bool Record(const std::function<void()>& frame)
    {
        GLint attributes = 0;
        gGles.glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
        RemoveApiFilters();
        for (int i = 0; i < GlesFunctionTable::kEntryCount; ++i)
        {
            m_Table[i] = gGles.EntryAt(i);
            const char* name = GlesFunctionTable::EntryName(i);
            void* direct = name != nullptr ? LookupGLEntryPoint(name) : nullptr;
            m_Direct[i] = direct != nullptr ? direct : m_Table[i];
        }
        InstallRecorders();
        InstallApiFilters(attributes);
        frame();
        m_Calls.clear();
        m_Usable = true;
        m_Recording = true;
        frame();
        m_Recording = false;
        RemoveApiFilters();
        for (int i = 0; i < GlesFunctionTable::kEntryCount; ++i)
        {
            gGles.SetEntryAt(i, m_Table[i]);
        }
        InstallApiFilters(attributes);
        return m_Usable && !m_Calls.empty();
    }

    // Issues the recorded calls straight to GL; the device's state caches are stale afterwards.
    void Replay() const
    {
        for (const std::function<void()>& call : m_Calls)
        {
            call();
        }
    }

    size_t Count() const { return m_Calls.size(); }

private:
    template <class T>
    static constexpr bool IsPointer = std::is_pointer_v<T>;

    template <int I, class F>
    struct Recorder;

    template <int I, class R, class... A>
    struct Recorder<I, R (*)(A...)>
    {
        using Function = R (*)(A...);

        static R Call(A... args)
        {
            FrameCalls& self = Get();
            if (!self.m_Recording)
            {
            }
            else if constexpr ((IsPointer<A> || ...) || IsPointer<R>)
            {
                self.m_Usable = false;
            }
            else
            {
                auto direct = reinterpret_cast<Function>(self.m_Direct[I]);
                self.m_Calls.push_back([direct, copied = std::make_tuple(args...)] { std::apply(direct, copied); });
            }
            return reinterpret_cast<Function>(self.m_Table[I])(args...);
        }
    };

    void InstallRecorders()
    {
#define VORLA_GLES_ENTRY(index, name, type)                                                                            \
    if (m_Table[index] != nullptr)                                                                                     \
    {                                                                                                                  \
        gGles.SetEntryAt(index, reinterpret_cast<void*>(&Recorder<index, type>::Call));                                \
    }
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionList.inl"
#undef VORLA_GLES_ENTRY
        gGles.glDrawElements = &DrawElements;
        gGles.glVertexAttribPointer = &VertexAttribPointer;
        gGles.glDrawBuffers = &DrawBuffers;
        gGles.glUniformMatrix4fv = &UniformMatrix4fv;
        gGles.glMapBufferRange = &MapBufferRange;
        gGles.glFlushMappedBufferRange = &FlushMappedBufferRange;
    }

    template <class Call>
    static void Keep(Call&& call)
    {
        FrameCalls& self = Get();
        if (self.m_Recording)
        {
            self.m_Calls.emplace_back(std::forward<Call>(call));
        }
    }

    template <class F>
    static F Direct(F, int index)
    {
        return reinterpret_cast<F>(Get().m_Direct[index]);
    }

    template <class F>
    static F Table(F, int index)
    {
        return reinterpret_cast<F>(Get().m_Table[index]);
    }

    static constexpr int kDrawElements = 35;
    static constexpr int kUniformMatrix4fv = 89;
    static constexpr int kVertexAttribPointer = 92;
    static constexpr int kDrawBuffers = 104;
    static constexpr int kMapBufferRange = 107;
    static constexpr int kFlushMappedBufferRange = 108;

    // The frame draws from bound buffers, so the pointer is an offset into the element buffer.
    static void GL_APIENTRY DrawElements(GLenum mode, GLsizei count, GLenum type, const void* offset)
    {
        auto direct = Direct(gGles.glDrawElements, kDrawElements);
        Keep([=] { direct(mode, count, type, offset); });
        Table(gGles.glDrawElements, kDrawElements)(mode, count, type, offset);
    }

    // Likewise an offset into the bound vertex buffer.
    static void GL_APIENTRY VertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                                GLsizei stride, const void* offset)
    {
        auto direct = Direct(gGles.glVertexAttribPointer, kVertexAttribPointer);
        Keep([=] { direct(index, size, type, normalized, stride, offset); });
        Table(gGles.glVertexAttribPointer, kVertexAttribPointer)(index, size, type, normalized, stride, offset);
    }

    static void GL_APIENTRY DrawBuffers(GLsizei n, const GLenum* buffers)
    {
        auto direct = Direct(gGles.glDrawBuffers, kDrawBuffers);
        std::vector<GLenum> copied(buffers, buffers + n);
        Keep([=] { direct(n, copied.data()); });
        Table(gGles.glDrawBuffers, kDrawBuffers)(n, buffers);
    }

    static void GL_APIENTRY UniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value)
    {
        auto direct = Direct(gGles.glUniformMatrix4fv, kUniformMatrix4fv);
        std::vector<GLfloat> copied(value, value + 16 * count);
        Keep([=] { direct(location, count, transpose, copied.data()); });
        Table(gGles.glUniformMatrix4fv, kUniformMatrix4fv)(location, count, transpose, value);
    }

    // The replay maps the same range with the same flags and writes the bytes the frame flushed.
    static void* GL_APIENTRY MapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access)
    {
        FrameCalls& self = Get();
        auto direct = Direct(gGles.glMapBufferRange, kMapBufferRange);
        Keep([&self, direct, target, offset, length, access]
             { self.m_Replayed[target] = static_cast<char*>(direct(target, offset, length, access)); });
        void* mapped = Table(gGles.glMapBufferRange, kMapBufferRange)(target, offset, length, access);
        self.m_Mapped[target] = static_cast<char*>(mapped);
        return mapped;
    }

    static void GL_APIENTRY FlushMappedBufferRange(GLenum target, GLintptr offset, GLsizeiptr length)
    {
        FrameCalls& self = Get();
        auto direct = Direct(gGles.glFlushMappedBufferRange, kFlushMappedBufferRange);
        const char* mapped = self.m_Mapped[target];
        if (mapped == nullptr)
        {
            self.m_Usable = self.m_Usable && !self.m_Recording;
        }
        else if (self.m_Recording)
        {
            std::vector<char> bytes(mapped + offset, mapped + offset + length);
            self.m_Calls.push_back(
                [&self, direct, target, offset, length, bytes = std::move(bytes)]
                {
                    if (char* replayed = self.m_Replayed[target])
                    {
                        std::memcpy(replayed + offset, bytes.data(), bytes.size());
                    }
                    direct(target, offset, length);
                });
        }
        Table(gGles.glFlushMappedBufferRange, kFlushMappedBufferRange)(target, offset, length);
    }

    // Mapped pointers by buffer target, while recording and while replaying.
    struct TargetPointers
    {
        std::vector<std::pair<GLenum, char*>> entries;

        char*& operator[](GLenum target)
        {
            for (auto& [key, pointer] : entries)
            {
                if (key == target)
                {
                    return pointer;
                }
            }
            return entries.emplace_back(target, nullptr).second;
        }
    };

    void* m_Table[GlesFunctionTable::kEntryCount] = {};
    void* m_Direct[GlesFunctionTable::kEntryCount] = {};
    std::vector<std::function<void()>> m_Calls;
    TargetPointers m_Mapped;
    mutable TargetPointers m_Replayed;
    bool m_Usable = true;
    bool m_Recording = false;
};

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

// Runs last: it changes GL state behind the device's back.
void BM_WorldPassAndFrameGL(benchmark::State& state)
{
    if (!g_FrameRecorded)
    {
        state.SkipWithError("no recorded frame: no headless GL context, or the frame made a call the recording "
                            "cannot copy");
        return;
    }
    const FrameCalls& calls = FrameCalls::Get();
    for (auto _ : state)
    {
        Game::ClearSprites::Instance->ManuallyClear();
        g_Session->DrawRoutine(false);
        calls.Replay();
        benchmark::ClobberMemory();
    }
    state.counters["gl_calls"] = double(calls.Count());
    ResetApiFilterCaches();
    g_Device->InvalidateState();
}

BENCHMARK(BM_WorldPassAndFrameGL)->Unit(benchmark::kMicrosecond);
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

    if (gles != nullptr)
    {
        g_Device = gles.get();
        // A few frames first, so the recorded one is a steady frame (the first one makes the blood
        // textures and draws no blood, and the first draws build the shader variants).
        for (int frame = 0; frame < 3; ++frame)
        {
            g_Session->Draw();
        }
        g_FrameRecorded = FrameCalls::Get().Record([] { g_Session->Draw(); });
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyJobQueue();
    SetRealGfxDevice(nullptr);
    SetGfxDevice(nullptr);
    return 0;
}
