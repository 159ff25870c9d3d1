// Channels and channel groups: every call takes the system's block lock.
#include "Platform/Audio/MixSeam.h"
#include "Platform/Audio/MixSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VorlaMix
{
namespace
{
// False for NaN and for both infinities. The setters ask this before they clamp, because
// std::clamp hands a NaN straight through.
bool IsNumber(float value)
{
    return std::isfinite(value);
}
} // namespace

// The body of a channel call on a live handle, under the block lock.
#define VORLAMIX_CHANNEL_CALL(name)                                                                                    \
    VORLAMIX_SEAM(name);                                                                                               \
    ScopedMutexLock hold(m_System->m_Lock);                                                                            \
    if (!m_Alive)                                                                                                      \
    {                                                                                                                  \
        return VORLAMIX_ERR_INVALID_HANDLE;                                                                            \
    }

ChannelImpl::ChannelImpl(SystemImpl* system)
    : m_System(system)
{
}

// Length in frames: 0 for a channel that plays a generator instead of a sound, and possibly
// kUnknownLength, which callers must test for before they compare or divide.
uint64_t ChannelImpl::Length() const
{
    return m_Sound != nullptr ? m_Sound->m_Frames : 0;
}

// The whole frame within the sound. With a length of 1000, an m_Position of 2500.7 is cut to 2500
// and answers 500; a negative m_Position answers 0. Without a known, non-zero length the running
// count is returned as it is, which also avoids a modulo by zero.
uint64_t ChannelImpl::Position() const
{
    const uint64_t position = m_Position > 0.0 ? uint64_t(m_Position) : 0;
    const uint64_t length = Length();
    // Feeds count frames on through loops; the sound's position is that count modulo its length.
    if (length != 0 && length != kUnknownLength)
    {
        return position % length;
    }
    return position;
}

// Ends the channel in two steps: the bookkeeping under the block lock, then the end delivery after
// the inner scope has released it. It can't use VORLAMIX_CHANNEL_CALL, whose lock would last until
// the method returns.
VORLAMIX_RESULT ChannelImpl::stop()
{
    VORLAMIX_SEAM("Channel::stop");
    {
        ScopedMutexLock hold(m_System->m_Lock);
        if (!m_Alive)
        {
            return VORLAMIX_ERR_INVALID_HANDLE;
        }
        m_System->EndChannel(this);
        // The channel may already have ended and be waiting in the queue. Taking it out here keeps
        // its end from being delivered a second time, since this method delivers it itself.
        auto& queue = m_System->m_EndedQueue;
        queue.erase(std::remove(queue.begin(), queue.end(), this), queue.end());
        auto& playing = m_System->m_Playing;
        playing.erase(std::remove(playing.begin(), playing.end(), this), playing.end());
    }
    // The end callback runs before stop returns, on this thread, without the block lock.
    m_System->DeliverEnd(this);
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelImpl::setPaused(bool paused)
{
    VORLAMIX_CHANNEL_CALL("Channel::setPaused");
    m_Paused = paused;
    return VORLAMIX_OK;
}

// The getters check the handle before the pointer, so a dead channel answers
// VORLAMIX_ERR_INVALID_HANDLE even when the output pointer is null. On an error the output is left
// unwritten.
VORLAMIX_RESULT ChannelImpl::getPaused(bool* paused)
{
    VORLAMIX_CHANNEL_CALL("Channel::getPaused");
    if (paused == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *paused = m_Paused;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelImpl::setVolume(float volume)
{
    VORLAMIX_CHANNEL_CALL("Channel::setVolume");
    if (!IsNumber(volume))
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    // Finite volumes out of range are pulled to the nearest bound and still answer OK, so
    // getVolume may return a different value from the one set.
    m_Volume = std::clamp(volume, 0.0f, kMaxVolume);
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelImpl::getVolume(float* volume)
{
    VORLAMIX_CHANNEL_CALL("Channel::getVolume");
    if (volume == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *volume = m_Volume;
    return VORLAMIX_OK;
}

// Out-of-range rates are refused rather than clamped, and the old rate stays. The limit applies to
// the magnitude, so it is the same in both directions.
VORLAMIX_RESULT ChannelImpl::setFrequency(float frequency)
{
    VORLAMIX_CHANNEL_CALL("Channel::setFrequency");
    // Negative frequencies play a decoded sample backwards; the rate is kept to the kit's range.
    if (!IsNumber(frequency) || std::fabs(frequency) > float(kMaxSoundRate) * 16.0f)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    m_Frequency = frequency;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelImpl::getFrequency(float* frequency)
{
    VORLAMIX_CHANNEL_CALL("Channel::getFrequency");
    if (frequency == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *frequency = m_Frequency;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelImpl::setPan(float pan)
{
    VORLAMIX_CHANNEL_CALL("Channel::setPan");
    if (!IsNumber(pan))
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    // From -1 to 1, with finite values beyond that clamped. This is the caller's own pan; the one
    // derived from the 3D position is kept apart in m_Pan3D.
    m_Pan = std::clamp(pan, -1.0f, 1.0f);
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelImpl::getPan(float* pan)
{
    VORLAMIX_CHANNEL_CALL("Channel::getPan");
    if (pan == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *pan = m_Pan;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelImpl::setMute(bool mute)
{
    VORLAMIX_CHANNEL_CALL("Channel::setMute");
    m_Mute = mute;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelImpl::getMute(bool* mute)
{
    VORLAMIX_CHANNEL_CALL("Channel::getMute");
    if (mute == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *mute = m_Mute;
    return VORLAMIX_OK;
}

// Both ends, 0 and kMaxPriority, are valid; anything else is refused without changing the stored
// priority.
VORLAMIX_RESULT ChannelImpl::setPriority(int priority)
{
    VORLAMIX_CHANNEL_CALL("Channel::setPriority");
    if (priority < 0 || priority > kMaxPriority)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    m_Priority = priority;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelImpl::getPriority(int* priority)
{
    VORLAMIX_CHANNEL_CALL("Channel::getPriority");
    if (priority == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *priority = m_Priority;
    return VORLAMIX_OK;
}

// Moves playback to a frame given in PCM frames or milliseconds. What happens next depends on the
// sound's storage: decoded and compressed sounds are at the new place on return, while a stream
// has only had its seek requested.
VORLAMIX_RESULT ChannelImpl::setPosition(unsigned int position, VORLAMIX_TIMEUNIT postype)
{
    VORLAMIX_CHANNEL_CALL("Channel::setPosition");
    // A generator has no frames to seek in, so the raw position goes to its own callback and
    // postype is not looked at. The callback runs with the block lock held. A generator without
    // one accepts any position and does nothing.
    if (m_Sound == nullptr)
    {
        return m_Generator->m_Description.setposition != nullptr
                   ? m_Generator->m_Description.setposition(&m_Generator->m_State, position)
                   : VORLAMIX_OK;
    }
    const int rate = m_Sound->m_Format.rate;
    uint64_t frame = 0;
    if (postype == VORLAMIX_TIMEUNIT_PCM)
    {
        frame = position;
    }
    else if (postype == VORLAMIX_TIMEUNIT_MS)
    {
        // Widened to 64 bits before the multiplication, since a 32-bit product would overflow
        // after about 97 seconds at 44100 Hz. At that rate 1500 ms becomes frame 66150; fractions
        // of a frame are dropped.
        frame = uint64_t(position) * uint64_t(rate) / 1000;
    }
    else
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    const uint64_t length = Length();
    // The last valid frame is length - 1: a sound of 1000 frames accepts 999 and refuses 1000.
    // With an unknown length there is nothing to check against, so the frame goes on to the seek
    // unchecked.
    if (length != kUnknownLength && frame >= length)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    switch (m_Sound->m_Storage)
    {
        case SoundImpl::Storage::Decoded:
            m_Position = double(frame);
            break;
        case SoundImpl::Storage::Compressed:
        {
            // The decoder moves first. If it fails, the window and m_Position still describe the
            // old place and the error goes back to the caller.
            const VORLAMIX_RESULT sought = m_Feed->decoder->Seek(frame);
            if (sought != VORLAMIX_OK)
            {
                return sought;
            }
            // The window restarts empty at the new frame, so frames decoded for the old place are
            // not taken for the new one.
            m_Feed->windowStart = frame;
            m_Feed->windowCount = 0;
            m_Feed->ended = false;
            m_Position = double(frame);
            break;
        }
        case SoundImpl::Storage::Stream:
        {
            // The loader seeks the stream's decoder; until it has, the position is not known.
            StreamRing& ring = *m_Sound->m_Ring;
            // The ring lock is taken inside the block lock here, in getPosition and in setMode.
            // Code that needs both must keep this order, or two threads could each hold one and
            // wait for the other.
            ScopedMutexLock ringHold(ring.lock);
            // One seek at a time: a second request is refused, not queued, and the first target
            // stands. The caller has to try again once the pending seek is done.
            if (ring.seekPending)
            {
                return VORLAMIX_ERR_NOTREADY;
            }
            ring.seekPending = true;
            ring.seekTarget = frame;
            m_System->WakeLoader();
            break;
        }
        default:
            return VORLAMIX_ERR_INVALID_PARAM;
    }
    // Reached only when the seek was carried out or handed to the loader; the refusals above
    // return first and leave m_SoundDone as it was.
    m_SoundDone = false;
    return VORLAMIX_OK;
}

// Reports the position in frames, milliseconds or bytes. Results too large for the 32-bit output
// are held at UINT32_MAX instead of wrapping round.
VORLAMIX_RESULT ChannelImpl::getPosition(unsigned int* position, VORLAMIX_TIMEUNIT postype)
{
    VORLAMIX_CHANNEL_CALL("Channel::getPosition");
    if (position == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    // A generator has no sound position, so it answers 0 for any unit, even one that would be
    // refused below.
    if (m_Sound == nullptr)
    {
        *position = 0;
        return VORLAMIX_OK;
    }
    uint64_t frame = Position();
    if (m_Sound->m_Storage == SoundImpl::Storage::Stream)
    {
        // The ring lock covers the pending flag, the generation and firstIndex together, so the
        // three are read as one consistent state. While a seek is pending neither the old nor the
        // new position is given out.
        StreamRing& ring = *m_Sound->m_Ring;
        ScopedMutexLock ringHold(ring.lock);
        if (ring.seekPending)
        {
            return VORLAMIX_ERR_NOTREADY;
        }
        // A finished seek the mixer has not picked up yet already answers its target.
        if (ring.seekGeneration != m_Feed->seekGeneration)
        {
            // The differing generation means that m_Position still counts from before the seek, so
            // the index at the start of the ring is used instead.
            frame = ring.firstIndex;
        }
    }
    const int rate = m_Sound->m_Format.rate;
    if (postype == VORLAMIX_TIMEUNIT_PCM)
    {
        *position = unsigned(std::min<uint64_t>(frame, UINT32_MAX));
    }
    else if (postype == VORLAMIX_TIMEUNIT_MS)
    {
        *position = unsigned(std::min<uint64_t>(frame * 1000 / uint64_t(rate), UINT32_MAX));
    }
    else if (postype == VORLAMIX_TIMEUNIT_PCMBYTES)
    {
        // Bytes of sample data: at two bytes a sample and two channels, frame 1000 is byte 4000.
        const uint64_t bytes = frame * uint64_t(BytesPerSample(m_Sound->m_Format.format) * m_Sound->m_Format.channels);
        *position = unsigned(std::min<uint64_t>(bytes, UINT32_MAX));
    }
    else
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelImpl::setDelay(VORLAMIX_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo)
{
    VORLAMIX_CHANNEL_CALL("Channel::setDelay");
    // The type is used directly as an index into m_DelayHi and m_DelayLo, so this check also keeps
    // the writes inside the arrays. VORLAMIX_DELAYTYPE_MAX itself is not a valid type.
    if (delaytype < VORLAMIX_DELAYTYPE_END_MS || delaytype >= VORLAMIX_DELAYTYPE_MAX)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    m_DelayHi[delaytype] = delayhi;
    m_DelayLo[delaytype] = delaylo;
    return VORLAMIX_OK;
}

// Unlike in the other getters, either output may be null: a caller that needs one half passes null
// for the other.
VORLAMIX_RESULT ChannelImpl::getDelay(VORLAMIX_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo)
{
    VORLAMIX_CHANNEL_CALL("Channel::getDelay");
    if (delaytype < VORLAMIX_DELAYTYPE_END_MS || delaytype >= VORLAMIX_DELAYTYPE_MAX)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    if (delayhi != nullptr)
    {
        *delayhi = m_DelayHi[delaytype];
    }
    if (delaylo != nullptr)
    {
        *delaylo = m_DelayLo[delaytype];
    }
    return VORLAMIX_OK;
}

// Moves the channel to another group; null means the system's master group. A group of a different
// system is refused, since this call holds only its own system's lock.
VORLAMIX_RESULT ChannelImpl::setChannelGroup(ChannelGroup* channelgroup)
{
    VORLAMIX_CHANNEL_CALL("Channel::setChannelGroup");
    auto* group = channelgroup != nullptr ? static_cast<ChannelGroupImpl*>(channelgroup) : m_System->m_Master;
    if (group->m_System != m_System)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    // An ended channel is treated as being in no group's list: only its m_Group changes. Adding it
    // to a list here would make the group count it as a channel again.
    if (m_Group != nullptr && !m_Ended)
    {
        auto& list = m_Group->m_Channels;
        // The channel leaves the old list before it joins the new one, so setting the same group
        // again moves it to the end instead of listing it twice.
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    m_Group = group;
    if (!m_Ended)
    {
        group->m_Channels.push_back(this);
    }
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelImpl::getChannelGroup(ChannelGroup** channelgroup)
{
    VORLAMIX_CHANNEL_CALL("Channel::getChannelGroup");
    if (channelgroup == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *channelgroup = m_Group;
    return VORLAMIX_OK;
}

// Replaces the earlier callback; null stores none. The change is made under the block lock.
VORLAMIX_RESULT ChannelImpl::setCallback(VORLAMIX_CHANNEL_CALLBACK callback)
{
    VORLAMIX_CHANNEL_CALL("Channel::setCallback");
    m_Callback = callback;
    return VORLAMIX_OK;
}

// Only the two loop bits have an effect. Both together contradict each other and are refused;
// neither leaves looping as it is and still answers OK, with the remaining bits ignored.
VORLAMIX_RESULT ChannelImpl::setMode(VORLAMIX_MODE mode)
{
    VORLAMIX_CHANNEL_CALL("Channel::setMode");
    const VORLAMIX_MODE loopBits = mode & (VORLAMIX_LOOP_OFF | VORLAMIX_LOOP_NORMAL);
    if (loopBits == (VORLAMIX_LOOP_OFF | VORLAMIX_LOOP_NORMAL))
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    if (loopBits != 0)
    {
        m_Loop = loopBits == VORLAMIX_LOOP_NORMAL;
        if (m_Sound != nullptr && m_Sound->m_Ring != nullptr)
        {
            // The ring keeps its own copy of the loop flag under its own lock, so both copies must
            // change together. Sounds without a ring need only m_Loop.
            ScopedMutexLock ringHold(m_Sound->m_Ring->lock);
            m_Sound->m_Ring->loop = m_Loop;
        }
    }
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelImpl::getMode(VORLAMIX_MODE* mode)
{
    VORLAMIX_CHANNEL_CALL("Channel::getMode");
    if (mode == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    // The sound's opening flags, with their loop bits replaced by this channel's setting, because
    // setMode changes the channel and not the sound. A generator has no opening flags and reports
    // 3D and software.
    const VORLAMIX_MODE opened = m_Sound != nullptr ? m_Sound->m_Mode : VORLAMIX_3D | VORLAMIX_SOFTWARE;
    *mode =
        (opened & ~(VORLAMIX_LOOP_OFF | VORLAMIX_LOOP_NORMAL)) | (m_Loop ? VORLAMIX_LOOP_NORMAL : VORLAMIX_LOOP_OFF);
    return VORLAMIX_OK;
}

// Says whether the channel has not ended yet. A paused or muted channel therefore still counts as
// playing.
VORLAMIX_RESULT ChannelImpl::isPlaying(bool* isplaying)
{
    VORLAMIX_CHANNEL_CALL("Channel::isPlaying");
    if (isplaying == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *isplaying = !m_Ended;
    return VORLAMIX_OK;
}

// Answers OK with a null sound when the channel plays a generator, so callers must check the
// pointer as well as the result.
VORLAMIX_RESULT ChannelImpl::getCurrentSound(Sound** sound)
{
    VORLAMIX_CHANNEL_CALL("Channel::getCurrentSound");
    if (sound == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *sound = m_Sound;
    return VORLAMIX_OK;
}

// The pointer is only stored and handed back; what it points to stays the caller's to keep alive
// and free.
VORLAMIX_RESULT ChannelImpl::setUserData(void* userdata)
{
    VORLAMIX_CHANNEL_CALL("Channel::setUserData");
    m_UserData = userdata;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelImpl::getUserData(void** userdata)
{
    VORLAMIX_CHANNEL_CALL("Channel::getUserData");
    if (userdata == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *userdata = m_UserData;
    return VORLAMIX_OK;
}

// Either vector may be null, which keeps the stored one. Both are checked before either is stored,
// so a refused call never leaves a new position beside an old velocity.
VORLAMIX_RESULT ChannelImpl::set3DAttributes(const VORLAMIX_VECTOR* pos, const VORLAMIX_VECTOR* vel)
{
    VORLAMIX_CHANNEL_CALL("Channel::set3DAttributes");
    if ((pos != nullptr && !(std::isfinite(pos->x) && std::isfinite(pos->y) && std::isfinite(pos->z))) ||
        (vel != nullptr && !(std::isfinite(vel->x) && std::isfinite(vel->y) && std::isfinite(vel->z))))
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    if (pos != nullptr)
    {
        m_Position3D = *pos;
    }
    if (vel != nullptr)
    {
        m_Velocity3D = *vel;
    }
    // With no rolloff callback set, the 3D values are recomputed at once; the negative argument
    // makes Update3D use its built-in distance law. With a callback set, this call only stores the
    // vectors.
    if (m_System->m_RolloffCallback == nullptr)
    {
        Update3D(-1.0f);
    }
    return VORLAMIX_OK;
}

// Equal distances are allowed, and so is a minimum of 0. The maximum is where the built-in law
// stops falling, not where the sound goes silent.
VORLAMIX_RESULT ChannelImpl::set3DMinMaxDistance(float mindistance, float maxdistance)
{
    VORLAMIX_CHANNEL_CALL("Channel::set3DMinMaxDistance");
    if (!IsNumber(mindistance) || !IsNumber(maxdistance) || mindistance < 0.0f || maxdistance < mindistance)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    m_MinDistance = mindistance;
    m_MaxDistance = maxdistance;
    return VORLAMIX_OK;
}

// Both angles are full cone widths in degrees, not half-angles, with 0 <= inside <= outside <=
// 360. An outside angle of 360 switches the cone off in Update3D.
VORLAMIX_RESULT ChannelImpl::set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume)
{
    VORLAMIX_CHANNEL_CALL("Channel::set3DConeSettings");
    if (!IsNumber(insideconeangle) || !IsNumber(outsideconeangle) || !IsNumber(outsidevolume) ||
        insideconeangle < 0.0f || insideconeangle > outsideconeangle || outsideconeangle > 360.0f ||
        outsidevolume < 0.0f || outsidevolume > 1.0f)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    m_ConeInside = insideconeangle;
    m_ConeOutside = outsideconeangle;
    m_ConeOutsideVolume = outsidevolume;
    return VORLAMIX_OK;
}

// The vector need not have unit length, since Update3D divides by it. One of near-zero length has
// no direction, and the cone is then skipped.
VORLAMIX_RESULT ChannelImpl::set3DConeOrientation(VORLAMIX_VECTOR* orientation)
{
    VORLAMIX_CHANNEL_CALL("Channel::set3DConeOrientation");
    if (orientation == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    m_ConeOrientation = *orientation;
    return VORLAMIX_OK;
}

// In degrees. Update3D narrows the pan in proportion: 180 halves it and 360 puts the source in the
// centre.
VORLAMIX_RESULT ChannelImpl::set3DSpread(float angle)
{
    VORLAMIX_CHANNEL_CALL("Channel::set3DSpread");
    if (!IsNumber(angle) || angle < 0.0f || angle > 360.0f)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    m_Spread = angle;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelImpl::set3DPanLevel(float level)
{
    VORLAMIX_CHANNEL_CALL("Channel::set3DPanLevel");
    if (!IsNumber(level) || level < 0.0f || level > 1.0f)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    m_PanLevel = level;
    return VORLAMIX_OK;
}

// Scales how far the pitch shift departs from 1: 0 turns Doppler off, 1 applies the computed shift
// and values up to 5 exaggerate it.
VORLAMIX_RESULT ChannelImpl::set3DDopplerLevel(float level)
{
    VORLAMIX_CHANNEL_CALL("Channel::set3DDopplerLevel");
    if (!IsNumber(level) || level < 0.0f || level > 5.0f)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    m_DopplerLevel = level;
    return VORLAMIX_OK;
}

// Direct and Room must each lie between -10000 and 1000. A refused record leaves the stored one as
// it was, and an accepted one replaces it whole.
VORLAMIX_RESULT ChannelImpl::setReverbProperties(const VORLAMIX_REVERB_CHANNELPROPERTIES* properties)
{
    VORLAMIX_CHANNEL_CALL("Channel::setReverbProperties");
    if (properties == nullptr || properties->Direct < -10000 || properties->Direct > 1000 ||
        properties->Room < -10000 || properties->Room > 1000)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    m_Reverb = *properties;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelImpl::getReverbProperties(VORLAMIX_REVERB_CHANNELPROPERTIES* properties)
{
    VORLAMIX_CHANNEL_CALL("Channel::getReverbProperties");
    if (properties == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *properties = m_Reverb;
    return VORLAMIX_OK;
}

// Generators always count as 3D; a sound does only if it was opened with VORLAMIX_3D.
bool ChannelImpl::Is3D() const
{
    return m_Generator != nullptr || (m_Sound != nullptr && (m_Sound->m_Mode & VORLAMIX_3D) != 0);
}

namespace
{
float Dot(const VORLAMIX_VECTOR& a, const VORLAMIX_VECTOR& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

VORLAMIX_VECTOR Cross(const VORLAMIX_VECTOR& a, const VORLAMIX_VECTOR& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

VORLAMIX_VECTOR Minus(const VORLAMIX_VECTOR& a, const VORLAMIX_VECTOR& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
} // namespace

// Derives the distance gain, pan, cone gain and pitch shift from the channel's and the listener's
// stored vectors. A rolloff of 0 or more is taken as the distance gain; a negative one asks for
// the built-in law. It takes no lock itself: set3DAttributes calls it with the block lock held,
// and the listener values it reads must not change meanwhile.
void ChannelImpl::Update3D(float rolloff)
{
    const SystemImpl& system = *m_System;
    const VORLAMIX_VECTOR toSource = Minus(m_Position3D, system.m_ListenerPosition);
    const float distance = std::sqrt(Dot(toSource, toSource));
    // Without a callback: the kit's inverse-distance law between the minimum and maximum distance.
    if (rolloff < 0.0f)
    {
        const float clamped = std::min(distance, m_MaxDistance);
        rolloff = 1.0f;
        if (clamped > m_MinDistance && clamped > 0.0f)
        {
            // With a minimum of 2, a maximum of 10 and a scale of 1, a source at 6 gives 2 / 6,
            // about 0.33. From 10 onwards the gain stays at 2 / 10 = 0.2. Inside the minimum
            // distance it stays 1.
            const float scaled = m_MinDistance + system.m_RolloffScale * (clamped - m_MinDistance);
            rolloff = scaled > 0.0f ? std::min(1.0f, m_MinDistance / scaled) : 1.0f;
        }
    }
    // A NaN is not below 0, so it skips the built-in law and ends here as silence instead of
    // spreading into the mix. Infinity is silenced too.
    m_Rolloff = std::clamp(std::isfinite(rolloff) ? rolloff : 0.0f, 0.0f, 1.0f);

    // Panning in the listener's frame: its right is up x forward (left-handed, z forward).
    float pan = 0.0f;
    // A source at the listener's own place has no direction: the pan stays in the centre, and the
    // division by the distance is avoided.
    if (distance > 1e-6f)
    {
        // With up (0, 1, 0) and forward (0, 0, 1) this gives (1, 0, 0), so a source straight to
        // the right pans to 1 and one straight ahead to 0. The length test below covers an up and
        // forward that are parallel and leave no right.
        VORLAMIX_VECTOR right = Cross(system.m_ListenerUp, system.m_ListenerForward);
        const float length = std::sqrt(Dot(right, right));
        if (length > 1e-6f)
        {
            pan = Dot(toSource, right) / (length * distance);
        }
        // A spread source is heard over a wider angle: its pan narrows to the centre.
        pan *= 1.0f - m_Spread / 360.0f;
    }
    m_Pan3D = std::clamp(pan, -1.0f, 1.0f);

    // The cone: full volume inside, the outside volume beyond, blended between.
    float cone = 1.0f;
    const float orientationLength = std::sqrt(Dot(m_ConeOrientation, m_ConeOrientation));
    if (m_ConeOutside < 360.0f && distance > 1e-6f && orientationLength > 1e-6f)
    {
        // The cone is seen from the source, so this vector runs the opposite way from toSource.
        const VORLAMIX_VECTOR toListener = Minus(system.m_ListenerPosition, m_Position3D);
        const float cosine = Dot(toListener, m_ConeOrientation) / (distance * orientationLength);
        // Doubled because the cone settings are full widths: a listener 45 degrees off the axis is
        // compared as 90. The clamp keeps rounding from pushing the cosine past 1, where acos
        // would return NaN.
        const float angle = 2.0f * std::acos(std::clamp(cosine, -1.0f, 1.0f)) * 180.0f / float(M_PI);
        if (angle > m_ConeOutside)
        {
            cone = m_ConeOutsideVolume;
        }
        else if (angle > m_ConeInside)
        {
            // With inside 90, outside 180 and an outside volume of 0.2, a listener at 135 gets t =
            // 0.5 and a cone gain of 0.6. The lower bound on the divisor guards against angles
            // that are almost equal.
            const float t = (angle - m_ConeInside) / std::max(1e-6f, m_ConeOutside - m_ConeInside);
            cone = 1.0f + (m_ConeOutsideVolume - 1.0f) * t;
        }
    }
    // The cone gain is multiplied in here only, so m_Rolloff keeps the pure distance gain.
    m_Gain3D = m_Rolloff * cone;

    // Doppler: the velocities along the line between source and listener, against the speed of
    // sound (340 metres a second in the distance factor's units).
    m_Doppler = 1.0f;
    if (distance > 1e-6f && m_DopplerLevel > 0.0f && system.m_DopplerScale > 0.0f)
    {
        // A source approaching a still listener at 34 metres a second, with a Doppler scale of 1,
        // gives 340 / 306, about 1.11.
        const float speed = 340.0f * system.m_DistanceFactor;
        const VORLAMIX_VECTOR line = {toSource.x / distance, toSource.y / distance, toSource.z / distance};
        // Positive when approaching: the source moves toward the listener, the listener toward it.
        const float sourceToward = -Dot(m_Velocity3D, line) * system.m_DopplerScale;
        const float listenerToward = Dot(system.m_ListenerVelocity, line) * system.m_DopplerScale;
        // Holding both speeds to nine tenths of the speed of sound keeps the divisor at a tenth of
        // it or more, so a source at or above that speed can't divide by zero or turn the shift
        // negative.
        const float limit = speed * 0.9f;
        const float shift =
            (speed + std::clamp(listenerToward, -limit, limit)) / (speed - std::clamp(sourceToward, -limit, limit));
        // High levels can push the result below zero: a shift of 0.5 at level 5 gives -1.5. The
        // clamp keeps the factor between 0.25 and 4, two octaves either way.
        m_Doppler = std::clamp(1.0f + (shift - 1.0f) * m_DopplerLevel, 0.25f, 4.0f);
    }
}

// Opens a group call and holds the block lock until the method returns. There is no alive check as
// there is for channels: release deletes the group, so its pointer must not be used afterwards.
// The semicolon comes from the place of use.
#define VORLAMIX_GROUP_CALL(name)                                                                                      \
    VORLAMIX_SEAM(name);                                                                                               \
    ScopedMutexLock hold(m_System->m_Lock)

// The name is copied with its terminating zero, which getName relies on when it reads m_Name as a
// C string. The name must not be null.
ChannelGroupImpl::ChannelGroupImpl(SystemImpl* system, const char* name)
    : m_System(system)
    , m_Name(name, name + std::strlen(name) + 1)
{
}

// Walks up from the given group to the root. A group counts as its own ancestor, which is how
// addGroup also refuses to add a group to itself; null answers false.
bool ChannelGroupImpl::IsAncestorOf(const ChannelGroupImpl* group) const
{
    for (const ChannelGroupImpl* walk = group; walk != nullptr; walk = walk->m_Parent)
    {
        if (walk == this)
        {
            return true;
        }
    }
    return false;
}

// Undoes only the parent and child links. The connection between the two groups' units is
// separate, and the callers cut it themselves.
void ChannelGroupImpl::Detach(ChannelGroupImpl* child)
{
    m_Children.erase(std::remove(m_Children.begin(), m_Children.end(), child), m_Children.end());
    child->m_Parent = nullptr;
}

// Dissolves the group and deletes it, so the caller's pointer is dead once this answers OK.
// Everything that still points at the group is redirected first; the master can't be released
// because it is the fallback parent.
VORLAMIX_RESULT ChannelGroupImpl::release()
{
    VORLAMIX_GROUP_CALL("ChannelGroup::release");
    if (this == m_System->m_Master)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    // Channels and child groups move up to the parent (the master when the group had none).
    ChannelGroupImpl* parent = m_Parent != nullptr ? m_Parent : m_System->m_Master;
    for (ChannelImpl* channel : m_Channels)
    {
        channel->m_Group = parent;
        parent->m_Channels.push_back(channel);
    }
    // Ended channels waiting for delivery still hold m_Group, so they are searched for separately.
    // Any left out would point at a deleted group.
    for (ChannelImpl* channel : m_System->m_EndedQueue)
    {
        if (channel->m_Group == this)
        {
            channel->m_Group = parent;
        }
    }
    for (ChannelGroupImpl* child : m_Children)
    {
        child->m_Parent = parent;
        parent->m_Children.push_back(child);
        // The child's head leaves this group's unit for the parent's.
        for (size_t i = child->m_Head->m_Outputs.size(); i > 0; --i)
        {
            // The index counts down because disconnecting takes entries out of this list; counting
            // up would skip the one that slides into the gap. Connections to other units stay.
            ConnectionImpl* c = child->m_Head->m_Outputs[i - 1];
            if (c->m_Output == m_Unit)
            {
                DSPImpl::Disconnect(c);
            }
        }
        parent->m_Unit->Connect(child->m_Head, nullptr);
    }
    // After this the parent's list no longer holds the group that is about to be deleted.
    if (m_Parent != nullptr)
    {
        m_Parent->Detach(this);
    }
    // The group's own units go; units the caller added to its chain stay the caller's.
    for (DSPImpl* unit : {m_Bus, m_Unit})
    {
        // Both units leave the graph and the system's records before they are deleted below, so
        // that nothing is left pointing at them.
        unit->DisconnectAllLocked(true, true);
        m_System->ForgetDsp(unit);
    }
    DSPImpl* head = m_Head;
    while (head != m_Unit && head != nullptr)
    {
        // The next unit down is read before the disconnect, which removes the input that leads to
        // it. The walk also stops at a unit without inputs, as the one directly above m_Unit may
        // now be.
        DSPImpl* below = head->m_Inputs.empty() ? nullptr : head->m_Inputs.front()->m_Input;
        head->DisconnectAllLocked(true, true);
        head = below;
    }
    delete m_Bus;
    delete m_Unit;
    m_System->ForgetGroup(this);
    // Nothing may touch a member after this. The lock guard can still unlock on return, because
    // the mutex belongs to the system and not to the group.
    delete this;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelGroupImpl::setVolume(float volume)
{
    VORLAMIX_GROUP_CALL("ChannelGroup::setVolume");
    if (!IsNumber(volume))
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    m_Volume = std::clamp(volume, 0.0f, kMaxVolume);
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelGroupImpl::getVolume(float* volume)
{
    VORLAMIX_GROUP_CALL("ChannelGroup::getVolume");
    if (volume == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *volume = m_Volume;
    return VORLAMIX_OK;
}

// Kept apart from m_Volume with the same limits, so changing one leaves the other as it was.
VORLAMIX_RESULT ChannelGroupImpl::setVolumeScale(float scale)
{
    VORLAMIX_GROUP_CALL("ChannelGroup::setVolumeScale");
    if (!IsNumber(scale))
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    m_VolumeScale = std::clamp(scale, 0.0f, kMaxVolume);
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelGroupImpl::getVolumeScale(float* scale)
{
    VORLAMIX_GROUP_CALL("ChannelGroup::getVolumeScale");
    if (scale == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *scale = m_VolumeScale;
    return VORLAMIX_OK;
}

// Allows 0 to 16, both included. Unlike the volume, a pitch out of range is refused rather than
// clamped.
VORLAMIX_RESULT ChannelGroupImpl::setPitch(float pitch)
{
    VORLAMIX_GROUP_CALL("ChannelGroup::setPitch");
    if (!IsNumber(pitch) || pitch < 0.0f || pitch > 16.0f)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    m_Pitch = pitch;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelGroupImpl::getPitch(float* pitch)
{
    VORLAMIX_GROUP_CALL("ChannelGroup::getPitch");
    if (pitch == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *pitch = m_Pitch;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelGroupImpl::setMute(bool mute)
{
    VORLAMIX_GROUP_CALL("ChannelGroup::setMute");
    m_Mute = mute;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelGroupImpl::getMute(bool* mute)
{
    VORLAMIX_GROUP_CALL("ChannelGroup::getMute");
    if (mute == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *mute = m_Mute;
    return VORLAMIX_OK;
}

// Sets the group's own flag only. The channels' flags are not touched, so each channel's getPaused
// still answers what was set on that channel.
VORLAMIX_RESULT ChannelGroupImpl::setPaused(bool paused)
{
    VORLAMIX_GROUP_CALL("ChannelGroup::setPaused");
    m_Paused = paused;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelGroupImpl::getPaused(bool* paused)
{
    VORLAMIX_GROUP_CALL("ChannelGroup::getPaused");
    if (paused == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *paused = m_Paused;
    return VORLAMIX_OK;
}

// Makes the given group a child of this one, taking it from its earlier parent if it had one. The
// group tree and the unit graph both record this, so both are changed together.
VORLAMIX_RESULT ChannelGroupImpl::addGroup(ChannelGroup* group)
{
    VORLAMIX_GROUP_CALL("ChannelGroup::addGroup");
    if (group == nullptr)
    {
        return VORLAMIX_ERR_INVALID_HANDLE;
    }
    auto* child = static_cast<ChannelGroupImpl*>(group);
    // The master has no parent, and no group may become its own ancestor.
    if (child->m_System != m_System || child == m_System->m_Master || child->IsAncestorOf(this))
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    return Guarded(
        [&]
        {
            if (child->m_Parent != nullptr)
            {
                // Only the link to the old parent's unit is cut, counting down because the list
                // shrinks. This must come before Detach, which clears the m_Parent that the
                // comparison needs.
                for (size_t i = child->m_Head->m_Outputs.size(); i > 0; --i)
                {
                    ConnectionImpl* c = child->m_Head->m_Outputs[i - 1];
                    if (c->m_Output == child->m_Parent->m_Unit)
                    {
                        DSPImpl::Disconnect(c);
                    }
                }
                child->m_Parent->Detach(child);
            }
            m_Children.push_back(child);
            child->m_Parent = this;
            return m_Unit->Connect(child->m_Head, nullptr);
        });
}

VORLAMIX_RESULT ChannelGroupImpl::getNumGroups(int* numgroups)
{
    VORLAMIX_GROUP_CALL("ChannelGroup::getNumGroups");
    if (numgroups == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *numgroups = int(m_Children.size());
    return VORLAMIX_OK;
}

// Valid indexes run from 0 to getNumGroups - 1. Detaching a child shifts the later ones down, so
// an index is only good until the tree changes.
VORLAMIX_RESULT ChannelGroupImpl::getGroup(int index, ChannelGroup** group)
{
    VORLAMIX_GROUP_CALL("ChannelGroup::getGroup");
    if (group == nullptr || index < 0 || size_t(index) >= m_Children.size())
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *group = m_Children[size_t(index)];
    return VORLAMIX_OK;
}

// A group without a parent answers OK with null, so this is not an error for the caller.
VORLAMIX_RESULT ChannelGroupImpl::getParentGroup(ChannelGroup** group)
{
    VORLAMIX_GROUP_CALL("ChannelGroup::getParentGroup");
    if (group == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *group = m_Parent;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelGroupImpl::getNumChannels(int* numchannels)
{
    VORLAMIX_GROUP_CALL("ChannelGroup::getNumChannels");
    if (numchannels == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *numchannels = int(m_Channels.size());
    return VORLAMIX_OK;
}

// The order is that in which channels joined the group. A channel that leaves shifts the later
// ones down, so a loop over indexes that also moves channels away should run from the end.
VORLAMIX_RESULT ChannelGroupImpl::getChannel(int index, Channel** channel)
{
    VORLAMIX_GROUP_CALL("ChannelGroup::getChannel");
    if (channel == nullptr || index < 0 || size_t(index) >= m_Channels.size())
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *channel = m_Channels[size_t(index)];
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelGroupImpl::getName(char* name, int namelen)
{
    VORLAMIX_GROUP_CALL("ChannelGroup::getName");
    if (name == nullptr || namelen <= 0)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    // Longer names are cut without an error: a buffer of 4 gets "mus" from "music". strncpy writes
    // no terminator when it cuts, so the last byte is set by hand; shorter names have the rest of
    // the buffer filled with zeros.
    std::strncpy(name, m_Name.data(), size_t(namelen) - 1);
    name[namelen - 1] = '\0';
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelGroupImpl::setUserData(void* userdata)
{
    VORLAMIX_GROUP_CALL("ChannelGroup::setUserData");
    m_UserData = userdata;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ChannelGroupImpl::getUserData(void** userdata)
{
    VORLAMIX_GROUP_CALL("ChannelGroup::getUserData");
    if (userdata == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *userdata = m_UserData;
    return VORLAMIX_OK;
}
} // namespace VorlaMix
