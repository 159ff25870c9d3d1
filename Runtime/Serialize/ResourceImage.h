#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstddef>
#include <cstdint>

// The companion files of a serialized file whose bytes large arrays refer to by offset. The order
// is that of the reader's image slots; each kind's file is the serialized file's path plus ".<ext>".
enum ResourceImageKind : int32_t
{
    kResourceImageGPU = 0,      // "resG", read whole when the file opens
    kResourceImageDefault = 1,  // "res", read whole when the file opens
    kResourceImageStreamed = 2, // "resS", only its path is kept; its bytes are streamed
    kResourceImageKindCount = 3,
};

// The file-name extension of each kind.
extern const char* const kResourceImageExtensions[kResourceImageKindCount];

// One companion file: its path and, for the kinds read whole, its bytes (label Resource).
class ResourceImage
{
public:
    // `size` bytes of zeroed storage for the loader to fill; 0 keeps only the path.
    ResourceImage(const char* path, size_t size);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    uint8_t* GetData() { return m_Data; }

    const uint8_t* GetData() const { return m_Data; }

    size_t GetSize() const { return m_Size; }

    const EngineString& GetPath() const { return m_Path; }

private:
    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    EngineString m_Path;
};
