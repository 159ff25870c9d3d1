#pragma once

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"

#include <type_traits>

// The six object transfers of a manager, each running the class's templated Transfer, and their
// definitions under the stored class name.
#define VORLA_DECLARE_MANAGER_TRANSFERS VORLA_DECLARE_TRANSFER_OVERRIDES
#define VORLA_IMPLEMENT_MANAGER_TRANSFERS(Class, TypeName) VORLA_IMPLEMENT_TRANSFERS_UNDER(Class, TypeName)

// A sorted entry vector stored as a "map" of "pair" elements: the type tree names the field
// "map"; the checked read accepts any stored container type; the stream transfers see the vector.
template <class TransferFunction, class Entries>
void TransferMapField(TransferFunction& transfer, Entries& entries, const char* name)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
    {
        transfer.BeginField(name, "map", &entries, 0);
        transfer.TransferFieldBody(entries);
        transfer.EndField();
    }
    else if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.BeginField(name, "map", nullptr, true) == TransferFunction::kNotFound)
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
