#pragma once

// Game objects with a transform and a particle system for the particle tests; every one made goes
// with the holder.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Particles/ParticleSystem.h"

#include <vector>

class ParticleTestObjects
{
public:
    ParticleTestObjects() = default;
    ParticleTestObjects(const ParticleTestObjects&) = delete;
    ParticleTestObjects& operator=(const ParticleTestObjects&) = delete;
    ~ParticleTestObjects();

    // Added from code as a script's AddComponent does: the renderer is added and, on an active game
    // object, the system plays on awake.
    ParticleSystem& Make(bool active);
    void Destroy(ParticleSystem& system);

private:
    std::vector<Vorla::GameObject*> m_GameObjects;
};

class ParticleSystemRenderer;

// The renderer beside a system made by ParticleTestObjects.
ParticleSystemRenderer& RendererOf(ParticleSystem& system);

// A particle whose every attribute is set; lifetime and start lifetime as given.
ParticleRecord TestParticle(float lifetime, float startLifetime);
