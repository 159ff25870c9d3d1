#pragma once

// Render surface records of the Metal device: a target texture paired with its resolve (colour)
// or stencil (depth) texture, and the records the shell wraps its own textures in.

#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"

#include <cstdint>

// Width, height, samples and whether it is the back buffer (non-zero).
struct MetalSurfaceSize
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t samples = 1;
    int32_t backBuffer = 0;
};

constexpr uint32_t kMetalSurfaceMipChain = 0x02;
constexpr uint32_t kMetalSurfaceSRGB = 0x04;
constexpr uint32_t kMetalSurfaceDummy = 0x40;

// Resets `record` (or makes one when none is given): samples clamped to 1..4; flag 0x40 gives a
// dummy record without a texture id. Textures the record held are released.
MetalSurfaceRecord* CreateRenderSurfaceMetal(MetalSurfaceRecord* record, bool color, int32_t dimension, TextureID id,
                                             const MetalSurfaceSize& size, uint32_t flags);
MetalSurfaceRecord* CreateDummySurfaceMetal(bool color, const MetalSurfaceSize& size);
// Makes the record's primary texture (registered under its texture id) and answers its descriptor.
MetalApi::TextureDescriptor CreateMetalSurfaceTexture(MetalSurfaceRecord& record, int32_t dimension,
                                                      MetalApi::PixelFormat format);
// The record's texture id, or a new one for `texture` when it has none; `texture` is registered.
TextureID MetalSurfaceTextureID(MetalSurfaceRecord* record, MetalApi::Texture* texture);
// Frees the record only (its textures belong to whoever made them).
void DestroySurfaceRecordMetal(MetalSurfaceRecord* record);
