// The module's fixed step with its contact filter, contact listener and report dispatch over 1,000
// Rigidbody2D game objects with a 0.5 x 0.5 BoxCollider2D each, falling from a 25 x 40 grid into a
// pile on a ground box, against a raw library world of the same boxes stepped directly with a contact
// listener appending (fixture A, fixture B, begin or end) records to a reused array and each awake
// body's pose copied into an array. Both run the same 300 steps of 0.02 s, alternately in one
// process, timed in thread processor time. The module's reports go to a counter of the Enter and
// Exit collision messages standing in for a counting script on every object (the script runtime is
// not part of this benchmark), so the figures hold the listener and the dispatch loop, not the
// script calls. Counters: both times, their ratio, the dispatch's share of the module's time and the
// message counts. Aim: the module within 1.3x of the raw world. Figures worth keeping come from the
// release preset.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/bench/Physics2DStepScenes.h"

#include <benchmark/benchmark.h>
#include <time.h>

namespace
{
constexpr int kSteps = 300;

size_t g_Enters = 0;
size_t g_Exits = 0;

void StartEngine()
{
    static const bool started = []
    {
        RunInitCallbacks();
        StartEngineClasses();
        ResolveManagerClassIDs();
        CreatePhysics2DManager();
        for (int32_t slot : {int32_t(kPhysics2DSettingsSlot), int32_t(kTimeManagerSlot)})
        {
            SetManagerBySlot(slot, CreateManagerFromCode(slot));
        }
        return true;
    }();
    (void)started;
}

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void CountMessage(Vorla::Component&, const MessageIdentifier& message, MessageData&)
{
    g_Enters += &message == &kCollisionEnter2D ? 1 : 0;
    g_Exits += &message == &kCollisionExit2D ? 1 : 0;
}

void BM_Physics2DContacts(benchmark::State& state)
{
    StartEngine();
    Physics2DStepScene layout;
    layout.recordContacts = true;
    CollisionListener2D& listener = GetPhysics2DCollisionListener();
    listener.SetMessageSink(&CountMessage);
    double module = 0.0;
    double raw = 0.0;
    double dispatch = 0.0;
    double records = 0.0;
    int round = 0;
    g_Enters = 0;
    g_Exits = 0;
    for (auto _ : state)
    {
        for (int half = 0; half < 2; ++half)
        {
            if ((half == 0) == (round % 2 == 0))
            {
                ModulePhysics2DStepScene scene(layout);
                const double start = ThreadSeconds();
                for (int step = 0; step < kSteps; ++step)
                {
                    scene.Step();
                }
                module += ThreadSeconds() - start;
            }
            else
            {
                RawPhysics2DStepScene scene(layout);
                const double start = ThreadSeconds();
                for (int step = 0; step < kSteps; ++step)
                {
                    scene.Step();
                }
                raw += ThreadSeconds() - start;
                records += double(scene.CountContactRecords());
            }
        }
        // The dispatch alone, over the records the pile holds at rest: a measure of its share.
        {
            ModulePhysics2DStepScene scene(layout);
            for (int step = 0; step < kSteps; ++step)
            {
                scene.Step();
            }
            const double start = ThreadSeconds();
            for (int step = 0; step < kSteps; ++step)
            {
                listener.DispatchReports();
            }
            dispatch += ThreadSeconds() - start;
        }
        ++round;
    }
    listener.SetMessageSink(nullptr);
    const double rounds = double(round);
    state.counters["module_ms"] = module / rounds * 1e3;
    state.counters["raw_ms"] = raw / rounds * 1e3;
    state.counters["ratio"] = module / raw;
    state.counters["dispatch_share"] = dispatch / module;
    state.counters["enters_per_run"] = double(g_Enters) / (2.0 * rounds);
    state.counters["exits_per_run"] = double(g_Exits) / (2.0 * rounds);
    state.counters["raw_records_per_run"] = records / rounds;
}

BENCHMARK(BM_Physics2DContacts)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

BENCHMARK_MAIN();
