#pragma once

#include "Runtime/Audio/Kit/VorlaMixTypes.h"

class SoundChannelOwner;

// The kit's 3D rolloff callback: the attenuation of a channel the engine plays for an audio source,
// 1 for any other channel. The kit calls it inside its update, on the main thread, so the source's
// fields are never read while they change.
float AudioSourceRolloffCallback(VORLAMIX_CHANNEL* channel, float distance);

// The source's attenuation at `distance` (0 to 1): logarithmic (stretched by the audio manager's
// rolloff scale), linear or its custom curve between its minimum and maximum distance.
float EvaluateRolloff(const SoundChannelOwner& source, float distance);
