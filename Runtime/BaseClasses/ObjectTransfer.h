#pragma once

// Declares a class's six transfer operations and the one templated transfer function that they
// all run (defined beside the class's other transfer code with VORLA_IMPLEMENT_OBJECT_TRANSFERS).
#define VORLA_DECLARE_OBJECT_TRANSFERS                                                                                 \
    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) override;                                                 \
    void Transfer_BinaryRead(BinaryReadTransfer& transfer) override;                                                   \
    void Transfer_Remap(RemapTransfer& transfer) override;                                                             \
    void Transfer_TypeTree(TypeTreeTransfer& transfer) override;                                                       \
    void Transfer_SwappedRead(SwappedReadTransfer& transfer) override;                                                 \
    void Transfer_SafeRead(SafeReadTransfer& transfer) override;                                                       \
                                                                                                                       \
public:                                                                                                                \
    template <class TransferT>                                                                                         \
    void Transfer(TransferT& transfer);
