/*
 * Reads a layer mask from stored data of either version, widening old ones.
 */
#include "Runtime/Serialize/BitField.h"

#include "Runtime/Serialize/SafeReadTransfer.h"

void BitField::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    transfer.DeclareVersion(2);
    const bool oldLayout = transfer.FileVersionEquals(1);
    transfer.Transfer(m_Bits, "m_Bits");
    if (oldLayout && (m_Bits & 0x20u) != 0)
    {
        // A stored 0x21 becomes 0xFFFF0021.
        m_Bits |= 0xFFFF0000u;
    }
}
