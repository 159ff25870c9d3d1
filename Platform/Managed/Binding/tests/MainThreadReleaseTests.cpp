// The main-thread hand-over of finalizer work: releases queued on other threads run only when the
// main thread drains them, in queue order.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace
{
struct ReleaseLog
{
    std::vector<int> order;
    int offMainThread = 0;
};

ReleaseLog g_ReleaseLog;

void RecordRelease(void* data)
{
    g_ReleaseLog.order.push_back(static_cast<int>(reinterpret_cast<intptr_t>(data)));
    g_ReleaseLog.offMainThread += CurrentThreadIsMainThread() ? 0 : 1;
}

void QueueFollowUp(void* data)
{
    RecordRelease(data);
    QueueMainThreadRelease(&RecordRelease, reinterpret_cast<void*>(intptr_t(99)));
}

void* QueueFromWorker(void*)
{
    for (intptr_t i = 1; i <= 3; ++i)
    {
        QueueMainThreadRelease(&RecordRelease, reinterpret_cast<void*>(i));
    }
    return nullptr;
}

// A script object owning a native record whose release must run on the main thread.
struct NativeRecordHolder : Managed::Object
{
    intptr_t m_Record;
};

std::atomic<int> g_FinalizedOffMainThread{0};

void FinalizeHolder(Managed::Object* object)
{
    if (!CurrentThreadIsMainThread())
    {
        g_FinalizedOffMainThread.fetch_add(1);
    }
    QueueMainThreadRelease(&RecordRelease, reinterpret_cast<void*>(static_cast<NativeRecordHolder*>(object)->m_Record));
}

Managed::Class* const s_NativeRecordHolderClass =
    Managed::ClassBuilder<NativeRecordHolder>("Assembly-CSharp.dll", "Game", "NativeRecordHolder")
        .Finalizer(&FinalizeHolder)
        .Register();

__attribute__((noinline)) void AllocateHolders(int count)
{
    for (int i = 0; i < count; ++i)
    {
        auto* holder = reinterpret_cast<NativeRecordHolder*>(Managed::NewObject(s_NativeRecordHolderClass));
        ASSERT_NE(holder, nullptr);
        holder->m_Record = 1000 + i;
    }
}

__attribute__((noinline)) void ClearReleaseTestStack()
{
    volatile char scratch[32768];
    std::memset(const_cast<char*>(scratch), 0, sizeof(scratch));
}
} // namespace

TEST(MainThreadReleases, QueuedOnAnotherThreadRunOnTheMainThreadInOrder)
{
    DrainMainThreadReleases();
    g_ReleaseLog = {};
    Thread worker;
    ASSERT_TRUE(worker.Run(&QueueFromWorker, nullptr));
    worker.WaitForExit();
    EXPECT_TRUE(g_ReleaseLog.order.empty());
    EXPECT_EQ(GetQueuedMainThreadReleaseCount(), 3u);

    // A release that queues more: the same drain runs it too.
    QueueMainThreadRelease(&QueueFollowUp, reinterpret_cast<void*>(intptr_t(4)));
    EXPECT_EQ(DrainMainThreadReleases(), 5u);
    EXPECT_EQ(g_ReleaseLog.order, (std::vector<int>{1, 2, 3, 4, 99}));
    EXPECT_EQ(g_ReleaseLog.offMainThread, 0);
    EXPECT_EQ(GetQueuedMainThreadReleaseCount(), 0u);
    EXPECT_EQ(DrainMainThreadReleases(), 0u);
}

TEST(MainThreadReleasesCollected, FinalizerReleasesWaitForTheDrain)
{
    DrainMainThreadReleases();
    g_ReleaseLog = {};
    constexpr int kCount = 64;
    AllocateHolders(kCount);
    ClearReleaseTestStack();
    Managed::CollectGarbage();

    // The finalizers ran on the collector's thread and only queued.
    EXPECT_GT(g_FinalizedOffMainThread.load(), 0);
    EXPECT_TRUE(g_ReleaseLog.order.empty());
    const size_t queued = GetQueuedMainThreadReleaseCount();
    // A conservative collector may keep a stray few; most must go.
    EXPECT_GE(queued, size_t(kCount / 2));
    EXPECT_EQ(DrainMainThreadReleases(), queued);
    EXPECT_EQ(g_ReleaseLog.order.size(), queued);
    EXPECT_EQ(g_ReleaseLog.offMainThread, 0);
}
