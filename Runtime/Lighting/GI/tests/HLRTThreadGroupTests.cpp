// The GI kit's worker threads: batches run to the end of their task list on every worker, the
// workers start and stop cleanly, and a worker whose thread did not start never holds up a batch.
#include "Runtime/Lighting/GI/HLRTThreadGroup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
// Every worker loop the group starts, wrapped to count the loops alive; worker `s_Refused`'s thread
// is refused.
struct Started
{
    Thread::EntryFunction entry;
    void* userData;
};

std::atomic<int> s_Live{0};
std::atomic<int> s_Starts{0};
int s_Refused = -1;
std::mutex s_StartedLock;
std::vector<std::unique_ptr<Started>> s_Started;

void* CountingEntry(void* userData)
{
    const Started& started = *static_cast<Started*>(userData);
    s_Live.fetch_add(1);
    void* result = started.entry(started.userData);
    s_Live.fetch_sub(1);
    return result;
}

bool CountingStarter(Thread& thread, Thread::EntryFunction entry, void* userData)
{
    const int index = s_Starts.fetch_add(1);
    if (index == s_Refused)
    {
        return false;
    }
    std::lock_guard<std::mutex> lock(s_StartedLock);
    s_Started.push_back(std::make_unique<Started>(Started{entry, userData}));
    return thread.Run(&CountingEntry, s_Started.back().get());
}

struct TaskRecord
{
    std::atomic<int> runs{0};
    std::atomic<int> byWorker[8] = {};
};

void RecordTask(void* context, uint32_t, int32_t worker)
{
    auto& record = *static_cast<TaskRecord*>(context);
    record.runs.fetch_add(1);
    record.byWorker[worker].fetch_add(1);
}

class HLRTThreadGroupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Live = 0;
        s_Starts = 0;
        s_Refused = -1;
        HLRTThreadGroup::SetThreadStarterForTests(&CountingStarter);
    }

    void TearDown() override
    {
        if (group != nullptr)
        {
            group->Release();
        }
        EXPECT_EQ(s_Live.load(), 0) << "every worker left its loop";
        HLRTThreadGroup::SetThreadStarterForTests(nullptr);
        s_Started.clear();
    }

    // One batch of `count` tasks, an item per worker without stop signals.
    void RunBatch(TaskRecord& record, uint32_t count)
    {
        VorlaGI::TaskList tasks;
        tasks.function = &RecordTask;
        tasks.context = &record;
        tasks.count = count;
        std::vector<VorlaGI::WorkItem> items(size_t(group->GetThreadCount()));
        for (size_t i = 0; i < items.size(); ++i)
        {
            items[i].tasks = &tasks;
            items[i].worker = int32_t(i);
        }
        group->ExecuteBatch(items.data());
        EXPECT_GE(tasks.next.load(), count) << "the list is empty";
    }

    HLRTThreadGroup* group = nullptr;
};
} // namespace

TEST_F(HLRTThreadGroupTest, ABatchRunsEveryTaskOnceAcrossTheWorkers)
{
    group = HLRTThreadGroup::Create(4);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(HLRTThreadGroup::Create(0), nullptr);
    group->StartWorkers();
    for (int batch = 0; batch < 3; ++batch)
    {
        TaskRecord record;
        RunBatch(record, 2000);
        EXPECT_EQ(record.runs.load(), 2000);
    }
    EXPECT_EQ(s_Starts.load(), 4);
}

TEST_F(HLRTThreadGroupTest, StartingTwiceStopsTheFirstWorkersAndStoppingIdleWorkersRunsNothing)
{
    group = HLRTThreadGroup::Create(3);
    group->StartWorkers();
    group->StartWorkers();
    EXPECT_EQ(s_Starts.load(), 6);
    // The first three were joined before the second three were made.
    EXPECT_LE(s_Live.load(), 3);
    TaskRecord record;
    RunBatch(record, 30);
    EXPECT_EQ(record.runs.load(), 30);
    EXPECT_EQ(s_Live.load(), 3);

    group->StopWorkers();
    EXPECT_EQ(s_Live.load(), 0);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(group->IsWorkerRunning(i));
    }
    // Stopped again, or released, with nothing left to stop.
    group->StopWorkers();
}

TEST_F(HLRTThreadGroupTest, AWorkerWhoseThreadDidNotStartHasItsItemRunByTheSubmitter)
{
    s_Refused = 1;
    group = HLRTThreadGroup::Create(3);
    group->StartWorkers();
    EXPECT_TRUE(group->IsWorkerRunning(0));
    EXPECT_FALSE(group->IsWorkerRunning(1));
    EXPECT_TRUE(group->IsWorkerRunning(2));
    TaskRecord record;
    RunBatch(record, 300);
    EXPECT_EQ(record.runs.load(), 300);
    group->StopWorkers();
}
