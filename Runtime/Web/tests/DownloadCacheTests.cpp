#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Web/CompressedFileStream.h"
#include "Runtime/Web/DownloadCache.h"
#include "Runtime/Web/UncompressedFileStream.h"
#include "Runtime/Web/tests/WebTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>

namespace
{
namespace fs = std::filesystem;

class DownloadCacheTest : public testing::Test
{
protected:
    void SetUp() override { ResetWebTestFolders(); }

    fs::path Root() const { return fs::path(GetTestLibraryFolder()) / "VorlaCache"; }

    // An entry folder with one data file and an info file of the given time.
    fs::path MakeEntry(const std::string& name, uint64_t time, size_t bytes)
    {
        fs::path folder = Root() / "Shared" / name;
        fs::create_directories(folder);
        std::ofstream(folder / "data") << std::string(bytes, 'x');
        std::ofstream(folder / "__info") << "-1\n" << time << "\n1\ndata\n";
        return folder;
    }
};

// Holds an exclusive advisory lock on a file, as a writer in another process would.
class HeldLock
{
public:
    explicit HeldLock(const fs::path& path)
        : m_Descriptor(::open(path.c_str(), O_WRONLY | O_CREAT, 0644))
    {
        EXPECT_EQ(flock(m_Descriptor, LOCK_EX | LOCK_NB), 0);
    }

    ~HeldLock() { ::close(m_Descriptor); }

private:
    int m_Descriptor;
};

uint64_t Now()
{
    return uint64_t(std::time(nullptr));
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(DownloadCacheNames, NameIsTheDigestOfTheLastComponentAndTheHash)
{
    Hash128 none;
    EXPECT_EQ(MakeCacheName("http://example.org/a/level.bin?x=1", none), "b1c750162f9fe1e3d4aeb8db7affeba274913f84");
    Hash128 hash;
    for (int i = 0; i < 16; ++i)
    {
        hash.hashData.bytes[i] = uint8_t(i + 1);
    }
    EXPECT_EQ(MakeCacheName("http://example.org/a/level.bin?x=1", hash), "0e34393c02e7bdf1db141fe0ae67aa7bf0d5b0e7");
    Hash128 other = hash;
    other.hashData.bytes[0] = 9;
    EXPECT_NE(MakeCacheName("level.bin", other), MakeCacheName("level.bin", hash));

    EXPECT_EQ(StripURLForDisplay("https://user:secret@example.org/b/level.bin?token=abc#x"),
              "https://example.org/b/level.bin");
    EXPECT_EQ(StripURLForDisplay("file.bin"), "file.bin");

    GUID guid;
    guid.data[0] = 0x01234567;
    guid.data[3] = 0xABCDEF00;
    EXPECT_EQ(UUIDToHexString(guid), "01234567"
                                     "00000000"
                                     "00000000"
                                     "abcdef00");
}

TEST_F(DownloadCacheTest, EntryInfoRoundTripAndRefusals)
{
    fs::path folder = Root() / "entry";
    fs::create_directories(folder);
    const uint64_t written = WriteEntryInfo(folder.c_str(), {"CAB-1", "sub/CAB-1.resS"}, 1234567);
    EXPECT_EQ(ReadText(folder / "__info"), "-1\n1234567\n2\nCAB-1\nsub/CAB-1.resS\n");
    EXPECT_EQ(written, ReadText(folder / "__info").size());
    uint64_t time = 0;
    std::vector<EngineString> names;
    ASSERT_TRUE(ReadEntryInfo(folder.c_str(), time, &names));
    EXPECT_EQ(time, 1234567u);
    EXPECT_EQ(names, (std::vector<EngineString>{"CAB-1", "sub/CAB-1.resS"}));

    struct Case
    {
        const char* what;
        const char* text;
        bool withNames;
        bool accepted;
    };

    const Case cases[] = {
        {"time only", "-1\n99\n", false, true},
        {"positive first line", "1\n99\n0\n", false, false},
        {"no time", "-1\n", false, false},
        {"count beyond the lines", "-1\n99\n3\na\nb\n", true, false},
        {"count below the lines", "-1\n99\n1\na\nb\n", true, false},
        {"absolute name", "-1\n99\n1\n/etc/passwd\n", true, false},
        {"parent name", "-1\n99\n1\na/../../x\n", true, false},
        {"garbage", "\x01\x02\xff", true, false},
        {"empty", "", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::ofstream(folder / "__info", std::ios::trunc) << c.text;
        std::vector<EngineString> read;
        EXPECT_EQ(ReadEntryInfo(folder.c_str(), time, c.withNames ? &read : nullptr), c.accepted);
    }
}

TEST_F(DownloadCacheTest, IndexScanExpiresOldEntriesAndCountsTheRest)
{
    const uint64_t now = Now();
    fs::path old = MakeEntry("old", now - 151 * 86400, 100);
    fs::path fresh = MakeEntry("fresh", now - 86400, 250);
    fs::path invalid = Root() / "Shared" / "invalid";
    fs::create_directories(invalid);
    std::ofstream(invalid / "blob") << std::string(40, 'y');

    Cache& cache = GetCurrentCache();
    cache.WaitForIndex();
    EXPECT_TRUE(cache.IsIndexReady());
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(fresh));
    std::vector<CacheIndexRecord> index = cache.GetIndex();
    ASSERT_EQ(index.size(), 2u);
    // The invalid info counts as time 0: oldest first.
    EXPECT_EQ(index[0].path, invalid.c_str());
    EXPECT_EQ(index[0].timestamp, 0u);
    EXPECT_EQ(index[1].timestamp, now - 86400);
    EXPECT_EQ(cache.GetUsedBytes(), 40u + 250u + ReadText(fresh / "__info").size());
    // The cache info file: expiration, 1, the oldest timestamp.
    const std::string info = ReadText(Root() / "Shared" / "__info");
    EXPECT_EQ(info.substr(info.find('\n')), "\n1\n0\n");
}

TEST_F(DownloadCacheTest, EnsureSpaceEvictsOldestUnlockedFirst)
{
    const uint64_t now = Now();
    fs::path a = MakeEntry("a", now - 300, 1000);
    fs::path b = MakeEntry("b", now - 200, 1000);
    fs::path c = MakeEntry("c", now - 100, 1000);
    Cache& cache = GetCurrentCache();
    cache.WaitForIndex();
    const uint64_t used = cache.GetUsedBytes();
    const uint64_t perFolder = used / 3;
    HeldLock lock(a / "__lock");
    cache.SetMaximumBytes(used);
    EXPECT_TRUE(cache.EnsureSpace(perFolder));
    EXPECT_TRUE(fs::exists(a)); // locked by another holder
    EXPECT_FALSE(fs::exists(b));
    EXPECT_TRUE(fs::exists(c));
    EXPECT_EQ(cache.GetUsedBytes(), used - perFolder);
    // Nothing unlocked is left that would make room for everything.
    EXPECT_FALSE(cache.EnsureSpace(used));
    EXPECT_TRUE(fs::exists(a));

    // Touch moves a record to its new time.
    cache.Touch(a.c_str(), now + 10);
    std::vector<CacheIndexRecord> index = cache.GetIndex();
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0].timestamp, now + 10);
}

