#pragma once

#include "Game/SpriteBatch/Records/Point.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace VorlaEngine
{
class RenderTexture;
class Texture;
class Texture2D;
} // namespace VorlaEngine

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

// An icon the HUD draws over a message's text where a button token was blanked.
struct ButtonMsgInfo
{
    VorlaEngine::Vector2 Position;
    VorlaEngine::Texture2D* Texture;

    static ButtonMsgInfo Make(VorlaEngine::Texture2D* texture, VorlaEngine::Vector2 position);
};

// One text of the HUD. The owner keeps it, registers it with MKHUD::AddMessage, and flips Visible,
// moves it or changes its text; the HUD's update and drawing do the rest. Positions are design pixels.
struct Message : Managed::Object
{
    VorlaEngine::RenderTexture* BlurTexture;
    Managed::String* Text;
    SpriteFont* Font;
    float DisplayTime;
    VorlaEngine::Vector2 Position;
    VorlaEngine::Color Color;
    Managed::List<ButtonMsgInfo>* ButtonList;
    bool Visible;
    bool TimerActive;
    bool Persistent;
    bool ResetVisibility;
    bool ButtonsAdded;
    bool OutlineEnabled;
    float OutlineOffset;
    VorlaEngine::Color OutlineColor;
    bool isClickable;
    Point clickXY;
    VorlaEngine::Rect clickZone;
    bool IsMouseOver;
    VorlaEngine::Color MouseOverColor;
    bool WasClicked;
    VorlaEngine::Texture* MouseOverBlur;
    VorlaEngine::Vector2 Dimensions;
    // The text is the game's own and may carry colour markup; off for text from outside the game
    // (level names, info-point texts, the console), which is drawn as its literal characters.
    bool RichText;

    // The box constructor's scratch position.
    static VorlaEngine::Vector2 rectVector;

    // Aligned to the title-safe area once, from the text given.
    static Message* New(Managed::String* text, SpriteFont* font, VorlaEngine::Color color, float disptime,
                        HorizontalPosition hpos, VerticalPosition vpos);
    static Message* New(Managed::String* text, SpriteFont* font, VorlaEngine::Color color, float disptime,
                        VorlaEngine::Vector2 position);
    // Wrapped into the box, leaving room for `numInputs` rows of buttons; the font may shrink down its
    // ladder. Without a font the message stays empty and invisible, with a report.
    static Message* New(Managed::String* text, SpriteFont* font, VorlaEngine::Color color, float disptime,
                        const VorlaEngine::Rect& box, int32_t numInputs);
    // An empty, invisible message without a font.
    static Message* New();

    // The zone keeps the size measured here when the text changes later.
    void MakeClickable(VorlaEngine::Color color);

    bool get_IsClickable() const { return isClickable; }

    // At the position truncated to whole pixels, of the size MakeClickable measured.
    VorlaEngine::Rect get_ClickZone();

    void AddOutline(float offset, VorlaEngine::Color color);
    void StoreDimensions();

    static Managed::String* FormatText(Managed::String* str) { return str; }

    // Blanks the button tokens of Text and records their icons, all at the message's own x, centred on
    // its first line 4 pixels higher.
    void AddButtons();

private:
    void SetCommon(Managed::String* text, SpriteFont* font, VorlaEngine::Color color, float disptime);
    void WrapIntoBox(const VorlaEngine::Rect& box, int32_t numInputs);
};
} // namespace Game
