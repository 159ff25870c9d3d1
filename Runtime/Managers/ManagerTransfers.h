#pragma once

#include "Runtime/BaseClasses/Object.h"

#include <type_traits>

// The six object transfers of a manager, each running the class's templated Transfer.
#define VORLA_DECLARE_MANAGER_TRANSFERS                                                                                \
    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) override;                                                 \
    void Transfer_BinaryRead(BinaryReadTransfer& transfer) override;                                                   \
    void Transfer_Remap(RemapTransfer& transfer) override;                                                             \
    void Transfer_TypeTree(TypeTreeTransfer& transfer) override;                                                       \
    void Transfer_SwappedRead(SwappedReadTransfer& transfer) override;                                                 \
    void Transfer_SafeRead(SafeReadTransfer& transfer) override;

// Expanded in the class's source file, which includes the transfer headers. The type tree and the
// checked read enter the root "Base" under the stored class name, as the file's trees hold it;
// the stream transfers see the fields alone.
#define VORLA_IMPLEMENT_MANAGER_TRANSFERS(Class, TypeName)                                                             \
    void Class::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)                                                    \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::Transfer_BinaryRead(BinaryReadTransfer& transfer)                                                      \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::Transfer_Remap(RemapTransfer& transfer)                                                                \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::Transfer_TypeTree(TypeTreeTransfer& transfer)                                                          \
    {                                                                                                                  \
        transfer.BeginField(CommonName::Base(), TypeName, this, 0);                                                    \
        Transfer(transfer);                                                                                            \
        transfer.EndField();                                                                                           \
    }                                                                                                                  \
    void Class::Transfer_SwappedRead(SwappedReadTransfer& transfer)                                                    \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::Transfer_SafeRead(SafeReadTransfer& transfer)                                                          \
    {                                                                                                                  \
        transfer.TransferRoot(*this, TypeName);                                                                        \
    }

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