TEST_F(DownloadCacheTest, FirstUseRemovesTemporaryFoldersUnlessTheirLockIsHeld)
{
    fs::path temp = Root() / "Temp";
    fs::create_directories(temp / "interrupted");
    std::ofstream(temp / "interrupted" / "CAB-1") << "partial";
    fs::create_directories(temp / "stale-lock");
    std::ofstream(temp / "stale-lock" / "__lock") << "";
    fs::create_directories(temp / "writing");
    HeldLock lock(temp / "writing" / "__lock");

    GetCachingManager();
    EXPECT_FALSE(fs::exists(temp / "interrupted"));
    EXPECT_FALSE(fs::exists(temp / "stale-lock"));
    EXPECT_TRUE(fs::exists(temp / "writing"));
    EXPECT_TRUE(GetCachingManager().IsInitialized());
}

TEST_F(DownloadCacheTest, CommittedStreamLeavesAnEntryFolderAndAnIndexRecord)
{
    const std::vector<WebStreamBuildEntry> entries = {{"CAB-77", MixedBytes(5000, 7)},
                                                      {"CAB-77.resS", MixedBytes(9000, 8)}};
    const char* url = "https://user:pw@example.org/bundles/level.bin?x=1";
    const EngineString name = MakeCacheName(url, Hash128());
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed);
        WebStreamBuildOptions options;
        options.compressed = compressed;
        const auto container = BuildContainer(entries, options);
        const std::vector<uint8_t> payload(container.begin() + WebStreamHeaderSize(options), container.end());
        std::unique_ptr<FileStream> stream;
        if (compressed)
        {
            stream = std::make_unique<CompressedFileStreamDiskCache>(url, Hash128());
        }
        else
        {
            auto raw = std::make_unique<UncompressedFileStreamDiskCache>(url, Hash128());
            raw->SetExpectedTotal(payload.size());
            stream = std::move(raw);
        }
        EXPECT_EQ(stream->GetKind(),
                  compressed ? FileStream::kCompressedDiskCache : FileStream::kUncompressedDiskCache);
        const uint64_t before = uint64_t(std::time(nullptr));
        stream->ProcessData(payload.data(), payload.size());
        ASSERT_EQ(stream->GetError(), "");
        const fs::path temporary(stream->GetFolder().c_str());
        EXPECT_EQ(temporary.parent_path(), Root() / "Temp");
        EXPECT_TRUE(IsFileOrDirectoryInUse(temporary.c_str())); // the lock is held while writing
        testing::internal::CaptureStdout();
        stream->Finish();
        const std::string console = testing::internal::GetCapturedStdout();
        ASSERT_EQ(stream->GetError(), "");

        const fs::path final = Root() / "Shared" / name.c_str();
        EXPECT_NE(console.find("https://example.org/bundles/level.bin cached to " + final.string()), std::string::npos)
            << console;
        EXPECT_FALSE(fs::exists(temporary));
        EXPECT_FALSE(fs::exists(final / "__lock"));
        const std::string info = ReadText(final / "__info");
        const uint64_t time = std::stoull(info.substr(3));
        EXPECT_GE(time, before);
        EXPECT_EQ(info, "-1\n" + std::to_string(time) + "\n2\nCAB-77\nCAB-77.resS\n");
        for (const auto& entry : entries)
        {
            EXPECT_EQ(ReadWholeFile((final / entry.name).string()), entry.bytes);
        }
        const std::vector<FileStreamEntry> written = stream->CopyEntries();
        EXPECT_EQ(written[1].path, (final / "CAB-77.resS").c_str());

        Cache& cache = GetCurrentCache();
        cache.WaitForIndex();
        std::vector<CacheIndexRecord> index = cache.GetIndex();
        ASSERT_EQ(index.size(), 1u); // written again: the record is replaced, not added
        EXPECT_EQ(index[0].path, final.c_str());
        EXPECT_EQ(index[0].size, 5000u + 9000u + info.size());
        stream.reset();
        EXPECT_TRUE(fs::exists(final)); // the committed folder outlives the stream
    }
}
