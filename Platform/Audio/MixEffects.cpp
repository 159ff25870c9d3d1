// The kit's built-in units: resonant low and high pass, echo, distortion, chorus and the SFX reverb.
#include "Platform/Audio/MixDsp.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VorlaMix
{
namespace
{
// Each row holds min, max, default and name, and a row's position is its parameter index. Update
// reads the cutoff as parameters[0] and the resonance as parameters[1], so moving a row means
// changing the effect as well. The same holds for the tables below.
constexpr ParameterRange kFilterRanges[] = {
    {10.0f, 22000.0f, 5000.0f, "Cutoff freq"},
    {1.0f, 10.0f, 1.0f, "Resonance"},
};

// The delay is in milliseconds; Echo::Update turns it into whole frames.
constexpr ParameterRange kEchoRanges[] = {
    {10.0f, 5000.0f, 500.0f, "Delay"}, {0.0f, 1.0f, 0.5f, "Decay ratio"}, {0.0f, 16.0f, 0.0f, "Max channels"},
    {0.0f, 1.0f, 1.0f, "Dry mix"},     {0.0f, 1.0f, 1.0f, "Wet mix"},
};

constexpr ParameterRange kDistortionRanges[] = {
    {0.0f, 1.0f, 0.5f, "Level"},
};

constexpr ParameterRange kChorusRanges[] = {
    {0.0f, 1.0f, 0.5f, "Dry mix"},   {0.0f, 1.0f, 0.5f, "Wet mix 1"}, {0.0f, 1.0f, 0.5f, "Wet mix 2"},
    {0.0f, 1.0f, 0.5f, "Wet mix 3"}, {0.1f, 100.0f, 40.0f, "Delay"},  {0.0f, 20.0f, 0.8f, "Rate"},
    {0.0f, 1.0f, 0.03f, "Depth"},    {0.0f, 1.0f, 0.0f, "Feedback"},
};

// Levels are in millibels and times in seconds. SfxReverb reads its values through the
// VORLAMIX_DSP_SFXREVERB constants, so the rows have to stand in the order of those constants.
// With the defaults the room level is -10000, which makes the wet gain zero, so only the direct
// signal is heard.
constexpr ParameterRange kReverbRanges[] = {
    {-10000.0f, 0.0f, 0.0f, "Dry level"}, {-10000.0f, 0.0f, -10000.0f, "Room"},
    {-10000.0f, 0.0f, 0.0f, "Room HF"},   {0.1f, 20.0f, 1.0f, "Decay time"},
    {0.1f, 2.0f, 0.5f, "Decay HF ratio"}, {-10000.0f, 1000.0f, -10000.0f, "Reflections"},
    {0.0f, 0.3f, 0.02f, "Reflect delay"}, {-10000.0f, 2000.0f, 0.0f, "Reverb"},
    {0.0f, 0.1f, 0.04f, "Reverb delay"},  {0.0f, 100.0f, 100.0f, "Diffusion"},
    {0.0f, 100.0f, 100.0f, "Density"},    {20.0f, 20000.0f, 5000.0f, "HF reference"},
    {-10000.0f, 0.0f, 0.0f, "Room LF"},   {20.0f, 1000.0f, 250.0f, "LF reference"},
};

// A second-order section of the usual audio cookbook, one state pair per channel.
class BiquadFilter final : public Effect
{
public:
    explicit BiquadFilter(bool highPass)
        : m_HighPass(highPass)
    {
    }

    void Update(const float* parameters, int rate) override
    {
        // The cutoff must stay below half the rate: there sin(w0) falls to zero and the filter
        // degenerates. At a rate of 24000, a cutoff of 22000 becomes 11760.
        const double cutoff = std::min<double>(parameters[0], rate * 0.49);
        // Resonance 1 is the flat (Butterworth) response; higher values raise the peak.
        const double q = 0.70710678 * parameters[1];
        const double w0 = 2.0 * M_PI * cutoff / rate;
        const double alpha = std::sin(w0) / (2.0 * q);
        const double c = std::cos(w0);
        // Every coefficient is divided by a0, so the current output has a factor of one and needs
        // no division per sample.
        const double a0 = 1.0 + alpha;
        if (m_HighPass)
        {
            // The three input coefficients add up to zero, so a constant signal is removed.
            m_B0 = (1.0 + c) / 2.0 / a0;
            m_B1 = -(1.0 + c) / a0;
        }
        else
        {
            // Here the input coefficients add up to 2(1 - c) / a0, the same as 1 + a1 + a2, so a
            // constant signal passes at gain one.
            m_B0 = (1.0 - c) / 2.0 / a0;
            m_B1 = (1.0 - c) / a0;
        }
        m_B2 = m_B0;
        m_A1 = -2.0 * c / a0;
        m_A2 = (1.0 - alpha) / a0;
    }

    void Reset() override { std::memset(m_State, 0, sizeof(m_State)); }

    // The transposed direct form, all channels of a frame together so their chains overlap.
    void Process(float* frames, uint32_t count, int channels, int) override
    {
        if (channels == 2)
        {
            RunStereo(frames, count);
        }
        else if (channels == 1)
        {
            Run<1>(frames, count);
        }
        else
        {
            // The state has rows for eight channels; channels past the eighth are left as they
            // came in.
            for (int ch = 0; ch < std::min(channels, 8); ++ch)
            {
                RunOne(frames + ch, count, channels, ch);
            }
        }
    }

private:
    // The direct form.
    template <int Channels>
    void Run(float* frames, uint32_t count)
    {
        const float b0 = float(m_B0), b1 = float(m_B1), b2 = float(m_B2), a1 = float(m_A1), a2 = float(m_A2);
        float x1[Channels], x2[Channels], y1[Channels], y2[Channels];
        // The history is held in locals while the block runs and goes back to m_State through Keep
        // at the end.
        for (int ch = 0; ch < Channels; ++ch)
        {
            x1[ch] = m_State[ch][0];
            x2[ch] = m_State[ch][1];
            y1[ch] = m_State[ch][2];
            y2[ch] = m_State[ch][3];
        }
        // Two outputs a step: the second is written out in terms of the two before the first, so
        // both wait only on the outputs of the previous step.
        const float c1 = a1 * a1 - a2;
        // From yn = e1 - a1 * y - a2 * y1 with y = e0 - a1 * y1 - a2 * y2 put in, y1 gets the
        // factor a1 * a1 - a2 and y2 gets a1 * a2. With a1 = -1 and a2 = 0.5 that is c1 = 0.5 and
        // c2 = -0.5.
        const float c2 = a1 * a2;
        uint32_t i = 0;
        // Writing the test as i + 1 < count also copes with a count of zero, where count - 1 would
        // wrap. Five frames run as pairs at 0 and 2 and leave frame 4 to the loop below.
        for (; i + 1 < count; i += 2)
        {
            float* frame = frames + size_t(i) * Channels;
            for (int ch = 0; ch < Channels; ++ch)
            {
                const float x = frame[ch];
                const float xn = frame[Channels + ch];
                const float e0 = b0 * x + b1 * x1[ch] + b2 * x2[ch];
                const float e1 = b0 * xn + b1 * x + b2 * x1[ch];
                const float y = e0 - a1 * y1[ch] - a2 * y2[ch];
                const float yn = (e1 - a1 * e0) + c1 * y1[ch] + c2 * y2[ch];
                // After a pair, the newer frame is one step back and the older one two steps back,
                // so nothing of the previous history remains.
                x2[ch] = x;
                x1[ch] = xn;
                y2[ch] = y;
                y1[ch] = yn;
                frame[ch] = y;
                frame[Channels + ch] = yn;
            }
        }
        for (; i < count; ++i)
        {
            float* frame = frames + size_t(i) * Channels;
            for (int ch = 0; ch < Channels; ++ch)
            {
                const float x = frame[ch];
                const float y = b0 * x + b1 * x1[ch] + b2 * x2[ch] - a2 * y2[ch] - a1 * y1[ch];
                x2[ch] = x1[ch];
                x1[ch] = x;
                y2[ch] = y1[ch];
                y1[ch] = y;
                frame[ch] = y;
            }
        }
        for (int ch = 0; ch < Channels; ++ch)
        {
            Keep(ch, x1[ch], x2[ch], y1[ch], y2[ch]);
        }
    }

    // Both channels of a stereo frame in the two low lanes of one register, two frames a step.
    void RunStereo(float* frames, uint32_t count)
    {
        const __m128 b0 = _mm_set1_ps(float(m_B0)), b1 = _mm_set1_ps(float(m_B1)), b2 = _mm_set1_ps(float(m_B2));
        const float a1s = float(m_A1), a2s = float(m_A2);
        const __m128 a1 = _mm_set1_ps(a1s), a2 = _mm_set1_ps(a2s);
        const __m128 c1 = _mm_set1_ps(a1s * a1s - a2s), c2 = _mm_set1_ps(a1s * a2s);
        auto load = [](const float* p)
        {
            // Loads 64 bits, which is exactly one stereo frame, clears the two upper lanes and
            // needs no 16-byte alignment.
            return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p)));
        };
        auto store = [](float* p, __m128 v)
        {
            // Writes just the two low lanes, so the frame after this one is not overwritten.
            _mm_store_sd(reinterpret_cast<double*>(p), _mm_castps_pd(v));
        };
        // Lane 0 is the left slot of the frame and lane 1 the right, matching the order in which
        // load fills them.
        __m128 x1 = _mm_setr_ps(m_State[0][0], m_State[1][0], 0, 0);
        __m128 x2 = _mm_setr_ps(m_State[0][1], m_State[1][1], 0, 0);
        __m128 y1 = _mm_setr_ps(m_State[0][2], m_State[1][2], 0, 0);
        __m128 y2 = _mm_setr_ps(m_State[0][3], m_State[1][3], 0, 0);
        uint32_t i = 0;
        for (; i + 1 < count; i += 2)
        {
            float* frame = frames + size_t(i) * 2;
            const __m128 x = load(frame);
            const __m128 xn = load(frame + 2);
            const __m128 e0 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(b0, x), _mm_mul_ps(b1, x1)), _mm_mul_ps(b2, x2));
            const __m128 e1 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(b0, xn), _mm_mul_ps(b1, x)), _mm_mul_ps(b2, x1));
            const __m128 y = _mm_sub_ps(_mm_sub_ps(e0, _mm_mul_ps(a1, y1)), _mm_mul_ps(a2, y2));
            const __m128 yn =
                _mm_add_ps(_mm_add_ps(_mm_sub_ps(e1, _mm_mul_ps(a1, e0)), _mm_mul_ps(c1, y1)), _mm_mul_ps(c2, y2));
            x2 = x;
            x1 = xn;
            y2 = y;
            y1 = yn;
            store(frame, y);
            store(frame + 2, yn);
        }
        // _mm_store_ps needs a 16-byte aligned target.
        alignas(16) float lanes[4][4];
        _mm_store_ps(lanes[0], x1);
        _mm_store_ps(lanes[1], x2);
        _mm_store_ps(lanes[2], y1);
        _mm_store_ps(lanes[3], y2);
        // The history has to be back in m_State before the odd frame is handled, because RunOne
        // starts from there.
        for (int ch = 0; ch < 2; ++ch)
        {
            Keep(ch, lanes[0][ch], lanes[1][ch], lanes[2][ch], lanes[3][ch]);
        }
        if (i < count)
        {
            RunOne(frames + size_t(i) * 2, count - i, 2, 0);
            RunOne(frames + size_t(i) * 2 + 1, count - i, 2, 1);
        }
    }

    // Filters one channel of an interleaved buffer: samples points at that channel's first sample
    // and stride is the distance to its next one. It keeps the same history as the paired loops,
    // so a block can be split between them.
    void RunOne(float* samples, uint32_t count, int stride, int ch)
    {
        const float b0 = float(m_B0), b1 = float(m_B1), b2 = float(m_B2), a1 = float(m_A1), a2 = float(m_A2);
        float x1 = m_State[ch][0], x2 = m_State[ch][1], y1 = m_State[ch][2], y2 = m_State[ch][3];
        for (uint32_t i = 0; i < count; ++i)
        {
            float& sample = samples[size_t(i) * stride];
            const float x = sample;
            const float y = b0 * x + b1 * x1 + b2 * x2 - a2 * y2 - a1 * y1;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            sample = y;
        }
        Keep(ch, x1, x2, y1, y2);
    }

    // Denormals would slow the mix to a crawl once the sound has ended.
    void Keep(int ch, float x1, float x2, float y1, float y2)
    {
        const float values[4] = {x1, x2, y1, y2};
        for (int k = 0; k < 4; ++k)
        {
            // The limit lies far above the smallest normal float, about 1.2e-38, so a fading
            // history becomes exact zero before it turns denormal. This runs once per call and not
            // per sample.
            m_State[ch][k] = std::fabs(values[k]) < 1e-25f ? 0.0f : values[k];
        }
    }

    bool m_HighPass;
    // Until Update has run, these values pass the input through unchanged.
    double m_B0 = 1, m_B1 = 0, m_B2 = 0, m_A1 = 0, m_A2 = 0;
    // One row per channel: the last two inputs, then the last two outputs, newest first in both
    // pairs.
    float m_State[8][4] = {};
};

