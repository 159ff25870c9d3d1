/*
 * Identifies and serializes the group and snapshot assets. Both work alike: Transfer hands over
 * the base class's data and then the asset's own fields by name, and AfterLoad makes a GUID only
 * for an object created from code, so a loaded one keeps the identity that others refer to.
 */
#include "Runtime/Audio/mixer/AudioMixerGroup.h"

#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Serialize/TransferPrimitives.h"

AudioMixerGroup::AudioMixerGroup(MemLabelIdentifier label)
    : NamedObject(label)
    , m_Children(label)
{
}

AudioMixerGroup::~AudioMixerGroup()
{
    m_Children.clear();
}

void AudioMixerGroup::AfterLoad(int32_t mode)
{
    // The base class finishes its own loading step before the GUID is touched.
    NamedObject::AfterLoad(mode);
    if ((mode & kAfterLoadCreatedFromCode) != 0)
    {
        GenerateGUID(m_GroupID);
    }
}

template <class TransferT>
void AudioMixerGroup::Transfer(TransferT& transfer)
{
    // Base data goes first; the strings below are the stored field names and must stay as they are
    // for existing data to be found.
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_GroupID, "m_GroupID");
    transfer.Transfer(m_Children, "m_Children");
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(AudioMixerGroup)

AudioMixerSnapshot::AudioMixerSnapshot(MemLabelIdentifier label)
    : NamedObject(label)
{
}

void AudioMixerSnapshot::AfterLoad(int32_t mode)
{
    NamedObject::AfterLoad(mode);
    if ((mode & kAfterLoadCreatedFromCode) != 0)
    {
        GenerateGUID(m_SnapshotID);
    }
}

template <class TransferT>
void AudioMixerSnapshot::Transfer(TransferT& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_SnapshotID, "m_SnapshotID");
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(AudioMixerSnapshot)
