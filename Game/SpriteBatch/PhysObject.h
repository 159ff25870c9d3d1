#pragma once

#include "Game/SpriteBatch/LevelObject.h"

// The moving bodies of a level and the kinds built on them: their stored members and parameterless
// forms. A body's public value members are stored; its lists and handlers are rebuilt in play.
namespace VorlaEngine
{
class AudioSource;
} // namespace VorlaEngine

namespace Game
{
struct AmmoCreator;

struct PhysObject : LevelObject
{
    float Gravity;
    float Bounce;
    VorlaEngine::Vector2 LastBounceNormal;
    VorlaEngine::Vector2 LastCollision;
    VorlaEngine::Vector2 Velocity;
    VorlaEngine::Vector2 CollisionDepth;
    Managed::Object* CollisionList;
    Managed::Object* CustomCollisionList;
    VorlaEngine::Vector2 centerA;
    VorlaEngine::Vector2 centerB;
    VorlaEngine::Rect GroundBoundingRect;
    bool IsBeingDragged;
    bool IsGhostObject;
    VorlaEngine::Vector2 depthCalc;
    VorlaEngine::Vector2 velocityStorage;
    float TimeLapsed;
    float fYPos;
    float LastUpdate;
    bool customPresent;
    bool isinCustReturn;
    VorlaEngine::Vector2 testReflect;
    Managed::Object* CollisionHandler;

    static void Construct(PhysObject* self);
};

struct Target : PhysObject
{
    // The sprite pivot used when the target is drawn.
    VorlaEngine::Vector2 DrawOrigin;

    static void Construct(Target* self);
};

struct Spring : PhysObject
{
    VorlaEngine::Rect RectSideCollisions;
    VorlaEngine::Rect DrawRect;
    float RecoverHeight;
    bool Setup;
    float ResetTimer;

    static void Construct(Spring* self);
};

struct Oildrum : PhysObject
{
    Managed::Object* ParticleEmitter;
    bool setup;

    static void Construct(Oildrum* self);
};

struct Ammo : PhysObject
{
    // The creator that made it, stored as a nested record.
    AmmoCreator* Parent;
    float Timer;
    float Lifespan;
    bool hasSubscribed;
    Managed::Object* eAmmoFlick;

    static void Construct(Ammo* self);
};

struct BubbleMaker : PhysObject
{
    static constexpr float kEmissionReset = 5.0f;

    float EmissionTimer;
    // Seconds between bubbles.
    float EmissionReset;

    static void Construct(BubbleMaker* self);
};

struct Critter : PhysObject
{
    // The critter's own voice source, made by the audio manager the first time it speaks; not stored.
    VorlaEngine::AudioSource* Vocalization;

    static void Construct(Critter* self);
    static Critter* New();
};

struct Powerup : PhysObject
{
    static void Construct(Powerup* self);
};

struct BossBot : PhysObject
{
    static void Construct(BossBot* self);
};
} // namespace Game
