#include "Runtime/Serialize/BlobWriter.h"
#include "Runtime/Serialize/TransferFlags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
struct Root
{
    int32_t value;
    const int32_t* elements;
    size_t count;
};

// The root as its transfer code writes it: one int32 and one offset pointer to its elements.
std::vector<uint8_t> WriteRoot(const Root& root, int32_t flags, int32_t layout)
{
    dynamic_array<uint8_t> output(kMemTempAlloc);
    BlobWriter writer(output, flags, layout);
    // The size pass: the int32, then the pointer field at its own alignment.
    size_t pointerAlign = writer.UsesEightByteOffsets() ? 8 : 4;
    size_t rootSize = ((4 + pointerAlign - 1) & ~(pointerAlign - 1)) + writer.OffsetPointerFieldSize();
    writer.PushDataBlock(rootSize, &root, 16);
    writer.AlignWriteOffset(16);
    writer.Transfer(root.value);
    writer.TransferOffsetArray(root.elements, root.count);
    writer.PopDataBlock();
    EXPECT_EQ(writer.GetOpenBlockCount(), 0u);
    return std::vector<uint8_t>(output.begin(), output.end());
}

template <class T>
T At(const std::vector<uint8_t>& bytes, size_t position)
{
    T value;
    std::memcpy(&value, bytes.data() + position, sizeof(T));
    return value;
}
} // namespace

TEST(BlobWriter, LaysOutIntAndPointerToThreeInts)
{
    const int32_t elements[3] = {7, 8, 9};
    std::vector<uint8_t> blob = WriteRoot(Root{0x11223344, elements, 3}, 0, -2);
    ASSERT_EQ(blob.size(), 36u);
    EXPECT_EQ(At<int32_t>(blob, 0), 0x11223344);
    EXPECT_EQ(At<int32_t>(blob, 4), 0);
    EXPECT_EQ(At<int64_t>(blob, 8), 16); // 8 + 16 = 24, where the array lies
    EXPECT_EQ(At<int64_t>(blob, 16), 0);
    EXPECT_EQ(At<int32_t>(blob, 24), 7);
    EXPECT_EQ(At<int32_t>(blob, 28), 8);
    EXPECT_EQ(At<int32_t>(blob, 32), 9);

    // Read back as the running program does: the field's own address plus the stored distance.
    const uint8_t* field = blob.data() + 8;
    const int32_t* target = reinterpret_cast<const int32_t*>(field + At<int64_t>(blob, 8));
    EXPECT_EQ(target[2], 9);
}

TEST(BlobWriter, NullPointerStoresZeroAndAddsNoBlock)
{
    std::vector<uint8_t> blob = WriteRoot(Root{5, nullptr, 0}, 0, -2);
    EXPECT_EQ(blob.size(), 24u);
    EXPECT_EQ(At<int64_t>(blob, 8), 0);
}

TEST(BlobWriter, SwappedOutputReversesEveryValueAndOffset)
{
    const int32_t elements[3] = {1, 2, 3};
    std::vector<uint8_t> blob = WriteRoot(Root{0x11223344, elements, 3}, kSwapEndianess, -2);
    ASSERT_EQ(blob.size(), 36u);
    EXPECT_EQ(At<uint32_t>(blob, 0), 0x44332211u);
    EXPECT_EQ(At<uint64_t>(blob, 8), __builtin_bswap64(16));
    EXPECT_EQ(At<uint32_t>(blob, 32), __builtin_bswap32(3));
}

TEST(BlobWriter, FourByteOffsetsFollowDirectly)
{
    EXPECT_TRUE(BlobWriter::TargetUsesEightByteOffsets(19));
    EXPECT_TRUE(BlobWriter::TargetUsesEightByteOffsets(25));
    EXPECT_FALSE(BlobWriter::TargetUsesEightByteOffsets(9));

    const int32_t elements[3] = {7, 8, 9};
    std::vector<uint8_t> blob = WriteRoot(Root{1, elements, 3}, 0, 9);
    // int32 at 0, 4-byte pointer field at 4, the array right after the 8-byte root.
    ASSERT_EQ(blob.size(), 20u);
    EXPECT_EQ(At<int32_t>(blob, 4), 4);
    EXPECT_EQ(At<int32_t>(blob, 8), 7);
    EXPECT_EQ(At<int32_t>(blob, 16), 9);
}
