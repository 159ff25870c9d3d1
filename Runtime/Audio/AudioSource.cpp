/*
 * Plays sounds for one game object: a main channel for the assigned clip or a script filter, plus
 * any number of one-shot channels that run beside it. Stored settings are read through versioned
 * transfers, repaired by the consistency check, and pushed to the live channels by the setters.
 * Play and PlayOneShot build the channel groups first, then configure a channel and release its
 * pause as the last step. Channels feed the dry group, which feeds either the wet group holding
 * the filters or an output group directly. Per-frame updates move the channels in 3D, and ended
 * channels report back so that the source drops them.
 */
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/Filters/AudioCustomFilter.h"
#include "Runtime/Audio/Filters/AudioFilter.h"
#include "Runtime/Audio/Filters/AudioFilterTransfer.h"
#include "Runtime/Audio/Filters/AudioFilters.h"
#include "Runtime/Audio/Filters/AudioSettingClamp.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/IPhysics.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace
{
constexpr const char* kSourcePath = "Runtime/Audio/AudioSource";
constexpr int32_t kPlayOnAwakeMetaFlags = 0x800;
constexpr int32_t kSourceRigidbodyClassID = 54;
constexpr float kSourceTwoPi = 6.28318530718f;

// clang-format off
constexpr const char kDisabledSourceWarning[] = "Can not play a disabled audio source";
constexpr const char kOnlyCustomFiltersWarning[] = "Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (%s).";
constexpr const char kOutOfChannelsWarning[] = "Ran out of virtual channels. Sound will not be played.";
constexpr const char kPlayError[] = "Sound could not be played. VorlaMix Error: %s";
constexpr const char kInfinitePitchWarning[] = "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!";
constexpr const char kNaNPitchWarning[] = "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!";
constexpr const char kNegativePitchWarning[] = "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only supported for AudioClips which are stored in an uncompressed format or will be decompressed at load time.";
// clang-format on

#define SOURCE_CHECK(call, text) CheckKitCall((call), kSourcePath, __LINE__, text)

// Every source alive, so the kit's shutdown reaches the groups of sources that no list holds.
std::unordered_set<AudioSource*>& LiveSources()
{
    // A function-local static is built on first use, so a source constructed during static
    // initialization still finds a usable set.
    static std::unordered_set<AudioSource*> sources;
    return sources;
}

// A component added to the same object may be a filter, so the chain is rebuilt at once instead of
// at the next Play. This does nothing until the source has its wet group.
void HandleSourceDidAddComponent(Object* receiver, int32_t, MessageData&)
{
    static_cast<AudioSource*>(receiver)->ApplyFilterDSPs();
}

// The curve's single key value, or its value at `r` clamped to its key times; 0 without keys.
float EvaluateDistanceCurve(const AnimationCurve& curve, float r)
{
    const int keys = curve.GetKeyCount();
    if (keys == 0)
    {
        return 0.0f;
    }
    if (keys == 1)
    {
        return curve.GetKey(0).value;
    }
    const float first = curve.GetKey(0).time;
    const float last = curve.GetKey(keys - 1).time;
    // A NaN would pass through std::clamp unchanged, since every comparison with it is false, so
    // it is mapped to the first key's time. With keys at 0 and 1, an r of 1.7 reads the value at
    // 1.
    return curve.Evaluate(std::isnan(r) ? first : std::clamp(r, first, last));
}

// A curve with one key is a constant to EvaluateDistanceCurve, so this turns any curve into a
// fixed value whatever the distance.
void ResetToSingleKey(AnimationCurve& curve, float value)
{
    if (curve.GetKeyCount() > 0)
    {
        curve.EraseKeys(0, curve.GetKeyCount());
    }
    curve.InsertKey(Keyframe(0.0f, value));
}

// Only a constant curve is limited; curves with several keys keep their values. The key is edited
// in place, behind the curve's back, so the cache has to be invalidated or evaluation could still
// use the old value.
void ClampSingleKey(AnimationCurve& curve, float high)
{
    if (curve.GetKeyCount() == 1)
    {
        Keyframe& key = curve.GetKeys()[0];
        key.value = ClampAudioSetting(key.value, 0.0f, high, 0.0f);
        curve.InvalidateCache();
    }
}

// Gathers channels and stops the live ones when it goes; the ends they report may change the
// lists the channels came from.
class SoundChannelStopList
{
public:
    void Add(const SoundChannel& channel)
    {
        // A linear search keeps each channel once, so the destructor does not stop the same
        // channel twice.
        if (std::find(m_Channels.begin(), m_Channels.end(), channel) == m_Channels.end())
        {
            m_Channels.push_back(channel);
        }
    }

    ~SoundChannelStopList()
    {
        CheckMainThread("SoundChannelStopList::~SoundChannelStopList()");
        for (SoundChannel& channel : m_Channels)
        {
            // Validity is tested at the moment of stopping, not when the channel was added,
            // because stopping an earlier entry may already have ended this one.
            if (channel.IsValid())
            {
                channel->Stop();
            }
        }
    }

private:
    std::vector<SoundChannel> m_Channels;
};

// The version-1 gain at distance d.
float Version1Gain(float d, float volume, float minVolume, float maxVolume, float rolloff)
{
    // With volume 1 and rolloff 0.1, distance 11 gives a denominator of 2 and a gain of 0.5.
    // Distance 0 gives 0.9, hence about 1.11, which maxVolume then caps. A denominator of zero or
    // less falls back to the plain volume. The lower limit is applied last, so it wins if the two
    // limits cross.
    const float denominator = (d - 1.0f) * rolloff + 1.0f;
    float g = denominator > 0.0f ? volume * (1.0f / denominator) : volume;
    g = std::min(g, maxVolume);
    g = std::max(g, minVolume);
    return g;
}

void StopSourcePlayingFilter(AudioSource& source)
{
    source.Stop(true);
}

// The search wants exactly this class, and maxDistance is left untouched when the object has no
// source, so callers must test the result first.
bool QuerySourceMaxDistance(const Vorla::GameObject& gameObject, float& maxDistance)
{
    auto* source = static_cast<AudioSource*>(gameObject.FindComponentOfExactClass(AudioSource::kClassID));
    if (source == nullptr)
    {
        return false;
    }
    maxDistance = source->GetMaxDistance();
    return true;
}
} // namespace

// ---- Stored form

AudioSource::Settings::Settings()
{
    // Three curves start as constants. The rolloff curve gets no key here; CheckConsistency
    // supplies its two default keys if it is still empty by then.
    panLevelCustomCurve.InsertKey(Keyframe(0.0f, 1.0f));
    spreadCustomCurve.InsertKey(Keyframe(0.0f, 0.0f));
    reverbZoneMixCustomCurve.InsertKey(Keyframe(0.0f, 1.0f));
}

