#include "Runtime/Serialize/RemapTransfer.h"

#include "Runtime/Serialize/GenerateIDFunctor.h"

#include <cassert>

RemapTransfer::RemapTransfer(uint32_t flags, bool writeBack)
    : m_Flags(flags)
    , m_MetaFlagStack(kMemSerialization)
    , m_WriteBack(writeBack)
{
    m_MetaFlagStack.reserve(4);
    m_MetaFlagStack.push_back(0);
}

void RemapTransfer::EnterMetaFlags(int32_t metaFlags)
{
    m_CurrentMetaFlags |= metaFlags;
    m_MetaFlagStack.push_back(m_CurrentMetaFlags);
}

void RemapTransfer::LeaveMetaFlags()
{
    // The bottom 0 stays: every Leave pairs with an Enter.
    assert(m_MetaFlagStack.size() > 1);
    if (m_MetaFlagStack.size() > 1)
    {
        m_MetaFlagStack.pop_back();
    }
    m_CurrentMetaFlags = m_MetaFlagStack.back();
}

void RemapTransfer::TransferInstanceID(int32_t& instanceID, int32_t fieldMetaFlags)
{
    assert(m_GenerateIDFunctor != nullptr);
    if (fieldMetaFlags != 0)
    {
        EnterMetaFlags(fieldMetaFlags);
    }
    int32_t mapped = m_GenerateIDFunctor->MapInstanceID(instanceID, m_CurrentMetaFlags);
    if (fieldMetaFlags != 0)
    {
        LeaveMetaFlags();
    }
    if (m_WriteBack)
    {
        instanceID = mapped;
    }
}
