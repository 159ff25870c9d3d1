#pragma once

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferAllocator.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstddef>
#include <cstdint>

// The transfer kind that describes fields: each class's transfer function visits its fields in
// order and this builds one node per field, with byte sizes, alignment flags, indices and, for
// fields inside the described object, their byte offsets.
class TypeTreeTransfer : public TransferAllocatorSlot
{
public:
    TypeTreeTransfer(TypeTree& tree, uint32_t flags, const void* objectAddress, size_t objectSize);
    TypeTreeTransfer(const TypeTreeTransfer&) = delete;
    TypeTreeTransfer& operator=(const TypeTreeTransfer&) = delete;

    uint32_t GetFlags() const { return m_Flags; }

    // A second address range (a script instance) whose fields get offsets with bit 31 set.
    void SetScriptRange(const void* address, size_t size);

    void BeginField(const char* name, const char* typeName, const void* fieldAddress, int32_t metaFlags);
    void EndField();
    // Enters an array node and describes its "size"; the caller then describes one "data" element.
    void BeginArrayField(const char* name, const char* typeName, const void* sizeAddress, int32_t metaFlags);
    void EndArrayField();

    void DeclareVersion(int32_t version);
    // Marks the last described child to align the stream after it.
    void Align();
    void TransferBlobSize(const char* name, int32_t metaFlags);

    void TransferBlobBytes() {}

    // The node being described; the end cursor when none.
    TypeNodeCursor GetCurrent() const;
    void SetCurrentByteSize(int32_t byteSize);

    // Describes one field of any supported type: basic values, engine strings, vectors and
    // structures with a templated Transfer member.
    template <class T>
    void Transfer(T& data, const char* name, int32_t metaFlags = 0);

    // The body of a field once it is entered.
    template <class T>
    void TransferFieldBody(T& data);

private:
    struct Open
    {
        uint32_t node;
        int64_t lastChild; // -1 until a child has ended
    };

    TypeTreeNode& CurrentNode() { return m_Tree.GetNode(m_Open.back().node); }

    TypeTree& m_Tree;
    uint32_t m_Flags;
    uintptr_t m_ObjectAddress;
    size_t m_ObjectSize;
    uintptr_t m_ScriptAddress = 0;
    size_t m_ScriptSize = 0;
    bool m_HasScriptRange = false;
    int32_t m_IndexCounter = 0;
    dynamic_array<Open> m_Open;
};

template <class T>
void TypeTreeTransfer::Transfer(T& data, const char* name, int32_t metaFlags)
{
    BeginField(name, SerializeTypeName<T>(), &data, metaFlags);
    TransferFieldBody(data);
    EndField();
}

template <class T>
void TypeTreeTransfer::TransferFieldBody(T& data)
{
    if constexpr (kIsBasicSerializeType<T>)
    {
        SetCurrentByteSize(static_cast<int32_t>(sizeof(T)));
    }
    else if constexpr (SerializeStringTraits<T>::kIsString)
    {
        BeginArrayField(CommonName::Array(), CommonName::Array(), nullptr, 1);
        char element = 0;
        Transfer(element, CommonName::Data());
        EndArrayField();
        Align();
    }
    else if constexpr (SerializeVectorTraits<T>::kIsVector)
    {
        BeginArrayField(CommonName::Array(), CommonName::Array(), nullptr, 0);
        typename SerializeVectorTraits<T>::Element element{};
        Transfer(element, CommonName::Data());
        EndArrayField();
    }
    else
    {
        data.Transfer(*this);
    }
}
