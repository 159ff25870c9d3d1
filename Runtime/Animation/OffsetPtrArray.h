#pragma once

#include "Runtime/Animation/OffsetPtr.h"
#include "Runtime/Animation/kinovo/Allocator.h"
#include "Runtime/Serialize/BlobWriter.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

// The transfers of an array inside a relocatable blob: its 32-bit count, then its elements, stored
// as a "vector" holding an "Array" of "data". Elements are basic values or records with a
// templated Transfer member, a static GetTypeString() and kMinimumSerializedSize.
//
// A read gives the array fresh storage from the transfer's current allocator (what it held before
// stays in the allocator, which releases the blob as a whole), constructs every element with its
// defaults and then reads it; a zero count stores a null array. A stored count is checked against
// the bytes left before anything is allocated. Storage that cannot be had leaves the array empty,
// refuses it and stops the read. With a resource image pending, the stream holds (count, offset)
// and the elements are copied out of the image once the range is checked against it. A read
// answers false when it refused the array or the stream broke inside it; what it allocated stays
// installed (every element constructed).
// A blob record allocated at its own alignment (at least 4) and constructed with its defaults;
// null when the allocator has no room.
template <class T>
T* CreateBlobRecord(kinovo::memory::Allocator& allocator)
{
    static_assert(std::is_trivially_destructible_v<T>, "blob records are released without destructors");
    void* storage = allocator.Allocate(sizeof(T), alignof(T) > 4 ? alignof(T) : 4);
    return storage != nullptr ? new (storage) T() : nullptr;
}

