/*
 * Implements five filters that each tie a parameter record to one DSP type of the kit. A record is
 * streamed through TransferRecord, brought into range by CheckConsistency and handed to the unit
 * in PushParameters. The low-pass filter adds a level curve: data of an older layout is marked
 * while it is read and converted in AfterLoad, once the game object can be asked for its audio
 * source. That question goes through a process-wide function pointer, so this code needs no
 * knowledge of the source class.
 */
#include "Runtime/Audio/Filters/AudioFilters.h"

#include "Runtime/Audio/Filters/AudioFilterTransfer.h"
#include "Runtime/Audio/Filters/AudioSettingClamp.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/BaseClasses/GameObject.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// Null until a query is installed. It is atomic so that a reader sees either the old or the new
// pointer whole.
std::atomic<AudioSourceMaxDistanceQuery> g_MaxDistanceQuery{nullptr};

// The highest cutoff less the lowest, 22000 - 10, so that level 1 lands exactly on 10 Hz.
constexpr float kLowPassLevelRange = 21990.0f;
constexpr float kHighestCutoff = 22000.0f;
} // namespace

// Passing null is allowed and turns the rescaling in AudioLowPassFilter::AfterLoad off.
void SetAudioSourceMaxDistanceQuery(AudioSourceMaxDistanceQuery query)
{
    g_MaxDistanceQuery.store(query);
}

// ---- Chorus

template <class TransferT>
void AudioChorusFilter::Fields::Transfer(TransferT& transfer)
{
    // Reading and writing both run through this one list, so its order is the stored order for
    // both directions.
    transfer.Transfer(dryMix, "m_DryMix");
    transfer.Transfer(wetMix1, "m_WetMix1");
    transfer.Transfer(wetMix2, "m_WetMix2");
    transfer.Transfer(wetMix3, "m_WetMix3");
    transfer.Transfer(delay, "m_Delay");
    transfer.Transfer(rate, "m_Rate");
    transfer.Transfer(depth, "m_Depth");
}

template <class TransferT>
void AudioChorusFilter::Transfer(TransferT& transfer)
{
    TransferRecord(transfer, fields);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(AudioChorusFilter)

AudioChorusFilter::AudioChorusFilter(MemLabelIdentifier label)
    : AudioFilter(label, VORLAMIX_DSP_TYPE_CHORUS)
{
}

// The last argument of each clamp repeats the default from `Fields`, so a changed default has to
// be changed in both places.
void AudioChorusFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    fields.dryMix = ClampAudioSetting(fields.dryMix, 0.0f, 1.0f, 0.5f);
    fields.wetMix1 = ClampAudioSetting(fields.wetMix1, 0.0f, 1.0f, 0.5f);
    fields.wetMix2 = ClampAudioSetting(fields.wetMix2, 0.0f, 1.0f, 0.5f);
    fields.wetMix3 = ClampAudioSetting(fields.wetMix3, 0.0f, 1.0f, 0.5f);
    fields.delay = ClampAudioSetting(fields.delay, 0.1f, 100.0f, 40.0f);
    fields.rate = ClampAudioSetting(fields.rate, 0.0f, 20.0f, 0.8f);
    fields.depth = ClampAudioSetting(fields.depth, 0.0f, 1.0f, 0.03f);
}

void AudioChorusFilter::Reset()
{
    AudioFilter::Reset();
    fields = Fields();
}

void AudioChorusFilter::PushParameters(VorlaMix::DSP& dsp)
{
    dsp.setParameter(VORLAMIX_DSP_CHORUS_DRYMIX, fields.dryMix);
    dsp.setParameter(VORLAMIX_DSP_CHORUS_WETMIX1, fields.wetMix1);
    dsp.setParameter(VORLAMIX_DSP_CHORUS_WETMIX2, fields.wetMix2);
    dsp.setParameter(VORLAMIX_DSP_CHORUS_WETMIX3, fields.wetMix3);
    dsp.setParameter(VORLAMIX_DSP_CHORUS_DELAY, fields.delay);
    dsp.setParameter(VORLAMIX_DSP_CHORUS_RATE, fields.rate);
    dsp.setParameter(VORLAMIX_DSP_CHORUS_DEPTH, fields.depth);
}

// ---- Distortion

template <class TransferT>
void AudioDistortionFilter::Fields::Transfer(TransferT& transfer)
{
    transfer.Transfer(distortionLevel, "m_DistortionLevel");
}

template <class TransferT>
void AudioDistortionFilter::Transfer(TransferT& transfer)
{
    TransferRecord(transfer, fields);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(AudioDistortionFilter)

AudioDistortionFilter::AudioDistortionFilter(MemLabelIdentifier label)
    : AudioFilter(label, VORLAMIX_DSP_TYPE_DISTORTION)
{
}

void AudioDistortionFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    fields.distortionLevel = ClampAudioSetting(fields.distortionLevel, 0.0f, 1.0f, 0.5f);
}

void AudioDistortionFilter::Reset()
{
    AudioFilter::Reset();
    fields = Fields();
}

