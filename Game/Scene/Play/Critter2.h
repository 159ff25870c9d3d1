#pragma once

#include "Game/Scene/Play/PhysObject2.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace VorlaEngine
{
class Animator;
class AudioSource;
class GameObject;
class ParticleSystem;
class PhysicsMaterial2D;
class Texture2D;
class Transform;
struct Collision2D;
} // namespace VorlaEngine

namespace Managed
{
struct Delegate;
}

namespace Game
{
enum class DeathType : int32_t;
enum class VocalsType : int32_t;
} // namespace Game

namespace Game::Scene
{
class CritDeadChopped;
class CritDeadFire;
class CritterDeath;
class FaceDir;
class ParticlesArc;
class ParticleWorldCreator;

// The creature the player must save: it walks along the ground the way it faces, stands still for
// a while after being handled, keeps walking when stuck on an edge, cries out, and dies in one of
// the DeathType ways. Each death is counted in the level's rules and sent on the critter death
// signal; CritterDeath plays out the body.
class Critter2 : public PhysObject2
{
public:
    // Standing time after the player lets go.
    static constexpr float kHandledPause = 3.0f;
    // Grounded this long before the critter walks and faces its way.
    static constexpr float kSettleTime = 0.25f;
    // Height changes below this over the stuck window mean stuck.
    static constexpr float kStuckRange = 2.0f;
    static constexpr int32_t kZappedLayer = 17;

    float TimeFaded;
    float TimeBeginFading;
    bool Dead;
    Managed::List<int32_t>* yCoordList;
    bool wasBeingDragged;
    float blinkTimer;
    bool IsOiled;
    Managed::Object* OilEmitter;
    bool IsOnFire;
    Managed::Object* Fire;
    float OnFireTimer;
    bool NavigatingSpikes;
    int32_t Player_MP;
    Managed::Object* DecoyCritter;
    Managed::Object* DecoyParent;
    float CountdownToDeath;
    float DecoyCheckTimer;
    bool BreakDecoyChecks;
    VorlaEngine::AudioSource* Vocalization;
    Game::VocalsType VocalizationType;
    bool IsSkidding;
    float Speed;
    VorlaEngine::Animator* Animator;
    float PauseTimer;
    VorlaEngine::Vector3 vecWalk;
    VorlaEngine::GameObject* ChoppedTemplate;
    float SkipDeceleration;
    VorlaEngine::Vector2 CurVelocity;
    Game::Scene::CritterDeath* CritterDeath;
    VorlaEngine::AudioSource* AudioSourceDeath;
    VorlaEngine::PhysicsMaterial2D* FullBounceMaterial;
    VorlaEngine::PhysicsMaterial2D* NoBounceMaterial;
    VorlaEngine::ParticleSystem* DeathSmokeFX;
    VorlaEngine::ParticleSystem* DeathShockFlashes;
    VorlaEngine::ParticleSystem* DeathShockSmoke;
    VorlaEngine::ParticleSystem* DeathShockSparks;
    VorlaEngine::ParticleSystem* OilEmission;
    VorlaEngine::ParticleSystem* SpikeBlood;
    VorlaEngine::ParticleSystem* BuzzsawBlood;
    VorlaEngine::ParticleSystem* CapturedFX;
    ParticlesArc* CaughtFire;
    ParticleWorldCreator* EyeballCreator;
    ParticleWorldCreator* ExplodedBitsCreator;
    Managed::ArrayOf<CritDeadChopped*>* ChoppedScripts;
    VorlaEngine::Transform* ChoppedTransform;
    Game::Scene::CritDeadFire* CritDeadFire;
    Managed::List<float>* YvelocityList;
    float fYStuckMoveAgainTime;
    float VocalImpactThreshold;
    float VocalImpactDelay;
    float fLastImpactVoc;
    Game::Scene::FaceDir* FaceDir;
    float fGroundedTimer;
    Managed::String* strMsg;
    VorlaEngine::Vector2 boxsize;

    static Managed::ArrayOf<VorlaEngine::Texture2D*>* texCritterHalfL;
    static Managed::ArrayOf<VorlaEngine::Texture2D*>* texCritterHalfR;
    static Managed::ArrayOf<VorlaEngine::Texture2D*>* texCritterGib;
    static Managed::Object* CritterLastFlicked;
    // Deaths are announced on the signal; this event is kept for the scripts that add to it and is
    // never raised.
    static Managed::Delegate* DeathHandler;

    static void Construct(Critter2* self);
    static void add_DeathHandler(Managed::Delegate* handler);
    static void remove_DeathHandler(Managed::Delegate* handler);

    void Start();
    void FixedUpdate();
    void Update();
    void LateUpdate();
    void OnCollisionEnter2D(VorlaEngine::Collision2D* collision);

    void SelectionStart();
    void SelectionEnd();
    void Flick();

    void TurnAround();
    void Kill(Game::DeathType type);
    void DisableMisc();
    bool get_PlayingWalkingAnim();
    void TallyDeath();

private:
    bool IsDragged() const;
    void PlayState(const char* state);
    void KillFromSpikes();
    void KillFromBuzzsaw();
    void KillFromExplosion();
    void KillFromFire();
    void KillFromZapped();
    void KillFromFalling();
    Managed::Coroutine launchExplodedBits();
    Managed::Coroutine TurnOffZapParticles();
};
} // namespace Game::Scene
