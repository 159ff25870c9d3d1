#pragma once

#include "Runtime/Textures/Texture.h"

// A tiled texture known only by its description: it keeps no pixels. Whatever creates its GPU side
// sets the created flag; unloading and clean-up delete that GPU texture.
class SparseTexture : public Texture
{
public:
    static constexpr int32_t kClassID = 171;

    explicit SparseTexture(MemLabelIdentifier label, int32_t mode = 0);

    void CleanupBeforeDelete() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    int32_t GetDimension() const override { return 2; }

    bool ExtractImage(PixelBufferRef&, int32_t) const override { return false; }

    int32_t GetDataWidth() const override { return m_Width; }

    int32_t GetDataHeight() const override { return m_Height; }

    bool HasMipMap() const override { return m_MipCount > 1; }

    int32_t CountMipmaps() const override { return m_MipCount; }

    void UnloadFromGfxDevice(bool forceUnloadAll) override;

    void UploadToGfxDevice() override {}

    int32_t GetFormat() const { return m_Format; }

    bool IsCreated() const { return m_IsCreated; }

    void SetCreated(bool created) { m_IsCreated = created; }

protected:
    ~SparseTexture() override;

private:
    void DeleteGpuTexture();

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_MipCount = 1;
    int32_t m_Format = 5;
    bool m_IsCreated = false;
};

// The placeholder texture through which the screen manager shows a lower-resolution back buffer.
// It has no class of its own and answers the texture base's class id; its owner sets its size.
class LowerResBlitTexture : public Texture
{
public:
    explicit LowerResBlitTexture(MemLabelIdentifier label, int32_t mode = 0);

    int32_t GetDimension() const override { return 2; }

    bool ExtractImage(PixelBufferRef&, int32_t) const override { return false; }

    int32_t GetDataWidth() const override { return m_Width; }

    int32_t GetDataHeight() const override { return m_Height; }

    bool HasMipMap() const override { return false; }

    int32_t CountMipmaps() const override { return 1; }

    void ApplySettings() override {}

    void UnloadFromGfxDevice(bool) override {}

    void UploadToGfxDevice() override {}

    // It has no storage of its own.
    int32_t GetStorageMemorySize() const { return 0; }

    void SetSize(int32_t width, int32_t height)
    {
        m_Width = width;
        m_Height = height;
    }

protected:
    ~LowerResBlitTexture() override;

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};
