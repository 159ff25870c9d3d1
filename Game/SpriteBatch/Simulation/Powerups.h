#pragma once

#include "Game/SpriteBatch/Records/LevelObject.h"

#include <cstdint>

// The power-up kinds and the drifting icon a spawner releases; the spawner itself is `Powerup`.
namespace Game
{
enum class PowerupType : int32_t
{
    None = 0,
    Bomb = 1,
    Fireball = 2,
    Shockwave = 3,
    Oilspray = 4,
    WaterBalloon = 5,
    Laser = 6,
    Gravity = 7,
};

// An icon granting one power-up, of a kind drawn from the rule set's odds; its spawner moves it.
struct PowerupChild : LevelObject
{
    bool HasEnteredScreen;
    Game::PowerupType PowerupType;
    VorlaEngine::Rect rectDrawFrame;

    static void Construct(PowerupChild* self);
    // An icon at the position, added to the level in play.
    static void Construct(PowerupChild* self, VorlaEngine::Vector2 startPos);
    static PowerupChild* New(VorlaEngine::Vector2 startPos);

    void Update(Level*) {}
};

// The icon-sheet cell of a kind; zero for None.
VorlaEngine::Rect PowerupSheetCell(PowerupType type);
} // namespace Game
