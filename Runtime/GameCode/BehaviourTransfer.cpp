#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/GameCode/Behaviour.h"

template <class TransferT>
void Behaviour::Transfer(TransferT& transfer)
{
    Component::Transfer(transfer);
    TransferBehaviourFields(transfer, m_Enabled);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(Behaviour)

// For the script behaviours above this module, whose records start with the behaviour's.
template void Behaviour::Transfer(BinaryWriteTransfer&);
template void Behaviour::Transfer(BinaryReadTransfer&);
template void Behaviour::Transfer(SwappedReadTransfer&);
template void Behaviour::Transfer(SafeReadTransfer&);
template void Behaviour::Transfer(TypeTreeTransfer&);
template void Behaviour::Transfer(RemapTransfer&);
