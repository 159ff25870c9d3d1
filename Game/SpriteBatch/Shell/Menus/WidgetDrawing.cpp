/*
 * Offers null-tolerant helpers for measuring text and drawing through the shared sprite batch. A
 * missing resource yields a zero size or draws nothing, so callers need no checks of their own.
 */
#include "Game/SpriteBatch/Shell/Menus/WidgetDrawing.h"

#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/MKMain.h"

namespace Game
{
VorlaEngine::Vector2 WidgetDrawing::Measure(SpriteFont* font, Managed::String* text)
{
    if (font == nullptr || text == nullptr)
    {
        return VorlaEngine::Vector2(0.0f, 0.0f);
    }
    // The result is in the font's own units, with no screen scaling applied here.
    return font->Measurestring(text);
}

void WidgetDrawing::Picture(VorlaEngine::Texture2D* texture, VorlaEngine::Vector2 at, VorlaEngine::Vector2 origin,
                            const VorlaEngine::Color& color, float scale, float depth)
{
    if (texture != nullptr && MKMain::SpriteBatch != nullptr)
    {
        // The typed null picks the Draw overload by its pointer type; the 0.0f after the colour is
        // the rotation.
        MKMain::SpriteBatch->Draw(texture, at, static_cast<SpriteBatch2*>(nullptr), color, 0.0f, origin, scale,
                                  SpriteEffects::None, depth);
    }
}

void WidgetDrawing::Fill(const VorlaEngine::Rect& rect, const VorlaEngine::Color& color)
{
    if (MKMain::SpriteBatch == nullptr || MKLevelEditor::texWhite == nullptr)
    {
        return;
    }
    // The rectangle sets both place and size, so the size of the white picture doesn't matter.
    MKMain::SpriteBatch->Draw(MKLevelEditor::texWhite, rect, static_cast<SpriteBatch2*>(nullptr), color);
}

void WidgetDrawing::DrawTitle(VorlaEngine::Texture2D* title)
{
    if (MKMain::SpriteBatch == nullptr || title == nullptr)
    {
        return;
    }
    // The origin is the point of the picture that lands on the title position.
    MKMain::SpriteBatch->Draw(title, MKHUD::vecTitlePos, static_cast<SpriteBatch2*>(nullptr), MKHUD::cWhite, 0.0f,
                              MKHUD::vecTitleOrigin, 1.0f, SpriteEffects::None, 1.0f);
}
} // namespace Game
