/*
 * Reads or skips a blob's bytes, so the cursor ends at the same aligned position either way.
 */
#include "Runtime/Serialize/BinaryReadTransfer.h"

void StreamReadTransferBase::TransferBlobBytes(uint32_t size, void* buffer)
{
    if (size == 0)
    {
        return;
    }
    if (buffer != nullptr)
    {
        ReadCachedBytesLarge(m_Cache, buffer, size);
    }
    else
    {
        m_Cache.Skip(static_cast<int64_t>(size));
    }
    Align();
}
