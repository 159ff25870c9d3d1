/*
 * Moves the preload list and its bundle names through the serialization transfers and registers
 * the class with the class registry. The transfer entry points lead to the one Transfer template,
 * which treats the list as object references and copies it back where the transfer can change it.
 */
#include "Runtime/Loading/PreloadData.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/RemapTransfer.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

#include <type_traits>

template <class T>
void PreloadData::Transfer(T& transfer)
{
    NamedObject::Transfer(transfer);

    // The plain ids are wrapped as references so that each transfer handles them as links to
    // objects and not as bare integers.
    std::vector<PPtr<Object>> references;
    references.reserve(assets.size());
    for (InstanceID id : assets)
    {
        references.emplace_back(id);
    }
    transfer.Transfer(references, "m_Assets");
    // Reading and remapping change the references, so the ids must be copied back. The other
    // transfers leave the list untouched.
    if constexpr (kIsReadingTransfer<T> || std::is_same_v<T, RemapTransfer>)
    {
        assets.clear();
        assets.reserve(references.size());
        for (const PPtr<Object>& reference : references)
        {
            assets.push_back(reference.GetInstanceID());
        }
    }
    // Only the asset list holds object references.
    if constexpr (!std::is_same_v<T, RemapTransfer>)
    {
        transfer.Transfer(dependencies, "m_Dependencies");
    }
}

void PreloadData::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void PreloadData::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void PreloadData::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void PreloadData::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "PreloadData", this, 0);
    // The template lists only the members, so the enclosing root field is opened and closed around
    // it.
    Transfer(transfer);
    transfer.EndField();
}

void PreloadData::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void PreloadData::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // Starts at the root under the same type name that the type tree writes.
    transfer.TransferRoot(*this, "PreloadData");
}

namespace
{
// The variable exists only so that its initializer registers the class during static
// initialization, before main code asks for it.
const bool g_PreloadDataRegistered = []
{
    RegisterClassImplementation(
        PreloadData::kClassID,
        ClassImplementation{&ProduceObject<PreloadData>, int32_t(sizeof(PreloadData)), nullptr, nullptr, nullptr});
    return true;
}();
} // namespace