// Per channel, a delay line whose output comes back scaled by the decay: an impulse repeats after
// the delay at decay times its height, and so on.
class Echo final : public Effect
{
public:
    void Update(const float* parameters, int rate) override
    {
        // 500 ms at a rate of 48000 gives 24000 frames. The minimum of one keeps the line from
        // being empty and lets the loop in Process advance, so Update has to come before the first
        // Process.
        const uint32_t delay = std::max<uint32_t>(1, uint32_t(std::lround(parameters[0] * rate / 1000.0)));
        // Only a changed delay clears the line; a new decay or mix leaves the echoes sounding.
        if (delay != m_Delay)
        {
            m_Delay = delay;
            // The channel count is still zero before the first Process, which then sizes the line
            // for the real count.
            m_Line.assign(size_t(delay) * size_t(std::max(m_Channels, 1)), 0.0f);
            m_Position = 0;
        }
        m_Decay = parameters[1];
        m_Dry = parameters[3];
        m_Wet = parameters[4];
    }

    void Reset() override
    {
        std::fill(m_Line.begin(), m_Line.end(), 0.0f);
        m_Position = 0;
    }

    void Process(float* frames, uint32_t count, int channels, int) override
    {
        // The line holds frames of the unit's channel count; a new count starts it empty.
        if (channels != m_Channels)
        {
            m_Channels = channels;
            m_Line.assign(size_t(m_Delay) * size_t(channels), 0.0f);
            m_Position = 0;
        }
        const float decay = m_Decay;
        const float dry = m_Dry;
        const float wet = m_Wet;
        uint32_t done = 0;
        while (done < count)
        {
            // Runs up to the line's wrap, each one plain arithmetic over contiguous samples.
            const uint32_t run = std::min(count - done, m_Delay - m_Position);
            // With a delay of 24000, a position of 23900 and 512 frames to do, the first run takes
            // 100 frames up to the end of the line and the second takes 412 from its start.
            float* line = m_Line.data() + size_t(m_Position) * channels;
            float* samples = frames + size_t(done) * channels;
            for (size_t k = 0; k < size_t(run) * channels; ++k)
            {
                // The slot still holds what was stored one full delay ago, so it must be read
                // before it is overwritten below.
                const float delayed = line[k];
                const float sample = samples[k];
                // The decay is applied on the way in. With a decay of 0.5, an impulse of 1 is
                // stored as 0.5, heard one delay later, and stored again as 0.25.
                line[k] = (sample + delayed) * decay;
                samples[k] = sample * dry + delayed * wet;
            }
            done += run;
            m_Position = m_Position + run == m_Delay ? 0 : m_Position + run;
        }
    }

private:
    DspVector<float, VORLAMIX_MEMORY_DSP_BUFFER> m_Line;
    // Zero matches no real channel count, so the first Process sizes the line.
    int m_Channels = 0;
    uint32_t m_Delay = 0;
    uint32_t m_Position = 0;
    float m_Decay = 0.5f;
    float m_Dry = 1.0f;
    float m_Wet = 1.0f;
};

