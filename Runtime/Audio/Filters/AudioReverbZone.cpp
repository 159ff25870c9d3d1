/*
 * Gives each reverb zone one 3D reverb object in the kit and keeps it in step with the zone's
 * fields and transform. Init creates the object on first need and switches it on; leaving the
 * update lists only switches it off, and it is released on cleanup or when the kit shuts down.
 * `m_Reverb` is null while the zone has no kit object, and the methods that use it test for that,
 * so fields can be loaded and changed without audio. A preset is copied into the fields, while the
 * full record is looked up again when properties are sent.
 */
#include "Runtime/Audio/Filters/AudioReverbZone.h"

#include "Runtime/Audio/Filters/AudioFilter.h"
#include "Runtime/Audio/Filters/AudioFilterTransfer.h"
#include "Runtime/Audio/Filters/AudioReverbFilter.h"
#include "Runtime/Audio/Filters/AudioSettingClamp.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <unordered_set>

namespace
{
// Used for the user's own record alone; each row of the preset table carries its own flags.
constexpr uint32_t kUserReverbFlags = 0x33F;

// Every zone alive: the kit's shutdown releases the reverbs of disabled zones too, which no list
// holds. Main thread only.
std::unordered_set<AudioReverbZone*>& LiveZones()
{
    // Built on the first call, so a zone can register however early it is constructed.
    static std::unordered_set<AudioReverbZone*> zones;
    return zones;
}

// Integers have no NaN, so unlike ClampAudioSetting this needs no fallback value.
int32_t ClampLevel(int32_t value, int32_t low, int32_t high)
{
    return std::clamp(value, low, high);
}
} // namespace

