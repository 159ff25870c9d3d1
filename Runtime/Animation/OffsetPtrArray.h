#pragma once

#include "Runtime/Animation/OffsetPtr.h"
#include "Runtime/Serialize/TransferAllocator.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

// The transfers of an array inside a relocatable blob: its 32-bit count, then its elements, stored
// as a "vector" holding an "Array" of "data". Elements are basic values or records with a
// templated Transfer member, a static GetTypeString() and kMinimumSerializedSize.
//
// A read fills an empty array with storage from the transfer's current allocator, constructs
// every element with its defaults and then reads it; a zero count stores a null array. A stored
// count is checked against the bytes left before anything is allocated. A read answers false when
// it refused the array or the stream broke inside it; what it allocated stays installed (every
// element constructed), so the caller releases the blob as a whole.
namespace OffsetPtrArray
{
// Chars are aligned to 1, elements of 16 bytes and less to 4, larger ones to 8.
template <class T>
constexpr size_t ElementAlignment()
{
    if constexpr (sizeof(T) == 1)
    {
        return 1;
    }
    else
    {
        constexpr size_t rule = sizeof(T) <= 16 ? 4 : 8;
        return alignof(T) > rule ? alignof(T) : rule;
    }
}

// Null for 0; otherwise `count` elements constructed with their defaults.
template <class T>
T* AllocateElements(TransferAllocator& allocator, uint32_t count)
{
    static_assert(std::is_trivially_destructible_v<T>, "blob elements are released without destructors");
    if (count == 0)
    {
        return nullptr;
    }
    T* elements = static_cast<T*>(allocator.Allocate(size_t(count) * sizeof(T), ElementAlignment<T>()));
    for (uint32_t i = 0; i < count; ++i)
    {
        new (elements + i) T();
    }
    return elements;
}

// Returns the array's storage (not that of arrays inside its elements) and nulls the pointer.
template <class T>
void Release(TransferAllocator& allocator, OffsetPtr<T>& data)
{
    if (T* elements = data.Get())
    {
        allocator.Deallocate(elements);
    }
    data.Set(nullptr);
}

// Reports a refused array by its field name.
void ReportRefused(const char* name, const char* why);

// Ends a read after a refusal found above the array level: later fields read nothing.
inline void StopRead(CachedReader& reader)
{
    TransferPrimitive::StoredCountFits(reader, -1, 1);
}

template <class TransferT>
void StopRead(TransferT& transfer)
{
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        transfer.ReportCorrupt("a blob array was refused");
    }
    else if constexpr (kIsStreamReadTransfer<TransferT>)
    {
        StopRead(transfer.GetCachedReader());
    }
}

// Whether the read has stopped (refused or broken).
template <class TransferT>
bool ReadStopped(TransferT& transfer)
{
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        return transfer.IsCorrupt();
    }
    else if constexpr (kIsStreamReadTransfer<TransferT>)
    {
        return transfer.GetCachedReader().IsOutOfBounds();
    }
    else
    {
        return false;
    }
}

template <class T>
void Transfer_TypeTree(TypeTreeTransfer& transfer, const char* name, int32_t metaFlags = 0)
{
    transfer.BeginField(name, CommonName::Vector(), nullptr, metaFlags);
    transfer.BeginArrayField(CommonName::Array(), CommonName::Array(), nullptr, 0);
    T element{};
    transfer.Transfer(element, CommonName::Data());
    transfer.EndArrayField();
    transfer.EndField();
}

template <class T>
void Transfer_BinaryWrite(BinaryWriteTransfer& transfer, uint32_t count, const OffsetPtr<T>& data)
{
    CachedWriter& writer = transfer.GetCachedWriter();
    T* elements = data.Get();
    const uint32_t stored = elements != nullptr ? count : 0;
    WriteCached(writer, stored);
    if constexpr (TransferPrimitive::kIsByteElement<T>)
    {
        WriteCachedBytesLarge(writer, elements, stored);
    }
    else
    {
        for (uint32_t i = 0; i < stored; ++i)
        {
            TransferPrimitive::WriteBody(transfer, elements[i]);
        }
    }
}

