/*
 * Drives VorlaGeoStream over a file system that counts positioned reads and writes, and so checks
 * when the stream touches the file as well as which bytes it hands over. Each test opens the
 * accessor through the fixture, builds a stream on it and compares data, position and counters.
 * The write tests end the stream in an inner scope while the accessor is still open, because its
 * last bytes go out when it is destroyed.
 */
#include "Runtime/Core/Files/FileSystemEntry.h"
#include "Runtime/Lighting/GI/VorlaGeoStream.h"
#include "Runtime/Lighting/GI/tests/GITestSupport.h"

#include <numeric>

namespace
{
constexpr const char* kPath = "count:/stream.bin";

// The i / 256 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, byte 256 is 1
// and byte 4096 is 16, so data taken from the wrong page shows up in a comparison.
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
    {
        bytes[i] = uint8_t(i * 7 + i / 256);
    }
    return bytes;
}

class VorlaGeoStreamTest : public ::testing::Test
{
protected:
    void OpenWith(const std::vector<uint8_t>& bytes, int32_t mode = kFileReadMode)
    {
        m_Files.SetFile(kPath, bytes);
        ASSERT_TRUE(m_Accessor.Open(kPath, mode));
        // Zeroed after the open, so the tests count only what the stream itself causes.
        m_Files.readAts = 0;
        m_Files.writeAts = 0;
    }

    void TearDown() override { m_Accessor.Close(); }

    // Declared before the accessor, so it is destroyed after it.
    CountingFileSystem m_Files;
    FileAccessor m_Accessor;
};
} // namespace

TEST_F(VorlaGeoStreamTest, SmallReadsShareOnePage)
{
    const std::vector<uint8_t> file = Pattern(10000);
    OpenWith(file);
    VorlaGeoStream stream(m_Accessor);
    uint32_t a = 0;
    uint32_t b = 0;
    EXPECT_EQ(stream.Read(&a, 4, 1), 1u);
    EXPECT_EQ(stream.Read(&b, 4, 1), 1u);
    EXPECT_EQ(m_Files.readAts, 1);
    EXPECT_EQ(std::memcmp(&a, file.data(), 4), 0);
    EXPECT_EQ(std::memcmp(&b, file.data() + 4, 4), 0);

    // A read across the page's end goes to the file; the next page is read in once.
    ASSERT_TRUE(stream.SetPosition(4094));
    uint32_t across = 0;
    EXPECT_EQ(stream.Read(&across, 4, 1), 1u);
    EXPECT_EQ(std::memcmp(&across, file.data() + 4094, 4), 0);
    EXPECT_EQ(m_Files.readAts, 2);
    // The read across 4096 left the position at 4098; these 4 bytes load the second page and end
    // at 4102.
    uint16_t inNext[2] = {};
    EXPECT_EQ(stream.Read(inNext, 2, 2), 2u);
    EXPECT_EQ(std::memcmp(inNext, file.data() + 4098, 4), 0);
    EXPECT_EQ(m_Files.readAts, 3);
    EXPECT_EQ(stream.GetPosition(), 4102);
    EXPECT_EQ(stream.GetBytesLeft(), 10000 - 4102);
    EXPECT_TRUE(stream.IsGood());
    EXPECT_FALSE(stream.IsEof());
}

TEST_F(VorlaGeoStreamTest, LargeAndEmptyReads)
{
    const std::vector<uint8_t> file = Pattern(6000);
    OpenWith(file);
    VorlaGeoStream stream(m_Accessor);
    uint8_t none = 0;
    EXPECT_EQ(stream.Read(&none, 4, 0), 0u);
    EXPECT_EQ(stream.Read(&none, 0, 4), 0u);
    EXPECT_EQ(m_Files.readAts, 0);
    EXPECT_TRUE(stream.IsGood());

    std::vector<uint8_t> large(5000);
    EXPECT_EQ(stream.Read(large.data(), 1, 5000), 5000u);
    EXPECT_EQ(m_Files.readAts, 1) << "a read larger than a page goes straight to the file";
    EXPECT_TRUE(std::equal(large.begin(), large.end(), file.begin()));
    EXPECT_EQ(stream.GetPosition(), 5000);
}

