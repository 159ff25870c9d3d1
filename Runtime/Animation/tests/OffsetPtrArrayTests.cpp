// Offset pointers survive a move of their block; blob arrays go through the four transfers with
// storage from the transfer's current allocator, and refuse what does not fit or has no storage.
#include "Runtime/Animation/OffsetPtrArray.h"
#include "Runtime/Animation/kinovo/KinovoAllocator.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

VORLA_TEST_SETUP(TestSetup::StartupCallbacks);

namespace
{
struct Record
{
    BlobArray<uint32_t> values;

    static const char* GetTypeString() { return "Record"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // The one Transfer serves writing, the tree and the checked read; the name given here
        // becomes the array's node in the type tree.
        OffsetPtrArray::Transfer(transfer, values, "values");
    }
};

// Counts what it hands out, so a test sees every block come back.
class CountingAllocator final : public TransferAllocator
{
public:
    // The block is counted before the request is passed on, and the alignment is kept so that a
    // test can compare it with the element type's.
    void* Allocate(size_t size, size_t alignment) override
    {
        ++live;
        lastAlignment = alignment;
        return inner.Allocate(size, alignment);
    }

    // Any call lowers the count, even one with null. Releasing a null array must therefore not get
    // here, or live would end at -1.
    void Deallocate(void* pointer) override
    {
        --live;
        inner.Deallocate(pointer);
    }

    kinovo::memory::KinovoAllocator inner{kMemDefault};
    int live = 0;
    size_t lastAlignment = 0;
};

// Gives a four-byte count followed by the elements, so three values make 4 + 3 * 4 = 16 bytes. The
// vector is taken by value because the offset pointer needs a mutable address.
std::vector<uint8_t> WriteValues(std::vector<uint32_t> values)
{
    return TransferTest::Write(0,
                               [&](BinaryWriteTransfer& transfer)
                               {
                                   Record record;
                                   record.values.size = uint32_t(values.size());
                                   // The record borrows the vector's storage for the length of the
                                   // write, so nothing is released afterwards and no allocator is
                                   // set.
                                   record.values.data.Set(values.data());
                                   record.Transfer(transfer);
                               });
}

// Two arrays sharing one count, as the pair rule reads them.
struct PairRecord
{
    uint32_t count = 0;
    OffsetPtr<uint32_t> first;
    OffsetPtr<uint16_t> second;

    static const char* GetTypeString() { return "PairRecord"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // Transfer returns nothing, so the result of the pair rule is kept in a member for the
        // test to look at after the read.
        read = OffsetPtrArray::TransferPair(transfer, count, first, "first", second, "second");
    }

    bool read = false;
};

// A pair stored with its own count for each array.
std::vector<uint8_t> WritePair(std::vector<uint32_t> first, std::vector<uint16_t> second)
{
    // PairRecord has one count and cannot express arrays of different lengths. Writing two
    // separate arrays can, and the names, element types and order must match PairRecord's so that
    // both kinds of read find them.
    return TransferTest::Write(0,
                               [&](BinaryWriteTransfer& transfer)
                               {
                                   OffsetPtr<uint32_t> firstData;
                                   OffsetPtr<uint16_t> secondData;
                                   firstData.Set(first.data());
                                   secondData.Set(second.data());
                                   uint32_t firstCount = uint32_t(first.size());
                                   uint32_t secondCount = uint32_t(second.size());
                                   OffsetPtrArray::Transfer(transfer, firstCount, firstData, "first");
                                   OffsetPtrArray::Transfer(transfer, secondCount, secondData, "second");
                               });
}

// Copies the elements out, so the result does not depend on the record's storage, which the tests
// release by hand.
std::vector<uint32_t> Values(const Record& record)
{
    return std::vector<uint32_t>(record.values.begin(), record.values.end());
}
} // namespace

