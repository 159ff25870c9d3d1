/*
 * Runs the engine's audio on top of the VorlaMix system: it loads and clamps the audio settings,
 * starts or resets the kit to match them, and drives the listed sources, listeners, mixers and
 * reverb zones. AfterLoad brings the system up, Update and FixedUpdate walk the lists, and
 * CleanupBeforeDelete takes it down. Scheduling and pausing share the DSP clock, so a start time
 * can leave out the frames spent paused. Device changes are only marked when reported; the next
 * Update carries out the reset and tells scripts. With no system, the updates return early and
 * sound creation answers null.
 */
#include "Runtime/Audio/Manager/AudioManager.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/Effects/AudioPluginEffect.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioClockRecord.h"
#include "Runtime/Audio/Manager/ScriptCallbackBuffer.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/PlayerServices.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int32_t kRigidbodyClassID = 54;
// The volume field is shown as a slider in the editor's settings view.
constexpr int32_t kVolumeMetaFlags = 2048;

// A NaN is not ordered by clamp, so it takes the low end instead.
float ClampFloat(float value, float low, float high)
{
    return std::isnan(value) ? low : std::clamp(value, low, high);
}
} // namespace

AudioSystemSteps& GetAudioSystemSteps()
{
    // Built on the first call, so code that fills the steps during static initialisation does not
    // depend on the order in which source files are initialised. The hooks and the clock record
    // below work the same way.
    static AudioSystemSteps steps;
    return steps;
}

AudioMixerRoutingHooks& GetAudioMixerRoutingHooks()
{
    static AudioMixerRoutingHooks hooks;
    return hooks;
}

AudioClockRecord& GetAudioClockRecord()
{
    static AudioClockRecord record;
    return record;
}

// Logs a failed kit call with its place and text, then hands the result back unchanged, so one
// expression can both report a failure and test for it.
VORLAMIX_RESULT CheckKitCall(VORLAMIX_RESULT result, const char* file, int line, const char* callText)
{
    if (result != VORLAMIX_OK)
    {
        ErrorString(FormatString("%s(%d) : Error executing %s (%s)", file, line, callText, VorlaMix_ErrorString(result))
                        .c_str());
    }
    return result;
}

AudioManager::AudioManager(MemLabelIdentifier label)
    : GlobalGameManager(label)
{
}

AudioManager::~AudioManager() = default;

template <class TransferT>
void AudioManager::Transfer(TransferT& transfer)
{
    // The sequence of these calls is the serialized layout, shared by reading and writing;
    // reordering, adding or removing a field changes the data format.
    transfer.Transfer(m_Volume, "m_Volume", kVolumeMetaFlags);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_Requested.speakerMode, "Default Speaker Mode");
    transfer.Transfer(m_Requested.sampleRate, "m_SampleRate");
    transfer.Transfer(m_Requested.dspBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_Requested.virtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(m_Requested.realVoiceCount, "m_RealVoiceCount");
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    // Pads after the m_DisableAudio flag, so that whatever follows starts on an aligned offset.
    transfer.Align();
}

void AudioManager::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void AudioManager::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

// The transferred fields are plain numbers and a flag, with no object references to remap.
void AudioManager::Transfer_Remap(RemapTransfer&) {}

void AudioManager::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), GetClassName(), this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void AudioManager::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void AudioManager::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    transfer.TransferRoot(*this, GetClassName());
}

// Brings loaded values into the ranges the rest of the class relies on. Zero stays legal for the
// sample rate and the buffer size, while the speaker mode starts at 1, which shuts out
// VORLAMIX_SPEAKERMODE_RAW, and both voice counts are at least 1.
void AudioManager::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    m_Volume = ClampFloat(m_Volume, 0.0f, 1.0f);
    m_RolloffScale = ClampFloat(m_RolloffScale, 0.0f, 10.0f);
    m_DopplerFactor = ClampFloat(m_DopplerFactor, 0.0f, 10.0f);
    m_Requested.speakerMode = std::clamp(m_Requested.speakerMode, 1, 7);
    m_Requested.sampleRate = std::clamp(m_Requested.sampleRate, 0, 96000);
    m_Requested.dspBufferSize = std::clamp(m_Requested.dspBufferSize, 0, 8192);
    m_Requested.virtualVoiceCount = std::clamp(m_Requested.virtualVoiceCount, 1, 4095);
    m_Requested.realVoiceCount = std::clamp(m_Requested.realVoiceCount, 1, 255);
}

