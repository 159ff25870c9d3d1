#pragma once

#include "Runtime/Audio/Kit/VorlaMixTypes.h"
#include "Runtime/Audio/Manager/AudioList.h"
#include "Runtime/Audio/Manager/AudioListMembers.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Core/Containers/EngineString.h"

#include <cstdint>
#include <memory>

namespace VorlaMix
{
class ChannelGroup;
class DSP;
class Sound;
class System;
} // namespace VorlaMix

namespace Vorla
{
class GameObject;
}

class AudioPluginEffect;
class AudioClip;
class ScriptCallbackBuffer;
class WWW;
class SoundManager;
struct Vector3f;

// The five output settings the kit is started with.
struct AudioOutputSettings
{
    int32_t speakerMode = 2;
    int32_t sampleRate = 0;    // 0 keeps the kit's rate
    int32_t dspBufferSize = 0; // 0 keeps the kit's size
    int32_t virtualVoiceCount = 512;
    int32_t realVoiceCount = 32;

    bool operator==(const AudioOutputSettings&) const = default;
};

// The project's audio manager (manager slot 3): owns the kit system and the engine's channel
// groups, applies the audio settings, keeps the lists of enabled sources, listeners, scheduled
// sources, mixers and reverb zones, and drives their updates, pause and device changes. Main
// thread only.
class AudioManager final : public GlobalGameManager
{
public:
    static constexpr int32_t kClassID = 11;

    explicit AudioManager(MemLabelIdentifier label);

    static void InitializeClass() {}

    static void CleanupClass() {}

    void AfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void CleanupBeforeDelete() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void Update();
    void FixedUpdate();
    void ProcessScheduledSources();

    void AddAudioSource(AudioSourceMember& source);
    void RemoveAudioSource(AudioSourceMember& source);
    void ScheduleSource(AudioSourceMember& source, double start);
    void UnscheduleSource(AudioSourceMember& source);
    void AddAudioListener(AudioListenerMember& listener);
    void RemoveAudioListener(AudioListenerMember& listener);

    // `f` may unlink the listener it is given.
    template <class F>
    void ForEachListener(F&& f)
    {
        m_Listeners.ForEach(f);
    }

    // The listener enabled most recently.
    AudioListenerMember* GetActiveListener() const { return m_Listeners.Back(); }

    void AddAudioMixer(AudioMixerMember& mixer);
    void RemoveAudioMixer(AudioMixerMember& mixer);
    // Routes every listed mixer's output again.
    void RefreshRouting();
    // Deinitializes every listed mixer that outputs into a group of `mixer`.
    void UnloadMixersRoutedTo(AudioMixerMember& mixer);
    void AddReverbZone(AudioReverbZoneMember& zone);
    void RemoveReverbZone(AudioReverbZoneMember& zone);

    // `f` may unlink the zone it is given.
    template <class F>
    void ForEachReverbZone(F&& f)
    {
        m_ReverbZones.ForEach(f);
    }

