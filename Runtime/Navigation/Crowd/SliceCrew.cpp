#include "Runtime/Navigation/Crowd/SliceCrew.h"

#include "Runtime/Core/Threads/AtomicContainers.h"

#include <algorithm>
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
// A thread out of items of its own waits about two microseconds before taking others': in a step
// of short items their owners run them about as soon, and an item that changes threads makes the
// new one fetch its agents' lines from the old one's cache, which costs more than such an item.
constexpr int kStealGraceSpins = 96;

// A lane's word: the step number in the upper half, then the end and the next unclaimed item of
// the lane's run of items, 16 bits each. Its owner claims from the front, others from the back.
bool HasItem(uint64_t lane)
{
    return (lane & 0xFFFFu) < ((lane >> 16) & 0xFFFFu);
}

unsigned LanesOf(uint64_t work)
{
    return unsigned(work >> 16) & 0xFFFFu;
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
    m_LaneCount = std::min(members + 1, kMaxLanes);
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
    // Lane k holds the k-th run of items, so member k takes the same agents step after step while
    // it keeps up, and finds them in its cache. Lanes past those of this step and the last are
    // empty already. The release publishes the step's function, data and lanes with the word that
    // names the step.
    const unsigned lanes = std::max(1u, std::min(m_LaneCount, count));
    const uint64_t tag = uint64_t(m_StepNumber) << 32;
    for (unsigned k = 0; k < std::max(lanes, m_LanesUsed); ++k)
    {
        const uint64_t begin = k < lanes ? uint64_t(count) * k / lanes : 0;
        const uint64_t end = k < lanes ? uint64_t(count) * (k + 1) / lanes : 0;
        m_Lanes[k].word.store(tag | end << 16 | begin, std::memory_order_release);
    }
    m_LanesUsed = lanes;
    m_Work.store(tag | uint64_t(lanes) << 16, std::memory_order_seq_cst);
    WakeSleepers();
}

void SliceCrew::Join()
{
    uint64_t seen = 0;
    for (const bool steal : {false, true})
    {
        uint32_t ran = 0;
        while (RunOneItem(0, seen, steal))
        {
            ++ran;
        }
        if (ran != 0)
        {
            m_Done.fetch_add(ran, std::memory_order_acq_rel);
        }
        for (int spins = 0; !steal && spins < kStealGraceSpins && m_Done.load(std::memory_order_acquire) < m_Count;
             ++spins)
        {
            CpuPause();
        }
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

bool SliceCrew::RunOneItem(unsigned member, uint64_t& seen, bool steal)
{
    seen = m_Work.load(std::memory_order_acquire);
    const unsigned lanes = std::clamp(LanesOf(seen), 1u, kMaxLanes);
    const unsigned own = member % lanes;
    for (unsigned k = 0; k < (steal ? lanes : 1u); ++k)
    {
        const bool front = k == 0;
        std::atomic<uint64_t>& lane = m_Lanes[(own + k) % lanes].word;
        uint64_t word = lane.load(std::memory_order_acquire);
        while (HasItem(word))
        {
            // A word is only changed by a claim or a new step, so a claim never takes an item of
            // a step other than the one the word was published with.
            const uint64_t claimed = front ? word + 1 : word - (uint64_t(1) << 16);
            if (lane.compare_exchange_weak(word, claimed, std::memory_order_acq_rel, std::memory_order_acquire))
            {
                const unsigned item = front ? unsigned(word & 0xFFFFu) : unsigned((word >> 16) & 0xFFFFu) - 1;
                m_Step(m_Data, item, member);
                return true;
            }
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
    uint64_t seen = 0;
    uint32_t ran = 0;
    // The step whose grace before stealing has passed.
    uint64_t graced = ~uint64_t(0);
    for (;;)
    {
        if (RunOneItem(index + 1, seen, graced == seen))
        {
            ++ran;
            continue;
        }
        // The items a member ran are counted once it finds none left, not one by one: every thread
        // writing the count for each item kept its line moving between them all.
        if (ran != 0)
        {
            m_Done.fetch_add(ran, std::memory_order_acq_rel);
            ran = 0;
        }
        if (IsFinished(seen))
        {
            if (!AwaitNextUpdate())
            {
                break;
            }
            continue;
        }
        if (graced != seen)
        {
            for (int spins = 0; spins < kStealGraceSpins && m_Work.load(std::memory_order_acquire) == seen; ++spins)
            {
                CpuPause();
            }
            graced = seen;
            continue;
        }
        // Lanes only empty within a step, so while the word still names the step in which this
        // member last found nothing, there is nothing to claim; looking at the work word alone
        // leaves the lanes' lines to the members still claiming from them.
        bool changed = false;
        for (int spins = 0; spins < kMemberSpins && !changed; ++spins)
        {
            CpuPause();
            changed = m_Work.load(std::memory_order_acquire) != seen;
        }
        if (changed)
        {
            continue;
        }
        const uint32_t wakes = m_Wakes.load(std::memory_order_seq_cst);
        m_Sleepers.fetch_add(1, std::memory_order_seq_cst);
        const uint64_t work = m_Work.load(std::memory_order_seq_cst);
        if (work == seen && !IsFinished(work))
        {
            m_Wakes.wait(wakes, std::memory_order_seq_cst);
        }
        m_Sleepers.fetch_sub(1, std::memory_order_seq_cst);
    }
    if (index == 0)
    {
        // Others that have not started yet are run here, see the end and return.
        AwaitJobBatch(m_Others);
    }
}
} // namespace VorlaNav