// A soft clipper that works on each sample alone: quiet samples are raised the most, while full
// scale stays at full scale.
class Distortion final : public Effect
{
public:
    void Update(const float* parameters, int) override
    {
        // The cap keeps the divisor below from reaching zero at level 1. A level of 0.5 gives a
        // factor of 2, the capped level one of about 1998.
        const float level = std::min(parameters[0], 0.999f);
        m_K = 2.0f * level / (1.0f - level);
    }

    void Reset() override {}

    void Process(float* frames, uint32_t count, int channels, int) override
    {
        for (size_t i = 0; i < size_t(count) * channels; ++i)
        {
            const float x = frames[i];
            // The absolute value in the divisor makes the curve the same for both signs. With a
            // factor of 2, an input of 0.5 becomes 1.5 / 2 = 0.75 and an input of 1 stays 1.
            frames[i] = (1.0f + m_K) * x / (1.0f + m_K * std::fabs(x));
        }
    }

private:
    float m_K = 0.0f;
};

// Three taps on a delay line swept by a sine at the rate, a quarter period apart.
class Chorus final : public Effect
{
public:
    void Update(const float* parameters, int rate) override
    {
        // Copies eight floats, so the caller's array must hold all eight chorus parameters.
        std::memcpy(m_Parameters, parameters, sizeof(m_Parameters));
        // The longest reach is a delay of 100 ms swept by a depth of 1, which is 200 ms; a quarter
        // of a second covers it. At 48000 that is 9600 frames in a line of 12004.
        const size_t length = size_t(0.25 * rate) + 4;
        // The line has eight lanes per frame whatever the channel count, so only a new rate
        // reallocates it.
        if (m_Line.size() != length * 8)
        {
            m_Line.assign(length * 8, 0.0f);
            m_Length = uint32_t(length);
            m_Position = 0;
        }
    }

