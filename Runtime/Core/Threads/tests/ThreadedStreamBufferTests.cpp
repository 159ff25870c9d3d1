/*
 * Checks ThreadedStreamBuffer in its growable, threaded ring and read-only modes. In the tests
 * that start a writer, the test's own thread reads while a Thread runs one of the functions above
 * the tests, which gets its job through a void pointer. Each side has to publish its progress, the
 * writer with SubmitWrites and the reader with ReleaseReadData, so the order of these calls
 * decides whether the other side can go on. File-level globals carry state into the wait hook and
 * the clock, which take no context argument.
 */
#include "Runtime/Core/Threads/PlatformSemaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Copying with memcpy means the offset need not be aligned for a uint32_t. The caller keeps offset
// + 4 within the written bytes.
uint32_t WordAt(const ThreadedStreamBuffer& buffer, uint32_t offset)
{
    uint32_t value;
    std::memcpy(&value, buffer.GetBuffer() + offset, sizeof(value));
    return value;
}

// The bytes run 3, 10, 17 and so on modulo 256. As 7 is odd, all 256 values occur before the
// pattern repeats, so data shifted by fewer than 256 bytes fails a comparison.
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
    {
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    return bytes;
}

// Shared by three writers that each use a part of it: WriteStream needs data, WriteThreeValues
// needs readerReleased and result, WriteAfterReaderSleeps only the buffer. The tests leave
// unneeded pointers null. Nothing here is owned, so the targets must outlive the writer thread.
struct StreamJob
{
    ThreadedStreamBuffer* buffer;
    const std::vector<uint8_t>* data;
    std::atomic<bool>* readerReleased;
    // 0 until WriteThreeValues has its third value in place, then 1 if the reader had released by
    // that time and 2 if not.
    std::atomic<int> result{0};
};

void* WriteStream(void* data)
{
    StreamJob* job = static_cast<StreamJob*>(data);
    job->buffer->WriteStreamingData(job->data->data(), static_cast<uint32_t>(job->data->size()), 4, 4096);
    return nullptr;
}

void* WriteThreeValues(void* data)
{
    StreamJob* job = static_cast<StreamJob*>(data);
    job->buffer->WriteValueType<uint64_t>(11);
    job->buffer->WriteValueType<uint64_t>(22);
    // Without this the reader would never see 11 and so never release, while the next write waits
    // for that release.
    job->buffer->SubmitWrites();
    // The ring holds 16 bytes: this reservation wraps and must wait for the reader's release.
    job->buffer->WriteValueType<uint64_t>(33);
    // Sampled only after the third write has returned, so a true flag shows that the write did not
    // get ahead of the reader.
    job->result.store(job->readerReleased->load() ? 1 : 2);
    job->buffer->SubmitWrites();
    return nullptr;
}

PlatformSemaphore* g_ReaderAsleep = nullptr;
std::vector<int> g_HookCalls;
uint64_t g_FakeNow = 0;

// The argument is 1 when the reader goes to sleep and 0 when it wakes. Only the 1 signals, which
// lets the waiting writer start.
void RecordReaderWait(int sleeping)
{
    g_HookCalls.push_back(sleeping);
    if (sleeping == 1)
    {
        g_ReaderAsleep->Signal();
    }
}

// Every reading advances a quarter of a second.
uint64_t FakeClock()
{
    g_FakeNow += 250000000;
    return g_FakeNow;
}

void* WriteAfterReaderSleeps(void* data)
{
    StreamJob* job = static_cast<StreamJob*>(data);
    g_ReaderAsleep->WaitForSignal();
    job->buffer->WriteValueType<uint32_t>(77);
    job->buffer->SubmitWrites();
    return nullptr;
}

// The count drives both the writer's loop and the test's reading loop. The two must agree on it
// and on the i % 3 rule, or the reader would wait for a value that is never written.
struct ProducerConsumer
{
    ThreadedStreamBuffer* buffer;
    uint32_t count;
};

