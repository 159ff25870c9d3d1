#pragma once

#include "Game/SpriteBatch/Shell/Menus/CommandButton.h"

namespace Game
{
// The 32 x 32 close button of boxes and screens; the down look is to the right of the up look.
struct ExitButton : CommandButton
{
    static void Construct(ExitButton* self);
    static ExitButton* New();
};
} // namespace Game
