// One PlayerLoop frame with an empty scene, no optional module and the recording test device: the
// fixed cost of a frame (time, loading, input, the empty update passes, rendering and present).
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Player/PlayerInit.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "Runtime/Serialize/PersistentManager.h"

#include <benchmark/benchmark.h>

namespace
{
void StartEngine()
{
    RuntimeInitialize();
    CreateScriptingRootDomain("", "", 0, nullptr);
    InitPersistentManager();
    InitializeEngine();
    InitializeEngineGraphics();
    SetGraphicsInterfaceChoice(3);
    RegisterTestGfxDevice(kGfxRendererOpenGLES30);
    TestGfxDevice::SetDefaultCallLogging(false);
    InitializeGfxDevice();
    // Every project manager made from code, as a project without settings has them.
    RebuildManagerTable();
}

void BM_PlayerLoopEmptyScene(benchmark::State& state)
{
    static const bool started = (StartEngine(), true);
    (void)started;
    for (auto _ : state)
    {
        PlayerLoop();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_PlayerLoopEmptyScene)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
