#pragma once

#include "Game/SpriteBatch/Shell/CommandButton.h"

namespace Game
{
// A 192 x 64 caption button over the HUD's button faces.
struct MenuButton : CommandButton
{
    static MenuButton* New(SpriteFont* font, Managed::String* text, VorlaEngine::Color color);
};
} // namespace Game
