#pragma once

#include <cstddef>
#include <cstdint>

// Decodes one 64-bit ETC2 colour block (big-endian, 8 bytes) into 16 RGB triples in row-major
// order within the block, and, when alphaOut is given, 16 alpha bytes. With punchThrough the
// differential bit is the opaque bit: when clear, pixels selecting the transparent entry become
// (0, 0, 0) with alpha 0.
void DecodeETC2ColorBlock(const uint8_t* block, uint8_t* rgbOut, uint8_t* alphaOut, bool punchThrough);

// Decode a level of 4x4 blocks into RGBA32 rows of destinationWidth pixels, dropping pixels outside
// destinationWidth x destinationHeight. False, writing nothing, when the source holds fewer than the
// level's bytes.
bool DecodeETC2RGBImage(uint8_t* destination, const uint8_t* source, size_t sourceSize, int width, int height,
                        int destinationWidth, int destinationHeight);
bool DecodeETC2RGBA1Image(uint8_t* destination, const uint8_t* source, size_t sourceSize, int width, int height,
                          int destinationWidth, int destinationHeight);
bool DecodeETC2RGBA8Image(uint8_t* destination, const uint8_t* source, size_t sourceSize, int width, int height,
                          int destinationWidth, int destinationHeight);