TEST(OffsetPtr, NullIsOffsetZeroAndAMovedBlockStillResolves)
{
    // The pointer comes first and the target right behind it, so both move together when the block
    // is copied as bytes.
    struct Block
    {
        OffsetPtr<uint32_t> pointer;
        uint32_t target = 7;
    };

    Block block;
    EXPECT_TRUE(block.pointer.IsNull());
    EXPECT_EQ(block.pointer.Get(), nullptr);
    block.pointer.Set(&block.target);
    // The offset is counted from the pointer's own address: the pointer takes the first 8 bytes of
    // the block and the target starts at byte 8.
    EXPECT_EQ(block.pointer.GetOffset(), 8);
    Block moved;
    // A byte copy keeps the offset of 8, which now leads to the target inside moved. Copying by
    // assignment would go through OffsetPtr's own copy, which keeps the old target instead.
    std::memcpy(static_cast<void*>(&moved), &block, sizeof(Block));
    // The two targets now hold 7 and 9, so reading 9 shows that the moved pointer no longer leads
    // into the first block.
    moved.target = 9;
    EXPECT_EQ(*moved.pointer.Get(), 9u);

    // The copy lies at another address than the original, so it needs a different offset to reach
    // the same target.
    OffsetPtr<uint32_t> copy = block.pointer;
    EXPECT_EQ(copy.Get(), &block.target) << "a copy keeps the target, not the offset";
}

TEST(TransferAllocatorScope, SetsForAScopeAndRestores)
{
    BinaryWriteTransfer transfer(0);
    EXPECT_EQ(transfer.GetAllocator(), nullptr);
    CountingAllocator outer;
    CountingAllocator inner;
    {
        // Scopes must end in the reverse order of their start, which nested blocks ensure. Leaving
        // the inner one has to bring back the outer allocator, not null.
        TransferAllocatorScope first(transfer, &outer);
        {
            TransferAllocatorScope second(transfer, &inner);
            EXPECT_EQ(transfer.GetAllocator(), &inner);
        }
        EXPECT_EQ(transfer.GetAllocator(), &outer);
    }
    EXPECT_EQ(transfer.GetAllocator(), nullptr);
}

TEST(OffsetPtrArray, ValuesRoundTripThroughTheStreamAndCheckedReads)
{
    // The middle value has four different bytes, so a wrong byte order cannot go unnoticed as it
    // would with 0xFFFFFFFF.
    const std::vector<uint32_t> values = {1, 0x01020304, 0xFFFFFFFF};
    const std::vector<uint8_t> bytes = WriteValues(values);
    ASSERT_EQ(bytes.size(), 16u);
    // The first eight bytes are the count 3 and the element 1, both with the low byte first.
    EXPECT_EQ(std::memcmp(bytes.data(), "\x03\0\0\0\x01\0\0\0", 8), 0);

    // One allocator serves the three reads below, so the check of live at the end covers the
    // blocks of them all.
    CountingAllocator allocator;
    {
        Record record;
        TransferTest::Read<BinaryReadTransfer>(
            bytes, 0,
            [&](BinaryReadTransfer& transfer)
            {
                TransferAllocatorScope scope(transfer, &allocator);
                EXPECT_TRUE(OffsetPtrArray::Transfer_BinaryRead(transfer, record.values.size, record.values.data, "v"));
            });
        EXPECT_EQ(Values(record), values);
        EXPECT_EQ(allocator.lastAlignment, 4u);
        // The record does not free its array. The storage must go back by hand to the allocator
        // that was current during the read, while that allocator still exists.
        OffsetPtrArray::Release(allocator, record.values.data);
    }
    {
        // Turns the stream into one of the opposite byte order. Reversing whole four-byte words is
        // enough because the count and the elements are all four bytes wide: 03 00 00 00 becomes
        // 00 00 00 03.
        std::vector<uint8_t> swapped = bytes;
        for (size_t i = 0; i < swapped.size(); i += 4)
        {
            std::swap(swapped[i], swapped[i + 3]);
            std::swap(swapped[i + 1], swapped[i + 2]);
        }
        Record record;
        TransferTest::Read<SwappedReadTransfer>(swapped, 0,
                                                [&](SwappedReadTransfer& transfer)
                                                {
                                                    TransferAllocatorScope scope(transfer, &allocator);
                                                    EXPECT_TRUE(OffsetPtrArray::Transfer_SwappedRead(
                                                        transfer, record.values.size, record.values.data, "v"));
                                                });
        EXPECT_EQ(Values(record), values);
        OffsetPtrArray::Release(allocator, record.values.data);
    }
    {
        // An empty record is enough to describe the type, as the tree holds the layout and no
        // values.
        Record described;
        TypeTree tree;
        GenerateTypeTree(described, "Record", tree, 0);
        EXPECT_EQ(TransferTest::DumpTree(tree), "Base Record -1 0x0\n"
                                                " values vector -1 0x0\n"
                                                "  Array Array -1 0x0 array\n"
                                                "   size int 4 0x0\n"
                                                "   data unsigned int 4 0x0\n");
        Record record;
        // The checked read is led by the tree and enters through Record::Transfer, unlike the two
        // reads above, which call the array's transfer functions directly.
        TransferTest::SafeRead(tree, bytes, 0,
                               [&](SafeReadTransfer& transfer)
                               {
                                   TransferAllocatorScope scope(transfer, &allocator);
                                   transfer.TransferRoot(record, "Record");
                               });
        EXPECT_EQ(Values(record), values);
        OffsetPtrArray::Release(allocator, record.values.data);
    }
    EXPECT_EQ(allocator.live, 0);
}

