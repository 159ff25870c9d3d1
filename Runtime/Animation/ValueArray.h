#pragma once

#include "Runtime/Animation/OffsetPtrArray.h"
#include "Runtime/Animation/float4.h"

#include <cstdint>

// The values a ValueArrayConstant lays out, one packed array per kind: bools (with triggers), ints,
// floats, positions, quaternions (x, y, z, w) and scales. Each array is a count and its storage;
// an empty kind has count 0 and a null offset.
struct ValueArray
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<bool> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<int32_t> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
    uint32_t m_PositionCount = 0;
    OffsetPtr<float4> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<float4> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<float4> m_ScaleValues;

    static constexpr size_t kMinimumSerializedSize = 24;

    static const char* GetTypeString() { return "ValueArray"; }

    // The six arrays alone, each a vector of its count; the bool bytes are padded to 4 after them.
    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        if constexpr (std::is_same_v<TransferT, TypeTreeTransfer>)
        {
            // The bool vector aligns after its elements and after the field.
            transfer.BeginField("m_BoolValues", CommonName::Vector(), nullptr, 0);
            transfer.BeginArrayField(CommonName::Array(), CommonName::Array(), nullptr, 0);
            bool element = false;
            transfer.Transfer(element, CommonName::Data());
            transfer.EndArrayField();
            transfer.Align();
            transfer.EndField();
        }
        else
        {
            OffsetPtrArray::Transfer(transfer, m_BoolCount, m_BoolValues, "m_BoolValues");
        }
        transfer.Align();
        OffsetPtrArray::Transfer(transfer, m_IntCount, m_IntValues, "m_IntValues");
        OffsetPtrArray::Transfer(transfer, m_FloatCount, m_FloatValues, "m_FloatValues");
        OffsetPtrArray::Transfer(transfer, m_PositionCount, m_PositionValues, "m_PositionValues");
        OffsetPtrArray::Transfer(transfer, m_QuaternionCount, m_QuaternionValues, "m_QuaternionValues");
        OffsetPtrArray::Transfer(transfer, m_ScaleCount, m_ScaleValues, "m_ScaleValues");
    }
};

// One flag per value of a ValueArray of the same constant (true = the value takes part). A mask made
// from a constant has no bool flags: the mask operations act on the other five kinds.
struct ValueArrayMask
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<bool> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<bool> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<bool> m_FloatValues;
    uint32_t m_PositionCount = 0;
    OffsetPtr<bool> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<bool> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<bool> m_ScaleValues;
};
