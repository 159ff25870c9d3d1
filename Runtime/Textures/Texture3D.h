#pragma once

#include "Runtime/Textures/Texture.h"

struct ColorRGBAf;

// A volume texture: one contiguous buffer holding every mip level, level 0 first, each level its
// slices in order.
class Texture3D : public Texture
{
public:
    static constexpr int32_t kClassID = 117;
    static constexpr int32_t kMaxSide = 1024;

    explicit Texture3D(MemLabelIdentifier label, int32_t mode = 0);

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;

    int64_t GetExtraMemorySize() const override { return m_DataSize; }

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    int32_t GetDimension() const override { return 3; }

    // The first slice of level 0, scaled into the destination.
    bool ExtractImage(PixelBufferRef& destination, int32_t imageIndex) const override;

    int32_t GetDataWidth() const override { return m_Width; }

    int32_t GetDataHeight() const override { return m_Height; }

    bool HasMipMap() const override { return m_MipMap; }

    int32_t CountMipmaps() const override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    // Reports and answers false for a bad size or format, and on allocation failure, keeping the
    // old data in each case. New data is filled with 0xCD.
    bool InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipMaps);
    // Writes a whole mip level (all its slices) from colours.
    void SetPixels(int32_t colorCount, const ColorRGBAf* colors, int32_t mipLevel);
    void Apply(bool updateMipmaps);
    void RebuildMipMap();
    void UploadTexture(bool force);

    int32_t GetDepth() const { return m_Depth; }

    int32_t GetFormat() const { return m_Format; }

    uint32_t GetDataSize() const { return m_DataSize; }

    const uint8_t* GetData() const { return m_Data; }

    uint8_t* GetData() { return m_Data; }

    bool IsUploaded() const { return m_IsUploaded; }

    // The bytes of one mip level (all slices) of a description; 0 for an invalid one.
    static uint32_t GetLevelByteSize(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t level);
    // The whole chain of a description (one level without mip maps); kImageSizeOverflow past 32 bits.
    static uint32_t GetChainByteSize(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipMaps);

protected:
    ~Texture3D() override;

private:
    void ReleaseData();
    void DeleteGpuTexture();
    // The start of a mip level inside the data.
    uint32_t GetLevelOffset(int32_t level) const;

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    int32_t m_Format = 5;
    bool m_MipMap = false;
    uint32_t m_DataSize = 0;
    uint8_t* m_Data = nullptr;
    bool m_IsUploaded = false;
};
