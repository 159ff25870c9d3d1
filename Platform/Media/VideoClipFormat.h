#pragma once

#include <cstddef>
#include <cstdint>

// Our clip file, all fields little-endian: the magic "VCLP", the version (1), width and height in
// pixels, the nominal frame rate (a 32-bit float), the timescale, the frame count and the duration
// in timescale ticks (signed 64-bit); then one signed 64-bit presentation time per frame, never
// decreasing; then the frames, uncompressed BGRA with packed rows, top row first. Nothing follows.
// Real movie formats are not decoded.
namespace VorlaKit
{
constexpr uint8_t kVideoClipMagic[4] = {'V', 'C', 'L', 'P'};
constexpr uint32_t kVideoClipVersion = 1;
constexpr size_t kVideoClipHeaderSize = 36;
constexpr size_t kVideoClipTimestampSize = 8;
constexpr uint32_t kVideoClipMaxSide = 16384;
constexpr uint32_t kVideoClipMaxFrames = 100000;
} // namespace VorlaKit
