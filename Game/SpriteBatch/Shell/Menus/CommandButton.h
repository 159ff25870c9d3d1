#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace VorlaEngine
{
class Texture2D;
}

namespace Game
{
struct SpriteFont;

// A mouse button of the front end. A click is a press and a release both on the button; a press
// that began outside it is ignored until the mouse button is let go. Sticky buttons toggle IsDown on
// each press instead. Inert while hidden, frozen, or while the HUD shows a message box (unless the
// button belongs to that box).
struct CommandButton : Managed::Object
{
    bool MessageBoxButton;
    bool IsSticky;
    // A sticky button that is down stays down until Unstick.
    bool UnstickManually;
    bool IsDown;
    bool IsFrozen;
    bool visible;
    float Scale;
    bool WasClicked;
    VorlaEngine::Rect rectClickArea;
    VorlaEngine::Rect rectDrawFrameUp;
    VorlaEngine::Rect rectDrawFrameDown;
    int32_t Width;
    int32_t Height;
    VorlaEngine::Vector2 Position;
    SpriteFont* Font;
    Managed::String* text;
    static Managed::String* strNull;
    // The caption's offset that centres it on the button.
    VorlaEngine::Vector2 vecstringPos;
    // The caption's shift when up and when down.
    VorlaEngine::Vector2 vecZero;
    VorlaEngine::Vector2 vec2;
    VorlaEngine::Color ColorText;
    VorlaEngine::Texture2D* Texture;
    VorlaEngine::Texture2D* TextureLight;
    // A press began outside the button.
    bool locked;
    // The System.Type of an icon or image button, which draw themselves as pictures; null otherwise.
    Managed::Object* Type;

    static void Construct(CommandButton* self);
    static CommandButton* New();

    bool get_Visible() const { return visible; }

    void set_Visible(bool value);

    Managed::String* get_Text() const { return text; }

    void set_Text(Managed::String* value);

    void ResetWasClicked() { WasClicked = false; }

    void Unstick();

    // Recomputed from Position, the size and Scale on every read.
    VorlaEngine::Rect get_RectClickArea();
    // Whether the stored click area holds the mouse.
    bool IsHighlighted() const;

    void Update();
    void Draw();
};
} // namespace Game
