#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/ThreadSharedObject.h"

#include <cstdint>

// The CPU copy of a texture's images: each image holds its mip chain from level 0 down. Shared by
// reference count so that the device can keep it alive until it has uploaded it; the object itself
// lives on the texture label, which the device releases it with.
class SharedTextureData final : public ThreadSharedObject
{
public:
    // One reference. The data gets image size x image count bytes plus the format's padding; with
    // `initialize` every byte is 0xCD. Sizes are the caller's to check.
    static SharedTextureData* Create(MemLabelIdentifier dataLabel, int32_t width, int32_t height, int32_t format,
                                     uint32_t imageSize, int32_t imageCount, bool hasMipMap, bool initialize);
    // A private copy with the same fields and bytes, one reference.
    SharedTextureData* Clone() const;
    static void Release(const SharedTextureData* data);

    ~SharedTextureData() override;

    uint8_t* GetData() const { return m_Data; }

    // Image bytes without the padding.
    uint32_t GetDataSize() const { return m_ImageSize * uint32_t(m_ImageCount); }

    uint8_t* GetImageData(int32_t image) const { return m_Data + size_t(m_ImageSize) * size_t(image); }

    // Byte offset of a mip level inside one image.
    uint32_t GetLevelOffset(int32_t level) const;
    int32_t GetLevelWidth(int32_t level) const;
    int32_t GetLevelHeight(int32_t level) const;
    int32_t GetLevelCount() const;

    int32_t GetWidth() const { return m_Width; }

    int32_t GetHeight() const { return m_Height; }

    int32_t GetFormat() const { return m_Format; }

    uint32_t GetImageSize() const { return m_ImageSize; }

    int32_t GetImageCount() const { return m_ImageCount; }

    bool HasMipMap() const { return m_HasMipMap; }

    MemLabelIdentifier GetDataLabel() const { return m_DataLabel; }

private:
    SharedTextureData() = default;

    uint8_t* m_Data = nullptr;
    MemLabelIdentifier m_DataLabel = kMemTexture;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Format = 0;
    uint32_t m_ImageSize = 0;
    int32_t m_ImageCount = 0;
    bool m_HasMipMap = false;
};
