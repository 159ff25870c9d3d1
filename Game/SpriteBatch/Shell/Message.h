#pragma once

#include "Game/SpriteBatch/Point.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

namespace Game
{
struct SpriteFont;

enum class HorizontalPosition : int32_t
{
    Left = 0,
    Center = 1,
    Right = 2,
};

enum class VerticalPosition : int32_t
{
    Top = 0,
    Center = 1,
    Bottom = 2,
};

// A HUD message: its text, font, colour and place, whether it shows, whether it takes clicks, and
// where; the HUD issue grows it.
struct Message : Managed::Object
{
    bool Visible;
    bool isClickable;
    bool WasClicked;
    VorlaEngine::Rect m_ClickZone;
    Managed::String* Text;
    SpriteFont* Font;
    float DisplayTime;
    VorlaEngine::Vector2 Position;
    VorlaEngine::Color Color;
    bool OutlineEnabled;
    float OutlineOffset;
    VorlaEngine::Color OutlineColor;
    VorlaEngine::Color MouseOverColor;
    // The text's measured size in whole pixels, taken by MakeClickable.
    Point clickXY;
    VorlaEngine::Vector2 Dimensions;
    // The text is the game's own and may carry colour markup; off for text from outside the game.
    bool RichText;

    static void Construct(Message* self);
    // Aligned to the title-safe area once, from the text given; starts invisible.
    static Message* New(Managed::String* text, SpriteFont* font, VorlaEngine::Color color, float disptime,
                        HorizontalPosition hpos, VerticalPosition vpos);
    // At the position; starts invisible.
    static Message* New(Managed::String* text, SpriteFont* font, VorlaEngine::Color color, float disptime,
                        VorlaEngine::Vector2 position);

    // The zone keeps the size measured here when the text changes later.
    void MakeClickable(VorlaEngine::Color color);
    void AddOutline(float offset, VorlaEngine::Color color);
    void StoreDimensions();

    bool get_IsClickable() const { return isClickable; }

    VorlaEngine::Rect get_ClickZone() const { return m_ClickZone; }

    void set_ClickZone(const VorlaEngine::Rect& value) { m_ClickZone = value; }

    static Message* New();
};
} // namespace Game
