#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Web/DownloadCache.h"
#include "Runtime/Web/FileStream.h"
#include "Runtime/Web/WebStream.h"
#include "Runtime/Web/tests/WebTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
class WebStreamTest : public testing::Test
{
protected:
    void SetUp() override { ResetWebTestFolders(); }

    void TearDown() override
    {
        for (WebStream* stream : m_Streams)
        {
            stream->Release();
        }
        EXPECT_EQ(CountActiveWebStreams(), 0);
    }

    WebStream& NewStream(const char* cacheURL = "", uint32_t checksum = 0)
    {
        WebStream* stream = WebStream::Create(cacheURL, Hash128(), checksum);
        stream->Retain();
        m_Streams.push_back(stream);
        return *stream;
    }

private:
    std::vector<WebStream*> m_Streams;
};

std::vector<WebStreamBuildEntry> Entries()
{
    return {{"CAB-42", MixedBytes(200000, 11)}, {"CAB-42.resS", MixedBytes(150000, 12)}};
}

// Waits until the decompression thread has got far enough, or has failed (it then makes no more
// progress): each time it consumes bytes or fails it wakes the waiter, which checks again.
void WaitUntil(const WebStream& stream, const std::function<bool()>& condition)
{
    uint32_t seen = stream.GetProgress();
    while (!condition() && !stream.HasError())
    {
        stream.WaitForProgress(seen);
        seen = stream.GetProgress();
    }
}

void ExpectMemoryEntries(WebStream& stream, const std::vector<WebStreamBuildEntry>& entries)
{
    ScopedMutexLock lock(GetWebStreamMutex());
    ASSERT_NE(stream.GetFileStream(), nullptr);
    std::vector<FileStreamEntry> written = stream.GetFileStream()->CopyEntries();
    ASSERT_EQ(written.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(written[i].path.rfind("mem:/", 0), 0u) << written[i].path;
        EXPECT_EQ(ReadWholeFile(written[i].path.c_str()), entries[i].bytes);
    }
}
} // namespace

TEST_F(WebStreamTest, StoredContainerInOneFinalFeedIsFinishedWhenFeedReturns)
{
    WebStreamBuildOptions options;
    options.compressed = false;
    const auto container = BuildContainer(Entries(), options);
    // With the download cache a second finish would fail its commit: the folder has moved.
    WebStream& stream = NewStream("http://example.org/level.bin");
    stream.Feed(container.data(), container.size(), true);
    EXPECT_TRUE(stream.IsFinished());
    EXPECT_FALSE(stream.HasError()) << stream.GetError();
    EXPECT_EQ(stream.GetBlocksInFlight(), 0);
    stream.WaitAndUpdate();
    EXPECT_FALSE(stream.HasError()) << stream.GetError();
    EXPECT_TRUE(stream.IsReady());
    EXPECT_TRUE(stream.IsDone());
    EXPECT_FALSE(stream.IsActive()); // every level is available
    EXPECT_EQ(stream.GetBytesConsumed(), container.size() - WebStreamHeaderSize(options));
    Cache& cache = GetCurrentCache();
    cache.WaitForIndex();
    EXPECT_EQ(cache.GetIndex().size(), 1u);
}

TEST_F(WebStreamTest, CompressedContainerInOneFinalPieceGoesThroughTheQueue)
{
    const auto entries = Entries();
    WebStreamBuildOptions options;
    const auto container = BuildContainer(entries, options);
    ASSERT_GT(container.size() % WebStream::kBlockSize, 0u);
    WebStream& stream = NewStream();
    stream.Feed(container.data(), container.size(), true);
    stream.WaitAndUpdate();
    EXPECT_FALSE(stream.HasError()) << stream.GetError();
    EXPECT_TRUE(stream.IsFinished());
    EXPECT_TRUE(stream.IsDone());
    // The last, partial block was processed too.
    EXPECT_EQ(stream.GetBytesConsumed(), container.size() - WebStreamHeaderSize(options));
    ExpectMemoryEntries(stream, entries);
}

