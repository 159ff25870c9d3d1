#pragma once

// Our audio kit, VorlaMix: the installer Classes/ and the tests call, the pull output's render and
// the WAV sink.
#include "Runtime/Audio/Kit/VorlaMix.h"

namespace VorlaMix
{
// Installs the kit as the engine's; new systems start on `defaultOutput`.
void InstallVorlaMix(VORLAMIX_OUTPUTTYPE defaultOutput);
const KitEntries& MixKitEntries();
void SetDefaultOutput(VORLAMIX_OUTPUTTYPE output);

// Mixes `frames` frames (interleaved, the speaker mode's channel count) on the calling thread; the
// DSP clock advances one block at a time. Only on the pull output, after init.
VORLAMIX_RESULT PullRender(System* system, float* out, unsigned int frames);
// Every block mixed from now on is appended to a 32-bit float WAV file at `path`; null closes it.
VORLAMIX_RESULT SetWavSink(System* system, const char* path);

// SDL's playback devices; 0 when SDL or its audio cannot start.
int PlaybackDeviceCount();
} // namespace VorlaMix
