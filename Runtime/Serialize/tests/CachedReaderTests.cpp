/*
 * Checks block-wise reading of a stream, mostly against a cacher that logs its calls and whose
 * bytes can be computed from their position, so that a wrong block or offset shows up as a wrong
 * byte. Small blocks of 16 bytes let short reads cross block edges. Reads outside a range or
 * stream must deliver zeros, mark the reader out of bounds and raise a known number of reports.
 * The last tests cover a cacher over plain memory blocks and the lookup of offsets in a resource
 * image.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializeReport.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using Call = RecordingCacher::Call;

const char* const kCorruptTestStream =
    "The file 'test.stream' is corrupted! Remove it and launch vorla again!\n[Position out of bounds!]";

// Stops at the first wrong byte, so one bad read of thousands of bytes gives a single failure.
void ExpectStreamBytes(const uint8_t* bytes, uint64_t position, size_t size)
{
    for (size_t i = 0; i < size; ++i)
    {
        if (bytes[i] != RecordingCacher::ByteAt(position + i))
        {
            ADD_FAILURE() << "byte " << i << " of a read at " << position << " is wrong";
            return;
        }
    }
}
} // namespace

TEST(CachedReader, LargeReadGoesThroughHeadBlockThenDirectThenTail)
{
    const size_t kBlock = 7168;
    RecordingCacher cacher(4 * kBlock, kBlock);
    CachedReader reader;
    reader.InitRead(cacher, 0, 4 * kBlock);
    reader.SetPosition(kBlock - 100);
    // Drops the calls caused by InitRead and SetPosition, leaving those of the large read alone.
    cacher.Calls().clear();

    std::vector<uint8_t> out(20000);
    ReadCachedBytesLarge(reader, out.data(), out.size());

    // 100 bytes from block 0, blocks 1 and 2 directly, the last 5,564 bytes from block 3.
    std::vector<Call> expected = {{Call::kDirect, kBlock, 2 * kBlock}, {Call::kRelease, 0, 0}, {Call::kAcquire, 3, 0}};
    // The order counts as well: block 0 stays held during the direct read and is released just
    // before block 3 is acquired.
    EXPECT_EQ(cacher.Calls(), expected);
    EXPECT_EQ(20000u - 100u - 2 * kBlock, 5564u);
    ExpectStreamBytes(out.data(), kBlock - 100, out.size());
    EXPECT_EQ(reader.GetPosition(), kBlock - 100 + 20000);
    EXPECT_FALSE(reader.IsOutOfBounds());
    EXPECT_EQ(reader.End(), kBlock - 100 + 20000);
}

TEST(CachedReader, ValuesAcrossAndUpToBlockBoundaries)
{
    RecordingCacher cacher(64, 16);
    CachedReader reader;
    reader.InitRead(cacher, 0, 64);

    // A read that ends exactly at the window end stays in its block; the next one switches.
    reader.SetPosition(12);
    uint32_t value = 0;
    ReadCached(reader, value);
    EXPECT_EQ(reader.m_BlockIndex, 0);
    EXPECT_EQ(reader.GetPosition(), 16u);
    ReadCached(reader, value);
    EXPECT_EQ(reader.m_BlockIndex, 1);
    ExpectStreamBytes(reinterpret_cast<uint8_t*>(&value), 16, 4);

    // A value straddling blocks 1 and 2 is assembled from both.
    reader.SetPosition(30);
    // Bytes 30 and 31 come from block 1, bytes 32 and 33 from block 2, which is then the current
    // one.
    ReadCached(reader, value);
    ExpectStreamBytes(reinterpret_cast<uint8_t*>(&value), 30, 4);
    EXPECT_EQ(reader.m_BlockIndex, 2);
    EXPECT_EQ(reader.GetPosition(), 34u);

    // Positioned reads, inside the current block and behind it.
    uint64_t wide = 0;
    // Bytes 36 to 43 lie within block 2, which covers 32 to 47. The read at 5 below has to go back
    // to block 0.
    ReadCached64At(reader, wide, 36);
    ExpectStreamBytes(reinterpret_cast<uint8_t*>(&wide), 36, 8);
    EXPECT_EQ(reader.GetPosition(), 44u);
    int8_t small = 0;
    ReadCached8At(reader, small, 5);
    EXPECT_EQ(static_cast<uint8_t>(small), RecordingCacher::ByteAt(5));
    EXPECT_EQ(reader.GetPosition(), 6u);
    // Starts from block 0 and needs bytes 46 to 49, so the reader must both change blocks and join
    // the value from blocks 2 and 3.
    ReadCached32At(reader, value, 46);
    ExpectStreamBytes(reinterpret_cast<uint8_t*>(&value), 46, 4);
    EXPECT_FALSE(reader.IsOutOfBounds());
}

TEST(CachedReader, SkipAndAlign)
{
    RecordingCacher cacher(64, 16);
    CachedReader reader;
    reader.InitRead(cacher, 0, 64);
    reader.SetPosition(8);
    // Position 8 is already a multiple of four and must not move; after the skip of one byte, 9 is
    // rounded up to 12.
    reader.Align4();
    EXPECT_EQ(reader.GetPosition(), 8u);
    reader.Skip(1);
    reader.Align4();
    EXPECT_EQ(reader.GetPosition(), 12u);
    // Skips may cross several blocks in both directions: 12 + 30 = 42 lies in block 2, and 42 - 40
    // = 2 is back in block 0.
    reader.Skip(30);
    EXPECT_EQ(reader.GetPosition(), 42u);
    EXPECT_EQ(reader.m_BlockIndex, 2);
    reader.Skip(-40);
    EXPECT_EQ(reader.GetPosition(), 2u);
    uint8_t byte = 0;
    ReadCached8(reader, byte);
    EXPECT_EQ(byte, RecordingCacher::ByteAt(2));
}

TEST(CachedReader, ReadPastTheRangeReportsOnceThenDeliversZeros)
{
    ReportCapture reports;
    RecordingCacher cacher(64, 16);
    CachedReader reader;
    // The range covers bytes 8 to 15 only. The stream goes on to 64, so the failure below comes
    // from the range and not from the end of the data.
    reader.InitRead(cacher, 8, 8);
    uint64_t inRange = 0;
    ReadCached(reader, inRange);
    ExpectStreamBytes(reinterpret_cast<uint8_t*>(&inRange), 8, 8);
    EXPECT_EQ(reports.Count(), 0u);

    // Filled with a nonzero value first, so a zero afterwards proves that the failed read wrote to
    // its output.
    uint8_t byte = 0xAA;
    ReadCached8(reader, byte);
    EXPECT_EQ(byte, 0);
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Entries()[0].message, kCorruptTestStream);
    EXPECT_EQ(reports.Entries()[0].mode, 0x8011);
    EXPECT_TRUE(reader.IsOutOfBounds());

    uint32_t value = 0xFFFFFFFF;
    ReadCached(reader, value);
    std::vector<uint8_t> large(100, 0xAA);
    ReadCachedBytesLarge(reader, large.data(), large.size());
    // Once the reader is out of bounds, even a move to a position before the range adds no second
    // report.
    reader.SetPosition(0);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(large, std::vector<uint8_t>(100, 0));
    EXPECT_EQ(reports.Count(), 1u);
    // Neither the failed reads nor SetPosition(0) count: End still gives 16, where the last good
    // read stopped.
    EXPECT_EQ(reader.End(), 16u);
}

TEST(CachedReader, BadRangesAreReportedAndNeverReadOutsideTheStream)
{
    struct Case
    {
        const char* what;
        uint64_t rangeStart;
        uint64_t rangeSize;
        uint64_t readAt;
        size_t expectedReports;
    };

    // The stream has 64 bytes, and a 4-byte read at 62 needs bytes 62 to 65. With a range of 100
    // it crosses only the stream's end, one report; with a range of 64 it crosses both ends, two
    // reports. In the last case 2^60 / 16 = 2^56 does not fit the int32_t block index.
    const Case cases[] = {
        {"read past the stream inside the range", 0, 100, 62, 1},
        {"read past the stream and the range", 0, 64, 62, 2},
        {"read before the range", 16, 16, 8, 1},
        {"range starting past the stream", 1000, 10, 1000, 1},
        {"range beyond any block index", uint64_t(1) << 60, 10, uint64_t(1) << 60, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ReportCapture reports;
        RecordingCacher cacher(64, 16);
        CachedReader reader;
        reader.InitRead(cacher, c.rangeStart, c.rangeSize);
        // InitRead may refuse the range by itself; the cursor is moved only when it did not.
        if (!reader.IsOutOfBounds())
        {
            reader.SetPosition(c.readAt);
        }
        // Through the slow path: a cursor left inside its window may still copy what is there.
        uint32_t value = 0xFFFFFFFF;
        ReadCachedBytes(reader, &value, sizeof(value));
        // The whole value must be zero, even in the first two cases, where bytes 62 and 63 do
        // exist.
        EXPECT_EQ(value, 0u);
        EXPECT_TRUE(reader.IsOutOfBounds());
        EXPECT_EQ(reports.Count(), c.expectedReports);
        reader.End();
    }
}

TEST(CachedReader, ShortBlockIsZeroFilledNotReadPastItsEnd)
{
    // A cacher whose block 1 came back with only 2 of its 16 bytes.
    class ShortBlockCacher : public RecordingCacher
    {
    public:
        ShortBlockCacher()
            : RecordingCacher(64, 16)
        {
        }

        void AcquireBlock(int32_t blockIndex, uint8_t** begin, uint8_t** end) override
        {
            // The base sets both pointers first; the end is then pulled in so that only positions
            // 16 and 17 of block 1 remain.
            RecordingCacher::AcquireBlock(blockIndex, begin, end);
            if (blockIndex == 1)
            {
                *end = *begin + 2;
            }
        }
    };

    ShortBlockCacher cacher;
    CachedReader reader;
    reader.InitRead(cacher, 0, 64);
    reader.SetPosition(14);
    uint8_t bytes[6];
    std::memset(bytes, 0xAA, sizeof(bytes));
    // Six bytes from 14: two from block 0, the two that block 1 still has, then two zeros in place
    // of positions 18 and 19.
    ReadCachedBytes(reader, bytes, sizeof(bytes));
    ExpectStreamBytes(bytes, 14, 4);
    EXPECT_EQ(bytes[4], 0);
    EXPECT_EQ(bytes[5], 0);
}

TEST(MemoryCacherReadBlocks, ExposesPartialLastBlockAndReadsAcrossBlocks)
{
    std::vector<uint8_t> first(256), second(256, 0xEE);
    // One block ascends and the other descends, so the direction of the values shows which block
    // they came from. Stream position 256 + i holds 255 - i.
    for (size_t i = 0; i < 256; ++i)
    {
        first[i] = static_cast<uint8_t>(i);
        second[i] = static_cast<uint8_t>(255 - i);
    }
    uint8_t* blocks[] = {first.data(), second.data()};
    MemoryCacherReadBlocks cacher(blocks, 300, 256);

    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    cacher.AcquireBlock(1, &begin, &end);
    EXPECT_EQ(begin, second.data());
    // 300 - 256 = 44 bytes of the last block belong to the stream, although its buffer holds 256.
    EXPECT_EQ(end - begin, 44);
    // Block 2 has no entry in the pointer array, so it must come back empty.
    cacher.AcquireBlock(2, &begin, &end);
    EXPECT_EQ(end - begin, 0);

    uint8_t out[8];
    // Positions 252 to 255 end the first block with 252 to 255; positions 256 to 259 start the
    // second with 255 down to 252.
    cacher.ReadDirect(out, 252, 8);
    const uint8_t expected[8] = {252, 253, 254, 255, 255, 254, 253, 252};
    EXPECT_EQ(std::memcmp(out, expected, 8), 0);

    // Past the stream's end the read gives zeros and touches no block that does not exist.
    uint8_t tail[8];
    std::memset(tail, 0xAA, sizeof(tail));
    // Position 296 is offset 40 of the second block, which holds 255 - 40 = 215. The stream ends
    // after four bytes, and the zeros replace values that the buffer does hold beyond it.
    cacher.ReadDirect(tail, 296, 8);
    const uint8_t expectedTail[8] = {215, 214, 213, 212, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(tail, expectedTail, 8), 0);

    EXPECT_EQ(cacher.GetStreamName(), "none");
    EXPECT_EQ(cacher.GetStreamLength(), 300u);
    EXPECT_EQ(cacher.GetAddressOfMemory(), first.data());
}

TEST(ResolveResourceImageOffset, ChecksTheImageAndTheRange)
{
    RecordingCacher cacher(64, 16);
    CachedReader reader;
    reader.InitRead(cacher, 0, 64);
    {
        ReportCapture reports;
        // No image has been set yet, so the lookup gives null and one report.
        EXPECT_EQ(ResolveResourceImageOffset(reader, 0, 4), nullptr);
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Entries()[0].message, "Resource image for 'test.stream' couldn't be loaded!");
    }

    ResourceImage image("test.stream.resS", 32);
    reader.SetResourceImage(kResourceImageStreamed, &image);
    // Setting an image in its slot is followed by making that slot active; the lookups below use
    // the active image.
    reader.SetActiveResourceImage(kResourceImageStreamed);
    // 8 + 24 = 32 ends exactly at the image's end and is accepted.
    EXPECT_EQ(ResolveResourceImageOffset(reader, 8, 24), image.GetData() + 8);
    {
        ReportCapture reports;
        EXPECT_EQ(ResolveResourceImageOffset(reader, 8, 25), nullptr);
        // UINT64_MAX + 2 wraps around to 1, so a check that merely added offset and size would let
        // this through.
        EXPECT_EQ(ResolveResourceImageOffset(reader, UINT64_MAX, 2), nullptr);
        EXPECT_EQ(reports.Count(), 2u);
    }
    reader.ClearActiveResourceImage();
    EXPECT_EQ(reader.GetActiveResourceImage(), nullptr);
}
