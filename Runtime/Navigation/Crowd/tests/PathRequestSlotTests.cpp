/*
 * Drives a path request slot through its life on a small grid mesh: a request is accepted under an
 * id, updates spend a step budget on the search, and the caller takes the result, cancels it, or
 * leaves it until the slot drops it. The fixture's helpers start a search along the bottom row and
 * run it to its end, and the tests then read status, count, stamp and record by that id. The slot
 * holds one request at a time, so it must be freed before the next one is accepted. Further cases
 * cover stale marks, growth of the result buffer and the debug record of the search nodes.
 */
#include "Runtime/Navigation/Crowd/PathRequestSlot.h"
#include "Runtime/Navigation/Mesh/NavMeshConnections.h"
#include "Runtime/Navigation/Mesh/tests/NavQueryTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace VorlaNav;
using namespace VorlaNav::Testing;

namespace
{
// One tile of 1 x 1 squares over [0, 8] x [0, 8], with the slot on it.
class SlotFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        q.holder.InsertLayout(SquareLayout());
        ASSERT_TRUE(slot.Init(32, 256, q.mesh()));
    }

    // The squares are one unit wide, so the default end at 7.5 gives a straight path of 8 squares.
    // Returns the new id, or 0 while another request is held.
    int32_t RequestAlongBottom(float toX = 7.5f, bool record = false)
    {
        return slot.Request(PolygonAt(q.mesh(), 0.5f, 0.5f), PolygonAt(q.mesh(), toX, 0.5f), {0.5f, 0, 0.5f},
                            {toX, 0, 0.5f}, filter, record);
    }

    // Stops as soon as the search is over, because later updates count towards dropping the
    // result. A request that has not begun has status 0 rather than the running bit, so the loop
    // passes it by and the last block gives it one update, which has to be enough to finish it.
    // The cap of 50 keeps a search that never ends from hanging the test.
    void RunToEnd(int budget = 100)
    {
        for (int i = 0; i < 50 && (slot.GetStatus(slot.HeldId()) & StatusRunning) != 0; ++i)
        {
            slot.Update(budget, nullptr);
        }
        if (slot.GetStatus(slot.HeldId()) == 0)
        {
            slot.Update(budget, nullptr);
        }
    }

    // Declared before the slot, so the mesh is destroyed after the slot that was initialised with
    // it.
    QueryHolder q;
    PathRequestSlot slot;
    dtQueryFilter filter;
};
} // namespace

