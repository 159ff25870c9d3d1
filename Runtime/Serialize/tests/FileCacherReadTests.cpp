/*
 * Checks reading through a file-backed block source, using real files in a temporary folder made
 * for each test. The fixture starts the file system and the async read manager and stops them in
 * reverse order. File bytes are computed from their position, so a read can be checked without
 * keeping a copy. Besides normal reads, the tests cover reads past the end, a file cut short after
 * opening and a missing file, which must give zeros and reports.
 */
#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace
{
const size_t kBlock = FileCacherRead::kSerializedFileBlockSize;

class FileCacherReadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the trailing X characters with the unique
        // name in place.
        char folder[] = "/tmp/vorla-filecacher-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = folder;
        m_FileSystem.emplace();
        AsyncReadManager::Create();
    }

    void TearDown() override
    {
        AsyncReadManager::Destroy();
        m_FileSystem.reset();
        for (const std::string& path : m_Files)
        {
            // rmdir removes only empty folders, so the files go first. Only files made by MakeFile
            // are listed here.
            unlink(path.c_str());
        }
        rmdir(m_Folder.c_str());
    }

    // A file whose byte i is ByteAt(i).
    std::string MakeFile(const char* name, size_t size)
    {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
        {
            bytes[i] = ByteAt(i);
        }
        std::string path = m_Folder + "/" + name;
        EXPECT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path.c_str()));
        m_Files.push_back(path);
        return path;
    }

    // Without the i >> 8 part the pattern would repeat every 256 bytes. With it, byte 0 is 0 and
    // byte 256 is 1, so data from a wrong place is noticed.
    static uint8_t ByteAt(size_t i) { return static_cast<uint8_t>((i * 31) ^ (i >> 8)); }

    static bool MatchesFile(const uint8_t* bytes, uint64_t position, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            if (bytes[i] != ByteAt(position + i))
            {
                return false;
            }
        }
        return true;
    }

    std::string m_Folder;
    std::vector<std::string> m_Files;
    std::optional<TestSetup::FileSystem> m_FileSystem;
};
} // namespace

TEST_F(FileCacherReadTest, ReadsBlocksInAnyOrderAndLargeRangesDirectly)
{
    // Four full blocks and a partial fifth one, so reading everything also covers a short last
    // block.
    const size_t size = 4 * kBlock + 1000;
    std::string path = MakeFile("level0", size);
    FileCacherRead cacher(path.c_str(), kBlock);
    EXPECT_EQ(cacher.GetStreamLength(), size);
    EXPECT_EQ(cacher.GetBlockSize(), kBlock);
    EXPECT_EQ(cacher.GetStreamName(), path.c_str());

    CachedReader reader;
    reader.InitRead(cacher, 0, size);
    std::vector<uint8_t> all(size);
    for (size_t i = 0; i + 4 <= size; i += 4)
    {
        ReadCached(reader, *reinterpret_cast<uint32_t*>(all.data() + i));
    }
    EXPECT_TRUE(MatchesFile(all.data(), 0, size));

    // Back and forth between blocks, then a range that spans whole blocks.
    const uint64_t positions[] = {10, 3 * kBlock + 996, kBlock - 2, 2 * kBlock + 5, 7};
    // The position kBlock - 2 makes a value straddle blocks 0 and 1; the others jump forwards and
    // backwards.
    for (uint64_t position : positions)
    {
        uint32_t value = 0;
        ReadCached32At(reader, value, position);
        EXPECT_TRUE(MatchesFile(reinterpret_cast<uint8_t*>(&value), position, 4)) << position;
    }
    std::vector<uint8_t> large(20000);
    reader.SetPosition(kBlock - 100);
    ReadCachedBytesLarge(reader, large.data(), large.size());
    EXPECT_TRUE(MatchesFile(large.data(), kBlock - 100, large.size()));
    EXPECT_FALSE(reader.IsOutOfBounds());
    EXPECT_EQ(reader.End(), kBlock - 100 + 20000);
}

TEST_F(FileCacherReadTest, DirectReadPastTheEndIsReportedAndZeroFilled)
{
    std::string path = MakeFile("sharedassets0.assets", 100);
    FileCacherRead cacher(path.c_str(), kBlock);
    ReportCapture reports;
    std::vector<uint8_t> out(40, 0xAA);
    // Asks for 40 bytes at 80 of a 100-byte file: 100 - 80 = 20 is less than 40, so 20 bytes are
    // real and the other 20 must be overwritten with zeros.
    cacher.ReadDirect(out.data(), 80, out.size());
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Entries()[0].message, "m_FileSize - position < size");
    EXPECT_TRUE(MatchesFile(out.data(), 80, 20));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 20, out.end()), std::vector<uint8_t>(20, 0));

    // A stream read from a file has no memory address to give, so this returns null and adds a
    // second report.
    EXPECT_EQ(cacher.GetAddressOfMemory(), nullptr);
    EXPECT_EQ(reports.Count(), 2u);
}

TEST_F(FileCacherReadTest, FileThatShrankAfterOpeningReadsAsZerosWithAReport)
{
    std::string path = MakeFile("level1", 2 * kBlock);
    FileCacherRead cacher(path.c_str(), kBlock);
    // Must come after the cacher is made, so that the file is opened at its full length and
    // shrinks behind the cacher's back.
    ASSERT_EQ(truncate(path.c_str(), 100), 0);

    ReportCapture reports;
    CachedReader reader;
    reader.InitRead(cacher, 0, 2 * kBlock);
    uint32_t value = 0xFFFFFFFF;
    ReadCached(reader, value);
    // Bytes 0 to 3 are still in the file as 0, 31, 62 and 93, yet the value must be zero: nothing
    // of a block that came up short is delivered.
    EXPECT_EQ(value, 0u);
    EXPECT_GE(reports.Count(), 1u);
    reader.End();
}

TEST_F(FileCacherReadTest, MissingFileIsAnEmptyStream)
{
    ReportCapture reports;
    std::string path = m_Folder + "/missing";
    FileCacherRead cacher(path.c_str(), kBlock);
    EXPECT_EQ(cacher.GetStreamLength(), 0u);
    CachedReader reader;
    reader.InitRead(cacher, 0, 16);
    uint32_t value = 0xFFFFFFFF;
    ReadCached(reader, value);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.IsOutOfBounds());
    // The capture began before the cacher was made, so this single report covers opening, InitRead
    // and the read together.
    EXPECT_EQ(reports.Count(), 1u);
    reader.End();
}
