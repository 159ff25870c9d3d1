#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Font.h"
#include "ScriptAPI/Engine/TextGenerator.h"

#include <cstdint>

// VorlaEngine.UI.FontData: the stored font settings of a text. The plain constructor sets nothing
// (size 0, line spacing 0); defaultFontData gives the defaults. After loading, the three sizes are
// clamped to 0..300.
namespace VorlaEngine::UI
{
class FontData : public Managed::Object
{
public:
    // The largest font, minimum and maximum size a loaded record keeps.
    static constexpr int32_t kMaxFontSize = 300;

    Font* m_Font;
    int32_t m_FontSize;
    FontStyle m_FontStyle;
    bool m_BestFit;
    int32_t m_MinSize;
    int32_t m_MaxSize;
    TextAnchor m_Alignment;
    bool m_RichText;
    HorizontalWrapMode m_HorizontalOverflow;
    VerticalWrapMode m_VerticalOverflow;
    float m_LineSpacing;

    static FontData* New();
    static FontData* get_defaultFontData();

    Font* get_font() { return m_Font; }

    void set_font(Font* value) { m_Font = value; }

    int32_t get_fontSize() { return m_FontSize; }

    void set_fontSize(int32_t value) { m_FontSize = value; }

    FontStyle get_fontStyle() { return m_FontStyle; }

    void set_fontStyle(FontStyle value) { m_FontStyle = value; }

    bool get_bestFit() { return m_BestFit; }

    void set_bestFit(bool value) { m_BestFit = value; }

    int32_t get_minSize() { return m_MinSize; }

    void set_minSize(int32_t value) { m_MinSize = value; }

    int32_t get_maxSize() { return m_MaxSize; }

    void set_maxSize(int32_t value) { m_MaxSize = value; }

    TextAnchor get_alignment() { return m_Alignment; }

    void set_alignment(TextAnchor value) { m_Alignment = value; }

    bool get_richText() { return m_RichText; }

    void set_richText(bool value) { m_RichText = value; }

    HorizontalWrapMode get_horizontalOverflow() { return m_HorizontalOverflow; }

    void set_horizontalOverflow(HorizontalWrapMode value) { m_HorizontalOverflow = value; }

    VerticalWrapMode get_verticalOverflow() { return m_VerticalOverflow; }

    void set_verticalOverflow(VerticalWrapMode value) { m_VerticalOverflow = value; }

    float get_lineSpacing() { return m_LineSpacing; }

    void set_lineSpacing(float value) { m_LineSpacing = value; }

    void OnBeforeSerialize() {}

    void OnAfterDeserialize();
};
} // namespace VorlaEngine::UI
