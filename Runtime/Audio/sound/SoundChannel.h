#pragma once

#include "Runtime/Audio/Kit/VorlaMixTypes.h"
#include "Runtime/Audio/Manager/AudioList.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Audio/sound/SoundUserData.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Utilities/WeakPtr.h"

#include <cstdint>

namespace VorlaMix
{
class Channel;
class ChannelGroup;
} // namespace VorlaMix

class SoundChannelInstance;

// A counted weak reference to a channel instance; reads null once the kit ended the channel.
class SoundChannel : public WeakPtr<SoundChannelInstance>
{
public:
    using WeakPtr::WeakPtr;

    // Builds an instance (audio label) for the sound and answers a reference to it.
    static SoundChannel Create(SoundHandle handle, bool paused);

    // Main thread only; null once the instance is gone.
    SoundChannelInstance* operator->() const;
};

// What a channel needs of the audio source it plays for: the end report and the rolloff settings.
class SoundChannelOwner
{
public:
    virtual ~SoundChannelOwner() = default;

    // The channel's instance is being destroyed.
    virtual void ChannelEnded(const SoundChannel& channel) = 0;

    virtual float GetMinDistance() const = 0;
    virtual float GetMaxDistance() const = 0;
    // 0 logarithmic, 1 linear, 2 custom.
    virtual int GetRolloffMode() const = 0;
    virtual const AnimationCurve& GetCustomRolloffCurve() const = 0;
};

// One playing kit channel, or one still waiting for it: values set before the kit channel exists
// collect in the parameter buffer and reach the kit, in a fixed order, when it is attached. Volume,
// pitch and pause are plain values that owners write and then push with the matching update. The
// instance destroys itself when the kit reports the channel's end. Main thread only.
class SoundChannelInstance
{
public:
    // Each value has a mark in word A or B; B15 says that something waits to be applied.
    struct ParameterBuffer
    {
        enum MarkA : uint16_t
        {
            kPosition = 1u << 0,
            kVelocity = 1u << 1,
            kConeOrientation = 1u << 2,
            kConeSettings = (1u << 3) | (1u << 4) | (1u << 5),
            kDopplerLevel = 1u << 6,
            kMinMaxDistance = (1u << 7) | (1u << 8),
            kPanLevel = 1u << 9,
            kSpread = 1u << 10,
            kChannelGroup = 1u << 12,
        };

        enum MarkB : uint16_t
        {
            kDelayHigh0 = 1u << 0, // the high word of delay type n is bit n, its low word bit 4 + n
            kPan = 1u << 8,
            kStartPosition = 1u << 9,
            kPriority = 1u << 11,
            kReverbProperties = 1u << 12,
            kMute = 1u << 13,
            kLoop = 1u << 14,
            kPending = 1u << 15,
        };

        // Sends every marked value to the channel in the fixed order and clears its mark.
        void Apply(VorlaMix::Channel* channel);

        bool IsMarkedA(uint16_t bits) const { return (marksA & bits) != 0; }

        bool IsMarkedB(uint16_t bits) const { return (marksB & bits) != 0; }

        VORLAMIX_VECTOR pos{};
        VORLAMIX_VECTOR vel{};
        VORLAMIX_VECTOR orientation{};
        float insideconeangle = 0.0f;
        float outsideconeangle = 0.0f;
        float outsidevolume = 0.0f;
        float dopplerlevel = 0.0f;
        float minDist = 0.0f;
        float maxDist = 0.0f;
        float panlevel = 0.0f;
        float spread = 0.0f;
        VorlaMix::ChannelGroup* group = nullptr;
        uint32_t delayhi[VORLAMIX_DELAYTYPE_MAX] = {};
        uint32_t delaylo[VORLAMIX_DELAYTYPE_MAX] = {};
        float pan = 0.0f;
        uint32_t position_pcm = 0;
        int32_t priority = 0;
        VORLAMIX_REVERB_CHANNELPROPERTIES reverbproperties{};
        bool mute = false;
        bool loop = false;
        uint16_t marksA = 0;
        uint16_t marksB = 0;
    };

    SoundChannelInstance(SoundHandle sound, bool paused);
    virtual ~SoundChannelInstance();
    SoundChannelInstance(const SoundChannelInstance&) = delete;
    SoundChannelInstance& operator=(const SoundChannelInstance&) = delete;

