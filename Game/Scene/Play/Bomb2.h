#pragma once

#include "Game/Scene/Play/PhysObject2.h"

#include <cstdint>

namespace Game::Scene
{
// The boss's rolling time bomb, taken from the pool of the registry's Bomb prefab: StartUp lights
// its fuse, it rolls as it moves, and when the fuse has burnt down it explodes and goes back to the
// pool. Every burning fuse shares one tick, which pauses when the last bomb goes off.
class Bomb2 : public PhysObject2
{
public:
    // The sprite turns this many degrees per unit rolled.
    static constexpr float kRollDegreesPerUnit = 1.4666667f;
    static constexpr float kTickVolume = 0.35f;

    float FuseTime;
    float timer;
    VorlaEngine::GameObject* Bomb;
    VorlaEngine::Transform* transBomb;
    bool bMoveOutlines;

    // The bombs whose fuse burns, and their shared tick (made by the launcher).
    static int32_t Active;
    static VorlaEngine::AudioSource* sfx;

    static void Construct(Bomb2* self);

    void StartUp();
    void Update();
    // Ends the fuse without a blast (the bomb left the level): it leaves the count, the tick pauses
    // with the last one, and the bomb goes back to its pool, or is destroyed when it has none.
    void PutOut();
};
} // namespace Game::Scene
