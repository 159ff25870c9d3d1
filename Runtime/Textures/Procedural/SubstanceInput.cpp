/*
 * Classifies engine input types by component count and by integer or float, and serializes one
 * graph input. Reading also normalizes the input: its transient flags are reset and its list of
 * altered textures is put back into set form.
 */
#include "Runtime/Textures/Procedural/SubstanceInput.h"

#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <algorithm>

int32_t GetSubstanceInputComponentCount(int32_t internalType)
{
    // The range check comes before the lookup, so -1 or 11 gives 0 rather than reading outside the
    // table; type 9 gives 3.
    static constexpr int32_t kComponents[11] = {1, 2, 3, 4, 1, 0, 0, 0, 2, 3, 4};
    return internalType >= 0 && internalType <= 10 ? kComponents[internalType] : 0;
}

bool IsSubstanceIntegerType(int32_t internalType)
{
    return internalType == 4 || (internalType >= 8 && internalType <= 10);
}

template <class TransferT>
void SubstanceInput::Transfer(TransferT& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(label, "label");
    transfer.Transfer(group, "group");
    transfer.Transfer(type, "type");
    transfer.Transfer(value, "value");
    transfer.Transfer(internalType, "internalType");
    transfer.Transfer(internalIndex, "internalIndex");
    transfer.Transfer(internalIdentifier, "internalIdentifier");
    transfer.Transfer(componentLabels, "componentLabels");
    transfer.Transfer(minimum, "minimum");
    transfer.Transfer(maximum, "maximum");
    transfer.Transfer(step, "step");
    transfer.Transfer(flags, "flags");
    transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
    transfer.Transfer(enumValues, "enumValues");
    // Only these two bits change and the rest keep their stored values: 0x14 loses 0x4 and gains
    // 0x8, becoming 0x18.
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        // A read input is always pushed to the engine on its next render.
        flags = (flags & ~(kHintAsChanged | kToPush)) | kToPush;
        // Sorting has to come first because std::unique drops only adjacent repeats: {7, 3, 7}
        // becomes {3, 7, 7}, then {3, 7}.
        std::sort(alteredTexturesUID.begin(), alteredTexturesUID.end());
        alteredTexturesUID.erase(std::unique(alteredTexturesUID.begin(), alteredTexturesUID.end()),
                                 alteredTexturesUID.end());
    }
}

template void SubstanceInput::Transfer(BinaryWriteTransfer&);
template void SubstanceInput::Transfer(BinaryReadTransfer&);
template void SubstanceInput::Transfer(RemapTransfer&);
template void SubstanceInput::Transfer(TypeTreeTransfer&);
template void SubstanceInput::Transfer(SwappedReadTransfer&);
template void SubstanceInput::Transfer(SafeReadTransfer&);