void* ProduceSequence(void* data)
{
    ProducerConsumer* job = static_cast<ProducerConsumer*>(data);
    for (uint32_t i = 0; i < job->count; ++i)
    {
        job->buffer->WriteValueType<uint32_t>(i);
        if (i % 3 == 0)
        {
            // The shift binds tighter than the |, so i = 3 gives 0x0000000300000003. The mix of
            // 4-byte and 8-byte values makes alignment padding part of the test.
            job->buffer->WriteValueType<uint64_t>(uint64_t(i) << 32 | i);
        }
        // Each side must publish before its unpublished bytes could fill the ring, or the two
        // would wait on each other.
        if (i % 4 == 3)
        {
            // Between two submits lie four 4-byte values and at most two 8-byte ones, 32 bytes
            // plus padding, far below the 256-byte ring.
            job->buffer->SubmitWrites();
        }
    }
    // Publishes the tail when the count is not a multiple of four. With 20000 the last value is
    // already out, since 19999 % 4 is 3.
    job->buffer->SubmitWrites();
    return nullptr;
}
} // namespace

// The expected layout is a word with the total length, then each chunk followed by a marker word.
// The 64-byte start size makes the buffer grow on the way.
TEST(ThreadedStreamBuffer, StreamingWritesChunksWithMarkers)
{
    const std::vector<uint8_t> data = Pattern(10000);
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeGrowable, 64);
    buffer.WriteStreamingData(data.data(), 10000, 4, 4096);
    EXPECT_EQ(WordAt(buffer, 0), 10000u);
    const uint32_t chunks[] = {4096, 4096, 1808};
    uint32_t offset = 4;
    uint32_t copied = 0;
    for (uint32_t chunk : chunks)
    {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(std::memcmp(buffer.GetBuffer() + offset, data.data() + copied, chunk), 0);
        EXPECT_EQ(WordAt(buffer, offset + chunk), ThreadedStreamBuffer::kStreamMarker);
        offset += chunk + 4;
        copied += chunk;
    }
    // 4 bytes of length, 10000 of data and three 4-byte markers give 10016.
    EXPECT_EQ(buffer.GetCurrentSize(), offset);
    EXPECT_EQ(buffer.GetWrittenTotal(), offset);

    // Read back through a read-only view, and skip the data on a second pass.
    ThreadedStreamBuffer view;
    view.CreateReadOnly(buffer.GetBuffer(), offset);
    std::vector<uint8_t> back(10000);
    view.ReadStreamingData(back.data(), 10000, 4, 4096);
    EXPECT_EQ(back, data);
    // Reading consumes the length word and the markers too, not just the 10000 bytes handed back.
    EXPECT_EQ(view.GetConsumedTotal(), offset);
}

TEST(ThreadedStreamBuffer, StreamingThroughTheRingKeepsLayout)
{
    const std::vector<uint8_t> data = Pattern(10000);
    ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, 8192);
    StreamJob job{&ring, &data, nullptr};
    Thread writer;
    ASSERT_TRUE(writer.Run(&WriteStream, &job));
    EXPECT_EQ(ring.ReadValueType<uint32_t>(), 10000u);
    const uint32_t chunks[] = {4096, 4096, 1808};
    uint32_t copied = 0;
    for (uint32_t chunk : chunks)
    {
        SCOPED_TRACE(chunk);
        // The pointer leads straight into the ring, so the bytes have to be compared before
        // ReleaseReadData lets the writer reuse them.
        const void* bytes = ring.GetReadDataPointer(chunk, 4);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::memcmp(bytes, data.data() + copied, chunk), 0);
        EXPECT_EQ(ring.ReadValueType<uint32_t>(), ThreadedStreamBuffer::kStreamMarker);
        // The first chunk and its marker end at 4104, and 4096 more would end at 8200, past the
        // ring's 8192. The second chunk therefore has to wrap to the start, which this release
        // frees.
        ring.ReleaseReadData();
        copied += chunk;
    }
    writer.WaitForExit();
    // In threaded mode the current size is the fixed capacity, whereas in growable mode it is the
    // number of bytes written.
    EXPECT_EQ(ring.GetCurrentSize(), 8192u);
}

