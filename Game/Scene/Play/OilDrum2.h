#pragma once

#include "Game/Scene/Play/PhysObject2.h"

namespace VorlaEngine
{
class ParticleSystem;
}

namespace Game::Scene
{
class Critter2;
class TopCollide;

// The oil drum: a grabbable body that leaks oil while it falls, oils a critter landing on its lid
// (and explodes under a burning one), and explodes when a blast reaches it or its health runs out.
class OilDrum2 : public PhysObject2
{
public:
    // Faster than 20 units a second the falling drum leaks.
    static constexpr float kLeakSpeedSquared = 400.0f;
    static constexpr float kSlideSpeed = 64.0f;
    static constexpr float kOiledHealth = 0.001f;

    VorlaEngine::ParticleSystem* Emitter;
    VorlaEngine::ParticleSystem* SplashEmitter;
    TopCollide* TopCollider;

    static void Construct(OilDrum2* self);

    void Start();
    void Update();
    // The blast at the centre of the drum's collider; the drum goes.
    void Explode();
    // A critter on the lid bounces off it oiled; true when a burning one set the drum off.
    bool Land(Critter2* critter);
};
} // namespace Game::Scene
