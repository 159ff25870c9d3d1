/*
 * Holds a companion file's path and, when given a size, owns a zeroed buffer until destruction.
 */
#include "Runtime/Serialize/ResourceImage.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <cstring>

// Indexed by ResourceImageKind, so the order must follow that enum.
const char* const kResourceImageExtensions[kResourceImageKindCount] = {"resG", "res", "resS"};

ResourceImage::ResourceImage(const char* path, size_t size)
    : m_Path(path)
{
    if (size != 0)
    {
        m_Data = static_cast<uint8_t*>(VORLA_MALLOC(kMemResource, size));
        std::memset(m_Data, 0, size);
        m_Size = size;
    }
}

ResourceImage::~ResourceImage()
{
    if (m_Data != nullptr)
    {
        VORLA_FREE(kMemResource, m_Data);
    }
}
