#pragma once

#include "Runtime/Animation/OffsetPtrArray.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Modules/AnimationBinding.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <cstring>
#include <type_traits>

// The bindings of a clip's curves: one GenericBinding per animated value group, in the order of
// the muscle clip's curves, and the objects its object-reference curves index.

template <class TransferT>
void GenericBinding::Transfer(TransferT& transfer)
{
    transfer.Transfer(path, "path");
    transfer.Transfer(attribute, "attribute");
    PPtr<Object> reference(script);
    transfer.Transfer(reference, "script");
    script = reference.GetInstanceID();
    transfer.Transfer(classID, "classID");
    transfer.Transfer(customType, "customType");
    transfer.Transfer(isPPtrCurve, "isPPtrCurve");
}

struct AnimationClipBindingConstant
{
    dynamic_array<GenericBinding> genericBindings;
    dynamic_array<PPtr<Object>> pptrCurveMapping;

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        bool bindingsRead = false;
        if constexpr (kIsStreamReadTransfer<TransferT>)
        {
            bindingsRead = ReadBindingsFromResourceImage(transfer);
        }
        if (!bindingsRead)
        {
            transfer.Transfer(genericBindings, "genericBindings");
        }
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    }

    // With a resource image pending the stream holds (count, offset) and the image the bindings in
    // their 16-byte in-memory form. True when the placeholder was taken; a range outside the image
    // is reported by the reader and leaves the bindings as they were.
    template <class TransferT>
    bool ReadBindingsFromResourceImage(TransferT& transfer)
    {
        CachedReader& reader = transfer.GetCachedReader();
        if (reader.GetActiveResourceImage() == nullptr)
        {
            return false;
        }
        constexpr bool kSwapped = std::is_same_v<TransferT, SwappedReadTransfer>;
        uint32_t count = 0;
        const uint8_t* stored = OffsetPtrArray::TakeResourceImageRange(reader, kSwapped, sizeof(GenericBinding), count);
        if (stored == nullptr)
        {
            return true;
        }
        dynamic_array<GenericBinding> read(transfer.GetMemLabel());
        read.resize_uninitialized(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            GenericBinding& binding = read[i];
            std::memcpy(&binding, stored + size_t(i) * sizeof(GenericBinding), sizeof(GenericBinding));
            if constexpr (kSwapped)
            {
                binding.path = SwapSerializedBytes(binding.path);
                binding.attribute = SwapSerializedBytes(binding.attribute);
                binding.script = SwapSerializedBytes(binding.script);
                binding.classID = SwapSerializedBytes(binding.classID);
            }
        }
        genericBindings = std::move(read);
        return true;
    }
};
