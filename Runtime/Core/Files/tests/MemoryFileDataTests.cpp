/*
 * Tests two ways of keeping a file's bytes in memory: in blocks of 4096 bytes made only where data
 * is written, and in one contiguous block that may begin as the caller's own memory. Both are
 * reference counted, so the tests let go of them through Release. Leaks and wrong frees show up
 * only in a build with the address sanitizer.
 */
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/FilesMemory.h"
#include "Runtime/Core/Files/MemoryFileData.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace
{
// The objects must go through Release and not a plain delete, because the count decides when they
// are destroyed. A new object starts with a count of one, which this gives back.
struct ReleaseData
{
    void operator()(MemoryFileData* data) const { data->Release(); }
};

using MultiPtr = std::unique_ptr<MultiBlocksMemoryFileData, ReleaseData>;
using SinglePtr = std::unique_ptr<SingleBlockMemoryFileData, ReleaseData>;

MultiPtr NewMulti()
{
    return MultiPtr(FilesMemory::New<MultiBlocksMemoryFileData>(kMemFile, kMemFile, 4096));
}

std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    // Counts 1, 2, up to 255, then wraps to 0, so the bytes are easily told from a zero-filled
    // range.
    std::iota(bytes.begin(), bytes.end(), uint8_t(1));
    return bytes;
}
} // namespace

TEST(MultiBlocksMemoryFileData, SparseWritesReadBackZeroFilled)
{
    MultiPtr data = NewMulti();
    const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // 8000 / 4096 is 1 with 3904 left over, and 3914 still fits in that block. Slot 0 therefore
    // exists without a block and reads as zeros.
    EXPECT_EQ(data->Write(8000, 10, ten), 10u);
    EXPECT_EQ(data->GetSize(), 8010u);
    EXPECT_EQ(data->SlotCount(), 2u);
    EXPECT_FALSE(data->HasBlock(0));
    EXPECT_TRUE(data->HasBlock(1));

    // The 0xEE filling makes sure that the zeros checked below were written by Read.
    std::vector<uint8_t> all(8010, 0xEE);
    EXPECT_EQ(data->Read(0, all.size(), all.data()), 8010u);
    EXPECT_EQ(std::count(all.begin(), all.begin() + 8000, 0), 8000);
    EXPECT_TRUE(std::equal(ten, ten + 10, all.begin() + 8000));

    uint8_t byte = 0;
    EXPECT_EQ(data->Read(9000, 1, &byte), 0u);

    MultiPtr exact = NewMulti();
    std::vector<uint8_t> block = Pattern(4096);
    EXPECT_EQ(exact->Write(0, block.size(), block.data()), 4096u);
    // The slot count is size / 4096 + 1, so a file that ends exactly on a block boundary has a
    // second slot, still without a block.
    EXPECT_EQ(exact->SlotCount(), 2u);
    EXPECT_FALSE(exact->HasBlock(1));
}

TEST(MultiBlocksMemoryFileData, ShrinkingFreesBlocksAndRegrowthReadsZeros)
{
    MultiPtr data = NewMulti();
    std::vector<uint8_t> bytes = Pattern(10000);
    data->Write(0, bytes.size(), bytes.data());
    ASSERT_TRUE(data->SetSize(5000));
    EXPECT_EQ(data->SlotCount(), 2u);
    std::vector<uint8_t> back(5000);
    EXPECT_EQ(data->Read(0, 5000, back.data()), 5000u);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), bytes.begin()));

    // Block 1 survives the cut and held old bytes from file offset 5000 on, which is 904 within
    // the block. They must not come back when the file grows over them.
    ASSERT_TRUE(data->SetSize(9000));
    std::vector<uint8_t> grown(4000, 0xEE);
    EXPECT_EQ(data->Read(5000, 4000, grown.data()), 4000u);
    EXPECT_EQ(std::count(grown.begin(), grown.end(), 0), 4000);
}

TEST(MultiBlocksMemoryFileData, RefusesWritesBeyondTheSlotRange)
{
    MultiPtr data = NewMulti();
    uint8_t byte = 7;
    EXPECT_EQ(data->Write(UINT64_MAX, 1, &byte), 0u);
    // An offset of 2^60 would need about 2^48 slots. These calls must be refused before the size
    // or the slots change.
    EXPECT_EQ(data->Write(uint64_t(1) << 60, 1, &byte), 0u);
    EXPECT_FALSE(data->SetSize(uint64_t(1) << 60));
    EXPECT_EQ(data->GetSize(), 0u);
    EXPECT_EQ(data->SlotCount(), 0u);
}