// The order of these calls is the stored layout for the binary transfers, so a field that is
// moved, added or dropped changes the format and needs a new layout version with a matching read
// path in the outer Transfer.
template <class TransferT>
void AudioSource::Settings::Transfer(TransferT& transfer)
{
    transfer.Transfer(outputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(audioClip, "m_audioClip");
    transfer.Transfer(playOnAwake, "m_PlayOnAwake", kPlayOnAwakeMetaFlags);
    // The flag before this is smaller than the float that follows, so the stream is realigned. The
    // same holds after each later run of flags.
    transfer.Align();
    transfer.Transfer(volume, "m_Volume");
    transfer.Transfer(pitch, "m_Pitch");
    transfer.Transfer(loop, "Loop");
    transfer.Transfer(mute, "Mute");
    transfer.Align();
    transfer.Transfer(priority, "Priority");
    transfer.Transfer(dopplerLevel, "DopplerLevel");
    transfer.Transfer(minDistance, "MinDistance");
    transfer.Transfer(maxDistance, "MaxDistance");
    transfer.Transfer(pan2D, "Pan2D");
    transfer.Transfer(rolloffMode, "rolloffMode");
    transfer.Transfer(bypassEffects, "BypassEffects");
    transfer.Transfer(bypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(bypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(rolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(panLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(spreadCustomCurve, "spreadCustomCurve");
    transfer.Transfer(reverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
}

// Version 1 described attenuation by a volume range and a factor instead of a curve. Those three
// values live only in locals here, and their effect is baked into the rolloff curve by sampling
// the old gain formula.
template <class TransferT>
void AudioSource::ReadVersion1(TransferT& transfer, Settings& read)
{
    float minVolume = 0.0f;
    float maxVolume = 1.0f;
    float rolloffFactor = 0.1f;
    transfer.Transfer(read.audioClip, "m_audioClip");
    transfer.Transfer(read.playOnAwake, "m_PlayOnAwake");
    transfer.Transfer(read.volume, "m_Volume");
    transfer.Transfer(read.pitch, "m_Pitch");
    transfer.Transfer(minVolume, "m_MinVolume");
    transfer.Transfer(maxVolume, "m_MaxVolume");
    transfer.Transfer(rolloffFactor, "m_RolloffFactor");
    transfer.Transfer(read.loop, "Loop");

    auto gain = [&](float d)
    {
        return Version1Gain(d, read.volume, minVolume, maxVolume, rolloffFactor);
    };
    AnimationCurve& curve = read.rolloffCustomCurve;
    // The settings passed in are a copy of the source's current ones, so the curve may already
    // have keys that would mix with the sampled ones.
    if (curve.GetKeyCount() > 0)
    {
        curve.EraseKeys(0, curve.GetKeyCount());
    }
    curve.InsertKey(Keyframe(0.0f, gain(0.0f)));
    // Version 1 reads no maximum distance, so the one already in the settings decides how far the
    // sampling goes.
    const float maxDistance = read.maxDistance;
    // A non-finite or huge distance would make the doubling run on: 64 doublings reach past any
    // float distance.
    float e = 0.1f;
    // Distances double because the gain changes fastest near the source. For a maximum distance of
    // 500 the loop places 13 keys, from 0.1 up to 409.6, and with the keys at 0 and at 500 the
    // curve ends up with 15.
    for (int step = 0; step < 64 && e < maxDistance; ++step, e *= 2.0f)
    {
        const float h = e / 10.0f;
        Keyframe key(e, gain(e));
        // Slopes are measured separately on each side over a tenth of the key's distance. At a key
        // where the gain runs into a volume limit, the two sides can differ, and the bend is kept.
        key.inSlope = (gain(e) - gain(e - h)) / h;
        key.outSlope = (gain(e + h) - gain(e)) / h;
        curve.InsertKey(key);
    }
    if (std::isfinite(maxDistance))
    {
        curve.InsertKey(Keyframe(maxDistance, gain(maxDistance)));
    }
    read.rolloffMode = 2;
}

// The template body is in this source file, so each transfer type that other files use needs its
// own explicit instantiation below.
template <class TransferT>
void AudioSource::Transfer(TransferT& transfer)
{
    transfer.DeclareVersion(kLayoutVersion);
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        // Read into copies: a record that runs past its data leaves the source as it was.
        Vorla::GameObject* const gameObject = GetGameObjectPtr();
        // The base class transfer writes the object pointer and the enabled byte straight into
        // this source, unlike the settings, so both are saved here to be put back if the read
        // fails.
        const uint8_t enabled = EnabledByteForTransfer();
        Settings read = m_Settings;
        bool oldVersion = false;
        AudioBehaviour::Transfer(transfer);
        if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
        {
            // Only the safe reader can meet a record of another version; the other readers take
            // the current layout for granted.
            oldVersion = !transfer.FileVersionIsCurrent();
            if (transfer.FileVersionEquals(1))
            {
                ReadVersion1(transfer, read);
            }
            else
            {
                read.Transfer(transfer);
                // Version 2 curves had their times in distance units, while evaluation now uses
                // fractions of the maximum distance. With a maximum of 500 the factor is 0.002,
                // which takes a key at 250 to 0.5. A zero maximum is skipped to avoid dividing by
                // it.
                if (transfer.FileVersionEquals(2) && read.maxDistance != 0.0f)
                {
                    const float factor = 1.0f / read.maxDistance;
                    read.rolloffCustomCurve.StretchTime(factor);
                    read.panLevelCustomCurve.StretchTime(factor);
                    read.spreadCustomCurve.StretchTime(factor);
                }
            }
        }
        else
        {
            read.Transfer(transfer);
        }
        // The failure test has to come before the move into m_Settings, as this is the last point
        // where the previous state is still whole.
        if (AudioRecordReadFailed(transfer))
        {
            SetGameObjectInternal(gameObject);
            EnabledByteForTransfer() = enabled;
            return;
        }
        m_Settings = std::move(read);
        // Once set, the mark survives later reads in the current version. CheckConsistency uses it
        // to adapt the pan and reverb curves to the clip.
        m_LoadedFromOldVersion = m_LoadedFromOldVersion || oldVersion;
    }
    else
    {
        AudioBehaviour::Transfer(transfer);
        m_Settings.Transfer(transfer);
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(AudioSource)

template void AudioSource::Transfer(BinaryWriteTransfer&);
template void AudioSource::Transfer(BinaryReadTransfer&);
template void AudioSource::Transfer(SwappedReadTransfer&);
template void AudioSource::Transfer(SafeReadTransfer&);
template void AudioSource::Transfer(TypeTreeTransfer&);
template void AudioSource::Transfer(RemapTransfer&);

// ---- Life

void AudioSource::CleanupBeforeDelete()
{
    // The source leaves the set before the rest of the cleanup, so the shutdown and reload steps
    // can't reach one that is half torn down. Clearing m_Live tells the destructor that this has
    // been done.
    LiveSources().erase(this);
    m_Live = false;
    AudioBehaviour::CleanupBeforeDelete();
}

AudioSource::AudioSource(MemLabelIdentifier label)
    : AudioBehaviour(label)
{
    LiveSources().insert(this);
}

AudioSource::~AudioSource()
{
    // Still true only when the object is destroyed without CleanupBeforeDelete having run.
    if (m_Live)
    {
        LiveSources().erase(this);
    }
    // Both list nodes are members of this object, so they must leave their lists before its memory
    // goes.
    scheduledNode.Unlink();
    listNode.Unlink();
    // A channel that ends later (a one-shot, or one waiting to start) must not report to a freed
    // source.
    if (m_Channel.IsValid())
    {
        m_Channel->m_Owner = nullptr;
    }
    for (SoundChannel& oneShot : m_OneShots)
    {
        if (oneShot.IsValid())
        {
            oneShot->m_Owner = nullptr;
        }
    }
}

void AudioSource::InitializeClass()
{
    RegisterMessageHandler(kClassID, kDidAddComponent, &HandleSourceDidAddComponent);
}

// A source with no game object counts as inactive. Play, PlayOneShot and the 3D update all depend
// on this test.
bool AudioSource::IsActiveAndEnabled() const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    return GetEnabled() && gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// Falls back to the origin when there is no object or transform, so callers need no null check of
// their own.
Vector3f AudioSource::GetWorldPosition() const
{
    if (Vorla::GameObject* gameObject = GetGameObjectPtr())
    {
        if (auto* transform = static_cast<Transform*>(gameObject->GetTransform()))
        {
            return transform->GetPosition();
        }
    }
    return Vector3f(0.0f, 0.0f, 0.0f);
}

void AudioSource::AfterLoad(int32_t mode)
{
    // Loading changes the stored settings without going through the setters, so they are pushed to
    // channels that may already be live.
    if (IsActiveAndEnabled())
    {
        ApplyParameters();
    }
    // The mask tests bits 0, 2 and 3. For those modes the last position is seeded, so the first 3D
    // update doesn't measure a velocity from an unrelated point. The reload step passes 0 and
    // leaves the position alone.
    if ((mode & 0xD) != 0)
    {
        m_LastPosition = GetWorldPosition();
    }
    AudioBehaviour::AfterLoad(mode);
}

// Brings loaded or reset settings into the ranges the rest of the class expects. It changes only
// stored values; channels see them after ApplyParameters.
void AudioSource::CheckConsistency()
{
    AudioBehaviour::CheckConsistency();
    Settings& s = m_Settings;
    s.volume = ClampAudioSetting(s.volume, 0.0f, 1.0f, 1.0f);
    s.priority = std::clamp(s.priority, 0, 256);
    s.pitch = ClampAudioSetting(s.pitch, -3.0f, 3.0f, 1.0f);
    s.dopplerLevel = ClampAudioSetting(s.dopplerLevel, 0.0f, 5.0f, 1.0f);
    // The minimum has to be settled before the maximum, which is derived from it. A minimum of 2
    // with a maximum of 1 gives a maximum just above 2, and a NaN maximum becomes 500 or, if
    // larger, a value based on the minimum.
    s.minDistance = std::isnan(s.minDistance) ? 1.0f : std::max(s.minDistance, 0.0f);
    s.maxDistance = std::isnan(s.maxDistance) ? std::max(500.0f, s.minDistance + 0.000001f)
                                              : std::max(s.maxDistance, s.minDistance + 0.000001f);
    s.pan2D = ClampAudioSetting(s.pan2D, -1.0f, 1.0f, 0.0f);
    // The default runs from full level at the source to silence at time 1, in fractions of the
    // maximum distance.
    if (s.rolloffCustomCurve.GetKeyCount() == 0)
    {
        s.rolloffCustomCurve.InsertKey(Keyframe(0.0f, 1.0f));
        s.rolloffCustomCurve.InsertKey(Keyframe(1.0f, 0.0f));
    }
    // The default differs from the constructor's: an emptied pan curve becomes 0, while fresh
    // settings start at 1. Reset empties the curves, so it ends with a spatial blend of 0.
    if (s.panLevelCustomCurve.GetKeyCount() == 0)
    {
        s.panLevelCustomCurve.InsertKey(Keyframe(0.0f, 0.0f));
    }
    if (s.spreadCustomCurve.GetKeyCount() == 0)
    {
        s.spreadCustomCurve.InsertKey(Keyframe(0.0f, 0.0f));
    }
    if (s.reverbZoneMixCustomCurve.GetKeyCount() == 0)
    {
        s.reverbZoneMixCustomCurve.InsertKey(Keyframe(0.0f, 1.0f));
    }
    ClampSingleKey(s.rolloffCustomCurve, 1.0f);
    ClampSingleKey(s.panLevelCustomCurve, 1.0f);
    ClampSingleKey(s.spreadCustomCurve, 1.0f);
    // The reverb mix may go slightly above 1, because Update3DAttributes turns the excess into a
    // room level above zero: 1.1 gives 1000.
    ClampSingleKey(s.reverbZoneMixCustomCurve, 1.1f);
    // Settings from an older version are made flat for a clip that isn't marked m_Legacy3D: pan
    // and reverb mix become 0. Only constant curves are changed, and nothing happens if the clip
    // can't be resolved at this moment.
    if (m_LoadedFromOldVersion && s.panLevelCustomCurve.GetKeyCount() == 1)
    {
        AudioClip* clip = GetAudioClip();
        if (clip != nullptr && !clip->m_Legacy3D)
        {
            s.panLevelCustomCurve.GetKeys()[0].value = 0.0f;
            s.panLevelCustomCurve.InvalidateCache();
            if (s.reverbZoneMixCustomCurve.GetKeyCount() == 1)
            {
                s.reverbZoneMixCustomCurve.GetKeys()[0].value = 0.0f;
                s.reverbZoneMixCustomCurve.InvalidateCache();
            }
        }
    }
}

// The clip and the output group keep their values. The curves are only emptied here, so the
// consistency check must come last to give each of them its default keys again.
void AudioSource::Reset()
{
    AudioBehaviour::Reset();
    Settings& s = m_Settings;
    s.playOnAwake = true;
    s.volume = 1.0f;
    s.pitch = 1.0f;
    s.loop = false;
    s.mute = false;
    s.priority = 128;
    s.dopplerLevel = 1.0f;
    s.minDistance = 1.0f;
    s.maxDistance = 500.0f;
    s.pan2D = 0.0f;
    s.rolloffMode = 0;
    s.bypassEffects = false;
    s.bypassListenerEffects = false;
    s.bypassReverbZones = false;
    m_ConeInsideAngle = 360.0f;
    m_ConeOutsideAngle = 360.0f;
    m_ConeOutsideVolume = 1.0f;
    m_IgnoreListenerPause = false;
    for (AnimationCurve* curve :
         {&s.rolloffCustomCurve, &s.panLevelCustomCurve, &s.spreadCustomCurve, &s.reverbZoneMixCustomCurve})
    {
        if (curve->GetKeyCount() > 0)
        {
            curve->EraseKeys(0, curve->GetKeyCount());
        }
    }
    CheckConsistency();
}

void AudioSource::AddToUpdateLists()
{
    // A source with nothing to play (no clip, no script filter first on its object) stays quiet: a
    // script adds a source first and gives it its clip afterwards, and starting it now could only warn.
    if (!m_Settings.playOnAwake || !IsApplicationPlaying())
    {
        return;
    }
    std::vector<VorlaMix::DSP*> dsps;
    // Taking the front unit relies on GetFilterDSPs returning true only when the list has an
    // entry. The clip is tested first, so filter units are not created for this check when a clip
    // is present.
    if (GetAudioClip() != nullptr || (GetFilterDSPs(true, dsps) && FindCustomFilterOfDSP(dsps.front()) != nullptr))
    {
        Play(0.0);
    }
}

// Nothing of the kit is held while the source is out of the update lists; the next Play builds the
// groups and filter units again.
void AudioSource::RemoveFromUpdateLists()
{
    Stop(true);
    ReleaseChannelGroups();
}

// The order goes from user to used: channels stop first, then the filter units in the wet group
// go, then the groups themselves. The pointers are cleared, so a second call skips them and
// CreateChannelGroups knows to make new ones.
void AudioSource::ReleaseChannelGroups()
{
    Stop(true);
    if (Vorla::GameObject* gameObject = GetGameObjectPtr())
    {
        ReleaseFilterUnitsOf(*gameObject);
    }
    if (m_dryGroup != nullptr)
    {
        SOURCE_CHECK(m_dryGroup->release(), "m_dryGroup->release()");
        m_dryGroup = nullptr;
    }
    if (m_wetGroup != nullptr)
    {
        SOURCE_CHECK(m_wetGroup->release(), "m_wetGroup->release()");
        m_wetGroup = nullptr;
    }
}

// ---- Routing

void AudioSource::CreateChannelGroups()
{
    // May be called before every start: existing groups are kept, and only missing ones are
    // created. Routing is redone each time, so flags changed since the last start take effect.
    AudioManager* manager = GetAudioManager();
    VorlaMix::System* system = manager != nullptr ? manager->GetVorlaMixSystem() : nullptr;
    if (system == nullptr)
    {
        return;
    }
    if (m_dryGroup == nullptr)
    {
        SOURCE_CHECK(system->createChannelGroup("ASrcDryGroup", &m_dryGroup),
                     "GetAudioManager().GetVorlaMixSystem()->createChannelGroup(\"ASrcDryGroup\", &m_dryGroup)");
    }
    if (m_wetGroup == nullptr)
    {
        SOURCE_CHECK(system->createChannelGroup("ASrcWetGroup", &m_wetGroup),
                     "GetAudioManager().GetVorlaMixSystem()->createChannelGroup(\"ASrcWetGroup\", &m_wetGroup)");
    }
    AssignChannelGroups();
}

// Connects the groups as dry to wet to output, or as dry straight to output when effects are
// bypassed, which leaves the filters in the wet group out of the path. Returns quietly until both
// groups exist, so setters may call it before the first Play.
void AudioSource::AssignChannelGroups()
{
    AudioManager* manager = GetAudioManager();
    if (m_dryGroup == nullptr || m_wetGroup == nullptr || manager == nullptr)
    {
        return;
    }
    // A group whose mixer does not resolve (or cannot build its runtime) sends the source to the
    // output group the two flags choose.
    VorlaMix::ChannelGroup* newParentGroup = nullptr;
    const AudioMixerRoutingHooks& routing = GetAudioMixerRoutingHooks();
    const int32_t outputGroupID = m_Settings.outputAudioMixerGroup.GetInstanceID();
    if (outputGroupID != 0 && routing.groupChannelGroup != nullptr)
    {
        newParentGroup = routing.groupChannelGroup(outputGroupID);
    }
    if (newParentGroup == nullptr)
    {
        // Two independent flags pick one of four output groups: bypassListenerEffects chooses
        // between the effect and no-effect pair, and m_IgnoreListenerVolume chooses within the
        // pair.
        if (!m_Settings.bypassListenerEffects)
        {
            newParentGroup = m_IgnoreListenerVolume ? manager->GetChannelGroup_FX_IgnoreVolume()
                                                    : manager->GetChannelGroup_FX_UseVolume();
        }
        else
        {
            newParentGroup = m_IgnoreListenerVolume ? manager->GetChannelGroup_NoFX_IgnoreVolume()
                                                    : manager->GetChannelGroup_NoFX_UseVolume();
        }
    }
    if (newParentGroup == nullptr)
    {
        return;
    }
    VorlaMix::ChannelGroup* parentGroup = nullptr;
    if (m_Settings.bypassEffects)
    {
        SOURCE_CHECK(m_dryGroup->getParentGroup(&parentGroup), "m_dryGroup->getParentGroup(&parentGroup)");
        // The current parent is compared first, so a repeated call leaves an unchanged connection
        // alone. This method runs on every ApplyParameters.
        if (parentGroup != newParentGroup)
        {
            SOURCE_CHECK(newParentGroup->addGroup(m_dryGroup), "newParentGroup->addGroup(m_dryGroup)");
        }
    }
    else
    {
        SOURCE_CHECK(m_dryGroup->getParentGroup(&parentGroup), "m_dryGroup->getParentGroup(&parentGroup)");
        if (parentGroup != m_wetGroup)
        {
            SOURCE_CHECK(m_wetGroup->addGroup(m_dryGroup), "m_wetGroup->addGroup(m_dryGroup)");
        }
        // Cleared so that a failing query can't leave the dry group's parent here and be compared
        // as if it were the wet group's.
        parentGroup = nullptr;
        SOURCE_CHECK(m_wetGroup->getParentGroup(&parentGroup), "m_wetGroup->getParentGroup(&parentGroup)");
        if (parentGroup != newParentGroup)
        {
            SOURCE_CHECK(newParentGroup->addGroup(m_wetGroup), "newParentGroup->addGroup(m_wetGroup)");
        }
    }
    if (Vorla::GameObject* gameObject = GetGameObjectPtr())
    {
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Vorla::Component* component = gameObject->GetComponentAtIndex(i);
            if (component != nullptr && component->IsDerivedFrom(AudioFilter::kClassID))
            {
                // Only units that already exist are switched. Changing the routing must not create
                // filter units for a source that isn't playing.
                if (VorlaMix::DSP* dsp = static_cast<AudioFilter*>(component)->GetExistingDSP())
                {
                    dsp->setActive(!m_Settings.bypassEffects);
                }
            }
        }
    }
}

// With create false, only units that already exist are gathered, which is what Stop needs.
bool AudioSource::GetFilterDSPs(bool create, std::vector<VorlaMix::DSP*>& dsps) const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && GetFilterUnitsOf(*gameObject, create, dsps);
}

// Puts the object's filter units into the wet group. Each unit is removed before it is added, so
// running this again rebuilds the chain instead of inserting a unit twice.
void AudioSource::ApplyFilterDSPs()
{
    if (m_wetGroup == nullptr)
    {
        return;
    }
    std::vector<VorlaMix::DSP*> dsps;
    GetFilterDSPs(true, dsps);
    for (VorlaMix::DSP* dsp : dsps)
    {
        // This unit generates the sound of the main channel, so moving it into the wet group would
        // detach it from the channel that plays it.
        if (dsp == m_PlayingDSP)
        {
            continue;
        }
        SOURCE_CHECK(dsp->remove(), "dsp->remove()");
        SOURCE_CHECK(m_wetGroup->addDSP(dsp, nullptr), "m_wetGroup->addDSP(dsp, 0)");
    }
}

// ---- Playing

AudioClip* AudioSource::GetAudioClip() const
{
    // The clip is stored by instance ID and looked up at each call, so a destroyed clip or an
    // object of another class yields null instead of a stale pointer.
    Object* object = DereferenceInstanceID(m_Settings.audioClip.GetInstanceID());
    return object != nullptr && object->ClassIDOfInstance() == AudioClip::kClassID ? static_cast<AudioClip*>(object)
                                                                                   : nullptr;
}

// Assigning the clip already in use doesn't interrupt it. A different clip stops the main channel
// and the one-shots first, and playback is not restarted.
void AudioSource::SetAudioClip(AudioClip* clip)
{
    const int32_t id = clip != nullptr ? clip->GetInstanceID() : 0;
    if (id != m_Settings.audioClip.GetInstanceID())
    {
        Stop(true);
        m_Settings.audioClip.SetInstanceID(id);
    }
}

// Live channels follow the new route at once, since only the groups above them are reconnected.
void AudioSource::SetOutputAudioMixerGroup(PPtr<AudioMixerGroup> group)
{
    if (!(group == m_Settings.outputAudioMixerGroup))
    {
        m_Settings.outputAudioMixerGroup = group;
        AssignChannelGroups();
    }
}

// Makes the main channel for a source without a clip by playing the first filter unit as the sound
// generator. On success the channel is still paused, and Play finishes its setup.
bool AudioSource::StartScriptFilterChannel()
{
    std::vector<VorlaMix::DSP*> dsps;
    AudioCustomFilter* filter = nullptr;
    if (GetFilterDSPs(true, dsps))
    {
        filter = FindCustomFilterOfDSP(dsps.front());
    }
    // A built-in filter first in the chain has no script to generate sound from either.
    if (filter == nullptr)
    {
        Vorla::GameObject* gameObject = GetGameObjectPtr();
        WarningStringObject(
            FormatString(kOnlyCustomFiltersWarning, gameObject != nullptr ? gameObject->GetName() : "").c_str(),
            GetInstanceID());
        return false;
    }
    // A filter already tied to a listener is refused, because one unit can't serve the listener's
    // chain and generate this source's sound as well.
    if (filter->m_Listener != nullptr)
    {
        WarningStringObject(kScriptFilterSharedWarning, GetInstanceID());
        return false;
    }
    VorlaMix::DSP* dsp = dsps.front();
    AudioManager* manager = GetAudioManager();
    VorlaMix::System* system = manager->GetVorlaMixSystem();
    filter->m_PlayingSource = this;
    m_PlayingDSP = dsp;
    // An earlier ApplyFilterDSPs may have put the unit into the wet group, so it is taken out
    // before it becomes a channel's generator.
    SOURCE_CHECK(m_PlayingDSP->remove(), "m_PlayingDSP->remove()");
    VorlaMix::Channel* kitChannel = nullptr;
    // Starts paused, so that nothing is heard before group, volume and position are set.
    const VORLAMIX_RESULT result = system->playDSP(VORLAMIX_CHANNEL_FREE, dsp, true, &kitChannel);
    if (result != VORLAMIX_OK || kitChannel == nullptr)
    {
        if (result == VORLAMIX_ERR_CHANNEL_ALLOC)
        {
            WarningStringObject(kOutOfChannelsWarning, GetInstanceID());
        }
        else
        {
            ErrorString(FormatString(kPlayError, VorlaMix_ErrorString(result)).c_str());
        }
        return false;
    }
    const VORLAMIX_MODE mode = 0x52;
    SOURCE_CHECK(kitChannel->setMode(mode), "fmodChannel->setMode (mode)");
    int samplerate = 0;
    SOURCE_CHECK(system->getSoftwareFormat(&samplerate, nullptr, nullptr, nullptr, nullptr, nullptr),
                 "GetAudioManager().GetVorlaMixSystem()->getSoftwareFormat(&samplerate, NULL, NULL, NULL, NULL, NULL)");
    // The channel runs at the mixer's own output rate, so the samples the script generates are not
    // resampled.
    SOURCE_CHECK(kitChannel->setFrequency(float(samplerate)), "fmodChannel->setFrequency(samplerate)");
    // There is no clip behind this channel, hence the empty sound handle.
    m_Channel = SoundChannel::Create(SoundHandle(), true);
    m_Channel->SetVorlaMixChannel(kitChannel);
    // The owner link is what lets the end of the channel reach ChannelEnded.
    m_Channel->m_Owner = this;
    return true;
}

// Starts or resumes the main channel. Missing or disabled audio returns silently, while an
// inactive source logs a warning. The time is handed to the manager for scheduling and is ignored
// when a paused channel resumes.
void AudioSource::Play(double time)
{
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr || manager->GetDisableAudio() || manager->GetVorlaMixSystem() == nullptr)
    {
        return;
    }
    if (!IsActiveAndEnabled())
    {
        WarningStringObject(kDisabledSourceWarning, GetInstanceID());
        return;
    }
    // The groups must exist before a channel is made, because the channel is attached to the dry
    // group before it may sound.
    CreateChannelGroups();
    const AudioMixerRoutingHooks& routing = GetAudioMixerRoutingHooks();
    const int32_t outputGroupID = m_Settings.outputAudioMixerGroup.GetInstanceID();
    if (outputGroupID != 0 && routing.wakeOutputChain != nullptr)
    {
        routing.wakeOutputChain(outputGroupID);
    }
    AudioClip* clip = GetAudioClip();
    if (clip != nullptr && clip->GetLoadState() == 0)
    {
        clip->LoadAudioData();
    }
    if (m_Channel.IsValid())
    {
        m_Channel->setChannelGroup(m_dryGroup);
        // A paused channel goes on from where it was instead of starting over. UpdatePauseState
        // stores a pause by the manager in the same flag, so a channel held that way takes this
        // path too.
        if (m_Channel->m_Paused)
        {
            ApplyParameters();
            m_Paused = false;
            UpdatePauseState();
            return;
        }
        // A main channel that is already sounding is restarted from the beginning, while running
        // one-shots are left to finish.
        Stop(false);
    }
    if (!m_Channel.IsValid())
    {
        if (clip != nullptr)
        {
            m_Channel = clip->CreateChannel(true, 0);
            if (!m_Channel.IsValid())
            {
                return;
            }
            m_Channel->m_Owner = this;
        }
        else if (!StartScriptFilterChannel())
        {
            return;
        }
    }
    if (!m_Channel.IsValid())
    {
        return;
    }
    m_Channel->setChannelGroup(m_dryGroup);
    ApplyFilterDSPs();
    ApplyParameters();
    const Vector3f position = GetWorldPosition();
    // No movement has been measured yet, so the channel starts with zero velocity and therefore
    // without a Doppler shift.
    Update3DAttributes(m_Channel, position, Vector3f(0.0f, 0.0f, 0.0f));
    m_Channel->SetPositionPCM(0);
    manager->ScheduleSource(*this, time);
    m_ScheduledTime = time;
    m_Paused = false;
    // Comes last on purpose: until here the channel could be heard with default volume, position
    // or routing.
    UpdatePauseState();
}

// Every call gets its own channel, so the same clip can overlap itself and the main channel keeps
// playing. The volume scale stays with the channel, which lets later changes of the source's
// volume keep the relation between them.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr || manager->GetDisableAudio() || manager->GetVorlaMixSystem() == nullptr)
    {
        return;
    }
    if (!IsActiveAndEnabled())
    {
        WarningStringObject(kDisabledSourceWarning, GetInstanceID());
        return;
    }
    CreateChannelGroups();
    if (clip.GetLoadState() == 0)
    {
        clip.LoadAudioData();
    }
    SoundChannel channel = clip.CreateChannel(true, 0);
    if (!channel.IsValid())
    {
        return;
    }
    // The flag and the scale are stored before UpdateVolume, which works from the channel's own
    // fields.
    channel->m_IsOneShot = true;
    channel->m_OneShotVolumeScale = volumeScale;
    channel->m_Volume = m_Settings.volume;
    channel->UpdateVolume();
    channel->SetLoop(false);
    channel->m_Owner = this;
    ApplyFilterDSPs();
    if (m_dryGroup != nullptr)
    {
        channel->setChannelGroup(m_dryGroup);
    }
    const Vector3f position = GetWorldPosition();
    const VORLAMIX_VECTOR pos{position.x, position.y, position.z};
    channel->set3DAttributes(&pos, nullptr);
    // Added before ApplyParameters, because the setters reach one-shots only through this list.
    m_OneShots.push_back(channel);
    ApplyParameters();
    manager->AddAudioSource(*this);
    // The pause flag belongs to the whole source, so a one-shot also resumes a main channel that
    // was paused.
    m_Paused = false;
    UpdatePauseState();
}

// Ends the main channel and, on request, the one-shots. With stopOneShots false, the filters and
// the manager's entry stay for as long as a one-shot remains.
void AudioSource::Stop(bool stopOneShots)
{
    AudioManager* manager = GetAudioManager();
    m_HasScheduledStart = false;
    if (!m_Channel.IsNull())
    {
        // Taken out first: the end it reports while stopping finds no main channel any more.
        SoundChannel main = std::move(m_Channel);
        if (main.IsValid())
        {
            // With the owner cleared, the end of this channel is not reported back while Stop is
            // still working on the source.
            main->m_Owner = nullptr;
            main->Stop();
        }
        // The shared data can outlive the channel, so its target is cleared even when the channel
        // has already become invalid.
        if (main.GetSharedData() != nullptr)
        {
            main.GetSharedData()->ClearTarget();
        }
        if (manager != nullptr)
        {
            manager->UnscheduleSource(*this);
        }
    }
    if (stopOneShots)
    {
        // The list holds copies and stops them when this block closes. Each one-shot still has its
        // owner, so its end comes back through ChannelEnded and removes it from m_OneShots, which
        // couldn't be iterated directly meanwhile.
        SoundChannelStopList stopList;
        for (const SoundChannel& oneShot : m_OneShots)
        {
            stopList.Add(oneShot);
        }
    }
    if (m_PlayingDSP != nullptr)
    {
        SOURCE_CHECK(m_PlayingDSP->remove(), "m_PlayingDSP->remove()");
        if (AudioCustomFilter* filter = FindCustomFilterOfDSP(m_PlayingDSP))
        {
            // Releases the filter from this source; StartScriptFilterChannel sets both links again
            // at the next start.
            filter->m_PlayingSource = nullptr;
        }
        m_PlayingDSP = nullptr;
    }
    // One-shots sound through the same wet group, so the filters are detached only once none is
    // left. This must follow the block that stops them, or the list would still be full.
    if (m_OneShots.empty())
    {
        std::vector<VorlaMix::DSP*> dsps;
        GetFilterDSPs(false, dsps);
        for (VorlaMix::DSP* dsp : dsps)
        {
            SOURCE_CHECK(dsp->remove(), "dsp->remove()");
        }
        if (manager != nullptr)
        {
            manager->RemoveAudioSource(*this);
        }
    }
}

// Tells the main channel from a one-shot by comparison. A main channel also takes its pending
// start and its place in the schedule with it; a one-shot only leaves the list.
void AudioSource::ChannelEnded(const SoundChannel& channel)
{
    if (!m_Channel.IsNull() && channel == m_Channel)
    {
        if (m_Channel.GetSharedData() != nullptr)
        {
            m_Channel.GetSharedData()->ClearTarget();
        }
        m_Channel = SoundChannel();
        m_HasScheduledStart = false;
        if (AudioManager* manager = GetAudioManager())
        {
            manager->UnscheduleSource(*this);
        }
        return;
    }
    m_OneShots.erase(std::remove(m_OneShots.begin(), m_OneShots.end(), channel), m_OneShots.end());
}

void AudioSource::ScheduleStartOnDSPClock(uint64_t dspClock)
{
    if (m_Channel.IsValid())
    {
        // The kit takes the 64-bit clock as two halves: 0x100000005 is passed as 1 and 5. The flag
        // lets UpdatePauseState know that there is a start time to shift.
        m_Channel->setDelay(VORLAMIX_DELAYTYPE_DSPCLOCK_START, uint32_t(dspClock >> 32), uint32_t(dspClock));
        m_HasScheduledStart = true;
    }
}

// Holds the one-shots as well as the main channel, because the pause is applied to each live
// channel.
void AudioSource::Pause()
{
    m_Paused = true;
    UpdatePauseState();
}

// Combines the source's own pause with the manager's and writes the result to the live channels.
// It also keeps scheduled starts in step with a manager pause, using a nonzero
// m_PauseStartDSPClock as the sign that such a pause is running.
void AudioSource::UpdatePauseState()
{
    AudioManager* manager = GetAudioManager();
    const bool managerPaused = manager != nullptr && manager->IsAudioPaused(m_IgnoreListenerPause);
    if (managerPaused && m_PauseStartDSPClock == 0)
    {
        m_PauseStartDSPClock = manager->GetDSPClock();
    }
    else if (!managerPaused && m_PauseStartDSPClock != 0)
    {
        if (m_HasScheduledStart && m_Channel.IsValid() && manager != nullptr)
        {
            unsigned int hi = 0;
            unsigned int lo = 0;
            m_Channel->getDelay(VORLAMIX_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
            // The DSP clock keeps counting during the pause, so the start moves back by the time
            // spent paused. A start at 5000, paused at 1000 and resumed at 3000, becomes 7000.
            const uint64_t delay = ((uint64_t(hi) << 32) | lo) + (manager->GetDSPClock() - m_PauseStartDSPClock);
            m_Channel->setDelay(VORLAMIX_DELAYTYPE_DSPCLOCK_START, uint32_t(delay >> 32), uint32_t(delay));
        }
        m_PauseStartDSPClock = 0;
    }
    const bool paused = m_Paused || managerPaused;
    ForEachLiveChannel(
        [paused](SoundChannelInstance& channel, bool)
        {
            channel.m_Paused = paused;
            channel.UpdatePauseState();
        });
}

// Looks at the main channel alone, so a source sounding only one-shots reports false. The
// manager's pause isn't considered, since only m_Paused is tested.
bool AudioSource::IsPlaying() const
{
    if (!m_Channel.IsValid())
    {
        return false;
    }
    bool playing = false;
    if (m_Channel->isPlaying(&playing) != VORLAMIX_OK)
    {
        return false;
    }
    return !m_Paused;
}

// Time of the main channel in seconds, so 1500 ms gives 1.5. Without a live channel it is 0.
float AudioSource::GetTime() const
{
    if (!m_Channel.IsValid())
    {
        return 0.0f;
    }
    unsigned int positionMs = 0;
    m_Channel->GetPositionMS(&positionMs);
    return float(positionMs) / 1000.0f;
}

// ---- Settings

template <class F>
void AudioSource::ForEachLiveChannel(F&& f)
{
    // The second argument tells the callback whether it has the main channel; SetLoop needs that
    // to keep one-shots from looping.
    if (m_Channel.IsValid())
    {
        f(*m_Channel.Get(), true);
    }
    // A copy: a channel may end while it is changed.
    const std::vector<SoundChannel> oneShots = m_OneShots;
    for (const SoundChannel& oneShot : oneShots)
    {
        if (oneShot.IsValid())
        {
            f(*oneShot.Get(), false);
        }
    }
}

// Like the other setters, stores the limited value first and then updates the live channels, so
// the value also holds for channels started later.
void AudioSource::SetVolume(float volume)
{
    m_Settings.volume = ClampAudioSetting(volume, 0.0f, 1.0f, m_Settings.volume);
    ForEachLiveChannel(
        [this](SoundChannelInstance& channel, bool)
        {
            channel.m_Volume = m_Settings.volume;
            channel.UpdateVolume();
        });
}

// A refused pitch leaves both the stored value and the channels as they were. ApplyParameters
// comes through here as well, so a stored negative pitch is checked against the current clip at
// each start.
void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        WarningStringObject(kInfinitePitchWarning, GetInstanceID());
        return;
    }
    if (std::isnan(pitch))
    {
        WarningStringObject(kNaNPitchWarning, GetInstanceID());
        return;
    }
    AudioClip* clip = GetAudioClip();
    // Playing backwards is refused only when the clip's compression format and load type are both
    // nonzero; if either is zero, a negative pitch goes through.
    if (clip != nullptr && pitch < 0.0f && clip->m_CompressionFormat != 0 && clip->m_LoadType != 0)
    {
        WarningStringObject(kNegativePitchWarning, GetInstanceID());
        return;
    }
    m_Settings.pitch = pitch;
    ForEachLiveChannel(
        [this](SoundChannelInstance& channel, bool)
        {
            channel.m_Pitch = m_Settings.pitch;
            channel.UpdatePitch();
        });
}

// A looping one-shot would never end and so never leave m_OneShots, which is why only the main
// channel receives the flag.
void AudioSource::SetLoop(bool loop)
{
    m_Settings.loop = loop;
    ForEachLiveChannel([loop](SoundChannelInstance& channel, bool isMain) { channel.SetLoop(isMain && loop); });
}

void AudioSource::SetMute(bool mute)
{
    m_Settings.mute = mute;
    ForEachLiveChannel([mute](SoundChannelInstance& channel, bool) { channel.setMute(mute); });
}

void AudioSource::SetPriority(int32_t priority)
{
    m_Settings.priority = std::clamp(priority, 0, 256);
    ForEachLiveChannel([this](SoundChannelInstance& channel, bool) { channel.setPriority(m_Settings.priority); });
}

// A NaN is ignored, but the pair is still sent. The maximum isn't adjusted here; SetMaxDistance is
// what enforces the order of the two.
void AudioSource::SetMinDistance(float distance)
{
    if (!std::isnan(distance))
    {
        m_Settings.minDistance = std::max(distance, 0.0f);
    }
    ForEachLiveChannel([this](SoundChannelInstance& channel, bool)
                       { channel.set3DMinMaxDistance(m_Settings.minDistance, m_Settings.maxDistance); });
}

void AudioSource::SetMaxDistance(float distance)
{
    if (!std::isnan(distance))
    {
        // The maximum can't fall below the current minimum: with a minimum of 10, a request for 5
        // stores 10.
        m_Settings.maxDistance = std::max(distance, m_Settings.minDistance);
    }
    ForEachLiveChannel([this](SoundChannelInstance& channel, bool)
                       { channel.set3DMinMaxDistance(m_Settings.minDistance, m_Settings.maxDistance); });
}

void AudioSource::SetPan(float pan)
{
    m_Settings.pan2D = ClampAudioSetting(pan, -1.0f, 1.0f, m_Settings.pan2D);
    ForEachLiveChannel([this](SoundChannelInstance& channel, bool) { channel.setPan(m_Settings.pan2D); });
}

void AudioSource::SetDopplerLevel(float level)
{
    m_Settings.dopplerLevel = ClampAudioSetting(level, 0.0f, 5.0f, m_Settings.dopplerLevel);
    ForEachLiveChannel([this](SoundChannelInstance& channel, bool)
                       { channel.set3DDopplerLevel(m_Settings.dopplerLevel); });
}

// The kit takes the three cone values in one call, so this sends them together, and the other two
// cone setters store their value and then call this one.
void AudioSource::SetConeInsideAngle(float angle)
{
    m_ConeInsideAngle = angle;
    ForEachLiveChannel([this](SoundChannelInstance& channel, bool)
                       { channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume); });
}

void AudioSource::SetConeOutsideAngle(float angle)
{
    m_ConeOutsideAngle = angle;
    SetConeInsideAngle(m_ConeInsideAngle);
}

void AudioSource::SetConeOutsideVolume(float volume)
{
    m_ConeOutsideVolume = ClampAudioSetting(volume, 0.0f, 1.0f, m_ConeOutsideVolume);
    SetConeInsideAngle(m_ConeInsideAngle);
}

// Reads the blend at the source itself. For a curve with several keys this is only its near end,
// not a summary of the whole curve.
float AudioSource::GetSpatialBlend() const
{
    return EvaluateDistanceCurve(m_Settings.panLevelCustomCurve, 0.0f);
}

// Replaces a custom pan curve by a constant. Channels pick up the new level at the next 3D update,
// since nothing is sent from here.
void AudioSource::SetSpatialBlend(float blend)
{
    ResetToSingleKey(m_Settings.panLevelCustomCurve, ClampAudioSetting(blend, 0.0f, 1.0f, 0.0f));
}

// Feeds each stored setting back through its own setter, which limits it again and sends it to the
// live channels. The minimum distance goes before the maximum, because the maximum is checked
// against it.
void AudioSource::ApplyParameters()
{
    AssignChannelGroups();
    SetConeOutsideAngle(m_ConeOutsideAngle);
    SetConeInsideAngle(m_ConeInsideAngle);
    SetConeOutsideVolume(m_ConeOutsideVolume);
    SetDopplerLevel(m_Settings.dopplerLevel);
    SetPitch(m_Settings.pitch);
    SetPriority(m_Settings.priority);
    SetMinDistance(m_Settings.minDistance);
    SetMaxDistance(m_Settings.maxDistance);
    SetPan(m_Settings.pan2D);
    SetVolume(m_Settings.volume);
    SetLoop(m_Settings.loop);
    SetMute(m_Settings.mute);
}

// ---- 3D update

void AudioSource::Update()
{
    // Both this and FixedUpdate may be called for the same source; the velocity mode lets only one
    // of them do the work, so a movement isn't measured twice.
    RunUpdate3D(kVelocityUpdateDynamic);
}

void AudioSource::FixedUpdate()
{
    RunUpdate3D(kVelocityUpdateFixed);
}

void AudioSource::RunUpdate3D(uint32_t mode)
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        return;
    }
    if (m_VelocityUpdateMode == kVelocityUpdateUnknown)
    {
        // Resolved on the first update and then kept, so later updates skip the query.
        m_VelocityUpdateMode = static_cast<uint32_t>(AudioManager::GetVelocityUpdateMode(*gameObject));
    }
    if (m_VelocityUpdateMode != mode || !IsActiveAndEnabled())
    {
        return;
    }
    // One velocity for every channel of the step: measured before any channel stores the position.
    const Vector3f position = GetWorldPosition();
    const TimeManager* time = GetTimeManager();
    // Without a time manager the factor is 0, which gives zero velocity. Moving 0.5 units along x
    // with an inverse delta of 50 gives 25 units per second.
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    Vector3f velocity((position.x - m_LastPosition.x) * inverseDelta, (position.y - m_LastPosition.y) * inverseDelta,
                      (position.z - m_LastPosition.z) * inverseDelta);
    // A rigidbody on the object itself (not a parent's) knows the velocity better.
    if (Vorla::Component* rigidbody = gameObject->FindComponentOfExactClass(kSourceRigidbodyClassID))
    {
        if (const IPhysics* physics = GetIPhysics())
        {
            velocity = physics->GetRigidbodyVelocity(rigidbody);
        }
    }
    // A copy, since a one-shot that ends during the loop is erased from the member list by
    // ChannelEnded.
    const std::vector<SoundChannel> oneShots = m_OneShots;
    for (const SoundChannel& oneShot : oneShots)
    {
        if (oneShot.IsValid())
        {
            Update3DAttributes(oneShot, position, velocity);
        }
    }
    if (m_Channel.IsValid())
    {
        Update3DAttributes(m_Channel, position, velocity);
    }
    // Stored only after the channels are done, so the next step measures from exactly the position
    // they were given.
    m_LastPosition = position;
}

