#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

class PlatformSemaphore;

// A byte stream between exactly one writer and one reader. Threaded mode is a ring shared by two
// threads that publish their progress with barriers and sleep on their own semaphore when the
// other side is behind; growable mode is a single-thread buffer that grows instead of waiting;
// read-only mode reads bytes that are all present. Both sides make the same sequence of
// reservations, so they wrap at the same places.
class ThreadedStreamBuffer
{
public:
    enum Mode
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
    };

    using WaitHook = void (*)(int sleeping);
    // Monotonic nanoseconds; replaceable so tests control the measured sleep time.
    using ClockFunction = uint64_t (*)();

    static constexpr uint32_t kStreamMarker = 1234;

    ThreadedStreamBuffer();
    ThreadedStreamBuffer(Mode mode, uint32_t size);
    ~ThreadedStreamBuffer();
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    void Create(Mode mode, uint32_t size);
    // Reads `size` bytes that the caller keeps alive and that are all present.
    void CreateReadOnly(const void* storage, uint32_t size);
    void ResetGrowable();
    void Destroy();

    Mode GetMode() const { return m_Mode; }

    uint8_t* GetBuffer() const { return m_Buffer; }

    uint32_t GetCurrentSize() const { return m_Mode == kModeGrowable ? m_Writer.position : m_BufferSize; }

    uint32_t GetHalfSize() const { return m_BufferSize / 2; }

    uint32_t GetGrowStep() const { return m_GrowStep; }

    // Writer side. A reservation returns where `size` bytes go, or null (reported) when it can
    // never fit the ring. Both sides' reservations are always inline: a few instructions, with
    // the waiting and wrapping out of line, on the paths of every command.
    [[gnu::always_inline]] void* GetWriteDataPointer(uint32_t size, uint32_t alignment)
    {
        uint32_t start = AlignUp(m_Writer.position, alignment);
        uint32_t end = start + AlignUp(size, 4);
        if (end > m_Writer.end && !GrowStreamBuffer(start, end))
        {
            return nullptr;
        }
        m_Writer.position = end;
        return m_Buffer + start;
    }

    template <class T>
    void WriteValueType(const T& value)
    {
        if (void* target = GetWriteDataPointer(sizeof(T), alignof(T)))
        {
            std::memcpy(target, &value, sizeof(T));
        }
    }

    void WriteData(const void* data, uint32_t size, uint32_t alignment = 4)
    {
        if (void* target = GetWriteDataPointer(size, alignment))
        {
            std::memcpy(target, data, size);
        }
    }

    void SubmitWrites();
    // Streams data larger than the ring in chunks, each followed by a marker and a submit.
    void WriteStreamingData(const void* data, uint32_t size, uint32_t alignment = 4, uint32_t chunkSize = 4096);
    void SendReadSignal();

    // Reader side, mirroring the writer.
    [[gnu::always_inline]] const void* GetReadDataPointer(uint32_t size, uint32_t alignment)
    {
        uint32_t start = AlignUp(m_Reader.position, alignment);
        uint32_t end = start + AlignUp(size, 4);
        if (end > m_Reader.end && !WaitForReadData(start, end))
        {
            return nullptr;
        }
        m_Reader.position = end;
        return m_Buffer + start;
    }

    template <class T>
    T ReadValueType()
    {
        T value{};
        if (const void* source = GetReadDataPointer(sizeof(T), alignof(T)))
        {
            std::memcpy(&value, source, sizeof(T));
        }
        return value;
    }

    void ReadData(void* destination, uint32_t size, uint32_t alignment = 4);
    void ReleaseReadData();
    // `destination` may be null to skip the data.
    void ReadStreamingData(void* destination, uint32_t size, uint32_t alignment = 4, uint32_t chunkSize = 4096);
    void SendWriteSignal();

    // Bytes read so far, counting every wrap; a read that fails leaves it where it was.
    uint32_t GetReadPosition() const { return m_Reader.wrapBase + m_Reader.position; }

    void SetReaderWaitHook(WaitHook hook) { m_Hooks.reader = hook; }

    void SetWriterWaitHook(WaitHook hook) { m_Hooks.writer = hook; }

    void SetClock(ClockFunction clock) { m_Hooks.clock = clock; }

    double GetReaderSleepTime() const { return m_ReaderSleepTime; }

    // Reader side: starts a new measurement of the time the reader slept waiting for data.
    void ResetReaderSleepTime() { m_ReaderSleepTime = 0.0; }

    double GetWriterSleepTime() const { return m_WriterSleepTime; }

    void ResetWriterSleepTime() { m_WriterSleepTime = 0.0; }

    uint32_t GetWrittenTotal() const { return m_Written.value.load(std::memory_order_acquire); }

    uint32_t GetConsumedTotal() const { return m_Consumed.value.load(std::memory_order_acquire); }

private:
    struct alignas(64) Cursor
    {
        uint32_t position = 0;
        uint32_t end = 0;
        uint32_t wrapBase = 0;
    };

    struct alignas(64) PublishedTotal
    {
        std::atomic<uint32_t> value{0};
    };

    struct alignas(64) Hooks
    {
        WaitHook reader = nullptr;
        WaitHook writer = nullptr;
        ClockFunction clock = nullptr;
    };

    // Alignments of 4 or less keep the 4-byte grid; larger ones must be powers of two.
    static uint32_t AlignUp(uint32_t value, uint32_t alignment)
    {
        return alignment > 4 ? (value + alignment - 1) & ~(alignment - 1) : (value + 3) & ~3u;
    }

    void SetDefaults();
    // The overflow handlers; false (reported) when the reservation can never be served.
    void PauseWhileWaiting() const;
    bool GrowStreamBuffer(uint32_t& start, uint32_t& end);
    bool WaitForReadData(uint32_t& start, uint32_t& end);
    void Sleep(bool reader, uint32_t lastSeen);

    Mode m_Mode;
    uint8_t* m_Buffer;
    uint32_t m_BufferSize;
    uint32_t m_GrowStep;
    int m_SpinCount;
    // With one processor the other side runs only when this one gives the processor up: waits
    // then yield a few times instead of spinning before they sleep.
    bool m_YieldWhileWaiting;
    PlatformSemaphore* m_WriterSemaphore;
    PlatformSemaphore* m_ReaderSemaphore;
    std::atomic<int32_t> m_WriterSleeping;
    std::atomic<int32_t> m_ReaderSleeping;
    double m_ReaderSleepTime;
    double m_WriterSleepTime;
    PublishedTotal m_Consumed;
    PublishedTotal m_Written;
    Cursor m_Reader;
    Cursor m_Writer;
    Hooks m_Hooks;
};
