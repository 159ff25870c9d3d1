#pragma once

#include "Game/SpriteBatch/Shell/CommandButton.h"

namespace Game
{
// The close button of boxes and screens, over the HUD's exit faces.
struct ExitButton : CommandButton
{
    static ExitButton* New();
};
} // namespace Game