namespace OffsetPtrArray
{
// Chars are aligned to 1, elements of 16 bytes and less to 4, larger ones to 8, and elements that
// ask for more (records of float4 and xform members) to their own alignment.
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

// Null for 0 or when the storage cannot be had; otherwise `count` elements constructed with their
// defaults.
template <class T>
T* AllocateElements(kinovo::memory::Allocator& allocator, uint32_t count)
{
    static_assert(std::is_trivially_destructible_v<T>, "blob elements are released without destructors");
    if (count == 0)
    {
        return nullptr;
    }
    T* elements = static_cast<T*>(allocator.Allocate(size_t(count) * sizeof(T), ElementAlignment<T>()));
    if (elements == nullptr)
    {
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        new (elements + i) T();
    }
    return elements;
}

// Fresh storage of `newCount` default elements; the old storage is not released. False, with the
// array left empty (count 0, null), when the storage cannot be had, so the count never passes the
// storage.
template <class T>
bool Resize(kinovo::memory::Allocator& allocator, uint32_t& count, OffsetPtr<T>& data, uint32_t newCount)
{
    T* elements = AllocateElements<T>(allocator, newCount);
    data.Set(elements);
    count = elements != nullptr ? newCount : 0;
    return elements != nullptr || newCount == 0;
}

template <class T>
bool Resize(kinovo::memory::Allocator& allocator, BlobArray<T>& array, uint32_t newCount)
{
    return Resize(allocator, array.size, array.data, newCount);
}

// Returns the array's storage (not that of arrays inside its elements) and nulls the pointer.
template <class T>
void Release(kinovo::memory::Allocator& allocator, OffsetPtr<T>& data)
{
    if (T* elements = data.Get())
    {
        allocator.Deallocate(elements);
    }
    data.Set(nullptr);
}

// Returns the array's storage and that of the arrays inside its first `count` elements, for element
// types that own arrays and release them through a ReleaseArrays(allocator) of their own.
template <class T>
void ReleaseWithElements(kinovo::memory::Allocator& allocator, OffsetPtr<T>& data, uint32_t count)
{
    if constexpr (requires(T & element) { element.ReleaseArrays(allocator); })
    {
        for (uint32_t i = 0; data.Get() != nullptr && i < count; ++i)
        {
            data.Get()[i].ReleaseArrays(allocator);
        }
    }
    Release(allocator, data);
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

// Elements whose stored form is their in-memory bytes, as 32-bit words or one basic value, so a
// resource image can hold them as they are. Records opt in with kStoredAsWords.
template <class T>
inline constexpr bool kIsImageElement = []
{
    if constexpr (kIsBasicSerializeType<T>)
    {
        return !std::is_same_v<T, bool>;
    }
    else if constexpr (requires { T::kStoredAsWords; })
    {
        return T::kStoredAsWords && sizeof(T) % 4 == 0;
    }
    else
    {
        return false;
    }
}();

template <class T>
void SwapImageElement(T& element)
{
    if constexpr (kIsBasicSerializeType<T>)
    {
        element = SwapSerializedBytes(element);
    }
    else
    {
        uint32_t words[sizeof(T) / 4];
        std::memcpy(words, &element, sizeof(T));
        for (uint32_t& word : words)
        {
            word = SwapSerializedBytes(word);
        }
        std::memcpy(static_cast<void*>(&element), words, sizeof(T));
    }
}

// While a resource image is pending an array is stored as (count, offset into the image): takes
// both words and clears the pending state. The address of the count elements of `elementSize`
// bytes in the image, or null after a report when the range does not lie inside it.
const uint8_t* TakeResourceImageRange(CachedReader& reader, bool swapped, size_t elementSize, uint32_t& count);

// Bytes between the cursor and the end of the object's range.
uint64_t BytesLeft(const CachedReader& reader);

// Fresh storage for a read; a refusal that stops the read when it cannot be had.
template <class T>
bool ResizeForRead(CachedReader& reader, kinovo::memory::Allocator& allocator, uint32_t& count, OffsetPtr<T>& data,
                   uint32_t stored, const char* name)
{
    if (Resize(allocator, count, data, stored))
    {
        return true;
    }
    ReportRefused(name, "its storage cannot be had");
    StopRead(reader);
    return false;
}

// The pending-resource-image form: (count, offset) in the stream, the elements in the image.
template <class TransferT, class T>
bool ReadFromResourceImage(TransferT& transfer, uint32_t& count, OffsetPtr<T>& data, const char* name)
{
    constexpr bool kSwapped = std::is_same_v<TransferT, SwappedReadTransfer>;
    CachedReader& reader = transfer.GetCachedReader();
    uint32_t stored = 0;
    const uint8_t* source = TakeResourceImageRange(reader, kSwapped, kIsImageElement<T> ? sizeof(T) : 0, stored);
    if constexpr (!kIsImageElement<T>)
    {
        ReportRefused(name, "its elements cannot be kept in a resource image");
        StopRead(reader);
        return false;
    }
    else
    {
        kinovo::memory::Allocator* allocator = transfer.GetAllocator();
        if (source == nullptr || allocator == nullptr)
        {
            ReportRefused(name,
                          source == nullptr ? "its range lies outside the resource image" : "no blob allocator is set");
            StopRead(reader);
            return false;
        }
        if (!ResizeForRead(reader, *allocator, count, data, stored, name))
        {
            return false;
        }
        T* elements = data.Get();
        if (stored != 0)
        {
            std::memcpy(static_cast<void*>(elements), source, size_t(stored) * sizeof(T));
        }
        if constexpr (kSwapped)
        {
            for (uint32_t i = 0; i < stored; ++i)
            {
                SwapImageElement(elements[i]);
            }
        }
        return true;
    }
}

// The stored element count of a stream array, checked against the bytes left (divided rather than
// multiplied so that a huge count cannot overflow), and the blob allocator it is read into; null,
// reported, when either is missing or the count does not fit.
template <class T, class TransferT>
kinovo::memory::Allocator* ReadStoredCount(TransferT& transfer, CachedReader& reader, const char* name,
                                           uint32_t& stored)
{
    constexpr bool kSwapped = std::is_same_v<TransferT, SwappedReadTransfer>;
    stored = 0;
    ReadCached(reader, stored);
    if constexpr (kSwapped)
    {
        stored = SwapSerializedBytes(stored);
    }
    if (reader.IsOutOfBounds())
    {
        ReportRefused(name, "the stream ends before its count");
        return nullptr;
    }
    kinovo::memory::Allocator* allocator = transfer.GetAllocator();
    if (allocator == nullptr)
    {
        ReportRefused(name, "no blob allocator is set");
        StopRead(reader);
        return nullptr;
    }
    if (stored > BytesLeft(reader) / MinimumSerializedSize<T>())
    {
        ReportRefused(name, "its count does not fit the bytes left");
        StopRead(reader);
        return nullptr;
    }
    return allocator;
}

template <class TransferT, class T>
bool TransferStreamRead(TransferT& transfer, uint32_t& count, OffsetPtr<T>& data, const char* name)
{
    constexpr bool kSwapped = std::is_same_v<TransferT, SwappedReadTransfer>;
    CachedReader& reader = transfer.GetCachedReader();
    if (reader.IsOutOfBounds())
    {
        return false;
    }
    if (reader.GetActiveResourceImage() != nullptr)
    {
        return ReadFromResourceImage(transfer, count, data, name);
    }
    uint32_t stored = 0;
    kinovo::memory::Allocator* allocator = ReadStoredCount<T>(transfer, reader, name, stored);
    if (allocator == nullptr)
    {
        return false;
    }
    constexpr bool kBulk = TransferPrimitive::kIsByteElement<T> || (!kSwapped && kIsImageElement<T> && sizeof(T) == 4);
    if constexpr (kBulk && std::is_trivially_default_constructible_v<T>)
    {
        // The bulk read fills every element (zeros past the object's end), so the storage is not
        // cleared first.
        T* fresh = stored != 0 ? static_cast<T*>(allocator->Allocate(size_t(stored) * sizeof(T), ElementAlignment<T>()))
                               : nullptr;
        data.Set(fresh);
        count = fresh != nullptr ? stored : 0;
        if (fresh == nullptr && stored != 0)
        {
            ReportRefused(name, "its storage cannot be had");
            StopRead(reader);
            return false;
        }
    }
    else if (!ResizeForRead(reader, *allocator, count, data, stored, name))
    {
        return false;
    }
    T* elements = data.Get();
    if constexpr (kBulk)
    {
        // Bytes and native 32-bit values in one bulk read.
        if (stored != 0)
        {
            transfer.ReadDirect(elements, size_t(stored) * sizeof(T));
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
// The elements of the entered "Array": a fixed-size simple layout is stepped by position, any
// other is looked up element by element, converting where a converter is registered.
template <class T>
void ReadCheckedElements(SafeReadTransfer& transfer, T* elements, uint32_t count)
{
    if (count == 0)
    {
        return;
    }
    ConversionFunction converter = nullptr;
    const char* typeName = SerializeTypeName<T>();
    constexpr bool kAnyType = !kIsBasicSerializeType<T>;
    int result = transfer.BeginField(CommonName::Data(), typeName, &converter, kAnyType);
    if (result == SafeReadTransfer::kNotFound)
    {
        return;
    }
    if (result == SafeReadTransfer::kFoundFixedSize)
    {
        const uint64_t first = transfer.GetCurrentPosition();
        for (uint32_t n = 0; n < count && !transfer.IsCorrupt(); ++n)
        {
            if (n != 0)
            {
                transfer.StepFixedElement(first, n);
            }
            transfer.TransferFieldBody(elements[n]);
        }
        transfer.EndField();
        return;
    }
    for (uint32_t n = 0;;)
    {
        if (result > 0)
        {
            transfer.TransferFieldBody(elements[n]);
        }
        else if (converter != nullptr)
        {
            converter(&elements[n], transfer);
        }
        transfer.EndField();
        if (++n == count || transfer.IsCorrupt())
        {
            break;
        }
        result = transfer.BeginField(CommonName::Data(), typeName, &converter, kAnyType);
        if (result == SafeReadTransfer::kNotFound)
        {
            break;
        }
    }
}

template <class T>
bool Transfer_SafeRead(SafeReadTransfer& transfer, uint32_t& count, OffsetPtr<T>& data, const char* name,
                       bool* inData = nullptr)
{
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
    kinovo::memory::Allocator* allocator = transfer.GetAllocator();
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
    if (!Resize(*allocator, count, data, stored))
    {
        ReportRefused(name, "its storage cannot be had");
        transfer.EndArrayField();
        transfer.EndField();
        transfer.ReportCorrupt("a blob array has no storage");
        return false;
    }
    ReadCheckedElements(transfer, data.Get(), stored);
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

// Record arrays: each element is an OffsetPtr to a record of its own, stored inline as that
// record under a "data" node of type "OffsetPtr". The write gives a null element a default record
// first; the reads give every element a default record before reading into it, so a read array
// never holds a null element (elements the stream or the stored tree leave out stay defaults). A
// count is checked against the bytes left, by the record's kMinimumSerializedSize, before storage
// is taken.
namespace RecordArray
{
template <class T>
void Transfer_TypeTree(TypeTreeTransfer& transfer, const char* name)
{
    transfer.BeginField(name, CommonName::Vector(), nullptr, 0);
    transfer.BeginArrayField(CommonName::Array(), CommonName::Array(), nullptr, 0);
    transfer.BeginField(CommonName::Data(), "OffsetPtr", nullptr, 0);
    T record{};
    transfer.Transfer(record, CommonName::Data());
    transfer.EndField();
    transfer.EndArrayField();
    transfer.EndField();
}

template <class T>
void Transfer_BinaryWrite(BinaryWriteTransfer& transfer, uint32_t count, OffsetPtr<OffsetPtr<T>>& data)
{
    OffsetPtr<T>* elements = data.Get();
    const uint32_t stored = elements != nullptr ? count : 0;
    WriteCached(transfer.GetCachedWriter(), stored);
    kinovo::memory::Allocator* allocator = transfer.GetAllocator();
    for (uint32_t i = 0; i < stored; ++i)
    {
        T* record = elements[i].Get();
        if (record == nullptr && allocator != nullptr)
        {
            record = CreateBlobRecord<T>(*allocator);
            elements[i].Set(record);
        }
        if (record != nullptr)
        {
            TransferPrimitive::WriteBody(transfer, *record);
        }
        else
        {
            T defaults{};
            TransferPrimitive::WriteBody(transfer, defaults);
        }
    }
}

// Fresh storage of `stored` elements, each a default record. False, with the array left empty,
// when any of it cannot be had.
template <class T>
bool AllocateRecords(kinovo::memory::Allocator& allocator, uint32_t& count, OffsetPtr<OffsetPtr<T>>& data,
                     uint32_t stored)
{
    if (!Resize(allocator, count, data, stored))
    {
        return false;
    }
    OffsetPtr<T>* elements = data.Get();
    for (uint32_t i = 0; i < stored; ++i)
    {
        T* record = CreateBlobRecord<T>(allocator);
        if (record == nullptr)
        {
            count = 0;
            data.Set(nullptr);
            return false;
        }
        elements[i].Set(record);
    }
    return true;
}

template <class TransferT, class T>
bool TransferStreamRead(TransferT& transfer, uint32_t& count, OffsetPtr<OffsetPtr<T>>& data, const char* name)
{
    CachedReader& reader = transfer.GetCachedReader();
    if (reader.IsOutOfBounds())
    {
        return false;
    }
    if (reader.GetActiveResourceImage() != nullptr)
    {
        return ReadFromResourceImage(transfer, count, data, name);
    }
    uint32_t stored = 0;
    kinovo::memory::Allocator* allocator = ReadStoredCount<T>(transfer, reader, name, stored);
    if (allocator == nullptr)
    {
        return false;
    }
    if (!AllocateRecords(*allocator, count, data, stored))
    {
        ReportRefused(name, "its storage cannot be had");
        StopRead(reader);
        return false;
    }
    OffsetPtr<T>* elements = data.Get();
    for (uint32_t i = 0; i < stored && !reader.IsOutOfBounds(); ++i)
    {
        TransferPrimitive::ReadBody(transfer, *elements[i].Get());
    }
    if (reader.IsOutOfBounds())
    {
        ReportRefused(name, "the stream ends inside it");
        return false;
    }
    return true;
}

template <class T>
bool Transfer_SafeRead(SafeReadTransfer& transfer, uint32_t& count, OffsetPtr<OffsetPtr<T>>& data, const char* name)
{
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
    kinovo::memory::Allocator* allocator = transfer.GetAllocator();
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
    if (!AllocateRecords(*allocator, count, data, stored))
    {
        ReportRefused(name, "its storage cannot be had");
        transfer.EndArrayField();
        transfer.EndField();
        transfer.ReportCorrupt("a blob array has no storage");
        return false;
    }
    OffsetPtr<T>* elements = data.Get();
    for (uint32_t n = 0; n < stored && !transfer.IsCorrupt(); ++n)
    {
        const int element = transfer.BeginField(CommonName::Data(), "OffsetPtr", &converter, false);
        if (element == SafeReadTransfer::kNotFound)
        {
            break;
        }
        if (element > 0)
        {
            transfer.Transfer(*elements[n].Get(), CommonName::Data());
        }
        transfer.EndField();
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
} // namespace RecordArray

template <class T>
bool Transfer(TypeTreeTransfer& transfer, BlobArray<OffsetPtr<T>>&, const char* name)
{
    RecordArray::Transfer_TypeTree<T>(transfer, name);
    return true;
}

template <class T>
bool Transfer(BinaryWriteTransfer& transfer, BlobArray<OffsetPtr<T>>& array, const char*)
{
    RecordArray::Transfer_BinaryWrite(transfer, array.size, array.data);
    return true;
}

template <class T>
bool Transfer(BinaryReadTransfer& transfer, BlobArray<OffsetPtr<T>>& array, const char* name)
{
    return RecordArray::TransferStreamRead(transfer, array.size, array.data, name);
}

template <class T>
bool Transfer(SwappedReadTransfer& transfer, BlobArray<OffsetPtr<T>>& array, const char* name)
{
    return RecordArray::TransferStreamRead(transfer, array.size, array.data, name);
}

template <class T>
bool Transfer(SafeReadTransfer& transfer, BlobArray<OffsetPtr<T>>& array, const char* name)
{
    return RecordArray::Transfer_SafeRead(transfer, array.size, array.data, name);
}

// Blob records hold no object references.
template <class T>
bool Transfer(RemapTransfer&, BlobArray<OffsetPtr<T>>&, const char*)
{
    return true;
}

// Two arrays of one count, each stored with its own copy of the count. Stored counts that differ
// are refused (reported, the read stopped) and leave the count and both arrays as they were; in the
// checked read a missing array of the pair gets default elements instead.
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
        // Read into locals and committed together, so a refusal changes none of the three.
        uint32_t firstCount = 0;
        uint32_t secondCount = 0;
        OffsetPtr<A> readFirst;
        OffsetPtr<B> readSecond;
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
        kinovo::memory::Allocator* allocator = transfer.GetAllocator();
        const auto discard = [&]
        {
            if (allocator != nullptr)
            {
                ReleaseWithElements(*allocator, readFirst, firstCount);
                ReleaseWithElements(*allocator, readSecond, secondCount);
            }
        };
        if (!read(firstCount, readFirst, firstName, firstStored) ||
            !read(secondCount, readSecond, secondName, secondStored))
        {
            discard();
            return false;
        }
        if (secondCount != firstCount)
        {
            // Only an array the data does not hold is filled; one stored empty beside a full one is
            // a mismatch like any other.
            if (!std::is_same_v<TransferT, SafeReadTransfer> || allocator == nullptr || (firstStored && secondStored))
            {
                ReportRefused(secondName, "its count differs from that of the array it shares it with");
                discard();
                StopRead(transfer);
                return false;
            }
            uint32_t filled = 0;
            const bool resized =
                !secondStored ? (Release(*allocator, readSecond), Resize(*allocator, filled, readSecond, firstCount))
                              : (Release(*allocator, readFirst), Resize(*allocator, filled, readFirst, secondCount));
            if (!resized)
            {
                ReportRefused(secondName, "its storage cannot be had");
                discard();
                StopRead(transfer);
                return false;
            }
            firstCount = filled;
        }
        count = firstCount;
        first = readFirst;
        second = readSecond;
        return true;
    }
}

// The blob-image write of an array of 32-bit values: the count, the pointer field, then (when not
// empty) a data block of count x 4 bytes at 4-byte alignment, every value in the target's byte
// order.
template <class T>
void Transfer_BlobWrite(BlobWriter& writer, uint32_t count, const OffsetPtr<T>& data)
{
    static_assert(sizeof(T) == 4 && kIsBasicSerializeType<T>, "the blob-image pass covers arrays of 32-bit values");
    const uint32_t stored = data.IsNull() ? 0 : count;
    writer.Transfer(stored);
    writer.TransferOffsetArray(data.Get(), stored);
}

template <class T>
void Transfer_BlobWrite(BlobWriter& writer, const BlobArray<T>& array)
{
    Transfer_BlobWrite(writer, array.size, array.data);
}
} // namespace OffsetPtrArray
