#pragma once

// The textures the GI kit writes its real-time cube maps into: the allocator makes a hidden GI cube
// map per request, the texture is the kit's handle on it, and the updater gives the kit the pixel
// memory of the six faces and uploads them. The kit owns what it receives: releasing the texture
// releases the updater, which deletes the cube map object. Only cube maps are made.
#include "Platform/GIKit/GpuTexture.h"

#include <cstdint>

class Cubemap;

class VorlaGPUCubeMapTextureUpdater final : public VorlaGI::IGpuTextureUpdater
{
public:
    // Takes the cube map over; its pixel store is made private first.
    VorlaGPUCubeMapTextureUpdater(Cubemap& texture, uint32_t tag);
    ~VorlaGPUCubeMapTextureUpdater() override;
    VorlaGPUCubeMapTextureUpdater(const VorlaGPUCubeMapTextureUpdater&) = delete;
    VorlaGPUCubeMapTextureUpdater& operator=(const VorlaGPUCubeMapTextureUpdater&) = delete;

    void Release() override { delete this; }

    // The face's image (its mip chain with it); null outside 0..5 or without pixel memory.
    void* GetFacePointer(int32_t face) override;

    int32_t GetRowByteCount() const override { return m_RowByteCount; }

    int32_t GetSlicePitch() const override { return -1; }

    int32_t GetMipCount() const override { return m_MipCount; }

    // Sends the pixels to the device, keeping the mipmaps and the readable copy as they are.
    void Upload() override;

    void BeginWrite() override {}

    void EndWrite() override {}

    void DiscardContents() override {}

    bool HasTag(uint32_t tag) const override { return tag == m_Tag; }

    int32_t GetTextureInstanceID() const { return m_Texture; }

private:
    int32_t m_Texture = 0;
    void* m_Faces[6] = {};
    int32_t m_RowByteCount = 0;
    int32_t m_MipCount = 0;
    uint32_t m_Tag = 0;
};

class VorlaGPUTexture final : public VorlaGI::IGpuTexture
{
public:
    explicit VorlaGPUTexture(VorlaGPUCubeMapTextureUpdater* updater)
        : m_Updater(updater)
    {
    }

    ~VorlaGPUTexture() override;
    VorlaGPUTexture(const VorlaGPUTexture&) = delete;
    VorlaGPUTexture& operator=(const VorlaGPUTexture&) = delete;

    void Release() override { delete this; }

    VorlaGI::IGpuTextureUpdater* GetUpdater() override { return m_Updater; }

private:
    VorlaGPUCubeMapTextureUpdater* m_Updater;
};

class VorlaGPUTextureAllocator final : public VorlaGI::IGpuTextureAllocator
{
public:
    VorlaGI::IGpuTexture* CreateIrradianceTexture(int32_t, int32_t, uint32_t) override { return nullptr; }

    VorlaGI::IGpuTexture* CreateDirectionalIrradianceTexture(int32_t, int32_t, uint32_t) override { return nullptr; }

    // A GI cube map of RGBA32 RGBM faces with mipmaps; null, with an error, when it cannot be made.
    VorlaGI::IGpuTexture* CreateCubeMapTexture(int32_t resolution, uint32_t tag) override;

    VorlaGI::IGpuTexture* CreateProbeVolumeTexture(int32_t, int32_t, int32_t, uint32_t) override { return nullptr; }
};

// The instance id of the cube map behind a kit texture updater the engine made; 0 for any other.
int32_t GetGPUTextureInstanceID(const VorlaGI::IGpuTextureUpdater* updater);
