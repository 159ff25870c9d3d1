#pragma once

#include "Runtime/Serialize/TransferPrimitives.h"

#include <type_traits>
#include <vector>

// A vector stored as a container node of the given type name, such as "map" or "set": the stream
// transfers write and read the counted body, the remap visits each element and the type tree and
// checked read describe one element.
template <class Element, const char* (*TypeName)()>
struct StoredContainer
{
    static const char* GetTypeString() { return TypeName(); }

    template <class T>
    void Transfer(T& transfer)
    {
        if constexpr (std::is_same_v<T, BinaryWriteTransfer>)
        {
            TransferPrimitive::WriteBody(transfer, entries);
        }
        else if constexpr (kIsStreamReadTransfer<T>)
        {
            TransferPrimitive::ReadBody(transfer, entries);
        }
        else if constexpr (std::is_same_v<T, RemapTransfer>)
        {
            TransferPrimitive::RemapBody(transfer, entries);
        }
        else
        {
            transfer.TransferFieldBody(entries);
        }
    }

    std::vector<Element> entries;
};

inline const char* StoredMapTypeName()
{
    return "map";
}

inline const char* StoredSetTypeName()
{
    return "set";
}
