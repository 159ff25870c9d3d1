#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

namespace VorlaEngine
{
class Texture2D;
} // namespace VorlaEngine

namespace Game
{
struct SpriteFont;

// The small drawing and measuring chores the front end's widgets share.
struct WidgetDrawing
{
    // The text's size in the font; zero without a font or a text, so a widget made before the fonts
    // are loaded lays out as empty instead of failing.
    static VorlaEngine::Vector2 Measure(SpriteFont* font, Managed::String* text);
    // A solid rectangle through the shared sprite batch, by stretching the level editor's white
    // picture; nothing without a batch or the picture.
    static void Fill(const VorlaEngine::Rect& rect, const VorlaEngine::Color& color);
    // A picture at a point with its origin, uniform scale and depth through the shared sprite batch;
    // nothing for a missing picture.
    static void Picture(VorlaEngine::Texture2D* texture, VorlaEngine::Vector2 at, VorlaEngine::Vector2 origin,
                        const VorlaEngine::Color& color, float scale, float depth);
    // A screen's title picture at the HUD's title place, white, at full size; nothing without a
    // batch or the picture.
    static void DrawTitle(VorlaEngine::Texture2D* title);
};
} // namespace Game
