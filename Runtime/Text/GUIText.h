#pragma once

#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Text/Font.h"

#include <cstdint>
#include <utility>

class Material;

namespace TextRenderingPrivate
{
class TextMeshGenerator;

// A text on the screen (class 132): its transform's position places it in viewport units, and it
// draws the generator cache's mesh of its text directly, in exact pixels or scaled in viewport space.
class GUIText final : public GUIElement
{
public:
    static constexpr int32_t kClassID = 132;

    explicit GUIText(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void Reset() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    void RenderGUIElement(const Rectf& cameraRect) override { Draw(cameraRect); }

    Rectf GetScreenRect(const Rectf& cameraRect) override;

    void Draw(const Rectf& cameraRect);

    // The font and material to draw with; a missing one comes from the default font. Both null
    // (with a log line) when the default font or its material cannot be found.
    std::pair<Font*, Material*> GetFontAndMaterial();

    void SetText(const EngineString& text) { m_Text = text; }

    void SetAnchor(int16_t anchor) { m_Anchor = anchor; }

    void SetAlignment(int16_t alignment) { m_Alignment = alignment; }

    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }

    void SetPixelCorrect(bool pixelCorrect) { m_PixelCorrect = pixelCorrect; }

    void SetFont(InstanceID font) { m_Font = PPtr<Font>(font); }

    void SetMaterial(InstanceID material) { m_Material = PPtr<Material>(material); }

    const EngineString& GetText() const { return m_Text; }

protected:
    ~GUIText() override;

private:
    TextMeshGenerator* GetGenerator(Font* font) const;
    // The lines' horizontal offset (the text offset plus the alignment shift) and the text offset.
    float GetLineOffset(TextMeshGenerator& generator, Vector2f& offset) const;

    EngineString m_Text;
    int16_t m_Anchor = 0;
    int16_t m_Alignment = 0;
    Vector2f m_PixelOffset{0.0f, 0.0f};
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    PPtr<Font> m_Font;
    PPtr<Material> m_Material;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    ColorRGBA32 m_Color{255, 255, 255, 255};
    bool m_PixelCorrect = true;
    bool m_RichText = true;
};
} // namespace TextRenderingPrivate
