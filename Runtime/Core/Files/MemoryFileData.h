#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/ThreadSharedObject.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <cstdint>

// The bytes of one memory file, shared by the file system's node and every open file on it.
// Reference counted (the creator holds the first reference) and locked by its own mutex, so a
// file can be read on one thread while another writes it.
class MemoryFileData : public ThreadSharedObject
{
public:
    explicit MemoryFileData(MemLabelIdentifier label)
        : m_Label(label)
    {
    }

    // Drops one reference; the last one destroys and frees the object under its label.
    void Release() const { ThreadSharedObject::Release(this, m_Label); }

    MemLabelIdentifier GetLabel() const { return m_Label; }

    // Locks the contents and hands out one contiguous view of them (null for an empty file);
    // the lock stays held until Unlock.
    virtual bool Lock(void** view) = 0;
    virtual void Unlock(void* view) = 0;
    virtual uint64_t Read(uint64_t position, uint64_t count, void* destination) = 0;
    virtual uint64_t Write(uint64_t position, uint64_t count, const void* source) = 0;
    // False (nothing changed) when the size cannot be held.
    virtual bool SetSize(uint64_t size) = 0;
    virtual uint64_t GetSize() = 0;

private:
    MemLabelIdentifier m_Label;
};

// A growable file kept as a list of fixed-size blocks; a null slot is a block never written and
// reads as zeros.
class MultiBlocksMemoryFileData final : public MemoryFileData
{
public:
    static constexpr uint64_t kDefaultBlockSize = 4096;

    MultiBlocksMemoryFileData(MemLabelIdentifier label, uint64_t blockSize = kDefaultBlockSize);
    ~MultiBlocksMemoryFileData() override;

    bool Lock(void** view) override;
    void Unlock(void* view) override;
    uint64_t Read(uint64_t position, uint64_t count, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t count, const void* source) override;
    bool SetSize(uint64_t size) override;
    uint64_t GetSize() override;

    size_t SlotCount();
    bool HasBlock(size_t slot);

private:
    void ResizeSlots(uint32_t count);

    uint64_t m_BlockSize;
    dynamic_array<uint8_t*> m_Blocks;
    uint64_t m_Size = 0;
    Mutex m_Mutex;
};

// One contiguous block: owned, or the caller's memory presented as external storage (which never
// grows; it is copied into an owned block only when the size must pass its capacity).
class SingleBlockMemoryFileData final : public MemoryFileData
{
public:
    // With memory and a length: the file is that memory (owned from now on when `takeOwnership`,
    // which needs memory from the memory manager under `label`). Without memory: an empty file
    // with `length` bytes reserved.
    SingleBlockMemoryFileData(MemLabelIdentifier label, void* memory, uint64_t length, bool takeOwnership);

    bool Lock(void** view) override;
    void Unlock(void* view) override;
    uint64_t Read(uint64_t position, uint64_t count, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t count, const void* source) override;
    bool SetSize(uint64_t size) override;
    uint64_t GetSize() override;

private:
    dynamic_array<uint8_t> m_Bytes;
    Mutex m_Mutex;
};
