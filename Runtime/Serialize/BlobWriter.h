#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <type_traits>

// Flattens plain structures linked by offset pointers into one position-independent byte block:
// every pointer field holds the byte distance from itself to its target (0 for null), and the
// targets follow at the end of the output in depth-first order, each at its own alignment.
//
// The callers' transfer code follows one protocol per value: BeginValue (which opens the value's
// data block when the previous pointer field asked for one), the value's bytes or fields, EndValue.
// The root: PushDataBlock(root size, root, 16), transfer the root's fields, PopDataBlock.
class BlobWriter
{
public:
    BlobWriter(dynamic_array<uint8_t>& output, int32_t transferFlags, int32_t targetLayout);
    BlobWriter(const BlobWriter&) = delete;
    BlobWriter& operator=(const BlobWriter&) = delete;

    // Target layouts -2, 19, 20 and 25 store offsets in 8 bytes, every other one in 4.
    static bool TargetUsesEightByteOffsets(int32_t targetLayout);

    // Layout -2 is the running program's own: every pointer field takes 16 bytes (8 otherwise).
    int32_t GetTransferFlags() const { return m_TransferFlags; }

    bool UsesTargetLayoutMinus2() const { return m_TargetLayout == -2; }

    bool UsesEightByteOffsets() const { return m_EightByteOffsets; }

    bool SwapsBytes() const { return m_Swap; }

    // Bytes that one pointer field takes in this layout.
    size_t OffsetPointerFieldSize() const { return (m_EightByteOffsets ? 8 : 4) + (UsesTargetLayoutMinus2() ? 8 : 0); }

    // Opens a zero-filled block for one value at the end of the output, rounded up to `alignment`.
    void PushDataBlock(size_t size, const void* source, size_t alignment);
    void PopDataBlock();

    // Writes the pointer field at the current position of the open block; with a target, the next
    // value transferred opens the target's block.
    void TransferOffsetPointer(bool hasTarget, size_t alignment);
    // Stores an offset value (4 or 8 bytes, swapped when asked) at an absolute output position.
    void WriteOffset(uint64_t position, int64_t value);

    // Opens a value: a new block for it when one is due, then the aligned write offset; answers
    // whether a block was pushed, which EndValue pops.
    bool BeginValue(size_t size, const void* source, size_t alignment);
    void EndValue(bool pushed);
    // Moves the open block's write offset up to the alignment.
    void AlignWriteOffset(size_t alignment);
    // Writes `size` bytes at the open block's write offset, reversed when swapping, and advances.
    void WriteBytes(const void* bytes, size_t size, bool reverse);

    // A plain arithmetic or enum value.
    template <class T>
    void Transfer(const T& value)
    {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "structures transfer their fields");
        bool pushed = BeginValue(sizeof(T), &value, alignof(T));
        WriteBytes(&value, sizeof(T), m_Swap);
        EndValue(pushed);
    }

    // A pointer field aligned to the offset width, followed by its target's plain elements.
    template <class T>
    void TransferOffsetArray(const T* elements, size_t count)
    {
        bool hasTarget = elements != nullptr && count != 0;
        bool pushed = BeginValue(OffsetPointerFieldSize(), nullptr, m_EightByteOffsets ? 8 : 4);
        AlignWriteOffset(m_EightByteOffsets ? 8 : 4);
        TransferOffsetPointer(hasTarget, alignof(T));
        EndValue(pushed);
        if (hasTarget)
        {
            bool body = BeginValue(sizeof(T) * count, elements, alignof(T));
            for (size_t i = 0; i < count; ++i)
            {
                Transfer(elements[i]);
            }
            EndValue(body);
        }
    }

    // Other transfer kinds see field names here; the blob writer ignores them.
    template <class T>
    void NoOp(const T&, const char*)
    {
    }

    size_t GetOpenBlockCount() const { return m_Blocks.size(); }

private:
    struct DataBlock
    {
        uint64_t base;
        uint64_t offset;
        const void* source;
        uint64_t size;
    };

    int32_t m_TransferFlags;
    dynamic_array<uint8_t>& m_Output;
    int32_t m_TargetLayout;
    bool m_NewBlock = true;
    bool m_EightByteOffsets;
    bool m_Swap;
    std::deque<DataBlock> m_Blocks;
};
