/*
 * Shares one kit entry table through an atomic pointer, and counts a light task's references so
 * that losing the last one submits it.
 */
#include "Runtime/Physics3D/Kit/VorlaPhys.h"

#include <atomic>

namespace VorlaPhys
{
namespace
{
std::atomic<const KitEntries*> g_Kit{nullptr};
} // namespace

const KitEntries* GetKit()
{
    return g_Kit.load(std::memory_order_acquire);
}

void SetKit(const KitEntries* kit)
{
    // Pairs with the acquire in GetKit: a thread that sees this pointer also sees what was written
    // to the table before.
    g_Kit.store(kit, std::memory_order_release);
}

void LightCpuTask::setContinuation(TaskManager& taskManager, BaseTask* continuation)
{
    mTm = &taskManager;
    mCont = continuation;
    mRefCount.store(1, std::memory_order_relaxed);
    if (continuation != nullptr)
    {
        continuation->addReference();
    }
}

void LightCpuTask::addReference()
{
    mRefCount.fetch_add(1, std::memory_order_relaxed);
}

void LightCpuTask::removeReference()
{
    // fetch_sub returns the old count, so 1 means this call reached zero.
    if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        mTm->getCpuDispatcher()->submitTask(*this);
    }
}

int32_t LightCpuTask::getReference() const
{
    return mRefCount.load(std::memory_order_acquire);
}

void LightCpuTask::release()
{
    BaseTask* continuation = mCont;
    if (continuation != nullptr)
    {
        continuation->removeReference();
    }
}
} // namespace VorlaPhys
