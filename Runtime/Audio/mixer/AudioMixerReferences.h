#pragma once

// The stored reference types of the mixer's assets, for the classes that only hold references to
// them (an audio source names its output group without needing the mixer library).
#include "Runtime/Serialize/PPtr.h"

class AudioMixer;
class AudioMixerGroup;
class AudioMixerSnapshot;

VORLA_PPTR_TYPE_STRING(AudioMixer, "AudioMixer")
VORLA_PPTR_TYPE_STRING(AudioMixerGroup, "AudioMixerGroup")
VORLA_PPTR_TYPE_STRING(AudioMixerSnapshot, "AudioMixerSnapshot")
