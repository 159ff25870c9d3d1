/*
 * Checks the byte layout of strings, arrays and object references, and how the read side treats
 * them. Bytes built by hand or with TransferTest::Write are read back and compared by value and,
 * in places, by the position reached. Holder sends a reference and a string through one shared
 * Transfer method, so a write, a generated type tree and a tree-checked read can be held against
 * each other. Counts and resource ranges that do not fit are fed in as well, and a report is
 * expected for them.
 */
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

struct Referenced;

struct Holder
{
    PPtr<Referenced> ref;
    EngineString name;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // The order of these two calls is the stored order: 12 bytes of reference, then the
        // string's length, characters and padding. The 0x40 given here turns up in the tree on
        // m_Ref and, joined with 0x1, on both of its children.
        transfer.Transfer(ref, "m_Ref", 0x40);
        transfer.Transfer(name, "m_Name");
    }
};
} // namespace

VORLA_PPTR_TYPE_STRING(Referenced, "Referenced")

TEST(TransferPrimitives, StringsAreLengthBytesAndAlignment)
{
    struct Case
    {
        const char* text;
        Bytes bytes;
    };

    const Case cases[] = {
        {"abc", {3, 0, 0, 0, 'a', 'b', 'c', 0}},
        {"", {0, 0, 0, 0}},
        {"abcd", {4, 0, 0, 0, 'a', 'b', 'c', 'd'}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EngineString text(c.text);
        EXPECT_EQ(TransferTest::Write(0, [&](BinaryWriteTransfer& t) { t.Transfer(text, "m_Name"); }), c.bytes);

        EngineString read("old");
        uint64_t end = TransferTest::Read<BinaryReadTransfer>(c.bytes, 0, [&](auto& t) { t.Transfer(read, "m_Name"); });
        EXPECT_EQ(read, text);
        // Reaching the end means the padding was consumed too: "abc" takes 4 + 3 + 1 = 8 bytes,
        // "abcd" takes 4 + 4 = 8 with none.
        EXPECT_EQ(end, c.bytes.size());
    }
}

TEST(TransferPrimitives, SwappedReadReversesEveryMultiByteValue)
{
    // Big-endian layout, 28 bytes: length 3, "abc" and one padding byte (8), count 2 (12), two
    // 4-byte elements (20), one 8-byte value (28). Characters are single bytes and keep their
    // order.
    const Bytes bytes = {0,    0,    0, 3, 'a', 'b', 'c', 0, 0, 0, 0, 2, 0x12, 0x34,
                         0x56, 0x78, 0, 0, 0,   0,   0,   0, 0, 0, 0, 0, 0,    9};
    EngineString text;
    dynamic_array<uint32_t> values;
    uint64_t wide = 0;
    TransferTest::Read<SwappedReadTransfer>(bytes, 0,
                                            [&](auto& t)
                                            {
                                                t.Transfer(text, "s");
                                                t.Transfer(values, "v");
                                                t.Transfer(wide, "w");
                                            });
    EXPECT_EQ(text, EngineString("abc"));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], 0x12345678u);
    EXPECT_EQ(values[1], 0u);
    EXPECT_EQ(wide, 9u);
}

TEST(TransferPrimitives, ReferencesInMemoryAreInstanceIDAndEightZeroBytes)
{
    PPtr<Referenced> reference(-1234);
    Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { t.Transfer(reference, "m_Ref"); });
    // -1234 is 0xFFFFFB2E, stored lowest byte first. The eight zero bytes bring the in-memory form
    // to the same 12 bytes as the file form.
    const Bytes expected = {0x2E, 0xFB, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bytes, expected);

    PPtr<Referenced> read;
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { t.Transfer(read, "m_Ref"); });
    EXPECT_EQ(read.GetInstanceID(), -1234);
}

TEST(TransferPrimitives, ReferencesInFilesGoThroughTheTranslator)
{
    // Installs itself in its constructor and puts the previous translator back in its destructor,
    // so it must stay alive during the transfers below.
    TransferTest::FileTranslator translator;
    PPtr<Referenced> reference(7);
    Bytes bytes = TransferTest::Write(kReadWriteFromSerializedFile,
                                      [&](BinaryWriteTransfer& t) { t.Transfer(reference, "m_Ref"); });
    // ID 7 becomes file 1 and path 7 * 1000 = 7000 = 0x1B58: a 4-byte file ID followed by an
    // 8-byte path ID.
    const Bytes expected = {1, 0, 0, 0, 0x58, 0x1B, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bytes, expected);

    PPtr<Referenced> read;
    TransferTest::Read<BinaryReadTransfer>(bytes, kReadWriteFromSerializedFile,
                                           [&](auto& t) { t.Transfer(read, "m_Ref"); });
    EXPECT_EQ(read.GetInstanceID(), 7);

    Bytes swapped = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x1B, 0x58};
    PPtr<Referenced> readSwapped;
    TransferTest::Read<SwappedReadTransfer>(swapped, kReadWriteFromSerializedFile,
                                            [&](auto& t) { t.Transfer(readSwapped, "m_Ref"); });
    EXPECT_EQ(readSwapped.GetInstanceID(), 7);
}