TEST(OffsetPtrArray, ZeroCountStoresNullWithoutAllocating)
{
    CountingAllocator allocator;
    Record record;
    TransferTest::Read<BinaryReadTransfer>(
        WriteValues({}), 0,
        [&](BinaryReadTransfer& transfer)
        {
            // An allocator is present, so the null pointer comes from the count of 0 and not from
            // a lack of storage. The read still reports success.
            TransferAllocatorScope scope(transfer, &allocator);
            EXPECT_TRUE(OffsetPtrArray::Transfer_BinaryRead(transfer, record.values.size, record.values.data, "v"));
        });
    EXPECT_EQ(record.values.size, 0u);
    EXPECT_TRUE(record.values.data.IsNull());
    EXPECT_EQ(allocator.live, 0);
}

TEST(OffsetPtrArray, RefusesWithoutAllocatorOrWhenTheCountDoesNotFit)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool withAllocator;
        // Whether the record is left with a block after the refusal; the rows below all expect
        // null.
        bool allocates;
    };

    std::vector<uint8_t> cutShort = WriteValues({1, 2, 3});
    // Twelve of the sixteen bytes remain: the count still says 3, but just two elements follow it.
    cutShort.resize(12);
    // The second row's count is 0x7FFFFFFF with four bytes behind it. As four-byte elements that
    // is nearly 8 GiB, so it has to be refused before storage is asked for. The third row ends
    // within the count itself.
    const Case cases[] = {
        {"no allocator", WriteValues({1, 2}), false, false},
        {"count past the end", {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}, true, false},
        {"count cut short", {1, 0}, true, false},
        {"elements cut short", cutShort, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case keeps a report from an earlier row from satisfying the
        // name check below.
        ReportCapture reports;
        CountingAllocator allocator;
        Record record;
        TransferTest::Read<BinaryReadTransfer>(
            c.bytes, 0,
            [&](BinaryReadTransfer& transfer)
            {
                TransferAllocatorScope scope(transfer, c.withAllocator ? &allocator : nullptr);
                EXPECT_FALSE(
                    OffsetPtrArray::Transfer_BinaryRead(transfer, record.values.size, record.values.data, "values"));
            });
        bool named = false;
        for (const ReportCapture::Entry& entry : reports.Entries())
        {
            named = named || entry.message.find("\"values\"") != std::string::npos;
        }
        EXPECT_TRUE(named) << "the report names the array";
        EXPECT_EQ(record.values.data.IsNull(), !c.allocates);
        // With data null this must leave the allocator alone, since live is expected to stay at 0
        // and not drop below it.
        OffsetPtrArray::Release(allocator, record.values.data);
        EXPECT_EQ(allocator.live, 0);
    }
}

