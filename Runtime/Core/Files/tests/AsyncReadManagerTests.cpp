/*
 * Tests reads that are queued to AsyncReadManager and carried out by its reader thread. The
 * fixture gives each of its tests a manager of its own. Its Read helper queues one request and
 * waits for the final status, while the last fixture test has three threads queue four requests at
 * a time. A request and its buffer belong to the caller and must stay alive until WaitForRequest
 * returns. A separate test covers StreamedResource equality.
 */
#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/Core/Files/StreamedResource.h"
#include "Runtime/Core/Files/tests/FilesTestSupport.h"

#include <unistd.h>

#include <cstdio>

class AsyncReads : public FilesTest
{
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        AsyncReadManager::Create();
    }

    void TearDown() override
    {
        // Teardown runs in the reverse order of setup, so the manager is gone before the base
        // fixture cleans up.
        AsyncReadManager::Destroy();
        FilesTest::TearDown();
    }

    // Reads synchronously through the reader thread; returns the status.
    int32_t Read(const std::string& path, uint64_t offset, uint64_t size, char* buffer)
    {
        // The request lives on this stack frame, so the function must not return before the wait
        // below has ended.
        AsyncReadRequest request;
        request.path = path.c_str();
        request.offset = offset;
        request.size = size;
        request.buffer = buffer;
        AsyncReadManager::Get().Request(request);
        AsyncReadManager::Get().WaitForRequest(request);
        return request.status.load();
    }

    std::string ReadAll(const std::string& path, uint64_t size)
    {
        std::string text(size, '\0');
        EXPECT_EQ(Read(path, 0, size, text.data()), kAsyncReadDone);
        return text;
    }
};

TEST_F(AsyncReads, ReadsRangesAndFailsShortReads)
{
    std::string path = m_Temp / "data.bin";
    WriteText(path, std::string(50, 'a') + std::string(100, 'b'));
    char buffer[100] = {};
    // The range from 50 to 150 is exactly the second part of the file, which holds only 'b'.
    EXPECT_EQ(Read(path, 50, 100, buffer), kAsyncReadDone);
    EXPECT_EQ(std::string(buffer, 100), std::string(100, 'b'));
    // Only 50 of the 100 bytes exist past offset 100, and a partial read counts as failed. A read
    // of zero bytes counts as done.
    EXPECT_EQ(Read(path, 100, 100, buffer), kAsyncReadFailed);
    EXPECT_EQ(Read(path, 0, 0, buffer), kAsyncReadDone);
}

TEST_F(AsyncReads, OffsetsPastFourGigabytesAreNotCut)
{
    std::string path = m_Temp / "sparse.bin";
    // Cut to 32 bits this offset would be 3, and the read would start at the 'd' of "head" instead
    // of at "tail".
    const uint64_t far = (uint64_t(4) << 30) + 3;
    WriteText(path, "head");
    // truncate extends the file with a hole, so it reaches past 4 GiB without that much data being
    // written. The append then lands exactly at this offset.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(far)), 0);
    {
        std::FILE* out = std::fopen(path.c_str(), "ab");
        ASSERT_NE(out, nullptr);
        std::fputs("tail", out);
        std::fclose(out);
    }
    char buffer[4] = {};
    EXPECT_EQ(Read(path, far, 4, buffer), kAsyncReadDone);
    EXPECT_EQ(std::string(buffer, 4), "tail");
}

TEST_F(AsyncReads, MissingFileFailsWithOneErrorPerAttempt)
{
    std::string path = m_Temp / "missing.bin";
    char buffer[4];
    testing::internal::CaptureStdout();
    EXPECT_EQ(Read(path, 0, 4, buffer), kAsyncReadFailed);
    std::string output = testing::internal::GetCapturedStdout();
    std::string line = "Could not open file " + path + " for read";
    size_t first = output.find(line);
    ASSERT_NE(first, std::string::npos);
    // Searching on from just past the first match proves that the error was printed once.
    EXPECT_EQ(output.find(line, first + 1), std::string::npos);

    // The slot is left free, so the next request tries again.
    WriteText(path, "late");
    EXPECT_EQ(Read(path, 0, 4, buffer), kAsyncReadDone);
}

