#pragma once

#include "Game/SpriteBatch/Simulation/PhysObject.h"

// The boss robots' attachments that are classes of their own: the drill and the flame nozzle. Each
// joins the level in play when made, follows its boss and leaves once its boss is scheduled for
// removal. (The shield is declared with the bodies; the saw and the zapper are ordinary traps.)
namespace Game
{
// Hangs 64 pixels below its boss, shaking by a pixel, and cuts what it touches while the boss lives.
struct BossBotDrill : LevelObject
{
    // The fuse a bomb under the drill gets: past its end, so it goes off on its next update.
    static constexpr float kBombFuse = 4.76f;

    BossBot* Parent;
    // This frame's jitter, -1 or 0 on each axis.
    float f1;
    float f2;

    static void Construct(BossBotDrill* self);
    static void Construct(BossBotDrill* self, BossBot* parent);
    static BossBotDrill* New(BossBot* parent);

    void Update(Level* level);
};

// The flamethrower boss's nozzle; the boss places, turns and flips it.
struct BossBotFlamethrower : LevelObject
{
    LevelObject* Parent;

    static void Construct(BossBotFlamethrower* self);
    static void Construct(BossBotFlamethrower* self, LevelObject* parent);
    static BossBotFlamethrower* New(LevelObject* parent);

    void Update(Level* level);
};
} // namespace Game
