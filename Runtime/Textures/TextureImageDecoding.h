#pragma once

#include <cstddef>
#include <cstdint>

class Texture2D;
struct PixelBufferRef;

// PNG and JPEG decoding into a texture, over libpng and libjpeg-turbo. The file's top row becomes
// the texture's last row. Without `compress` a JPEG fills the texture as RGB24 and a PNG as ARGB32;
// with it the texture is shaped for DXT1 (JPEG) or DXT5 (PNG) and the pixels go to a separate
// RGBA32 buffer handed out in `decodeBuffer` (kMemTexture; the caller frees it). Images with a side
// above kMaxDecodedImageSide are refused before their pixels are allocated. False on any failure.
bool DecodePNG(Texture2D& texture, const uint8_t* data, size_t size, bool compress, uint8_t*& decodeBuffer);
bool DecodeJPEG(Texture2D& texture, const uint8_t* data, size_t size, bool compress, uint8_t*& decodeBuffer);

// Shapes the texture for a decoded image of the size (keeping its pixel store when it already has
// that size and format, re-creating it otherwise, with the texture's mip flag) and gives the decoder
// its destination: level 0 of the texture, or with `compress` a new RGBA32 buffer.
bool PrepareTextureForDecode(Texture2D& texture, int32_t format, int32_t width, int32_t height, bool compress,
                             PixelBufferRef& image, uint8_t*& decodeBuffer);
