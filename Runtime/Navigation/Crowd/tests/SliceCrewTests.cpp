#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Navigation/Crowd/SliceCrew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace VorlaNav;

namespace
{
constexpr unsigned kMaxItems = 70;
constexpr unsigned kMaxMembers = 8;

struct StepRecord
{
    int step = 0;
    unsigned members = 0;
    std::atomic<int> runs[kMaxItems] = {};
    std::atomic<int> wrongStep{0};
    std::atomic<int> expectedStep{0};
    // Items running under each member number now; a number held twice at once, or one past the
    // member count, would let two threads share what a member owns.
    std::atomic<int> holders[kMaxMembers + 1] = {};
    std::atomic<int> sharedMember{0};
    std::atomic<int> memberOutOfRange{0};
};

void CountItem(void* data, unsigned item, unsigned member)
{
    StepRecord& record = *static_cast<StepRecord*>(data);
    if (record.step != record.expectedStep.load(std::memory_order_relaxed))
    {
        record.wrongStep.fetch_add(1);
    }
    if (member > record.members)
    {
        record.memberOutOfRange.fetch_add(1);
        return;
    }
    if (record.holders[member].fetch_add(1) != 0)
    {
        record.sharedMember.fetch_add(1);
    }
    record.runs[item].fetch_add(1);
    record.holders[member].fetch_sub(1);
}

// Long enough for idle members to give up spinning and sleep until the next step.
void BusyFor(std::chrono::microseconds span)
{
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end)
    {
    }
}
} // namespace

// Every item of every step runs once, with the data it was published with and under a member
// number no other thread holds meanwhile, whether members join
// from workers, cannot start because the queue has none, or sleep between steps.
TEST(SliceCrew, RunsEachItemOfEachStepOnce)
{
    struct Case
    {
        const char* what;
        unsigned workers;
        unsigned members;
    };

    const Case cases[] = {
        {"three workers", 3, 3},
        {"more members than workers", 1, 4},
        {"no workers to start members", 0, 3},
        {"the calling thread alone", 3, 0},
    };
    const unsigned counts[] = {1, 16, kMaxItems, 3};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CreateJobQueue(c.workers);
        {
            StepRecord record;
            record.members = c.members;
            SliceCrew crew;
            crew.Start(c.members);
            for (int step = 0; step < 40; ++step)
            {
                const unsigned count = counts[step % 4];
                for (std::atomic<int>& runs : record.runs)
                {
                    runs.store(0);
                }
                record.step = step;
                record.expectedStep.store(step);
                if (step % 13 == 5)
                {
                    BusyFor(std::chrono::microseconds(1000));
                }
                crew.Run(&CountItem, &record, count);
                for (unsigned item = 0; item < kMaxItems; ++item)
                {
                    ASSERT_EQ(record.runs[item].load(), item < count ? 1 : 0) << "step " << step << " item " << item;
                }
            }
            EXPECT_EQ(record.wrongStep.load(), 0);
            EXPECT_EQ(record.sharedMember.load(), 0);
            EXPECT_EQ(record.memberOutOfRange.load(), 0);
            // Members asleep at the end are let go too; the next update may begin before they
            // have left, and they join it.
            BusyFor(std::chrono::microseconds(1000));
            crew.Finish();
            for (int update = 0; update < 20; ++update)
            {
                crew.Start(c.members);
                record.expectedStep.store(record.step);
                crew.Run(&CountItem, &record, 1);
                crew.Finish();
            }
            EXPECT_EQ(record.runs[0].load(), 21);
            EXPECT_EQ(record.sharedMember.load(), 0);
            EXPECT_EQ(record.memberOutOfRange.load(), 0);
        }
        DestroyJobQueue();
    }
}
