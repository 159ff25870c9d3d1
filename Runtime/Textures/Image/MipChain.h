#pragma once

#include <cstdint>

enum class TextureFormat : int32_t;
struct PixelBufferRef;

// Fills levels 1 and down of a mip chain laid out level after level (each level `depth` slices of
// height rows) from level 0 by bilinear down-scaling; volume levels average two slices. Formats
// without a pixel layout (the compressed ones) are left as they are.
void BuildMipChain(uint8_t* data, int32_t width, int32_t height, int32_t depth, TextureFormat format);

// Extends the valid area at the start of the image (validWidth x validHeight) over the whole image
// by repeating its last column and last row.
void PadImageEdges(const PixelBufferRef& image, int32_t validWidth, int32_t validHeight);

// Copies the block rows of a compressed image to the start of the rows of a larger compressed
// image; with zeroFill the rest of each row and the rows below become zero blocks.
void CopyBlockRowsPadded(TextureFormat format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                         uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight, bool zeroFill);
