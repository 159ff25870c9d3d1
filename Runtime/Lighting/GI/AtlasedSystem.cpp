/*
 * Lets a kit system write its outputs straight into the shared atlas. Each granted output keeps a
 * byte offset and holds one count on the atlas record, which the destructor gives back. Addresses
 * are worked out from the record at every call, so the textures' pixels may move between updates.
 * CommitUpdatedOutputs passes the outputs' update flags on to the runtime manager.
 */
#include "Runtime/Lighting/GI/AtlasedSystem.h"

#include "Platform/GIKit/GIAllocator.h"
#include "Runtime/Lighting/GI/EnlightenRuntimeManager.h"

AtlasedSystem::~AtlasedSystem()
{
    for (int32_t index = 0; index < kOutputCount; ++index)
    {
        if (m_Offset[index] >= 0 && m_Record != nullptr)
        {
            m_Record->referenceCount.fetch_sub(1, std::memory_order_acq_rel);
        }
        m_Offset[index] = -1;
        m_Pitch[index] = 0;
        m_Updated[index] = 0;
    }
}

void* AtlasedSystem::RequestOutputMemory(uint32_t, int32_t index)
{
    // An output that already has an offset is not asked for again: the record would be counted
    // twice while the destructor lowers it once.
    if (index < 0 || index >= kOutputCount || m_Owner == nullptr || m_Offset[index] >= 0)
    {
        return GetOutputMemory(index);
    }
    m_Pitch[index] = m_Owner->GetSystemTextureRowBytes(GetGuid());
    AtlasTextureRecord* record = nullptr;
    int64_t offset = -1;
    if (m_Owner->GetSystemTexturePixels(GetGuid(), index, record, offset) != nullptr)
    {
        m_Record = record;
        m_Offset[index] = offset;
    }
    return GetOutputMemory(index);
}

void* AtlasedSystem::GetOutputMemory(int32_t index) const
{
    if (index < 0 || index >= kOutputCount || m_Record == nullptr || m_Offset[index] < 0)
    {
        return nullptr;
    }
    uint8_t* pixels = m_Record->pixels[AtlasSlotOfOutput(index)];
    return pixels != nullptr ? pixels + m_Offset[index] : nullptr;
}

int32_t AtlasedSystem::GetOutputPitch(int32_t index) const
{
    return index >= 0 && index < kOutputCount ? m_Pitch[index] : 0;
}

void AtlasedSystem::SetUpdated(int32_t index, uint8_t updated)
{
    if (index >= 0 && index < kOutputCount)
    {
        m_Updated[index] = updated;
    }
}

void AtlasedSystem::CommitUpdatedOutputs()
{
    for (int32_t index = 0; index < kOutputCount; ++index)
    {
        if (m_Updated[index] != 0)
        {
            // Cleared as it is passed on, so a second commit without a new SetUpdated marks
            // nothing.
            m_Updated[index] = 0;
            if (m_Owner != nullptr)
            {
                m_Owner->MarkSystemTextureChanged(GetGuid(), index);
            }
        }
    }
}

HLRTManager* HLRTManager::Create(const VorlaGI::UpdateManagerProperties& properties, EnlightenRuntimeManager* owner)
{
    if (VorlaGI::GetAllocator() == nullptr)
    {
        return nullptr;
    }
    HLRTManager* manager = VorlaGI::KitNew<HLRTManager>(properties, owner);
    // A negative update count marks a manager whose properties were refused; it is released here
    // so the caller sees only null.
    if (manager != nullptr && manager->GetStatistics().updates < 0)
    {
        manager->Release();
        return nullptr;
    }
    return manager;
}

VorlaGI::CpuSystem* HLRTManager::CreateSystemObject()
{
    return VorlaGI::KitNew<AtlasedSystem>(m_Owner);
}
