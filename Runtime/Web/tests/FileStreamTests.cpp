#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Web/CompressedFileStream.h"
#include "Runtime/Web/UncompressedFileStream.h"
#include "Runtime/Web/WebStreamHeader.h"
#include "Runtime/Web/tests/WebTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace
{
class FileStreamTest : public testing::Test
{
protected:
    void SetUp() override { ResetWebTestFolders(); }

    void TearDown() override { SetWebStreamSizeLimit(0); }
};

std::vector<WebStreamBuildEntry> SampleEntries()
{
    return {
        {"CAB-1234", MixedBytes(70000, 1)}, {"CAB-1234.resS", MixedBytes(300000, 2)}, {"extra/notes.txt", {'h', 'i'}}};
}

// The payload after the stream header.
std::vector<uint8_t> Payload(const std::vector<uint8_t>& container, const WebStreamBuildOptions& options)
{
    return std::vector<uint8_t>(container.begin() + WebStreamHeaderSize(options), container.end());
}

std::vector<uint8_t> PayloadOf(const std::vector<WebStreamBuildEntry>& entries, bool compressed)
{
    WebStreamBuildOptions options;
    options.compressed = compressed;
    return Payload(BuildContainer(entries, options), options);
}

void FeedInPieces(FileStream& stream, const std::vector<uint8_t>& payload, size_t piece)
{
    for (size_t at = 0; at < payload.size(); at += piece)
    {
        std::vector<uint8_t> chunk(payload.begin() + long(at),
                                   payload.begin() + long(std::min(payload.size(), at + piece)));
        stream.ProcessData(chunk.data(), chunk.size());
    }
}

void ExpectEntriesWritten(const FileStream& stream, const std::vector<WebStreamBuildEntry>& entries)
{
    std::vector<FileStreamEntry> written = stream.CopyEntries();
    ASSERT_EQ(written.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(entries[i].name);
        EXPECT_EQ(written[i].name, entries[i].name.c_str());
        EXPECT_EQ(written[i].path, (stream.GetFolder() + "/" + entries[i].name.c_str()));
        EXPECT_EQ(ReadWholeFile(written[i].path.c_str()), entries[i].bytes);
    }
}

std::unique_ptr<UncompressedFileStream> RawStream(const std::vector<uint8_t>& payload)
{
    auto stream = std::make_unique<UncompressedFileStream>();
    stream->SetExpectedTotal(payload.size());
    return stream;
}

// A memory stream of either payload form; the stored one expects exactly the payload.
std::unique_ptr<FileStream> MemoryStream(bool compressed, const std::vector<uint8_t>& payload)
{
    if (compressed)
    {
        return std::make_unique<CompressedFileStreamMemory>();
    }
    return RawStream(payload);
}

// A directory written record by record, so names and ranges can be anything.
struct RawRecord
{
    std::string name;
    uint32_t offset;
    uint32_t size;
};

std::vector<uint8_t> RawDirectory(const std::vector<RawRecord>& records, size_t dataBytes)
{
    std::vector<uint8_t> out;
    auto word = [&](uint32_t v)
    {
        for (int s = 24; s >= 0; s -= 8)
        {
            out.push_back(uint8_t(v >> s));
        }
    };
    word(uint32_t(records.size()));
    for (const RawRecord& r : records)
    {
        out.insert(out.end(), r.name.begin(), r.name.end());
        out.push_back(0);
        word(r.offset);
        word(r.size);
    }
    out.resize(out.size() + dataBytes, 0x5A);
    return out;
}

} // namespace

TEST_F(FileStreamTest, CompressedStreamWritesEveryEntryAndRemovesThemWhenDestroyed)
{
    WebStreamBuildOptions options;
    const auto entries = SampleEntries();
    const auto payload = Payload(BuildContainer(entries, options), options);
    for (size_t piece : {size_t(131072), size_t(777), payload.size()})
    {
        SCOPED_TRACE(piece);
        {
            CompressedFileStreamMemory stream;
            FeedInPieces(stream, payload, piece);
            EXPECT_EQ(stream.GetError(), "");
            EXPECT_EQ(stream.GetProcessedSize(), stream.GetTotalSize());
            stream.Finish();
            EXPECT_EQ(stream.GetKind(), FileStream::kCompressedMemory);
            EXPECT_EQ(stream.GetFolder(), "mem:/CAB-1234");
            ExpectEntriesWritten(stream, entries);
        }
        EXPECT_TRUE(ListMemoryFiles().empty());
    }
}