TEST_F(WebStreamTest, ReadyWaitsForTheFirstLevelEvenWithNoLevelsBeforeStreaming)
{
    const auto entries = Entries();
    const size_t dataSize = BuildWebStreamPayload(entries).size();
    WebStreamBuildOptions options;
    options.compressed = false;
    options.levelsBeforeStreaming = 0;
    options.levelEnds = {uint32_t(WebStream::kBlockSize + 1000), uint32_t(dataSize)};
    const auto container = BuildContainer(entries, options);
    WebStream& stream = NewStream();
    UpdateAllWebStreams();
    EXPECT_FALSE(stream.IsReady());
    // One full block: processed, but level 0 ends beyond it.
    stream.Feed(container.data(), WebStream::kBlockSize, false);
    WaitUntil(stream, [&] { return stream.GetBytesConsumed() > 0; });
    ASSERT_GT(stream.GetBytesConsumed(), 0u);
    UpdateAllWebStreams();
    EXPECT_FALSE(stream.IsReady());
    EXPECT_EQ(stream.GetLevelsAvailable(), 0);
    EXPECT_TRUE(stream.IsActive());

    stream.Feed(container.data() + WebStream::kBlockSize, container.size() - WebStream::kBlockSize, true);
    stream.WaitAndUpdate();
    EXPECT_FALSE(stream.HasError()) << stream.GetError();
    EXPECT_TRUE(stream.IsReady());
    EXPECT_EQ(stream.GetLevelsAvailable(), 2);
    EXPECT_FALSE(stream.IsActive());
}

TEST_F(WebStreamTest, DiskCacheStreamWithoutACacheFolderContinuesInMemory)
{
    UseNoLibraryFolder();
    const auto entries = Entries();
    const auto container = BuildContainer(entries);
    WebStream& stream = NewStream("http://example.org/level.bin");
    stream.Feed(container.data(), container.size(), true);
    stream.WaitAndUpdate();
    EXPECT_FALSE(stream.HasError()) << stream.GetError();
    EXPECT_TRUE(stream.IsDone());
    EXPECT_EQ(stream.GetCacheURL(), "");
    {
        ScopedMutexLock lock(GetWebStreamMutex());
        EXPECT_EQ(stream.GetFileStream()->GetKind(), FileStream::kCompressedMemory);
    }
    ExpectMemoryEntries(stream, entries);
}

TEST_F(WebStreamTest, FeederKeepsAtMostNineBlocksInFlightAndStopsWhenTheStreamFails)
{
    // Not a container: the thread fails on the first block while the feeder waits for blocks.
    std::vector<uint8_t> garbage(20 * WebStream::kBlockSize, 'x');
    WebStream& stream = NewStream();
    stream.Feed(garbage.data(), garbage.size(), false);
    // The failed thread returns no more blocks, so the feeder stops at the limit.
    EXPECT_EQ(stream.GetPeakBlocksInFlight(), WebStream::kMaxBlocksInFlight);
    WaitUntil(stream, [&] { return stream.HasError(); });
    EXPECT_TRUE(stream.HasError());
    EXPECT_EQ(stream.GetError(), "Invalid Vorla Web File (Can't parse header).");
    EXPECT_TRUE(stream.IsDone());
    // Later pieces queue nothing once the in-flight limit is reached.
    const int before = stream.GetBlocksInFlight();
    stream.Feed(garbage.data(), garbage.size(), true);
    EXPECT_LE(stream.GetBlocksInFlight(), WebStream::kMaxBlocksInFlight);
    EXPECT_GE(stream.GetBlocksInFlight(), before);
}

