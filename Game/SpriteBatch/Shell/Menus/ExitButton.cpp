/*
 * Sets up a command button as a 32 x 32 close button with its own textures and frames.
 */
#include "Game/SpriteBatch/Shell/Menus/ExitButton.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
void ExitButton::Construct(ExitButton* self)
{
    // The base set-up comes first so that the values below have the last word.
    CommandButton::Construct(self);
    self->Width = 32;
    self->Height = 32;
    // The texture pointers are taken once, so MKHUD must have them loaded before a button is made.
    self->Texture = MKHUD::texExitClick;
    self->TextureLight = MKHUD::texExitLight;
    self->rectDrawFrameUp = VorlaEngine::Rect(0.0f, 0.0f, 32.0f, 32.0f);
    self->rectDrawFrameDown = VorlaEngine::Rect(32.0f, 0.0f, 32.0f, 32.0f);
}

ExitButton* ExitButton::New()
{
    auto* button = reinterpret_cast<ExitButton*>(Managed::NewObject(Managed::ClassOf<ExitButton>()));
    Construct(button);
    return button;
}

namespace
{
// Naming the parent ties this class to CommandButton's registration.
Managed::Class* const s_ExitButton = Managed::ClassBuilder<ExitButton>(kGameImage, "Game", "ExitButton")
                                         .Parent<CommandButton>()
                                         .Constructor<&ExitButton::Construct>()
                                         .Register();
} // namespace
} // namespace Game