TEST_F(FileStreamTest, StoredStreamWritesEntriesAcrossAndWithinPieces)
{
    WebStreamBuildOptions options;
    options.compressed = false;
    const auto entries = SampleEntries();
    const auto payload = Payload(BuildContainer(entries, options), options);
    // One piece holding the whole data ends one entry and starts the next; small pieces split
    // the directory and the entries.
    for (size_t piece : {payload.size(), size_t(20), size_t(65536)})
    {
        SCOPED_TRACE(piece);
        auto stream = RawStream(payload);
        FeedInPieces(*stream, payload, piece);
        stream->Finish();
        EXPECT_EQ(stream->GetError(), "");
        EXPECT_EQ(stream->GetKind(), FileStream::kUncompressedMemory);
        ExpectEntriesWritten(*stream, entries);
    }
}

TEST_F(FileStreamTest, DirectorySplitAcrossDecodedBlocksParsesOnTheSecond)
{
    // Enough long names that the directory is larger than one 256 KiB output block.
    std::vector<WebStreamBuildEntry> entries;
    for (int i = 0; i < 2600; ++i)
    {
        entries.push_back({"CAB-9/" + std::string(100, char('a' + i % 26)) + std::to_string(i), {uint8_t(i)}});
    }
    WebStreamBuildOptions options;
    const auto payload = Payload(BuildContainer(entries, options), options);
    ASSERT_GT(BuildWebStreamPayload(entries).size() - 2600, CompressedFileStream::kOutputBufferSize);

    CompressedFileStreamMemory stream;
    size_t fed = 0;
    while (fed < payload.size() && stream.GetProcessedSize() <= CompressedFileStream::kOutputBufferSize)
    {
        size_t n = std::min<size_t>(1024, payload.size() - fed);
        stream.ProcessData(payload.data() + fed, n);
        fed += n;
        if (stream.GetProcessedSize() <= CompressedFileStream::kOutputBufferSize)
        {
            EXPECT_EQ(stream.GetError(), "");
            EXPECT_EQ(stream.GetFolder(), "");
        }
    }
    stream.ProcessData(payload.data() + fed, payload.size() - fed);
    stream.Finish();
    EXPECT_EQ(stream.GetError(), "");
    EXPECT_EQ(stream.GetFolder(), "mem:/VorlaWebStream-1");
    ExpectEntriesWritten(stream, entries);
}

TEST_F(FileStreamTest, SecondStreamWithTheSameBundleNameGetsANumberedFolder)
{
    WebStreamBuildOptions options;
    const auto entries = SampleEntries();
    const auto payload = Payload(BuildContainer(entries, options), options);
    CompressedFileStreamMemory first;
    CompressedFileStreamMemory second;
    first.ProcessData(payload.data(), payload.size());
    second.ProcessData(payload.data(), payload.size());
    EXPECT_EQ(first.GetFolder(), "mem:/CAB-1234");
    EXPECT_EQ(second.GetFolder(), "mem:/VorlaWebStream-1");
    ExpectEntriesWritten(second, entries);
}

TEST_F(FileStreamTest, ChecksumIsComparedAtTheEnd)
{
    const auto entries = SampleEntries();
    uint32_t crc = CRC32Begin();
    for (const auto& entry : entries)
    {
        crc = CRC32Update(crc, entry.bytes.data(), entry.bytes.size());
    }
    const uint32_t right = CRC32Finish(crc);
    for (bool compressed : {true, false})
    {
        const auto payload = PayloadOf(entries, compressed);
        for (uint32_t expected : {right, 0xABCDEF12u})
        {
            SCOPED_TRACE(testing::Message() << compressed << " " << expected);
            std::unique_ptr<FileStream> stream = MemoryStream(compressed, payload);
            stream->SetExpectedChecksum(expected);
            stream->ProcessData(payload.data(), payload.size());
            stream->Finish();
            if (expected == right)
            {
                EXPECT_EQ(stream->GetError(), "");
            }
            else
            {
                char text[200];
                std::snprintf(text, sizeof(text),
                              "CRC Mismatch. Provided abcdef12, calculated %x from downloaded data. Will not load "
                              "AssetBundle",
                              right);
                EXPECT_EQ(stream->GetError(), text);
            }
        }
    }
}