template <class TransferT, class T>
bool TransferStreamRead(TransferT& transfer, uint32_t& count, OffsetPtr<T>& data, const char* name)
{
    assert(data.IsNull() && "a blob array is read only into an empty array");
    constexpr bool kSwapped = std::is_same_v<TransferT, SwappedReadTransfer>;
    CachedReader& reader = transfer.GetCachedReader();
    if (reader.IsOutOfBounds())
    {
        return false;
    }
    uint32_t stored = 0;
    ReadCached(reader, stored);
    if constexpr (kSwapped)
    {
        stored = SwapSerializedBytes(stored);
    }
    if (reader.IsOutOfBounds())
    {
        ReportRefused(name, "the stream ends before its count");
        return false;
    }
    TransferAllocator* allocator = transfer.GetAllocator();
    if (allocator == nullptr)
    {
        ReportRefused(name, "no blob allocator is set");
        StopRead(reader);
        return false;
    }
    const uint64_t position = reader.GetPosition();
    const uint64_t end = reader.GetRangeEnd();
    const uint64_t left = position <= end ? end - position : 0;
    // Divide rather than multiply so that a huge count cannot overflow.
    if (stored > left / MinimumSerializedSize<T>())
    {
        ReportRefused(name, "its count does not fit the bytes left");
        StopRead(reader);
        return false;
    }
    T* elements = AllocateElements<T>(*allocator, stored);
    data.Set(elements);
    count = stored;
    if constexpr (TransferPrimitive::kIsByteElement<T>)
    {
        if (stored != 0)
        {
            transfer.ReadDirect(elements, stored);
        }
    }
    else
    {
        for (uint32_t i = 0; i < stored && !reader.IsOutOfBounds(); ++i)
        {
            TransferPrimitive::ReadBody(transfer, elements[i]);
        }
    }
    if (reader.IsOutOfBounds())
    {
        ReportRefused(name, "the stream ends inside it");
        return false;
    }
    return true;
}

template <class T>
bool Transfer_BinaryRead(BinaryReadTransfer& transfer, uint32_t& count, OffsetPtr<T>& data, const char* name)
{
    return TransferStreamRead(transfer, count, data, name);
}

template <class T>
bool Transfer_SwappedRead(SwappedReadTransfer& transfer, uint32_t& count, OffsetPtr<T>& data, const char* name)
{
    return TransferStreamRead(transfer, count, data, name);
}

// A missing field, or one stored under another type, keeps the empty array.
// `inData`, when given, tells whether the array was read from the data (a stored empty array
// included).
template <class T>
bool Transfer_SafeRead(SafeReadTransfer& transfer, uint32_t& count, OffsetPtr<T>& data, const char* name,
                       bool* inData = nullptr)
{
    assert(data.IsNull() && "a blob array is read only into an empty array");
    if (inData != nullptr)
    {
        *inData = false;
    }
    if (transfer.IsCorrupt())
    {
        return false;
    }
    ConversionFunction converter = nullptr;
    const int found = transfer.BeginField(name, CommonName::Vector(), &converter, false);
    if (found == SafeReadTransfer::kNotFound)
    {
        return !transfer.IsCorrupt();
    }
    if (found < 0)
    {
        transfer.EndField();
        return true;
    }
    if (inData != nullptr)
    {
        *inData = true;
    }
    TransferAllocator* allocator = transfer.GetAllocator();
    if (allocator == nullptr)
    {
        ReportRefused(name, "no blob allocator is set");
        transfer.EndField();
        transfer.ReportCorrupt("a blob array has no allocator");
        return false;
    }
    uint32_t stored = 0;
    if (!transfer.BeginArrayField(CommonName::Array(), CommonName::Array(), stored))
    {
        transfer.EndField();
        return !transfer.IsCorrupt();
    }
    // BeginArrayField has checked the stored count against the bytes left in the object.
    T* elements = AllocateElements<T>(*allocator, stored);
    data.Set(elements);
    count = stored;
    for (uint32_t i = 0; i < stored && !transfer.IsCorrupt(); ++i)
    {
        transfer.Transfer(elements[i], CommonName::Data());
    }
    transfer.EndArrayField();
    transfer.EndField();
    if (transfer.IsCorrupt())
    {
        ReportRefused(name, "the stored data is corrupt");
        return false;
    }
    return true;
}

