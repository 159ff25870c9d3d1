// Blob records through every transfer kind: OffsetPtr fields created on demand, fixed-capacity
// arrays that never take more than their capacity, fresh array storage on re-reads, arrays kept in
// a resource image, the math records with their blob-image passes, and the path table.
#include "Runtime/Animation/BlobSize.h"
#include "Runtime/Animation/OffsetPtrField.h"
#include "Runtime/Animation/StaticArray.h"
#include "Runtime/Animation/TOSMap.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Animation/xform.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
using kinovo::memory::ChainedAllocator;

struct Leaf
{
    // Not 0, so a record that was constructed can be told from zeroed storage.
    uint32_t value = 7;
    BlobArray<uint32_t> values;

    static const char* GetTypeString() { return "Leaf"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(value, "value");
        // The elements need storage from the transfer's allocator, so the array goes through this
        // helper and not through transfer.Transfer(). If the storage cannot be had, the read
        // stops.
        OffsetPtrArray::Transfer(transfer, values, "values");
    }
};

struct Root
{
    OffsetPtr<Leaf> leaf;
    StaticArray<int32_t, 24> fixed;
    // Follows the fixed array directly, so a read that takes too many or too few elements from the
    // stream shows up here.
    uint32_t after = 0;
    xform x;
    BlobArray<xform> transforms;

    static const char* GetTypeString() { return "Root"; }

    // The order of these calls is the stored order. StoredRoot() and the expected type tree spell
    // out the same sequence by hand and have to change with it.
    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // The record is stored inline with no null marker before it, so writing a null pointer
        // still has to produce a whole Leaf.
        OffsetPtrField::Transfer(transfer, leaf, "leaf");
        transfer.Transfer(fixed, "fixed");
        transfer.Transfer(after, "after");
        transfer.Transfer(x, "x");
        OffsetPtrArray::Transfer(transfer, transforms, "transforms");
    }
};

// Lets `allow` allocations through to the inner allocator, then refuses; records every size.
class LimitedAllocator final : public kinovo::memory::Allocator
{
public:
    explicit LimitedAllocator(kinovo::memory::Allocator& inner, size_t allow = SIZE_MAX)
        : m_Inner(inner)
        , m_Allow(allow)
    {
    }

    void* Allocate(size_t size, size_t alignment) override
    {
        // Counts granted requests: with a limit of 1 the first is passed on and the second gets
        // null. A refused request is not recorded, and Deallocate() gives no allowance back.
        if (sizes.size() >= m_Allow)
        {
            return nullptr;
        }
        sizes.push_back(size);
        alignments.push_back(alignment);
        return m_Inner.Allocate(size, alignment);
    }

    void Deallocate(void* pointer) override { m_Inner.Deallocate(pointer); }

    std::vector<size_t> sizes;
    std::vector<size_t> alignments;

private:
    kinovo::memory::Allocator& m_Inner;
    size_t m_Allow;
};

// Builds the tree on the first call and returns the same one afterwards. `tree` is declared before
// `made`, so it exists when the initialiser fills it. The described Root can be dropped, because
// the tree holds the layout and not the values.
const TypeTree& RootTree()
{
    static TypeTree tree;
    static const bool made = []
    {
        Root described;
        GenerateTypeTree(described, "Root", tree, 0);
        return true;
    }();
    (void)made;
    return tree;
}

// Swaps whole 4-byte words, so it suits 32-bit fields. On a little-endian machine 0x01020304 is
// stored as 04 03 02 01, and as 01 02 03 04 when swapped.
std::vector<uint8_t> Bytes(const std::vector<uint32_t>& words, bool swapped = false)
{
    std::vector<uint8_t> bytes(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i)
    {
        const uint32_t word = swapped ? __builtin_bswap32(words[i]) : words[i];
        std::memcpy(bytes.data() + i * 4, &word, 4);
    }
    return bytes;
}

