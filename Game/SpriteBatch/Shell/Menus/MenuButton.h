#pragma once

#include "Game/SpriteBatch/Shell/Menus/CommandButton.h"

namespace Game
{
// A 192 x 64 caption button over the HUD's button sheet; the down look is the sheet's lower half.
struct MenuButton : CommandButton
{
    static void Construct(MenuButton* self, SpriteFont* font, Managed::String* text, VorlaEngine::Color color);
    static MenuButton* New(SpriteFont* font, Managed::String* text, VorlaEngine::Color color);
};
} // namespace Game
