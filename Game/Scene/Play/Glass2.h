#pragma once

#include "Game/Scene/Play/LevelObject2.h"

namespace VorlaEngine
{
class Transform;
}

namespace Game::Scene
{
class ParticleWorldCreator;

// A glass pane: a tap makes it wobble and clink for a moment; an explosion shatters it into shards.
class Glass2 : public LevelObject2
{
public:
    // The largest wobble angle, in degrees.
    float JitterDegrees;
    // The wobble's weight per axis.
    VorlaEngine::Vector3 JitterMultiplier;
    // Seconds a wobble lasts.
    float JitterTime;
    // Wobble time left.
    float timer;
    VorlaEngine::Transform* transform;
    // The shards.
    ParticleWorldCreator* ParticleCreator;

    static void Construct(Glass2* self);

    void Start();
    // A shake that dies out linearly; the pane ends at the identity rotation.
    void Update();
    // The tap: the wobble starts again and the pane clinks at a random pitch.
    void Jitter();
};
} // namespace Game::Scene
