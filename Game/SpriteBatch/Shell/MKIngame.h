#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Vector2.h"

namespace Game
{
struct Level;

// The in-game screen, as far as the drawing layer reads it.
struct MKIngame : Managed::Object
{
    // The current screen-shake offset in world pixels, added to the main camera while a level plays.
    static VorlaEngine::Vector2 ShakeOffset;
    // The level in play; null outside one.
    static Game::Level* LevelCurrent;

    static MKIngame* New();
};
} // namespace Game
