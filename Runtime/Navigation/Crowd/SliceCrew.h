#pragma once

// Job-queue workers that join a crowd update and take the items of each of its steps as the calling
// thread publishes them, so a step starts without waking anyone. Items are claimed, never assigned:
// the calling thread takes whatever no member has, so a member that starts late or not at all only
// slows the update, and which thread runs an item changes no result. Each thread claims from a run
// of items of its own first, so a thread tends to take the same items step after step, and then,
// after a grace of about two microseconds, from the back of the others' runs. Between steps a
// member spins for a short while, then sleeps until the next step or the end. The calling thread
// wakes only the first member, which wakes the others, so their system calls are not on the
// calling thread's way. The crew outlives the update: the end of an update waits for no member, so
// a worker that lost its processor holds up nobody, and a member that starts late, or is still
// looking when the next update starts, joins whichever update then runs. Only the destructor waits
// for the members' jobs.
//
// A step's item also gets the member that runs it: 0 on the calling thread, 1 and up on the
// workers. No two threads hold one member number at a time, and no number exceeds the largest
// member count a Start was given, so a member may use a resource of its own by its number.
#include "Runtime/Core/Threads/JobQueue.h"

#include <atomic>
#include <cstdint>

namespace VorlaNav
{
class SliceCrew
{
public:
    using StepFunc = void (*)(void* data, unsigned item, unsigned member);

    SliceCrew() = default;
    // Waits for the members' jobs while the job queue they were scheduled on exists.
    ~SliceCrew();

    SliceCrew(const SliceCrew&) = delete;
    SliceCrew& operator=(const SliceCrew&) = delete;

    // Begins an update with jobs for `members` workers (fewer when the last update's jobs have
    // not all run yet: those join this one); 0 leaves the calling thread alone.
    void Start(unsigned members);
    // Publishes items 0 to count - 1 of a step; the calling thread must Join before the next step.
    void Publish(StepFunc step, void* data, unsigned count);
    // Runs unclaimed items of the published step on the calling thread, then waits for the rest.
    void Join();

    void Run(StepFunc step, void* data, unsigned count)
    {
        Publish(step, data, count);
        Join();
    }

    // Ends the update after its last step; the members leave when they next look.
    void Finish();

private:
    static void FirstMemberJob(void* crew);
    static void OtherMemberJob(void* crew, unsigned index);
    void RunMember(unsigned index);
    // Claims an item from the member's own lane, else, when `steal`, from the back of another's,
    // and runs it; false when no such item of the published step is left to claim. `seen` takes
    // the step word read.
    bool RunOneItem(unsigned member, uint64_t& seen, bool steal);
    void WakeSleepers();
    // After an update's end, a member looks for the next update's start for as long as it would
    // look for a next step, so back-to-back updates keep their members instead of waiting for new
    // jobs to start; false when none began.
    bool AwaitNextUpdate() const;

    static constexpr unsigned kMaxLanes = 16;
    // The step number in the upper half, then the step's lane count in 16 bits; the finished word
    // ends the update.
    static constexpr uint64_t kFinishedWork = 0xFFFFFFFFull << 32;
    alignas(64) std::atomic<uint64_t> m_Work{kFinishedWork};

    // A step's items in one run a lane, each on a line of its own (see RunOneItem).
    struct Lane
    {
        alignas(64) std::atomic<uint64_t> word{0};
    };

    Lane m_Lanes[kMaxLanes];
    unsigned m_LaneCount = 1; // one a thread the update expects, the calling one among them
    unsigned m_LanesUsed = 0; // by the last step: lanes past them are empty
    alignas(64) std::atomic<uint32_t> m_Done{0};
    // Counts publications, for sleeping members to wait on.
    alignas(64) std::atomic<uint32_t> m_Wakes{0};
    std::atomic<uint32_t> m_Sleepers{0};
    alignas(64) StepFunc m_Step = nullptr;
    void* m_Data = nullptr;
    uint32_t m_StepNumber = 0;
    uint32_t m_Count = 0;
    // The first member is scheduled and awaited by the calling thread, the others by the first,
    // which completes only after them.
    JobBatchHandle m_First;
    JobBatchHandle m_Others;
    const JobQueue* m_FirstQueue = nullptr;
    std::atomic<unsigned> m_MemberCount{0};
};
} // namespace VorlaNav
