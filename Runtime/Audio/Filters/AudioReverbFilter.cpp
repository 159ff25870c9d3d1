/*
 * Holds the table of built-in reverb presets and the filter that turns a preset or the user's own
 * values into the parameters of a kit reverb unit. GetReverbPreset is the one way into the table,
 * and its null result is what marks a preset number as meaning the user's values. Update first
 * copies a found preset into the filter's fields and then lets the base class push, so
 * PushParameters reads nothing but the fields. CheckConsistency bounds the values that come from
 * outside the table.
 */
#include "Runtime/Audio/Filters/AudioReverbFilter.h"

#include "Runtime/Audio/Filters/AudioFilterTransfer.h"
#include "Runtime/Audio/Filters/AudioSettingClamp.h"
#include "Runtime/Audio/Kit/VorlaMix.h"

namespace
{
// Instance, environment, environment diffusion, room, room HF, room LF, decay time, decay HF
// ratio, decay LF ratio, reflections, reflections delay, reverb, reverb delay, modulation time,
// modulation depth, HF reference, LF reference, diffusion, density, flags.
constexpr VORLAMIX_REVERB_PROPERTIES kReverbPresets[kReverbPresetCount] = {
    {0,      -1,  1.0f,   -10000, -10000, 0,       1.0f,   1.0f, 1.0f, -2602,
     0.007f, 200, 0.011f, 0.25f,  0.0f,   5000.0f, 250.0f, 0.0f, 0.0f, 831u}, // 0
    {0,      0,   1.0f,   -1000, -100, 0,       1.49f,  0.83f,  1.0f,   -2602,
     0.007f, 200, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 1
    {0,      1,   1.0f,   -1000, -6000, 0,       0.17f,  0.1f,   1.0f,   -1204,
     0.001f, 207, 0.002f, 0.25f, 0.0f,  5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 2
    {0,      2,  1.0f,   -1000, -454, 0,       0.4f,   0.83f,  1.0f,   -1646,
     0.002f, 53, 0.003f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 3
    {0,      3,    1.0f,   -1000, -1200, 0,       1.49f,  0.54f,  1.0f,  -370,
     0.007f, 1030, 0.011f, 0.25f, 0.0f,  5000.0f, 250.0f, 100.0f, 60.0f, 63u}, // 4
    {0,      4,     1.0f,   -1000, -6000, 0,       0.5f,   0.1f,   1.0f,   -1376,
     0.003f, -1104, 0.004f, 0.25f, 0.0f,  5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 5
    {0,      5,  1.0f,   -1000, -300, 0,       2.31f,  0.64f,  1.0f,   -711,
     0.012f, 83, 0.017f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 6
    {0,     6,    1.0f,  -1000, -476, 0,       4.32f,  0.59f,  1.0f,   -789,
     0.02f, -289, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 7
    {0,     7,  1.0f,   -1000, -500, 0,       3.92f,  0.7f,   1.0f,   -1230,
     0.02f, -2, 0.029f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 8
    {0,      8,    1.0f,   -1000, 0,    0,       2.91f,  1.3f,   1.0f,   -602,
     0.015f, -302, 0.022f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 31u}, // 9
    {0,     9,  1.0f,  -1000, -698, 0,       7.24f,  0.33f,  1.0f,   -1166,
     0.02f, 16, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 10
    {0,     10,  1.0f,  -1000, -1000, 0,       10.05f, 0.23f,  1.0f,   -602,
     0.02f, 198, 0.03f, 0.25f, 0.0f,  5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 11
    {0,      11,    1.0f,  -1000, -4000, 0,       0.3f,   0.1f,   1.0f,   -1831,
     0.002f, -1630, 0.03f, 0.25f, 0.0f,  5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 12
    {0,      12,  1.0f,   -1000, -300, 0,       1.49f,  0.59f,  1.0f,   -1219,
     0.007f, 441, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 13
    {0,      13,  1.0f,  -1000, -237, 0,       2.7f,   0.79f,  1.0f,   -1214,
     0.013f, 395, 0.02f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 14
    {0,      14, 0.3f,   -1000, -270, 0,       1.49f,  0.86f,  1.0f,   -1204,
     0.007f, -4, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 15
    {0,      15,   0.3f,   -1000, -3300, 0,       1.49f,  0.54f, 1.0f,   -2560,
     0.162f, -229, 0.088f, 0.25f, 0.0f,  5000.0f, 250.0f, 79.0f, 100.0f, 63u}, // 16
    {0,      16,    0.5f,   -1000, -800, 0,       1.49f,  0.67f, 1.0f,   -2273,
     0.007f, -1691, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 50.0f, 100.0f, 63u}, // 17
    {0,    17,    0.27f, -1000, -2500, 0,       1.49f,  0.21f, 1.0f,   -2780,
     0.3f, -1434, 0.1f,  0.25f, 0.0f,  5000.0f, 250.0f, 27.0f, 100.0f, 31u}, // 18
    {0,      18,  1.0f,   -1000, -1000, 0,       1.49f,  0.83f,  1.0f,   -10000,
     0.061f, 500, 0.025f, 0.25f, 0.0f,  5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 19
    {0,      19,    0.21f, -1000, -2000, 0,       1.49f,  0.5f,  1.0f,   -2466,
     0.179f, -1926, 0.1f,  0.25f, 0.0f,  5000.0f, 250.0f, 21.0f, 100.0f, 63u}, // 20
    {0,      20,    1.0f,   -1000, 0,    0,       1.65f,  1.5f,   1.0f,   -1363,
     0.008f, -1153, 0.012f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 31u}, // 21
    {0,      21,   0.8f,   -1000, -1000, 0,       2.81f,  0.14f, 1.0f,  429,
     0.014f, 1023, 0.021f, 0.25f, 0.0f,  5000.0f, 250.0f, 80.0f, 60.0f, 63u}, // 22
    {0,      22,   1.0f,   -1000, -4000,  0,       1.49f,  0.1f,   1.0f,   -449,
     0.007f, 1700, 0.011f, 1.18f, 0.348f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 23
    {0,      23,  0.5f,  -1000, 0,    0,       8.39f,  1.39f,  1.0f,   -115,
     0.002f, 985, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 31u}, // 24
    {0,     24,   0.6f,  -1000, -400,  0,       17.23f, 0.56f,  1.0f,   -1713,
     0.02f, -613, 0.03f, 0.25f, 0.31f, 5000.0f, 250.0f, 100.0f, 100.0f, 31u}, // 25
    {0,     25,  0.5f,  -1000, -151, 0,       7.56f,  0.91f,  1.0f,   -626,
     0.02f, 774, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 31u}, // 26
};
} // namespace

// The pointer leads into a constant table, so it stays valid for the whole run and the caller has
// nothing to free. Preset 26 gives the last row; -1 and 27 give null, which is how
// kReverbPresetUser comes to select the user's values.
const VORLAMIX_REVERB_PROPERTIES* GetReverbPreset(int32_t preset)
{
    return preset >= 0 && preset < kReverbPresetCount ? &kReverbPresets[preset] : nullptr;
}

// The order here is the stored order and differs from the struct: the reflections delay, for
// instance, comes second to last here but right after the reflections level in the struct. Values
// have to be added or moved with that in mind.
template <class TransferT>
void AudioReverbFilter::Fields::Transfer(TransferT& transfer)
{
    transfer.Transfer(dryLevel, "m_DryLevel");
    transfer.Transfer(room, "m_Room");
    transfer.Transfer(roomHF, "m_RoomHF");
    // Stored and clamped like the rest, although no parameter of the unit takes it.
    transfer.Transfer(roomRolloff, "m_RoomRolloff");
    transfer.Transfer(decayTime, "m_DecayTime");
    transfer.Transfer(decayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(reflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(reverbLevel, "m_ReverbLevel");
    transfer.Transfer(reverbDelay, "m_ReverbDelay");
    transfer.Transfer(diffusion, "m_Diffusion");
    transfer.Transfer(density, "m_Density");
    transfer.Transfer(hfReference, "m_HFReference");
    transfer.Transfer(roomLF, "m_RoomLF");
    transfer.Transfer(lfReference, "m_LFReference");
    transfer.Transfer(reflectionsDelay, "m_ReflectionsDelay");
    // The number is stored next to the values, so a loaded filter with a built-in preset has its
    // room values replaced by the table's at the next Update.
    transfer.Transfer(reverbPreset, "m_ReverbPreset");
}

template <class TransferT>
void AudioReverbFilter::Transfer(TransferT& transfer)
{
    // A failed read leaves all of `fields`, the preset number included, as it was.
    TransferRecord(transfer, fields);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(AudioReverbFilter)

template void AudioReverbFilter::Transfer(BinaryWriteTransfer&);
template void AudioReverbFilter::Transfer(BinaryReadTransfer&);
template void AudioReverbFilter::Transfer(SwappedReadTransfer&);
template void AudioReverbFilter::Transfer(SafeReadTransfer&);
template void AudioReverbFilter::Transfer(TypeTreeTransfer&);
template void AudioReverbFilter::Transfer(RemapTransfer&);

// The field defaults name the user preset, so a new filter keeps its default values until another
// preset is chosen or data is loaded.
AudioReverbFilter::AudioReverbFilter(MemLabelIdentifier label)
    : AudioFilter(label, VORLAMIX_DSP_TYPE_SFXREVERB)
{
}

// Brings each stored value into its range. The preset number is not checked, because
// GetReverbPreset answers any integer and treats those outside the table as the user's.
void AudioReverbFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    // The fallbacks come from a fresh record, so they follow the struct when a default there is
    // changed.
    const Fields defaults;
    Fields& f = fields;
    f.dryLevel = ClampAudioSetting(f.dryLevel, -10000.0f, 0.0f, defaults.dryLevel);
    // Levels are hundredths of a decibel, so -10000 is -100 dB and 0 is no change. The two levels
    // with a positive limit below may go up to +10 dB for the reflections and +20 dB for the
    // reverb.
    f.room = ClampAudioSetting(f.room, -10000.0f, 0.0f, defaults.room);
    f.roomHF = ClampAudioSetting(f.roomHF, -10000.0f, 0.0f, defaults.roomHF);
    f.roomRolloff = ClampAudioSetting(f.roomRolloff, 0.0f, 10.0f, defaults.roomRolloff);
    f.decayTime = ClampAudioSetting(f.decayTime, 0.1f, 20.0f, defaults.decayTime);
    f.decayHFRatio = ClampAudioSetting(f.decayHFRatio, 0.1f, 2.0f, defaults.decayHFRatio);
    f.reflectionsLevel = ClampAudioSetting(f.reflectionsLevel, -10000.0f, 1000.0f, defaults.reflectionsLevel);
    // Unclamped as stored, but the kit takes 0 to 0.3 s; only a NaN is replaced.
    f.reflectionsDelay = std::isnan(f.reflectionsDelay) ? defaults.reflectionsDelay : f.reflectionsDelay;
    f.reverbLevel = ClampAudioSetting(f.reverbLevel, -10000.0f, 2000.0f, defaults.reverbLevel);
    f.reverbDelay = ClampAudioSetting(f.reverbDelay, 0.0f, 0.1f, defaults.reverbDelay);
    f.diffusion = ClampAudioSetting(f.diffusion, 0.0f, 100.0f, defaults.diffusion);
    f.density = ClampAudioSetting(f.density, 0.0f, 100.0f, defaults.density);
    // The range starts at 20 Hz here, whereas the reverb zone's high-frequency reference starts at
    // 1000 Hz.
    f.hfReference = ClampAudioSetting(f.hfReference, 20.0f, 20000.0f, defaults.hfReference);
    f.roomLF = ClampAudioSetting(f.roomLF, -10000.0f, 0.0f, defaults.roomLF);
    f.lfReference = ClampAudioSetting(f.lfReference, 20.0f, 10000.0f, defaults.lfReference);
}

// The fresh record also puts the preset number back to the user's, so the next Update does not
// overwrite these defaults.
void AudioReverbFilter::Reset()
{
    AudioFilter::Reset();
    fields = Fields();
}

// Preset 1, for example, sets the room to -1000, the high-frequency room level to -100, the decay
// time to 1.49 s and the reverb level to 200. Edits to these fields last only until the next
// Update while such a preset is selected. To keep them, the preset number has to be set to the
// user's first.
void AudioReverbFilter::Update()
{
    if (const VORLAMIX_REVERB_PROPERTIES* preset = GetReverbPreset(fields.reverbPreset))
    {
        // The table keeps levels as whole numbers; at this size they convert to float exactly. The
        // copied values are not clamped again: the rows lie within the ranges of CheckConsistency,
        // and a new row has to do so too.
        fields.room = static_cast<float>(preset->Room);
        fields.roomHF = static_cast<float>(preset->RoomHF);
        fields.roomLF = static_cast<float>(preset->RoomLF);
        fields.reflectionsLevel = static_cast<float>(preset->Reflections);
        fields.reverbLevel = static_cast<float>(preset->Reverb);
        fields.decayTime = preset->DecayTime;
        fields.decayHFRatio = preset->DecayHFRatio;
        fields.reverbDelay = preset->ReverbDelay;
        fields.diffusion = preset->Diffusion;
        fields.density = preset->Density;
        fields.hfReference = preset->HFReference;
        // The dry level, the reflections delay and the rolloff are not taken from the preset and
        // keep the values they had.
        fields.lfReference = preset->LFReference;
    }
    // This must come last, since the push reads the fields the preset has just filled. Run
    // earlier, it would send the values from before the preset.
    AudioFilter::Update();
}

// Sends the fields as they stand, without looking at the preset. A caller that changes the preset
// number has to go through Update for the unit to hear of it.
void AudioReverbFilter::PushParameters(VorlaMix::DSP& dsp)
{
    dsp.setParameter(VORLAMIX_DSP_SFXREVERB_DRYLEVEL, fields.dryLevel);
    dsp.setParameter(VORLAMIX_DSP_SFXREVERB_ROOM, fields.room);
    dsp.setParameter(VORLAMIX_DSP_SFXREVERB_ROOMHF, fields.roomHF);
    dsp.setParameter(VORLAMIX_DSP_SFXREVERB_DECAYTIME, fields.decayTime);
    dsp.setParameter(VORLAMIX_DSP_SFXREVERB_DECAYHFRATIO, fields.decayHFRatio);
    dsp.setParameter(VORLAMIX_DSP_SFXREVERB_REFLECTIONSLEVEL, fields.reflectionsLevel);
    dsp.setParameter(VORLAMIX_DSP_SFXREVERB_REFLECTIONSDELAY, fields.reflectionsDelay);
    dsp.setParameter(VORLAMIX_DSP_SFXREVERB_REVERBLEVEL, fields.reverbLevel);
    dsp.setParameter(VORLAMIX_DSP_SFXREVERB_REVERBDELAY, fields.reverbDelay);
    dsp.setParameter(VORLAMIX_DSP_SFXREVERB_DIFFUSION, fields.diffusion);
    dsp.setParameter(VORLAMIX_DSP_SFXREVERB_DENSITY, fields.density);
    dsp.setParameter(VORLAMIX_DSP_SFXREVERB_HFREFERENCE, fields.hfReference);
    dsp.setParameter(VORLAMIX_DSP_SFXREVERB_ROOMLF, fields.roomLF);
    dsp.setParameter(VORLAMIX_DSP_SFXREVERB_LFREFERENCE, fields.lfReference);
}
