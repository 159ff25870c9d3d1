#pragma once

// Job-queue workers that join one crowd update and take the items of each of its steps as the
// calling thread publishes them, so a step starts without waking anyone. Items are claimed, never
// assigned: the calling thread takes whatever no member has, so a member that starts late or not at
// all only slows the update, and which thread runs an item changes no result. Between steps a
// member spins for a short while, then sleeps until the next step or the end. The calling thread
// wakes only the first member, which wakes the others, so their system calls are not on the
// calling thread's way.
#include "Runtime/Core/Threads/JobQueue.h"

#include <atomic>
#include <cstdint>

namespace VorlaNav
{
class SliceCrew
{
public:
    using StepFunc = void (*)(void* data, unsigned item);

    SliceCrew() = default;
    // Lets the members go first.
    ~SliceCrew();

    SliceCrew(const SliceCrew&) = delete;
    SliceCrew& operator=(const SliceCrew&) = delete;

    // Schedules jobs for `members` workers to join the crew; 0 leaves the calling thread alone.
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

    // Ends the last step: the members leave while the calling thread goes on alone.
    void LetGo();
    // Lets the members go and waits until their jobs have returned.
    void Finish();

private:
    static void FirstMemberJob(void* crew);
    static void OtherMemberJob(void* crew, unsigned index);
    void RunMember(unsigned index);
    // False when no item of the published step is left to claim.
    bool RunOneItem();
    void WakeSleepers();

    // The step number in the upper half, then the step's item count and the next unclaimed item in
    // 16 bits each. A claim exchanges the whole word, so an item is never taken for a step other
    // than the one it was published with.
    alignas(64) std::atomic<uint64_t> m_Work{0};
    alignas(64) std::atomic<uint32_t> m_Done{0};
    // Counts publications, for sleeping members to wait on.
    alignas(64) std::atomic<uint32_t> m_Wakes{0};
    std::atomic<uint32_t> m_Sleepers{0};
    alignas(64) StepFunc m_Step = nullptr;
    void* m_Data = nullptr;
    uint32_t m_StepNumber = 0;
    uint32_t m_Count = 0;
    // The first member is scheduled and awaited by the calling thread, the others by the first.
    JobBatchHandle m_First;
    JobBatchHandle m_Others;
    unsigned m_MemberCount = 0;
    bool m_Started = false;
};
} // namespace VorlaNav
