#pragma once

#include "Runtime/Serialize/TypeTreeTransfer.h"

#include <cstddef>
#include <cstdint>

// Describes one object through its transfer function.
using TypeTreeTransferFunction = void (*)(void* object, TypeTreeTransfer& transfer);

// Resets the tree and fills it by running the transfer function over the object. Byte offsets are
// taken against [object, object + objectSize) and, when a script range is given (a script
// component's instance; size 0 when it has none), against that range with bit 31 set.
void GenerateTypeTree(TypeTree& tree, uint32_t flags, void* object, size_t objectSize,
                      TypeTreeTransferFunction transferFunction, const void* scriptAddress = nullptr,
                      size_t scriptSize = 0, bool hasScriptRange = false);

// The tree of a value whose class has a templated Transfer member; its root is "Base" of the
// class name.
template <class T>
void GenerateTypeTree(T& object, const char* className, TypeTree& tree, uint32_t flags)
{
    tree.Reset();
    TypeTreeTransfer transfer(tree, flags, &object, sizeof(T));
    transfer.BeginField(CommonName::Base(), className, &object, 0);
    object.Transfer(transfer);
    transfer.EndField();
}