    void Reset() override
    {
        std::fill(m_Line.begin(), m_Line.end(), 0.0f);
        // The write position may stay where it is, since every slot is now zero.
        m_Phase = 0.0;
    }

    void Process(float* frames, uint32_t count, int channels, int rate) override
    {
        const float dry = m_Parameters[0];
        const double delay = m_Parameters[4] * rate / 1000.0;
        // The depth is a share of the delay: 40 ms at 48000 is 1920 frames, and a depth of 0.03
        // sweeps it by 57.6 frames each way.
        const double depth = m_Parameters[6] * delay;
        const float feedback = m_Parameters[7];
        const double step = 2.0 * M_PI * m_Parameters[5] / rate;
        const int kept = std::min(channels, 8);
        for (uint32_t i = 0; i < count; ++i)
        {
            float* line = &m_Line[size_t(m_Position) * 8];
            for (int ch = 0; ch < kept; ++ch)
            {
                float& sample = frames[size_t(i) * channels + ch];
                float wet = 0.0f;
                for (int tap = 0; tap < 3; ++tap)
                {
                    // The taps run at phases of 0, 90 and 180 degrees, so the first and third move
                    // against each other.
                    const double offset = delay + depth * std::sin(m_Phase + tap * M_PI / 2.0);
                    // The slot at the write position has not been filled for this frame yet, so a
                    // tap must look back at least one frame. The upper bound keeps it from running
                    // around the ring into that slot.
                    const double back = std::clamp(offset, 1.0, double(m_Length - 2));
                    // Adding the length keeps the value positive for the unsigned conversion:
                    // position 10, 100 frames back in a line of 12004, reads at 11914.
                    const double read = double(m_Position) - back + m_Length;
                    const uint32_t a = uint32_t(read) % m_Length;
                    const uint32_t b = (a + 1) % m_Length;
                    // The sweep lands between frames, so the two neighbours are blended. Without
                    // this the moving tap would jump from frame to frame. When a tap looks back
                    // exactly one frame, b is the unfilled slot, but its weight is zero.
                    const float fraction = float(read - std::floor(read));
                    const float value =
                        m_Line[size_t(a) * 8 + ch] * (1 - fraction) + m_Line[size_t(b) * 8 + ch] * fraction;
                    wet += value * m_Parameters[1 + tap];
                }
                // The three taps can add up to three times the signal, so a third of their sum is
                // fed back.
                line[ch] = sample + wet * feedback / 3.0f;
                sample = sample * dry + wet;
            }
            // The position and phase move on after all channels are done, so the channels of a
            // frame share one sweep.
            m_Position = (m_Position + 1) % m_Length;
            m_Phase += step;
            // Keeping the phase within one turn preserves its precision over a long run.
            if (m_Phase > 2.0 * M_PI)
            {
                m_Phase -= 2.0 * M_PI;
            }
        }
    }

private:
    float m_Parameters[8] = {};
    DspVector<float, VORLAMIX_MEMORY_DSP_BUFFER> m_Line;
    uint32_t m_Length = 1;
    uint32_t m_Position = 0;
    double m_Phase = 0.0;
};

