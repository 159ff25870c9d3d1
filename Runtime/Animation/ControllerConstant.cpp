/*
 * Passes a controller's layers, state machines, parameter table and default values through a
 * transfer object, in that order, and creates the empty record in the allocator that the caller
 * supplies.
 */
#include "Runtime/Animation/ControllerConstant.h"

template <class TransferT>
void ControllerConstant::Transfer(TransferT& transfer)
{
    OffsetPtrArray::Transfer(transfer, m_LayerArray, "m_LayerArray");
    OffsetPtrArray::Transfer(transfer, m_StateMachineArray, "m_StateMachineArray");
    OffsetPtrField::Transfer(transfer, m_Values, "m_Values");
    OffsetPtrField::Transfer(transfer, m_DefaultValues, "m_DefaultValues");
}

VORLA_BLOB_RECORD_TRANSFERS(, ControllerConstant);

ControllerConstant* CreateControllerConstant(kinovo::memory::Allocator& allocator)
{
    return CreateBlobRecord<ControllerConstant>(allocator);
}
