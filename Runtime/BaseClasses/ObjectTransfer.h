#pragma once

// The six transfer operations of an object class, each running the class's templated Transfer.
#define VORLA_DECLARE_TRANSFER_OVERRIDES                                                                               \
    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) override;                                                 \
    void Transfer_BinaryRead(BinaryReadTransfer& transfer) override;                                                   \
    void Transfer_Remap(RemapTransfer& transfer) override;                                                             \
    void Transfer_TypeTree(TypeTreeTransfer& transfer) override;                                                       \
    void Transfer_SwappedRead(SwappedReadTransfer& transfer) override;                                                 \
    void Transfer_SafeRead(SafeReadTransfer& transfer) override;

// Their definitions, expanded in the class's source file, which includes the transfer headers. The
// type tree and the checked read enter the root "Base" under `TypeName`, as stored files hold it;
// the stream transfers see the fields alone.
#define VORLA_IMPLEMENT_TRANSFERS_UNDER(Class, TypeName)                                                               \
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

// Declares a class's six transfer operations and the one templated transfer function that they
// all run (defined beside the class's other transfer code with VORLA_IMPLEMENT_OBJECT_TRANSFERS).
#define VORLA_DECLARE_OBJECT_TRANSFERS                                                                                 \
    VORLA_DECLARE_TRANSFER_OVERRIDES                                                                                   \
                                                                                                                       \
public:                                                                                                                \
    template <class TransferT>                                                                                         \
    void Transfer(TransferT& transfer);
