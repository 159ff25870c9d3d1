/*
 * Builds a type tree by handing a TypeTreeTransfer to the object's transfer function; the script
 * range is set before that call because offsets are worked out during it.
 */
#include "Runtime/Serialize/GenerateTypeTree.h"

void GenerateTypeTree(TypeTree& tree, uint32_t flags, void* object, size_t objectSize,
                      TypeTreeTransferFunction transferFunction, const void* scriptAddress, size_t scriptSize,
                      bool hasScriptRange)
{
    tree.Reset();
    TypeTreeTransfer transfer(tree, flags, object, objectSize);
    if (hasScriptRange)
    {
        transfer.SetScriptRange(scriptAddress, scriptSize);
    }
    transferFunction(object, transfer);
}