// Floats are kept as their bit patterns, so one word list can hold a whole record and Bytes() can
// swap it: 1.0f becomes 0x3F800000.
std::vector<uint32_t> FloatWords(std::initializer_list<float> values)
{
    std::vector<uint32_t> words;
    for (float value : values)
    {
        uint32_t word;
        std::memcpy(&word, &value, 4);
        words.push_back(word);
    }
    return words;
}

// A stored Root: leaf (value, values), `fixedCount` ints 100, 101, ..., after, an identity xform,
// no transforms.
std::vector<uint32_t> StoredRoot(uint32_t leafValue, std::vector<uint32_t> values, uint32_t fixedCount, uint32_t after)
{
    // The leaf's fields come first. With no values, word 0 is the leaf's value, word 1 its count
    // of 0, word 2 the fixed array's count, and the elements start at word 3. With 24 elements the
    // whole record takes 41 words, or 164 bytes.
    std::vector<uint32_t> words = {leafValue, uint32_t(values.size())};
    words.insert(words.end(), values.begin(), values.end());
    words.push_back(fixedCount);
    for (uint32_t i = 0; i < fixedCount; ++i)
    {
        words.push_back(100 + i);
    }
    words.push_back(after);
    const std::vector<uint32_t> identity = FloatWords({0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1});
    words.insert(words.end(), identity.begin(), identity.end());
    // Has to stay the last word: the blob copy test turns it into 1 and appends a transform behind
    // it.
    words.push_back(0);
    return words;
}

enum ReadKind
{
    kBinary,
    kSwapped,
    kChecked,
};

const char* KindName(ReadKind kind)
{
    return kind == kBinary ? "binary" : kind == kSwapped ? "swapped" : "checked";
}

// Reads `words` (stored in the kind's byte order) into `record` with `allocator` as the current
// one; true when the read ran to its end.
template <class Record>
bool ReadInto(ReadKind kind, const std::vector<uint32_t>& words, Record& record, kinovo::memory::Allocator* allocator,
              const TypeTree& tree)
{
    // Set inside the callbacks, because ReadStopped() asks the transfer, which is at hand only
    // there. It stays false if the callback is not reached.
    bool complete = false;
    switch (kind)
    {
        case kBinary:
            TransferTest::Read<BinaryReadTransfer>(Bytes(words), 0,
                                                   [&](BinaryReadTransfer& t)
                                                   {
                                                       // New records and array elements get their storage
                                                       // from this allocator while the scope lives, so it
                                                       // has to be in place before Transfer() starts.
                                                       TransferAllocatorScope scope(t, allocator);
                                                       record.Transfer(t);
                                                       complete = !OffsetPtrArray::ReadStopped(t);
                                                   });
            break;
        case kSwapped:
            // Data and flag have to agree: Bytes() swaps the words, and kSwapEndianess tells the
            // reader so.
            TransferTest::Read<SwappedReadTransfer>(Bytes(words, true), kSwapEndianess,
                                                    [&](SwappedReadTransfer& t)
                                                    {
                                                        TransferAllocatorScope scope(t, allocator);
                                                        record.Transfer(t);
                                                        complete = !OffsetPtrArray::ReadStopped(t);
                                                    });
            break;
        case kChecked:
            TransferTest::SafeRead(tree, Bytes(words), 0,
                                   [&](SafeReadTransfer& t)
                                   {
                                       TransferAllocatorScope scope(t, allocator);
                                       // The checked read follows the type tree from its root, so
                                       // it is given the type's name instead of calling
                                       // record.Transfer() directly. `tree` matters to this kind
                                       // alone.
                                       t.TransferRoot(record, Record::GetTypeString());
                                       complete = !OffsetPtrArray::ReadStopped(t);
                                   });
            break;
    }
    return complete;
}

std::vector<uint32_t> Values(const BlobArray<uint32_t>& array)
{
    return std::vector<uint32_t>(array.begin(), array.end());
}
} // namespace