TEST(OffsetPtrArray, APairWhoseStoredCountsDifferIsRefusedAndLeftAsItWas)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> first;
        std::vector<uint16_t> second;
    };

    // The rows differ in both directions, because a check for just a shorter or just a longer
    // second array would let the other through. A stored count of 0 is a mismatch too, although an
    // empty array alone reads successfully.
    const Case cases[] = {
        {"second shorter", {1, 2, 3}, {4, 5}},
        {"second longer", {1}, {4, 5, 6}},
        {"second stored empty", {1, 2}, {}},
    };
    // The layout does not depend on the element counts, so one tree serves the checked reads of
    // all cases.
    PairRecord described;
    TypeTree tree;
    GenerateTypeTree(described, "PairRecord", tree, 0);
    for (const Case& c : cases)
    {
        for (bool checked : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (checked ? ", checked read" : ", stream read"));
            const std::vector<uint8_t> bytes = WritePair(c.first, c.second);
            // The record starts out valid, with one element in each array, so any change by the
            // refused read shows. These locals do not come from the allocator: handing them back
            // to it would also take live below 0.
            uint32_t keptFirst = 9;
            uint16_t keptSecond = 8;
            PairRecord record;
            record.count = 1;
            record.first.Set(&keptFirst);
            record.second.Set(&keptSecond);
            ReportCapture reports;
            CountingAllocator allocator;
            // Starts as true so that the false expected below must come from TransferPair; the
            // member's default would pass even if Transfer had never run.
            record.read = true;
            if (checked)
            {
                TransferTest::SafeRead(tree, bytes, 0,
                                       [&](SafeReadTransfer& transfer)
                                       {
                                           TransferAllocatorScope scope(transfer, &allocator);
                                           transfer.TransferRoot(record, "PairRecord");
                                       });
            }
            else
            {
                TransferTest::Read<BinaryReadTransfer>(bytes, 0,
                                                       [&](BinaryReadTransfer& transfer)
                                                       {
                                                           TransferAllocatorScope scope(transfer, &allocator);
                                                           record.Transfer(transfer);
                                                       });
            }
            EXPECT_FALSE(record.read);
            EXPECT_EQ(record.count, 1u);
            EXPECT_EQ(record.first.Get(), &keptFirst);
            EXPECT_EQ(record.second.Get(), &keptSecond);
            EXPECT_EQ(allocator.live, 0) << "the refused arrays' storage is given back";
            bool named = false;
            for (const ReportCapture::Entry& entry : reports.Entries())
            {
                // The report has to name the second array, whose count disagrees with the one
                // already read for the first.
                named = named || entry.message.find("\"second\"") != std::string::npos;
            }
            EXPECT_TRUE(named) << "the report names the array";
        }
    }

    // Equal counts read as one.
    CountingAllocator allocator;
    PairRecord record;
    TransferTest::Read<BinaryReadTransfer>(WritePair({1, 2}, {3, 4}), 0,
                                           [&](BinaryReadTransfer& transfer)
                                           {
                                               TransferAllocatorScope scope(transfer, &allocator);
                                               record.Transfer(transfer);
                                           });
    EXPECT_TRUE(record.read);
    // Stops the test on a wrong count, since the lines below index element 1 of both arrays.
    ASSERT_EQ(record.count, 2u);
    EXPECT_EQ(record.first[1], 2u);
    EXPECT_EQ(record.second[1], 4u);
    // The arrays share a count but not a block, so each is released separately before live can
    // return to 0.
    OffsetPtrArray::Release(allocator, record.first);
    OffsetPtrArray::Release(allocator, record.second);
    EXPECT_EQ(allocator.live, 0);
}