TEST_F(VorlaGeoStreamTest, AShortDirectReadAnswersWholeElementsAndStays)
{
    OpenWith(Pattern(5001));
    VorlaGeoStream stream(m_Accessor);
    ASSERT_TRUE(stream.SetPosition(1));
    std::vector<uint32_t> large(1500);
    // From position 1 there are 5000 bytes left of the 6000 asked for, which makes 5000 / 4 = 1250
    // whole elements.
    EXPECT_EQ(stream.Read(large.data(), 4, 1500), 1250u);
    EXPECT_FALSE(stream.IsGood());
    EXPECT_EQ(stream.GetPosition(), 1);

    // Inside one page but past the end: the page is read in, then the short direct read fails.
    VorlaGeoStream second(m_Accessor);
    ASSERT_TRUE(second.SetPosition(4998));
    uint32_t word[2] = {};
    // Only 3 of the 8 bytes exist, less than one element, so the answer is 0.
    EXPECT_EQ(second.Read(word, 4, 2), 0u);
    EXPECT_FALSE(second.IsGood());
    EXPECT_EQ(second.GetPosition(), 4998);
}

TEST_F(VorlaGeoStreamTest, WrittenBytesGoOutOnceWhenTheStreamGoes)
{
    OpenWith({}, kFileReadWriteMode);
    const std::vector<uint8_t> bytes = Pattern(300);
    {
        VorlaGeoStream stream(m_Accessor);
        for (size_t at = 0; at < bytes.size(); at += 30)
        {
            // Ten writes of 3 * 10 = 30 bytes, all held in memory until the scope ends.
            EXPECT_EQ(stream.Write(bytes.data() + at, 3, 10), 10u);
        }
        EXPECT_EQ(m_Files.writeAts, 0);
        EXPECT_EQ(stream.GetBytesLeft(), 0);
        ASSERT_TRUE(stream.SetPosition(0));
        // The length already counts bytes that have not been written out yet.
        EXPECT_EQ(stream.GetBytesLeft(), 300);
    }
    EXPECT_EQ(m_Files.writeAts, 1);
    m_Accessor.Close();
    EXPECT_EQ(m_Files.GetFile(kPath), bytes);
}

TEST_F(VorlaGeoStreamTest, WritesPastTheWindowAndLargeWrites)
{
    OpenWith({}, kFileReadWriteMode);
    const std::vector<uint8_t> bytes = Pattern(12000);
    {
        VorlaGeoStream stream(m_Accessor);
        EXPECT_EQ(stream.Write(bytes.data(), 1, 4000), 4000u);
        // 4000 + 200 = 4200 bytes no longer fit one page.
        EXPECT_EQ(stream.Write(bytes.data() + 4000, 1, 200), 200u) << "passes the window: written out first";
        EXPECT_EQ(stream.Write(bytes.data() + 4200, 1, 7800), 7800u) << "larger than a page: straight out";
        EXPECT_TRUE(stream.Flush());
        EXPECT_TRUE(stream.IsGood());
    }
    m_Accessor.Close();
    EXPECT_EQ(m_Files.GetFile(kPath), bytes);
}

TEST_F(VorlaGeoStreamTest, AReadOnlyStreamWritesNothingBack)
{
    OpenWith(Pattern(100));
    {
        VorlaGeoStream stream(m_Accessor);
        uint8_t byte = 0;
        // Fills a page, so the stream has something buffered when it is destroyed.
        EXPECT_EQ(stream.Read(&byte, 1, 1), 1u);
    }
    EXPECT_EQ(m_Files.writeAts, 0);
}