void AudioDistortionFilter::PushParameters(VorlaMix::DSP& dsp)
{
    dsp.setParameter(VORLAMIX_DSP_DISTORTION_LEVEL, fields.distortionLevel);
}

// ---- Echo

template <class TransferT>
void AudioEchoFilter::Fields::Transfer(TransferT& transfer)
{
    // The wet mix goes before the dry mix, the reverse of their order in the struct. Swapping
    // these lines to match the struct would change the stored layout.
    transfer.Transfer(delay, "m_Delay");
    transfer.Transfer(decayRatio, "m_DecayRatio");
    transfer.Transfer(wetMix, "m_WetMix");
    transfer.Transfer(dryMix, "m_DryMix");
}

template <class TransferT>
void AudioEchoFilter::Transfer(TransferT& transfer)
{
    TransferRecord(transfer, fields);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(AudioEchoFilter)

AudioEchoFilter::AudioEchoFilter(MemLabelIdentifier label)
    : AudioFilter(label, VORLAMIX_DSP_TYPE_ECHO)
{
}

void AudioEchoFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    // A stored delay with the top bit set reads as negative and so becomes the lower bound.
    const int32_t delay = static_cast<int32_t>(fields.delay);
    // For example 3 becomes 10, 6000 becomes 5000 and 0x80000000 becomes 10; an unsigned clamp
    // would turn that last one into 5000. The result is positive, so the cast back loses nothing.
    fields.delay = static_cast<uint32_t>(std::clamp<int32_t>(delay, 10, 5000));
    fields.decayRatio = ClampAudioSetting(fields.decayRatio, 0.0f, 1.0f, 0.5f);
    fields.wetMix = ClampAudioSetting(fields.wetMix, 0.0f, 1.0f, 1.0f);
    fields.dryMix = ClampAudioSetting(fields.dryMix, 0.0f, 1.0f, 1.0f);
}

void AudioEchoFilter::Reset()
{
    AudioFilter::Reset();
    fields = Fields();
}

void AudioEchoFilter::PushParameters(VorlaMix::DSP& dsp)
{
    // The kit takes floats, and whole numbers up to 5000 convert exactly.
    dsp.setParameter(VORLAMIX_DSP_ECHO_DELAY, static_cast<float>(fields.delay));
    dsp.setParameter(VORLAMIX_DSP_ECHO_DECAYRATIO, fields.decayRatio);
    dsp.setParameter(VORLAMIX_DSP_ECHO_DRYMIX, fields.dryMix);
    dsp.setParameter(VORLAMIX_DSP_ECHO_WETMIX, fields.wetMix);
}

// ---- High pass

