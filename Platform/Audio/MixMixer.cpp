// The block mix: channels by priority onto the real voices, linear resampling, gains through the
// group tree, delays on the DSP clock.
#include "Platform/Audio/MixSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VorlaMix
{
namespace
{
// Positions and steps are 32.32 fixed point: the high 32 bits hold the frame index, the low 32 the
// fraction. Frame 1.5 is 0x180000000, so `>> 32` gives 1 and the masked low half times kFixedScale
// gives 0.5.
constexpr int64_t kFixedOne = int64_t(1) << 32;
constexpr double kFixedScale = 1.0 / 4294967296.0;

// Joins the two 32-bit halves of a delay into one DSP clock value; the cast comes before the shift
// so the high half survives. Hi 1 and lo 5 give 4294967301. MixBlock takes 0 as "not set" for the
// end and pause delays, while a start of 0 simply lies in the past.
uint64_t DelayClock(const ChannelImpl& channel, int type)
{
    return uint64_t(channel.m_DelayHi[type]) << 32 | channel.m_DelayLo[type];
}

// Gains from each source channel to each output channel: mono and stereo go to the front pair
// with the pan as a balance (centre keeps full level on both sides), equal layouts go straight
// through, anything else folds channel c onto output c.
void MakeGains(int sourceChannels, int outputChannels, float pan, float gain, float gains[8][8])
{
    // The whole table is cleared first, since the general mix loops add every source and output
    // pair and an unused pair has to contribute nothing.
    std::memset(gains, 0, sizeof(float) * 64);
    // The pan only lowers the side it moves away from: at gain 1, pan 0.25 gives left 0.75 and
    // right 1.
    const float left = gain * (pan <= 0.0f ? 1.0f : 1.0f - pan);
    const float right = gain * (pan >= 0.0f ? 1.0f : 1.0f + pan);
    if (outputChannels == 1)
    {
        // A mono output averages the source channels and ignores the pan; a stereo source puts
        // half the gain on each side, so two equal channels keep their level.
        for (int c = 0; c < sourceChannels; ++c)
        {
            gains[c][0] = gain / float(sourceChannels);
        }
        return;
    }
    if (sourceChannels == 1)
    {
        gains[0][0] = left;
        gains[0][1] = right;
        return;
    }
    if (sourceChannels == 2)
    {
        gains[0][0] = left;
        gains[1][1] = right;
        return;
    }
    for (int c = 0; c < sourceChannels; ++c)
    {
        // The pan reaches source channels 0 and 1 only. The modulo folds without scaling: six
        // channels into two put 0, 2 and 4 on output 0 and 1, 3 and 5 on output 1.
        gains[c][c % outputChannels] = c == 0 ? left : c == 1 ? right : gain;
    }
}

// One run of frames from a decoded buffer with no wrap inside it.
template <int Source, int Out>
void ResampleRun(const float* data, int64_t& position, int64_t step, uint32_t count, float* out, int outChannels,
                 const float gains[8][8])
{
    // Reads the frames at index and index + 1 with no bounds check, so the caller has to cut
    // `count` to what the buffer holds. Position is a reference and comes back one step past the
    // run. Only the mono and stereo sources into stereo have a body here; other shapes go through
    // ResampleRunAny.
    for (uint32_t k = 0; k < count; ++k)
    {
        const int64_t index = position >> 32;
        const float fraction = float(double(position & 0xFFFFFFFF) * kFixedScale);
        const float* a = data + index * Source;
        const float* b = a + Source;
        float* o = out + size_t(k) * outChannels;
        if constexpr (Source == 1 && Out == 2)
        {
            const float s = a[0] + (b[0] - a[0]) * fraction;
            o[0] += s * gains[0][0];
            o[1] += s * gains[0][1];
        }
        else if constexpr (Source == 2 && Out == 2)
        {
            o[0] += (a[0] + (b[0] - a[0]) * fraction) * gains[0][0];
            o[1] += (a[1] + (b[1] - a[1]) * fraction) * gains[1][1];
        }
        position += step;
    }
}

// The same run for any layout, under the same rule that index + 1 stays inside the buffer. Each
// interpolated source sample is added to every output channel through the gain table, whose size
// allows eight channels on each side.
void ResampleRunAny(const float* data, int sourceChannels, int64_t& position, int64_t step, uint32_t count, float* out,
                    int outChannels, const float gains[8][8])
{
    for (uint32_t k = 0; k < count; ++k)
    {
        const int64_t index = position >> 32;
        const float fraction = float(double(position & 0xFFFFFFFF) * kFixedScale);
        const float* a = data + index * sourceChannels;
        const float* b = a + sourceChannels;
        float* o = out + size_t(k) * outChannels;
        for (int c = 0; c < sourceChannels; ++c)
        {
            const float s = a[c] + (b[c] - a[c]) * fraction;
            for (int d = 0; d < outChannels; ++d)
            {
                o[d] += s * gains[c][d];
            }
        }
        position += step;
    }
}

// Takes both neighbours as pointers, because at a loop seam or at the last frame `b` does not lie
// right after `a`. Position is left to the caller.
void MixOneFrame(const float* a, const float* b, float fraction, int sourceChannels, float* o, int outChannels,
                 const float gains[8][8])
{
    for (int c = 0; c < sourceChannels; ++c)
    {
        const float s = a[c] + (b[c] - a[c]) * fraction;
        for (int d = 0; d < outChannels; ++d)
        {
            o[d] += s * gains[c][d];
        }
    }
}

// Makes the feed's window hold frame `index` + 1 if it can; false when the data has not come yet
// (a stream's ring ran dry, a seek on its way).
bool Refill(SoundImpl& sound, FrameFeed& feed, uint64_t index, bool loop, SystemImpl& system)
{
    // Works in three steps: drop the frames already played, find the free room behind the rest,
    // then fill it from the feed's own decoder or from the stream's ring. True means only that
    // some frames came; MixChannel checks its position again and may call once more.
    const int channels = sound.m_Format.channels;
    // Frames before `index` are done with.
    if (index > feed.windowStart)
    {
        // Frame `index` itself stays, as the left side of the next interpolation. A window of 50
        // frames from 100 with index 149 drops 49 and keeps one, starting at 149. If index lies
        // past the window, all of it goes and later calls catch up.
        const uint64_t drop = std::min<uint64_t>(index - feed.windowStart, feed.windowCount);
        // The kept frames move to the front over memory they may partly occupy, which memmove
        // allows and memcpy does not.
        std::memmove(feed.window.data(), feed.window.data() + drop * channels,
                     (feed.windowCount - drop) * channels * sizeof(float));
        feed.windowStart += drop;
        feed.windowCount -= uint32_t(drop);
    }
    const uint32_t capacity = uint32_t(feed.window.size() / channels);
    float* tail = feed.window.data() + size_t(feed.windowCount) * channels;
    const uint32_t room = capacity - feed.windowCount;
    if (room == 0 || feed.ended)
    {
        return false;
    }
    if (feed.decoder != nullptr)
    {
        uint32_t got = 0;
        const VORLAMIX_RESULT result = feed.decoder->Read(tail, room, &got);
        feed.windowCount += got;
        // At the end of a looping sound the decoder rewinds while the window's frame numbers count
        // on. The test on frames seen keeps a sound that never gave one from rewinding for ever;
        // it falls through and ends the feed.
        if (result == VORLAMIX_ERR_FILE_EOF && loop && (got > 0 || feed.windowStart > 0 || feed.windowCount > 0))
        {
            feed.decoder->Seek(0);
        }
        else if (result != VORLAMIX_OK && result != VORLAMIX_ERR_NOTREADY)
        {
            // The end without a loop, or a real error, closes the feed for good;
            // VORLAMIX_ERR_NOTREADY leaves it open so a later block can try again.
            feed.ended = true;
        }
        return got > 0;
    }
    StreamRing& ring = *sound.m_Ring;
    ScopedMutexLock hold(ring.lock);
    if (ring.seekPending)
    {
        return false;
    }
    // The ring already holds frames from a newer seek while this window still holds the old place.
    // Appending would join the two, so nothing is taken until MixChannel has reset the feed to the
    // new generation.
    if (ring.seekGeneration != feed.seekGeneration)
    {
        return false;
    }
    const uint32_t take = std::min(room, ring.count);
    for (uint32_t i = 0; i < take; ++i)
    {
        // The ring wraps frame by frame: with capacity 8, start 6 and take 4 the slots are 6, 7, 0
        // and 1, and start becomes 2.
        const uint32_t slot = (ring.start + i) % ring.capacity;
        std::memcpy(tail + size_t(i) * channels, &ring.frames[size_t(slot) * channels], sizeof(float) * channels);
    }
    ring.start = (ring.start + take) % ring.capacity;
    ring.count -= take;
    // Keeps the frame number of the ring's oldest frame in step with `start`; MixChannel takes its
    // position from it after a seek.
    ring.firstIndex += take;
    feed.windowCount += take;
    // An empty ring alone only means late data. The feed ends once the ring is empty and the end
    // has been queued behind its last frame.
    if (ring.count == 0 && ring.endQueued)
    {
        feed.ended = true;
    }
    if (take > 0)
    {
        // Room has just been freed, so the loader is woken; with nothing taken there is nothing
        // new for it to fill.
        system.WakeLoader();
    }
    return take > 0;
}
} // namespace

// Adds the generator's frames from begin up to end onto what `out` already holds. Output channels
// past the first two get the plain gain, and a mono output ignores the pan.
void SystemImpl::MixGenerator(ChannelImpl& channel, float* out, uint32_t begin, uint32_t end, float gain, float pan)
{
    // The unit runs at the output's channel count and fills a whole block; the channel takes the
    // frames from its start on.
    const int channels = m_OutputChannels;
    const float* generated = channel.m_Generator->Render(m_BlockNumber, m_BlockLength, channels);
    const float left = gain * (pan <= 0.0f ? 1.0f : 1.0f - pan);
    const float right = gain * (pan >= 0.0f ? 1.0f : 1.0f + pan);
    if (channels == 2 && end > begin)
    {
        // The common output, stereo, in a loop of known shape that runs several frames at once.
        float* target = out + size_t(begin) * 2;
        const float* source = generated + size_t(begin) * 2;
        for (uint32_t f = 0; f < end - begin; ++f)
        {
            target[2 * f] += source[2 * f] * left;
            target[2 * f + 1] += source[2 * f + 1] * right;
        }
        return;
    }
    for (uint32_t f = begin; f < end; ++f)
    {
        for (int c = 0; c < channels; ++c)
        {
            const float g = channels == 1 ? gain : c == 0 ? left : c == 1 ? right : gain;
            out[size_t(f) * channels + c] += generated[size_t(f) * channels + c] * g;
        }
    }
}

// Sets the gains and the step, reads the sound from its decoded buffer or through its feed, then
// handles the end. A silent channel takes the same path without writing, so its position, loops
// and end stay in time and it comes back at the right place.
void SystemImpl::MixChannel(ChannelImpl& channel, float* out, uint32_t begin, uint32_t end, bool audible, float gain,
                            float pitch, float pan)
{
    SoundImpl& sound = *channel.m_Sound;
    const int sourceChannels = sound.m_Format.channels;
    const int outChannels = m_OutputChannels;
    float gains[8][8];
    MakeGains(sourceChannels, outChannels, pan, audible && !channel.m_Mute ? gain : 0.0f, gains);
    const bool silent = !audible || channel.m_Mute || gain == 0.0f;
    // Source frames per output frame: 22050 Hz at pitch 1 into a 44100 Hz mix is 0.5, a step of
    // 2147483648. A negative frequency gives a negative step, which plays a decoded buffer
    // backwards.
    const double stepValue = double(channel.m_Frequency) * pitch / m_SampleRate;
    int64_t step = int64_t(std::llround(stepValue * double(kFixedOne)));
    uint32_t frame = begin;

    auto finishSound = [&]
    {
        channel.m_SoundDone = true;
        // The hold is turned from milliseconds into output frames, so 100 ms at 48000 Hz is 4800.
        // The cast keeps the product in 64 bits.
        channel.m_EndHoldFrames = uint64_t(channel.m_DelayLo[VORLAMIX_DELAYTYPE_END_MS]) * m_SampleRate / 1000;
    };

    if (sound.m_Storage == SoundImpl::Storage::Decoded)
    {
        const int64_t frames = int64_t(sound.m_Frames);
        const float* data = sound.m_Samples.data();
        int64_t position = int64_t(channel.m_Position * double(kFixedOne));
        while (frame < end && !channel.m_SoundDone)
        {
            int64_t index = position >> 32;
            if (index >= frames || index < 0)
            {
                // A sound with no frames finishes even when it loops, as the wrap below would
                // divide by zero.
                if (!channel.m_Loop || frames == 0)
                {
                    finishSound();
                    break;
                }
                const int64_t span = frames * kFixedOne;
                // The remainder keeps the fraction over the seam: in a loop of 100 frames 100.25
                // becomes 0.25. C++ gives a negative remainder when playing backwards, so -0.5
                // gets the span added and becomes 99.5.
                position %= span;
                if (position < 0)
                {
                    position += span;
                }
                continue;
            }
            // The run that keeps index and index + 1 inside the buffer without a wrap.
            uint32_t run = end - frame;
            if (step > 0)
            {
                // The last position whose index is at most frames - 2. With 4 frames that is just
                // below 3.0, so from 1.0 at step 1.0 the room is 2: positions 1 and 2.
                const int64_t lastSafe = (frames - 1) * kFixedOne - 1;
                const int64_t room = lastSafe >= position ? (lastSafe - position) / step + 1 : 0;
                run = uint32_t(std::min<int64_t>(run, room));
            }
            else if (step < 0)
            {
                // Backwards the run lasts until the position would drop below 0: from 2.0 at step
                // -1.0 it is 3 frames, 2, 1 and 0. On the last frame there is no right neighbour,
                // so the room is 0.
                const int64_t room = index <= frames - 2 ? position / -step + 1 : 0;
                run = uint32_t(std::min<int64_t>(run, room));
            }
            else if (index > frames - 2)
            {
                run = 0;
            }
            // Only the last frame of the buffer gets here. It is mixed on its own, and the next
            // pass of the loop wraps the position, ends the sound or starts a new run.
            if (run == 0)
            {
                // The last frame: its neighbour is the first one when looping, else itself.
                const float* a = data + index * sourceChannels;
                const float* b = index + 1 < frames ? a + sourceChannels : channel.m_Loop ? data : a;
                // A still channel (frequency 0) holds its frame for the rest of the block.
                const uint32_t repeat = step == 0 ? end - frame : 1;
                for (uint32_t r = 0; r < repeat && !silent; ++r)
                {
                    MixOneFrame(a, b, float(double(position & 0xFFFFFFFF) * kFixedScale), sourceChannels,
                                out + size_t(frame + r) * outChannels, outChannels, gains);
                }
                position += step;
                frame += repeat;
                continue;
            }
            if (silent)
            {
                // Jumps over the whole run without touching the samples, landing where the
                // resampler would have.
                position += step * run;
            }
            else if (sourceChannels == 1 && outChannels == 2)
            {
                ResampleRun<1, 2>(data, position, step, run, out + size_t(frame) * outChannels, outChannels, gains);
            }
            else if (sourceChannels == 2 && outChannels == 2)
            {
                ResampleRun<2, 2>(data, position, step, run, out + size_t(frame) * outChannels, outChannels, gains);
            }
            else
            {
                ResampleRunAny(data, sourceChannels, position, step, run, out + size_t(frame) * outChannels,
                               outChannels, gains);
            }
            frame += run;
        }
        channel.m_Position = double(position) * kFixedScale;
    }
    else if (channel.m_Feed != nullptr)
    {
        FrameFeed& feed = *channel.m_Feed;
        if (step < 0)
        {
            // A feed gives up the frames behind its position, so it cannot play backwards; a
            // negative step holds the current frame instead.
            step = 0;
        }
        // A stream that finished a seek starts over at the target.
        if (sound.m_Storage == SoundImpl::Storage::Stream)
        {
            ScopedMutexLock hold(sound.m_Ring->lock);
            if (sound.m_Ring->seekPending)
            {
                // Until the seek is done the channel adds nothing and keeps its position, and the
                // end handling below is skipped as well.
                return;
            }
            if (sound.m_Ring->seekGeneration != feed.seekGeneration)
            {
                // Old frames are thrown away with the old generation, and `ended` is cleared
                // because the new place may have data again. The lock keeps generation and
                // firstIndex from the same seek.
                feed.seekGeneration = sound.m_Ring->seekGeneration;
                feed.windowStart = sound.m_Ring->firstIndex;
                feed.windowCount = 0;
                feed.ended = false;
                channel.m_Position = double(feed.windowStart);
            }
        }
        int64_t position = int64_t(channel.m_Position * double(kFixedOne));
        // Feeds count frames on through loops and may hold looped frames already; a channel that
        // does not loop (any more) ends at the next end of the sound.
        const uint64_t length = channel.Length();
        uint64_t limit = UINT64_MAX;
        if (!channel.m_Loop && length != 0 && length != kUnknownLength)
        {
            // Rounds up to the end of the current pass: with length 1000 and position 2300 the
            // limit is 3000. UINT64_MAX stands for no limit when the channel loops or the length
            // is zero or unknown; then only the feed's own end stops it.
            limit = (uint64_t(position >> 32) / length + 1) * length;
        }
        while (frame < end && !channel.m_SoundDone)
        {
            const uint64_t index = uint64_t(position >> 32);
            if (index >= limit)
            {
                finishSound();
                break;
            }
            if (index < feed.windowStart)
            {
                // Frames before the window are gone, so a position behind it moves up to the first
                // frame still held.
                position = int64_t(feed.windowStart) << 32;
                continue;
            }
            const uint64_t windowEnd = feed.windowStart + feed.windowCount;
            // Interpolation needs index and index + 1. Once the feed has ended no more will come,
            // and the frames left are played out below.
            if (index + 1 >= windowEnd && !feed.ended)
            {
                if (Refill(sound, feed, index, channel.m_Loop, *this))
                {
                    continue;
                }
                if (!feed.ended)
                {
                    // The data is late: a gap, and the position waits for it.
                    break;
                }
            }
            const uint64_t end2 = feed.windowStart + feed.windowCount;
            if (index >= end2)
            {
                finishSound();
                break;
            }
            const float* a = feed.window.data() + (index - feed.windowStart) * sourceChannels;
            // The last frame of an ended feed has no neighbour and is held flat.
            const float* b = index + 1 < end2 ? a + sourceChannels : a;
            if (!silent)
            {
                MixOneFrame(a, b, float(double(position & 0xFFFFFFFF) * kFixedScale), sourceChannels,
                            out + size_t(frame) * outChannels, outChannels, gains);
            }
            position += step;
            ++frame;
        }
        channel.m_Position = double(position) * kFixedScale;
    }

    // After the sound's data, the end-in-milliseconds delay keeps the channel a while in silence.
    if (channel.m_SoundDone && !channel.m_Ended)
    {
        // The output frames left after the data ran out: if it stops at frame 1000 of 1024, 24
        // come off the hold, and 4800 becomes 4776. Later blocks skip the loops above, so `frame`
        // stays at begin and the full range counts. A hold of 0 ends the channel in the same
        // block.
        const uint64_t left = end - std::min(frame, end);
        if (channel.m_EndHoldFrames > left)
        {
            channel.m_EndHoldFrames -= left;
        }
        else
        {
            channel.m_EndHoldFrames = 0;
            EndChannel(&channel);
        }
    }
}

// The order matters: clear the buses, choose and rank the channels, mix them into the buses, and
// only then render the output unit, which reads them. The clock moves last, so every delay in the
// block is measured from the same blockStart.
void SystemImpl::MixBlock(float* out)
{
    const uint32_t block = m_BlockLength;
    const uint64_t blockStart = m_DspClock.load(std::memory_order_relaxed);
    const size_t blockSamples = size_t(block) * m_OutputChannels;
    ++m_BlockNumber;
    // Channels mix into their group's bus; the graph then takes the buses to the output.
    for (ChannelGroupImpl* group : m_Groups)
    {
        group->m_Bus->m_Buffer.assign(blockSamples, 0.0f);
    }
    const bool sends = m_ReverbUnit != nullptr;
    if (sends)
    {
        m_ReverbSend.assign(blockSamples, 0.0f);
    }

    // Ended and paused channels never become candidates, so they neither move their position nor
    // take up one of the real voices.
    m_Candidates.clear();
    for (ChannelImpl* channel : m_Playing)
    {
        if (channel->m_Ended)
        {
            continue;
        }
        bool paused = channel->m_Paused;
        // A pause anywhere up the chain of groups is enough; the walk stops at the first one
        // found.
        for (ChannelGroupImpl* group = channel->m_Group; group != nullptr && !paused; group = group->m_Parent)
        {
            paused = group->m_Paused;
        }
        if (paused)
        {
            continue;
        }
        const uint64_t pauseAt = DelayClock(*channel, VORLAMIX_DELAYTYPE_DSPCLOCK_PAUSE);
        // The pause time has already come, so nothing of this block is heard. The delay is
        // cleared, or the channel would pause again as soon as it was resumed.
        if (pauseAt != 0 && pauseAt <= blockStart)
        {
            channel->m_Paused = true;
            channel->m_DelayHi[VORLAMIX_DELAYTYPE_DSPCLOCK_PAUSE] = 0;
            channel->m_DelayLo[VORLAMIX_DELAYTYPE_DSPCLOCK_PAUSE] = 0;
            continue;
        }
        m_Candidates.push_back(channel);
    }
    // The best priority (the lower number) wins a real voice, then the later start.
    std::sort(m_Candidates.begin(), m_Candidates.end(),
              [](const ChannelImpl* a, const ChannelImpl* b)
              {
                  if (a->m_Priority != b->m_Priority)
                  {
                      return a->m_Priority < b->m_Priority;
                  }
                  return a->m_StartSequence > b->m_StartSequence;
              });

    for (size_t i = 0; i < m_Candidates.size(); ++i)
    {
        ChannelImpl& channel = *m_Candidates[i];
        uint32_t begin = 0;
        uint32_t end = block;
        const uint64_t startAt = DelayClock(channel, VORLAMIX_DELAYTYPE_DSPCLOCK_START);
        if (startAt >= blockStart + block)
        {
            continue;
        }
        if (startAt > blockStart)
        {
            // With blockStart 4096 and a start at 4100, the first 4 frames of the block stay
            // empty.
            begin = uint32_t(startAt - blockStart);
        }
        bool endsHere = false;
        const uint64_t endAt = DelayClock(channel, VORLAMIX_DELAYTYPE_DSPCLOCK_END);
        // The end lies at or before the first frame to mix, so the channel ends without a sound,
        // even if it never started.
        if (endAt != 0 && endAt <= blockStart + begin)
        {
            EndChannel(&channel);
            continue;
        }
        // An end exactly on the block's edge is not taken here: the whole block plays and the test
        // above ends the channel in the next one.
        if (endAt != 0 && endAt < blockStart + block)
        {
            end = uint32_t(endAt - blockStart);
            endsHere = true;
        }
        bool pausesHere = false;
        const uint64_t pauseAt = DelayClock(channel, VORLAMIX_DELAYTYPE_DSPCLOCK_PAUSE);
        if (pauseAt != 0 && pauseAt < blockStart + end)
        {
            // Compared with the end already cut above, so the earlier of the two wins. A pause
            // before the start, say at 200 with begin 300, gives the empty range 300 to 300.
            end = std::max(begin, uint32_t(pauseAt - blockStart));
            pausesHere = true;
        }
        // Group volumes and mutes apply at the groups' units; their pitch reaches every channel.
        float gain = channel.m_Volume;
        float pitch = 1.0f;
        for (ChannelGroupImpl* group = channel.m_Group; group != nullptr; group = group->m_Parent)
        {
            pitch *= group->m_Pitch;
        }
        float pan = channel.m_Pan;
        if (channel.Is3D() && channel.m_PanLevel > 0.0f)
        {
            const float level = channel.m_PanLevel;
            // The pan level blends between the plain and the 3D values: at 0.5, pan 0 against 3D
            // pan 1 gives 0.5, and a 3D gain of 0.2 scales by 0.6. The Doppler factor is not
            // blended and applies in full.
            pan += (channel.m_Pan3D - pan) * level;
            gain *= 1.0f + (channel.m_Gain3D - 1.0f) * level;
            pitch *= channel.m_Doppler;
        }
        // The rank after sorting decides. Sounds beyond the limit still run through MixChannel
        // silently, so they are in the right place when they win a voice back.
        const bool audible = int(i) < m_SoftwareChannels;
        float* bus = channel.m_Group->m_Bus->m_Buffer.data();
        const float sendGain = sends ? MillibelsToGain(float(channel.m_Reverb.Room)) : 0.0f;
        // The direct level scales what reaches the group; the room level what reaches the reverb.
        const float directGain = channel.m_Reverb.Direct == 0 ? 1.0f : MillibelsToGain(float(channel.m_Reverb.Direct));
        float* target = bus;
        // Without a reverb send or a direct level the channel mixes straight into the bus.
        // Otherwise it needs a buffer of its own, cleared first because the mixers add, so the two
        // levels can be applied separately.
        if (sendGain > 0.0f || directGain != 1.0f)
        {
            std::memset(m_ChannelScratch.data(), 0, sizeof(float) * blockSamples);
            target = m_ChannelScratch.data();
        }
        if (channel.m_Generator != nullptr)
        {
            // Unlike a sound, a muted or unvoiced generator is not run from here at all.
            if (audible && !channel.m_Mute)
            {
                MixGenerator(channel, target, begin, end, gain, pan);
            }
        }
        else
        {
            MixChannel(channel, target, begin, end, audible, gain, pitch, pan);
        }
        if (target != bus)
        {
            for (size_t s = 0; s < blockSamples; ++s)
            {
                bus[s] += target[s] * directGain;
            }
            if (sendGain > 0.0f)
            {
                for (size_t s = 0; s < blockSamples; ++s)
                {
                    // The send is taken before the direct level, so a channel can be quiet in its
                    // group and still full in the reverb.
                    m_ReverbSend[s] += target[s] * sendGain;
                }
            }
        }
        // MixChannel may have ended the channel itself in this block, so the flag is checked again
        // to end it only once.
        if (endsHere && !channel.m_Ended)
        {
            EndChannel(&channel);
        }
        if (pausesHere)
        {
            channel.m_Paused = true;
            channel.m_DelayHi[VORLAMIX_DELAYTYPE_DSPCLOCK_PAUSE] = 0;
            channel.m_DelayLo[VORLAMIX_DELAYTYPE_DSPCLOCK_PAUSE] = 0;
        }
    }
    // Ended channels leave the list in one sweep, after the candidates that point to them are done
    // with.
    m_Playing.erase(std::remove_if(m_Playing.begin(), m_Playing.end(), [](ChannelImpl* c) { return c->m_Ended; }),
                    m_Playing.end());
    std::memcpy(out, m_OutputUnit->Render(m_BlockNumber, block, m_OutputChannels), sizeof(float) * blockSamples);
    m_DspClock.store(blockStart + block, std::memory_order_relaxed);
    if (m_WavSink != nullptr)
    {
        WriteWavBlock(out, block);
    }
}
} // namespace VorlaMix