// Sends position, velocity and the distance-driven settings to one channel. Returns false, with
// nothing sent, when the channel or its kit handle is gone; other results of the playing query
// don't matter.
bool AudioSource::Update3DAttributes(const SoundChannel& channel, const Vector3f& position, const Vector3f& velocity)
{
    SoundChannelInstance* instance = channel.Get();
    if (instance == nullptr)
    {
        return false;
    }
    bool playing = false;
    if (instance->isPlaying(&playing) == VORLAMIX_ERR_INVALID_HANDLE)
    {
        return false;
    }
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    auto* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransform()) : nullptr;
    if (transform != nullptr)
    {
        Vector3f euler = QuaternionToEuler(transform->GetRotation());
        for (float* angle : {&euler.x, &euler.y, &euler.z})
        {
            *angle = std::fmod(*angle, kSourceTwoPi);
            if (*angle < 0.0f)
            {
                *angle += kSourceTwoPi;
            }
        }
        const float length = std::sqrt(euler.x * euler.x + euler.y * euler.y + euler.z * euler.z);
        VORLAMIX_VECTOR orientation{0.0f, 0.0f, 0.0f};
        if (length > 0.00001f)
        {
            orientation = VORLAMIX_VECTOR{euler.x / length, euler.y / length, euler.z / length};
        }
        instance->set3DConeOrientation(&orientation);
    }
    const VORLAMIX_VECTOR pos{position.x, position.y, position.z};
    const VORLAMIX_VECTOR vel{velocity.x, velocity.y, velocity.z};
    instance->set3DAttributes(&pos, &vel);

    AudioManager* manager = GetAudioManager();
    auto* listener = manager != nullptr ? static_cast<AudioListener*>(manager->GetActiveListener()) : nullptr;
    if (listener != nullptr)
    {
        const Vector3f& ear = listener->GetLastPosition();
        const float dx = position.x - ear.x;
        const float dy = position.y - ear.y;
        const float dz = position.z - ear.z;
        // Distance as a fraction of the maximum, which is the time axis of the curves: 250 units
        // away with a maximum of 500 reads them at 0.5. Beyond the maximum, evaluation stays at
        // the last key.
        const float r = std::sqrt(dx * dx + dy * dy + dz * dz) / m_Settings.maxDistance;
        instance->set3DPanLevel(EvaluateDistanceCurve(m_Settings.panLevelCustomCurve, r));

        const float mix =
            m_Settings.bypassReverbZones ? 0.0f : EvaluateDistanceCurve(m_Settings.reverbZoneMixCustomCurve, r);
        // Converts the mix to a logarithmic room level in hundredths of a decibel. A mix of 0
        // keeps -10000, which is silence, 0.1 gives -2000, and 1 gives 0. Above 1 the scale is
        // linear, so 1.05 gives about 500, capped at 10000. The logarithm is never taken of zero.
        int32_t room = -10000;
        if (mix > 1.0f)
        {
            room = static_cast<int32_t>(std::min((mix - 1.0f) * 10000.0f, 10000.0f));
        }
        else if (mix > 0.0f)
        {
            room = static_cast<int32_t>(std::log10(mix) * 2000.0f);
        }
        VORLAMIX_REVERB_CHANNELPROPERTIES properties{};
        // The current properties are read first, so that only the room level changes when they are
        // written back.
        instance->getReverbProperties(&properties);
        properties.Room = room;
        instance->setReverbProperties(&properties);

        if (GetAudioClip() != nullptr)
        {
            // The curve holds a fraction of a full circle, so 0.25 spreads the sound over 90
            // degrees. The test looks at the source's own clip, even when the channel is a
            // one-shot of another.
            instance->set3DSpread(EvaluateDistanceCurve(m_Settings.spreadCustomCurve, r) * 360.0f);
        }
        if (gameObject != nullptr)
        {
            if (auto* lowPass = static_cast<AudioLowPassFilter*>(
                    gameObject->FindComponentDerivedFrom(AudioLowPassFilter::kClassID)))
            {
                const AnimationCurve& curve = lowPass->GetCurve();
                // Only a curve with at least two keys varies with distance. With fewer, the filter
                // keeps the cutoff it was given.
                if (curve.GetKeyCount() >= 2)
                {
                    lowPass->SetCutoffFromLevel(EvaluateDistanceCurve(curve, r));
                }
            }
        }
    }
    return true;
}

