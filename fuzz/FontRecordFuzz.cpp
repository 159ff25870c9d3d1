// The binary, byte-swapped and type-tree-checked reads of the Font record from arbitrary bytes,
// then its after-load step and glyph lookups.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read, 3 with swapped
// byte order; bit 2: the checked read takes the old grid layout's tree instead of the current one;
// bit 3: the after-load step runs as for a file), then the record's bytes, each 16-byte stream
// block in its own allocation so that a read past any block shows. Stored arrays take no more
// entries than the input's bytes can hold; only an old grid font adds records of its own, at most
// 65536 of them.
#include "FuzzRecordStream.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFonts.h"
#include "Runtime/Text/tests/FontRecordLayout.h"

#include <cstdlib>

namespace
{
using TextRenderingPrivate::Font;

TypeTree& GridLayoutTree()
{
    static TypeTree tree;
    return tree;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    // No file system here and no system fonts: only the record itself can answer a face look-up.
    TextRenderingPrivate::SetSystemFontFolders({});
    GenerateFuzzRecordTree<Font>("Font", kMemBaseObject);
    FontRecordLayout::StoredFont grid;
    grid.version = 3;
    grid.gridFont = true;
    GenerateTypeTree(grid, "Font", GridLayoutTree(), 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    FuzzRecordStream stream(data + 1, size - 1);
    const size_t length = stream.Length();
    Font* font = NewFuzzRecordObject<Font>(kMemBaseObject);
    const TypeTree& tree = (mode & 4) != 0 ? GridLayoutTree() : FuzzRecordTree<Font>();
    ReadFuzzRecordEitherOrder(*font, mode, tree, "Font", stream);
    const TextRenderingPrivate::FontFields& fields = font->GetFields();
    // Stored glyphs take at least 41 bytes, kerning pairs 8, names and references 4 and 12.
    const size_t least = fields.m_KerningValues.size() * 8 + fields.m_FontNames.size() * 4 +
                         fields.m_FallbackFonts.size() * 12 + fields.m_FontData.size();
    if (least > length || fields.m_CharacterRects.size() > length / 41 + 65536)
    {
        std::abort();
    }
    font->AfterLoad((mode & 8) != 0 ? 1 : 0);
    const char16_t probe[] = {u'A', u'a', u' ', 0x00E9, 0x4E2D, 0xFFFF};
    for (char16_t c : probe)
    {
        font->HasCharacter(c, 0, 0);
        font->GetCharacterWidth(c, 16, 1);
        Rectf vert;
        Rectf uv;
        bool flipped = false;
        font->GetCharacterRenderInfo(c, 0, 0, vert, uv, flipped);
    }
    font->GetCharacterIndexAtWidth(probe, int32_t(std::size(probe)), 0, 0, 10.0f);
    DeleteObjectNow(font);
    return 0;
}
