/*
 * Checks the input event queue on its own, without a GUI manager: which events it accepts, the
 * order they come out in, and how records are found again after others are removed. An index is a
 * position and shifts with each removal before it, while a sequence number stays with its record.
 * The tests use the mouse x position or the event type to tell records apart.
 */
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/IMGUI/tests/IMGUITestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
using IMGUITest::MakeEvent;

// Reads by index without popping, so the queue is unchanged and can be checked further.
std::vector<float> QueuedXs(const InputEventQueue& queue)
{
    std::vector<float> xs;
    for (int32_t i = 0; i < queue.GetCount(); ++i)
    {
        xs.push_back(queue.Get(i).mousePosition.x);
    }
    return xs;
}

TEST(InputEventQueue, DropsIgnoreAndContextClickAndKeepsPushOrder)
{
    InputEventQueue queue;
    queue.Push(MakeEvent(kInputEventIgnore, 1, 0));
    queue.Push(MakeEvent(kInputEventContextClick, 2, 0));
    EXPECT_EQ(queue.GetCount(), 0);

    // Events already marked as used are accepted as well; of the types tried here, just the two
    // above are dropped on Push.
    for (int64_t type : {kInputEventMouseDown, kInputEventKeyDown, kInputEventUsed, kInputEventMouseUp})
    {
        queue.Push(MakeEvent(type, float(type), 0));
    }
    EXPECT_EQ(queue.GetCount(), 4);
    std::vector<int64_t> popped;
    InputEvent out;
    // PopFront answers false once the queue is empty, which ends the loop.
    while (queue.PopFront(out))
    {
        popped.push_back(out.type);
    }
    EXPECT_EQ(popped,
              (std::vector<int64_t>{kInputEventMouseDown, kInputEventKeyDown, kInputEventUsed, kInputEventMouseUp}));

    // An empty queue leaves the output as it was.
    out = MakeEvent(kInputEventKeyUp, 7, 8);
    EXPECT_FALSE(queue.PopFront(out));
    EXPECT_EQ(out.type, kInputEventKeyUp);
    EXPECT_EQ(out.mousePosition, Vector2f(7, 8));
}

TEST(InputEventQueue, QueuedRecordKeepsItsOwnCommandName)
{
    InputEventQueue queue;
    // Held in an optional so that the source event can be destroyed while its queued record lives
    // on.
    std::optional<InputEvent> pushed(MakeEvent(kInputEventExecuteCommand, 0, 0));
    pushed->SetCommandName("Copy");
    queue.Push(*pushed);
    // Changing the source must not reach the queued record, and destroying it below must not leave
    // that record with a dangling name.
    pushed->SetCommandName("Paste");
    EXPECT_STREQ(queue.Get(0).GetCommandName(), "Copy");
    pushed.reset();
    InputEvent out;
    ASSERT_TRUE(queue.PopFront(out));
    EXPECT_STREQ(out.GetCommandName(), "Copy");
}

TEST(InputEventQueue, RemovalKeepsTheOthersInOrderAndSequencesFindMovedRecords)
{
    InputEventQueue queue;
    for (float x : {10.0f, 20.0f, 30.0f})
    {
        queue.Push(MakeEvent(kInputEventMouseDown, x, 0));
    }
    const uint64_t first = queue.GetSequence(0);
    const uint64_t second = queue.GetSequence(1);
    const uint64_t third = queue.GetSequence(2);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);

    // Takes out the record at x 20; the one at 30 moves from index 2 to 1.
    queue.Remove(1);
    EXPECT_EQ(QueuedXs(queue), (std::vector<float>{10, 30}));
    EXPECT_EQ(queue.FindSequence(second), -1);
    EXPECT_EQ(queue.FindSequence(third), 1);
    EXPECT_EQ(queue.FindFirstAfter(first), 1);
    // The second record is gone, yet its number still works as a position: the first record with a
    // greater number is at index 1.
    EXPECT_EQ(queue.FindFirstAfter(second), 1);
    // Nothing follows the third record, so the answer is the count, 2, one past the last index.
    EXPECT_EQ(queue.FindFirstAfter(third), 2);

    // A record popped from the front moves every index, not the sequence numbers.
    InputEvent out;
    ASSERT_TRUE(queue.PopFront(out));
    EXPECT_EQ(queue.FindSequence(first), -1);
    EXPECT_EQ(queue.FindSequence(third), 0);

    queue.Clear();
    EXPECT_EQ(queue.GetCount(), 0);
    // Numbers are not reused after a clear.
    queue.Push(MakeEvent(kInputEventMouseUp, 0, 0));
    // A number remembered from before the clear can therefore never match a later record.
    EXPECT_GT(queue.GetSequence(0), third);
}

} // namespace
