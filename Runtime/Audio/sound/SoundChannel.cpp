/*
 * Holds the settings of a sound channel whose kit channel may not exist yet. Setters store each
 * value in the buffer, then either mark it as waiting or pass it straight to the kit. Attaching a
 * kit channel links it back to the instance through its user data, sends the marked values and
 * finally pushes volume, pitch and pause. When the kit reports the end, the callback cuts that
 * link and destroys the instance, after which the weak references handed out read null. The mark
 * words and the kit pointer have no lock; the main thread checks stand in for one.
 */
#include "Runtime/Audio/sound/SoundChannel.h"

#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Threads/Thread.h"

#include <algorithm>
#include <new>

// Pins the length of the type text, without its terminating zero, so that an edit which changes
// the length stops the build.
static_assert(sizeof(SoundUserDataType<SoundChannelInstance>::kText) - 1 == 87);

namespace
{
using std::clamp;

// Gives the bits for both words of one delay type: type 2 yields 0x04 for the high word and 0x40
// for the low word, 0x44 together. Types above 3 would not fit, since 4 + 4 is already the bit of
// kPan.
constexpr uint16_t DelayMarks(int delaytype)
{
    return uint16_t((1u << delaytype) | (1u << (4 + delaytype)));
}

// The result guards an array index: the delay arrays have VORLAMIX_DELAYTYPE_MAX entries, so the
// upper bound is exclusive.
bool IsDelayType(VORLAMIX_DELAYTYPE delaytype)
{
    return delaytype >= VORLAMIX_DELAYTYPE_END_MS && delaytype < VORLAMIX_DELAYTYPE_MAX;
}
} // namespace

SoundChannel SoundChannel::Create(SoundHandle handle, bool paused)
{
    CheckMainThread("static SoundChannel SoundChannel::Create(SoundHandle, bool)");
    // The memory is raw and the object is built in place, so it has to be taken down by Destroy,
    // which runs the destructor and frees under the same label. A plain delete would not match
    // this allocation.
    void* memory = VORLA_MALLOC(kMemAudio, sizeof(SoundChannelInstance));
    auto* instance = new (memory) SoundChannelInstance(handle, paused);
    // The reference does not own the instance. Dropping it leaves the instance alive until the end
    // callback or another caller runs Destroy.
    return instance->GetWeakReference();
}

SoundChannelInstance* SoundChannel::operator->() const
{
    CheckMainThread("SoundChannelInstance *SoundChannel::operator->() const");
    return Get();
}

// The user data and the shared block both record this object's address, so an instance has to stay
// where it was built. The deleted copy operations keep that rule.
SoundChannelInstance::SoundChannelInstance(SoundHandle sound, bool paused)
    : m_Paused(paused)
    , m_UserData(MakeSoundUserData(this))
    , m_SoundHandle(sound)
    , m_SharedData(WeakPtr<SoundChannelInstance>::SharedData::Create(this, kMemAudio))
{
    CheckMainThread("SoundChannelInstance::SoundChannelInstance(SoundHandle, bool)");
    // Without a sound manager the instance still works but is in no manager list; the destructor
    // unlinks the node in either case.
    if (SoundManager* manager = GetSoundManager())
    {
        manager->m_Channels.PushFront(m_ManagerNode, *this);
    }
}

SoundChannelInstance::~SoundChannelInstance()
{
    CheckMainThread("virtual SoundChannelInstance::~SoundChannelInstance()");
    // The owner is told first, while the weak reference still resolves to this instance. After
    // ClearTarget below, the same reference would read null.
    if (m_Owner != nullptr)
    {
        m_Owner->ChannelEnded(GetWeakReference());
    }
    // A kit channel still attached must not hand this record to a later callback.
    if (m_VorlaMixChannel != nullptr)
    {
        m_VorlaMixChannel->setUserData(nullptr);
        m_VorlaMixChannel = nullptr;
    }
    // The list nodes are members of this object, so each has to leave its list before the memory
    // is freed, or its neighbours would point into freed memory.
    m_SoundNode.Unlink();
    m_WaitingNode.Unlink();
    m_ManagerNode.Unlink();
    // Other references may outlive the instance and share this block. Its target is cleared before
    // the instance gives up its own count, so they read null instead of a dead pointer.
    m_SharedData->ClearTarget();
    m_SharedData->Release();
    m_SharedData = nullptr;
    m_SoundHandle.Release();
}

