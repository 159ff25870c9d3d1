#include "Runtime/Navigation/Crowd/SliceCrew.h"

#include "Runtime/Core/Threads/AtomicContainers.h"

#include <cassert>
#include <thread>

namespace VorlaNav
{
namespace
{
constexpr uint64_t kFinishedStep = 0xFFFFFFFFull;
// How long an idle member keeps looking for the next step before it sleeps, about 100
// microseconds: longer than the serial steps between two parallel ones, so a member sleeps only
// when its thread was taken away or the update ends. A wake-up costs the publishing thread a system
// call and the member tens of microseconds, more on a loaded machine.
constexpr int kMemberSpins = 4000;
// The calling thread waits for items other members hold; past this many spins one of them has
// probably lost its processor, and yielding may hand it back.
constexpr int kJoinSpinsBeforeYield = 2000;

bool HasItem(uint64_t work)
{
    return (work & 0xFFFFu) < ((work >> 16) & 0xFFFFu);
}

bool IsFinished(uint64_t work)
{
    return (work >> 32) == kFinishedStep;
}
} // namespace

SliceCrew::~SliceCrew()
{
    Finish();
    // Jobs left on the stack of a queue that has gone never run; a live queue runs them here.
    if (!m_First.IsEmpty() && GetJobQueue() == m_FirstQueue)
    {
        AwaitJobBatch(m_First);
    }
}

void SliceCrew::Start(unsigned members)
{
    m_MemberCount.store(members, std::memory_order_relaxed);
    m_Work.store(0, std::memory_order_seq_cst);
    if (!m_First.IsEmpty() && GetJobQueue() != m_FirstQueue)
    {
        // That queue has gone: its workers finished what they had taken, and what it still held
        // never runs, so nothing of the old jobs touches this crew again.
        m_First = {};
    }
    if (!m_First.IsEmpty() && IsJobBatchComplete(m_First))
    {
        AwaitJobBatch(m_First);
    }
    if (m_First.IsEmpty() && members > 0)
    {
        m_FirstQueue = GetJobQueue();
        ScheduleJob(m_First, &FirstMemberJob, this, {}, kScheduleImmediate);
    }
}

void SliceCrew::Publish(StepFunc step, void* data, unsigned count)
{
    m_Step = step;
    m_Data = data;
    m_Count = count;
    assert(count <= 0xFFFFu);
    m_Done.store(0, std::memory_order_relaxed);
    if (++m_StepNumber == kFinishedStep)
    {
        m_StepNumber = 1;
    }
    // The release publishes the step's function and data with the word that lets members claim.
    m_Work.store(uint64_t(m_StepNumber) << 32 | uint64_t(count) << 16, std::memory_order_seq_cst);
    WakeSleepers();
}

void SliceCrew::Join()
{
    while (RunOneItem(0))
    {
    }
    int spins = 0;
    while (m_Done.load(std::memory_order_acquire) < m_Count)
    {
        if (++spins % kJoinSpinsBeforeYield == 0)
        {
            std::this_thread::yield();
        }
        else
        {
            CpuPause();
        }
    }
}

void SliceCrew::Finish()
{
    if (!IsFinished(m_Work.load(std::memory_order_relaxed)))
    {
        m_Work.store(kFinishedWork, std::memory_order_seq_cst);
        WakeSleepers();
    }
}

// The counter moves before the sleepers are counted, and a member counts itself before it looks at
// the work word once more, so either the member sees the new step or this thread sees the member.
void SliceCrew::WakeSleepers()
{
    m_Wakes.fetch_add(1, std::memory_order_seq_cst);
    if (m_Sleepers.load(std::memory_order_seq_cst) != 0)
    {
        m_Wakes.notify_all();
    }
}

bool SliceCrew::RunOneItem(unsigned member)
{
    uint64_t work = m_Work.load(std::memory_order_acquire);
    while (HasItem(work))
    {
        if (m_Work.compare_exchange_weak(work, work + 1, std::memory_order_acq_rel, std::memory_order_acquire))
        {
            m_Step(m_Data, unsigned(work & 0xFFFFu), member);
            m_Done.fetch_add(1, std::memory_order_acq_rel);
            return true;
        }
    }
    return false;
}

bool SliceCrew::AwaitNextUpdate() const
{
    for (int spins = 0; spins < kMemberSpins; ++spins)
    {
        CpuPause();
        if (!IsFinished(m_Work.load(std::memory_order_acquire)))
        {
            return true;
        }
    }
    return false;
}

void SliceCrew::FirstMemberJob(void* crew)
{
    static_cast<SliceCrew*>(crew)->RunMember(0);
}

void SliceCrew::OtherMemberJob(void* crew, unsigned index)
{
    static_cast<SliceCrew*>(crew)->RunMember(index + 1);
}

void SliceCrew::RunMember(unsigned index)
{
    if (IsFinished(m_Work.load(std::memory_order_acquire)))
    {
        return;
    }
    const unsigned members = m_MemberCount.load(std::memory_order_relaxed);
    if (index == 0 && members > 1)
    {
        ScheduleJobForEach(m_Others, &OtherMemberJob, this, members - 1, nullptr, {}, kScheduleImmediate);
    }
    int idle = 0;
    for (;;)
    {
        if (RunOneItem(index + 1))
        {
            idle = 0;
            continue;
        }
        if (IsFinished(m_Work.load(std::memory_order_acquire)))
        {
            if (!AwaitNextUpdate())
            {
                break;
            }
            idle = 0;
            continue;
        }
        if (++idle < kMemberSpins)
        {
            CpuPause();
            continue;
        }
        const uint32_t wakes = m_Wakes.load(std::memory_order_seq_cst);
        m_Sleepers.fetch_add(1, std::memory_order_seq_cst);
        const uint64_t work = m_Work.load(std::memory_order_seq_cst);
        if (!HasItem(work) && !IsFinished(work))
        {
            m_Wakes.wait(wakes, std::memory_order_seq_cst);
        }
        m_Sleepers.fetch_sub(1, std::memory_order_seq_cst);
        idle = 0;
    }
    if (index == 0)
    {
        // Others that have not started yet are run here, see the end and return.
        AwaitJobBatch(m_Others);
    }
}
} // namespace VorlaNav
