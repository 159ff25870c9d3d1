#pragma once

#include "Runtime/Animation/OffsetPtrArray.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// A fixed-capacity array stored inline in a blob record: N elements, no count in memory. It is
// stored as a "staticvector" whose count is always written as N. A read takes at most N values
// whatever count the data states: the values of a longer array past N are skipped so the fields
// after it stay in step, and a shorter one leaves the remaining elements as they were.
template <class T, uint32_t N>
struct StaticArray
{
    static_assert(N > 0);
    static constexpr uint32_t kCapacity = N;

    T m_Data[N]{};

    static const char* GetTypeString() { return "staticvector"; }

    static constexpr uint32_t size() { return N; }

    T& operator[](size_t index) { return m_Data[index]; }

    const T& operator[](size_t index) const { return m_Data[index]; }

    T* data() { return m_Data; }

    const T* data() const { return m_Data; }

    T* begin() { return m_Data; }

    T* end() { return m_Data + N; }

    const T* begin() const { return m_Data; }

    const T* end() const { return m_Data + N; }

    void Fill(const T& value)
    {
        for (T& element : m_Data)
        {
            element = value;
        }
    }

    template <class TransferT>
    void Transfer(TransferT& transfer);

private:
    template <class TransferT>
    void StreamRead(TransferT& transfer);
};

template <class T, uint32_t N>
template <class TransferT>
void StaticArray<T, N>::Transfer(TransferT& transfer)
{
    if constexpr (std::is_same_v<TransferT, TypeTreeTransfer>)
    {
        transfer.BeginArrayField(CommonName::Array(), CommonName::Array(), nullptr, 0);
        T element{};
        transfer.Transfer(element, CommonName::Data());
        transfer.EndArrayField();
    }
    else if constexpr (std::is_same_v<TransferT, BinaryWriteTransfer>)
    {
        WriteCached(transfer.GetCachedWriter(), N);
        for (T& element : m_Data)
        {
            TransferPrimitive::WriteBody(transfer, element);
        }
    }
    else if constexpr (kIsStreamReadTransfer<TransferT>)
    {
        StreamRead(transfer);
    }
    else if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        uint32_t stored = 0;
        if (!transfer.BeginArrayField(CommonName::Array(), CommonName::Array(), stored))
        {
            return;
        }
        OffsetPtrArray::ReadCheckedElements(transfer, m_Data, stored < N ? stored : N);
        transfer.EndArrayField();
    }
    else if constexpr (std::is_same_v<TransferT, RemapTransfer>)
    {
        // Blob records hold no object references.
    }
}

template <class T, uint32_t N>
template <class TransferT>
void StaticArray<T, N>::StreamRead(TransferT& transfer)
{
    constexpr bool kSwapped = std::is_same_v<TransferT, SwappedReadTransfer>;
    CachedReader& reader = transfer.GetCachedReader();
    if (reader.IsOutOfBounds())
    {
        return;
    }
    if (reader.GetActiveResourceImage() != nullptr)
    {
        // The values lie in the resource image: copy what fits the capacity once the range is
        // checked against the image.
        uint32_t stored = 0;
        const uint8_t* source = OffsetPtrArray::TakeResourceImageRange(
            reader, kSwapped, OffsetPtrArray::kIsImageElement<T> ? sizeof(T) : 0, stored);
        if (source == nullptr)
        {
            OffsetPtrArray::ReportRefused(GetTypeString(), "its range lies outside the resource image");
            OffsetPtrArray::StopRead(reader);
            return;
        }
        const uint32_t kept = stored < N ? stored : N;
        for (uint32_t i = 0; i < kept; ++i)
        {
            std::memcpy(static_cast<void*>(&m_Data[i]), source + size_t(i) * sizeof(T), sizeof(T));
            if constexpr (kSwapped)
            {
                OffsetPtrArray::SwapImageElement(m_Data[i]);
            }
        }
        return;
    }
    uint32_t stored = 0;
    ReadCached(reader, stored);
    if constexpr (kSwapped)
    {
        stored = SwapSerializedBytes(stored);
    }
    if (reader.IsOutOfBounds() || stored > OffsetPtrArray::BytesLeft(reader) / MinimumSerializedSize<T>())
    {
        OffsetPtrArray::ReportRefused(GetTypeString(), "its count does not fit the bytes left");
        OffsetPtrArray::StopRead(reader);
        return;
    }
    const uint32_t kept = stored < N ? stored : N;
    for (uint32_t i = 0; i < kept; ++i)
    {
        TransferPrimitive::ReadBody(transfer, m_Data[i]);
    }
    if (stored <= N)
    {
        return;
    }
    if constexpr (kIsBasicSerializeType<T> && !std::is_same_v<T, bool>)
    {
        reader.Skip(int64_t(stored - N) * int64_t(sizeof(T)));
    }
    else
    {
        for (uint32_t i = N; i < stored && !reader.IsOutOfBounds(); ++i)
        {
            T skipped{};
            TransferPrimitive::ReadBody(transfer, skipped);
        }
    }
}