// Counterpart of Create. Null is ignored, and because the destructor is virtual, the explicit call
// also runs that of a derived class.
void SoundChannelInstance::Destroy(SoundChannelInstance* instance)
{
    if (instance != nullptr)
    {
        instance->~SoundChannelInstance();
        VORLA_FREE(kMemAudio, instance);
    }
}

// The pending bit lives in word B even for values marked in word A, so Apply can tell from one bit
// whether there is anything to look at. Passing 0 sets only that bit; Apply then clears it and
// finds no mark from this call.
void SoundChannelInstance::MarkA(uint16_t bits)
{
    m_Buffer.marksA |= bits;
    m_Buffer.marksB |= ParameterBuffer::kPending;
}

void SoundChannelInstance::MarkB(uint16_t bits)
{
    m_Buffer.marksB |= uint16_t(bits | ParameterBuffer::kPending);
}

// Null only forgets the kit channel: nothing is sent to the old one, and its user data and
// callback stay as they were. For a real channel the order of the steps below matters.
void SoundChannelInstance::SetVorlaMixChannel(VorlaMix::Channel* vorlamixchannel)
{
    CheckMainThread("void SoundChannelInstance::SetVorlaMixChannel(VorlaMix::Channel *)");
    m_VorlaMixChannel = vorlamixchannel;
    if (vorlamixchannel == nullptr)
    {
        return;
    }
    // The kit gets the address of a member, so the link is valid only while this instance lives.
    // It is set before the callback, so that the callback can find the instance from its first
    // call on.
    VORLAMIX_CHECK(vorlamixchannel->setUserData(&m_UserData));
    VORLAMIX_CHECK(vorlamixchannel->setCallback(VorlaMixChannelCallback));
    // Has to be read before the parameters are applied, because UpdatePitch multiplies by it. A
    // base of 44100 and a pitch of 1.5 set a frequency of 66150.
    VORLAMIX_CHECK(vorlamixchannel->getFrequency(&m_BaseFrequency));
    ApplyBufferedParameters();
}

void SoundChannelInstance::ApplyBufferedParameters()
{
    CheckMainThread("void SoundChannelInstance::ApplyBufferedParameters()");
    if (m_VorlaMixChannel == nullptr)
    {
        return;
    }
    m_Buffer.Apply(m_VorlaMixChannel);
    // Volume, pitch and pause have no marks and are pushed each time. Pause goes last, so a kit
    // channel handed over paused starts only once its other settings have been sent.
    UpdateVolume();
    UpdatePitch();
    UpdatePauseState();
}