TEST_F(FileStreamTest, LzmaHeaderErrors)
{
    WebStreamBuildOptions options;
    auto payload = Payload(BuildContainer(SampleEntries(), options), options);
    {
        CompressedFileStreamMemory stream;
        stream.ProcessData(payload.data(), 12);
        EXPECT_EQ(stream.GetError(), "Invalid Vorla Web File (LZMA header to short, got 12, needed 13).");
    }
    {
        auto bad = payload;
        bad[0] = 0xFF;
        CompressedFileStreamMemory stream;
        stream.ProcessData(bad.data(), bad.size());
        char text[200];
        std::snprintf(text, sizeof(text),
                      "Invalid Vorla Web File (Couldn't Decode LZMA Header, Error 8, props: ff%02x%02x%02x%02x)",
                      bad[1], bad[2], bad[3], bad[4]);
        EXPECT_EQ(stream.GetError(), text);
    }
    {
        // Damaged coded data fails the decoder (or falls short of the size); nothing stays in memory.
        auto bad = payload;
        for (size_t i = 40; i < bad.size(); i += 97)
        {
            bad[i] ^= 0x55;
        }
        {
            CompressedFileStreamMemory stream;
            stream.ProcessData(bad.data(), bad.size());
            EXPECT_TRUE(stream.GetError() == "Invalid Vorla Web File (Decompression Failure)." ||
                        stream.GetProcessedSize() != stream.GetTotalSize())
                << stream.GetError();
        }
        EXPECT_TRUE(ListMemoryFiles().empty());
    }
}

TEST_F(FileStreamTest, UpperHalfOfTheLzmaSizeIsIgnored)
{
    WebStreamBuildOptions options;
    const auto entries = SampleEntries();
    auto payload = Payload(BuildContainer(entries, options), options);
    payload[9] = 0x01;
    payload[12] = 0x80;
    CompressedFileStreamMemory stream;
    stream.ProcessData(payload.data(), payload.size());
    EXPECT_EQ(stream.GetError(), "");
    EXPECT_EQ(stream.GetTotalSize(), BuildWebStreamPayload(entries).size());
    EXPECT_EQ(stream.GetProcessedSize(), stream.GetTotalSize());
}

