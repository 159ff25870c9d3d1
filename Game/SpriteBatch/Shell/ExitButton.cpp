/*
 * Makes the 64 by 64 close button and registers its managed class, as a child of CommandButton,
 * during static initialisation.
 */
#include "Game/SpriteBatch/Shell/ExitButton.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Shell/MKHUD.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
ExitButton* ExitButton::New()
{
    auto* button = reinterpret_cast<ExitButton*>(Managed::NewObject(Managed::ClassOf<ExitButton>()));
    button->Width = 64;
    button->Height = 64;
    button->Scale = 1.0f;
    button->visible = true;
    // The faces are read from the HUD's statics when the button is made, so they are whatever
    // those hold at that moment.
    button->TexUp = MKHUD::texExitClick;
    button->TexHighlight = MKHUD::texExitLight;
    return button;
}

namespace
{
Managed::Class* const s_ExitButton =
    Managed::ClassBuilder<ExitButton>(kGameImage, "Game", "ExitButton").Parent<CommandButton>().Register();
} // namespace
} // namespace Game
