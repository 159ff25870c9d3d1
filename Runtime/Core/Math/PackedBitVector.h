#pragma once

// Bit-packed arrays: values of a fixed bit width written one after another into a byte array,
// least significant bit first, so a value may span bytes. Three forms share the stored record
// "PackedBitVector": floats quantised over their range, unsigned integers, and unit quaternions in
// 32 bits. Meshes store their compressed geometry in them and animation clips their compressed
// rotation curves. Every decoder checks the record first (bit size at most 32, enough data bytes
// for the items) and refuses a record that fails, so stored bytes never steer a read past the data.

#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstdint>
#include <type_traits>

struct Quaternionf;

// "m_Data" and the padding after it. In the type tree the padding belongs to the "Array" node
// inside "m_Data" (the stream pads right after the bytes either way).
template <class TransferT>
void TransferPackedBitData(TransferT& transfer, dynamic_array<uint8_t>& data)
{
    if constexpr (requires { transfer.BeginArrayField("", "", nullptr, 0); })
    {
        transfer.BeginField("m_Data", "vector", &data, 0);
        transfer.BeginArrayField("Array", "Array", nullptr, 0);
        uint8_t element = 0;
        transfer.Transfer(element, "data");
        transfer.EndArrayField();
        transfer.Align();
        transfer.EndField();
    }
    else
    {
        transfer.Transfer(data, "m_Data");
        transfer.Align();
    }
}

class PackedFloatVector
{
public:
    static const char* GetTypeString() { return "PackedBitVector"; }

    // Replaces the array with `chunkCount` chunks of `itemsPerChunk` floats read from `values`,
    // chunk starts `chunkStride` bytes apart. With `adjustBitSize` the bit size grows by
    // ceil(log2(range)) (never below 0); it is capped at 32.
    void PackFloats(const float* values, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize,
                    bool adjustBitSize);
    // Writes `chunkCount` chunks of `itemsPerChunk` floats, chunk starts `chunkStride` bytes apart,
    // from stored item `startItem` on; -1 chunks means every whole chunk stored. False (nothing
    // written) when the record is inconsistent or holds too few items.
    bool UnpackFloats(float* destination, int itemsPerChunk, int chunkStride, int startItem, int chunkCount) const;

    // Bit size at most 32 and enough data bytes for every item.
    bool IsConsistent() const;

    bool IsEmpty() const { return m_NumItems == 0; }

    void Clear();

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        TransferPackedBitData(transfer, m_Data);
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }

    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    uint8_t m_BitSize = 0;
    dynamic_array<uint8_t> m_Data;
};

class PackedIntVector
{
public:
    static const char* GetTypeString() { return "PackedBitVector"; }

    // The bit size is the position of the largest value's highest set bit plus one (0 when all
    // values are 0).
    void PackInts(const uint32_t* values, uint32_t count);
    void PackInts(const uint16_t* values, uint32_t count);
    // Writes m_NumItems values; false (nothing written) when the record is inconsistent.
    bool UnpackInts(uint32_t* destination) const;
    bool UnpackInts(uint16_t* destination) const;

    bool IsConsistent() const;

    bool IsEmpty() const { return m_NumItems == 0; }

    void Clear();

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        TransferPackedBitData(transfer, m_Data);
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }

    uint32_t m_NumItems = 0;
    uint8_t m_BitSize = 0;
    dynamic_array<uint8_t> m_Data;
};

class PackedQuatVector
{
public:
    static const char* GetTypeString() { return "PackedBitVector"; }

    // 32 bits per quaternion: 3 bits naming the dropped (largest) component and its sign, then the
    // other three in 9, 10 and 10 bits (9 for the one after the dropped component).
    void PackQuats(const Quaternionf* quaternions, uint32_t count);
    // Writes m_NumItems quaternions; false (nothing written) when the data is too short.
    bool UnpackQuats(Quaternionf* destination) const;

    void PackQuaternions(const Quaternionf* quaternions, uint32_t count) { PackQuats(quaternions, count); }

    bool UnpackQuaternions(Quaternionf* destination) const { return UnpackQuats(destination); }

    bool IsConsistent() const;

    bool IsEmpty() const { return m_NumItems == 0; }

    void Clear();

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        TransferPackedBitData(transfer, m_Data);
        // The stored form pads after "m_Data" once more, which moves nothing.
        transfer.Align();
    }

    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data;
};

using PackedFloatArray = PackedFloatVector;
using PackedIntArray = PackedIntVector;
using PackedQuaternionArray = PackedQuatVector;
