#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Text/Font.h"

#include <cstdint>

class Mesh;

namespace TextRenderingPrivate
{
// A text in the world (class 102): it keeps its own mesh of the laid-out text in object space and
// hands it to the MeshRenderer of its game object, with the font's material in an empty slot 0.
class TextMesh final : public Vorla::Component
{
public:
    static constexpr int32_t kClassID = 102;

    explicit TextMesh(MemLabelIdentifier label);

    // Class hook: "OnDidAddComponent".
    static void InitializeClass();

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;
    void Reset() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    const EngineString& GetText() const { return m_Text; }

    int32_t GetFontSize() const { return m_FontSize; }

    bool GetRichText() const { return m_RichText; }

    // Each setter rebuilds the mesh only when the value changes.
    void SetText(const EngineString& text);
    void SetFont(InstanceID font);
    void SetFontSize(int32_t size);
    void SetCharacterSize(float size);
    void SetColor(ColorRGBA32 color);
    // Off lays markup out as plain characters.
    void SetRichText(bool richText);

    // The referenced font, else the built-in default font.
    Font* GetFont() const;

    Mesh* GetMesh() const { return m_Mesh; }

    void ApplyToMeshRenderer();
    void RebuildMesh();

    // Every loaded text mesh lays its text out again (after a font texture rebuild).
    static void RebuildAll();

protected:
    ~TextMesh() override;

private:
    Mesh* GetOrMakeMesh();

    EngineString m_Text;
    float m_OffsetZ = 0.0f;
    float m_CharacterSize = 1.0f;
    float m_LineSpacing = 1.0f;
    int16_t m_Anchor = 0;
    int16_t m_Alignment = 0;
    float m_TabSize = 4.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_RichText = true;
    PPtr<Font> m_Font;
    ColorRGBA32 m_Color{255, 255, 255, 255};
    Mesh* m_Mesh = nullptr;
};
} // namespace TextRenderingPrivate
