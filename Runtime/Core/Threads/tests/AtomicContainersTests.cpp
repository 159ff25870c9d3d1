/*
 * Checks the lock-free stack, queue and tagged head, first on one thread for exact order and tags,
 * then with four threads that look for lost or duplicated nodes. The queue hands a payload back on
 * a different node from the one it was enqueued with, so the queue tests follow payloads and nodes
 * separately. That also decides what is freed: the queue's original dummy comes from the heap,
 * while the test's own nodes do not.
 */
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/AtomicContainers.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace
{
// The test's nodes live on the stack; the queue frees its current dummy on Destroy, so swap a heap
// node in as the dummy first.
void DestroyQueueWithHeapDummy(AtomicQueue* queue)
{
    AtomicQueueNode* dummy =
        static_cast<AtomicQueueNode*>(MemAllocLabelled(sizeof(AtomicQueueNode), kMemThread, 16, "", __LINE__));
    // The queue must be empty here. Dequeue then returns the old dummy and leaves the heap node in
    // its place; with other entries waiting, the heap node would not become the dummy.
    queue->Enqueue(dummy);
    EXPECT_NE(queue->Dequeue(), nullptr);
    AtomicQueue::Destroy(queue);
}
} // namespace

TEST(AtomicStack, EmptyPopsAndChainOrder)
{
    AtomicStack* stack = AtomicStack::Create();
    EXPECT_EQ(stack->Pop(), nullptr);
    EXPECT_EQ(stack->LoadTag(), 0u);
    // Taking the whole stack raises the tag from 0 to 1 even when it is empty, while the empty Pop
    // above left it at 0.
    EXPECT_EQ(stack->PopAll(), nullptr);
    EXPECT_EQ(stack->LoadTag(), 1u);

    AtomicNode nodes[5];
    stack->Push(&nodes[0]);
    stack->Push(&nodes[1]);
    // Chain 2 -> 3 -> 4 goes on top in one step and keeps its order.
    nodes[2].SetNext(&nodes[3]);
    nodes[3].SetNext(&nodes[4]);
    stack->PushAll(&nodes[2], &nodes[4]);
    const AtomicNode* expected[] = {&nodes[2], &nodes[3], &nodes[4], &nodes[1], &nodes[0]};
    for (const AtomicNode* node : expected)
    {
        EXPECT_EQ(stack->Pop(), node);
    }
    EXPECT_EQ(stack->Pop(), nullptr);

    stack->Push(&nodes[0]);
    stack->Push(&nodes[1]);
    // The chain comes back newest first and still linked, so one call empties the stack.
    AtomicNode* all = stack->PopAll();
    ASSERT_EQ(all, &nodes[1]);
    EXPECT_EQ(all->Next(), &nodes[0]);
    EXPECT_EQ(stack->Pop(), nullptr);
    AtomicStack::Destroy(stack);
}

TEST(AtomicQueue, DequeuesInOrderOnDifferentNodes)
{
    AtomicQueue* queue = AtomicQueue::Create();
    EXPECT_EQ(queue->Dequeue(), nullptr);
    AtomicQueueNode nodes[4];
    for (intptr_t i = 0; i < 4; ++i)
    {
        // Payloads 100 to 103 are plain numbers, never dereferenced; they show the order
        // independently of the node that carries them.
        nodes[i].SetData(0, reinterpret_cast<void*>(i + 100));
    }
    queue->Enqueue(&nodes[0]);
    nodes[1].SetNext(&nodes[2]);
    queue->EnqueueAll(&nodes[1], &nodes[2]);
    queue->Enqueue(&nodes[3]);
    std::vector<AtomicQueueNode*> returned;
    for (intptr_t i = 0; i < 4; ++i)
    {
        AtomicQueueNode* node = queue->Dequeue();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Data(0), reinterpret_cast<void*>(i + 100));
        // The payload arrives on the node that was the dummy until now: 100 comes on the original
        // dummy, not on nodes[0].
        EXPECT_NE(node, &nodes[i]);
        returned.push_back(node);
    }
    EXPECT_EQ(queue->Dequeue(), nullptr);
    // The first returned node is the queue's original heap dummy.
    MemFreeLabelled(returned[0], kMemThread);
    // One of the local nodes is now the dummy, and the queue must not free that.
    DestroyQueueWithHeapDummy(queue);
}

TEST(AtomicTaggedHead, ClaimNeedsPointerAndTag)
{
    AtomicTaggedHead head;
    head.Clear();
    AtomicNode node;
    head.Store(&node, 6);
    // The pointer matches but tag 5 is not 6, so the claim fails. This is what catches a head that
    // was popped and pushed again in between.
    EXPECT_EQ(head.ClaimIfUnchanged(&node, 5), nullptr);
    AtomicNode* pointer = nullptr;
    uint64_t tag = 0;
    head.Load(pointer, tag);
    EXPECT_EQ(pointer, &node);
    EXPECT_EQ(tag, 6u);
    EXPECT_EQ(head.ClaimIfUnchanged(&node, 6), &node);
    EXPECT_EQ(head.LoadPointer(), nullptr);
    // A successful claim empties the head and moves the tag on from 6 to 7.
    EXPECT_EQ(head.LoadTag(), 7u);
    head.StoreEmpty(9);
    EXPECT_EQ(head.LoadTag(), 9u);
}