TEST(BlobRecord, TypeTreeNamesEveryBlobFieldKind)
{
    // Each line gives name, type, byte size and flags, indented by depth. A size of -1 marks a
    // varying length and passes up to the enclosing nodes, while xform is a fixed 3 x 16 = 48.
    // Leaf's fields appear although the described Root holds a null pointer. The fixed array's
    // capacity of 24 does not appear, so a stored count may differ from it.
    EXPECT_EQ(TransferTest::DumpTree(RootTree()), "Base Root -1 0x0\n"
                                                  " leaf OffsetPtr -1 0x0\n"
                                                  "  data Leaf -1 0x0\n"
                                                  "   value unsigned int 4 0x0\n"
                                                  "   values vector -1 0x0\n"
                                                  "    Array Array -1 0x0 array\n"
                                                  "     size int 4 0x0\n"
                                                  "     data unsigned int 4 0x0\n"
                                                  " fixed staticvector -1 0x0\n"
                                                  "  Array Array -1 0x0 array\n"
                                                  "   size int 4 0x0\n"
                                                  "   data int 4 0x0\n"
                                                  " after unsigned int 4 0x0\n"
                                                  " x xform 48 0x0\n"
                                                  "  t float4 16 0x0\n"
                                                  "   x float 4 0x0\n"
                                                  "   y float 4 0x0\n"
                                                  "   z float 4 0x0\n"
                                                  "   w float 4 0x0\n"
                                                  "  q float4 16 0x0\n"
                                                  "   x float 4 0x0\n"
                                                  "   y float 4 0x0\n"
                                                  "   z float 4 0x0\n"
                                                  "   w float 4 0x0\n"
                                                  "  s float4 16 0x0\n"
                                                  "   x float 4 0x0\n"
                                                  "   y float 4 0x0\n"
                                                  "   z float 4 0x0\n"
                                                  "   w float 4 0x0\n"
                                                  " transforms vector -1 0x0\n"
                                                  "  Array Array -1 0x0 array\n"
                                                  "   size int 4 0x0\n"
                                                  "   data xform 48 0x0\n"
                                                  "    t float4 16 0x0\n"
                                                  "     x float 4 0x0\n"
                                                  "     y float 4 0x0\n"
                                                  "     z float 4 0x0\n"
                                                  "     w float 4 0x0\n"
                                                  "    q float4 16 0x0\n"
                                                  "     x float 4 0x0\n"
                                                  "     y float 4 0x0\n"
                                                  "     z float 4 0x0\n"
                                                  "     w float 4 0x0\n"
                                                  "    s float4 16 0x0\n"
                                                  "     x float 4 0x0\n"
                                                  "     y float 4 0x0\n"
                                                  "     z float 4 0x0\n"
                                                  "     w float 4 0x0\n");
}

TEST(BlobRecord, WritingANullOffsetPtrMaterialisesTheDefaultRecord)
{
    ChainedAllocator allocator(4096);
    Root root;
    root.fixed.Fill(3);
    const std::vector<uint8_t> bytes = TransferTest::Write(0,
                                                           [&](BinaryWriteTransfer& t)
                                                           {
                                                               TransferAllocatorScope scope(t, &allocator);
                                                               root.Transfer(t);
                                                           });
    ASSERT_FALSE(root.leaf.IsNull()) << "the write created the record";
    EXPECT_EQ(root.leaf->value, 7u);
    std::vector<uint32_t> expected = StoredRoot(7, {}, 24, 0);
    // The elements start at word 3, after the leaf's value, its count of 0 and the array's count.
    // StoredRoot() had put 100 to 123 there.
    for (size_t i = 0; i < 24; ++i)
    {
        expected[3 + i] = 3;
    }
    EXPECT_EQ(bytes, Bytes(expected)) << "the default leaf, then 24 as the fixed array's count";

    // Without an allocator the defaults are written all the same and the field stays null.
    Root alone;
    alone.fixed.Fill(3);
    EXPECT_EQ(TransferTest::Write(0, [&](BinaryWriteTransfer& t) { alone.Transfer(t); }), bytes);
    EXPECT_TRUE(alone.leaf.IsNull());
}

