#pragma once

#include <cstddef>
#include <cstdint>

// Bytes of one 4-bit PVRTC level: blocks of 4 x 4 texels, at least 2 x 2 blocks.
size_t PVRTC4LevelSize(int width, int height);

// Encodes one level of RGBA32 texels (width and height powers of two) into 4-bit PVRTC. Each block's
// two end colours bound its neighbourhood; each texel's modulation is the weight whose blend of the
// interpolated end colours, as a decoder computes them, lies nearest the texel. Blocks whose
// neighbourhood is opaque are written as opaque blocks.
void EncodePVRTC4(const uint8_t* rgba, int width, int height, uint8_t* destination);
