#pragma once

#include <atomic>
#include <cstdint>

// The audio timing shared with DSP code: the mixer thread advances the frame counter while the
// main thread writes the flags and the rate, so every field is an atomic.
struct AudioClockRecord
{
    std::atomic<uint64_t> dspTick{0};
    // Bit 0: a frame update ran; bit 1: the player loop is paused.
    std::atomic<uint32_t> flags{0};
    std::atomic<uint32_t> sampleRate{0};
};

AudioClockRecord& GetAudioClockRecord();