TEST(BlobRecord, EveryReadKindGivesTheSameValues)
{
    // 0x01020304 turns into 0x04030201 if the byte order is handled wrongly. 0xFFFFFFFF looks the
    // same either way and tests the top of the range.
    const std::vector<uint32_t> stored = StoredRoot(9, {1, 0x01020304, 0xFFFFFFFF}, 24, 42);
    for (ReadKind kind : {kBinary, kSwapped, kChecked})
    {
        SCOPED_TRACE(KindName(kind));
        ChainedAllocator chain(4096);
        LimitedAllocator allocator(chain);
        Root root;
        EXPECT_TRUE(ReadInto(kind, stored, root, &allocator, RootTree()));
        ASSERT_FALSE(root.leaf.IsNull());
        EXPECT_EQ(root.leaf->value, 9u);
        EXPECT_EQ(Values(root.leaf->values), (std::vector<uint32_t>{1, 0x01020304, 0xFFFFFFFF}));
        EXPECT_EQ(root.fixed[0], 100);
        EXPECT_EQ(root.fixed[23], 123);
        EXPECT_EQ(root.after, 42u);
        EXPECT_EQ(root.x, xform());
        EXPECT_TRUE(root.transforms.data.IsNull()) << "a count-0 array stays null";
        // The record is requested before the array inside it, which takes 3 x 4 = 12 bytes. The
        // fixed array and the xform lie in Root itself and ask for nothing.
        EXPECT_EQ(allocator.sizes, (std::vector<size_t>{sizeof(Leaf), 12})) << "the leaf and its values only";
        EXPECT_EQ(allocator.alignments, (std::vector<size_t>{8, 4}));
    }
}

TEST(BlobRecord, FixedCapacityArraysTakeAtMostTheirCapacity)
{
    struct Case
    {
        const char* what;
        uint32_t storedCount;
        int32_t last; // fixed[23] after the read
    };

    // Stored elements count up from 100, so element 23 is 123 once at least 24 are stored. With
    // 30, the six values 124 to 129 have to be consumed but not kept. With 10, elements 10 to 23
    // are left as they were.
    const Case cases[] = {
        {"longer: the values past 24 are skipped", 30, 123},
        {"shorter: the rest keeps its values", 10, -5},
        {"exact", 24, 123},
    };
    for (const Case& c : cases)
    {
        for (ReadKind kind : {kBinary, kSwapped, kChecked})
        {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(KindName(kind));
            ChainedAllocator allocator(4096);
            Root root;
            // No stored element has this value, so untouched elements can be told from read ones.
            root.fixed.Fill(-5);
            ReadInto(kind, StoredRoot(1, {}, c.storedCount, 77), root, &allocator, RootTree());
            EXPECT_EQ(root.fixed[0], 100);
            // Looks at the last element that was both stored and kept: index 9 with 109 for a
            // count of 10, index 23 with 123 for 30.
            EXPECT_EQ(root.fixed[c.storedCount < 24 ? c.storedCount - 1 : 23],
                      100 + int32_t(c.storedCount < 24 ? c.storedCount - 1 : 23));
            EXPECT_EQ(root.fixed[23], c.last);
            EXPECT_EQ(root.after, 77u) << "the field after the array reads right";
            EXPECT_EQ(root.x, xform());
        }
    }
}

