#pragma once

#include "Game/Scene/Play/LevelObject2.h"

namespace Game::Scene
{
class TopCollide;

// A row of spikes: a critter that falls onto them from above is impaled.
class Spikes2 : public LevelObject2
{
public:
    TopCollide* TopCollider;

    void Start();
    // Takes the object its trigger recorded; a critter moving down dies, anything else is dropped.
    void Update();
};
} // namespace Game::Scene