// A small room: four parallel combs with damping and two all-passes per channel, fed after the
// reverb delay; the decay time sets the combs' feedback (60 dB down after it), room and reverb
// levels the wet gain, the dry level the direct signal.
class SfxReverb final : public Effect
{
public:
    void Update(const float* parameters, int rate) override
    {
        m_Rate = rate;
        m_Dry = MillibelsToGain(parameters[VORLAMIX_DSP_SFXREVERB_DRYLEVEL]);
        const float room = parameters[VORLAMIX_DSP_SFXREVERB_ROOM];
        // Multiplying the two gains equals adding their levels, and the 0.25 makes up for summing
        // four combs. A room of -1000 and a reverb level of 0 give 0.316 * 0.25, about 0.079.
        m_Wet = room <= -10000.0f
                    ? 0.0f
                    : MillibelsToGain(room) * MillibelsToGain(parameters[VORLAMIX_DSP_SFXREVERB_REVERBLEVEL]) * 0.25f;
        const float decay = parameters[VORLAMIX_DSP_SFXREVERB_DECAYTIME];
        // The less high end the settings leave, the stronger the damping: a room HF of 0 and a
        // ratio of 0.5 give 0.5. The cap at 0.9 leaves the combs some fresh signal to feed back.
        m_Damping = std::clamp(1.0f - MillibelsToGain(parameters[VORLAMIX_DSP_SFXREVERB_ROOMHF]) *
                                          std::min(1.0f, parameters[VORLAMIX_DSP_SFXREVERB_DECAYHFRATIO]),
                               0.0f, 0.9f);
        // The lengths differ so that the repeats of the combs do not fall together into one
        // audible echo.
        static constexpr double kCombSeconds[4] = {0.0297, 0.0371, 0.0411, 0.0437};
        static constexpr double kAllPassSeconds[2] = {0.005, 0.0017};
        // A density of 0 to 100 scales the comb lengths by 0.5 to 1.
        const double density = 0.5 + parameters[VORLAMIX_DSP_SFXREVERB_DENSITY] / 200.0;
        for (int i = 0; i < 4; ++i)
        {
            m_CombLength[i] = std::max<uint32_t>(8, uint32_t(kCombSeconds[i] * density * rate));
            // A pass around the comb takes its length in seconds, so after the decay time the
            // passes multiply to 10^-3, which is 60 dB down. For 0.0297 s and a decay of 1 s the
            // factor is about 0.81.
            m_Feedback[i] = float(std::pow(10.0, -3.0 * kCombSeconds[i] * density / decay));
        }
        for (int i = 0; i < 2; ++i)
        {
            m_AllPassLength[i] = std::max<uint32_t>(4, uint32_t(kAllPassSeconds[i] * rate));
        }
        // The extra frame keeps the read behind the write: Process reads the line before storing
        // the new input, so a delay of zero yields the previous frame.
        m_PreDelay = uint32_t(parameters[VORLAMIX_DSP_SFXREVERB_REVERBDELAY] * rate) + 1;
        // Full diffusion gives 0.7; the all-pass feedback must stay below 1 to die away.
        m_Diffusion = 0.7f * parameters[VORLAMIX_DSP_SFXREVERB_DIFFUSION] / 100.0f;
        // A tenth of a second holds the longest pre-delay, and the spare frames take the one added
        // above. The combs and all-passes are shorter, so all lines can share this length.
        const size_t lineLength = size_t(0.1 * rate) + 16;
        // Eight channels of seven lines each. Only a new rate changes the size, so other parameter
        // changes keep the tail ringing.
        if (m_Lines.size() != 8 * 7 * lineLength)
        {
            m_LineLength = lineLength;
            m_Lines.assign(8 * 7 * lineLength, 0.0f);
            // Old positions could lie past the end of a shorter line.
            std::memset(m_Positions, 0, sizeof(m_Positions));
            std::memset(m_Low, 0, sizeof(m_Low));
        }
    }

