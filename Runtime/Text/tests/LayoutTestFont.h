#pragma once

// A static font of fixed metrics for exact layout positions: size 10, line spacing 12, ascent 8;
// every letter and digit advances 10 with a vertex rectangle (1, 0, 8, -10), a space advances 5,
// and the pair ('A', 'V') kerns by -2.
#include "Runtime/Managers/tests/ManagersTestSupport.h"
#include "Runtime/Text/Font.h"

namespace LayoutTest
{
inline ObjectPtr<TextRenderingPrivate::Font> MakeFixedFont(int32_t fontSize = 10)
{
    ObjectPtr<TextRenderingPrivate::Font> font = MakeObject<TextRenderingPrivate::Font>();
    TextRenderingPrivate::FontFields& fields = font->GetWritableFields();
    fields.m_FontSize = fontSize;
    fields.m_LineSpacing = 12.0f;
    fields.m_Ascent = 8.0f;
    const auto add = [&](uint32_t code, float width)
    {
        TextRenderingPrivate::CharacterInfo record;
        record.index = code;
        record.width = width;
        record.vert = Rectf(1.0f, 0.0f, 8.0f, -10.0f);
        record.uv = Rectf(float(code) / 256.0f, 0.5f, 1.0f / 256.0f, 0.25f);
        fields.m_CharacterRects.push_back(record);
    };
    for (uint32_t c = '0'; c <= 'z'; ++c)
    {
        add(c, 10.0f);
    }
    add(' ', 5.0f);
    TextRenderingPrivate::KerningEntry pair;
    pair.first.first = 'A';
    pair.first.second = 'V';
    pair.second = -2.0f;
    fields.m_KerningValues.push_back(pair);
    font->RebuildCharacterTables();
    return font;
}
} // namespace LayoutTest