void AudioManager::AfterLoad(int32_t mode)
{
    GlobalGameManager::AfterLoad(mode);
    if (m_DisableAudio)
    {
        return;
    }
    if (m_VorlaMixSystem == nullptr)
    {
        InitializeSoundSystem();
        m_ListenerPause = false;
        // Start-up can fail and leave the system null, so it is tested again here and after the
        // reset below; the calls further down dereference it.
        if (m_VorlaMixSystem == nullptr)
        {
            return;
        }
    }
    // A system that was already running, or that came up with other settings than requested, is
    // reset until it matches the request; equal settings skip the costly path.
    if (!(m_Active == m_Requested))
    {
        ResetSoundSystem();
        if (m_VorlaMixSystem == nullptr)
        {
            return;
        }
    }
    // Volume and 3D settings are applied on every load, even when no reset was needed, because
    // they are not part of the m_Requested comparison.
    m_AppliedVolume = m_Volume;
    if (m_ChannelGroup_FX_UseVolume != nullptr)
    {
        VORLAMIX_CHECK(m_ChannelGroup_FX_UseVolume->setVolumeScale(m_AppliedVolume));
    }
    if (m_ChannelGroup_NoFX_UseVolume != nullptr)
    {
        VORLAMIX_CHECK(m_ChannelGroup_NoFX_UseVolume->setVolumeScale(m_AppliedVolume));
    }
    VORLAMIX_CHECK(m_VorlaMixSystem->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale));
}

void AudioManager::CleanupBeforeDelete()
{
    // The lists do not own their members. Clearing them unlinks each node, so a member that
    // outlives the manager is not left pointing at a destroyed list root.
    m_Sources.Clear();
    m_Listeners.Clear();
    m_ScheduledSources.Clear();
    m_Mixers.Clear();
    m_ReverbZones.Clear();
    if (m_VorlaMixSystem != nullptr)
    {
        // Shutdown needs the system alive, so release comes after it; the null pointer then sends
        // later calls into their early returns.
        ShutdownSoundSystem();
        VORLAMIX_CHECK(m_VorlaMixSystem->release());
        m_VorlaMixSystem = nullptr;
    }
    m_MasterDSPEffect.reset();
    m_ScriptCallbackBuffer.reset();
    GlobalGameManager::CleanupBeforeDelete();
}

// Mixers go first, then due schedules, so that a source scheduled since the last frame is already
// listed when the sources are updated. The kit's own update follows the members' changes, and a
// pending reset waits until the list walks are over. ForEach remembers the next node before each
// call, so a member may unlink itself during its update but must not unlink the one after it.
void AudioManager::Update()
{
    if (m_VorlaMixSystem == nullptr)
    {
        return;
    }
    const TimeManager* time = GetTimeManager();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    m_Mixers.ForEach([deltaTime](AudioMixerMember& mixer) { mixer.MixerUpdate(deltaTime); });
    ProcessScheduledSources();
    m_Listeners.ForEach([](AudioListenerMember& listener) { listener.AudioUpdate(); });
    m_Sources.ForEach([](AudioSourceMember& source) { source.AudioUpdate(); });
    m_ReverbZones.ForEach([](AudioReverbZoneMember& zone) { zone.AudioUpdate(); });

    AudioClockRecord& clock = GetAudioClockRecord();
    int rate = 0;
    if (VORLAMIX_CHECK(m_VorlaMixSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr)) ==
        VORLAMIX_OK)
    {
        clock.sampleRate.store(uint32_t(rate), std::memory_order_relaxed);
    }
    // Separate load and store are enough as long as the main thread is the sole writer of the
    // flags. Bit 0 stays set once an update has run; bit 1 follows the player's pause state, so a
    // paused player gives 3 and a running one 1.
    uint32_t flags = clock.flags.load(std::memory_order_relaxed) | 1u;
    flags = GetPlayerPause() != kPlayerRunning ? (flags | 2u) : (flags & ~2u);
    clock.flags.store(flags, std::memory_order_relaxed);

    VORLAMIX_CHECK(m_VorlaMixSystem->update());
    if (m_ResetNeeded)
    {
        // Cleared before the reset, so that a request made while it runs is kept for the next
        // Update.
        m_ResetNeeded = false;
        ResetSoundSystem();
    }
    InvokeConfigurationChanged();
}

