#pragma once

// Ogg Vorbis from PCM, for the tests and the data builder. The same input gives the same bytes:
// the stream's serial number is fixed and the encoder holds no other chance.
#include <cstdint>
#include <span>
#include <vector>

namespace VorlaMix
{
// `interleaved` holds frames of `channels` floats in -1..1; quality is Vorbis's -0.1 to 1. Empty
// when the layout is not one the kit plays (1 to 8 channels, 8000 to 192000 Hz) or the encoder
// refuses it.
std::vector<uint8_t> EncodeOggVorbis(std::span<const float> interleaved, int channels, int rate, float quality = 0.4f);
} // namespace VorlaMix
