#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstdint>

struct PixelBufferRef;

// PNG and JPEG writing over libpng and libjpeg-turbo. Images keep their rows bottom-up, files top
// row first, so the coders write the image's last row first. Output is appended to `output`.

// Any plain format: RGBA32 and RGB24 are written as they are, others converted first (to RGBA32
// when the format has alpha, else RGB24). True when the output holds bytes afterwards.
bool EncodePNG(const PixelBufferRef& image, dynamic_array<uint8_t>& output);
// Written as RGB; quality 0 to 100. An error of the library (a side past its limit, say) answers
// false and leaves the output as it was.
bool EncodeJPEG(const PixelBufferRef& image, dynamic_array<uint8_t>& output, int32_t quality);
// EncodePNG, then the bytes to the file at `path`; false when either step fails.
bool WritePNGFile(const PixelBufferRef& image, const char* path);

// Decoded images with a side above this are refused before their pixels are allocated.
constexpr int32_t kMaxDecodedImageSide = 16384;

// The image a texture shows when its bytes could not be decoded: an 8 x 8 RGB24 white square with a
// red question mark, upright with the texture's bottom-up rows.
constexpr int32_t kErrorImageSide = 8;
constexpr int32_t kErrorImageByteCount = kErrorImageSide * kErrorImageSide * 3;
void WriteErrorImage(uint8_t* rgb24Pixels);
