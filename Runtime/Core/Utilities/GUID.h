#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstddef>
#include <cstdint>

// Four 32-bit words; zero means no GUID.
struct GUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }

    bool operator==(const GUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] &&
               data[3] == other.data[3];
    }

    bool operator!=(const GUID& other) const { return !(*this == other); }

    static constexpr size_t kMinimumSerializedSize = 16;

    static const char* GetTypeString() { return "GUID"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(data[0], "data[0]");
        transfer.Transfer(data[1], "data[1]");
        transfer.Transfer(data[2], "data[2]");
        transfer.Transfer(data[3], "data[3]");
    }
};

// A new random (version 4) UUID; its 16 bytes are stored in order.
void GenerateGUID(GUID& guid);

// 32 lowercase hex digits: each word from its lowest nibble to its highest.
EngineString GUIDToString(const GUID& guid);

// 32 lowercase hex digits: each word from its most significant nibble to its least (the form that
// names the download cache's temporary folders).
EngineString UUIDToHexString(const GUID& guid);
