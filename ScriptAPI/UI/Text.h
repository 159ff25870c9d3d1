#pragma once

#include "ScriptAPI/Engine/Font.h"
#include "ScriptAPI/Engine/TextGenerator.h"
#include "ScriptAPI/UI/MaskableGraphic.h"

#include <cstdint>

// VorlaEngine.UI.Text: a string laid out by the engine's text generator inside its rectangle, its
// glyph quads scaled from generator pixels to canvas units and snapped to the pixel grid by the
// anchor's corner. It answers preferred sizes from a second generator, so layout queries keep the
// drawing generator's result, and follows rebuilds of its font's atlas.
namespace VorlaEngine::UI
{
class FontData;

class Text : public MaskableGraphic
{
public:
    // Added to both generation extents.
    static constexpr float kEpsilon = 0.0001f;
    // The largest size handed to the generator.
    static constexpr int32_t kMaxGeneratedSize = 1000;

    FontData* m_FontData;
    Managed::String* m_Text;
    TextGenerator* m_TextCache;
    TextGenerator* m_TextCacheForLayout;
    bool m_DisableFontTextureRebuiltCallback;

    static Material* s_DefaultText;

    static void Construct(Text* self);

    TextGenerator* get_cachedTextGenerator();
    TextGenerator* get_cachedTextGeneratorForLayout();

    Font* get_font();
    void set_font(Font* value);

    virtual Managed::String* get_text() { return m_Text; }

    virtual void set_text(Managed::String* value);

    bool get_supportRichText();
    void set_supportRichText(bool value);
    bool get_resizeTextForBestFit();
    void set_resizeTextForBestFit(bool value);
    int32_t get_resizeTextMinSize();
    void set_resizeTextMinSize(int32_t value);
    int32_t get_resizeTextMaxSize();
    void set_resizeTextMaxSize(int32_t value);
    TextAnchor get_alignment();
    void set_alignment(TextAnchor value);
    int32_t get_fontSize();
    void set_fontSize(int32_t value);
    HorizontalWrapMode get_horizontalOverflow();
    void set_horizontalOverflow(HorizontalWrapMode value);
    VerticalWrapMode get_verticalOverflow();
    void set_verticalOverflow(VerticalWrapMode value);
    float get_lineSpacing();
    void set_lineSpacing(float value);
    FontStyle get_fontStyle();
    void set_fontStyle(FontStyle value);

    float get_pixelsPerUnit();
    Material* get_defaultMaterial() override;
    Texture* get_mainTexture() override;

    TextGenerationSettings GetGenerationSettings(Vector2 extents);
    static Vector2 GetTextAnchorPivot(TextAnchor anchor);
    // Told by the font registry that the font's atlas was rebuilt.
    void FontTextureChanged();

    void OnEnable() override;
    void OnDisable() override;
    // Gives the generators' native layouts back when the text goes, not when a finalizer runs.
    void OnDestroy() override;
    void UpdateGeometry() override;
    void OnFillVBO(VertexList* vbo) override;

    void CalculateLayoutInputHorizontal() {}

    void CalculateLayoutInputVertical() {}

    float get_minWidth() { return 0.0f; }

    float get_preferredWidth();

    float get_flexibleWidth() { return -1.0f; }

    float get_minHeight() { return 0.0f; }

    float get_preferredHeight();

    float get_flexibleHeight() { return -1.0f; }

    int32_t get_layoutPriority() { return 0; }

private:
    // Stores `value` into the font data's field and dirties vertices and layout when it changed.
    template <class T>
    void SetFontSetting(T& field, T value);
};
} // namespace VorlaEngine::UI
