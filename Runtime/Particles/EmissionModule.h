#pragma once

// How many particles a system emits: a rate over time or over distance travelled, plus up to four
// bursts at system times.
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleSystemModule.h"

#include <cstdint>

enum EmissionType : int32_t
{
    kEmissionOverTime = 0,
    kEmissionOverDistance = 1,
};

class EmissionModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxBursts = 4;

    EmissionModule();

    static const char* GetTypeString() { return "EmissionModule"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);

    // The rate scalar at least 0 with its quick curves rebuilt; the times of the bursts in use
    // (at most four) at least 0.
    void CheckConsistency();

    // The particles to emit over (tPrev, tNow] of the loop: `total` with the bursts, `rate` from the
    // rate alone; the accumulator pair carries the fractional particle. Over distance the count is
    // the rate times the distance travelled in dt, without bursts.
    void ComputeEmission(float& emissionInterval, float& emissionRemainder, int32_t& total, int32_t& rate,
                         const Vector3f& emitterVelocity, float tPrev, float tNow, float dt, float duration) const;

    // "m_BurstCount" limited to the four bursts that exist.
    int GetBurstCount() const { return burstCount < kMaxBursts ? burstCount : kMaxBursts; }

    int32_t type = kEmissionOverTime;
    MinMaxCurve rate;
    uint16_t burstCounts[kMaxBursts] = {30, 30, 30, 30};
    float burstTimes[kMaxBursts] = {0, 0, 0, 0};
    uint8_t burstCount = 0;
};