TEST(BlobRecord, ReReadingRefillsRecordsInPlaceAndGivesArraysFreshStorage)
{
    ChainedAllocator allocator(4096);
    Root root;
    ReadInto(kBinary, StoredRoot(1, {5, 6}, 24, 0), root, &allocator, RootTree());
    Leaf* leaf = root.leaf.Get();
    // Taken before the second read. It stays readable afterwards only because a re-read does not
    // give the old storage back.
    const uint32_t* first = root.leaf->values.begin();
    ReadInto(kBinary, StoredRoot(2, {7, 8, 9}, 24, 0), root, &allocator, RootTree());
    EXPECT_EQ(root.leaf.Get(), leaf) << "the existing record is refilled";
    EXPECT_EQ(leaf->value, 2u);
    // A pointer kept from before a re-read goes on showing the old elements, not the new ones.
    // Repeated reads into one allocator therefore keep adding storage.
    EXPECT_NE(root.leaf->values.begin(), first);
    EXPECT_EQ(Values(leaf->values), (std::vector<uint32_t>{7, 8, 9}));
    EXPECT_EQ(first[0], 5u) << "the old storage stays until the allocator is reset";
}

TEST(BlobRecord, ACopiedBlobResolvesEveryPointerInsideTheCopy)
{
    constexpr size_t kBlobSize = 512;
    ChainedAllocator allocator(4096);
    // Reserving first keeps the record and all it points to in one block. If the blob were spread
    // over several blocks, a single memcpy could not carry it.
    allocator.Reserve(kBlobSize);
    Root* root = CreateBlobRecord<Root>(allocator);
    ASSERT_NE(root, nullptr);
    std::vector<uint32_t> stored = StoredRoot(3, {10, 20, 30}, 24, 5);
    stored.back() = 1; // one transform, identity but for t.x
    const std::vector<uint32_t> transform = FloatWords({4, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1});
    stored.insert(stored.end(), transform.begin(), transform.end());
    ReadInto(kBinary, stored, *root, &allocator, RootTree());
    ASSERT_EQ(allocator.GetBlockCount(), 1u);
    // The copy takes 512 bytes starting at root, so that whole span must belong to the block and
    // not just the part in use.
    ASSERT_TRUE(allocator.Contains(root, kBlobSize)) << "the whole blob lies in the reserved block";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(root->transforms.begin()) % 16, 0u) << "xform elements at 16";

    // Aligned for the xform records inside: from an unaligned start their offsets would no longer
    // land on multiples of 16.
    struct alignas(16) Copy
    {
        uint8_t bytes[kBlobSize];
    };

    auto copy = std::make_unique<Copy>();
    std::memcpy(copy->bytes, root, kBlobSize);
    // With the original cleared, a pointer that still led there would find zeros instead of the
    // stored values. The cast to void* avoids compiler warnings about memset on a class type.
    std::memset(static_cast<void*>(root), 0, kBlobSize);
    const Root& moved = *reinterpret_cast<const Root*>(copy->bytes);
    const uint8_t* begin = copy->bytes;
    const uint8_t* end = copy->bytes + kBlobSize;
    const auto inside = [&](const void* p)
    {
        return p >= begin && p < end;
    };
    // The leaf pointer is asserted before it is followed on the next line, so one that leads
    // outside the copy ends the test instead of being read through.
    ASSERT_TRUE(inside(moved.leaf.Get()));
    ASSERT_TRUE(inside(moved.leaf->values.begin()));
    ASSERT_TRUE(inside(moved.transforms.begin()));
    EXPECT_EQ(moved.leaf->value, 3u);
    EXPECT_EQ(Values(moved.leaf->values), (std::vector<uint32_t>{10, 20, 30}));
    EXPECT_EQ(moved.transforms[0].t.x, 4.0f);
}

TEST(BlobRecord, StorageThatCannotBeHadRefusesTheArrayAndStopsTheRead)
{
    struct Case
    {
        const char* what;
        size_t allow;
        bool leafCreated;
    };

    // The leaf is the first allocation and its values the second, so a limit of 0 refuses the
    // record, and 1 grants the record but refuses the array.
    const Case cases[] = {
        {"no room for the record", 0, false},
        {"no room for the array", 1, true},
    };
    for (const Case& c : cases)
    {
        for (ReadKind kind : {kBinary, kSwapped, kChecked})
        {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(KindName(kind));
            ReportCapture reports;
            ChainedAllocator chain(4096);
            LimitedAllocator allocator(chain, c.allow);
            Root root;
            EXPECT_FALSE(ReadInto(kind, StoredRoot(1, {5, 6}, 24, 9), root, &allocator, RootTree()))
                << "the read stopped";
            EXPECT_EQ(root.leaf.IsNull(), !c.leafCreated);
            if (c.leafCreated)
            {
                // Count and pointer have to agree after a refusal: a count of 2 kept over a null
                // pointer would make a loop over the array read through null.
                EXPECT_EQ(root.leaf->values.size, 0u) << "the count never passes the storage";
                EXPECT_TRUE(root.leaf->values.data.IsNull());
            }
            EXPECT_GE(reports.Count(), 1u);
        }
    }
}