template <class TransferT>
void AudioHighPassFilter::Fields::Transfer(TransferT& transfer)
{
    transfer.Transfer(cutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(resonanceQ, "m_HighpassResonanceQ");
}

template <class TransferT>
void AudioHighPassFilter::Transfer(TransferT& transfer)
{
    TransferRecord(transfer, fields);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(AudioHighPassFilter)

AudioHighPassFilter::AudioHighPassFilter(MemLabelIdentifier label)
    : AudioFilter(label, VORLAMIX_DSP_TYPE_HIGHPASS)
{
}

void AudioHighPassFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    // The bounds match those of the low-pass filter, so both share the upper limit constant.
    fields.cutoffFrequency = ClampAudioSetting(fields.cutoffFrequency, 10.0f, kHighestCutoff, 5000.0f);
    fields.resonanceQ = ClampAudioSetting(fields.resonanceQ, 1.0f, 10.0f, 1.0f);
}

void AudioHighPassFilter::Reset()
{
    AudioFilter::Reset();
    fields = Fields();
}

void AudioHighPassFilter::PushParameters(VorlaMix::DSP& dsp)
{
    dsp.setParameter(VORLAMIX_DSP_HIGHPASS_CUTOFF, fields.cutoffFrequency);
    dsp.setParameter(VORLAMIX_DSP_HIGHPASS_RESONANCE, fields.resonanceQ);
}

// ---- Low pass

template <class TransferT>
void AudioLowPassFilter::Fields::Transfer(TransferT& transfer)
{
    transfer.Transfer(cutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(resonanceQ, "m_LowpassResonanceQ");
    transfer.Transfer(lowpassLevelCustomCurve, "lowpassLevelCustomCurve");
}

template <class TransferT>
void AudioLowPassFilter::Transfer(TransferT& transfer)
{
    // In layout 3 the curve's key times are fractions of the maximum distance. The version test
    // below picks out data written before that.
    transfer.DeclareVersion(3);
    TransferRecord(transfer, fields);
    // The version is asked of the safe reader alone; the other transfers leave the flag as it was.
    // The keys are not converted here because the distance they need belongs to the audio source,
    // which is not part of this record.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        if (transfer.FileVersionAtMost(2))
        {
            m_NeedsCurveRescale = true;
        }
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(AudioLowPassFilter)

AudioLowPassFilter::AudioLowPassFilter(MemLabelIdentifier label)
    : AudioFilter(label, VORLAMIX_DSP_TYPE_LOWPASS)
{
}

// Converts the marked curve once. With a maximum distance of 500, a key stored at 250 is scaled by
// 1/500 and ends up at 0.5.
void AudioLowPassFilter::AfterLoad(int32_t mode)
{
    AudioFilter::AfterLoad(mode);
    if (!m_NeedsCurveRescale)
    {
        return;
    }
    // Loaded once into a local, so the null test and the call below see the same pointer even if
    // another query is installed meanwhile.
    const AudioSourceMaxDistanceQuery query = g_MaxDistanceQuery.load();
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    float maxDistance = 0.0f;
    // The tests run left to right: the query is called only when it and the game object exist, and
    // the distance is looked at only after the query succeeded. Zero is left out because it has no
    // reciprocal.
    if (query != nullptr && gameObject != nullptr && query(*gameObject, maxDistance) && maxDistance != 0.0f)
    {
        // StretchTime ignores a non-finite factor, so a huge distance leaves the keys as stored.
        fields.lowpassLevelCustomCurve.StretchTime(1.0f / maxDistance);
    }
    // Cleared whether or not the keys were scaled, so a later AfterLoad cannot divide the same
    // keys again.
    m_NeedsCurveRescale = false;
}

void AudioLowPassFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    fields.cutoffFrequency = ClampAudioSetting(fields.cutoffFrequency, 10.0f, kHighestCutoff, 5000.0f);
    fields.resonanceQ = ClampAudioSetting(fields.resonanceQ, 1.0f, 10.0f, 1.0f);
    AnimationCurve& curve = fields.lowpassLevelCustomCurve;
    // This has to follow the cutoff clamp, which keeps the key's value between 0 and just under 1.
    // A cutoff of 5000 gives 1 - 5000 / 22000, about 0.773. A curve that already has keys is left
    // alone.
    if (curve.GetKeyCount() == 0)
    {
        curve.InsertKey(Keyframe(0.0f, 1.0f - fields.cutoffFrequency / kHighestCutoff));
    }
}

// Empties the curve and lets CheckConsistency build its single key again. The cutoff must be set
// before that call, since the key is computed from it. The rescale mark is dropped too, because
// the new key is not old data.
void AudioLowPassFilter::Reset()
{
    AudioFilter::Reset();
    fields.cutoffFrequency = 5000.0f;
    fields.resonanceQ = 1.0f;
    m_NeedsCurveRescale = false;
    AnimationCurve& curve = fields.lowpassLevelCustomCurve;
    if (curve.GetKeyCount() > 0)
    {
        curve.EraseKeys(0, curve.GetKeyCount());
    }
    CheckConsistency();
}

// Level 0 gives 22000 Hz, 0.5 gives 11005 Hz and 1 gives 10 Hz. Level 2 would give -21980 and is
// held at 10.
void AudioLowPassFilter::SetCutoffFromLevel(float level)
{
    // std::clamp lets a NaN through, since its comparisons are all false, so it is stopped here.
    // The last cutoff stays in force and nothing is pushed.
    if (std::isnan(level))
    {
        return;
    }
    // A curve value outside 0..1 would drive the cutoff past the kit's range.
    fields.cutoffFrequency = std::clamp(kHighestCutoff - kLowPassLevelRange * level, 10.0f, kHighestCutoff);
    Update();
}

// The curve itself is not sent; it reaches the unit only through the cutoff that
// SetCutoffFromLevel derives from it.
void AudioLowPassFilter::PushParameters(VorlaMix::DSP& dsp)
{
    dsp.setParameter(VORLAMIX_DSP_LOWPASS_CUTOFF, fields.cutoffFrequency);
    dsp.setParameter(VORLAMIX_DSP_LOWPASS_RESONANCE, fields.resonanceQ);
}

// The Transfer templates are defined in this source, so other sources can link only to the
// instantiations made here. A new transfer type needs a line in this macro, and a new filter class
// needs a use of it below.
#define VORLA_INSTANTIATE_FILTER_TRANSFERS(Class)                                                                      \
    template void Class::Transfer(BinaryWriteTransfer&);                                                               \
    template void Class::Transfer(BinaryReadTransfer&);                                                                \
    template void Class::Transfer(SwappedReadTransfer&);                                                               \
    template void Class::Transfer(SafeReadTransfer&);                                                                  \
    template void Class::Transfer(TypeTreeTransfer&);                                                                  \
    template void Class::Transfer(RemapTransfer&);

VORLA_INSTANTIATE_FILTER_TRANSFERS(AudioChorusFilter)
VORLA_INSTANTIATE_FILTER_TRANSFERS(AudioDistortionFilter)
VORLA_INSTANTIATE_FILTER_TRANSFERS(AudioEchoFilter)
VORLA_INSTANTIATE_FILTER_TRANSFERS(AudioHighPassFilter)
VORLA_INSTANTIATE_FILTER_TRANSFERS(AudioLowPassFilter)
