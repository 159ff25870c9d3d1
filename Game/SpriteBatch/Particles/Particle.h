#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace VorlaEngine
{
class Texture2D;
} // namespace VorlaEngine

// One moving sprite of the game's own particle system. Particles are pooled by the particle manager
// and handed to emitters; the values here are reset each time one is handed out.
namespace Game
{
struct Fire;
struct LevelObject;
struct ParticleEmitter;

struct Particle : Managed::Object
{
    // In the pool.
    bool AvailableForUse;
    Managed::String* Name;
    VorlaEngine::Texture2D* Texture;
    // The emitter that follows this particle (a blood gusher); kept when the particle is reused.
    ParticleEmitter* ChildEmitter;
    // The centre, design units.
    VorlaEngine::Vector2 Position;
    // Units per second.
    VorlaEngine::Vector2 Velocity;
    // Kept up to date only for particles that face their motion.
    VorlaEngine::Vector2 VelocityNormalized;
    // Rewritten from the emitter's tint every frame.
    VorlaEngine::Color Color;
    VorlaEngine::Vector3 color3;
    float Alpha;
    float Transparency;
    float Scale;
    // Radians.
    float Rotation;
    // Tie-break added to the emitter's draw depth.
    float UniqueSort;
    VorlaEngine::Vector2 Origin;
    float LifeInSeconds;
    // A fire carried by the particle (fireballs).
    Game::Fire* FireAttachment;
    bool IsSolid;
    VorlaEngine::Rect BoundingRect;
    float BoundingRectScale;
    // Objects the particle passes through for the rest of its life.
    Managed::List<LevelObject*>* ColliderList;
    ParticleEmitter* ParentEmitter;
    // The particle dies at the end of its emitter's update.
    bool ScheduleRemoval;
    VorlaEngine::Vector2 centerA;
    VorlaEngine::Vector2 centerB;
    VorlaEngine::Vector2 collisionDepth;
    // The last separation vector.
    VorlaEngine::Vector2 CollisionDepth;
    // The axis of the last bounce, each component -1, 0 or 1.
    VorlaEngine::Vector2 LastBounceNormal;
    int32_t NumBouncesX;
    int32_t NumBouncesY;

    // The emitter is not kept.
    static void Construct(Particle* self, ParticleEmitter* pE);
    static Particle* New(ParticleEmitter* pE);

    // The tint's red, green and blue, each divided by 255.
    VorlaEngine::Vector3 get_Color3();
};
} // namespace Game
