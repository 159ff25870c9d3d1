#pragma once

#include "Game/Scene/Play/LevelObject2.h"

namespace Game::Scene
{
// A bomb placed in a level: it goes off when its button's signal comes, when its health runs out or
// when a blast reaches it.
class BombStationary2 : public LevelObject2
{
public:
    static void Construct(BombStationary2* self);

    void Start();
    void Update();
    // The activator signal's handler: only the button whose UniqueID is this bomb's Activator counts.
    void Explode(Managed::Object* sender, Managed::Object* args);
};
} // namespace Game::Scene
