#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferAllocator.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class SafeReadTransfer;

// Reads a value stored under another type at the current field's position and converts it into
// the destination; false when nothing was stored.
using ConversionFunction = bool (*)(void* data, SafeReadTransfer& transfer);

// Reads an object whose stored layout may differ from the running program's: the stored type tree
// says where each field's bytes lie, the class's transfer function asks for its fields by name and
// type, and fields are found in any order, also under an old name, converted when their basic type
// changed and skipped when no longer asked for. Every position is checked against the object's
// byte range; reading outside it or a stored count that cannot fit reports the corruption once and
// ends the read (every later field is missing, so the object keeps its values).
class SafeReadTransfer : public TransferAllocatorSlot
{
public:
    // Results of BeginField.
    enum
    {
        kNotFound = 0,
        kFound = 1,
        kFoundFixedSize = 2, // fixed size, no alignment: array elements may be stepped by arithmetic
        kFoundOtherType = -1,
    };

    SafeReadTransfer();
    SafeReadTransfer(const SafeReadTransfer&) = delete;
    SafeReadTransfer& operator=(const SafeReadTransfer&) = delete;

    // Starts a read of the object at [dataPosition, dataPosition + byteSize) described by the
    // stored tree of `root`. A tree that cannot be walked is reported and refused (false): every
    // field then reads as missing. The caller then binds the cached reader to the same range.
    bool Init(TypeNodeCursor root, uint64_t dataPosition, uint64_t byteSize, uint32_t flags, MemLabelIdentifier label);

    uint32_t GetFlags() const { return m_Flags; }

    MemLabelIdentifier GetMemLabel() const { return m_MemLabel; }

    CachedReader& GetCachedReader() { return m_Cache; }

    bool ConvertEndianess() const { return (m_Flags & kSwapEndianess) != 0; }

    int BeginField(const char* name, const char* typeName, ConversionFunction* converter, bool anyType);
    // Must follow every BeginField that answered non-zero.
    void EndField();
    // False when the array is missing or its stored count cannot fit the object (nothing to end).
    // When the stored array has no "size" the count keeps the caller's value.
    bool BeginArrayField(const char* name, const char* typeName, uint32_t& count);
    void EndArrayField();
    // Random access: the next "data" entered in the current array is element `index`.
    void SeekArrayElement(uint32_t index);

    void DeclareVersion(int32_t version);
    bool FileVersionIsCurrent() const;
    bool FileVersionEquals(int32_t version) const;
    bool FileVersionAtMost(int32_t version) const;

    void SetCurrentTypeName(const char* typeName);

    bool DidReadLastField() const { return m_DidReadLastField; }

    // Positions come from the tree, so the stream is never aligned by hand.
    void Align() {}

    void TransferBlobSize(uint32_t& size, const char* name);
    // Reads the blob's bytes (never swapped); nothing when size or buffer is zero.
    void TransferBlobBytes(uint32_t size, void* buffer);

    // Advances the position over the node's stored data. Stops quietly once past the object's end.
    void NodeDataSize(TypeNodeCursor node, uint64_t& position);

    // The stored node and data position of the current field.
    TypeNodeCursor GetCurrentNode() const;
    uint64_t GetCurrentPosition() const;

    // Moves the current field to element n of a fixed-size array whose element 0 is at `first`.
    void StepFixedElement(uint64_t first, uint32_t n);

    bool IsCorrupt() const { return m_Corrupt; }

    // Reports the corruption once and ends the read: every later field reads as missing.
    void ReportCorrupt(const char* what);

    // Bounded reads of stored bytes; outside the object they report, end the read and give zeros.
    void ReadBytesAt(uint64_t position, void* destination, size_t size);

    // One basic value, byte-swapped when the stream's order is the other one.
    template <class T>
    void ReadValueAt(uint64_t position, T& value);

    template <class T>
    void ReadCurrentValue(T& value)
    {
        ReadValueAt(GetCurrentPosition(), value);
    }

    // Reads one field of any supported type: basic values (converted when stored as another basic
    // type), engine strings, vectors and structures with a templated Transfer member.
    template <class T>
    void Transfer(T& data, const char* name, int32_t metaFlags = 0);

    // The object itself: the root "Base" entered under the class name.
    template <class T>
    void TransferRoot(T& object, const char* className);

    template <class T>
    void TransferFieldBody(T& data);

private:
    struct Level
    {
        uint32_t node;
        const char* typeName;
        uint64_t position;
        int32_t expectedVersion;
        uint64_t resumePosition;
        int64_t resumeNode; // -1 when the search starts past the last child
    };

    struct ArrayState
    {
        int64_t elementIndex;
        uint64_t cachedPosition;
        int64_t cachedIndex;
        size_t levelDepth; // the array's entry in the level stack
    };

    bool Advance(uint32_t node, uint64_t& position, int depth);
    // A lower bound of the bytes the node's data takes (alignment left out).
    uint64_t MinimumDataSize(uint32_t node) const;
    ArrayState* CurrentArrayFor(size_t levelDepth);

    const TypeTreeNode& Node(uint32_t index) const { return m_Tree->GetNode(index); }

