/*
 * Sets up a fixed-size caption button on top of CommandButton, which supplies the rest of its
 * behaviour; New allocates the managed object and hands it to Construct.
 */
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
void MenuButton::Construct(MenuButton* self, SpriteFont* font, Managed::String* text, VorlaEngine::Color color)
{
    // The base set-up runs first, so the values below are the ones that remain.
    CommandButton::Construct(self);
    self->Font = font;
    self->ColorText = color;
    self->Width = 192;
    self->Height = 64;
    // The textures are copied from MKHUD here, so they must be loaded before a button is made.
    self->Texture = MKHUD::texButtonClick;
    self->TextureLight = MKHUD::texButtonLight;
    self->rectDrawFrameUp = VorlaEngine::Rect(0.0f, 0.0f, 192.0f, 64.0f);
    self->rectDrawFrameDown = VorlaEngine::Rect(0.0f, 64.0f, 192.0f, 64.0f);
    // After the size, so the caption is centred in it.
    self->set_Text(text);
}

MenuButton* MenuButton::New(SpriteFont* font, Managed::String* text, VorlaEngine::Color color)
{
    auto* button = reinterpret_cast<MenuButton*>(Managed::NewObject(Managed::ClassOf<MenuButton>()));
    Construct(button, font, text, color);
    return button;
}

namespace
{
// Names CommandButton as parent so that the managed class mirrors the C++ inheritance.
Managed::Class* const s_MenuButton = Managed::ClassBuilder<MenuButton>(kGameImage, "Game", "MenuButton")
                                         .Parent<CommandButton>()
                                         .Constructor<&MenuButton::Construct>()
                                         .Register();
} // namespace
} // namespace Game
