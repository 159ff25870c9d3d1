#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Rect.h"

namespace Game
{
// A clickable button of the HUD and the menus, as far as the input manager reaches it: its
// visibility, its click flag and its click area; the HUD issue grows it.
struct CommandButton : Managed::Object
{
    bool visible;
    bool WasClicked;
    // Design pixels.
    VorlaEngine::Rect RectClickArea;

    bool get_Visible() const { return visible; }

    // Showing or hiding a button also forgets a click it had.
    void set_Visible(bool value)
    {
        visible = value;
        WasClicked = false;
    }

    void ResetWasClicked() { WasClicked = false; }
};

// The menus' and boxes' text button.
struct MenuButton : CommandButton
{
    static MenuButton* New();
};

// The boxes' close button.
struct ExitButton : CommandButton
{
    static ExitButton* New();
};
} // namespace Game
