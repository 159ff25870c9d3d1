#pragma once

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/RemapTransfer.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The field steps of the stream transfers (binary write, binary read, swapped read) and of the
// reference remap. A class lists its fields once in a templated Transfer member that calls
// `transfer.Transfer(field, name, metaFlags)`; the same list then serves all six kinds.

template <class TransferT>
inline constexpr bool kIsStreamReadTransfer =
    std::is_same_v<TransferT, BinaryReadTransfer> || std::is_same_v<TransferT, SwappedReadTransfer>;

// Every kind that stores into the object's fields.
template <class TransferT>
inline constexpr bool kIsReadingTransfer =
    kIsStreamReadTransfer<TransferT> || std::is_same_v<TransferT, SafeReadTransfer>;

// The fewest bytes one stored element can take; bounds a stored count before anything is
// allocated for it. Structures may declare kMinimumSerializedSize.
template <class T>
constexpr size_t MinimumSerializedSize()
{
    if constexpr (kIsBasicSerializeType<T>)
    {
        return sizeof(T);
    }
    else if constexpr (SerializeStringTraits<T>::kIsString || SerializeVectorTraits<T>::kIsVector)
    {
        return 4;
    }
    else if constexpr (requires { T::kMinimumSerializedSize; })
    {
        return T::kMinimumSerializedSize;
    }
    else
    {
        return 1;
    }
}

// Added by fixed records of floats (vectors, quaternions, colours, rectangles) to their own node.
constexpr int32_t kMathRecordMetaFlag = 0x200000;

namespace TransferPrimitive
{
// Elements whose stored form is their one byte, so an array of them is stored as its bytes.
template <class T>
inline constexpr bool kIsByteElement =
    std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t> || std::is_same_v<T, char>;

// True when `count` elements of at least `minimumSize` bytes fit between the cursor and the end
// of the object's bytes. Otherwise the corruption is reported and the reader stops (later reads
// give zeros); a negative count never fits.
bool StoredCountFits(CachedReader& reader, int32_t count, size_t minimumSize);

// With a resource image pending, an array is stored as (count, offset into the image): both words
// are taken, the range is checked against the image and the pending state is cleared. True when
// the array was such a placeholder; the container stays as it was.
bool TakeResourceImagePlaceholder(CachedReader& reader, bool swapped, size_t elementSize);

inline int32_t ReadCount(CachedReader& reader, bool swapped)
{
    int32_t count = 0;
    ReadCached(reader, count);
    return swapped ? SwapSerializedBytes(count) : count;
}

template <class T>
void WriteBody(BinaryWriteTransfer& transfer, T& data)
{
    CachedWriter& writer = transfer.GetCachedWriter();
    if constexpr (std::is_same_v<T, bool>)
    {
        WriteCached8(writer, data ? 1 : 0);
    }
    else if constexpr (kIsBasicSerializeType<T>)
    {
        WriteCached(writer, data);
    }
    else if constexpr (SerializeStringTraits<T>::kIsString)
    {
        transfer.TransferString(data);
        transfer.Align();
    }
    else if constexpr (SerializeVectorTraits<T>::kIsVector)
    {
        WriteCached(writer, static_cast<int32_t>(data.size()));
        using Element = typename SerializeVectorTraits<T>::Element;
        if constexpr (kIsByteElement<Element>)
        {
            WriteCachedBytesLarge(writer, data.data(), data.size());
            return;
        }
        for (auto& element : data)
        {
            WriteBody(transfer, element);
        }
    }
    else
    {
        data.Transfer(transfer);
    }
}

// Records that declare kStoredAsItsWords store exactly their in-memory bytes, every member a 32-bit
// value in declaration order without padding.
template <class T>
inline constexpr bool kIsStoredAsItsWords = []
{
    if constexpr (requires { T::kStoredAsItsWords; })
    {
        return T::kStoredAsItsWords && std::is_trivially_copyable_v<T> && sizeof(T) % 4 == 0 &&
               sizeof(T) == MinimumSerializedSize<T>();
    }
    else
    {
        return false;
    }
}();

template <class Container>
void ResizeForRead(Container& container, size_t count)
{
    if constexpr (requires { container.resize_initialized(count); })
    {
        container.resize_initialized(count);
    }
    else
    {
        container.resize(count);
    }
}

template <class TransferT, class T>
void ReadBody(TransferT& transfer, T& data)
{
    constexpr bool kSwapped = std::is_same_v<TransferT, SwappedReadTransfer>;
    CachedReader& reader = transfer.GetCachedReader();
    if constexpr (std::is_same_v<T, bool>)
    {
        uint8_t byte = 0;
        ReadCached8(reader, byte);
        data = byte != 0;
    }
    else if constexpr (kIsBasicSerializeType<T>)
    {
        ReadCached(reader, data);
        if constexpr (kSwapped)
        {
            data = SwapSerializedBytes(data);
        }
    }
    else if constexpr (SerializeStringTraits<T>::kIsString)
    {
        transfer.TransferString(data);
        transfer.Align();
    }
    else if constexpr (SerializeVectorTraits<T>::kIsVector)
    {
        using Element = typename SerializeVectorTraits<T>::Element;
        if (TakeResourceImagePlaceholder(reader, kSwapped, sizeof(Element)))
        {
            return;
        }
        int32_t count = ReadCount(reader, kSwapped);
        if (!StoredCountFits(reader, count, MinimumSerializedSize<Element>()))
        {
            return;
        }
        if constexpr (kIsByteElement<Element>)
        {
            // Byte arrays (index buffers, packed bit streams) are read in one step; the read fills
            // every byte (zeros past the object's end), so the array need not be cleared first.
            if constexpr (requires { data.resize_uninitialized(size_t(count)); })
            {
                data.resize_uninitialized(static_cast<size_t>(count));
            }
            else
            {
                data.resize(static_cast<size_t>(count));
            }
            if (count != 0)
            {
                transfer.ReadDirect(data.data(), static_cast<size_t>(count));
            }
            return;
        }
        if constexpr (!kSwapped && kIsStoredAsItsWords<Element>)
        {
            // Records whose stored form is their own bytes (keyframes) in one bulk read, as byte
            // arrays are: the read fills every byte, zeros past the object's end.
            if constexpr (requires { data.resize_uninitialized(size_t(count)); })
            {
                data.resize_uninitialized(static_cast<size_t>(count));
            }
            else
            {
                data.resize(static_cast<size_t>(count));
            }
            if (count != 0)
            {
                transfer.ReadDirect(static_cast<void*>(data.data()), static_cast<size_t>(count) * sizeof(Element));
            }
            return;
        }
        ResizeForRead(data, static_cast<size_t>(count));
        for (auto& element : data)
        {
            ReadBody(transfer, element);
        }
    }
    else
    {
        data.Transfer(transfer);
    }
}

template <class T>
void RemapBody(RemapTransfer& transfer, T& data)
{
    if constexpr (kIsBasicSerializeType<T> || SerializeStringTraits<T>::kIsString)
    {
        // No references inside.
    }
    else if constexpr (SerializeVectorTraits<T>::kIsVector)
    {
        using Element = typename SerializeVectorTraits<T>::Element;
        if constexpr (!kIsBasicSerializeType<Element> && !SerializeStringTraits<Element>::kIsString)
        {
            for (auto& element : data)
            {
                RemapBody(transfer, element);
            }
        }
    }
    else
    {
        data.Transfer(transfer);
    }
}
} // namespace TransferPrimitive

