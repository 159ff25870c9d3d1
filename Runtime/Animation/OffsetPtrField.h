#pragma once

#include "Runtime/Animation/OffsetPtrArray.h"

#include <type_traits>

namespace OffsetPtrField
{
// The record behind an OffsetPtr field, created with its defaults from the transfer's allocator
// when the field is null. Null when there is no allocator or it has no room.
template <class TransferT, class T>
T* Materialise(TransferT& transfer, OffsetPtr<T>& field)
{
    if (T* record = field.Get())
    {
        return record;
    }
    kinovo::memory::Allocator* allocator = transfer.GetAllocator();
    T* record = allocator != nullptr ? CreateBlobRecord<T>(*allocator) : nullptr;
    field.Set(record);
    return record;
}

// An OffsetPtr field is stored as its record's fields (the offset never is), under a node of type
// "OffsetPtr" whose one child "data" is the record. The binary write and the stream reads give a
// null field a default record first; the checked read does so only when the data hold the field.
// A read that cannot create the record refuses it and stops; a write without one writes the
// default record's fields.
template <class TransferT, class T>
void Transfer(TransferT& transfer, OffsetPtr<T>& field, const char* name)
{
    if constexpr (std::is_same_v<TransferT, TypeTreeTransfer>)
    {
        transfer.BeginField(name, "OffsetPtr", &field, 0);
        T record{};
        transfer.Transfer(record, CommonName::Data());
        transfer.EndField();
    }
    else if constexpr (std::is_same_v<TransferT, BinaryWriteTransfer>)
    {
        if (T* record = Materialise(transfer, field))
        {
            TransferPrimitive::WriteBody(transfer, *record);
        }
        else
        {
            T defaults{};
            TransferPrimitive::WriteBody(transfer, defaults);
        }
    }
    else if constexpr (kIsStreamReadTransfer<TransferT>)
    {
        if (transfer.GetCachedReader().IsOutOfBounds())
        {
            return;
        }
        T* record = Materialise(transfer, field);
        if (record == nullptr)
        {
            OffsetPtrArray::ReportRefused(name, "its record cannot be created");
            OffsetPtrArray::StopRead(transfer);
            return;
        }
        TransferPrimitive::ReadBody(transfer, *record);
    }
    else if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        if (transfer.IsCorrupt())
        {
            return;
        }
        ConversionFunction converter = nullptr;
        const int found = transfer.BeginField(name, "OffsetPtr", &converter, false);
        if (found == SafeReadTransfer::kNotFound)
        {
            return;
        }
        if (found < 0)
        {
            if (converter != nullptr)
            {
                converter(&field, transfer);
            }
            transfer.EndField();
            return;
        }
        T* record = Materialise(transfer, field);
        if (record == nullptr)
        {
            OffsetPtrArray::ReportRefused(name, "its record cannot be created");
            transfer.EndField();
            transfer.ReportCorrupt("a blob record cannot be created");
            return;
        }
        transfer.Transfer(*record, CommonName::Data());
        transfer.EndField();
    }
    else if constexpr (std::is_same_v<TransferT, RemapTransfer>)
    {
        // Blob records hold no object references.
    }
}
} // namespace OffsetPtrField
