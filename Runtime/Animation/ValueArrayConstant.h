#pragma once

#include "Runtime/Animation/OffsetPtrArray.h"

#include <cstdint>

// Value type codes of ValueConstant::m_Type.
enum ValueConstantType : uint32_t
{
    kValueTypeFloat = 1,
    kValueTypeInt = 3,
    kValueTypeBool = 4,
    kValueTypePosition = 6,
    kValueTypeQuaternion = 7,
    kValueTypeScale = 8,
    kValueTypeTrigger = 9,
    kValueTypeNew = 10, // an entry not yet given its type
};

// One bound value: m_ID identifies it (the target's path hash for transform values, otherwise
// the property identifier), m_TypeID is an entry of the value-type name table (a position,
// rotation or scale is marked on its first component), m_Type its type code and m_Index its
// position in the value array.
struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Type = kValueTypeNew;
    uint32_t m_Index = 0;

    static constexpr bool kStoredAsWords = true;
    static constexpr size_t kMinimumSerializedSize = 16;

    static const char* GetTypeString() { return "ValueConstant"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_TypeID, "m_TypeID");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Index, "m_Index");
    }
};

static_assert(sizeof(ValueConstant) == 16);

// The layout of a value array: one entry per value.
struct ValueArrayConstant
{
    BlobArray<ValueConstant> m_ValueArray;

    static const char* GetTypeString() { return "ValueArrayConstant"; }

    uint32_t GetCount() const { return m_ValueArray.size; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        OffsetPtrArray::Transfer(transfer, m_ValueArray, "m_ValueArray");
    }
};
