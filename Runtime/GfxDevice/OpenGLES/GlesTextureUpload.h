#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

enum class TextureFormat : int32_t;

// Texture dimensions the uploads take.
constexpr int kGlesTexDim2D = 2;
constexpr int kGlesTexDim3D = 3;
constexpr int kGlesTexDimCube = 4;

// The GL texture target of a dimension: 3D, cube map, else 2D.
uint32_t GetGlesTextureTarget(int dimension);

// The GL internal format of a texture format, sRGB where asked and offered; 0 for formats GL cannot take.
uint32_t GetGLTextureFormat(TextureFormat format, bool sRGB);
// Block-compressed GL formats, sRGB variants included.
bool IsCompressedGLFormat(uint32_t internalFormat);
// The texture format of a GL internal format, for image sizes; RGBA32 for formats the table lacks.
TextureFormat GetTextureFormatOfGL(uint32_t internalFormat);
// The smallest mip edge GL allocates for a format.
int GetGLFormatMinMipSize(int dimension, uint32_t internalFormat);
bool CanUseTextureStorage(uint32_t internalFormat);
// The levels worth uploading of a chain: those not below the format's minimum mip edge.
int GetGLUsableMipCount(int dimension, uint32_t internalFormat, int width, int height, int depth, int mipCount);

// Compressed formats the GPU cannot sample are decompressed on the CPU; says so once per call.
bool NeedsDecompression(TextureFormat format);
// The texture format that actually reaches GL for a source format.
TextureFormat GetUploadFormat(TextureFormat format);

// Allocates immutable storage for the bound texture where the format takes it; answers the levels
// to upload.
int AllocateTextureStorage(int dimension, uint32_t internalFormat, int width, int height, int depth, int mipCount);

// Uploads a whole texture, every face and level. `dataSize` is the size of `data`: data shorter than
// the faces and levels need is refused with a report before anything reaches GL.
bool UploadTextureGLES(TextureID texture, int dimension, TextureFormat sourceFormat, const void* data, size_t dataSize,
                       size_t bytesPerFace, int width, int height, int depth, int mipCount, int colorSpace);
// Uploads a rectangle of one level of a 2D texture; refused with a report when the data is short.
bool UploadTextureSubDataGLES(TextureID texture, TextureFormat sourceFormat, const void* data, size_t dataSize, int x,
                              int y, int mipLevel, int width, int height, int colorSpace);

void UploadTextureLevel(int dimension, uint32_t target, uint32_t internalFormat, int level, int width, int height,
                        int depth, const void* data);
void UploadTextureSubLevel(int dimension, uint32_t target, uint32_t internalFormat, int x, int y, int level, int width,
                           int height, int depth, const void* data);

// Converts each depth slice of an image from one pixel layout to another.
void ConvertTextureImage(TextureFormat sourceFormat, TextureFormat destinationFormat, int width, int height, int depth,
                         const void* source, void* destination);

// Deletes the GL texture of a texture id and forgets its storage.
void DeleteTextureGLES(TextureID texture);