// Makes the class known to the engine and installs the callbacks through which other audio code
// reaches sources. This has to run before the audio system carries out its release or reload
// steps.
void RegisterAudioSourceClasses()
{
    RegisterClassImplementation(
        AudioSource::kClassID, ClassImplementation{&ProduceObject<AudioSource>, int32_t(sizeof(AudioSource)),
                                                   &AudioSource::InitializeClass, nullptr, &AudioSource::CleanupClass});
    SetAudioSourceMaxDistanceQuery(&QuerySourceMaxDistance);
    SetStopSourcePlayingFilterFunction(&StopSourcePlayingFilter);
    AudioSystemSteps& steps = GetAudioSystemSteps();
    steps.releaseSources = []
    {
        // Works on a copy of the set, because stopping channels can run other code, and a source
        // created or destroyed meanwhile would invalidate the iterators.
        for (AudioSource* source : std::vector<AudioSource*>(LiveSources().begin(), LiveSources().end()))
        {
            source->ReleaseChannelGroups();
        }
    };
    steps.reloadSources = []
    {
        for (AudioSource* source : std::vector<AudioSource*>(LiveSources().begin(), LiveSources().end()))
        {
            // Active sources get their settings applied again. Sounds that the release step
            // stopped are not restarted, and the groups come back with the next Play.
            source->AfterLoad(0);
        }
    };
}