    // Runs the destructor and frees the instance under the audio label.
    static void Destroy(SoundChannelInstance* instance);

    void SetVorlaMixChannel(VorlaMix::Channel* channel);
    void ApplyBufferedParameters();
    static VORLAMIX_RESULT VorlaMixChannelCallback(VORLAMIX_CHANNEL* channel, VORLAMIX_CHANNEL_CALLBACKTYPE type,
                                                   void* commanddata1, void* commanddata2);

    // Each stores the value; without a kit channel it is marked and 0 answered, with one it is
    // passed on and the kit's answer returned.
    VORLAMIX_RESULT set3DAttributes(const VORLAMIX_VECTOR* pos, const VORLAMIX_VECTOR* vel);
    VORLAMIX_RESULT set3DConeOrientation(VORLAMIX_VECTOR* orientation);
    VORLAMIX_RESULT set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume);
    VORLAMIX_RESULT set3DDopplerLevel(float dopplerlevel);
    VORLAMIX_RESULT set3DMinMaxDistance(float minDist, float maxDist);
    // The buffer keeps the level as given; an attached channel gets it clamped to 0..1.
    VORLAMIX_RESULT set3DPanLevel(float panlevel);
    VORLAMIX_RESULT set3DSpread(float spread);
    VORLAMIX_RESULT setChannelGroup(VorlaMix::ChannelGroup* group);
    VORLAMIX_RESULT setDelay(VORLAMIX_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo);
    VORLAMIX_RESULT setMute(bool mute);
    VORLAMIX_RESULT setPan(float pan);
    VORLAMIX_RESULT setPriority(int priority);
    VORLAMIX_RESULT setReverbProperties(VORLAMIX_REVERB_CHANNELPROPERTIES* reverbproperties);
    VORLAMIX_RESULT SetLoop(bool loop);
    // Always 0: a kit that is not ready yet gets the position again from Update.
    VORLAMIX_RESULT SetPositionPCM(unsigned int position);

    // The buffered words, never the kit's.
    VORLAMIX_RESULT getDelay(VORLAMIX_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo);
    VORLAMIX_RESULT isPlaying(bool* playing);
    VORLAMIX_RESULT getReverbProperties(VORLAMIX_REVERB_CHANNELPROPERTIES* reverbproperties);
    VORLAMIX_RESULT GetPositionMS(unsigned int* position_ms);

    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();
    // Marks a waiting channel stopped (the sound manager then never starts it) and stops the kit
    // channel, whose end callback destroys this instance before Stop returns.
    void Stop();
    // Retries a start position the kit was not ready for.
    void Update();

    VorlaMix::Channel* GetVorlaMixChannel() const { return m_VorlaMixChannel; }

    const ParameterBuffer& GetBuffer() const { return m_Buffer; }

    const SoundHandle& GetSoundHandle() const { return m_SoundHandle; }

    SoundChannel GetWeakReference() const { return SoundChannel(m_SharedData); }

    bool IsWaiting() const { return m_WaitingNode.IsLinked(); }

    bool WasStoppedWhileWaiting() const { return m_StoppedWhileWaiting; }

    float GetBaseFrequency() const { return m_BaseFrequency; }

    // Written by the owner, then pushed with the matching update.
    float m_Volume = 1.0f;
    float m_OneShotVolumeScale = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Paused = false;
    bool m_IsOneShot = false;
    SoundChannelOwner* m_Owner = nullptr;

private:
    friend class SoundHandleInstance;
    friend class SoundManager;

    void MarkA(uint16_t bits);
    void MarkB(uint16_t bits);

    ParameterBuffer m_Buffer;
    SoundUserDataGeneric m_UserData;
    VorlaMix::Channel* m_VorlaMixChannel = nullptr;
    SoundHandle m_SoundHandle;
    AudioListNode m_SoundNode;
    AudioListNode m_WaitingNode;
    AudioListNode m_ManagerNode;
    float m_BaseFrequency = 1.0f;
    bool m_StoppedWhileWaiting = false;
    WeakPtr<SoundChannelInstance>::SharedData* m_SharedData = nullptr;
};

template <>
struct SoundUserDataType<SoundChannelInstance>
{
    static constexpr const char kText[] =
        "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";
};