TEST(MultiBlocksMemoryFileData, LockViewsTheFirstBlockOrACopy)
{
    MultiPtr small = NewMulti();
    std::vector<uint8_t> bytes = Pattern(6000);
    small->Write(0, 3000, bytes.data());
    void* view = nullptr;
    // 3000 bytes lie within the first block, so the view can point straight at it. The 6000 bytes
    // below span two blocks and need a joined copy.
    ASSERT_TRUE(small->Lock(&view));
    uint8_t first[4] = {};
    small->Read(0, 4, first); // the mutex is recursive
    EXPECT_EQ(std::memcmp(view, bytes.data(), 3000), 0);
    small->Unlock(view);

    MultiPtr large = NewMulti();
    large->Write(0, 6000, bytes.data());
    ASSERT_TRUE(large->Lock(&view));
    EXPECT_EQ(std::memcmp(view, bytes.data(), 6000), 0);
    large->Unlock(view); // frees the copy (asan checks)

    MultiPtr empty = NewMulti();
    ASSERT_TRUE(empty->Lock(&view));
    EXPECT_EQ(view, nullptr);
    // A null view still comes from a successful Lock, so it needs its Unlock like the others.
    empty->Unlock(view);
}

TEST(SingleBlockMemoryFileData, ExternalMemoryNeverGrowsInPlace)
{
    std::vector<uint8_t> outside(100, 0xAA);
    SinglePtr data(FilesMemory::New<SingleBlockMemoryFileData>(kMemFile, kMemFile, outside.data(), 100, false));
    EXPECT_EQ(data->GetSize(), 100u);
    std::vector<uint8_t> fifty(50, 0x11);
    // Only 20 of the 50 bytes fit between offset 80 and the end of the caller's 100 bytes; at
    // offset 100 none do.
    EXPECT_EQ(data->Write(80, 50, fifty.data()), 20u);
    EXPECT_EQ(outside[99], 0x11);
    EXPECT_EQ(data->Write(100, 50, fifty.data()), 0u);

    // Growing past the caller's memory moves the file into its own block.
    ASSERT_TRUE(data->SetSize(150));
    EXPECT_EQ(data->GetSize(), 150u);
    uint8_t tail[50] = {};
    EXPECT_EQ(data->Read(100, 50, tail), 50u);
    EXPECT_EQ(std::count(tail, tail + 50, 0), 50);
    // Once the data owns its block a write may grow it, so all 50 bytes are taken even though they
    // end at 190.
    EXPECT_EQ(data->Write(140, 50, fifty.data()), 50u);
    EXPECT_EQ(outside.size(), 100u);
}

TEST(SingleBlockMemoryFileData, OwnedAndReservedContents)
{
    void* owned = VORLA_MALLOC(kMemFile, 16);
    std::memset(owned, 'x', 16);
    SinglePtr adopted(FilesMemory::New<SingleBlockMemoryFileData>(kMemFile, kMemFile, owned, 16, true));
    const char more[] = "0123456789";
    // The adopted block ends at 16 and the write starts at 20, so the four bytes between them have
    // to read as zeros.
    EXPECT_EQ(adopted->Write(20, 10, more), 10u);
    EXPECT_EQ(adopted->GetSize(), 30u);
    char gap[4] = {1, 1, 1, 1};
    adopted->Read(16, 4, gap);
    EXPECT_EQ(std::count(gap, gap + 4, 0), 4);

    SinglePtr reserved(FilesMemory::New<SingleBlockMemoryFileData>(kMemFile, kMemFile, nullptr, 64, false));
    // A null pointer with a size of 64 reserves room but adds no contents, so the file is still
    // empty and its view is null.
    EXPECT_EQ(reserved->GetSize(), 0u);
    void* view = reinterpret_cast<void*>(1);
    reserved->Lock(&view);
    EXPECT_EQ(view, nullptr);
    reserved->Unlock(view);
}

TEST(MemoryFileData, LastReleaseDestroys)
{
    MultiBlocksMemoryFileData* data = FilesMemory::New<MultiBlocksMemoryFileData>(kMemFile, kMemFile, 4096);
    data->AddRef();
    EXPECT_EQ(data->GetRefCount(), 2);
    data->Release();
    EXPECT_EQ(data->GetRefCount(), 1);
    data->Release(); // asan reports a leak otherwise
}