void AudioManager::FixedUpdate()
{
    if (m_VorlaMixSystem == nullptr)
    {
        return;
    }
    m_Listeners.ForEach([](AudioListenerMember& listener) { listener.AudioFixedUpdate(); });
    m_Sources.ForEach([](AudioSourceMember& source) { source.AudioFixedUpdate(); });
}

// Hands each waiting source its start clock and moves it to the regular list. The clock is read
// once, so sources with equal delays in the same pass start on the same frame. A start of 0.0 sets
// no clock delay at all.
void AudioManager::ProcessScheduledSources()
{
    const uint64_t now = GetDSPClock();
    m_ScheduledSources.ForEach(
        [this, now](AudioSourceMember& source)
        {
            if (source.scheduledStart != 0.0)
            {
                int rate = 0;
                VORLAMIX_CHECK(m_VorlaMixSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr));
                // Positive starts are on the audio clock without paused time; negative ones are
                // delays from now.
                const double frames = source.scheduledStart > 0.0
                                          ? source.scheduledStart * rate + double(m_PausedClockTotal)
                                          : -source.scheduledStart * rate + double(now);
                source.ScheduleStartOnDSPClock(uint64_t(frames));
            }
            // Unlinking only affects the schedule; the source's other node keeps its place in
            // m_Sources, or is added below if it had none.
            source.scheduledNode.Unlink();
            if (!source.listNode.IsLinked())
            {
                m_Sources.PushBack(source.listNode, source);
            }
            // Comes after the start clock is set, so a source scheduled during a pause still picks
            // up the current pause state.
            source.ApplyPauseState();
        });
    m_ScheduledSources.Clear();
}

void AudioManager::AddAudioSource(AudioSourceMember& source)
{
    m_Sources.PushBack(source.listNode, source);
}

void AudioManager::RemoveAudioSource(AudioSourceMember& source)
{
    // A source can sit in both lists at once through its two nodes, so both must be unlinked
    // before it is destroyed.
    source.scheduledNode.Unlink();
    source.listNode.Unlink();
}

// Scheduling again replaces the earlier start and moves the source to the end of the queue, so a
// source has at most one pending start. The sign of start chooses its meaning: positive is a time
// on the audio clock, negative a delay in seconds, and zero no delay.
void AudioManager::ScheduleSource(AudioSourceMember& source, double start)
{
    source.scheduledNode.Unlink();
    source.scheduledStart = start;
    m_ScheduledSources.PushBack(source.scheduledNode, source);
}

void AudioManager::UnscheduleSource(AudioSourceMember& source)
{
    source.scheduledNode.Unlink();
}

void AudioManager::AddAudioListener(AudioListenerMember& listener)
{
    m_Listeners.PushBack(listener.listNode, listener);
}

void AudioManager::RemoveAudioListener(AudioListenerMember& listener)
{
    listener.listNode.Unlink();
}

void AudioManager::AddAudioMixer(AudioMixerMember& mixer)
{
    m_Mixers.PushBack(mixer.listNode, mixer);
}

void AudioManager::RemoveAudioMixer(AudioMixerMember& mixer)
{
    mixer.listNode.Unlink();
}