    void Reset() override
    {
        // The positions can stay, as a line of zeros sounds the same from any point.
        std::fill(m_Lines.begin(), m_Lines.end(), 0.0f);
        std::memset(m_Low, 0, sizeof(m_Low));
    }

    void Process(float* frames, uint32_t count, int channels, int) override
    {
        const int kept = std::min(channels, 8);
        for (uint32_t i = 0; i < count; ++i)
        {
            for (int ch = 0; ch < kept; ++ch)
            {
                float& sample = frames[size_t(i) * channels + ch];
                const float input = sample;
                // Lines per channel: the pre-delay, four combs, two all-passes.
                float* lines = &m_Lines[size_t(ch) * 7 * m_LineLength];
                uint32_t* positions = m_Positions[ch];
                float* pre = lines;
                // The line length is added before the subtraction so that the unsigned value
                // cannot go below zero.
                const float delayed = pre[(positions[0] + m_LineLength - m_PreDelay) % m_LineLength];
                pre[positions[0]] = input;
                positions[0] = uint32_t((positions[0] + 1) % m_LineLength);
                float sum = 0.0f;
                for (int c = 0; c < 4; ++c)
                {
                    float* comb = lines + (1 + c) * m_LineLength;
                    uint32_t& at = positions[1 + c];
                    // The slot about to be overwritten was written one comb length ago, and that
                    // distance is the comb's delay.
                    const float out = comb[at];
                    // A one-pole low pass inside the feedback loop: each pass loses more of the
                    // highs than of the lows, so the tail grows duller as it fades.
                    m_Low[ch][c] = out * (1.0f - m_Damping) + m_Low[ch][c] * m_Damping;
                    const float next = delayed + m_Low[ch][c] * m_Feedback[c];
                    // A fading tail is cut to zero here before it reaches the denormal range.
                    comb[at] = std::fabs(next) < 1e-20f ? 0.0f : next;
                    // The test is >= because Update can shorten a comb while its position is
                    // already past the new end.
                    at = at + 1 >= m_CombLength[c] ? 0 : at + 1;
                    sum += out;
                }
                for (int a = 0; a < 2; ++a)
                {
                    float* line = lines + (5 + a) * m_LineLength;
                    uint32_t& at = positions[5 + a];
                    const float buffered = line[at];
                    // Together with the next line this forms an all-pass: it smears the echoes in
                    // time but leaves the level of each frequency alone. Both lines need the value
                    // read before the slot is overwritten.
                    const float out = buffered - m_Diffusion * sum;
                    line[at] = sum + m_Diffusion * out;
                    at = at + 1 >= m_AllPassLength[a] ? 0 : at + 1;
                    // The second all-pass works on the output of the first.
                    sum = out;
                }
                sample = input * m_Dry + sum * m_Wet;
            }
        }
    }

private:
    int m_Rate = 48000;
    float m_Dry = 1.0f;
    float m_Wet = 0.0f;
    float m_Damping = 0.2f;
    float m_Diffusion = 0.5f;
    float m_Feedback[4] = {};
    uint32_t m_CombLength[4] = {8, 8, 8, 8};
    uint32_t m_AllPassLength[2] = {4, 4};
    uint32_t m_PreDelay = 1;
    size_t m_LineLength = 0;
    DspVector<float, VORLAMIX_MEMORY_DSP_BUFFER> m_Lines;
    // The columns follow the order of the lines: pre-delay, four combs, two all-passes.
    uint32_t m_Positions[8][7] = {};
    // The low-pass memory of each comb, per channel.
    float m_Low[8][4] = {};
};
} // namespace

