#pragma once

#include <cstdint>

struct Vector4f;

// The one integer that names a pixel layout everywhere: textures, pixel buffers, the serialized
// "m_TextureFormat" field, the script enumeration and the device's per-format support flags.
// Values come from files, so every function below answers for any 32-bit value: a value outside
// 0 to 59 is invalid, has 0 bytes per pixel and no layout.
enum class TextureFormat : int32_t
{
    Alpha8 = 1,
    ARGB4444 = 2,
    RGB24 = 3,
    RGBA32 = 4,
    ARGB32 = 5,
    ARGBFloat128 = 6, // native only: four floats alpha, red, green, blue
    RGB565 = 7,
    BGR24 = 8, // native only
    R16 = 9,   // plain, but without a pixel layout
    DXT1 = 10,
    DXT3 = 11, // native only
    DXT5 = 12,
    RGBA4444 = 13,
    BGRA32 = 14,
    RHalf = 15,
    RGHalf = 16,
    RGBAHalf = 17,
    RFloat = 18,
    RGFloat = 19,
    RGBAFloat = 20,
    YUY2 = 21,
    Format22 = 22, // native only: valid, but every image of it measures 0 bytes
    // 23 has no name: it is not valid, only its bytes per pixel (12) is known.
    PVRTC_RGB2 = 30,
    PVRTC_RGBA2 = 31,
    PVRTC_RGB4 = 32,
    PVRTC_RGBA4 = 33,
    ETC_RGB4 = 34,
    ATC_RGB4 = 35,
    ATC_RGBA8 = 36,
    EAC_R = 41,
    EAC_R_SIGNED = 42,
    EAC_RG = 43,
    EAC_RG_SIGNED = 44,
    ETC2_RGB = 45,
    ETC2_RGBA1 = 46,
    ETC2_RGBA8 = 47,
    ASTC_RGB_4x4 = 48,
    ASTC_RGB_5x5 = 49,
    ASTC_RGB_6x6 = 50,
    ASTC_RGB_8x8 = 51,
    ASTC_RGB_10x10 = 52,
    ASTC_RGB_12x12 = 53,
    ASTC_RGBA_4x4 = 54,
    ASTC_RGBA_5x5 = 55,
    ASTC_RGBA_6x6 = 56,
    ASTC_RGBA_8x8 = 57,
    ASTC_RGBA_10x10 = 58,
    ASTC_RGBA_12x12 = 59,
};

// Values 0 to kTextureFormatCount - 1 have table entries.
constexpr int kTextureFormatCount = 60;

int GetBytesPerPixel(TextureFormat format);
// width x bytes per pixel; 0 for compressed formats.
int GetRowByteCount(int width, TextureFormat format);
bool IsValidTextureFormat(TextureFormat format);
bool IsCompressedTextureFormat(TextureFormat format);
bool HasAlphaTextureFormat(TextureFormat format);
// 32-bit float channels only; the half formats are not float in this sense.
bool IsFloatTextureFormat(TextureFormat format);
// Plain formats with a pixel layout (1 to 8, 13 to 21): the only ones a pixel buffer keeps data for.
bool HasPixelLayoutTextureFormat(TextureFormat format);
int GetTextureFormatBlockSize(TextureFormat format);
int GetTextureFormatMinimumSize(TextureFormat format);

// Sizes in bytes. A size that does not fit 32 bits answers kImageSizeOverflow, a size no image of a
// valid texture has, so every caller that compares it with its data refuses it.
constexpr uint32_t kImageSizeOverflow = 0xFFFFFFFFu;
uint32_t GetImageSize(int width, int height, TextureFormat format);
int GetMipCount(int width, int height, int depth);
uint32_t GetMipLevelsSize(int width, int height, TextureFormat format, int levelCount);
uint32_t GetMipChainSize(int width, int height, TextureFormat format);
// Bytes the first `levels` levels of one face of an upload take (sides halving to at least 1, the
// depth too), or kImageSizeOverflow.
uint64_t UploadFaceBytes(TextureFormat format, int width, int height, int depth, int levels);

// Decode constants of a texture's "_HDR" shader vector for its usage mode.
Vector4f GetTextureHDRDecodeValues(int usageMode, bool linearSRGB, float intensity);