void AudioManager::RefreshRouting()
{
    // Sources first, so that a source routed into a group muted since it was routed lands in its
    // mixer's "MuteGroup" before the mixers are re-parented.
    m_Sources.ForEach([](AudioSourceMember& source) { source.ApplyOutputRouting(); });
    m_Mixers.ForEach([](AudioMixerMember& mixer) { mixer.ApplyOutputRouting(); });
}

void AudioManager::UnloadMixersRoutedTo(AudioMixerMember& target)
{
    // A mixer stays listed when it is deinitialized, so the walk is not disturbed; each mixer
    // guards itself against a cycle that leads back to it.
    m_Mixers.ForEach(
        [&target](AudioMixerMember& mixer)
        {
            // The target itself is skipped, so this call only takes down the mixers that feed it.
            if (&mixer != &target && mixer.OutputsInto(target))
            {
                mixer.Deinitialize();
            }
        });
}

void AudioManager::AddReverbZone(AudioReverbZoneMember& zone)
{
    m_ReverbZones.PushBack(zone.listNode, zone);
}

void AudioManager::RemoveReverbZone(AudioReverbZoneMember& zone)
{
    zone.listNode.Unlink();
}

void AudioManager::SetPause(bool pause)
{
    if (m_ListenerPause != pause)
    {
        m_ListenerPause = pause;
        ApplyPauseChange();
    }
}

void AudioManager::SetPausedByPlayerLoop(bool paused)
{
    if (m_PausedByPlayerLoop != paused)
    {
        m_PausedByPlayerLoop = paused;
        ApplyPauseChange();
    }
}

// Measures paused time from the first pause reason to the last one lifted, so overlapping reasons
// count once. Paused by the listener at clock 48000, also by the player loop at 60000, and fully
// resumed at 96000, the total grows by 48000. A start clock of 0 means that no pause is being
// measured.
void AudioManager::ApplyPauseChange()
{
    const uint64_t clock = GetDSPClock();
    if (m_ListenerPause || m_PausedByPlayerLoop)
    {
        if (m_PauseStartClock == 0)
        {
            m_PauseStartClock = clock;
        }
    }
    else if (m_PauseStartClock != 0)
    {
        m_PausedClockTotal += clock - m_PauseStartClock;
        m_PauseStartClock = 0;
    }
    // Sources are told on each change of either flag, even when the other still holds the pause,
    // because a source may ignore the listener's pause but not the player loop's.
    m_Sources.ForEach([](AudioSourceMember& source) { source.ApplyPauseState(); });
}

bool AudioManager::IsAudioPaused(bool ignoreListenerPause) const
{
    // Only the listener's pause can be ignored; a pause by the player loop holds regardless of the
    // argument.
    return m_PausedByPlayerLoop || (m_ListenerPause && !ignoreListenerPause);
}

uint64_t AudioManager::GetDSPClock() const
{
    if (m_VorlaMixSystem == nullptr)
    {
        return 0;
    }
    unsigned int hi = 0;
    unsigned int lo = 0;
    VORLAMIX_CHECK(m_VorlaMixSystem->getDSPClock(&hi, &lo));
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // With hi = 1 and lo = 5 the clock reads 4294967301.
    return (uint64_t(hi) << 32) | lo;
}

void AudioManager::SetListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& up,
                                         const Vector3f& forward)
{
    if (m_VorlaMixSystem == nullptr)
    {
        return;
    }
    const VORLAMIX_VECTOR pos{position.x, position.y, position.z};
    const VORLAMIX_VECTOR vel{velocity.x, velocity.y, velocity.z};
    const VORLAMIX_VECTOR fwd{forward.x, forward.y, forward.z};
    const VORLAMIX_VECTOR upward{up.x, up.y, up.z};
    // This function takes up before forward, but the kit call is given forward before up; both are
    // the same vector type, so the compiler would not catch a swap.
    VORLAMIX_CHECK(m_VorlaMixSystem->set3DListenerAttributes(0, &pos, &vel, &fwd, &upward));
}