// 2000 millibels are a factor of ten, so -2000 gives 0.1. At -10000 and below the result is exact
// silence instead of the 0.00001 the formula would give.
float MillibelsToGain(float millibels)
{
    return millibels <= -10000.0f ? 0.0f : std::pow(10.0f, millibels / 2000.0f);
}

const char* BuiltinName(VORLAMIX_DSP_TYPE type)
{
    switch (type)
    {
        // The mixer type has a name but neither parameter ranges nor an effect, so the two
        // functions below answer null for it.
        case VORLAMIX_DSP_TYPE_MIXER:
            return "VorlaMix Mixer";
        case VORLAMIX_DSP_TYPE_LOWPASS:
            return "VorlaMix Lowpass";
        case VORLAMIX_DSP_TYPE_HIGHPASS:
            return "VorlaMix Highpass";
        case VORLAMIX_DSP_TYPE_ECHO:
            return "VorlaMix Echo";
        case VORLAMIX_DSP_TYPE_DISTORTION:
            return "VorlaMix Distortion";
        case VORLAMIX_DSP_TYPE_CHORUS:
            return "VorlaMix Chorus";
        case VORLAMIX_DSP_TYPE_SFXREVERB:
            return "SFX Reverb";
        default:
            return nullptr;
    }
}

// The counts are written out by hand and must follow the number of rows in the tables. count is
// written in every case, zero for a type without parameters, so it must not be null.
const ParameterRange* BuiltinRanges(VORLAMIX_DSP_TYPE type, int* count)
{
    switch (type)
    {
        case VORLAMIX_DSP_TYPE_LOWPASS:
        case VORLAMIX_DSP_TYPE_HIGHPASS:
            *count = 2;
            return kFilterRanges;
        case VORLAMIX_DSP_TYPE_ECHO:
            *count = 5;
            return kEchoRanges;
        case VORLAMIX_DSP_TYPE_DISTORTION:
            *count = 1;
            return kDistortionRanges;
        case VORLAMIX_DSP_TYPE_CHORUS:
            *count = 8;
            return kChorusRanges;
        case VORLAMIX_DSP_TYPE_SFXREVERB:
            *count = 14;
            return kReverbRanges;
        default:
            *count = 0;
            return nullptr;
    }
}