namespace
{
constexpr int kThreads = 4;
constexpr int kNodesPerThread = 2000;

// The count belongs to the payload's node, not to the node that delivered it.
struct StressNode : AtomicQueueNode
{
    std::atomic<int> seen{0};
};

struct StackStress
{
    AtomicStack* stack;
    std::atomic<int> popped{0};
};

// Each thread pops nodes and pushes them back many times; every node must stay on the stack once.
void* ChurnStack(void* data)
{
    StackStress* stress = static_cast<StackStress*>(data);
    for (int i = 0; i < kNodesPerThread; ++i)
    {
        // Each of the four threads holds at most one of the 64 nodes at a time, so at least 60
        // stay on the stack.
        if (AtomicNode* node = stress->stack->Pop())
        {
            stress->stack->Push(node);
            stress->popped.fetch_add(1);
        }
    }
    return nullptr;
}

struct QueueStress
{
    AtomicQueue* queue;
    StressNode* nodes;
    std::atomic<int> dequeued{0};
    // One list per thread, so appending needs no lock.
    std::vector<AtomicQueueNode*> returned[kThreads];
    std::atomic<int> next{0};
};

void* ProduceAndConsume(void* data)
{
    QueueStress* stress = static_cast<QueueStress*>(data);
    // Hands each thread its own slice of the node array: id 2 enqueues nodes 4000 to 5999.
    const int id = stress->next.fetch_add(1);
    for (int i = 0; i < kNodesPerThread; ++i)
    {
        StressNode* node = &stress->nodes[id * kNodesPerThread + i];
        node->SetData(0, node);
        stress->queue->Enqueue(node);
        // The payload may come from another thread. Null means others emptied the queue first;
        // whatever remains is drained after the join.
        if (AtomicQueueNode* got = stress->queue->Dequeue())
        {
            static_cast<StressNode*>(got->Data(0))->seen.fetch_add(1);
            stress->returned[id].push_back(got);
            stress->dequeued.fetch_add(1);
        }
    }
    return nullptr;
}
} // namespace

TEST(AtomicStack, ConcurrentPopPushKeepsEveryNode)
{
    StackStress stress;
    stress.stack = AtomicStack::Create();
    std::vector<AtomicNode> nodes(64);
    for (AtomicNode& node : nodes)
    {
        stress.stack->Push(&node);
    }
    Thread threads[kThreads];
    for (Thread& thread : threads)
    {
        ASSERT_TRUE(thread.Run(&ChurnStack, &stress));
    }
    for (Thread& thread : threads)
    {
        // Raises the quit flag too, but ChurnStack does not look at it and finishes all its
        // rounds.
        thread.WaitForExit();
    }
    EXPECT_GT(stress.popped.load(), 0);
    size_t count = 0;
    while (stress.stack->Pop() != nullptr)
    {
        ++count;
    }
    // A lost node would make the count fall short of 64.
    EXPECT_EQ(count, nodes.size());
    AtomicStack::Destroy(stress.stack);
}

TEST(AtomicQueue, ConcurrentEnqueueDequeueDeliversEachPayloadOnce)
{
    QueueStress stress;
    stress.queue = AtomicQueue::Create();
    std::vector<StressNode> nodes(kThreads * kNodesPerThread);
    stress.nodes = nodes.data();
    Thread threads[kThreads];
    for (Thread& thread : threads)
    {
        ASSERT_TRUE(thread.Run(&ProduceAndConsume, &stress));
    }
    for (Thread& thread : threads)
    {
        thread.WaitForExit();
    }
    std::vector<AtomicQueueNode*> returned;
    for (auto& list : stress.returned)
    {
        returned.insert(returned.end(), list.begin(), list.end());
    }
    // Runs after all threads have joined, so an empty result means nothing is left.
    while (AtomicQueueNode* got = stress.queue->Dequeue())
    {
        static_cast<StressNode*>(got->Data(0))->seen.fetch_add(1);
        returned.push_back(got);
    }
    for (const StressNode& node : nodes)
    {
        // 0 would be a lost payload, 2 one delivered twice.
        ASSERT_EQ(node.seen.load(), 1);
    }
    // Exactly one returned node is the queue's original dummy (not in our array); free it. The
    // current dummy is one of ours and must not be freed by the queue.
    for (AtomicQueueNode* node : returned)
    {
        // 8000 payloads come back on 7999 array nodes and the original dummy, so an address
        // outside the array identifies the one to free.
        if (node < &nodes.front() || node > &nodes.back())
        {
            MemFreeLabelled(node, kMemThread);
        }
    }
    DestroyQueueWithHeapDummy(stress.queue);
}