void SoundChannelInstance::ParameterBuffer::Apply(VorlaMix::Channel* channel)
{
    CheckMainThread("void SoundChannelInstance::ParameterBuffer::Apply(VorlaMix::Channel *)");
    // Setters that reach an attached channel clear their own mark but not the pending bit, so the
    // bit can be set with no value waiting. The tests below then send nothing.
    if (!IsMarkedB(kPending))
    {
        return;
    }
    marksB &= uint16_t(~kPending);
    if (IsMarkedB(kMute))
    {
        VORLAMIX_CHECK(channel->setMute(mute));
        marksB &= uint16_t(~kMute);
    }
    if (IsMarkedB(kLoop))
    {
        channel->setMode(loop ? VORLAMIX_LOOP_NORMAL : VORLAMIX_LOOP_OFF);
        marksB &= uint16_t(~kLoop);
    }
    if (IsMarkedB(kStartPosition))
    {
        VORLAMIX_CHECK(channel->setPosition(position_pcm, VORLAMIX_TIMEUNIT_PCM));
        marksB &= uint16_t(~kStartPosition);
    }
    if (IsMarkedA(kChannelGroup))
    {
        VORLAMIX_CHECK(channel->setChannelGroup(group));
        marksA &= uint16_t(~kChannelGroup);
    }
    if (IsMarkedB(kPriority))
    {
        VORLAMIX_CHECK(channel->setPriority(priority));
        marksB &= uint16_t(~kPriority);
    }
    if (IsMarkedB(kReverbProperties))
    {
        VORLAMIX_CHECK(channel->setReverbProperties(&reverbproperties));
        marksB &= uint16_t(~kReverbProperties);
    }
    // Testing the high word's bit is enough, because setDelay sets and clears the bits of both
    // words together. The kit takes both words in one call, so both marks are dropped afterwards.
    if (IsMarkedB(1u << VORLAMIX_DELAYTYPE_DSPCLOCK_START))
    {
        VORLAMIX_CHECK(channel->setDelay(VORLAMIX_DELAYTYPE_DSPCLOCK_START, delayhi[VORLAMIX_DELAYTYPE_DSPCLOCK_START],
                                         delaylo[VORLAMIX_DELAYTYPE_DSPCLOCK_START]));
        marksB &= uint16_t(~DelayMarks(VORLAMIX_DELAYTYPE_DSPCLOCK_START));
    }
    if (IsMarkedB(1u << VORLAMIX_DELAYTYPE_DSPCLOCK_END))
    {
        VORLAMIX_CHECK(channel->setDelay(VORLAMIX_DELAYTYPE_DSPCLOCK_END, delayhi[VORLAMIX_DELAYTYPE_DSPCLOCK_END],
                                         delaylo[VORLAMIX_DELAYTYPE_DSPCLOCK_END]));
        marksB &= uint16_t(~DelayMarks(VORLAMIX_DELAYTYPE_DSPCLOCK_END));
    }
    if (IsMarkedB(1u << VORLAMIX_DELAYTYPE_DSPCLOCK_PAUSE))
    {
        VORLAMIX_CHECK(channel->setDelay(VORLAMIX_DELAYTYPE_DSPCLOCK_PAUSE, delayhi[VORLAMIX_DELAYTYPE_DSPCLOCK_PAUSE],
                                         delaylo[VORLAMIX_DELAYTYPE_DSPCLOCK_PAUSE]));
        marksB &= uint16_t(~DelayMarks(VORLAMIX_DELAYTYPE_DSPCLOCK_PAUSE));
    }
    if (IsMarkedB(kPan))
    {
        VORLAMIX_CHECK(channel->setPan(pan));
        marksB &= uint16_t(~kPan);
    }
    // A velocity without a position waits for one.
    if (IsMarkedA(kPosition))
    {
        // A position set alone goes out with the stored velocity, which is zero unless one was
        // given before. Both marks are cleared, since one call carries both values.
        VORLAMIX_CHECK(channel->set3DAttributes(&pos, &vel));
        marksA &= uint16_t(~(kPosition | kVelocity));
    }
    if (IsMarkedA(kConeOrientation))
    {
        VORLAMIX_CHECK(channel->set3DConeOrientation(&orientation));
        marksA &= uint16_t(~kConeOrientation);
    }
    // The mark covers three bits and the test passes if one of them is set. The setter treats the
    // three settings as a unit, so they are never marked separately.
    if (IsMarkedA(kConeSettings))
    {
        VORLAMIX_CHECK(channel->set3DConeSettings(insideconeangle, outsideconeangle, outsidevolume));
        marksA &= uint16_t(~kConeSettings);
    }
    if (IsMarkedA(kDopplerLevel))
    {
        VORLAMIX_CHECK(channel->set3DDopplerLevel(dopplerlevel));
        marksA &= uint16_t(~kDopplerLevel);
    }
    if (IsMarkedA(kMinMaxDistance))
    {
        VORLAMIX_CHECK(channel->set3DMinMaxDistance(minDist, maxDist));
        marksA &= uint16_t(~kMinMaxDistance);
    }
    if (IsMarkedA(kPanLevel))
    {
        VORLAMIX_CHECK(channel->set3DPanLevel(panlevel));
        marksA &= uint16_t(~kPanLevel);
    }
    if (IsMarkedA(kSpread))
    {
        VORLAMIX_CHECK(channel->set3DSpread(spread));
        marksA &= uint16_t(~kSpread);
    }
}

