#include "Runtime/Animation/LayerConstant.h"

template <class TransferT>
void SkeletonMask::Transfer(TransferT& transfer)
{
    OffsetPtrArray::Transfer(transfer, m_Data, "m_Data");
}

template <class TransferT>
void LayerConstant::Transfer(TransferT& transfer)
{
    transfer.Transfer(m_StateMachineIndex, "m_StateMachineIndex");
    transfer.Transfer(m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
    transfer.Transfer(m_BodyMask, "m_BodyMask");
    OffsetPtrField::Transfer(transfer, m_SkeletonMask, "m_SkeletonMask");
    transfer.Transfer(m_Binding, "m_Binding");
    transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
    transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
    transfer.Transfer(m_IKPass, "m_IKPass");
    transfer.Transfer(m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
    transfer.Align();
}

VORLA_BLOB_RECORD_TRANSFERS(, SkeletonMask);
VORLA_BLOB_RECORD_TRANSFERS(, LayerConstant);
