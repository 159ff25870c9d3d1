/*
 * Holds the pixels of one or more equally sized images, with optional mip levels, as an object
 * released through ThreadSharedObject. Create makes two allocations, the header under kMemTexture
 * and the pixels under the caller's label, and each must be freed under its own label. Clone goes
 * through Create as well, so copies follow the same rule.
 */
#include "Runtime/Textures/SharedTextureData.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture.h"

#include <algorithm>
#include <cstring>
#include <new>

SharedTextureData* SharedTextureData::Create(MemLabelIdentifier dataLabel, int32_t width, int32_t height,
                                             int32_t format, uint32_t imageSize, int32_t imageCount, bool hasMipMap,
                                             bool initialize)
{
    void* memory =
        MemAllocLabelled(sizeof(SharedTextureData), kMemTexture, alignof(SharedTextureData), __FILE__, __LINE__);
    SharedTextureData* data = new (memory) SharedTextureData();
    data->m_DataLabel = dataLabel;
    data->m_Width = width;
    data->m_Height = height;
    data->m_Format = format;
    data->m_ImageSize = imageSize;
    data->m_ImageCount = imageCount;
    data->m_HasMipMap = hasMipMap;
    // Widened before multiplying, so on 64-bit targets six images of 1 GiB do not wrap. The
    // format's padding is added once, after the last image.
    const size_t bytes = size_t(imageSize) * size_t(imageCount) + size_t(GetTextureDataPadding(format));
    data->m_Data =
        static_cast<uint8_t*>(MemAllocLabelled(std::max<size_t>(bytes, 1), dataLabel, 16, __FILE__, __LINE__));
    // Clone passes false because it overwrites the whole block, padding included.
    if (initialize)
    {
        std::memset(data->m_Data, 0xCD, bytes);
    }
    return data;
}

SharedTextureData* SharedTextureData::Clone() const
{
    SharedTextureData* copy =
        Create(m_DataLabel, m_Width, m_Height, m_Format, m_ImageSize, m_ImageCount, m_HasMipMap, false);
    std::memcpy(copy->m_Data, m_Data, size_t(GetDataSize()) + size_t(GetTextureDataPadding(m_Format)));
    return copy;
}

void SharedTextureData::Release(const SharedTextureData* data)
{
    ThreadSharedObject::Release(data, kMemTexture);
}

SharedTextureData::~SharedTextureData()
{
    MemFreeLabelled(m_Data, m_DataLabel);
}

uint32_t SharedTextureData::GetLevelOffset(int32_t level) const
{
    return GetMipLevelsSize(m_Width, m_Height, TextureFormat(m_Format), level);
}

int32_t SharedTextureData::GetLevelWidth(int32_t level) const
{
    // Clamped to 1 because the shorter side runs out first: for 256x64, level 7 is 2 wide, and its
    // height 64 >> 7 = 0 becomes 1.
    return std::max(m_Width >> level, 1);
}

int32_t SharedTextureData::GetLevelHeight(int32_t level) const
{
    return std::max(m_Height >> level, 1);
}

int32_t SharedTextureData::GetLevelCount() const
{
    return m_HasMipMap ? GetMipCount(m_Width, m_Height, 1) : 1;
}
