#pragma once

#include "Runtime/Serialize/TransferPrimitives.h"

#include <type_traits>

// A vector stored under a container type name of its own ("map", "set"): the type tree names the
// field so, the checked read accepts whatever container the file stored there, and the stream
// transfers see the vector.
template <class TransferFunction, class Entries>
void TransferContainerAs(TransferFunction& transfer, Entries& entries, const char* name, const char* typeName)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
    {
        transfer.BeginField(name, typeName, &entries, 0);
        transfer.TransferFieldBody(entries);
        transfer.EndField();
    }
    else if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.BeginField(name, typeName, nullptr, true) == TransferFunction::kNotFound)
        {
            return;
        }
        transfer.TransferFieldBody(entries);
        transfer.EndField();
    }
    else
    {
        transfer.Transfer(entries, name);
    }
}
