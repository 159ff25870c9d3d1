#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Rect.h"

#include <cstdint>

namespace VorlaEngine
{
class Texture2D;
}

namespace Game
{
struct Message;
struct SpriteFont;

// The buttons a box offers.
enum class MessageBoxPrompt : int32_t
{
    Okay = 0,
    YesAndNo = 1,
    OkayAndCancel = 2,
    OkayAndDelete = 3,
    Paused = 4,
    Instructions = 6,
    OkayAndQuit = 7,
};

// The HUD's modal box: a panel centred in the title-safe area with a wrapped body (one text, or a
// column of texts) and the captions of its prompt, all HUD messages registered on construction.
// The HUD shows one box at a time (MKHUD::set_CurrentMessageBox).
struct MessageBox : Managed::Object
{
    Managed::ArrayOf<VorlaEngine::Texture2D*>* TexInstructionsHeader;
    int32_t TexCurrentImage;
    bool MessageReceived;
    bool MultipleMessages;
    Game::Message* Message;
    Managed::ArrayOf<Game::Message*>* Messages;
    Managed::ArrayOf<Game::Message*>* Input;
    VorlaEngine::Rect DrawRectFront;
    VorlaEngine::Rect drawRectBack;
    VorlaEngine::Rect displayRect;
    MessageBoxPrompt Prompt;
    bool visible;

    // One wrapped body. Without a font the box has no body, with a report.
    static MessageBox* New(Managed::String* text, SpriteFont* font, MessageBoxPrompt prompt, int32_t width,
                           int32_t height);
    // A column of bodies, top to bottom. A null list is refused with a report: the box has no body.
    static MessageBox* New(Managed::ArrayOf<Managed::String*>* msgs, SpriteFont* font, MessageBoxPrompt prompt,
                           int32_t width, int32_t height);

    bool get_Visible() const { return visible; }

    // Shows or hides the captions and the body together.
    void set_Visible(bool value);

    // The panel moved 32 pixels right and down.
    VorlaEngine::Rect get_DrawRectBack();

    VorlaEngine::Rect get_DisplayRect() const { return displayRect; }

    void AddInstructionTextures(Managed::ArrayOf<VorlaEngine::Texture2D*>* textures);

private:
    void Place(MessageBoxPrompt prompt, int32_t width, int32_t height, bool multiple);
    void MakeCaptions(bool multiple);
};
} // namespace Game
