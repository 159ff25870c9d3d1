/*
 * Lets several workers share one task list through an atomic counter, and offers a group that runs
 * all its items in turn on the calling thread.
 */
#include "Platform/GIKit/ThreadGroup.h"

#include "Platform/GIKit/GIAllocator.h"

#include <new>

namespace VorlaGI
{
bool RunWorkerStep(TaskList* tasks, int32_t worker)
{
    if (tasks == nullptr)
    {
        return false;
    }
    // Each caller gets its own number, so no task runs twice. The counter keeps growing past
    // count, and such numbers just mean that nothing is left.
    const uint32_t task = tasks->next.fetch_add(1, std::memory_order_acq_rel);
    if (task >= tasks->count)
    {
        return false;
    }
    tasks->function(tasks->context, task, worker);
    return true;
}

void RunWorkItem(const WorkItem& item)
{
    while (RunWorkerStep(item.tasks, item.worker))
    {
        if (item.stop != nullptr && item.stop->ShouldStop())
        {
            break;
        }
    }
}

SerialThreadGroup* SerialThreadGroup::Create(int32_t threadCount)
{
    if (threadCount < 1)
    {
        return nullptr;
    }
    void* memory = KitAlloc(sizeof(SerialThreadGroup));
    return memory != nullptr ? ::new (memory) SerialThreadGroup(threadCount) : nullptr;
}

void SerialThreadGroup::Release()
{
    this->~SerialThreadGroup();
    KitFree(this);
}

void SerialThreadGroup::ExecuteBatch(const WorkItem* items)
{
    ++m_Batches;
    for (int32_t i = 0; i < m_ThreadCount; ++i)
    {
        // Without a stop signal, the first item empties a shared list and the later ones find
        // nothing to do.
        RunWorkItem(items[i]);
    }
}
} // namespace VorlaGI