TEST(BlobRecord, AnArrayInAPendingResourceImageIsCopiedOnceItsRangeIsChecked)
{
    constexpr uint32_t kOffset = 8;
    // The image ends exactly where the three values do, at 8 + 12 = 20 bytes.
    ResourceImage image("blob.resS", kOffset + 3 * 4);
    const uint32_t values[3] = {11, 22, 0x01020304};
    std::memcpy(image.GetData() + kOffset, values, sizeof(values));

    struct Case
    {
        const char* what;
        uint32_t count;
        uint32_t offset;
        bool accepted;
    };

    // Offset plus count times 4 has to stay within the 20 bytes: 8 + 12 = 20 just fits, while 12 +
    // 12 = 24 and 8 + 16 = 24 do not.
    const Case cases[] = {
        {"inside the image", 3, kOffset, true},
        {"offset past the image", 3, kOffset + 4, false},
        {"count past the image", 4, kOffset, false},
    };
    for (const Case& c : cases)
    {
        for (bool swapped : {false, true})
        {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(swapped ? "swapped" : "binary");
            ReportCapture reports;
            ChainedAllocator allocator(4096);
            BlobArray<uint32_t> array;
            bool ok = false;
            bool stopped = false;
            // With an image pending, the stream holds the count and an offset into the image in
            // place of the elements. 0xABCD is an ordinary field behind them.
            std::vector<uint32_t> stored = {c.count, c.offset, 0xABCD};
            uint32_t next = 0;
            auto read = [&](auto& t)
            {
                TransferAllocatorScope scope(t, &allocator);
                t.GetCachedReader().SetResourceImage(kResourceImageStreamed, &image);
                t.GetCachedReader().SetActiveResourceImage(kResourceImageStreamed);
                ok = OffsetPtrArray::Transfer(t, array, "values");
                EXPECT_EQ(t.GetCachedReader().GetActiveResourceImage(), nullptr) << "the pending state is cleared";
                // Comes out right only if the array took exactly two words from the stream and the
                // pending image no longer affects what follows.
                t.Transfer(next, "next");
                stopped = OffsetPtrArray::ReadStopped(t);
            };
            if (swapped)
            {
                // The image holds the data in the stream's byte order too.
                ResourceImage swappedImage("blob.resS", kOffset + 3 * 4);
                const std::vector<uint8_t> imageBytes = Bytes({values[0], values[1], values[2]}, true);
                std::memcpy(swappedImage.GetData() + kOffset, imageBytes.data(), imageBytes.size());
                TransferTest::Read<SwappedReadTransfer>(
                    Bytes(stored, true), kSwapEndianess,
                    [&](SwappedReadTransfer& t)
                    {
                        TransferAllocatorScope scope(t, &allocator);
                        t.GetCachedReader().SetResourceImage(kResourceImageStreamed, &swappedImage);
                        t.GetCachedReader().SetActiveResourceImage(kResourceImageStreamed);
                        ok = OffsetPtrArray::Transfer(t, array, "values");
                        t.Transfer(next, "next");
                        stopped = OffsetPtrArray::ReadStopped(t);
                    });
            }
            else
            {
                TransferTest::Read<BinaryReadTransfer>(Bytes(stored), 0, read);
            }
            EXPECT_EQ(ok, c.accepted);
            if (c.accepted)
            {
                // In the swapped case the image has already been destroyed here, so the elements
                // have to be a copy in the allocator's storage.
                EXPECT_EQ(Values(array), (std::vector<uint32_t>{11, 22, 0x01020304})) << "as an inline read gives";
                EXPECT_EQ(next, 0xABCDu);
                EXPECT_FALSE(stopped);
            }
            else
            {
                // A refused range leaves the array empty, not partly filled. `next` is not
                // compared in this branch, as the read has stopped.
                EXPECT_TRUE(array.data.IsNull());
                EXPECT_EQ(array.size, 0u);
                EXPECT_TRUE(stopped);
                EXPECT_GE(reports.Count(), 1u);
            }
        }
    }
}

