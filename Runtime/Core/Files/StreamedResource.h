#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstdint>

// Where an asset's bytes live in a separate resource file.
struct StreamedResource
{
    EngineString m_Source; // path of the resource file
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    bool operator==(const StreamedResource& other) const
    {
        return m_Source == other.m_Source && m_Offset == other.m_Offset && m_Size == other.m_Size;
    }

    bool operator!=(const StreamedResource& other) const { return !(*this == other); }
};