TEST(ThreadedStreamBuffer, WrappedReservationWaitsForTheReader)
{
    std::atomic<bool> released{false};
    ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, 16);
    StreamJob job{&ring, nullptr, &released};
    Thread writer;
    ASSERT_TRUE(writer.Run(&WriteThreeValues, &job));
    EXPECT_EQ(ring.ReadValueType<uint64_t>(), 11u);
    // The flag must be set before the release. In the other order the writer could wake, still
    // load false and report 2.
    released.store(true);
    ring.ReleaseReadData();
    EXPECT_EQ(ring.ReadValueType<uint64_t>(), 22u);
    ring.ReleaseReadData();
    // Both sides wrap to offset 0 at the same reservation.
    EXPECT_EQ(ring.ReadValueType<uint64_t>(), 33u);
    ring.ReleaseReadData();
    writer.WaitForExit();
    EXPECT_EQ(job.result.load(), 1);
    // The total keeps counting across the wrap: three 8-byte values make 24, though the ring holds
    // 16.
    EXPECT_EQ(ring.GetWrittenTotal(), 24u);
}

TEST(ThreadedStreamBuffer, SleepingReaderCallsHookAndMeasuresWithTheClock)
{
    PlatformSemaphore asleep;
    // The globals are set before the thread starts, because both the hook and the writer use them,
    // and cleared of anything an earlier run left.
    g_ReaderAsleep = &asleep;
    g_HookCalls.clear();
    g_FakeNow = 0;
    ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, 64);
    ring.SetReaderWaitHook(&RecordReaderWait);
    ring.SetClock(&FakeClock);
    StreamJob job{&ring, nullptr, nullptr};
    Thread writer;
    ASSERT_TRUE(writer.Run(&WriteAfterReaderSleeps, &job));
    // The writer only writes once the reader has gone to sleep.
    EXPECT_EQ(ring.ReadValueType<uint32_t>(), 77u);
    writer.WaitForExit();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(g_HookCalls, (std::vector<int>{1, 0}));
    // One clock step is 0.25 s, so the readings before and after the sleep must be consecutive
    // ones.
    EXPECT_DOUBLE_EQ(ring.GetReaderSleepTime(), 0.25);
    // The semaphore lives on this test's stack, so the global must not keep pointing to it.
    g_ReaderAsleep = nullptr;
}

TEST(ThreadedStreamBuffer, ProducerConsumerThroughSmallRing)
{
    // The sequence takes 20000 * 4 + 6667 * 8 = 133336 bytes before padding, so the ring wraps
    // more than 500 times.
    ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, 256);
    ProducerConsumer job{&ring, 20000};
    Thread writer;
    ASSERT_TRUE(writer.Run(&ProduceSequence, &job));
    for (uint32_t i = 0; i < job.count; ++i)
    {
        ASSERT_EQ(ring.ReadValueType<uint32_t>(), i);
        if (i % 3 == 0)
        {
            ASSERT_EQ(ring.ReadValueType<uint64_t>(), uint64_t(i) << 32 | i);
        }
        if (i % 3 == 2)
        {
            ring.ReleaseReadData();
        }
    }
    // The loop ends at i = 19999, where i % 3 is 1, so the last two rounds are still unreleased
    // here.
    ring.ReleaseReadData();
    writer.WaitForExit();
}

