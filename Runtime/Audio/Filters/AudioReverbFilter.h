#pragma once

#include "Runtime/Audio/Filters/AudioFilter.h"
#include "Runtime/Audio/Kit/VorlaMixTypes.h"

#include <cstdint>

// The built-in room characters 0 to 26 (0 is "off"); 27 names the user's own values.
constexpr int32_t kReverbPresetCount = 27;
constexpr int32_t kReverbPresetUser = 27;
// Null outside 0 to 26.
const VORLAMIX_REVERB_PROPERTIES* GetReverbPreset(int32_t preset);

// A kit SFX reverb unit in the chain of the source or listener on its game object. A preset in
// 0 to 26 overwrites the room fields at every push; any other value keeps the user's.
class AudioReverbFilter final : public AudioFilter
{
public:
    static constexpr int32_t kClassID = 164;

    // Levels in millibels, delays and decay in seconds, references in hertz.
    struct Fields
    {
        float dryLevel = 0.0f;
        float room = 0.0f;
        float roomHF = 0.0f;
        float roomRolloff = 10.0f; // never sent
        float decayTime = 1.0f;
        float decayHFRatio = 0.5f;
        float reflectionsLevel = -10000.0f;
        float reflectionsDelay = 0.0f;
        float reverbLevel = 0.0f;
        float reverbDelay = 0.04f;
        float diffusion = 100.0f;
        float density = 100.0f;
        float hfReference = 5000.0f;
        float roomLF = 0.0f;
        float lfReference = 250.0f;
        int32_t reverbPreset = kReverbPresetUser; // never sent

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit AudioReverbFilter(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void CheckConsistency() override;
    void Reset() override;
    // Applies the preset, then sends parameters 0 to 13.
    void Update() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    Fields fields;

protected:
    ~AudioReverbFilter() override = default;
    void PushParameters(VorlaMix::DSP& dsp) override;
};
