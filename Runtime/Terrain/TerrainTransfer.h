#pragma once

// The field steps the terrain records share across the six transfer kinds. Arrays are read to
// exactly their stored count with no spare capacity, new elements start from their record's
// defaults, a stored count that cannot fit the object's remaining bytes is refused before anything
// grows, and arrays of plain numbers move as one block (reversed value by value in the other byte
// order).
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace Vorla
{
class GameObject;
}

// The texture references' stored type name, without the texture module behind it: in memory a
// reference is its instance id whatever it names.
struct TerrainTextureReference;
VORLA_PPTR_TYPE_STRING(TerrainTextureReference, "Texture2D")
using TerrainTexturePPtr = PPtr<TerrainTextureReference>;

namespace TerrainTransfer
{
template <class T>
inline constexpr bool kIsMathRecord = std::is_same_v<T, Vector2f> || std::is_same_v<T, Vector3f> ||
                                      std::is_same_v<T, Vector4f> || std::is_same_v<T, ColorRGBAf>;

// Arrays whose element data is one block of numbers.
template <class T>
inline constexpr bool
    kIsNumberBlock = (kIsBasicSerializeType<T> && !std::is_same_v<T, bool>) || std::is_same_v<T, Vector3f>;

template <class T>
constexpr int32_t ElementMetaFlags()
{
    return kIsMathRecord<T> ? kMathRecordMetaFlag : 0;
}

template <class T>
constexpr size_t StoredElementSize()
{
    if constexpr (std::is_same_v<T, Vector3f>)
    {
        return 12;
    }
    else
    {
        return MinimumSerializedSize<T>();
    }
}

template <class TransferT>
inline constexpr bool kIsStreamKind = std::is_same_v<TransferT, BinaryWriteTransfer> ||
                                      kIsStreamReadTransfer<TransferT> || std::is_same_v<TransferT, RemapTransfer>;

// A record's fields under a node of its own, for records whose fields are listed by the caller.
template <class TransferT, class Fn>
void Record(TransferT& transfer, const char* name, const char* typeName, const void* address, int32_t metaFlags,
            Fn&& fields)
{
    if constexpr (std::is_same_v<TransferT, TypeTreeTransfer>)
    {
        transfer.BeginField(name, typeName, address, metaFlags);
        fields();
        transfer.EndField();
    }
    else if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        if (transfer.BeginField(name, typeName, nullptr, true) != SafeReadTransfer::kNotFound)
        {
            fields();
            transfer.EndField();
        }
    }
    else
    {
        (void)name;
        (void)typeName;
        (void)address;
        (void)metaFlags;
        fields();
    }
}

template <class TransferT>
void Bounds(TransferT& transfer, AABB& box, const char* name)
{
    Record(transfer, name, "AABB", &box, 0,
           [&]
           {
               transfer.Transfer(box.m_Center, "m_Center", kMathRecordMetaFlag);
               transfer.Transfer(box.m_Extent, "m_Extent", kMathRecordMetaFlag);
           });
}

// A packed colour, version 2, one "rgba" word: red in its low byte.
template <class TransferT>
void PackedColor(TransferT& transfer, ColorRGBA32& color, const char* name)
{
    SerializedColorRGBA stored;
    stored.rgba = color.GetWord();
    transfer.Transfer(stored, name);
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        color = ColorRGBA32::FromWord(stored.rgba);
    }
}

template <class TransferT>
void Color(TransferT& transfer, ColorRGBAf& color, const char* name)
{
    transfer.Transfer(color, name, kMathRecordMetaFlag);
}

template <class Container>
MemLabelIdentifier LabelOf(const Container& container, MemLabelIdentifier fallback)
{
    if constexpr (requires { container.get_label(); })
    {
        return container.get_label();
    }
    else
    {
        return fallback;
    }
}

// Exactly `count` elements with capacity `count`: the first ones kept, new ones default-made (or
// left as they are when the caller overwrites every byte).
template <class Container>
void ResizeExactly(Container& container, size_t count, bool initializeNew = true)
{
    if (container.size() == count && container.capacity() == count)
    {
        return;
    }
    using Element = typename SerializeVectorTraits<Container>::Element;
    if constexpr (requires { container.get_label(); })
    {
        Container fresh(container.get_label());
        if (count != 0)
        {
            fresh.reserve(count);
            const size_t kept = std::min(count, container.size());
            if (kept != 0)
            {
                fresh.assign(container.data(), container.data() + kept);
            }
            if (initializeNew)
            {
                fresh.resize_initialized(count, Element());
            }
            else
            {
                fresh.resize_uninitialized(count);
            }
        }
        container = std::move(fresh);
    }
    else
    {
        Container fresh;
        fresh.reserve(count);
        const size_t kept = std::min(count, container.size());
        for (size_t i = 0; i < kept; ++i)
        {
            fresh.push_back(std::move(container[i]));
        }
        fresh.resize(count);
        container.swap(fresh);
    }
}

// A growable array that owns no memory yet takes the read's memory label before it grows.
template <class Container>
void TakeReadLabel(Container& container, MemLabelIdentifier label)
{
    if constexpr (requires { container.get_label(); })
    {
        if (container.capacity() == 0 && container.get_label() != label)
        {
            container = Container(label);
        }
    }
}

