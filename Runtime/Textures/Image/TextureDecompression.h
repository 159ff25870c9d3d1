#pragma once

#include <cstddef>
#include <cstdint>

enum class TextureFormat : int32_t;

// Decodes one level of block-compressed data into RGBA32 texels, rows of destinationWidth x 4 bytes.
// Handles PVRTC at 2 and 4 bits per texel (height rows written; sides must be powers of two and the
// destination at least as large) and ETC2_RGB, ETC2_RGBA1 and ETC2_RGBA8 (clipped to the
// destination size); every other format answers false and writes nothing, as does a level that
// needs more than sourceSize bytes.
bool DecompressNativeTextureFormat(TextureFormat format, int width, int height, const uint8_t* source,
                                   size_t sourceSize, int destinationWidth, int destinationHeight,
                                   uint8_t* destination);

// The same for one level of a mip chain; the level only names which one it is.
bool DecompressNativeTextureFormatLevel(TextureFormat format, int width, int height, int mipLevel,
                                        const uint8_t* source, size_t sourceSize, int destinationWidth,
                                        int destinationHeight, uint8_t* destination);
