#pragma once

#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

// The settings of every emitter the particle manager's effect presets make, one row per emitter, and
// the one routine that applies a row. The presets' own code places and attaches the emitters, picks
// the textures that depend on their arguments and does their side effects.
namespace Game
{
// One emitter of a preset. The defaults are the emitter's own, so a row names only what it sets.
struct EmitterSettings
{
    const char* name;
    float rotation = 0.0f;
    int32_t cone = 0;
    bool even = false;
    int32_t coneOffset = 1;
    int32_t perEmission = 4;
    float perSecond = 1.0f;
    int32_t maxEmissions = 4;
    float lifespan = 5.0f;
    bool noLimit = false;
    bool off = false;
    float velocity = 0.0f;
    float gravity = 0.0f;
    float life = 2.0f;
    float fadeOut = 0.0f;
    // Null where the preset picks the texture from its arguments.
    VorlaEngine::Texture2D* const* texture = nullptr;
    float scale = 1.0f;
    int32_t scaleVariance = 0;
    bool randomStart = false;
    float spin = 0.0f;
    bool facesMotion = false;
    float rotationOffset = 0.0f;
    float rectScale = 1.0f;
    bool solid = false;
    int32_t solidChance = 25;
    int32_t collisionChance = 100;
    float bounce = 0.0f;
    bool limitBounces = false;
    int32_t maxBouncesX = 0;
    int32_t maxBouncesY = 0;
    bool dies = false;
    ParticleImpactType impact = ParticleImpactType::Blood;
    int32_t spawnX = 0;
    int32_t spawnY = 0;
    VorlaEngine::Rect customRect = VorlaEngine::Rect();
    float transparency = 1.0f;
    int32_t transparencyVariance = 0;
    VorlaEngine::Vector2 origin = VorlaEngine::Vector2(0, 0);
    float depth = MKIngame::sortParticleFX;
    VorlaEngine::Color color = MKHUD::cWhite;
    float fadeIn = 0.0f;
    FadeStyle fadeInStyle = FadeStyle::Linear;
    FadeStyle fadeOutStyle = FadeStyle::Linear;
    float scaleInitial = 1.0f;
    float scaleInitTime = 0.0f;
    ScaleStyle scaleInitStyle = ScaleStyle::Linear;
    float scaleLast = 1.0f;
    float scaleLastTime = 0.0f;
    ScaleStyle scaleLastStyle = ScaleStyle::Linear;
    float prepTime = 0.0f;

    // Names the emitter and sets every field the row covers; its position and owner stay as they were.
    void ApplyTo(ParticleEmitter* emitter) const;
};

namespace PresetRows
{
extern const EmitterSettings kBloodGusher;
extern const EmitterSettings kTargetFlick;
extern const EmitterSettings kOilLeak;
extern const EmitterSettings kPowerupOilSpray;
extern const EmitterSettings kOilAnimal;
extern const EmitterSettings kOilSpray;
extern const EmitterSettings kSmokePuff;
extern const EmitterSettings kDeathSpikes;
extern const EmitterSettings kCritterShock[3];
extern const EmitterSettings kExplosion[3];
extern const EmitterSettings kExplosionSmallSmokeNonLethal;
extern const EmitterSettings kLaserImpact[2];
extern const EmitterSettings kBrokenWall;
extern const EmitterSettings kSparks;
extern const EmitterSettings kWindZone;
extern const EmitterSettings kDeathBloodSpray;
extern const EmitterSettings kBloodImpact;
extern const EmitterSettings kDeathBloodRadial;
extern const EmitterSettings kBrokenBullseye;
extern const EmitterSettings kWaterSpray;
extern const EmitterSettings kBubblePop;
extern const EmitterSettings kPowerupAcquired;
extern const EmitterSettings kCritterGravityGlow;
extern const EmitterSettings kPerformanceTest;
extern const EmitterSettings kDeathShredding[2];
extern const EmitterSettings kDeathExploded;
extern const EmitterSettings kDeathExplodeyBits[2];
extern const EmitterSettings kDeathEyeballPop;
extern const EmitterSettings kDeathChopped[2];
extern const EmitterSettings kTestFadeIn;
extern const EmitterSettings kFuse;
extern const EmitterSettings kSnowZone;
extern const EmitterSettings kLeafZone1;
extern const EmitterSettings kLeafZone2;
extern const EmitterSettings kFireflies;
extern const EmitterSettings kRainZone;
extern const EmitterSettings kRainSplash;
extern const EmitterSettings kFireRadial;
extern const EmitterSettings kColoredBlockPop;
extern const EmitterSettings kBossFlamethrower;
extern const EmitterSettings kBossSmoking;
extern const EmitterSettings kBossDebrisScrews;
extern const EmitterSettings kBossDebrisNuts;
extern const EmitterSettings kBossBrokenBuzzsaw;
} // namespace PresetRows
} // namespace Game
