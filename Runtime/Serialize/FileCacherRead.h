#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/Serialize/CacheReaderBase.h"

#include <cstddef>
#include <cstdint>

// Reads a file block by block through the asynchronous reader. It keeps two blocks: the one the
// cursor parses and the next one, read ahead while the first is parsed. A block whose read fails
// (the file shrank, or the read broke off) is handed out as zeros after a report, never as if
// it were complete. The destructor is the only place that closes the reader's handle of the file.
class FileCacherRead : public CacheReaderBase
{
public:
    // Serialized files use 7168-byte blocks.
    static constexpr size_t kSerializedFileBlockSize = 7168;

    FileCacherRead(const char* path, size_t blockSize);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void ReadDirect(void* destination, uint64_t position, uint64_t size) override;
    void AcquireBlock(int32_t blockIndex, uint8_t** begin, uint8_t** end) override;
    void ReleaseBlock(int32_t blockIndex) override;

    uint64_t GetBlockSize() const override { return m_BlockSize; }

    EngineString GetStreamName() const override { return EngineString(m_Path.c_str()); }

    uint64_t GetStreamLength() const override { return m_FileSize; }

private:
    static constexpr int kSlotCount = 2;

    struct Slot
    {
        uint8_t* data = nullptr;
        int32_t blockIndex = -1;
        int32_t locked = 0;
        uint64_t bytes = 0;   // bytes of the slot's last read
        bool checked = false; // the last read's outcome has been looked at
    };

    int FindOrRequestBlock(int32_t blockIndex);
    void RequestBlock(int32_t blockIndex, int slot);
    bool IsInFlight(int slot) const;
    // Waits for the slot's read; a failed read leaves a zeroed block and one report.
    void WaitForSlot(int slot);

    uint64_t m_BlockSize;
    uint64_t m_FileSize;
    FileString m_Path;
    Slot m_Slots[kSlotCount];
    AsyncReadRequest m_Commands[kSlotCount];
    AsyncReadRequest m_DirectCommand;
};