template <class TransferT>
void AudioReverbZone::Fields::Transfer(TransferT& transfer)
{
    transfer.Transfer(minDistance, "m_MinDistance");
    transfer.Transfer(maxDistance, "m_MaxDistance");
    transfer.Transfer(reverbPreset, "m_ReverbPreset");
    transfer.Transfer(room, "m_Room");
    transfer.Transfer(roomHF, "m_RoomHF");
    transfer.Transfer(decayTime, "m_DecayTime");
    transfer.Transfer(decayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(reflections, "m_Reflections");
    transfer.Transfer(reflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(reverb, "m_Reverb");
    transfer.Transfer(reverbDelay, "m_ReverbDelay");
    transfer.Transfer(hfReference, "m_HFReference");
    transfer.Transfer(roomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(diffusion, "m_Diffusion");
    transfer.Transfer(density, "m_Density");
    transfer.Transfer(lfReference, "m_LFReference");
    transfer.Transfer(roomLF, "m_RoomLF");
}

// The zone is a Behaviour and not an AudioFilter, so it repeats the steps of
// AudioFilter::TransferRecord. A change to the restore rules there belongs here as well.
template <class TransferT>
void AudioReverbZone::Transfer(TransferT& transfer)
{
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        // Read into copies: a record that runs past its data leaves the zone as it was.
        Vorla::GameObject* const gameObject = GetGameObjectPtr();
        const uint8_t enabled = EnabledByteForTransfer();
        Fields read = fields;
        Behaviour::Transfer(transfer);
        read.Transfer(transfer);
        if (AudioRecordReadFailed(transfer))
        {
            SetGameObjectInternal(gameObject);
            EnabledByteForTransfer() = enabled;
            return;
        }
        fields = read;
    }
    else
    {
        Behaviour::Transfer(transfer);
        fields.Transfer(transfer);
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(AudioReverbZone)

template void AudioReverbZone::Transfer(BinaryWriteTransfer&);
template void AudioReverbZone::Transfer(BinaryReadTransfer&);
template void AudioReverbZone::Transfer(SwappedReadTransfer&);
template void AudioReverbZone::Transfer(SafeReadTransfer&);
template void AudioReverbZone::Transfer(TypeTreeTransfer&);
template void AudioReverbZone::Transfer(RemapTransfer&);

// Registers the zone and then fills the room values from the default preset number, so the fields
// agree with the preset from the start.
AudioReverbZone::AudioReverbZone(MemLabelIdentifier label)
    : Behaviour(label)
{
    LiveZones().insert(this);
    ApplyPreset();
}

// Takes the pointer out of the set so that ReleaseAllKitReverbs cannot reach a dead zone. The kit
// object is not released here; CleanupBeforeDelete has to have run first.
AudioReverbZone::~AudioReverbZone()
{
    LiveZones().erase(this);
}

// The release does not add or remove zones, so the set can be walked directly. The zones stay
// registered with a null reverb, and a later Init creates a new one.
void AudioReverbZone::ReleaseAllKitReverbs()
{
    for (AudioReverbZone* zone : LiveZones())
    {
        zone->ReleaseKitReverb();
    }
}

void AudioReverbZone::CleanupBeforeDelete()
{
    ReleaseKitReverb();
    // A zone that was disabled before has already left the list. The unlink below runs even
    // without a manager, so the node never outlives its place in a list.
    if (listNode.IsLinked())
    {
        if (AudioManager* manager = GetAudioManager())
        {
            manager->RemoveReverbZone(*this);
        }
        listNode.Unlink();
    }
    Behaviour::CleanupBeforeDelete();
}

// The preset wins over the stored room values unless the user's preset is selected. Sending does
// nothing when the zone has no kit reverb yet; Init sends everything later.
void AudioReverbZone::AfterLoad(int32_t mode)
{
    Behaviour::AfterLoad(mode);
    ApplyPreset();
    ApplyToKit();
}

void AudioReverbZone::CheckConsistency()
{
    Behaviour::CheckConsistency();
    const Fields defaults;
    Fields& f = fields;
    // The minimum is settled first because the maximum is measured against it: 20 and 15 become 20
    // and 20, and a minimum of -5 becomes 0. NaN is tested apart, since std::max would return it
    // when it is the first argument.
    f.minDistance = std::isnan(f.minDistance) ? defaults.minDistance : std::max(f.minDistance, 0.0f);
    f.maxDistance = std::isnan(f.maxDistance) ? std::max(defaults.maxDistance, f.minDistance)
                                              : std::max(f.maxDistance, f.minDistance);
    f.room = ClampLevel(f.room, -10000, 0);
    f.roomHF = ClampLevel(f.roomHF, -10000, 0);
    f.roomLF = ClampLevel(f.roomLF, -10000, 0);
    f.decayTime = ClampAudioSetting(f.decayTime, 0.1f, 20.0f, 1.0f);
    f.decayHFRatio = ClampAudioSetting(f.decayHFRatio, 0.1f, 2.0f, 0.5f);
    f.reflections = ClampLevel(f.reflections, -10000, 1000);
    f.reflectionsDelay = ClampAudioSetting(f.reflectionsDelay, 0.0f, 0.3f, 0.0f);
    f.reverb = ClampLevel(f.reverb, -10000, 2000);
    f.reverbDelay = ClampAudioSetting(f.reverbDelay, 0.0f, 0.1f, 0.04f);
    // This range starts where the low-frequency one ends, at 1000 Hz, so the low reference cannot
    // pass the high one.
    f.hfReference = ClampAudioSetting(f.hfReference, 1000.0f, 20000.0f, 5000.0f);
    f.lfReference = ClampAudioSetting(f.lfReference, 20.0f, 1000.0f, 250.0f);
    f.roomRolloffFactor = ClampAudioSetting(f.roomRolloffFactor, 0.0f, 10.0f, 0.0f);
    f.diffusion = ClampAudioSetting(f.diffusion, 0.0f, 100.0f, 100.0f);
    f.density = ClampAudioSetting(f.density, 0.0f, 100.0f, 100.0f);
}

// Preset 1 then fills in the rest, such as a room level of -1000 and a decay time of 1.49 s.
// Nothing is sent to the kit here.
void AudioReverbZone::Reset()
{
    Behaviour::Reset();
    fields.minDistance = 10.0f;
    fields.maxDistance = 15.0f;
    fields.reverbPreset = 1;
    ApplyPreset();
}

// Returns a copy of the table row, or for a number outside the table a record built from the
// fields. Values the zone has no field for, such as the modulation, get fixed settings in that
// case.
VORLAMIX_REVERB_PROPERTIES AudioReverbZone::GetPresetProperties(int32_t preset) const
{
    if (const VORLAMIX_REVERB_PROPERTIES* record = GetReverbPreset(preset))
    {
        return *record;
    }
    VORLAMIX_REVERB_PROPERTIES user{};
    user.Instance = 0;
    user.Environment = -1;
    user.EnvDiffusion = 1.0f;
    user.Room = fields.room;
    user.RoomHF = fields.roomHF;
    user.RoomLF = fields.roomLF;
    user.DecayTime = fields.decayTime;
    user.DecayHFRatio = fields.decayHFRatio;
    user.DecayLFRatio = 1.0f;
    user.Reflections = fields.reflections;
    user.ReflectionsDelay = fields.reflectionsDelay;
    user.Reverb = fields.reverb;
    user.ReverbDelay = fields.reverbDelay;
    user.ModulationTime = 0.25f;
    user.ModulationDepth = 0.0f;
    user.HFReference = fields.hfReference;
    user.LFReference = fields.lfReference;
    user.Diffusion = fields.diffusion;
    user.Density = fields.density;
    user.Flags = kUserReverbFlags;
    return user;
}

// With the user's preset the record was built from these same fields, so the copy changes nothing
// but the rolloff factor, which is set to 0 for every preset.
void AudioReverbZone::ApplyPreset()
{
    const VORLAMIX_REVERB_PROPERTIES record = GetPresetProperties(fields.reverbPreset);
    fields.room = record.Room;
    fields.roomHF = record.RoomHF;
    fields.roomLF = record.RoomLF;
    fields.decayTime = record.DecayTime;
    fields.decayHFRatio = record.DecayHFRatio;
    fields.reflections = record.Reflections;
    fields.reflectionsDelay = record.ReflectionsDelay;
    fields.reverb = record.Reverb;
    fields.reverbDelay = record.ReverbDelay;
    fields.hfReference = record.HFReference;
    fields.lfReference = record.LFReference;
    fields.diffusion = record.Diffusion;
    fields.density = record.Density;
    fields.roomRolloffFactor = 0.0f;
}

// A zone without a game object or transform is placed at the origin.
VORLAMIX_VECTOR AudioReverbZone::GetWorldPosition() const
{
    Vector3f position(0.0f, 0.0f, 0.0f);
    if (Vorla::GameObject* gameObject = GetGameObjectPtr())
    {
        if (auto* transform = static_cast<Transform*>(gameObject->GetTransform()))
        {
            position = transform->GetPosition();
        }
    }
    return VORLAMIX_VECTOR{position.x, position.y, position.z};
}

void AudioReverbZone::SendAttributes()
{
    if (m_Reverb == nullptr)
    {
        return;
    }
    const VORLAMIX_VECTOR position = GetWorldPosition();
    m_Reverb->set3DAttributes(&position, fields.minDistance, fields.maxDistance);
}

void AudioReverbZone::ApplyToKit()
{
    if (m_Reverb == nullptr)
    {
        return;
    }
    SendAttributes();
    // The whole record is looked up instead of being rebuilt from the fields, because a preset
    // holds values the fields cannot. Preset 23, for example, has a modulation time of 1.18 and a
    // depth of 0.348.
    const VORLAMIX_REVERB_PROPERTIES properties = GetPresetProperties(fields.reverbPreset);
    m_Reverb->setProperties(&properties);
}

// Runs both when a zone is enabled and when the kit has restarted. It may be called repeatedly: an
// existing kit reverb is reused, and a new one is created only when there is none.
void AudioReverbZone::Init()
{
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr || manager->GetDisableAudio() || manager->GetVorlaMixSystem() == nullptr)
    {
        return;
    }
    VorlaMix::System* system = manager->GetVorlaMixSystem();
    if (m_Reverb == nullptr)
    {
        VorlaMix::Reverb* reverb = nullptr;
        const VORLAMIX_RESULT result = system->createReverb(&reverb);
        if (result != VORLAMIX_OK)
        {
            ErrorString(VorlaMix_ErrorString(result));
            // Cleared again after a failure, so that `m_Reverb` holds either a created object or
            // null.
            reverb = nullptr;
        }
        m_Reverb = reverb;
    }
    // Without a kit reverb the activation has nothing to reach; the kit would refuse it.
    if (m_Reverb != nullptr)
    {
        m_Reverb->setActive(true);
    }
    manager->RerouteReverb();
    // Needed for a reused reverb too, since the fields or the transform may have changed while the
    // zone was off.
    ApplyToKit();
    system->update();
}

// Setting the pointer to null makes a second call harmless, as when a zone is deleted after the
// kit's shutdown has already released its reverb.
void AudioReverbZone::ReleaseKitReverb()
{
    if (m_Reverb != nullptr)
    {
        m_Reverb->release();
        m_Reverb = nullptr;
    }
}

// Only the position and distances are sent, which lets the reverb follow a moving zone. Changed
// room values reach the kit through ApplyToKit.
void AudioReverbZone::Update()
{
    if (!IsAudioDisabledForUnits())
    {
        SendAttributes();
    }
}

// The zone is listed even when Init could not create a reverb, so the restart step that walks the
// manager's zones can try again.
void AudioReverbZone::AddToUpdateLists()
{
    Init();
    if (AudioManager* manager = GetAudioManager())
    {
        manager->AddReverbZone(*this);
    }
}

// The reverb is switched off but kept, so enabling the zone again finds it in Init and need not
// create another.
void AudioReverbZone::RemoveFromUpdateLists()
{
    if (m_Reverb != nullptr)
    {
        m_Reverb->setActive(false);
    }
    if (AudioManager* manager = GetAudioManager())
    {
        manager->RemoveReverbZone(*this);
    }
    // Done here as well so that the node is free even when there is no manager to remove it.
    listNode.Unlink();
}
