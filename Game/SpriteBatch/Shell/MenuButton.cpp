/*
 * Makes caption buttons by filling in the fields inherited from CommandButton; the registration
 * adds none of its own.
 */
#include "Game/SpriteBatch/Shell/MenuButton.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Shell/MKHUD.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
MenuButton* MenuButton::New(SpriteFont* font, Managed::String* text, VorlaEngine::Color color)
{
    auto* button = reinterpret_cast<MenuButton*>(Managed::NewObject(Managed::ClassOf<MenuButton>()));
    // Callers lay out by this size right after New, as the options screen does with its key
    // buttons.
    button->Width = 192;
    button->Height = 64;
    button->Scale = 1.0f;
    button->visible = true;
    button->Font = font;
    button->text = text;
    button->TextColor = color;
    // The faces are copied now, so the HUD's textures must be set before a button is made.
    button->TexUp = MKHUD::texButtonClick;
    button->TexHighlight = MKHUD::texButtonLight;
    return button;
}

namespace
{
Managed::Class* const s_MenuButton =
    Managed::ClassBuilder<MenuButton>(kGameImage, "Game", "MenuButton").Parent<CommandButton>().Register();
} // namespace
} // namespace Game
