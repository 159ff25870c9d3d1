#pragma once

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/Manager/AudioListMembers.h"
#include "Runtime/Audio/mixer/AudioMixerReferences.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <vector>

namespace VorlaMix
{
class ChannelGroup;
class DSP;
} // namespace VorlaMix

// Plays clips at its game object's position: one main channel (played, restarted, paused and
// stopped as a whole) and any number of one-shots over it, all through two kit channel groups
// ("ASrcDryGroup" into "ASrcWetGroup", whose chain holds the object's filter units) into one of
// the manager's four output groups. Main thread only.
class AudioSource final : public AudioBehaviour, public AudioSourceMember, public SoundChannelOwner
{
public:
    static constexpr int32_t kClassID = 82;
    static constexpr int32_t kLayoutVersion = 4;

    // The stored settings, in stored order.
    struct Settings
    {
        PPtr<AudioMixerGroup> outputAudioMixerGroup;
        PPtr<AudioClip> audioClip;
        bool playOnAwake = true;
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        bool mute = false;
        int32_t priority = 128;
        float dopplerLevel = 1.0f;
        float minDistance = 1.0f;
        float maxDistance = 500.0f;
        float pan2D = 0.0f;
        int32_t rolloffMode = 0; // 0 logarithmic, 1 linear, 2 custom
        bool bypassEffects = false;
        bool bypassListenerEffects = false;
        bool bypassReverbZones = false;
        AnimationCurve rolloffCustomCurve;
        AnimationCurve panLevelCustomCurve;
        AnimationCurve spreadCustomCurve;
        AnimationCurve reverbZoneMixCustomCurve;

        Settings();

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit AudioSource(MemLabelIdentifier label);

    // Registers the "OnDidAddComponent" handler that chains a new filter.
    static void InitializeClass();

    static void CleanupClass() {}

    void AfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void Update() override;
    void FixedUpdate() override;
    // Plays on awake while the application plays.
    void AddToUpdateLists() override;
    // Stops everything and releases the groups and the object's filter units.
    void RemoveFromUpdateLists() override;

    // AudioSourceMember
    void AudioUpdate() override { Update(); }

    void AudioFixedUpdate() override { FixedUpdate(); }

    void ScheduleStartOnDSPClock(uint64_t dspClock) override;

    void ApplyPauseState() override { UpdatePauseState(); }

    void ApplyOutputRouting() override { AssignChannelGroups(); }

    // SoundChannelOwner
    void ChannelEnded(const SoundChannel& channel) override;

    float GetMinDistance() const override { return m_Settings.minDistance; }

    float GetMaxDistance() const override { return m_Settings.maxDistance; }

    int GetRolloffMode() const override { return m_Settings.rolloffMode; }

    const AnimationCurve& GetCustomRolloffCurve() const override { return m_Settings.rolloffCustomCurve; }

    // 0 starts now; a negative time starts after -time seconds; a positive one at that time in
    // seconds on the manager's DSP clock without its paused time. A paused main channel resumes.
    void Play(double time = 0.0);
    void PlayOneShot(AudioClip& clip, float volumeScale);
    void Stop(bool stopOneShots);
    void Pause();
    // The main channel is live and not paused by the user (a channel waiting for its start counts).
    bool IsPlaying() const;
    // Seconds into the main channel; 0 without one.
    float GetTime() const;
    void UpdatePauseState();

    AudioClip* GetAudioClip() const;
    // Another clip stops everything first.
    void SetAudioClip(AudioClip* clip);

    PPtr<AudioMixerGroup> GetOutputAudioMixerGroup() const { return m_Settings.outputAudioMixerGroup; }

    void SetOutputAudioMixerGroup(PPtr<AudioMixerGroup> group);

    float GetVolume() const { return m_Settings.volume; }

    float GetPitch() const { return m_Settings.pitch; }

    bool GetLoop() const { return m_Settings.loop; }

    bool GetMute() const { return m_Settings.mute; }

