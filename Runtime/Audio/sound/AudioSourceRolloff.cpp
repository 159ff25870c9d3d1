/*
 * Turns a distance into a gain between 0 and 1. The callback reaches the audio source through the
 * channel's user data and answers full level when a link in that chain is missing. The evaluator
 * then picks the curve by the source's mode and bounds whatever it yields.
 */
#include "Runtime/Audio/sound/AudioSourceRolloff.h"

#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"

#include <algorithm>

namespace
{
enum RolloffMode
{
    kRolloffLogarithmic = 0,
    kRolloffLinear = 1,
    kRolloffCustom = 2,
};

// Floor for the logarithmic divisor, so that a distance of 0 does not divide by zero.
constexpr float kMinimumDistance = 0.000001f;
} // namespace

float AudioSourceRolloffCallback(VORLAMIX_CHANNEL* channel, float distance)
{
    void* userData = nullptr;
    if (channel == nullptr || VorlaMix::FromHandle(channel)->getUserData(&userData) != VORLAMIX_OK)
    {
        return 1.0f;
    }
    const SoundChannelInstance* instance = SoundUserDataGeneric::Get<SoundChannelInstance>(userData);
    if (instance == nullptr || instance->m_Owner == nullptr)
    {
        return 1.0f;
    }
    return EvaluateRolloff(*instance->m_Owner, distance);
}

float EvaluateRolloff(const SoundChannelOwner& source, float distance)
{
    const float minDistance = source.GetMinDistance();
    const float maxDistance = source.GetMaxDistance();
    float result = 1.0f;
    switch (source.GetRolloffMode())
    {
        case kRolloffLogarithmic:
        {
            const AudioManager* manager = GetAudioManager();
            const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.0f;
            if (minDistance < distance && scale != 1.0f)
            {
                // Only the part beyond the minimum is stretched: minimum 2, scale 3 and distance 4
                // give 2 + 3 * 2 = 8, so the gain is 2 / 8 = 0.25 instead of 0.5.
                distance = minDistance + scale * (distance - minDistance);
            }
            result = minDistance / std::max(distance, kMinimumDistance);
            break;
        }
        case kRolloffLinear:
            // Equal or reversed distances keep the gain at 1 and avoid a zero divisor.
            if (maxDistance - minDistance > 0.0f)
            {
                result = (maxDistance - distance) / (maxDistance - minDistance);
            }
            break;
        case kRolloffCustom:
            if (maxDistance > 0.0f)
            {
                result = source.GetCustomRolloffCurve().Evaluate(distance / maxDistance);
            }
            break;
        default:
            break;
    }
    // A NaN from the source's fields or its curve is silence, not a NaN gain.
    return result >= 0.0f ? std::min(result, 1.0f) : 0.0f;
}