VORLAMIX_RESULT SoundChannelInstance::VorlaMixChannelCallback(VORLAMIX_CHANNEL* channel,
                                                              VORLAMIX_CHANNEL_CALLBACKTYPE type, void*, void*)
{
    CheckMainThread("static VORLAMIX_RESULT SoundChannelInstance::VorlaMixChannelCallback(VORLAMIX_CHANNEL *, "
                    "VORLAMIX_CHANNEL_CALLBACKTYPE, void *, void *)");
    VorlaMix::Channel* vorlamixchannel = VorlaMix::FromHandle(channel);
    void* userData = nullptr;
    VORLAMIX_CHECK(vorlamixchannel->getUserData((void**)&userData));
    SoundChannelInstance* instance = SoundUserDataGeneric::Get<SoundChannelInstance>(userData);
    // Reports other than the end leave the instance alone, and so does a channel whose user data
    // yields no instance, such as one whose instance was already destroyed and had its user data
    // cleared.
    if (instance == nullptr || type != VORLAMIX_CHANNEL_CALLBACKTYPE_END)
    {
        return VORLAMIX_OK;
    }
    // The link is cut from both sides before the instance is destroyed. The destructor then makes
    // no call on the ending channel, and an owner that calls Stop from ChannelEnded returns early
    // instead of stopping the channel again.
    VORLAMIX_CHECK(vorlamixchannel->setUserData(NULL));
    instance->m_VorlaMixChannel = nullptr;
    Destroy(instance);
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SoundChannelInstance::set3DAttributes(const VORLAMIX_VECTOR* pos, const VORLAMIX_VECTOR* vel)
{
    CheckMainThread("VORLAMIX_RESULT SoundChannelInstance::set3DAttributes(const VORLAMIX_VECTOR *, const "
                    "VORLAMIX_VECTOR *)");
    // Collects marks only for the vectors that were given. A null pointer leaves the stored vector
    // and its waiting mark as they are, so position and velocity can be set in separate calls.
    uint16_t marks = 0;
    if (pos != nullptr)
    {
        m_Buffer.pos = *pos;
        marks |= ParameterBuffer::kPosition;
    }
    if (vel != nullptr)
    {
        m_Buffer.vel = *vel;
        marks |= ParameterBuffer::kVelocity;
    }
    if (m_VorlaMixChannel == nullptr)
    {
        MarkA(marks);
        return VORLAMIX_OK;
    }
    // The kit is about to get the newer value, so an older mark is dropped; otherwise the next
    // ApplyBufferedParameters would send the value again. The other setters follow the same
    // pattern. A value passed on this way is stored but unmarked, so a kit channel attached later
    // does not receive it from the buffer.
    m_Buffer.marksA &= uint16_t(~marks);
    return VORLAMIX_CHECK(m_VorlaMixChannel->set3DAttributes(pos, vel));
}

VORLAMIX_RESULT SoundChannelInstance::set3DConeOrientation(VORLAMIX_VECTOR* orientation)
{
    CheckMainThread("VORLAMIX_RESULT SoundChannelInstance::set3DConeOrientation(VORLAMIX_VECTOR *)");
    // With a null orientation nothing is stored or marked. An attached channel still receives the
    // null pointer, and its answer is returned.
    uint16_t marks = 0;
    if (orientation != nullptr)
    {
        m_Buffer.orientation = *orientation;
        marks = ParameterBuffer::kConeOrientation;
    }
    if (m_VorlaMixChannel == nullptr)
    {
        MarkA(marks);
        return VORLAMIX_OK;
    }
    m_Buffer.marksA &= uint16_t(~marks);
    return VORLAMIX_CHECK(m_VorlaMixChannel->set3DConeOrientation(orientation));
}

VORLAMIX_RESULT SoundChannelInstance::set3DConeSettings(float insideconeangle, float outsideconeangle,
                                                        float outsidevolume)
{
    CheckMainThread("VORLAMIX_RESULT SoundChannelInstance::set3DConeSettings(float, float, float)");
    // The three values are stored and marked together, so a caller that wants to change one has to
    // supply the other two as well.
    m_Buffer.insideconeangle = insideconeangle;
    m_Buffer.outsideconeangle = outsideconeangle;
    m_Buffer.outsidevolume = outsidevolume;
    if (m_VorlaMixChannel == nullptr)
    {
        MarkA(ParameterBuffer::kConeSettings);
        return VORLAMIX_OK;
    }
    m_Buffer.marksA &= uint16_t(~ParameterBuffer::kConeSettings);
    return VORLAMIX_CHECK(m_VorlaMixChannel->set3DConeSettings(insideconeangle, outsideconeangle, outsidevolume));
}

VORLAMIX_RESULT SoundChannelInstance::set3DDopplerLevel(float dopplerlevel)
{
    CheckMainThread("VORLAMIX_RESULT SoundChannelInstance::set3DDopplerLevel(float)");
    m_Buffer.dopplerlevel = dopplerlevel;
    if (m_VorlaMixChannel == nullptr)
    {
        MarkA(ParameterBuffer::kDopplerLevel);
        return VORLAMIX_OK;
    }
    m_Buffer.marksA &= uint16_t(~ParameterBuffer::kDopplerLevel);
    return VORLAMIX_CHECK(m_VorlaMixChannel->set3DDopplerLevel(dopplerlevel));
}

// These distances go to the kit only. EvaluateRolloff asks the owner for its minimum and maximum
// and does not read this buffer.
VORLAMIX_RESULT SoundChannelInstance::set3DMinMaxDistance(float minDist, float maxDist)
{
    CheckMainThread("VORLAMIX_RESULT SoundChannelInstance::set3DMinMaxDistance(float, float)");
    m_Buffer.minDist = minDist;
    m_Buffer.maxDist = maxDist;
    if (m_VorlaMixChannel == nullptr)
    {
        MarkA(ParameterBuffer::kMinMaxDistance);
        return VORLAMIX_OK;
    }
    m_Buffer.marksA &= uint16_t(~ParameterBuffer::kMinMaxDistance);
    return VORLAMIX_CHECK(m_VorlaMixChannel->set3DMinMaxDistance(minDist, maxDist));
}

VORLAMIX_RESULT SoundChannelInstance::set3DPanLevel(float panlevel)
{
    CheckMainThread("VORLAMIX_RESULT SoundChannelInstance::set3DPanLevel(float)");
    m_Buffer.panlevel = panlevel;
    if (m_VorlaMixChannel == nullptr)
    {
        MarkA(ParameterBuffer::kPanLevel);
        return VORLAMIX_OK;
    }
    m_Buffer.marksA &= uint16_t(~ParameterBuffer::kPanLevel);
    return VORLAMIX_CHECK(m_VorlaMixChannel->set3DPanLevel(clamp(panlevel, 0.0f, 1.0f)));
}

VORLAMIX_RESULT SoundChannelInstance::set3DSpread(float spread)
{
    CheckMainThread("VORLAMIX_RESULT SoundChannelInstance::set3DSpread(float)");
    m_Buffer.spread = spread;
    if (m_VorlaMixChannel == nullptr)
    {
        MarkA(ParameterBuffer::kSpread);
        return VORLAMIX_OK;
    }
    m_Buffer.marksA &= uint16_t(~ParameterBuffer::kSpread);
    return VORLAMIX_CHECK(m_VorlaMixChannel->set3DSpread(spread));
}

VORLAMIX_RESULT SoundChannelInstance::setChannelGroup(VorlaMix::ChannelGroup* group)
{
    CheckMainThread("VORLAMIX_RESULT SoundChannelInstance::setChannelGroup(VorlaMix::ChannelGroup *)");
    // The buffer keeps the bare pointer, so a group set while waiting has to stay alive until the
    // kit channel is attached or another group replaces it. Null counts as a value here and is
    // marked like a group.
    m_Buffer.group = group;
    if (m_VorlaMixChannel == nullptr)
    {
        MarkA(ParameterBuffer::kChannelGroup);
        return VORLAMIX_OK;
    }
    m_Buffer.marksA &= uint16_t(~ParameterBuffer::kChannelGroup);
    return VORLAMIX_CHECK(m_VorlaMixChannel->setChannelGroup(group));
}

VORLAMIX_RESULT SoundChannelInstance::setDelay(VORLAMIX_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo)
{
    CheckMainThread("VORLAMIX_RESULT SoundChannelInstance::setDelay(VORLAMIX_DELAYTYPE, unsigned int, unsigned int)");
    // The buffer has a slot per kit delay type only.
    if (!IsDelayType(delaytype))
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    m_Buffer.delayhi[delaytype] = delayhi;
    m_Buffer.delaylo[delaytype] = delaylo;
    if (m_VorlaMixChannel == nullptr)
    {
        MarkB(DelayMarks(delaytype));
        return VORLAMIX_OK;
    }
    m_Buffer.marksB &= uint16_t(~DelayMarks(delaytype));
    return VORLAMIX_CHECK(m_VorlaMixChannel->setDelay(delaytype, delayhi, delaylo));
}

VORLAMIX_RESULT SoundChannelInstance::setMute(bool mute)
{
    CheckMainThread("VORLAMIX_RESULT SoundChannelInstance::setMute(bool)");
    m_Buffer.mute = mute;
    if (m_VorlaMixChannel == nullptr)
    {
        MarkB(ParameterBuffer::kMute);
        return VORLAMIX_OK;
    }
    m_Buffer.marksB &= uint16_t(~ParameterBuffer::kMute);
    return VORLAMIX_CHECK(m_VorlaMixChannel->setMute(mute));
}

VORLAMIX_RESULT SoundChannelInstance::setPan(float pan)
{
    CheckMainThread("VORLAMIX_RESULT SoundChannelInstance::setPan(float)");
    m_Buffer.pan = pan;
    if (m_VorlaMixChannel == nullptr)
    {
        MarkB(ParameterBuffer::kPan);
        return VORLAMIX_OK;
    }
    m_Buffer.marksB &= uint16_t(~ParameterBuffer::kPan);
    return VORLAMIX_CHECK(m_VorlaMixChannel->setPan(pan));
}

VORLAMIX_RESULT SoundChannelInstance::setPriority(int priority)
{
    CheckMainThread("VORLAMIX_RESULT SoundChannelInstance::setPriority(int)");
    m_Buffer.priority = priority;
    if (m_VorlaMixChannel == nullptr)
    {
        MarkB(ParameterBuffer::kPriority);
        return VORLAMIX_OK;
    }
    m_Buffer.marksB &= uint16_t(~ParameterBuffer::kPriority);
    return VORLAMIX_CHECK(m_VorlaMixChannel->setPriority(priority));
}

VORLAMIX_RESULT SoundChannelInstance::setReverbProperties(VORLAMIX_REVERB_CHANNELPROPERTIES* reverbproperties)
{
    CheckMainThread("VORLAMIX_RESULT SoundChannelInstance::setReverbProperties(VORLAMIX_REVERB_CHANNELPROPERTIES *)");
    // The properties are copied, so the caller's struct need not outlive the call while the
    // channel waits. Null stores and marks nothing, but is still passed to an attached channel.
    uint16_t marks = 0;
    if (reverbproperties != nullptr)
    {
        m_Buffer.reverbproperties = *reverbproperties;
        marks = ParameterBuffer::kReverbProperties;
    }
    if (m_VorlaMixChannel == nullptr)
    {
        MarkB(marks);
        return VORLAMIX_OK;
    }
    m_Buffer.marksB &= uint16_t(~marks);
    return VORLAMIX_CHECK(m_VorlaMixChannel->setReverbProperties(reverbproperties));
}

VORLAMIX_RESULT SoundChannelInstance::SetLoop(bool loop)
{
    CheckMainThread("VORLAMIX_RESULT SoundChannelInstance::SetLoop(bool)");
    m_Buffer.loop = loop;
    if (m_VorlaMixChannel == nullptr)
    {
        MarkB(ParameterBuffer::kLoop);
        return VORLAMIX_OK;
    }
    m_Buffer.marksB &= uint16_t(~ParameterBuffer::kLoop);
    // The mapping from flag to kit mode has to match the one in Apply, or a loop set early would
    // behave differently from one set on an attached channel.
    return VORLAMIX_CHECK(m_VorlaMixChannel->setMode(loop ? VORLAMIX_LOOP_NORMAL : VORLAMIX_LOOP_OFF));
}

VORLAMIX_RESULT SoundChannelInstance::SetPositionPCM(unsigned int position)
{
    CheckMainThread("VORLAMIX_RESULT SoundChannelInstance::SetPositionPCM(unsigned int)");
    m_Buffer.position_pcm = position;
    if (m_VorlaMixChannel == nullptr)
    {
        MarkB(ParameterBuffer::kStartPosition);
        return VORLAMIX_OK;
    }
    // The old mark is dropped first and set again only if the kit is not ready. There is one slot,
    // so a newer position replaces one still waiting. Other failures go through the check but are
    // not retried.
    m_Buffer.marksB &= uint16_t(~ParameterBuffer::kStartPosition);
    const VORLAMIX_RESULT result = m_VorlaMixChannel->setPosition(position, VORLAMIX_TIMEUNIT_PCM);
    if (result == VORLAMIX_ERR_NOTREADY)
    {
        MarkB(ParameterBuffer::kStartPosition);
    }
    else
    {
        VORLAMIX_CHECK(result);
    }
    return VORLAMIX_OK;
}

// Answers the same with or without a kit channel, and zero for a type that was never set. Either
// pointer may be null when the caller needs just one word.
VORLAMIX_RESULT SoundChannelInstance::getDelay(VORLAMIX_DELAYTYPE delaytype, unsigned int* delayhi,
                                               unsigned int* delaylo)
{
    CheckMainThread(
        "VORLAMIX_RESULT SoundChannelInstance::getDelay(VORLAMIX_DELAYTYPE, unsigned int *, unsigned int *)");
    if (!IsDelayType(delaytype))
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    if (delayhi != nullptr)
    {
        *delayhi = m_Buffer.delayhi[delaytype];
    }
    if (delaylo != nullptr)
    {
        *delaylo = m_Buffer.delaylo[delaytype];
    }
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SoundChannelInstance::isPlaying(bool* playing)
{
    CheckMainThread("VORLAMIX_RESULT SoundChannelInstance::isPlaying(bool *)");
    // A channel still waiting for its kit channel counts as not playing, so false here does not
    // mean that the sound has ended. IsWaiting tells the two apart.
    if (m_VorlaMixChannel == nullptr)
    {
        if (playing != nullptr)
        {
            *playing = false;
        }
        return VORLAMIX_OK;
    }
    return VORLAMIX_CHECK(m_VorlaMixChannel->isPlaying(playing));
}

VORLAMIX_RESULT SoundChannelInstance::getReverbProperties(VORLAMIX_REVERB_CHANNELPROPERTIES* reverbproperties)
{
    CheckMainThread("VORLAMIX_RESULT SoundChannelInstance::getReverbProperties(VORLAMIX_REVERB_CHANNELPROPERTIES *)");
    // The buffered copy is written first. With a kit channel attached, the same struct is then
    // handed to the kit, so it goes in holding the buffered values.
    if (reverbproperties != nullptr)
    {
        *reverbproperties = m_Buffer.reverbproperties;
    }
    if (m_VorlaMixChannel == nullptr)
    {
        return VORLAMIX_OK;
    }
    return VORLAMIX_CHECK(m_VorlaMixChannel->getReverbProperties(reverbproperties));
}

VORLAMIX_RESULT SoundChannelInstance::GetPositionMS(unsigned int* position_ms)
{
    CheckMainThread("VORLAMIX_RESULT SoundChannelInstance::GetPositionMS(unsigned int *)");
    // While there is no kit channel the answer is 0, even if a start position is waiting in the
    // buffer.
    if (m_VorlaMixChannel == nullptr)
    {
        if (position_ms != nullptr)
        {
            *position_ms = 0;
        }
        return VORLAMIX_OK;
    }
    return VORLAMIX_CHECK(m_VorlaMixChannel->getPosition(position_ms, VORLAMIX_TIMEUNIT_MS));
}

void SoundChannelInstance::UpdateVolume()
{
    CheckMainThread("void SoundChannelInstance::UpdateVolume()");
    if (m_VorlaMixChannel == nullptr)
    {
        return;
    }
    // The one-shot scale counts only for one-shot channels: volume 0.5 and scale 0.4 give 0.2,
    // while other channels get 0.5. Changing one of these fields has no audible effect until this
    // method runs.
    const float mixVolume = m_IsOneShot ? m_Volume * m_OneShotVolumeScale : m_Volume;
    VORLAMIX_CHECK(m_VorlaMixChannel->setVolume(mixVolume));
}

void SoundChannelInstance::UpdatePitch()
{
    CheckMainThread("void SoundChannelInstance::UpdatePitch()");
    if (m_VorlaMixChannel == nullptr)
    {
        return;
    }
    // The pitch is a factor on the frequency read when the kit channel was attached, not on the
    // current one, so repeated calls do not add up.
    VORLAMIX_CHECK(m_VorlaMixChannel->setFrequency(m_Pitch * m_BaseFrequency));
}

void SoundChannelInstance::UpdatePauseState()
{
    CheckMainThread("void SoundChannelInstance::UpdatePauseState()");
    if (m_VorlaMixChannel == nullptr)
    {
        return;
    }
    const bool paused = m_Paused;
    VORLAMIX_CHECK(m_VorlaMixChannel->setPaused(paused));
}

void SoundChannelInstance::Stop()
{
    CheckMainThread("void SoundChannelInstance::Stop()");
    // Has to come before the kit call, since the instance may be gone once that returns. Without a
    // kit channel no end callback runs, so the instance stays alive and carries this flag.
    if (m_WaitingNode.IsLinked())
    {
        m_StoppedWhileWaiting = true;
    }
    if (m_VorlaMixChannel == nullptr)
    {
        return;
    }
    // The end callback destroys this instance inside stop: nothing of it is touched afterwards.
    VORLAMIX_CHECK(m_VorlaMixChannel->stop());
}

void SoundChannelInstance::Update()
{
    CheckMainThread("void SoundChannelInstance::Update()");
    // Only the start position is retried here; other marked values wait for
    // ApplyBufferedParameters.
    if (m_VorlaMixChannel == nullptr || !m_Buffer.IsMarkedB(ParameterBuffer::kStartPosition))
    {
        return;
    }
    // The mark is cleared on success alone, so after a failure of whatever kind the next Update
    // tries the same position again.
    if (m_VorlaMixChannel->setPosition(m_Buffer.position_pcm, VORLAMIX_TIMEUNIT_PCM) == VORLAMIX_OK)
    {
        m_Buffer.marksB &= uint16_t(~ParameterBuffer::kStartPosition);
    }
}
