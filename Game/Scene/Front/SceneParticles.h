#pragma once

#include "Game/Scene/Loading/PrefabDescriptions.h"

#include <cstdint>
#include <string_view>

namespace VorlaEngine
{
class GameObject;
} // namespace VorlaEngine

namespace Game::Scene
{
class PrefabArtSource;

// How one of the scene's particle systems looks, by the name of its object. World units are design
// pixels; every system simulates in world space, so what it left behind stays put when its owner moves.
struct ParticleLook
{
    const char* emitter;
    SceneSpriteSet picture;
    float lifetime;
    float speed;
    float size;
    uint32_t colour; // 0xRRGGBBAA
    // Particles a second while it plays, and a burst at the start of each play of `duration` seconds.
    float rate;
    int16_t burst;
    float duration;
    bool looping;
    // The fan of directions the particles leave in, its middle in degrees from the system's right
    // (90 is up); a fan of 360 goes all round.
    float spread;
    float heading;
    // The colour fades to nothing over each particle's life.
    bool fades;
    // A system fired by its fan emitter (ParticlesArc) emits nothing by itself; when above 0, the fan
    // sends this many particles all round.
    int16_t arcParticles;
};

// The look of the system of that name; null for a name the table does not hold.
const ParticleLook* FindParticleLook(std::string_view emitter);

// Gives every particle system under `object`, inactive ones too, its look: a material of its own
// with the painted picture, the particles' sorting layer, and the table's lifetime, speed, size,
// colour, emission and fan. A name the table does not hold gets a small fading glow.
void DressParticleSystems(VorlaEngine::GameObject* object, PrefabArtSource& art);
} // namespace Game::Scene
