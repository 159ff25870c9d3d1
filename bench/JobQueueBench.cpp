// Job queue throughput against TBB's task_group on the same work:
//  - 1 M empty jobs (one ScheduleJobForEach group / task_group.run each): cost per job;
//  - 256 jobs of about 50 microseconds each: wall time, to compare with the single-thread time
//    for the speed-up over workers + 1 threads.
// Each measurement starts after one untimed round, so it shows the steady state: the job queue's
// records and TBB's task memory are already in place, as in a running game.
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <tbb/task_group.h>

#include <atomic>
#include <chrono>
#include <cmath>

namespace
{
constexpr unsigned kEmptyJobs = 1000000;
constexpr unsigned kBusyJobs = 256;

void EmptyJob(void*, unsigned) {}

// About 50 microseconds of arithmetic that the compiler cannot drop.
double BusyWork(unsigned seed)
{
    double value = seed;
    for (int i = 0; i < 14000; ++i)
    {
        value = std::sqrt(value * 1.0000001 + 1.0);
    }
    return value;
}

std::atomic<double> g_Sink{0};

void BusyJob(void*, unsigned index)
{
    g_Sink.store(BusyWork(index), std::memory_order_relaxed);
}

// Argument: the worker count, or -1 for the processor count minus one.
struct QueueScope
{
    explicit QueueScope(int64_t workers)
    {
        if (workers < 0)
        {
            CreateJobQueue();
        }
        else
        {
            CreateJobQueue(static_cast<uint32_t>(workers));
        }
    }

    ~QueueScope() { DestroyJobQueue(); }
};

void RunEmptyJobs()
{
    JobBatchHandle handle;
    ScheduleJobForEach(handle, &EmptyJob, nullptr, kEmptyJobs, nullptr, {}, kScheduleImmediate);
    AwaitJobBatch(handle);
}

void BM_JobQueueEmptyJobs(benchmark::State& state)
{
    QueueScope scope(state.range(0));
    RunEmptyJobs();
    for (auto _ : state)
    {
        RunEmptyJobs();
    }
    state.counters["ns_per_job"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEmptyJobs,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["workers"] = GetJobQueueThreadCount();
}

void BM_JobQueueEmptyJobsSeparateGroups(benchmark::State& state)
{
    QueueScope scope(state.range(0));
    constexpr unsigned kGroups = 1024;
    JobBatchHandle handles[kGroups];
    for (auto _ : state)
    {
        for (JobBatchHandle& handle : handles)
        {
            ScheduleJobForEach(handle, &EmptyJob, nullptr, 1, nullptr, {}, kScheduleImmediate);
        }
        for (JobBatchHandle& handle : handles)
        {
            AwaitJobBatch(handle);
        }
    }
    state.counters["ns_per_job"] = benchmark::Counter(static_cast<double>(state.iterations()) * kGroups,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RunTbbEmptyTasks()
{
    tbb::task_group group;
    for (unsigned i = 0; i < kEmptyJobs; ++i)
    {
        group.run([] {});
    }
    group.wait();
}

void BM_TbbEmptyTasks(benchmark::State& state)
{
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, GetProcessorCount());
    RunTbbEmptyTasks();
    for (auto _ : state)
    {
        RunTbbEmptyTasks();
    }
    state.counters["ns_per_job"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEmptyJobs,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SerialBusyJobs(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (unsigned i = 0; i < kBusyJobs; ++i)
        {
            BusyJob(nullptr, i);
        }
    }
}

void BM_JobQueueBusyJobs(benchmark::State& state)
{
    QueueScope scope(state.range(0));
    for (auto _ : state)
    {
        JobBatchHandle handle;
        ScheduleJobForEach(handle, &BusyJob, nullptr, kBusyJobs, nullptr, {}, kScheduleQueued);
        AwaitJobBatch(handle);
    }
    state.counters["threads"] = GetJobQueueThreadCount() + 1;
}

void BM_TbbBusyTasks(benchmark::State& state)
{
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, GetProcessorCount());
    for (auto _ : state)
    {
        tbb::task_group group;
        for (unsigned i = 0; i < kBusyJobs; ++i)
        {
            group.run([i] { BusyJob(nullptr, i); });
        }
        group.wait();
    }
}
} // namespace

BENCHMARK(BM_JobQueueEmptyJobs)->Arg(-1)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JobQueueEmptyJobsSeparateGroups)->Arg(-1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TbbEmptyTasks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SerialBusyJobs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JobQueueBusyJobs)->Arg(-1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TbbBusyTasks)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // The engine sets its allocators up before anything schedules jobs.
    GetMemoryManager().InitializeCurrentThread(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GetMemoryManager().PerformMaintenance(true);
    GetMemoryManager().CleanupCurrentThread();
    return 0;
}
