#pragma once

#include "Runtime/Modules/ITextRendering.h"

struct EngineLifecycleHooks;

namespace TextRenderingPrivate
{
// The module's interface object: no state of its own, it forwards to the fonts and the generator
// cache. One exists between engine initialisation and shutdown, on the "Font" label.
class TextRenderingModule final : public TextRendering::ITextRendering
{
public:
    TextRenderingPrivate::TextMeshGenerator*
    GetTextMeshGenerator(const char16_t* text, int32_t length, TextRendering::Font* font, int32_t anchor,
                         int32_t alignment, bool richText, bool pixelCorrect, ColorRGBA32 color, int32_t fontSize,
                         float wrapWidth, float tabSize, float lineSpacing, int32_t fontStyle) override;
    Vector2f GetCursorPosition(TextRenderingPrivate::TextMeshGenerator& generator, const Rectf& screenRect,
                               int32_t characterIndex) override;
    int32_t GetCursorIndexAtPosition(TextRenderingPrivate::TextMeshGenerator& generator, const Rectf& screenRect,
                                     const Vector2f& position) override;
    void FlushTextMeshGeneratorCache() override;
    int32_t GetCharacterIndexAtWidth(TextRendering::Font& font, const char16_t* text, int32_t length, int32_t fontSize,
                                     int32_t fontStyle, float width) override;
};
} // namespace TextRenderingPrivate

// Puts the module's creation and removal into the engine's initialise and shutdown hook lists.
void RegisterTextRenderingModuleHooks();
void AddTextRenderingModuleHooks(EngineLifecycleHooks& hooks);
// The class hooks of the font, GUI text and text mesh classes.
void RegisterTextRenderingClasses();

// Installs the module and its aging and flush hooks, once however often it is called; the clean-up undoes
// all three and flushes.
void InitializeTextRenderingModule();
void CleanupTextRenderingModule();