TEST(TransferPrimitives, ReferenceTypeTreeAndSafeRead)
{
    Holder holder{PPtr<Referenced>(42), EngineString("xy")};
    TypeTree tree;
    GenerateTypeTree(holder, "Holder", tree, 0);
    // The variable-size Array makes the string and the root -1 as well. Its 0x4000 bit appears as
    // 0x8000 on m_Name and on the root above it.
    EXPECT_EQ(TransferTest::DumpTree(tree), "Base Holder -1 0x8000\n"
                                            " m_Ref PPtr<Referenced> 12 0x40\n"
                                            "  m_FileID int 4 0x41\n"
                                            "  m_PathID SInt64 8 0x41\n"
                                            " m_Name string -1 0x8000\n"
                                            "  Array Array -1 0x4001 array\n"
                                            "   size int 4 0x1\n"
                                            "   data char 1 0x1\n");

    Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { holder.Transfer(t); });
    // Walking the tree over the data must use up all 20 bytes: 12 for the reference, then 4 + 2 +
    // 2 of padding for "xy".
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    Holder read{PPtr<Referenced>(0), EngineString()};
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { t.TransferRoot(read, "Holder"); });
    EXPECT_EQ(read.ref.GetInstanceID(), 42);
    EXPECT_EQ(read.name, EngineString("xy"));
}

TEST(TransferPrimitives, RemapVisitsReferencesWithTheirMetaFlags)
{
    struct AddOne final : GenerateIDFunctor
    {
        std::vector<std::pair<int32_t, int32_t>> seen;

        int32_t MapInstanceID(int32_t id, int32_t metaFlags) override
        {
            seen.emplace_back(id, metaFlags);
            return id + 1;
        }
    };

    AddOne functor;
    RemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&functor);
    PPtr<Referenced> single(10);
    dynamic_array<PPtr<Referenced>> list;
    list.push_back(PPtr<Referenced>(20));
    list.push_back(PPtr<Referenced>(30));
    EngineString text("untouched");
    transfer.Transfer(single, "a", 0x10001);
    // Each element reaches the functor with the flags given for the whole array.
    transfer.Transfer(list, "b", 0x10041);
    transfer.Transfer(text, "c");
    EXPECT_EQ(single.GetInstanceID(), 11);
    EXPECT_EQ(list[1].GetInstanceID(), 31);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{10, 0x10001}, {20, 0x10041}, {30, 0x10041}};
    EXPECT_EQ(functor.seen, expected);
}

TEST(TransferPrimitives, StoredCountsThatCannotFitAreRefused)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
    };

    // The same bytes are read twice, little-endian as a string length and big-endian as an array
    // count. For example 09 00 00 00 is 9 with only two bytes left, and swapped it is 0x09000000
    // elements.
    const Case cases[] = {
        {"negative string length", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 'd'}},
        {"string length past the end", {9, 0, 0, 0, 'a', 'b'}},
        {"huge string length", {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ReportCapture reports;
        EngineString text("kept");
        TransferTest::Read<BinaryReadTransfer>(c.bytes, 0, [&](auto& t) { t.Transfer(text, "s"); });
        EXPECT_EQ(text, EngineString("kept"));
        EXPECT_GE(reports.Count(), 1u);

        // One element beforehand shows that a refused count neither clears nor resizes the array.
        dynamic_array<int32_t> values;
        values.push_back(5);
        TransferTest::Read<SwappedReadTransfer>(c.bytes, 0, [&](auto& t) { t.Transfer(values, "v"); });
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(values[0], 5);
    }

    // Two elements of 4 bytes cannot fit in 4 remaining bytes.
    ReportCapture reports;
    dynamic_array<int32_t> values;
    TransferTest::Read<BinaryReadTransfer>(Bytes{2, 0, 0, 0, 1, 0, 0, 0}, 0, [&](auto& t) { t.Transfer(values, "v"); });
    EXPECT_TRUE(values.empty());
    EXPECT_GE(reports.Count(), 1u);
}

TEST(TransferPrimitives, ResourceImagePlaceholderIsTakenAndChecked)
{
    const Bytes bytes = {4, 0, 0, 0, 8, 0, 0, 0, 7, 0, 0, 0, 12, 0, 0, 0};
    ResourceImage image("data.res", 16);
    std::vector<uint8_t> padded = bytes;
    std::vector<uint8_t*> blocks = {padded.data()};
    MemoryCacherReadBlocks cacher(blocks.data(), static_cast<int32_t>(bytes.size()), 256);
    BinaryReadTransfer transfer(0, kMemTempAlloc);
    CachedReader& reader = transfer.GetCachedReader();
    reader.InitRead(cacher, 0, bytes.size());
    reader.SetResourceImage(kResourceImageDefault, &image);

    ReportCapture reports;
    EngineString text("kept");
    // While an image is active, the string read takes a placeholder of size and offset from the
    // stream instead of a length and characters. Here 8 + 4 = 12 lies within the image's 16 bytes,
    // so nothing is reported.
    reader.SetActiveResourceImage(kResourceImageDefault);
    transfer.TransferString(text);
    EXPECT_EQ(reports.Count(), 0u);
    // Taking the placeholder clears the active image, which is why it is set again before the
    // second read.
    EXPECT_EQ(reader.GetActiveResourceImage(), nullptr);
    EXPECT_EQ(text, EngineString("kept"));

    // 7 bytes at offset 12 pass the image's end.
    reader.SetActiveResourceImage(kResourceImageDefault);
    transfer.TransferString(text);
    EXPECT_EQ(reports.Count(), 1u);
    // The refused placeholder is still consumed: 2 * 8 = 16 bytes.
    EXPECT_EQ(reader.GetPosition(), 16u);
    reader.End();
}
