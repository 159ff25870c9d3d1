#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Rect.h"

#include <cstdint>

namespace Game
{
struct SpriteFont;

// The buttons a box offers.
enum class MessageBoxPrompt : int32_t
{
    None = 0,
    Okay = 1,
    OkayAndCancel = 2,
};

// A modal box of the HUD: its text and whether it is on screen. The HUD shows one at a time
// (MKHUD::set_CurrentMessageBox); the drawing and the buttons come with the HUD itself.
struct MessageBox : Managed::Object
{
    Managed::String* Text;
    // The font the box's text is drawn in; null until the shell's fonts are loaded.
    SpriteFont* Font;
    bool Visible;
    MessageBoxPrompt Prompt;
    int32_t Width;
    int32_t Height;
    // The box's front panel in design pixels, placed by the HUD's drawing.
    VorlaEngine::Rect DrawRectFront;
    // Which of the box's images it shows.
    int32_t TexCurrentImage;

    static MessageBox* New(Managed::String* text);

    void Show() { Visible = true; }

    void Hide() { Visible = false; }
};
} // namespace Game