TEST(BlobRecord, XformBlobImagePassesAlignEveryMemberTo16)
{
    BlobSize size;
    // Starts off a 16-byte boundary on purpose: 4 rounds up to 16, and 16 + 48 = 64.
    size.size = 4;
    xform x;
    x.Transfer_BlobSize(size);
    EXPECT_EQ(size.size, 64u) << "aligned to 16, then three members of 16";
    // The flag covers one member and is cleared by it. The other two still count: 64 + 2 x 16 =
    // 96.
    size.skipNext = true;
    x.Transfer_BlobSize(size);
    EXPECT_EQ(size.size, 96u) << "a skipped member adds nothing";
    EXPECT_FALSE(size.skipNext);

    struct Image
    {
        uint32_t count;
        OffsetPtr<uint32_t> values;
        xform x;
    };

    xform stored;
    stored.t = float4(1, 2, 3, 0);
    const uint32_t values[2] = {5, 0x01020304};
    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap ? "swapped" : "native");
        dynamic_array<uint8_t> output(kMemTempAlloc);
        BlobWriter writer(output, swap ? int32_t(kSwapEndianess) : 0, -2);
        // count 4, pad 4, pointer 16 (offset and cached slot), then the xform at 32.
        writer.PushDataBlock(32 + 48, nullptr, 16);
        OffsetPtr<uint32_t> pointer;
        pointer.Set(const_cast<uint32_t*>(values));
        // Writes the count and the pointer into the root block and the two elements into a block
        // of their own. The root block then goes on where it left off, so the xform written next
        // lands at 32.
        OffsetPtrArray::Transfer_BlobWrite(writer, 2, pointer);
        stored.Transfer_BlobWrite(writer);
        writer.PopDataBlock();
        ASSERT_EQ(output.size(), 80u + 8u);
        const auto word = [&](size_t at)
        {
            uint32_t w;
            std::memcpy(&w, output.data() + at, 4);
            return swap ? __builtin_bswap32(w) : w;
        };
        EXPECT_EQ(word(0), 2u);
        // The offset counts from its own field and not from the start of the image: 8 + 72 = 80.
        // It is one 8-byte value and is swapped whole; two 4-byte swaps would leave its halves
        // exchanged.
        int64_t offset;
        std::memcpy(&offset, output.data() + 8, 8);
        EXPECT_EQ(swap ? int64_t(__builtin_bswap64(uint64_t(offset))) : offset, 72) << "data block after the root";
        float t;
        const uint32_t tx = word(32);
        std::memcpy(&t, &tx, 4);
        EXPECT_EQ(t, 1.0f);
        // The rotation follows the 16 bytes of t, and w is its fourth float, so it lies at 32 + 16
        // + 12 = 60.
        const uint32_t qw = word(32 + 16 + 12);
        std::memcpy(&t, &qw, 4);
        EXPECT_EQ(t, 1.0f) << "q.w of the identity rotation";
        EXPECT_EQ(word(80), 5u);
        EXPECT_EQ(word(84), 0x01020304u);
    }
}