TEST(ThreadedStreamBuffer, GrowableGrowsByStepOrValue)
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeGrowable, 100);
    EXPECT_EQ(buffer.GetCurrentSize(), 0u);
    buffer.WriteValueType<uint32_t>(1);
    buffer.WriteValueType<uint16_t>(2);
    buffer.WriteValueType<uint32_t>(3);
    // 4 bytes, then 2, then 2 of padding to align the next 4-byte value, which ends at 12.
    EXPECT_EQ(buffer.GetCurrentSize(), 12u);
    std::vector<uint8_t> filler(68);
    buffer.WriteData(filler.data(), 68);
    EXPECT_EQ(buffer.GetCurrentSize(), 80u);
    std::vector<uint8_t> value(40, 9);
    buffer.WriteData(value.data(), 40);
    // 80 + 40 = 120 exceeds the capacity of 100, so one grow step of 8192 is added, giving 8292.
    EXPECT_EQ(buffer.GetHalfSize(), 8292u / 2);
    EXPECT_EQ(buffer.GetCurrentSize(), 120u);
    // A value larger than the grow step grows by its own size.
    std::vector<uint8_t> big(10000, 1);
    buffer.WriteData(big.data(), 10000);
    // 120 + 10000 does not fit 8292 and the value exceeds the 8192 step, so the capacity grows by
    // 10000 to 18292.
    EXPECT_EQ(buffer.GetHalfSize(), (8292u + 10000u) / 2);
    buffer.ResetGrowable();
    EXPECT_EQ(buffer.GetCurrentSize(), 0u);
}

TEST(ThreadedStreamBuffer, ImpossibleReservationsAreRefused)
{
    ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, 32);
    testing::internal::CaptureStdout();
    // No release or submit could ever make room for 40 bytes in a 32-byte ring, so the call has to
    // return null instead of waiting.
    EXPECT_EQ(ring.GetWriteDataPointer(40, 4), nullptr);
    EXPECT_EQ(ring.GetReadDataPointer(40, 4), nullptr);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("a write of 40 bytes does not fit the 32-byte buffer"), std::string::npos);
    EXPECT_NE(output.find("a read of 40 bytes does not fit the 32-byte buffer"), std::string::npos);
    // The refused reservation left both sides where they were.
    ring.WriteValueType<uint32_t>(5);
    ring.SubmitWrites();
    EXPECT_EQ(ring.ReadValueType<uint32_t>(), 5u);

    const uint32_t bytes[2] = {1, 2};
    ThreadedStreamBuffer view;
    view.CreateReadOnly(bytes, sizeof(bytes));
    EXPECT_EQ(view.ReadValueType<uint32_t>(), 1u);
    EXPECT_EQ(view.ReadValueType<uint32_t>(), 2u);
    testing::internal::CaptureStdout();
    // Both words are consumed, so four more bytes would pass the end. The write below is refused
    // as well, as the view is read-only.
    EXPECT_EQ(view.GetReadDataPointer(4, 4), nullptr);
    EXPECT_EQ(view.GetWriteDataPointer(4, 4), nullptr);
    output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("runs past the 8 bytes present"), std::string::npos);
}

TEST(ThreadedStreamBuffer, DefaultAndDestroyedStatesAreEmpty)
{
    ThreadedStreamBuffer buffer;
    EXPECT_EQ(buffer.GetMode(), ThreadedStreamBuffer::kModeReadOnly);
    EXPECT_EQ(buffer.GetBuffer(), nullptr);
    EXPECT_EQ(buffer.GetGrowStep(), 8192u);
    buffer.Create(ThreadedStreamBuffer::kModeThreaded, 256);
    EXPECT_NE(buffer.GetBuffer(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetBuffer()) % 64, 0u);
    EXPECT_EQ(buffer.GetCurrentSize(), 256u);
    // Destroy returns the object to the state of a default-constructed one, so mode and size match
    // it again.
    buffer.Destroy();
    EXPECT_EQ(buffer.GetMode(), ThreadedStreamBuffer::kModeReadOnly);
    EXPECT_EQ(buffer.GetCurrentSize(), 0u);
}
