/*
 * Checks how instance ids are visited and rewritten during a remap transfer, and how that visit is
 * used to collect the objects reachable from a starting one. A recording functor shows which meta
 * flags arrive with each id and whether the mapped id is stored. A small in-memory object graph
 * stands in for the live objects and counts how often each is visited.
 */
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/IDCollectorFunctor.h"
#include "Runtime/Serialize/RemapTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
// Maps every id to id + 1000 and records the meta flags it saw.
class OffsetFunctor : public GenerateIDFunctor
{
public:
    int32_t MapInstanceID(int32_t id, int32_t metaFlags) override
    {
        seenFlags.push_back(metaFlags);
        return id + 1000;
    }

    std::vector<int32_t> seenFlags;
};

// A small object graph: each live object holds references (target id, field meta flags).
class FakeObjects : public LiveObjectRemapAccess
{
public:
    struct Reference
    {
        int32_t id;
        int32_t metaFlags;
    };

    bool IsLiveObject(int32_t id) override { return objects.count(id) != 0; }

    // Collecting must only read, so each reference is compared with its value before the call.
    // Indexing the map with a missing id would add it and make it live, so this must be called
    // only for ids that IsLiveObject accepts.
    void TransferRemap(int32_t id, RemapTransfer& transfer) override
    {
        ++transfers[id];
        for (Reference& reference : objects[id])
        {
            int32_t before = reference.id;
            transfer.TransferInstanceID(reference.id, reference.metaFlags);
            EXPECT_EQ(reference.id, before);
        }
    }

    std::map<int32_t, std::vector<Reference>> objects;
    std::map<int32_t, int> transfers;
};
} // namespace

// Entered flags combine with the outer ones and with those of the single field, whose own flags
// end with the call: 0x800 plus the strong flag arrives as 0x840, then 0x800 remains.
TEST(RemapTransfer, MetaFlagsNestAndWriteBackDecidesTheStoredId)
{
    for (bool writeBack : {false, true})
    {
        SCOPED_TRACE(writeBack ? "write back" : "no write back");
        OffsetFunctor functor;
        RemapTransfer transfer(0, writeBack);
        transfer.SetGenerateIDFunctor(&functor);
        EXPECT_EQ(transfer.GetMetaFlags(), 0);

        int32_t id = 2;
        transfer.TransferInstanceID(id);
        transfer.EnterMetaFlags(0x800);
        transfer.TransferInstanceID(id, kStrongPPtrMask);
        EXPECT_EQ(transfer.GetMetaFlags(), 0x800);
        transfer.EnterMetaFlags(0x4000);
        EXPECT_EQ(transfer.GetMetaFlags(), 0x4800);
        transfer.LeaveMetaFlags();
        transfer.LeaveMetaFlags();
        EXPECT_EQ(transfer.GetMetaFlags(), 0);

        EXPECT_EQ(functor.seenFlags, (std::vector<int32_t>{0, 0x840}));
        // With write back the second transfer starts from the first result: 2 becomes 1002, then
        // 2002.
        EXPECT_EQ(id, writeBack ? 2002 : 2);
    }
}

TEST(CollectReferencedObjects, FollowsStrongReferencesToLiveObjectsOnce)
{
    FakeObjects world;
    // Holds a repeated reference to 4, a cycle between 2 and 4, and an object 10 that refers to
    // itself. The walk must still end and visit each object once.
    world.objects[2] = {{4, kStrongPPtrMask}, {6, 0}, {8, kStrongPPtrMask}, {4, kStrongPPtrMask | 0x800}};
    world.objects[4] = {{2, kStrongPPtrMask}, {10, kStrongPPtrMask}};
    world.objects[6] = {};
    world.objects[10] = {{10, kStrongPPtrMask}};

    IntSet ids;
    CollectReferencedObjects(2, ids, world);

    // 6 is referenced without the collector flag, 8 is not a live object.
    EXPECT_EQ(ids, (IntSet{2, 4, 10}));
    EXPECT_EQ(world.transfers, (std::map<int32_t, int>{{2, 1}, {4, 1}, {10, 1}}));

    // The starting id is collected only if it is live itself.
    IntSet none;
    CollectReferencedObjects(8, none, world);
    EXPECT_TRUE(none.empty());
}
