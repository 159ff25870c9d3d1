#pragma once

#include <cstddef>
#include <cstdint>

class SafeReadTransfer;

// A 32-bit layer mask as stored: a "BitField" node of version 2 holding "m_Bits". Version 1 knew
// only 16 layers; a mask of that version with layer 5 set is widened over layers 16 to 31.
struct BitField
{
    static constexpr int32_t kBitsMetaFlags = 0x400001;

    uint32_t m_Bits = 0;

    static const char* GetTypeString() { return "BitField"; }

    static constexpr size_t kMinimumSerializedSize = 4;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", kBitsMetaFlags);
    }

    void Transfer(SafeReadTransfer& transfer) { Transfer_SafeRead(transfer); }

    void Transfer_SafeRead(SafeReadTransfer& transfer);
};
