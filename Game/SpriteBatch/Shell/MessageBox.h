#pragma once

#include "Platform/Managed/ManagedTypes.h"

namespace Game
{
// A modal box of the HUD: its text and whether it is on screen. The HUD shows one at a time
// (MKHUD::set_CurrentMessageBox); the drawing and the buttons come with the HUD itself.
struct MessageBox : Managed::Object
{
    Managed::String* Text;
    bool Visible;

    static MessageBox* New(Managed::String* text);

    void Show() { Visible = true; }

    void Hide() { Visible = false; }
};
} // namespace Game