    template <class T>
    void TransferArrayElements(T* elements, uint32_t count);
    template <class T>
    void TransferContainerBody(T& container);

    uint32_t m_Flags = 0;
    MemLabelIdentifier m_MemLabel = kMemSerialization;
    CachedReader m_Cache;
    const TypeTree* m_Tree = nullptr;
    uint32_t m_Root = 0;
    uint64_t m_DataPosition = 0;
    uint64_t m_End = 0;
    uint64_t m_BlobPosition = 0;
    dynamic_array<Level> m_Levels;
    dynamic_array<ArrayState> m_Arrays;
    bool m_Valid = false;
    bool m_Corrupt = false;
    bool m_DidReadLastField = false;
};

template <class T>
inline T SwapSerializedBytes(T value)
{
    if constexpr (sizeof(T) == 1)
    {
        return value;
    }
    else
    {
        using U = std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
        static_assert(sizeof(U) == sizeof(T));
        U bits;
        std::memcpy(&bits, &value, sizeof(T));
        if constexpr (sizeof(T) == 2)
        {
            bits = __builtin_bswap16(bits);
        }
        else if constexpr (sizeof(T) == 4)
        {
            bits = __builtin_bswap32(bits);
        }
        else
        {
            bits = __builtin_bswap64(bits);
        }
        std::memcpy(&value, &bits, sizeof(T));
        return value;
    }
}

template <class T>
void SafeReadTransfer::ReadValueAt(uint64_t position, T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (std::is_same_v<T, bool>)
    {
        // A stored byte other than 0 or 1 is no valid bool; every non-zero byte reads as true.
        uint8_t byte = 0;
        ReadBytesAt(position, &byte, 1);
        value = byte != 0;
    }
    else
    {
        T read;
        ReadBytesAt(position, &read, sizeof(T));
        value = ConvertEndianess() ? SwapSerializedBytes(read) : read;
    }
}

template <class T>
void SafeReadTransfer::Transfer(T& data, const char* name, int32_t)
{
    ConversionFunction converter = nullptr;
    int result = BeginField(name, SerializeTypeName<T>(), &converter, false);
    if (result == kNotFound)
    {
        return;
    }
    if (result > 0)
    {
        TransferFieldBody(data);
    }
    else if (converter != nullptr)
    {
        converter(&data, *this);
    }
    EndField();
}

template <class T>
void SafeReadTransfer::TransferRoot(T& object, const char* className)
{
    if (BeginField(CommonName::Base(), className, nullptr, true) == kNotFound)
    {
        return;
    }
    object.Transfer(*this);
    EndField();
}

template <class T>
void SafeReadTransfer::TransferFieldBody(T& data)
{
    if constexpr (kIsBasicSerializeType<T>)
    {
        ReadCurrentValue(data);
    }
    else if constexpr (SerializeStringTraits<T>::kIsString || SerializeVectorTraits<T>::kIsVector)
    {
        TransferContainerBody(data);
    }
    else
    {
        data.Transfer(*this);
    }
}

template <class T>
void SafeReadTransfer::TransferContainerBody(T& container)
{
    uint32_t count = static_cast<uint32_t>(container.size());
    if (!BeginArrayField(CommonName::Array(), CommonName::Array(), count))
    {
        return;
    }
    // BeginArrayField has checked a stored count against the bytes left in the object.
    if constexpr (SerializeStringTraits<T>::kIsString)
    {
        container.resize(count);
    }
    else if constexpr (requires { container.resize_initialized(count); })
    {
        container.resize_initialized(count);
    }
    else
    {
        container.resize(count);
    }
    if (count != 0)
    {
        TransferArrayElements(container.data(), count);
    }
    EndArrayField();
}

template <class T>
void SafeReadTransfer::TransferArrayElements(T* elements, uint32_t count)
{
    ConversionFunction converter = nullptr;
    const char* typeName = SerializeTypeName<T>();
    constexpr bool kAnyType = !kIsBasicSerializeType<T>;
    int result = BeginField(CommonName::Data(), typeName, &converter, kAnyType);
    if (result == kNotFound)
    {
        return;
    }
    if (result == kFoundFixedSize)
    {
        uint64_t first = GetCurrentPosition();
        if constexpr (kIsBasicSerializeType<T> && sizeof(T) == 1 && !std::is_same_v<T, bool>)
        {
            if (Node(GetCurrentNode().GetIndex()).byteSize == 1)
            {
                ReadBytesAt(first, elements, count);
                EndField();
                return;
            }
        }
        for (uint32_t n = 0; n < count && !m_Corrupt; ++n)
        {
            if (n != 0)
            {
                StepFixedElement(first, n);
            }
            TransferFieldBody(elements[n]);
        }
        EndField();
        return;
    }
    for (uint32_t n = 0;;)
    {
        if (result > 0)
        {
            TransferFieldBody(elements[n]);
        }
        else if (converter != nullptr)
        {
            converter(&elements[n], *this);
        }
        EndField();
        if (++n == count || m_Corrupt)
        {
            break;
        }
        result = BeginField(CommonName::Data(), typeName, &converter, kAnyType);
        if (result == kNotFound)
        {
            break;
        }
    }
}