// A new effect has no parameters yet. Echo, Chorus and SfxReverb get their line lengths from
// Update, so it has to run before the first Process.
std::unique_ptr<Effect> MakeBuiltinEffect(VORLAMIX_DSP_TYPE type)
{
    switch (type)
    {
        case VORLAMIX_DSP_TYPE_LOWPASS:
            return std::make_unique<BiquadFilter>(false);
        case VORLAMIX_DSP_TYPE_HIGHPASS:
            return std::make_unique<BiquadFilter>(true);
        case VORLAMIX_DSP_TYPE_ECHO:
            return std::make_unique<Echo>();
        case VORLAMIX_DSP_TYPE_DISTORTION:
            return std::make_unique<Distortion>();
        case VORLAMIX_DSP_TYPE_CHORUS:
            return std::make_unique<Chorus>();
        case VORLAMIX_DSP_TYPE_SFXREVERB:
            return std::make_unique<SfxReverb>();
        default:
            return nullptr;
    }
}

VORLAMIX_REVERB_PROPERTIES ReverbOff()
{
    // Fields not set below stay zero.
    VORLAMIX_REVERB_PROPERTIES off{};
    off.Environment = -1;
    off.EnvDiffusion = 1.0f;
    // -10000 is the level that MillibelsToGain turns into a gain of zero.
    off.Room = -10000;
    off.RoomHF = -10000;
    off.DecayTime = 1.0f;
    off.DecayHFRatio = 1.0f;
    off.DecayLFRatio = 1.0f;
    off.Reflections = -2602;
    off.ReflectionsDelay = 0.007f;
    off.Reverb = 200;
    off.ReverbDelay = 0.011f;
    off.ModulationTime = 0.25f;
    off.HFReference = 5000.0f;
    off.LFReference = 250.0f;
    return off;
}
} // namespace VorlaMix
