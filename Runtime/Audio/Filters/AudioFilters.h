#pragma once

#include "Runtime/Audio/Filters/AudioFilter.h"
#include "Runtime/Core/Math/AnimationCurve.h"

#include <cstdint>

// The five plain filter kinds. Each keeps its parameters in a public record (the data builder and
// tests fill it); `CheckConsistency` clamps them, `Update` pushes them.

class AudioChorusFilter final : public AudioFilter
{
public:
    static constexpr int32_t kClassID = 166;

    struct Fields
    {
        float dryMix = 0.5f;
        float wetMix1 = 0.5f;
        float wetMix2 = 0.5f;
        float wetMix3 = 0.5f;
        float delay = 40.0f; // ms
        float rate = 0.8f;   // Hz
        float depth = 0.03f;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit AudioChorusFilter(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void CheckConsistency() override;
    void Reset() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    Fields fields;

protected:
    ~AudioChorusFilter() override = default;
    void PushParameters(VorlaMix::DSP& dsp) override;
};

class AudioDistortionFilter final : public AudioFilter
{
public:
    static constexpr int32_t kClassID = 170;

    struct Fields
    {
        float distortionLevel = 0.5f;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit AudioDistortionFilter(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void CheckConsistency() override;
    void Reset() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    Fields fields;

protected:
    ~AudioDistortionFilter() override = default;
    void PushParameters(VorlaMix::DSP& dsp) override;
};

class AudioEchoFilter final : public AudioFilter
{
public:
    static constexpr int32_t kClassID = 168;

    // Stored as delay, decay ratio, wet mix, dry mix.
    struct Fields
    {
        uint32_t delay = 500; // ms, clamped as a signed value
        float decayRatio = 0.5f;
        float dryMix = 1.0f;
        float wetMix = 1.0f;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit AudioEchoFilter(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void CheckConsistency() override;
    void Reset() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    Fields fields;

protected:
    ~AudioEchoFilter() override = default;
    void PushParameters(VorlaMix::DSP& dsp) override;
};

class AudioHighPassFilter final : public AudioFilter
{
public:
    static constexpr int32_t kClassID = 165;

    struct Fields
    {
        float cutoffFrequency = 5000.0f; // Hz
        float resonanceQ = 1.0f;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit AudioHighPassFilter(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void CheckConsistency() override;
    void Reset() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    Fields fields;

protected:
    ~AudioHighPassFilter() override = default;
    void PushParameters(VorlaMix::DSP& dsp) override;
};

// Its curve maps the owning source's distance over its maximum distance to a low-pass level; with
// two keys or more the source's 3D update drives the cutoff from it (SetCutoffFromLevel).
class AudioLowPassFilter final : public AudioFilter
{
public:
    static constexpr int32_t kClassID = 169;

    // The curve comes first in memory and last in the stream.
    struct Fields
    {
        AnimationCurve lowpassLevelCustomCurve;
        float cutoffFrequency = 5000.0f; // Hz
        float resonanceQ = 1.0f;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit AudioLowPassFilter(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // Old data (layout 2 or lower) stored key times in distance units: they are divided by the
    // maximum distance of the game object's audio source, when it has one.
    void AfterLoad(int32_t mode) override;
    // Clamps, then gives an empty curve one key at 1 - cutoff / 22000.
    void CheckConsistency() override;
    void Reset() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    const AnimationCurve& GetCurve() const { return fields.lowpassLevelCustomCurve; }

    // 22000 - 21990 x level, then pushed.
    void SetCutoffFromLevel(float level);

    bool NeedsCurveRescale() const { return m_NeedsCurveRescale; }

    Fields fields;

protected:
    ~AudioLowPassFilter() override = default;
    void PushParameters(VorlaMix::DSP& dsp) override;

private:
    bool m_NeedsCurveRescale = false;
};

// The maximum distance of the audio source on a game object; the audio source installs it. False
// (and nothing rescaled) while no source is there or none is installed.
using AudioSourceMaxDistanceQuery = bool (*)(const Vorla::GameObject& gameObject, float& maxDistance);
void SetAudioSourceMaxDistanceQuery(AudioSourceMaxDistanceQuery query);