// Climbs from the object through its transform parents and answers 1 at the first one carrying a
// rigidbody-derived component, or 2 when the root is passed without finding any. A missing
// transform or parent ends the climb.
int AudioManager::GetVelocityUpdateMode(const Vorla::GameObject& gameObject)
{
    const Vorla::GameObject* current = &gameObject;
    while (current != nullptr)
    {
        if (current->FindComponentDerivedFrom(kRigidbodyClassID) != nullptr)
        {
            return 1;
        }
        const auto* transform = static_cast<const Transform*>(current->GetTransform());
        const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return 2;
}

ScriptCallbackBuffer& AudioManager::GetScriptCallbackBuffer()
{
    // Created on first use; the reference stays valid until CleanupBeforeDelete drops the buffer.
    if (m_ScriptCallbackBuffer == nullptr)
    {
        m_ScriptCallbackBuffer = std::make_unique<ScriptCallbackBuffer>(*this);
    }
    return *m_ScriptCallbackBuffer;
}

namespace
{
constexpr VORLAMIX_MODE kDownloadModeFlag = 0x02000000;
constexpr VORLAMIX_MODE kMPEGModeAdjustment = 0x01FF8000;
} // namespace

VorlaMix::Sound* AudioManager::CreateSoundFromDownload(WWW* download, int type, int format, int frequency, int channels,
                                                       bool stream, bool compressed)
{
    if (m_VorlaMixSystem == nullptr || download == nullptr)
    {
        return nullptr;
    }
    VORLAMIX_CREATESOUNDEXINFO exinfo;
    std::memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = sizeof(exinfo);
    exinfo.numchannels = channels;
    exinfo.defaultfrequency = frequency;
    exinfo.format = static_cast<VORLAMIX_SOUND_FORMAT>(format);
    exinfo.decodebuffersize = 16384;
    exinfo.suggestedsoundtype = static_cast<VORLAMIX_SOUND_TYPE>(type);
    // The same pointer travels twice: here as user data, and in createSound's name argument, where
    // it is a WWW object rather than text and must not be read as a string.
    exinfo.userdata = download;
    exinfo.useropen = &WWWFileOpen;
    exinfo.userclose = &WWWFileClose;
    exinfo.userread = &WWWFileRead;
    exinfo.userseek = &WWWFileSeek;
    VORLAMIX_MODE mode = kDownloadModeFlag | VORLAMIX_LOOP_NORMAL | VORLAMIX_3D | VORLAMIX_SOFTWARE;
    // Streaming wins when both stream and compressed are asked for.
    mode |= stream ? VORLAMIX_CREATESTREAM : compressed ? VORLAMIX_CREATECOMPRESSEDSAMPLE : VORLAMIX_CREATESAMPLE;
    if (type == kAudioTypeMPEG)
    {
        // This is a subtraction, not a bit clear: it relies on kDownloadModeFlag being set and
        // turns it into 0x8000, leaving the low bits alone. For a stream, 0x020000D2 becomes
        // 0x000080D2.
        mode -= kMPEGModeAdjustment;
    }
    else if (type == kAudioTypeRaw)
    {
        // The raw bit is still clear at this point, so adding it equals setting it.
        mode += VORLAMIX_OPENRAW;
    }
    VorlaMix::Sound* sound = nullptr;
    const VORLAMIX_RESULT result =
        m_VorlaMixSystem->createSound(reinterpret_cast<const char*>(download), mode, &exinfo, &sound);
    if (result != VORLAMIX_OK)
    {
        // The last failure's text and code stay until another failure replaces them; a later
        // success does not clear them.
        m_LastErrorText = VorlaMix_ErrorString(result);
        m_LastErrorCode = result;
        return nullptr;
    }
    // The sound is created with looping on and switched off here, so callers get one that does not
    // loop until they ask for it.
    sound->setMode(VORLAMIX_LOOP_OFF);
    return sound;
}

VorlaMix::Sound* AudioManager::CreateUserStreamSound(AudioClip& clip)
{
    if (m_VorlaMixSystem == nullptr)
    {
        return nullptr;
    }
    VORLAMIX_CREATESOUNDEXINFO exinfo;
    std::memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = sizeof(exinfo);
    // The largest length the field holds. At 22050 Hz mono 16-bit, 44100 bytes a second, it covers
    // about 27 hours.
    exinfo.length = 0xFFFFFFFFu;
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = 22050;
    exinfo.format = VORLAMIX_SOUND_FORMAT_PCM16;
    // 4096 bytes are 2048 frames in this format, so each callback request covers about 93 ms.
    exinfo.decodebuffersize = 4096;
    exinfo.pcmreadcallback = &AudioClip::pcmread;
    // The read callback receives only the sound, so the clip travels as the sound's user data.
    exinfo.userdata = &clip;
    const VORLAMIX_MODE mode = kDownloadModeFlag | VORLAMIX_OPENUSER | VORLAMIX_CREATESTREAM | VORLAMIX_SOFTWARE |
                               VORLAMIX_3D | VORLAMIX_LOOP_NORMAL;
    VorlaMix::Sound* sound = nullptr;
    const VORLAMIX_RESULT result = m_VorlaMixSystem->createSound(nullptr, mode, &exinfo, &sound);
    if (result != VORLAMIX_OK)
    {
        m_LastErrorText = VorlaMix_ErrorString(result);
        m_LastErrorCode = result;
        return nullptr;
    }
    sound->setMode(VORLAMIX_LOOP_OFF);
    return sound;
}

void AudioManager::MarkDeviceListChanged(bool resetNeeded)
{
    m_ConfigurationChanged = true;
    m_DeviceWasChanged = true;
    // A pending reset is kept even if a later change reports that none is needed.
    m_ResetNeeded = m_ResetNeeded || resetNeeded;
}

namespace
{
AudioDeviceChangedHook g_DeviceChangedHook = nullptr;
} // namespace

void SetAudioDeviceChangedHook(AudioDeviceChangedHook hook)
{
    g_DeviceChangedHook = hook;
}

// Reports a marked change once, first to the native hook and then to scripts. Both marks are
// copied and cleared before either runs, so a change marked from inside them is kept and not wiped
// afterwards.
void AudioManager::InvokeConfigurationChanged()
{
    if (!m_ConfigurationChanged)
    {
        return;
    }
    m_ConfigurationChanged = false;
    const bool deviceWasChanged = m_DeviceWasChanged;
    m_DeviceWasChanged = false;
    if (deviceWasChanged && g_DeviceChangedHook != nullptr)
    {
        g_DeviceChangedHook();
    }
    // Counts nested entries, since a script handler may change the configuration and lead back
    // here. Depths 0 and 1 invoke the script method; at depth 2 the error is logged instead, which
    // ends the recursion. No path returns before the matching decrement.
    const int depthBefore = m_CallbackDepth++;
    if (depthBefore < 2)
    {
        ScriptingInvocation invocation("VorlaEngine.dll", "VorlaEngine", "AudioSettings",
                                       "InvokeOnAudioConfigurationChanged");
        if (invocation.method != nullptr)
        {
            invocation.AddBoolean(deviceWasChanged);
            invocation.Invoke();
        }
    }
    else
    {
        ErrorString("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls "
                    "have been aborted after two recursions. Use the deviceWasChanged argument to only call "
                    "AudioSettings.SetConfiguration in response to device changes.");
    }
    --m_CallbackDepth;
}

AudioManager* GetAudioManager()
{
    // Answers null when the slot is empty or holds some other manager type, so callers must test
    // the result.
    return dynamic_cast<AudioManager*>(GetManagerBySlot(kAudioManagerSlot));
}

// The template body is visible only in this source file, so each transfer type needs its
// instantiation here for uses elsewhere to link.
template void AudioManager::Transfer(BinaryWriteTransfer&);
template void AudioManager::Transfer(BinaryReadTransfer&);
template void AudioManager::Transfer(SwappedReadTransfer&);
template void AudioManager::Transfer(SafeReadTransfer&);
template void AudioManager::Transfer(TypeTreeTransfer&);