TEST_F(FileStreamTest, RefusedDirectoriesWriteNothing)
{
    struct Case
    {
        const char* what;
        std::vector<RawRecord> records;
        const char* error;
    };

    // Offsets are counted from the data's first byte; each directory below is 4 + 9 per one-letter
    // name, so data starts before offset 64 in every case.
    const Case cases[] = {
        {"empty name", {{"", 64, 4}}, "Invalid Vorla Web File (Bad entry name \"\")."},
        {"only parents", {{"../..", 64, 4}}, "Invalid Vorla Web File (Bad entry name \"../..\")."},
        {"dot", {{"./", 64, 4}}, "Invalid Vorla Web File (Bad entry name \"./\")."},
        {"lock file", {{"x/../__lock", 64, 4}}, "Invalid Vorla Web File (Bad entry name \"x/../__lock\")."},
        {"info file", {{"__info", 64, 4}}, "Invalid Vorla Web File (Bad entry name \"__info\")."},
        {"duplicate", {{"a", 64, 4}, {"A", 68, 4}}, "Invalid Vorla Web File (Bad entry name \"A\")."},
        {"file and folder", {{"a", 64, 4}, {"a/b", 68, 4}}, "Invalid Vorla Web File (Bad entry name \"a/b\")."},
        {"folder and file", {{"a/b", 64, 4}, {"a", 68, 4}}, "Invalid Vorla Web File (Bad entry name \"a\")."},
        {"inside the directory", {{"a", 4, 4}}, "Invalid Vorla Web File (Bad entry range for \"a\")."},
        {"past the total", {{"a", 64, 4000}}, "Invalid Vorla Web File (Bad entry range for \"a\")."},
        {"32-bit overflow", {{"a", 64, 0xFFFFFFF0u}}, nullptr},
        {"overlapping", {{"a", 64, 8}, {"b", 68, 4}}, "Invalid Vorla Web File (Bad entry range for \"b\")."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto data = RawDirectory(c.records, 200);
        {
            auto stream = RawStream(data);
            stream->ProcessData(data.data(), data.size());
            EXPECT_TRUE(stream->IsDirectoryRefused());
            if (c.error != nullptr)
            {
                EXPECT_EQ(stream->GetError(), c.error);
            }
            else
            {
                EXPECT_NE(stream->GetError(), "");
            }
            // Later data is ignored: the refusal is final.
            stream->ProcessData(data.data(), 4);
            EXPECT_NE(stream->GetError(), "");
            EXPECT_TRUE(stream->CopyEntries().empty());
        }
        EXPECT_TRUE(ListMemoryFiles().empty());
    }
}

TEST_F(FileStreamTest, AnnouncedSizesPastTheLimitAreRefused)
{
    SetWebStreamSizeLimit(100000);
    const std::vector<WebStreamBuildEntry> entries = {{"CAB-1", MixedBytes(200000, 3)}};
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed);
        const auto payload = PayloadOf(entries, compressed);
        std::unique_ptr<FileStream> stream = MemoryStream(compressed, payload);
        stream->ProcessData(payload.data(), payload.size());
        EXPECT_NE(stream->GetError().find("exceeds the limit of 100000 bytes"), EngineString::npos)
            << stream->GetError();
        EXPECT_TRUE(ListMemoryFiles().empty());
    }
}

TEST_F(FileStreamTest, StoredStreamReportsAnOverrunOnTheNextCall)
{
    WebStreamBuildOptions options;
    options.compressed = false;
    const auto entries = SampleEntries();
    auto payload = Payload(BuildContainer(entries, options), options);
    auto stream = RawStream(payload);
    payload.resize(payload.size() + 10, 0xEE);
    stream->ProcessData(payload.data(), payload.size());
    EXPECT_EQ(stream->GetError(), "");
    EXPECT_EQ(stream->GetProcessedSize(), payload.size());
    ExpectEntriesWritten(*stream, entries);
    testing::internal::CaptureStdout();
    stream->ProcessData(payload.data(), 100);
    const std::string g_Reports = testing::internal::GetCapturedStdout();
    EXPECT_NE(g_Reports.find("Processing more than expected, " + std::to_string(payload.size() - 10) + " < " +
                             std::to_string(payload.size())),
              std::string::npos)
        << g_Reports;
    EXPECT_EQ(stream->GetProcessedSize(), payload.size());
}

TEST_F(FileStreamTest, EmptyDirectoryParsesAndWritesNothing)
{
    WebStreamBuildOptions options;
    const auto payload = Payload(BuildContainer({}, options), options);
    {
        CompressedFileStreamMemory stream;
        stream.ProcessData(payload.data(), payload.size());
        stream.Finish();
        EXPECT_EQ(stream.GetError(), "");
        EXPECT_TRUE(stream.CopyEntries().empty());
        EXPECT_EQ(stream.GetFolder(), "mem:/VorlaWebStream-1");
    }
    EXPECT_TRUE(ListMemoryFiles().empty());
}

TEST_F(FileStreamTest, EmptyEntriesGetEmptyFiles)
{
    const std::vector<WebStreamBuildEntry> entries = {
        {"CAB-5", {1, 2, 3}}, {"empty-inside", {}}, {"CAB-5.resS", {4, 5}}, {"empty-last", {}}};
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed);
        const auto payload = PayloadOf(entries, compressed);
        std::unique_ptr<FileStream> stream = MemoryStream(compressed, payload);
        FeedInPieces(*stream, payload, compressed ? payload.size() : 7);
        stream->Finish();
        EXPECT_EQ(stream->GetError(), "");
        ExpectEntriesWritten(*stream, entries);
    }
}