TEST_F(WebStreamTest, StreamEndingFailures)
{
    const auto entries = Entries();
    uint32_t crc = CRC32Begin();
    for (const auto& entry : entries)
    {
        crc = CRC32Update(crc, entry.bytes.data(), entry.bytes.size());
    }

    struct Case
    {
        const char* what;
        bool compressed;
        uint32_t formatVersion;
        long cut;
        uint32_t checksum;
        const char* error; // null: success
    };

    const Case cases[] = {
        {"short compressed payload", true, 3, 5000, 0, "Bad file length."},
        {"short stored payload", false, 3, 5000, 0, "Bad file length."},
        {"stored payload of version 1 has no known length", false, 1, 0, 0, nullptr},
        {"cut stored payload of version 1", false, 1, 5000, 0, "Bad file length."},
        {"right checksum", true, 3, 0, CRC32Finish(crc), nullptr},
        {"wrong checksum", false, 2, 0, 0x1234u, "CRC Mismatch. Provided 1234, calculated" /* prefix */},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WebStreamBuildOptions options;
        options.compressed = c.compressed;
        options.formatVersion = c.formatVersion;
        auto container = BuildContainer(entries, options);
        container.resize(container.size() - size_t(c.cut));
        WebStream& stream = NewStream("", c.checksum);
        // Two pieces, so even a stored container goes through the queue.
        const size_t half = container.size() / 2;
        stream.Feed(container.data(), half, false);
        stream.Feed(container.data() + half, container.size() - half, true);
        stream.WaitAndUpdate();
        EXPECT_TRUE(stream.IsFinished());
        EXPECT_TRUE(stream.IsDone());
        if (c.error == nullptr)
        {
            EXPECT_FALSE(stream.HasError()) << stream.GetError();
            ExpectMemoryEntries(stream, entries);
        }
        else
        {
            ASSERT_TRUE(stream.HasError());
            EXPECT_EQ(stream.GetError().rfind(c.error, 0), 0u) << stream.GetError();
        }
    }
}

TEST_F(WebStreamTest, ReleaseOfTheLastReferenceUnlinksAndRemovesTheFiles)
{
    const auto container = BuildContainer(Entries());
    WebStream* stream = WebStream::Create("", Hash128(), 0);
    stream->Retain();
    stream->Retain();
    EXPECT_EQ(CountActiveWebStreams(), 1);
    stream->Feed(container.data(), container.size() / 3, false);
    stream->Release();
    EXPECT_EQ(CountActiveWebStreams(), 1);
    stream->Release(); // stops the thread mid-stream
    EXPECT_EQ(CountActiveWebStreams(), 0);
    EXPECT_TRUE(ListMemoryFiles().empty());
}

// A finished stream leaves the active list while its owner may hold it to the end: clean-up joins
// its thread as well as the thread of a stream still arriving, and leaves both to their owners.
TEST_F(WebStreamTest, CleanUpJoinsTheThreadsOfFinishedAndArrivingStreams)
{
    const auto entries = Entries();
    WebStreamBuildOptions options;
    options.compressed = false;
    const auto container = BuildContainer(entries, options);
    WebStream& finished = NewStream();
    finished.Feed(container.data(), container.size(), true);
    UpdateAllWebStreams();
    ASSERT_TRUE(finished.IsDone());
    ASSERT_FALSE(finished.IsActive());
    EXPECT_TRUE(finished.HoldsThread());
    WebStream& arriving = NewStream();
    arriving.Feed(container.data(), WebStream::kBlockSize / 2, false);

    ShutdownWebStreams();
    EXPECT_FALSE(finished.HoldsThread());
    EXPECT_FALSE(arriving.HoldsThread());
    EXPECT_EQ(CountActiveWebStreams(), 0);
    ExpectMemoryEntries(finished, entries);
    EXPECT_FALSE(arriving.IsDone());
}

// A stepped frame's wait: a stream with every byte fed is unpacked and ready after one update, even
// with a slow decompression thread; a stream still being fed is not waited for.
TEST_F(WebStreamTest, FinishingFedStreamsWaitsOnlyForStreamsWithAllTheirBytes)
{
    const auto entries = Entries();
    const auto container = BuildContainer(entries, WebStreamBuildOptions());
    SetWebStreamDecompressionDelayForTesting(0.02);
    WebStream& fed = NewStream();
    fed.Feed(container.data(), container.size(), true);
    WebStream& arriving = NewStream();
    arriving.Feed(container.data(), WebStream::kBlockSize / 2, false);

    FinishFedWebStreams();
    UpdateAllWebStreams();
    SetWebStreamDecompressionDelayForTesting(0.0);
    EXPECT_FALSE(fed.HasError()) << fed.GetError();
    EXPECT_TRUE(fed.IsDone());
    ExpectMemoryEntries(fed, entries);
    EXPECT_FALSE(arriving.IsFinished());
    EXPECT_FALSE(arriving.IsDone());

    arriving.Feed(container.data() + WebStream::kBlockSize / 2, container.size() - WebStream::kBlockSize / 2, true);
    FinishFedWebStreams();
    UpdateAllWebStreams();
    EXPECT_TRUE(arriving.IsDone());
    ExpectMemoryEntries(arriving, entries);
}
