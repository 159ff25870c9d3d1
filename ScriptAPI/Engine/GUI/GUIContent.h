#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Texture.h"

// VorlaEngine.GUIContent: what a control shows, a text, an image and a tooltip. The fields keep
// this order: the native side reads them in place.
namespace VorlaEngine
{
class GUIContent : public Managed::ScriptObject
{
public:
    Managed::String* m_Text;
    Texture* m_Image;
    Managed::String* m_Tooltip;

    // The shared empty content, compared by identity, and the shared temporaries.
    static inline GUIContent* s_None = nullptr;
    static inline GUIContent* s_Text = nullptr;
    static inline GUIContent* s_Image = nullptr;
    static inline GUIContent* s_TextImage = nullptr;

    static void Construct(GUIContent* self);
    static void ConstructText(GUIContent* self, Managed::String* text);
    static void ConstructFull(GUIContent* self, Managed::String* text, Texture* image, Managed::String* tooltip);
    // Copies all three fields; a null source raises the null-reference exception.
    static void ConstructCopy(GUIContent* self, GUIContent* source);

    static GUIContent* New(Managed::String* text);

    Managed::String* get_text() { return m_Text; }

    void set_text(Managed::String* text) { m_Text = text; }

    Texture* get_image() { return m_Image; }

    void set_image(Texture* image) { m_Image = image; }

    Managed::String* get_tooltip() { return m_Tooltip; }

    void set_tooltip(Managed::String* tooltip) { m_Tooltip = tooltip; }

    static GUIContent* get_none();
    // The shared text content holding `text`; its image and tooltip are those it last had.
    static GUIContent* Temp(Managed::String* text);
    // Empties the three shared temporaries.
    static void ClearStaticCache();
};
} // namespace VorlaEngine