// One entry for every transfer kind, for records whose Transfer member is a template.
template <class T>
bool Transfer(TypeTreeTransfer& transfer, uint32_t&, OffsetPtr<T>&, const char* name)
{
    Transfer_TypeTree<T>(transfer, name);
    return true;
}

template <class T>
bool Transfer(BinaryWriteTransfer& transfer, uint32_t& count, OffsetPtr<T>& data, const char*)
{
    Transfer_BinaryWrite(transfer, count, data);
    return true;
}

template <class T>
bool Transfer(BinaryReadTransfer& transfer, uint32_t& count, OffsetPtr<T>& data, const char* name)
{
    return Transfer_BinaryRead(transfer, count, data, name);
}

template <class T>
bool Transfer(SwappedReadTransfer& transfer, uint32_t& count, OffsetPtr<T>& data, const char* name)
{
    return Transfer_SwappedRead(transfer, count, data, name);
}

template <class T>
bool Transfer(SafeReadTransfer& transfer, uint32_t& count, OffsetPtr<T>& data, const char* name)
{
    return Transfer_SafeRead(transfer, count, data, name);
}

// Blob arrays hold no object references.
template <class T>
bool Transfer(RemapTransfer&, uint32_t&, OffsetPtr<T>&, const char*)
{
    return true;
}

template <class TransferT, class T>
bool Transfer(TransferT& transfer, BlobArray<T>& array, const char* name)
{
    return Transfer(transfer, array.size, array.data, name);
}

// Two arrays of one count, each stored with its own copy of the count. Stored counts that differ
// stop the read; in the checked read a missing array of the pair gets default elements instead.
template <class TransferT, class A, class B>
bool TransferPair(TransferT& transfer, uint32_t& count, OffsetPtr<A>& first, const char* firstName,
                  OffsetPtr<B>& second, const char* secondName)
{
    if constexpr (!kIsReadingTransfer<TransferT>)
    {
        Transfer(transfer, count, first, firstName);
        Transfer(transfer, count, second, secondName);
        return true;
    }
    else
    {
        uint32_t firstCount = 0;
        uint32_t secondCount = 0;
        bool firstStored = true;
        bool secondStored = true;
        const auto read = [&transfer](uint32_t& n, auto& data, const char* name, bool& stored)
        {
            if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
            {
                return Transfer_SafeRead(transfer, n, data, name, &stored);
            }
            else
            {
                return Transfer(transfer, n, data, name);
            }
        };
        const bool firstRead = read(firstCount, first, firstName, firstStored);
        count = firstCount;
        if (!firstRead || !read(secondCount, second, secondName, secondStored))
        {
            return false;
        }
        if (secondCount == firstCount)
        {
            return true;
        }
        // Only an array the data does not hold is filled; one stored empty beside a full one is a
        // mismatch like any other.
        TransferAllocator* allocator = transfer.GetAllocator();
        if (std::is_same_v<TransferT, SafeReadTransfer> && allocator != nullptr && (!firstStored || !secondStored))
        {
            if (!secondStored)
            {
                second.Set(AllocateElements<B>(*allocator, firstCount));
            }
            else
            {
                first.Set(AllocateElements<A>(*allocator, secondCount));
                count = secondCount;
            }
            return true;
        }
        ReportRefused(secondName, "its count differs from that of the array it shares it with");
        StopRead(transfer);
        return false;
    }
}
} // namespace OffsetPtrArray
