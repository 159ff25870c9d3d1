// The rich-text markup parse over arbitrary UTF-16 and scales.
//
// Input: four bytes of the scale's float bits (NaN and infinities included), then the text as
// little-endian 16-bit units, copied into an allocation of exactly its length so a read past the
// text shows. Every record must start inside the text; a closing image copy has length 0, every
// other record at least 2 code units.
#include "Runtime/Text/RichText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
    {
        return 0;
    }
    float scale = 0.0f;
    std::memcpy(&scale, data, sizeof(scale));
    const size_t units = (size - 4) / 2;
    std::unique_ptr<char16_t[]> text(new char16_t[units == 0 ? 1 : units]);
    for (size_t i = 0; i < units; ++i)
    {
        text[i] = char16_t(data[4 + 2 * i] | data[5 + 2 * i] << 8);
    }
    TextRenderingPrivate::FormatChangeList changes;
    TextRenderingPrivate::ParseFormatChanges(text.get(), int32_t(units), scale, changes);
    for (const TextRenderingPrivate::FormatChange& change : changes)
    {
        const bool closingImage = (change.flags & 0x8020) == 0x8020 && change.length == 0;
        if (change.start < 0 || size_t(change.start) >= units || (!closingImage && change.length < 2))
        {
            std::abort();
        }
        if ((change.flags & 8) != 0 && (change.size < 0 || change.size > TextRenderingPrivate::kMaxTextSize))
        {
            std::abort();
        }
    }
    return 0;
}
