#pragma once

#include "Game/SpriteBatch/Records/LevelObject.h"
#include "ScriptAPI/Engine/Vector4.h"

namespace VorlaEngine
{
class Texture2D;
} // namespace VorlaEngine

// Glows whose brightness drifts, smoke that removes itself once spent, and the record of a global
// light.
namespace Game
{
struct Particle;
struct ParticleEmitter;

// Its brightness (the base Alpha) moves linearly to a new random level in [Min, Max) every Period
// seconds of engine time; with a Parent it is on exactly while the parent is.
struct LightGlow : LevelObject
{
    LevelObject* Parent;
    // Seconds of one drift.
    float Period;
    float Min;
    float Max;
    float timer;
    float current;
    float goal;

    static void Construct(LightGlow* self);
    static void Construct(LightGlow* self, VorlaEngine::Vector2 position, float scale, VorlaEngine::Color color,
                          float period, float min, float max);
    static LightGlow* New(VorlaEngine::Vector2 position, float scale, VorlaEngine::Color color, float period, float min,
                          float max);

    void Update(Level* level);
};

enum class GlowRotation : int32_t
{
    TowardsSource = 0,
    RotateAwayFromSource = 1,
};

// Owns a smoke emitter and leaves play once the emitter is spent; the drawing asks it for the angle
// and fade of the glow it puts on each particle.
struct SmokeEmitter : LevelObject
{
    ParticleEmitter* Emitter;
    VorlaEngine::Texture2D* TextureBase;
    VorlaEngine::Texture2D* TextureMatte;
    VorlaEngine::Texture2D* TextureOverlay;
    VorlaEngine::Texture2D* TextureGlow;
    // Not used; Enabled carries the foreground flag.
    bool Foreground;
    // Seconds a glow shows at full strength, then the seconds it takes to fade.
    float TimerGlowLife;
    float TimerGlowFadeout;
    Game::GlowRotation GlowRotation;
    float f;
    VorlaEngine::Vector2 test;

    static void Construct(SmokeEmitter* self);
    static void Construct(SmokeEmitter* self, ParticleEmitter* emitter, VorlaEngine::Texture2D* basetex,
                          VorlaEngine::Texture2D* matte, bool foreground);
    static SmokeEmitter* New(ParticleEmitter* emitter, VorlaEngine::Texture2D* basetex, VorlaEngine::Texture2D* matte,
                             bool foreground);

    void Update(Level* level);
    // Radians.
    float CalcGlowRotation(Particle* p);
    float CalcGlowFade(Particle* p);
};

// A global light's description; nothing in play creates one.
struct LightGlobal : Managed::Object
{
    VorlaEngine::Vector3 Direction;
    VorlaEngine::Vector4 Ambient;
    VorlaEngine::Vector4 Diffuse;
    VorlaEngine::Vector3 Tint;
    bool IncludeLevelSolidObjects;
    float weight;

    static void Construct(LightGlobal* self);
    // Only the direction is kept; the colours are not used.
    static void Construct(LightGlobal* self, VorlaEngine::Vector3 direction, VorlaEngine::Color ambient,
                          VorlaEngine::Color diffuse);
    // The colour is not used.
    static void Construct(LightGlobal* self, VorlaEngine::Color color, float w, bool includeLSOs);

    // Weight: clamped to [0, 1] when read, stored as given.
    float get_Weight() const;

    void set_Weight(float value) { weight = value; }
};
} // namespace Game
