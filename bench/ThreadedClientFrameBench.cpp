// The sprite scene (SpriteBenchScene.h) through a threaded device client, CreateGraphicsDevice(11,
// 1), against the bare OpenGL ES 3 device, CreateGraphicsDevice(11, 4), over one surface in the
// same run; every renderer with its own material, and one material shared by all (dynamic
// batches). A frame is BeginFrame, the pending-renderer flush and the camera's render, EndFrame and
// PresentFrame, after every renderer was switched off and on.
// - Frame: the main thread's time for one frame, the previous one finished outside the figure.
// - Run: 200 frames in a row ending with FinishRendering, so the client runs a frame ahead as in
//   the game.
// Aim: the client's main-thread time per frame under 0.7x the bare device's.
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/Scene/RendererScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "bench/SpriteBenchScene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
constexpr int kRunFrames = 200;

enum Route
{
    kBare = 0,
    kThreadedClient = 1,
};

SpriteScene* g_Scenes[2] = {};
SpriteScene* g_Active = nullptr;

SpriteScene& ActivateScene(Route route)
{
    if (g_Scenes[route] == nullptr)
    {
        if (g_Active != nullptr)
        {
            g_Active->Deactivate();
            g_Active = nullptr;
        }
        RegisterGfxDeviceGLESCreators();
        RegisterGfxDeviceClientCreator();
        const uint32_t flags = route == kBare ? kGfxCreateDirect : kGfxCreateThreaded;
        g_Scenes[route] = new SpriteScene([flags] { return CreateGraphicsDevice(11, flags); });
    }
    SpriteScene& scene = *g_Scenes[route];
    if (g_Active != &scene && scene.ready)
    {
        if (g_Active != nullptr)
        {
            g_Active->Deactivate();
        }
        scene.Activate();
    }
    if (scene.ready)
    {
        g_Active = &scene;
    }
    return scene;
}

void Frame(SpriteScene& scene)
{
    scene.RenderFrame();
    scene.device->PresentFrame();
}

// Pixels of a frame just drawn that are not the camera's background, so both routes can be seen
// to draw the same sprites.
double SpritePixels(SpriteScene& scene)
{
    scene.ToggleRenderers();
    scene.device->BeginFrame();
    UpdatePendingRenderers();
    RenderFrameCameras();
    std::vector<uint8_t> pixels(size_t(kSpriteWidth) * kSpriteHeight * 4);
    GfxReadbackImage image;
    image.pixels = pixels.data();
    image.width = kSpriteWidth;
    image.height = kSpriteHeight;
    image.rowBytes = kSpriteWidth * 4;
    const bool read = scene.device->ReadbackImage(0, 0, kSpriteWidth, kSpriteHeight, image);
    scene.device->EndFrame();
    scene.device->PresentFrame();
    scene.device->FinishRendering();
    if (!read)
    {
        return -1.0;
    }
    double count = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        // The background is (0.2, 0.4, 0.6).
        if (std::abs(int(pixels[i]) - 51) > 2 || std::abs(int(pixels[i + 1]) - 102) > 2 ||
            std::abs(int(pixels[i + 2]) - 153) > 2)
        {
            ++count;
        }
    }
    return count;
}

// The scene of the benchmark's route with its materials; none, with the benchmark skipped, when it
// could not be made.
SpriteScene* SceneFor(benchmark::State& state)
{
    SpriteScene& scene = ActivateScene(Route(state.range(0)));
    if (!scene.ready)
    {
        state.SkipWithError("no headless GL context, device or sprite shader");
        return nullptr;
    }
    scene.UseOwnMaterials(state.range(1) == 0);
    return &scene;
}

void BM_Frame(benchmark::State& state)
{
    SpriteScene* made = SceneFor(state);
    if (made == nullptr)
    {
        return;
    }
    SpriteScene& scene = *made;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.device->FinishRendering();
        scene.ToggleRenderers();
        state.ResumeTiming();
        Frame(scene);
    }
    scene.device->FinishRendering();
    state.counters["sprite_pixels"] = SpritePixels(scene);
    state.SetItemsProcessed(state.iterations() * kSpriteCount);
}

void BM_Run(benchmark::State& state)
{
    SpriteScene* made = SceneFor(state);
    if (made == nullptr)
    {
        return;
    }
    SpriteScene& scene = *made;
    for (auto _ : state)
    {
        for (int frame = 0; frame < kRunFrames; ++frame)
        {
            scene.ToggleRenderers();
            Frame(scene);
        }
        scene.device->FinishRendering();
    }
    state.SetItemsProcessed(state.iterations() * kRunFrames);
}

// Arguments: the route (0 bare device, 1 threaded client), then the materials (0 own, 1 shared).
void Routes(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"client", "shared"});
    for (int shared : {0, 1})
    {
        for (int route : {kBare, kThreadedClient})
        {
            bench->Args({route, shared});
        }
    }
}

BENCHMARK(BM_Frame)->Apply(Routes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Run)->Apply(Routes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The client's render thread ends with its device; the scenes' objects stay until exit.
    if (g_Active != nullptr)
    {
        g_Active->Deactivate();
    }
    if (g_Scenes[kThreadedClient] != nullptr)
    {
        SetGfxDevice(nullptr);
        g_Scenes[kThreadedClient]->device.reset();
    }
    return 0;
}