TEST(TOSMap, KeepsTheFirstPathOfAKeyInUnsignedOrderThroughEveryKind)
{
    TOSMap map;
    // As a signed number this key would be negative and sort before 1, so it tells unsigned order
    // from signed. Inserting it first also shows that the order is not that of insertion.
    EXPECT_TRUE(map.InsertUnique(0x80000000u, EngineString("Hips/Spine")));
    EXPECT_TRUE(map.InsertUnique(1, EngineString("Hips")));
    EXPECT_FALSE(map.InsertUnique(1, EngineString("Other")));
    ASSERT_NE(map.Find(1), nullptr);
    EXPECT_EQ(*map.Find(1), "Hips");
    EXPECT_EQ(map.Find(2), nullptr);

    TypeTree tree;
    GenerateTypeTree(map, "map", tree, 0);
    EXPECT_EQ(TransferTest::DumpTree(tree), "Base map -1 0x8000\n"
                                            " Array Array -1 0x8000 array\n"
                                            "  size int 4 0x0\n"
                                            "  data pair -1 0x8000\n"
                                            "   first unsigned int 4 0x0\n"
                                            "   second string -1 0x8000\n"
                                            "    Array Array -1 0x4001 array\n"
                                            "     size int 4 0x1\n"
                                            "     data char 1 0x1\n");

    // Stored pairs: the key, the path's length and characters, padding to 4.
    const auto stored = [](std::vector<std::pair<uint32_t, std::string>> pairs, bool swapped)
    {
        std::vector<uint8_t> bytes = Bytes({uint32_t(pairs.size())}, swapped);
        for (const auto& [key, path] : pairs)
        {
            // The key and the length are swapped but the characters are not, as single bytes have
            // no byte order.
            const std::vector<uint8_t> head = Bytes({key, uint32_t(path.size())}, swapped);
            bytes.insert(bytes.end(), head.begin(), head.end());
            bytes.insert(bytes.end(), path.begin(), path.end());
            // "Hips" needs no padding, while "Hips/Spine" has 10 characters and gets 2 zero bytes.
            // All that precedes a path is a multiple of 4 long, so rounding the total pads the
            // path alone.
            bytes.resize((bytes.size() + 3) / 4 * 4, 0);
        }
        return bytes;
    };
    const std::vector<uint8_t> written = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { map.Transfer(t); });
    EXPECT_EQ(written, stored({{1, "Hips"}, {0x80000000u, "Hips/Spine"}}, false)) << "in unsigned key order";
    // Out of order and with key 1 twice: the three pairs have to come out as two, sorted, with
    // "Hips" kept and "Again" dropped.
    const std::vector<std::pair<uint32_t, std::string>> repeatedPairs = {
        {0x80000000u, "Hips/Spine"}, {1, "Hips"}, {1, "Again"}};
    const std::vector<uint8_t> repeated = stored(repeatedPairs, false);
    const std::vector<uint8_t> swappedRepeated = stored(repeatedPairs, true);

    const auto expectSame = [](const TOSMap& read)
    {
        ASSERT_EQ(read.Size(), 2u);
        EXPECT_EQ(read.Entries().begin()->first, 1u);
        EXPECT_EQ(read.Entries().begin()->second, "Hips") << "the first path of the key";
        EXPECT_EQ(read.Entries().rbegin()->second, "Hips/Spine");
    };
    TOSMap binary;
    // Present before the read: if the map were not emptied first, it would end up with three
    // entries and fail the size check.
    binary.InsertUnique(9, EngineString("stale"));
    TransferTest::Read<BinaryReadTransfer>(repeated, 0, [&](BinaryReadTransfer& t) { binary.Transfer(t); });
    expectSame(binary);
    TOSMap swapped;
    TransferTest::Read<SwappedReadTransfer>(swappedRepeated, kSwapEndianess,
                                            [&](SwappedReadTransfer& t) { swapped.Transfer(t); });
    expectSame(swapped);
    TOSMap checked;
    TransferTest::SafeRead(tree, repeated, 0, [&](SafeReadTransfer& t) { t.TransferRoot(checked, "map"); });
    expectSame(checked);
}
