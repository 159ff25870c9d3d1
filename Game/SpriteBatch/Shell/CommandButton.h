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

    // Showing or hiding a button forgets a click it had.
    void set_Visible(bool value)
    {
        visible = value;
        WasClicked = false;
    }

    void set_Text(Managed::String* value) { text = value; }

    void ResetWasClicked() { WasClicked = false; }

    void Unstick()
    {
        WasClicked = false;
        IsDown = false;
    }
};

// A button drawn with up, down and highlight pictures.
struct ImageButton : CommandButton
{
    VorlaEngine::Texture2D* texUp;
    VorlaEngine::Texture2D* texDown;
    VorlaEngine::Texture2D* texHighlight;

    static ImageButton* New(VorlaEngine::Texture2D* up, VorlaEngine::Texture2D* down, VorlaEngine::Texture2D* highlight,
                            float scale);
};

// An image button with an icon over its face.
struct IconButton : ImageButton
{
    VorlaEngine::Texture2D* texIcon;

    static IconButton* New(VorlaEngine::Texture2D* up, VorlaEngine::Texture2D* down, VorlaEngine::Texture2D* highlight,
                           VorlaEngine::Texture2D* icon, float scale);
};
} // namespace Game
