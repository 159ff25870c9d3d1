/*
 * Serves a file's blocks from two buffers filled by asynchronous reads. AcquireBlock finds or
 * requests the wanted block, queues the following one into the other slot, and only then waits;
 * ReleaseBlock unlocks the slot so it can be refilled. Each slot is paired with the command of the
 * same index, and its buffer must not be reused or freed while that command is queued. ReadDirect
 * goes around the slots with a command of its own.
 */
#include "Runtime/Serialize/FileCacherRead.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/FileSystemEntry.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializeReport.h"

#include <algorithm>
#include <cassert>
#include <cinttypes>
#include <cstring>

FileCacherRead::FileCacherRead(const char* path, size_t blockSize)
    : m_BlockSize(blockSize)
    , m_FileSize(0)
    , m_Path(PathToAbsolutePath(path))
{
    assert(blockSize != 0);
    FileSystemEntry entry(m_Path.c_str());
    // The size is taken once; block lengths, read-ahead and ReadDirect are all bounded by it, even
    // if the file changes later.
    m_FileSize = entry.Size();
    for (Slot& slot : m_Slots)
    {
        slot.data = static_cast<uint8_t*>(VORLA_MALLOC_ALIGNED(kMemFile, blockSize, 16));
    }
}

FileCacherRead::~FileCacherRead()
{
    AsyncReadManager& reader = AsyncReadManager::Get();
    for (int i = 0; i < kSlotCount; ++i)
    {
        // A queued read still writes into the slot's buffer, so it has to finish before the buffer
        // is freed. ReadDirect waits for its own command, which therefore needs no wait here.
        reader.WaitForRequest(m_Commands[i]);
        VORLA_FREE(kMemFile, m_Slots[i].data);
    }
    reader.CloseCachedFile(m_Path.c_str());
}

bool FileCacherRead::IsInFlight(int slot) const
{
    return m_Commands[slot].status.load() == kAsyncReadQueued;
}

int FileCacherRead::FindOrRequestBlock(int32_t blockIndex)
{
    for (int i = 0; i < kSlotCount; ++i)
    {
        if (m_Slots[i].blockIndex == blockIndex)
        {
            return i;
        }
    }
    int slot;
    // Read in order, block 0 goes to slot 1, block 1 is read ahead into slot 0, and block 2 goes
    // to slot 1 again. Waiting is needed only when both slots are still being filled.
    if (!IsInFlight(1))
    {
        slot = 1;
    }
    else if (!IsInFlight(0))
    {
        slot = 0;
    }
    else
    {
        WaitForSlot(0);
        slot = 0;
    }
    // The cursor holds one block at a time and releases it before the next acquire.
    assert(m_Slots[slot].locked == 0);
    RequestBlock(blockIndex, slot);
    return slot;
}

void FileCacherRead::RequestBlock(int32_t blockIndex, int slot)
{
    Slot& target = m_Slots[slot];
    uint64_t start = static_cast<uint64_t>(blockIndex) * m_BlockSize;
    target.blockIndex = blockIndex;
    target.checked = false;
    // Past the file's end the slot holds an empty block rather than the bytes of another one.
    if (blockIndex < 0 || start >= m_FileSize)
    {
        target.bytes = 0;
        // No read is issued for an empty block, and the command may still hold an earlier block's
        // outcome; marking the slot checked keeps WaitForSlot from applying it here.
        target.checked = true;
        return;
    }
    // The last block may be short: with 7168-byte blocks and a 10000-byte file, block 1 starts at
    // 7168 and holds 2832 bytes, while block 2 would start at 14336 and is empty.
    target.bytes = std::min(m_BlockSize, m_FileSize - start);
    AsyncReadRequest& command = m_Commands[slot];
    command.path = m_Path;
    command.buffer = target.data;
    command.size = target.bytes;
    command.offset = start;
    command.command = kAsyncReadCommandRead;
    AsyncReadManager::Get().Request(command);
}

void FileCacherRead::WaitForSlot(int slot)
{
    AsyncReadRequest& command = m_Commands[slot];
    AsyncReadManager::Get().WaitForRequest(command);
    Slot& target = m_Slots[slot];
    if (target.checked)
    {
        return;
    }
    // Set before the status is looked at, so a failed block that is acquired again from its slot
    // gives the same zeros without a second report.
    target.checked = true;
    if (command.status.load() == kAsyncReadFailed)
    {
        std::memset(target.data, 0, static_cast<size_t>(target.bytes));
        ReportSerializeMessageF(kReportCorruptStream,
                                "The file '%s' could not be read at %" PRIu64 " (%" PRIu64
                                " bytes); the data is read as zeros",
                                m_Path.c_str(), command.offset, command.size);
    }
}

void FileCacherRead::AcquireBlock(int32_t blockIndex, uint8_t** begin, uint8_t** end)
{
    int slot = FindOrRequestBlock(blockIndex);
    int other = 1 - slot;
    bool nextExists =
        blockIndex >= 0 && blockIndex < INT32_MAX && (static_cast<uint64_t>(blockIndex) + 1) * m_BlockSize < m_FileSize;
    // The other slot is left alone while a read is filling it, when it already holds the next
    // block, or while a caller still has it locked.
    if (nextExists && !IsInFlight(other) && m_Slots[other].blockIndex != blockIndex + 1 && m_Slots[other].locked == 0)
    {
        // Read ahead: the next block is likely parsed right after this one.
        RequestBlock(blockIndex + 1, other);
    }
    // Waiting comes after the read-ahead request, so the next block's read is already queued while
    // this one finishes.
    WaitForSlot(slot);
    // This is a flag and not a count: one ReleaseBlock undoes any number of acquires of the block.
    // The bytes stay in the slot, so acquiring it again before a refill needs no new read.
    m_Slots[slot].locked = 1;
    *begin = m_Slots[slot].data;
    *end = *begin + m_Slots[slot].bytes;
}

void FileCacherRead::ReleaseBlock(int32_t blockIndex)
{
    for (Slot& slot : m_Slots)
    {
        if (slot.blockIndex == blockIndex && slot.locked != 0)
        {
            slot.locked = 0;
            return;
        }
    }
}

void FileCacherRead::ReadDirect(void* destination, uint64_t position, uint64_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    // Comparing first keeps the unsigned subtraction from wrapping. In a 10000-byte file, 2000
    // bytes at 9000 give 1000 available: those are read and the last 1000 are zeroed. A position
    // at or past the end gives only zeros and no request.
    uint64_t available = position < m_FileSize ? m_FileSize - position : 0;
    if (available < size)
    {
        ReportSerializeMessage("m_FileSize - position < size", kReportCorruptStream);
        // Only the bytes that exist are read; the rest is delivered as zeros, not left as it was.
        std::memset(out + available, 0, static_cast<size_t>(size - available));
        size = available;
    }
    if (size == 0)
    {
        return;
    }
    AsyncReadRequest& command = m_DirectCommand;
    command.path = m_Path;
    command.buffer = out;
    command.size = size;
    command.offset = position;
    command.command = kAsyncReadCommandRead;
    AsyncReadManager& reader = AsyncReadManager::Get();
    reader.Request(command);
    // The read fills the caller's memory directly, so it must be over before this method returns.
    reader.WaitForRequest(command);
    if (command.status.load() == kAsyncReadFailed)
    {
        std::memset(out, 0, static_cast<size_t>(size));
        ReportSerializeMessageF(kReportCorruptStream,
                                "The file '%s' could not be read at %" PRIu64 " (%" PRIu64
                                " bytes); the data is read as zeros",
                                m_Path.c_str(), position, size);
    }
}
