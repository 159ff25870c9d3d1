#pragma once

// The textures the kit writes its GPU outputs into, made by the host. The allocator's operations
// other than the cube map may answer null; the kit then writes only its CPU outputs.
#include <cstdint>

namespace VorlaGI
{
class IGpuTextureUpdater
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTextureUpdater() = default;
    // Memory of face 0..5 (a 2D texture has only face 0); null when the texture has none.
    virtual void* GetFacePointer(int32_t face) = 0;
    virtual int32_t GetRowByteCount() const = 0;
    // Bytes between depth slices of a volume texture; -1 for any other texture.
    virtual int32_t GetSlicePitch() const = 0;
    virtual int32_t GetMipCount() const = 0;
    // Sends the written texels to the device.
    virtual void Upload() = 0;
    // Bracket the kit's writes into the face memory.
    virtual void BeginWrite() = 0;
    virtual void EndWrite() = 0;
    // The kit will write every texel again; old contents need not be kept.
    virtual void DiscardContents() = 0;
    virtual bool HasTag(uint32_t tag) const = 0;
};

class IGpuTexture
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTexture() = default;
    virtual IGpuTextureUpdater* GetUpdater() = 0;
};

// The kit owns every texture it receives and releases it when it drops the object it was made for.
class IGpuTextureAllocator
{
public:
    virtual ~IGpuTextureAllocator() = default;
    // A system's irradiance (output 0) and directional irradiance (output 1), RGBA8.
    virtual IGpuTexture* CreateIrradianceTexture(int32_t width, int32_t height, uint32_t tag) = 0;
    virtual IGpuTexture* CreateDirectionalIrradianceTexture(int32_t width, int32_t height, uint32_t tag) = 0;
    // A cube map of six resolution x resolution RGBA8 faces.
    virtual IGpuTexture* CreateCubeMapTexture(int32_t resolution, uint32_t tag) = 0;
    // Probe coefficients as a volume; unused by the kit's probe sets, which write CPU memory.
    virtual IGpuTexture* CreateProbeVolumeTexture(int32_t width, int32_t height, int32_t depth, uint32_t tag) = 0;
};
} // namespace VorlaGI
