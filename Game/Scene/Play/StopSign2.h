#pragma once

#include "Game/Scene/Play/LevelObject2.h"

namespace VorlaEngine
{
class Collider2D;
} // namespace VorlaEngine

namespace Game::Scene
{
// A stop sign beside a ledge: at Start it puts a trigger box on each side where no floor lies
// within reach below, and a critter walking outwards into one turns back.
class StopSign2 : public LevelObject2
{
public:
    // How far below a side the floor is looked for, and on which layers (the merged solid boxes').
    static constexpr float kFloorReach = 32.0f;
    static constexpr int32_t kFloorMask = 1 << 16;

    VorlaEngine::Collider2D* colliderLeft;
    VorlaEngine::Collider2D* colliderRight;

    void Start();
    void OnTriggerEnter2D(VorlaEngine::Collider2D* collider);
    void OnTriggerStay2D(VorlaEngine::Collider2D* collider);
};
} // namespace Game::Scene
