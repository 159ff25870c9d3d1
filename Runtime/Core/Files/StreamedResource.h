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

    static const char* GetTypeString() { return "StreamedResource"; }

    // "m_Source", "m_Offset", "m_Size". A source read from data that would leave the archive or
    // the data folder is reported and the record reads as empty.
    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_Source, "m_Source", 1);
        transfer.Transfer(m_Offset, "m_Offset", 1);
        transfer.Transfer(m_Size, "m_Size", 1);
        // The reading kinds are the ones that carry the memory label of the object being read.
        if constexpr (requires { transfer.GetMemLabel(); })
        {
            RefuseUnconfinedSource();
        }
    }

    void RefuseUnconfinedSource();
};

// True for "archive:/" paths and for relative paths (resolved inside the data folder), in both
// cases without a ".." component.
bool IsConfinedStreamedResourcePath(const char* path);