template <class T>
void BinaryWriteTransfer::Transfer(T& data, const char*, int32_t)
{
    TransferPrimitive::WriteBody(*this, data);
}

template <class StringT>
void BinaryWriteTransfer::TransferString(StringT& string)
{
    WriteCached(m_Cache, static_cast<int32_t>(string.size()));
    for (char c : string)
    {
        WriteCached8(m_Cache, static_cast<uint8_t>(c));
    }
}

template <class T>
void BinaryReadTransfer::Transfer(T& data, const char*, int32_t)
{
    TransferPrimitive::ReadBody(*this, data);
}

template <class StringT>
void BinaryReadTransfer::TransferString(StringT& string)
{
    if (TransferPrimitive::TakeResourceImagePlaceholder(m_Cache, false, 1))
    {
        return;
    }
    int32_t length = TransferPrimitive::ReadCount(m_Cache, false);
    if (!TransferPrimitive::StoredCountFits(m_Cache, length, 1))
    {
        return;
    }
    string.resize(static_cast<size_t>(length));
    if (length != 0)
    {
        ReadDirect(string.data(), static_cast<size_t>(length));
    }
}

template <class T>
void SwappedReadTransfer::Transfer(T& data, const char*, int32_t)
{
    TransferPrimitive::ReadBody(*this, data);
}

template <class StringT>
void SwappedReadTransfer::TransferString(StringT& string)
{
    if (TransferPrimitive::TakeResourceImagePlaceholder(m_Cache, true, 1))
    {
        return;
    }
    int32_t length = TransferPrimitive::ReadCount(m_Cache, true);
    if (!TransferPrimitive::StoredCountFits(m_Cache, length, 1))
    {
        return;
    }
    string.resize(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i)
    {
        uint8_t c = 0;
        ReadCached8(m_Cache, c);
        string[static_cast<size_t>(i)] = static_cast<char>(c);
    }
}

template <class T>
void RemapTransfer::Transfer(T& data, const char*, int32_t metaFlags)
{
    if constexpr (!kIsBasicSerializeType<T> && !SerializeStringTraits<T>::kIsString)
    {
        EnterMetaFlags(metaFlags);
        TransferPrimitive::RemapBody(*this, data);
        LeaveMetaFlags();
    }
}
