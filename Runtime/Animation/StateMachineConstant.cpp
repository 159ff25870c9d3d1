/*
 * Defines how the state-machine records of a controller are stored, with one Transfer per record
 * serving reads, writes and the other transfer kinds. Records nest from the machine through states
 * and selectors down to transitions and conditions. The order of the calls is the stored order, so
 * moving a field or an Align call puts a stream read out of step with existing data.
 */
#include "Runtime/Animation/StateMachineConstant.h"

template <class TransferT>
void ConditionConstant::Transfer(TransferT& transfer)
{
    transfer.Transfer(m_ConditionMode, "m_ConditionMode");
    transfer.Transfer(m_EventID, "m_EventID");
    transfer.Transfer(m_EventThreshold, "m_EventThreshold");
    transfer.Transfer(m_ExitTime, "m_ExitTime");
}

template <class TransferT>
void TransitionConstant::Transfer(TransferT& transfer)
{
    OffsetPtrArray::Transfer(transfer, m_ConditionConstantArray, "m_ConditionConstantArray");
    // A value of 2 names state 2, while 30002 names selector 2, that is, 30002 minus
    // kSelectorDestinationBase.
    transfer.Transfer(m_DestinationState, "m_DestinationState");
    transfer.Transfer(m_FullPathID, "m_FullPathID");
    transfer.Transfer(m_ID, "m_ID");
    transfer.Transfer(m_UserID, "m_UserID");
    transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
    transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
    transfer.Transfer(m_ExitTime, "m_ExitTime");
    transfer.Transfer(m_HasExitTime, "m_HasExitTime");
    // Pads after the lone flag so that the 32-bit field behind it starts aligned.
    transfer.Align();
    transfer.Transfer(m_InterruptionSource, "m_InterruptionSource");
    transfer.Transfer(m_OrderedInterruption, "m_OrderedInterruption");
    transfer.Transfer(m_CanTransitionToSelf, "m_CanTransitionToSelf");
    transfer.Align();
}

template <class TransferT>
void SelectorTransitionConstant::Transfer(TransferT& transfer)
{
    // Stored ahead of the conditions, the reverse of TransitionConstant.
    transfer.Transfer(m_Destination, "m_Destination");
    OffsetPtrArray::Transfer(transfer, m_ConditionConstantArray, "m_ConditionConstantArray");
}

template <class TransferT>
void SelectorStateConstant::Transfer(TransferT& transfer)
{
    OffsetPtrArray::Transfer(transfer, m_TransitionConstantArray, "m_TransitionConstantArray");
    transfer.Transfer(m_FullPathID, "m_FullPathID");
    transfer.Transfer(m_IsEntry, "m_IsEntry");
    transfer.Align();
}

template <class TransferT>
void LeafInfoConstant::Transfer(TransferT& transfer)
{
    // With m_IndexOffset 10, the third id here belongs to clip 12 of the controller's list.
    OffsetPtrArray::Transfer(transfer, m_IDArray, "m_IDArray");
    transfer.Transfer(m_IndexOffset, "m_IndexOffset");
}

template <class TransferT>
void StateConstant::Transfer(TransferT& transfer)
{
    transfer.DeclareVersion(kVersion);
    OffsetPtrArray::Transfer(transfer, m_TransitionConstantArray, "m_TransitionConstantArray");
    // A refused pair leaves the motions as they were and stops the read.
    OffsetPtrArray::TransferPair(transfer, m_MotionSetCount, m_BlendTreeConstantIndexArray,
                                 "m_BlendTreeConstantIndexArray", m_LeafInfoArray, "m_LeafInfoArray");
    OffsetPtrArray::Transfer(transfer, m_BlendTreeConstantArray, "m_BlendTreeConstantArray");
    transfer.Transfer(m_NameID, "m_NameID");
    transfer.Transfer(m_PathID, "m_PathID");
    transfer.Transfer(m_FullPathID, "m_FullPathID");
    transfer.Transfer(m_TagID, "m_TagID");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_IKOnFeet, "m_IKOnFeet");
    transfer.Transfer(m_WriteDefaultValues, "m_WriteDefaultValues");
    transfer.Transfer(m_Loop, "m_Loop");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Align();
    // The reset follows the reads, so the old value is consumed and then replaced. Only the
    // checked read tests the file's version; stream reads keep the stored m_CycleOffset.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        if (transfer.FileVersionAtMost(1))
        {
            m_CycleOffset = 0.0f;
        }
    }
}

template <class TransferT>
void StateMachineConstant::Transfer(TransferT& transfer)
{
    OffsetPtrArray::Transfer(transfer, m_StateConstantArray, "m_StateConstantArray");
    OffsetPtrArray::Transfer(transfer, m_AnyStateTransitionConstantArray, "m_AnyStateTransitionConstantArray");
    OffsetPtrArray::Transfer(transfer, m_SelectorStateConstantArray, "m_SelectorStateConstantArray");
    transfer.Transfer(m_DefaultState, "m_DefaultState");
    // With two synchronised layers this is 3, and a state then has 3 blend-tree indices and 3 leaf
    // records.
    transfer.Transfer(m_MotionSetCount, "m_MotionSetCount");
}

// The template bodies are visible only here, so other code links to these instantiations. A new
// record type needs a line here and an extern one in the header.
VORLA_BLOB_RECORD_TRANSFERS(, ConditionConstant);
VORLA_BLOB_RECORD_TRANSFERS(, TransitionConstant);
VORLA_BLOB_RECORD_TRANSFERS(, SelectorTransitionConstant);
VORLA_BLOB_RECORD_TRANSFERS(, SelectorStateConstant);
VORLA_BLOB_RECORD_TRANSFERS(, LeafInfoConstant);
VORLA_BLOB_RECORD_TRANSFERS(, StateConstant);
VORLA_BLOB_RECORD_TRANSFERS(, StateMachineConstant);
