/*
 * Checks a queue of instance ids that stores them in memory blocks. One test follows, on a single
 * thread, how the capacity in bytes grows and shrinks while ids come out in push order. The other
 * lets a producer thread push while the test thread pops, and expects every id once and in
 * sequence.
 */
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/InstanceIDQueue.h"

#include <gtest/gtest.h>

#include <vector>

TEST(InstanceIDQueue, GrowsInPowerOfTwoBlocksAndFreesDrainedOnes)
{
    InstanceIDQueue queue;
    InstanceID id = 0;
    EXPECT_FALSE(queue.Pop(id));
    EXPECT_EQ(queue.GetCapacity(), 4096u);

    // Pairs of id count and expected bytes. The capacity doubles as the 1024th and the 2048th id
    // go in, not one id later.
    const std::pair<int, uint32_t> growth[] = {{1023, 4096}, {1024, 8192}, {2047, 8192}, {2048, 16384}};
    int pushed = 0;
    for (auto [count, capacity] : growth)
    {
        for (; pushed < count; ++pushed)
        {
            ASSERT_TRUE(queue.Push(-2 * pushed - 10));
        }
        EXPECT_EQ(queue.GetCapacity(), capacity) << "after " << count << " ids";
    }
    EXPECT_EQ(queue.GetUsed(), 2048u * 4);

    // Draining the first block frees it (a next block exists); the last block is kept.
    for (int i = 0; i < 2048; ++i)
    {
        ASSERT_TRUE(queue.Pop(id));
        ASSERT_EQ(id, -2 * i - 10);
        // The 1024th pop empties the first block of 4096 bytes, so 12288 remain; after all 2048
        // pops the last block of 8192 is left.
        if (i == 1023)
        {
            EXPECT_EQ(queue.GetCapacity(), 16384u - 4096u);
        }
    }
    EXPECT_EQ(queue.GetCapacity(), 8192u);
    EXPECT_EQ(queue.GetUsed(), 0u);
    EXPECT_FALSE(queue.Pop(id));

    // With no block left, the next push has to allocate again.
    queue.FreeAllBlocks();
    EXPECT_EQ(queue.GetCapacity(), 0u);
    EXPECT_TRUE(queue.Push(5));
    EXPECT_TRUE(queue.Pop(id));
    EXPECT_EQ(id, 5);
}

namespace
{
struct Producer
{
    InstanceIDQueue* queue;
    int count;
};

void* Produce(void* userData)
{
    Producer& producer = *static_cast<Producer*>(userData);
    for (int i = 1; i <= producer.count; ++i)
    {
        producer.queue->Push(i);
    }
    return nullptr;
}
} // namespace

TEST(InstanceIDQueue, OneProducerOneConsumerKeepOrder)
{
    InstanceIDQueue queue;
    // The thread works through bare pointers to this struct and the queue, so both must live until
    // WaitForExit returns.
    Producer producer{&queue, 100000};
    Thread thread;
    thread.SetName("IDQueueProducer");
    ASSERT_TRUE(thread.Run(&Produce, &producer));
    int expected = 1;
    while (expected <= producer.count)
    {
        InstanceID id = 0;
        // Pop fails whenever the consumer has caught up, so the loop spins and expected moves on
        // only after a real id.
        if (queue.Pop(id))
        {
            ASSERT_EQ(id, expected);
            ++expected;
        }
    }
    thread.WaitForExit(false);
    EXPECT_EQ(queue.GetUsed(), 0u);
}
