// Arbitrary bytes as a dynamic font's embedded file, through face loading and the glyph rendering of
// a few characters at a few sizes, styles and rendering modes.
//
// Input: one byte whose bits 0-1 pick the rendering mode (0 to 3) and bit 2 adds a fifth, unknown
// mode; the rest is the font file, copied into the font as a load would leave it. No system folder is
// scanned, so only the embedded data can answer.
#include "FuzzRecordStream.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFonts.h"

#include <cstdlib>

namespace
{
using TextRenderingPrivate::Font;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    TextRenderingPrivate::SetSystemFontFolders({});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
    {
        return 0;
    }
    Font* font = NewFuzzRecordObject<Font>(kMemBaseObject);
    TextRenderingPrivate::FontFields& fields = font->GetWritableFields();
    fields.m_ConvertCase = -2;
    fields.m_FontSize = 16;
    fields.m_FontRenderingMode = (data[0] & 4) != 0 ? 9 : int32_t(data[0] & 3);
    fields.m_FontNames.emplace_back("Fuzz");
    fields.m_FontData.assign(reinterpret_cast<const char*>(data + 1), reinterpret_cast<const char*>(data + size));
    font->LoadFontFaces();
    const char16_t characters[] = {u'A', u'g', u' ', 0x00E9, 0x4E2D};
    const int32_t sizes[] = {1, 16, 90};
    for (char16_t c : characters)
    {
        for (int32_t glyphSize : sizes)
        {
            for (uint32_t style = 0; style < 4; ++style)
            {
                TextRenderingPrivate::RenderedGlyph glyph;
                if (font->RenderGlyph(c, glyphSize, style, glyph) && glyph.pixels != nullptr)
                {
                    // Every byte of every row must be readable.
                    const int32_t stride = glyph.pitch < 0 ? -glyph.pitch : glyph.pitch;
                    volatile uint8_t sink = 0;
                    for (int32_t i = 0; i < glyph.rows * stride; ++i)
                    {
                        sink = sink ^ glyph.pixels[i];
                    }
                    if (glyph.width < 0 || glyph.rows < 0 || stride < glyph.width)
                    {
                        std::abort();
                    }
                }
            }
        }
    }
    DeleteObjectNow(font);
    return 0;
}
