#pragma once

#include <cstddef>
#include <cstdint>

// Decodes one PVRTC level (2 or 4 bits per texel) into RGBA32 rows of destinationWidth texels; the
// level's height rows are written. False, writing nothing, when a side is not a power of two, the
// destination is smaller than the level, or the source holds fewer bytes than the level's blocks.
bool DecodePVRTCImage(uint8_t* destination, const uint8_t* source, size_t sourceSize, int width, int height,
                      int destinationWidth, int destinationHeight, bool twoBitsPerTexel);
