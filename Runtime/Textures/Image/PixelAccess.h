#pragma once

#include <cstdint>

enum class TextureFormat : int32_t;
struct ColorRGBAf;
struct ColorRGBA32;
struct PixelBufferRef;

// The refusal of a pixel write into a format that holds no writable pixels.
inline constexpr const char kPixelWriteUnsupported[] =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

// Per-format pixel reads and writes on one level of one image. Coordinates outside the image are
// clamped (wrapClamp set) or repeated by the single-pixel and bilinear operations; the rectangle
// operations refuse them. Failures go to the error log and answer false, write nothing or read
// (1, 1, 1, 1). Block-compressed images are readable through DecompressImageRegion, not writable.

// One pixel of a plain image; x and y must be inside.
ColorRGBAf ReadImagePixel(const PixelBufferRef& image, int32_t x, int32_t y);
ColorRGBAf GetImagePixel(const uint8_t* data, int32_t width, int32_t height, TextureFormat format, bool wrapClamp,
                         int32_t x, int32_t y);
// u and v are normalised coordinates.
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int32_t width, int32_t height, TextureFormat format,
                                 bool wrapClamp, float u, float v);
// Colours out row by row, blockWidth per row.
bool GetImagePixels(const uint8_t* data, int32_t width, int32_t height, TextureFormat format, int32_t x, int32_t y,
                    int32_t blockWidth, int32_t blockHeight, ColorRGBAf* colors);
bool GetImagePixels32(const uint8_t* data, int32_t width, int32_t height, TextureFormat format, int32_t x, int32_t y,
                      int32_t blockWidth, int32_t blockHeight, ColorRGBA32* colors);
void SetImagePixel(const PixelBufferRef& image, int32_t x, int32_t y, bool wrapClamp, const ColorRGBAf& color);
bool SetImagePixels(uint8_t* data, int32_t width, int32_t height, TextureFormat format, int32_t x, int32_t y,
                    int32_t blockWidth, int32_t blockHeight, int32_t colorCount, const ColorRGBAf* colors);

// The decoded RGBA32 area of a compressed image that covers a rectangle: rows of bufferWidth
// pixels, blockEdge the decoded area's alignment (the image width for PVRTC, which is decoded
// whole). Areas of formats without a decoder read as zeros. The caller frees buffer with
// FreeDecompressedRegion.
struct DecompressedRegion
{
    uint8_t* buffer = nullptr;
    int32_t bufferWidth = 0;
    int32_t blockEdge = 0;
};

DecompressedRegion DecompressImageRegion(const uint8_t* data, int32_t width, int32_t height, TextureFormat format,
                                         int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight);
void FreeDecompressedRegion(DecompressedRegion& region);

// Truncating float to half conversion of count values.
void ConvertFloatsToHalfs(int32_t count, const float* floats, uint16_t* halfs);

// Writes DXT1 blocks as opaque DXT5 blocks, destination rows destinationWidth pixels wide; answers
// the source position after the last block read.
const uint8_t* ExpandDXT1BlocksToDXT5(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination,
                                      int32_t destinationWidth);