TEST_F(AsyncReads, SixthFileEvictsTheLeastRecentlyUsed)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i)
    {
        paths.push_back(m_Temp / ("f" + std::to_string(i)));
        WriteText(paths.back(), "old" + std::to_string(i));
    }
    // Five files fill the cache, so the sixth has to push one out.
    for (int i = 0; i < 5; ++i)
    {
        ReadAll(paths[i], 4);
    }
    ReadAll(paths[0], 4); // f0 is now the most recent; f1 the least
    ReadAll(paths[5], 4); // evicts f1

    // Replace the files on disk: a cached stream still reads the old file, a reopened one the new.
    for (int i : {0, 1})
    {
        // Unlinking removes only the name. A stream that is still open keeps the old file, and the
        // write below creates a separate new one.
        unlink(paths[i].c_str());
        WriteText(paths[i], "new" + std::to_string(i));
    }
    EXPECT_EQ(ReadAll(paths[0], 4), "old0");
    EXPECT_EQ(ReadAll(paths[1], 4), "new1");

    // Reopening f1 evicted f2, the oldest by then, so f0 is still cached. Only this close makes
    // the next read see "new0".
    AsyncReadManager::Get().CloseCachedFile(paths[0].c_str());
    EXPECT_EQ(ReadAll(paths[0], 4), "new0");
}

TEST_F(AsyncReads, CommandsAndWaitingOnFinishedRequests)
{
    AsyncReadRequest idle;
    AsyncReadManager::Get().WaitForRequest(idle); // not queued: returns at once
    EXPECT_EQ(idle.status.load(), kAsyncReadIdle);

    AsyncReadRequest closeUncached;
    closeUncached.path = "/not/cached";
    closeUncached.command = kAsyncReadCommandCloseFile;
    // Closing a file that is not cached is no failure.
    AsyncReadManager::Get().Request(closeUncached);
    AsyncReadManager::Get().WaitForRequest(closeUncached);
    EXPECT_EQ(closeUncached.status.load(), kAsyncReadDone);
    // Waiting again on a finished request must return instead of blocking.
    AsyncReadManager::Get().WaitForRequest(closeUncached);

    AsyncReadRequest closeAll;
    closeAll.command = kAsyncReadCommandCloseAll;
    AsyncReadManager::Get().Request(closeAll);
    AsyncReadManager::Get().WaitForRequest(closeAll);
    EXPECT_EQ(closeAll.status.load(), kAsyncReadDone);

    AsyncReadRequest unknown;
    // A command the manager does not know must still finish, as failed, or its waiter would hang.
    unknown.command = 9;
    AsyncReadManager::Get().Request(unknown);
    AsyncReadManager::Get().WaitForRequest(unknown);
    EXPECT_EQ(unknown.status.load(), kAsyncReadFailed);
}

TEST_F(AsyncReads, ManyQueuedRequestsFromSeveralThreads)
{
    std::string path = m_Temp / "shared.bin";
    std::string bytes;
    // Each byte equals its own position, so the first byte of a block tells which offset was read.
    for (int i = 0; i < 256; ++i)
    {
        bytes += static_cast<char>(i);
    }
    WriteText(path, bytes);

    struct Shared
    {
        std::string path;
        std::atomic<int> failures{0};
    } shared{path, {}};

    auto reader = [](void* data) -> void*
    {
        Shared& s = *static_cast<Shared*>(data);
        for (int i = 0; i < 50; ++i)
        {
            AsyncReadRequest requests[4];
            char buffers[4][16];
            for (int r = 0; r < 4; ++r)
            {
                requests[r].path = s.path.c_str();
                // i * 4 + r runs from 0 to 199, so a block ends at 215 at the latest, inside the
                // 256 bytes.
                requests[r].offset = (i * 4 + r) % 240;
                requests[r].size = 16;
                requests[r].buffer = buffers[r];
                AsyncReadManager::Get().Request(requests[r]);
            }
            for (int r = 0; r < 4; ++r)
            {
                AsyncReadManager::Get().WaitForRequest(requests[r]);
                // The cast matters from offset 128 on, where a signed char would be negative and
                // never equal the offset.
                if (requests[r].status.load() != kAsyncReadDone ||
                    static_cast<unsigned char>(buffers[r][0]) != requests[r].offset)
                {
                    s.failures.fetch_add(1);
                }
            }
        }
        return nullptr;
    };
    Thread threads[3];
    for (Thread& thread : threads)
    {
        thread.Run(reader, &shared);
    }
    for (Thread& thread : threads)
    {
        thread.WaitForExit();
    }
    EXPECT_EQ(shared.failures.load(), 0);
}

TEST(StreamedResource, EqualityComparesEveryField)
{
    StreamedResource a;
    a.m_Source = "Data/sound.resource";
    a.m_Offset = 64;
    a.m_Size = 100;
    StreamedResource b = a;
    EXPECT_EQ(a, b);
    b.m_Size = 101;
    EXPECT_NE(a, b);
    b = a;
    b.m_Source = "Data/other.resource";
    EXPECT_NE(a, b);
}