template <class T>
void SwapBlock(T* elements, size_t count)
{
    if constexpr (std::is_same_v<T, Vector3f>)
    {
        for (size_t i = 0; i < count; ++i)
        {
            elements[i].x = SwapSerializedBytes(elements[i].x);
            elements[i].y = SwapSerializedBytes(elements[i].y);
            elements[i].z = SwapSerializedBytes(elements[i].z);
        }
    }
    else if constexpr (sizeof(T) > 1)
    {
        for (size_t i = 0; i < count; ++i)
        {
            elements[i] = SwapSerializedBytes(elements[i]);
        }
    }
}

// Records that declare kStoredWordCount store exactly their first kStoredWordCount 32-bit words, in
// memory order: read a run of elements at a time, each word reversed in the other byte order.
template <class TransferT, class Element>
void ReadStoredWords(TransferT& transfer, Element* elements, size_t count, bool swapped)
{
    constexpr size_t kWords = Element::kStoredWordCount;
    constexpr size_t kRun = 256;
    static_assert(std::is_trivially_copyable_v<Element> && kWords * 4 <= sizeof(Element));
    uint32_t words[kRun * kWords];
    for (size_t first = 0; first < count; first += kRun)
    {
        const size_t run = std::min(kRun, count - first);
        transfer.ReadDirect(words, run * kWords * 4);
        if (swapped)
        {
            for (size_t w = 0; w < run * kWords; ++w)
            {
                words[w] = __builtin_bswap32(words[w]);
            }
        }
        for (size_t i = 0; i < run; ++i)
        {
            // The run-time members after the stored words start at zero.
            auto* bytes = reinterpret_cast<uint8_t*>(&elements[first + i]);
            std::memcpy(bytes, &words[i * kWords], kWords * 4);
            std::memset(bytes + kWords * 4, 0, sizeof(Element) - kWords * 4);
        }
    }
}

// An array field ("vector" holding one "Array"). `alignArray` pads after the element data and marks
// the "Array" node; a caller that marks the field itself aligns after the call.
template <class TransferT, class Container>
void Array(TransferT& transfer, Container& data, const char* name, int32_t metaFlags = 0, bool alignArray = false)
{
    using Element = typename SerializeVectorTraits<Container>::Element;
    if constexpr (std::is_same_v<TransferT, TypeTreeTransfer>)
    {
        transfer.BeginField(name, CommonName::Vector(), &data, metaFlags);
        transfer.BeginArrayField(CommonName::Array(), CommonName::Array(), nullptr, 0);
        Element element{};
        transfer.Transfer(element, CommonName::Data(), ElementMetaFlags<Element>());
        transfer.EndArrayField();
        if (alignArray)
        {
            transfer.Align();
        }
        transfer.EndField();
    }
    else if constexpr (std::is_same_v<TransferT, RemapTransfer>)
    {
        if constexpr (!kIsNumberBlock<Element>)
        {
            transfer.Transfer(data, name, metaFlags);
        }
    }
    else if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        transfer.Transfer(data, name, metaFlags);
        ResizeExactly(data, data.size());
    }
    else if constexpr (std::is_same_v<TransferT, BinaryWriteTransfer>)
    {
        CachedWriter& writer = transfer.GetCachedWriter();
        WriteCached(writer, static_cast<int32_t>(data.size()));
        if constexpr (kIsNumberBlock<Element>)
        {
            if (!data.empty())
            {
                WriteCachedBytesLarge(writer, data.data(), data.size() * sizeof(Element));
            }
        }
        else
        {
            for (Element& element : data)
            {
                element.Transfer(transfer);
            }
        }
        if (alignArray)
        {
            transfer.Align();
        }
    }
    else
    {
        static_assert(kIsStreamReadTransfer<TransferT>);
        constexpr bool kSwapped = std::is_same_v<TransferT, SwappedReadTransfer>;
        CachedReader& reader = transfer.GetCachedReader();
        const int32_t count = TransferPrimitive::ReadCount(reader, kSwapped);
        if (!TransferPrimitive::StoredCountFits(reader, count, StoredElementSize<Element>()))
        {
            return;
        }
        // Block and word reads fill every element whole (zeros past the object's end).
        constexpr bool kReadWhole = kIsNumberBlock<Element> || requires
        {
            Element::kStoredWordCount;
        };
        ResizeExactly(data, static_cast<size_t>(count), !kReadWhole);
        if constexpr (kIsNumberBlock<Element>)
        {
            if (count != 0)
            {
                transfer.ReadDirect(static_cast<void*>(data.data()), static_cast<size_t>(count) * sizeof(Element));
                if constexpr (kSwapped)
                {
                    SwapBlock(data.data(), data.size());
                }
            }
        }
        else if constexpr (requires { Element::kStoredWordCount; })
        {
            ReadStoredWords(transfer, data.data(), data.size(), kSwapped);
        }
        else
        {
            for (Element& element : data)
            {
                element.Transfer(transfer);
            }
        }
        if (alignArray)
        {
            transfer.Align();
        }
    }
}
} // namespace TerrainTransfer