    void SetPause(bool pause);
    void SetPausedByPlayerLoop(bool paused);
    bool IsAudioPaused(bool ignoreListenerPause) const;
    uint64_t GetDSPClock() const;
    void SetListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& up,
                               const Vector3f& forward);
    // 1 when the object or an ancestor has a Rigidbody, else 2.
    static int GetVelocityUpdateMode(const Vorla::GameObject& gameObject);

    ScriptCallbackBuffer& GetScriptCallbackBuffer();
    // Kit sounds of the clips made from a download or fed from a byte queue; null on failure, with
    // the kit's text and code kept as the last error and nothing logged.
    VorlaMix::Sound* CreateSoundFromDownload(WWW* download, int type, int format, int frequency, int channels,
                                             bool stream, bool compressed);
    VorlaMix::Sound* CreateUserStreamSound(AudioClip& clip);

    // Made at start-up, deleted at shutdown; null without a started kit.
    SoundManager* GetSoundManager() const { return m_SoundManager.get(); }

    VorlaMix::System* GetVorlaMixSystem() const { return m_VorlaMixSystem; }

    VorlaMix::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVolume; }

    VorlaMix::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVolume; }

    VorlaMix::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVolume; }

    VorlaMix::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVolume; }

    bool InitializeSoundSystem();
    bool InitializeOutput();
    void RerouteReverb();
    void ResetSoundSystem();
    void ShutdownSoundSystem();
    // True for VORLAMIX_OK; otherwise keeps the kit's text and code and logs `message` with the text.
    bool ReportKitError(VORLAMIX_RESULT result, const char* message);
    void InvokeConfigurationChanged();

    // Set by the kit's device-list callback.
    void MarkDeviceListChanged(bool resetNeeded);

    float GetVolume() const { return m_Volume; }

    void SetVolume(float volume) { m_Volume = volume; }

    float GetRolloffScale() const { return m_RolloffScale; }

    void SetRolloffScale(float scale) { m_RolloffScale = scale; }

    float GetDopplerFactor() const { return m_DopplerFactor; }

    void SetDopplerFactor(float factor) { m_DopplerFactor = factor; }

    bool GetDisableAudio() const { return m_DisableAudio; }

    void SetDisableAudio(bool disable) { m_DisableAudio = disable; }

    const AudioOutputSettings& GetRequestedSettings() const { return m_Requested; }

    AudioOutputSettings& EditRequestedSettings() { return m_Requested; }

    const AudioOutputSettings& GetActiveSettings() const { return m_Active; }

    bool IsProfilerActive() const { return m_ProfilerActive; }

    int GetCallbackDepth() const { return m_CallbackDepth; }

    const EngineString& GetLastErrorText() const { return m_LastErrorText; }

    int GetLastErrorCode() const { return m_LastErrorCode; }

    uint64_t GetTotalPausedClock() const { return m_PausedClockTotal; }

    uint64_t GetPauseStartClock() const { return m_PauseStartClock; }

    int GetDriverSpeakerMode() const { return m_DriverSpeakerMode; }

protected:
    ~AudioManager() override;

private:
    void ApplyPauseChange();

    float m_Volume = 1.0f;
    float m_AppliedVolume = 1.0f;
    float m_RolloffScale = 1.0f;
    bool m_ListenerPause = false;
    bool m_PausedByPlayerLoop = false;
    bool m_ProfilerActive = false;
    AudioList<AudioSourceMember> m_Sources;
    AudioList<AudioListenerMember> m_Listeners;
    AudioList<AudioSourceMember> m_ScheduledSources;
    AudioList<AudioMixerMember> m_Mixers;
    float m_DopplerFactor = 1.0f;
    AudioList<AudioReverbZoneMember> m_ReverbZones;

    VorlaMix::System* m_VorlaMixSystem = nullptr;
    VorlaMix::ChannelGroup* m_ChannelGroup_VorlaMixMaster = nullptr;
    VorlaMix::ChannelGroup* m_ChannelGroup_FX_IgnoreVolume = nullptr;
    VorlaMix::ChannelGroup* m_ChannelGroup_FX_UseVolume = nullptr;
    VorlaMix::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVolume = nullptr;
    VorlaMix::ChannelGroup* m_ChannelGroup_NoFX_UseVolume = nullptr;
    uint32_t m_DriverCaps = 0;
    int m_DriverSpeakerMode = 2;

    AudioOutputSettings m_Requested;
    AudioOutputSettings m_Active;

    EngineString m_LastErrorText;
    int m_LastErrorCode = 0;

    uint64_t m_PausedClockTotal = 0;
    uint64_t m_PauseStartClock = 0;

    std::unique_ptr<SoundManager> m_SoundManager;
    bool m_DisableAudio = false;

    bool m_ConfigurationChanged = false;
    bool m_DeviceWasChanged = false;
    bool m_ResetNeeded = false;
    int m_CallbackDepth = 0;

    std::unique_ptr<ScriptCallbackBuffer> m_ScriptCallbackBuffer;
    std::unique_ptr<AudioPluginEffect> m_MasterDSPEffect;
};

// The manager of slot 3; null before the project managers are loaded.
AudioManager* GetAudioManager();

// Called on the main thread, before the scripts hear of it, when a change of the output device
// reaches the frame: the platform's media playback learns of the new audio route through it. One
// hook; null removes it.
using AudioDeviceChangedHook = void (*)();
void SetAudioDeviceChangedHook(AudioDeviceChangedHook hook);

// A kit call outside start-up: a failure is logged with the caller's file and line and the call's
// own text, and the procedure goes on.
VORLAMIX_RESULT CheckKitCall(VORLAMIX_RESULT result, const char* file, int line, const char* callText);
#define VORLAMIX_CHECK(call) CheckKitCall((call), __FILE__, __LINE__, #call)
