#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace VorlaEngine
{
class AudioClip;
class Texture2D;
} // namespace VorlaEngine

// A spawner of the game's own particles with a full set of per-particle settings: it follows an
// object or a particle, emits bursts on a timer, moves, scales, fades and turns its particles, lets
// them bounce off the level's solid blocks and turns bounces into decals, fire or splashes.
// Directions and cones are degrees (0 to the right, 90 downwards); particle rotations are radians.
namespace Game
{
struct Level;
struct LevelObject;
struct Particle;
struct PhysObject;
struct Quad;

enum class ParticleSpawnType : int32_t
{
    Point = 0,
    Rect = 1,
};

enum class ScaleStyle : int32_t
{
    Linear = 0,
    SoftToHard = 1,
    HardToSoft = 2,
};

enum class FadeStyle : int32_t
{
    Linear = 0,
    HardToSoft = 1,
    SoftToHard = 2,
};

// What a bounce or contact leaves behind.
enum class ParticleImpactType : int32_t
{
    Blood = 0,
    Water = 1,
    Oil = 2,
    Fire = 3,
    Fireball = 4,
    None = 5,
};

struct ParticleEmitter : Managed::Object
{
    // The particle-manager only updates emitters with a non-empty name.
    Managed::String* aName;
    int32_t TotalParticles;
    // Live particles in emission order.
    Managed::List<Particle*>* ParticleList;
    VorlaEngine::Vector2 depthCalc;
    // Remember that a parent was once set, so that losing it stops the emitter.
    LevelObject* oldParent;
    Particle* oldParentParticle;
    VorlaEngine::Vector2 ePosition;
    VorlaEngine::Vector2 edirection;
    // Seconds of updates run on the emitter's first managed frame.
    float ePrepTime;
    int32_t eEmissionConeDegrees;
    bool eEqualConeEmissionStep;
    float coneEmissionStep;
    int32_t coneEmissionOffset;
    float eRotation;
    float eRotationOffset;
    bool eInheritRotationFromParent;
    PhysObject* Parent;
    Particle* ParentParticle;
    VorlaEngine::Vector2 eParentOffset;
    VorlaEngine::Vector2 eVelocity;
    float eGravity;
    bool eEmitting;
    bool eNoLimit;
    float eDirectionRotationSpeedSeconds;
    ParticleSpawnType pSpawnType;
    int32_t pSpawnRectX;
    int32_t pSpawnRectY;
    bool pInheritRotationFromDirection;
    float pRotationOffset;
    float pDrawSorting;
    float pVelocity;
    float pGravity;
    // Zero means the texture's centre.
    VorlaEngine::Vector2 pOrigin;
    float pRotationSpeedSeconds;
    bool pRandomizeInitRotation;
    ScaleStyle pScaleInitStyle;
    ScaleStyle pScaleLastStyle;
    float pScaleInitial;
    float pScale;
    float pScaleLast;
    float pScaleInitTime;
    float pScaleLastTime;
    // Hundredths.
    int32_t pScaleVariance;
    // A zero size means the rectangle follows the texture.
    VorlaEngine::Rect pCustomBoundingRect;
    float pBoundingRectScale;
    float pBounceAmount;
    bool pLimitBounces;
    int32_t pMaxBouncesX;
    int32_t pMaxBouncesY;
    bool pIsSolid;
    // Percent.
    int32_t pSolidChance;
    int32_t pCollisionChance;
    bool pKillOnContact;
    VorlaEngine::Color pColor;
    float pTransparency;
    // Hundredths.
    int32_t pTransparencyVariance;
    float pLifespanSeconds;
    FadeStyle pFadeInStyle;
    FadeStyle pFadeOutStyle;
    float pFadeInTimeSeconds;
    float pFadeOutTimeSeconds;
    ParticleImpactType pImpactType;
    bool pIgnoreOutOfBounds;
    // Its rectOutOfBounds bounds the particles.
    Game::Level* Level;
    VorlaEngine::Texture2D* Texture;
    VorlaEngine::AudioClip* pBounceSound;
    float BounceSoundPitchOffset;
    float emissionTimer;
    float EmissionsPerSecond;
    int32_t ParticlesPerEmission;
    int32_t MaxEmissions;
    float EmitterLifespanSeconds;
    float emitterLifespan;
    int32_t totalEmissions;
    bool ScheduleRemoval;
    Particle* particle;
    Particle* newParticle;
    // Scratch of the update, collision and bounce steps.
    int32_t temp;
    int32_t i;
    float f;
    float halfWidthA;
    float halfHeightA;
    float halfWidthB;
    float halfHeightB;
    float distanceX;
    float distanceY;
    float minDistanceX;
    float minDistanceY;
    float x;
    float c;
    float t;
    LevelObject* tempObj;
    Quad* testQuad;
    bool DoneDigging;
    // A particle handed out without a texture is reported once per emitter, not every frame.
    bool missingTextureReported;

    static void Construct(ParticleEmitter* self);
    // The level is not kept.
    static void Construct(ParticleEmitter* self, Game::Level* level);
    static ParticleEmitter* New();

    // Restores the retiring values and clears the particle list without returning its particles.
    void Reset();
    // One frame of the emitter.
    void Update();
    // One burst now, whatever the timer, budget and parent say.
    void CreateSingleParticle();
    void HandleCollision(Particle* particle);
    // The vector by which the particle must move to leave the object, overlapping or not.
    void CalculateDepth(Particle* particle, LevelObject* tempObj, VorlaEngine::Vector2& vec);
    void HandleBounce(Particle* particle, float bounce, LevelObject* tempObj);

    // (cos, sin) of eRotation, components below 0.001 in magnitude set to 0.
    VorlaEngine::Vector2 get_eDirection();

    float get_EmitterLifespan() const { return emitterLifespan; }

    int32_t get_TotalEmissions() const { return totalEmissions; }

private:
    void Burst(bool followParent);
    void StepParticle(Particle* p, float step);
    void RemoveFinishedParticles();
};

struct MathHelper
{
    static float ToRadians(float degrees) { return degrees * 0.017453292f; }

    static float ToDegrees(float radians) { return radians * 57.29578f; }
};
} // namespace Game
