#pragma once

#include "Game/Scene/Play/PhysObject2.h"

namespace VorlaEngine
{
class ParticleSystem;
}

namespace Game::Scene
{
class TopCollide;

// The oil drum: a grabbable body that explodes when a blast reaches it or its health runs out.
class OilDrum2 : public PhysObject2
{
public:
    VorlaEngine::ParticleSystem* Emitter;
    VorlaEngine::ParticleSystem* SplashEmitter;
    TopCollide* TopCollider;

    static void Construct(OilDrum2* self);

    void Start();
    void Update();
    // The blast at the centre of the drum's collider; the drum goes.
    void Explode();
};
} // namespace Game::Scene
