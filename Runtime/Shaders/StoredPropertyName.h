#pragma once

// A shader property name as assets store it: its text under a "FastPropertyName" node, interned
// into an id when read. Ids depend on the order names are first seen, so only the text is stored.
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

#include <cstddef>

struct StoredPropertyName
{
    static constexpr size_t kMinimumSerializedSize = 4;

    static const char* GetTypeString() { return "FastPropertyName"; }

    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(name, "name");
    }

    EngineString name;
};

template <class T>
void TransferPropertyName(T& transfer, FastPropertyName& name, const char* fieldName)
{
    StoredPropertyName stored;
    if constexpr (!kIsReadingTransfer<T>)
    {
        if (name.index != FastPropertyName::kNotInitialized)
        {
            stored.name = name.GetName();
        }
    }
    transfer.Transfer(stored, fieldName);
    if constexpr (kIsReadingTransfer<T>)
    {
        name.Init(stored.name.c_str());
    }
}
