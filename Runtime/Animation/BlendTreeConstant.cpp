/*
 * Walks the blend tree records field by field, with one templated Transfer per record serving all
 * transfer kinds. The tree hands over its node array, and each node its child indices and its
 * three blend data records, which in turn hand over their own arrays. The order of the calls is
 * the order of the stored fields, so moving a line changes the layout. The templates are defined
 * here, so each record needs its instantiation line at the end.
 */
#include "Runtime/Animation/BlendTreeConstant.h"

template <class TransferT>
void Blend1dDataConstant::Transfer(TransferT& transfer)
{
    OffsetPtrArray::Transfer(transfer, m_ChildThresholdArray, "m_ChildThresholdArray");
}

template <class TransferT>
void MotionNeighborList::Transfer(TransferT& transfer)
{
    OffsetPtrArray::Transfer(transfer, m_NeighborArray, "m_NeighborArray");
}

template <class TransferT>
void Blend2dDataConstant::Transfer(TransferT& transfer)
{
    OffsetPtrArray::Transfer(transfer, m_ChildPositionArray, "m_ChildPositionArray");
    OffsetPtrArray::Transfer(transfer, m_ChildMagnitudeArray, "m_ChildMagnitudeArray");
    OffsetPtrArray::Transfer(transfer, m_ChildPairVectorArray, "m_ChildPairVectorArray");
    OffsetPtrArray::Transfer(transfer, m_ChildPairAvgMagInvArray, "m_ChildPairAvgMagInvArray");
    OffsetPtrArray::Transfer(transfer, m_ChildNeighborListArray, "m_ChildNeighborListArray");
}

template <class TransferT>
void BlendDirectDataConstant::Transfer(TransferT& transfer)
{
    OffsetPtrArray::Transfer(transfer, m_ChildBlendEventIDArray, "m_ChildBlendEventIDArray");
    transfer.Transfer(m_NormalizedBlendValues, "m_NormalizedBlendValues");
    // Pads after the single bool: with an empty id array the record takes 4 + 1 + 3 = 8 bytes, its
    // kMinimumSerializedSize.
    transfer.Align();
}

template <class TransferT>
void BlendTreeNodeConstant::Transfer(TransferT& transfer)
{
    transfer.DeclareVersion(kVersion);
    transfer.Transfer(m_BlendType, "m_BlendType");
    transfer.Transfer(m_BlendEventID, "m_BlendEventID");
    transfer.Transfer(m_BlendEventYID, "m_BlendEventYID");
    OffsetPtrArray::Transfer(transfer, m_ChildIndices, "m_ChildIndices");
    OffsetPtrField::Transfer(transfer, m_Blend1dData, "m_Blend1dData");
    OffsetPtrField::Transfer(transfer, m_Blend2dData, "m_Blend2dData");
    OffsetPtrField::Transfer(transfer, m_BlendDirectData, "m_BlendDirectData");
    transfer.Transfer(m_ClipID, "m_ClipID");
    transfer.Transfer(m_Duration, "m_Duration");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Align();
    // Resolved at compile time, so the other transfer kinds carry no version test.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // Version 1 kept a one-dimensional node's thresholds in the node.
        if (transfer.FileVersionAtMost(1))
        {
            if (Blend1dDataConstant* data = OffsetPtrField::Materialise(transfer, m_Blend1dData))
            {
                // The thresholds are asked for by name at node level here, while the current form
                // nests them inside m_Blend1dData. Without a record to hold them they are not
                // read.
                OffsetPtrArray::Transfer(transfer, data->m_ChildThresholdArray, "m_ChildThresholdArray");
            }
        }
    }
}

template <class TransferT>
void BlendTreeConstant::Transfer(TransferT& transfer)
{
    OffsetPtrArray::Transfer(transfer, m_NodeArray, "m_NodeArray");
}

VORLA_BLOB_RECORD_TRANSFERS(, Blend1dDataConstant);
VORLA_BLOB_RECORD_TRANSFERS(, MotionNeighborList);
VORLA_BLOB_RECORD_TRANSFERS(, Blend2dDataConstant);
VORLA_BLOB_RECORD_TRANSFERS(, BlendDirectDataConstant);
VORLA_BLOB_RECORD_TRANSFERS(, BlendTreeNodeConstant);
VORLA_BLOB_RECORD_TRANSFERS(, BlendTreeConstant);
