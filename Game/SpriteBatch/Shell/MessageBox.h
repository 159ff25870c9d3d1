#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Rect.h"

#include <cstdint>

namespace VorlaEngine
{
class Texture2D;
}

namespace Game
{
struct SpriteFont;

// The buttons a box offers.
enum class MessageBoxPrompt : int32_t
{
    None = 0,
    Okay = 1,
    OkayAndCancel = 2,
    Instructions = 6,
};

// A modal box of the HUD: its text and whether it is on screen. The HUD shows one at a time
// (MKHUD::set_CurrentMessageBox); the drawing and the buttons come with the HUD itself.
struct MessageBox : Managed::Object
{
    Managed::String* Text;
    bool Visible;
    MessageBoxPrompt Prompt;
    int32_t Width;
    int32_t Height;
    // The box's front panel in design pixels, placed by the HUD's drawing.
    VorlaEngine::Rect DrawRectFront;
    // Which of the box's images it shows.
    int32_t TexCurrentImage;
    SpriteFont* Font;
    // The pages of an instructions box.
    Managed::ArrayOf<VorlaEngine::Texture2D*>* TexInstructionsHeader;

    static MessageBox* New(Managed::String* text);
    // A hidden box of the size with the prompt's buttons.
    static MessageBox* New(Managed::String* text, SpriteFont* font, MessageBoxPrompt prompt, int32_t width,
                           int32_t height);

    void AddInstructionTextures(Managed::ArrayOf<VorlaEngine::Texture2D*>* textures)
    {
        TexInstructionsHeader = textures;
    }

    void Show() { Visible = true; }

    void Hide() { Visible = false; }
};
} // namespace Game