TEST_F(SlotFixture, IdsCountOnThroughTheNegativesAndSkipZero)
{
    struct Case
    {
        int32_t first;
        std::vector<int32_t> ids;
    };

    // INT32_MAX is followed by INT32_MIN, and -1 by 1, because 0 is what a refused request returns
    // and what an empty slot reports as its held id.
    const Case cases[] = {
        {1, {1, 2, 3}},
        {INT32_MAX, {INT32_MAX, INT32_MIN, INT32_MIN + 1}},
        {-2, {-2, -1, 1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.first);
        slot.SetNextId(c.first);
        for (int32_t expected : c.ids)
        {
            const int32_t id = RequestAlongBottom();
            EXPECT_EQ(id, expected);
            // The refused call must not use up an id either, or the next pass would find a gap in
            // the sequence.
            EXPECT_EQ(RequestAlongBottom(), 0) << "one request at a time";
            EXPECT_EQ(slot.HeldId(), id);
            slot.Cancel();
        }
    }
}

TEST_F(SlotFixture, AResultWaitsTwoUpdatesThenIsDropped)
{
    const int32_t id = RequestAlongBottom();
    EXPECT_EQ(slot.GetStatus(id), 0u);
    NavRef path[16];
    int count = -1;
    EXPECT_EQ(slot.TakeResult(id, path, &count, nullptr, nullptr, nullptr, 16), StatusFailed)
        << "nothing to take before the search has run";
    EXPECT_EQ(slot.HeldId(), id);

    int used = -1;
    // Three steps are too few to reach the eighth square, so the whole budget is spent and the
    // search is left running.
    slot.Update(3, &used);
    EXPECT_EQ(used, 3);
    EXPECT_NE(slot.GetStatus(id) & StatusRunning, 0u);
    EXPECT_EQ(slot.GetStatus(id + 1), StatusFailed);
    RunToEnd();
    ASSERT_TRUE(statusSucceeded(slot.GetStatus(id)));
    EXPECT_EQ(slot.GetResultCount(id), 8);
    EXPECT_EQ(slot.GetResultCount(id + 1), 0);

    // RunToEnd returned right after the update that finished the search, so these are the first
    // and second updates of the wait; the third one drops the result.
    slot.Update(100, &used);
    slot.Update(100, &used);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(slot.HeldId(), id) << "still waiting after two updates";
    slot.Update(100, &used);
    EXPECT_EQ(slot.HeldId(), 0);
    EXPECT_EQ(slot.TakeResult(id, path, &count, nullptr, nullptr, nullptr, 16), StatusFailed);
}

TEST_F(SlotFixture, TakingCopiesThePathEndAndStamp)
{
    const int32_t id = RequestAlongBottom();
    RunToEnd();
    NavRef path[16];
    int count = 0;
    Vector3f end;
    int32_t stamp = -1;
    // The room of 5 cuts only the refs: the squares at 0.5 to 4.5 are copied, while the end point
    // stays at the requested 7.5.
    ASSERT_EQ(slot.TakeResult(id, path, &count, &end, &stamp, nullptr, 5), StatusSucceeded);
    EXPECT_EQ(count, 5) << "cut to the caller's room";
    EXPECT_EQ(path[0], PolygonAt(q.mesh(), 0.5f, 0.5f));
    EXPECT_EQ(path[4], PolygonAt(q.mesh(), 4.5f, 0.5f));
    EXPECT_EQ(end.x, 7.5f);
    EXPECT_EQ(stamp, q.mesh().offMeshRevision);
    EXPECT_EQ(slot.HeldId(), 0);
    EXPECT_EQ(slot.TakeResult(id, path, &count, &end, &stamp, nullptr, 5), StatusFailed) << "taken once";
}

TEST_F(SlotFixture, AFailedSearchStaysFailedUntilTaken)
{
    RequestAlongBottom(); // an earlier search leaves its nodes in the pool
    RunToEnd();
    slot.Cancel();
    // An end ref of 0 is still accepted and given an id; the failure shows only once an update has
    // run the search.
    const int32_t id = slot.Request(PolygonAt(q.mesh(), 0.5f, 0.5f), 0, {0.5f, 0, 0.5f}, {7.5f, 0, 0.5f}, filter, true);
    slot.Update(100, nullptr);
    EXPECT_TRUE(statusFailed(slot.GetStatus(id)));
    EXPECT_EQ(slot.Record(), nullptr) << "a failed search leaves no record of an earlier pool";
    slot.Update(100, nullptr);
    EXPECT_TRUE(statusFailed(slot.GetStatus(id)));
    int count = -1;
    NavRef path[4];
    // Success here speaks for the taking, not for the search: the caller receives an empty path.
    EXPECT_EQ(slot.TakeResult(id, path, &count, nullptr, nullptr, nullptr, 4), StatusSucceeded);
    EXPECT_EQ(count, 0);
}

TEST_F(SlotFixture, AStaleSearchFinishesWithStampZero)
{
    struct Case
    {
        const char* what;
        int updatesBeforeMark; // 0: before the search began
        bool mark;
        bool staleStamp;
    };

    const Case cases[] = {
        {"running", 1, true, true},
        {"not begun", 0, true, true},
        {"left alone", 1, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t id = RequestAlongBottom();
        for (int i = 0; i < c.updatesBeforeMark; ++i)
        {
            // A budget of 2 begins the search but cannot finish a path of 8 squares, so the mark
            // lands while it is running.
            slot.Update(2, nullptr);
        }
        if (c.mark)
        {
            slot.MarkStale(id + 1); // another id changes nothing
            slot.MarkStale(id);
        }
        RunToEnd();
        ASSERT_TRUE(statusSucceeded(slot.GetStatus(id)));
        int32_t stamp = -1;
        NavRef path[16];
        int count = 0;
        // Taking the result also frees the slot for the next row of the table.
        ASSERT_EQ(slot.TakeResult(id, path, &count, nullptr, &stamp, nullptr, 16), StatusSucceeded);
        EXPECT_EQ(count, 8) << "the search itself finishes normally";
        EXPECT_EQ(stamp, c.staleStamp ? 0 : q.mesh().offMeshRevision);
    }
}

TEST_F(SlotFixture, TheBufferGrowsToTheNextMultipleOfTheStep)
{
    ASSERT_TRUE(slot.Init(3, 256, q.mesh()));
    EXPECT_EQ(slot.ResultCapacity(), 3);
    const int32_t id = RequestAlongBottom();
    RunToEnd();
    EXPECT_EQ(slot.GetResultCount(id), 8);
    // The 8 refs do not fit in 3 or 6 places, so with a step of 3 the buffer grows to 9.
    EXPECT_EQ(slot.ResultCapacity(), 9);
}

TEST(PathRequestSlot, AGrowthThatFailsCutsTheResultToTheBuffer)
{
    // Declared first so that it is destroyed last, after the mesh and the slot.
    CountingNavHooks hooks;
    QueryHolder q;
    q.holder.InsertLayout(SquareLayout());
    PathRequestSlot slot;
    ASSERT_TRUE(slot.Init(3, 256, q.mesh()));
    dtQueryFilter filter;
    // Set after Init so that it is the growth that fails: 8 refs with a step of 3 ask for 9
    // places.
    CountingNavHooks::failSize = sizeof(NavRef) * 9;
    const int32_t id = slot.Request(PolygonAt(q.mesh(), 0.5f, 0.5f), PolygonAt(q.mesh(), 7.5f, 0.5f), {0.5f, 0, 0.5f},
                                    {7.5f, 0, 0.5f}, filter, false);
    slot.Update(100, nullptr);
    // The value is static and would carry over into later tests, so it is cleared before an
    // assertion can end this one early.
    CountingNavHooks::failSize = 0;
    ASSERT_TRUE(statusSucceeded(slot.GetStatus(id)));
    EXPECT_EQ(slot.ResultCapacity(), 3);
    EXPECT_EQ(slot.GetResultCount(id), 3);
    EXPECT_NE(slot.GetStatus(id) & DetailOutputFull, 0u);
}

TEST_F(SlotFixture, RecordingListsEveryPoolNodeWithItsParent)
{
    const int32_t id = RequestAlongBottom(5.5f, true);
    RunToEnd();
    const PathDebugRecord* record = slot.Record();
    ASSERT_NE(record, nullptr);
    // The pool still holds the nodes of the search just run, so it has to be compared with the
    // record before another request replaces them.
    const SearchNodePool& pool = *slot.Query()->mainPool;
    ASSERT_EQ(record->nodeCount, pool.nodeCount);
    ASSERT_EQ(record->parentIndices.size(), size_t(pool.nodeCount));
    ASSERT_EQ(record->nodePositions.size(), size_t(pool.nodeCount));
    EXPECT_EQ(record->startPosition.x, 0.5f);
    EXPECT_EQ(record->endPosition.x, 5.5f) << "ends copied start to start and end to end";
    EXPECT_EQ(record->startRef, PolygonAt(q.mesh(), 0.5f, 0.5f));
    EXPECT_EQ(record->endRef, PolygonAt(q.mesh(), 5.5f, 0.5f));

    // In bucket order; the start alone has no parent, and every chain of parents ends there.
    int k = 0;
    // The record's index k runs on from one bucket to the next and is not the pool index i. Parent
    // indices use the record's numbering too.
    for (int32_t b = 0; b < pool.bucketCount; ++b)
    {
        for (uint16_t i = pool.firstInBucket[b]; i != kNoNodeIndex; i = pool.next[i], ++k)
        {
            EXPECT_EQ(record->nodePositions[size_t(k)].x, pool.nodes[i].position[0]);
            EXPECT_EQ(record->nodePositions[size_t(k)].z, pool.nodes[i].position[2]);
        }
    }
    int roots = 0;
    for (int n = 0; n < record->nodeCount; ++n)
    {
        int steps = 0;
        int at = n;
        // A sound chain takes at most nodeCount - 1 steps. A cycle is cut off at nodeCount + 1,
        // which the check after the loop reports.
        while (record->parentIndices[size_t(at)] != -1 && steps <= record->nodeCount)
        {
            at = record->parentIndices[size_t(at)];
            ASSERT_GE(at, 0);
            ASSERT_LT(at, record->nodeCount);
            ++steps;
        }
        EXPECT_LE(steps, record->nodeCount) << "no cycle";
        EXPECT_EQ(record->nodePositions[size_t(at)].x, 0.5f) << "chains end at the start";
        roots += record->parentIndices[size_t(n)] == -1;
    }
    EXPECT_EQ(roots, 1);

    std::unique_ptr<PathDebugRecord> taken;
    NavRef path[16];
    int count = 0;
    // Ownership of the record passes to the caller, which leaves the slot without one.
    ASSERT_EQ(slot.TakeResult(id, path, &count, nullptr, nullptr, &taken, 16), StatusSucceeded);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->nodeCount, pool.nodeCount);
    EXPECT_EQ(slot.Record(), nullptr);

    RequestAlongBottom();
    RunToEnd();
    EXPECT_EQ(slot.Record(), nullptr) << "recording stays off unless asked";
}