    int32_t GetPriority() const { return m_Settings.priority; }

    float GetPan() const { return m_Settings.pan2D; }

    float GetDopplerLevel() const { return m_Settings.dopplerLevel; }

    bool GetPlayOnAwake() const { return m_Settings.playOnAwake; }

    // The single key of the pan-level curve, or its value at distance 0.
    float GetSpatialBlend() const;

    void SetVolume(float volume);
    // Infinite, NaN and (for compressed clips not decompressed on load) negative pitches warn and
    // change nothing.
    void SetPitch(float pitch);
    void SetLoop(bool loop);
    void SetMute(bool mute);
    void SetPriority(int32_t priority);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    void SetPan(float pan);
    void SetDopplerLevel(float level);
    void SetConeInsideAngle(float angle);
    void SetConeOutsideAngle(float angle);
    void SetConeOutsideVolume(float volume);

    void SetPlayOnAwake(bool playOnAwake) { m_Settings.playOnAwake = playOnAwake; }

    void SetSpatialBlend(float blend);

    // Routing, then every setting, to every live channel.
    void ApplyParameters();
    void AssignChannelGroups();
    // The object's filter units, except the one the source plays, at the head of the wet group.
    void ApplyFilterDSPs();
    // The 3D update of one channel with the source's position and velocity; false for a channel
    // the kit no longer knows.
    bool Update3DAttributes(const SoundChannel& channel, const Vector3f& position, const Vector3f& velocity);
    // Releases the groups and the units of the object's filters and script filters.
    void ReleaseChannelGroups();

    const Settings& GetSettings() const { return m_Settings; }

    // The data builder and tests fill it; CheckConsistency clamps it.
    Settings& EditSettings() { return m_Settings; }

    const SoundChannel& GetMainChannel() const { return m_Channel; }

    size_t GetOneShotCount() const { return m_OneShots.size(); }

    VorlaMix::ChannelGroup* GetDryGroup() const { return m_dryGroup; }

    VorlaMix::ChannelGroup* GetWetGroup() const { return m_wetGroup; }

    bool WasLoadedFromOldVersion() const { return m_LoadedFromOldVersion; }

    // Which output group the source feeds; no operation of the system sets them otherwise.
    bool m_IgnoreListenerVolume = false;
    bool m_IgnoreListenerPause = false;

protected:
    ~AudioSource() override;
    // Leaves the live list on the main thread: the memory of a deleted object is freed later on the
    // deletion thread, while the sound system may still walk the list.
    void CleanupBeforeDelete() override;

private:
    void CreateChannelGroups();
    bool GetFilterDSPs(bool create, std::vector<VorlaMix::DSP*>& dsps) const;
    bool IsActiveAndEnabled() const;
    bool StartScriptFilterChannel();
    template <class F>
    void ForEachLiveChannel(F&& f);
    void RunUpdate3D(uint32_t mode);
    Vector3f GetWorldPosition() const;
    template <class TransferT>
    void ReadVersion1(TransferT& transfer, Settings& read);

    Settings m_Settings;
    VorlaMix::ChannelGroup* m_dryGroup = nullptr;
    VorlaMix::ChannelGroup* m_wetGroup = nullptr;
    SoundChannel m_Channel;
    std::vector<SoundChannel> m_OneShots;
    VorlaMix::DSP* m_PlayingDSP = nullptr;
    float m_ConeInsideAngle = 360.0f;
    float m_ConeOutsideAngle = 360.0f;
    float m_ConeOutsideVolume = 1.0f;
    bool m_Paused = true;
    double m_ScheduledTime = 0.0;
    bool m_HasScheduledStart = false;
    bool m_Live = true;
    uint64_t m_PauseStartDSPClock = 0;
    Vector3f m_LastPosition{0.0f, 0.0f, 0.0f};
    uint32_t m_VelocityUpdateMode = kVelocityUpdateUnknown;
    bool m_LoadedFromOldVersion = false;
};

void RegisterAudioSourceClasses();
