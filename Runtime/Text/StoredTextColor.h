#pragma once

#include <cstddef>
#include <cstdint>

namespace TextRenderingPrivate
{
// A text component's colour as its record stores it: one packed word under a "ColorRGBA" node.
struct StoredTextColor
{
    static constexpr size_t kMinimumSerializedSize = 4;

    static const char* GetTypeString() { return "ColorRGBA"; }

    uint32_t rgba = 0xFFFFFFFFu;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(rgba, "rgba");
    }
};
} // namespace TextRenderingPrivate
