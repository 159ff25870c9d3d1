#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace VorlaEngine
{
class Texture2D;
}

namespace Game
{
struct SpriteFont;

// A clickable button of the menus and boxes, as far as the HUD makes and flags its box buttons; its
// frame and drawing come with the menu widgets.
struct CommandButton : Managed::Object
{
    VorlaEngine::Vector2 Position;
    int32_t Width;
    int32_t Height;
    float Scale;
    bool visible;
    Managed::String* text;
    SpriteFont* Font;
    VorlaEngine::Color TextColor;
    VorlaEngine::Texture2D* TexUp;
    VorlaEngine::Texture2D* TexHighlight;
    bool WasClicked;
    bool IsDown;
    bool IsSticky;
    bool UnstickManually;
    // Takes the pointer while a message box is shown.
    bool MessageBoxButton;

    bool get_Visible() const { return visible; }

    void set_Visible(bool value) { visible = value; }

    void set_Text(Managed::String* value) { text = value; }

    void ResetWasClicked() { WasClicked = false; }

    void Unstick()
    {
        WasClicked = false;
        IsDown = false;
    }
};
} // namespace Game
