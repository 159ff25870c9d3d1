#pragma once

#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Color.h"

#include <cstdint>

namespace VorlaEngine
{
class Animator;
class GameObject;
class PhysicsMaterial2D;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game::Scene
{
class Critter2;

// What happens to a dead critter's body: the rest of the death animation, then a follow-up
// animation and material, BodyLingerTime of lying still, a linear fade over FadeTime, and the
// critter's object destroyed. Two watchers serve the special deaths: a burning body's flames go out
// once it lies, an electrocuted body hangs still until it drops and smokes.
class CritterDeath : public VorlaEngine::MonoBehaviour
{
public:
    float CurrentAnimTime;
    Managed::String* strNextAnim;
    VorlaEngine::PhysicsMaterial2D* matNextPhys;
    float BodyLingerTime;
    float FadeTime;
    // 0 dying, 1 lying, 2 fading, 3 destroyed.
    int32_t stage;
    float timer;
    VorlaEngine::Animator* Animator;
    VorlaEngine::SpriteRenderer* SpriteRenderer;
    Critter2* Critter;
    VorlaEngine::Color colorFade;
    bool bDisabledEmitters;

    static void Construct(CritterDeath* self);
    void Start();
    void Update();
    // A negative time leaves the component idle.
    void Activate(float currentAnimTime, Managed::String* nextAnim, VorlaEngine::PhysicsMaterial2D* nextMaterial);
    void WatchFire(VorlaEngine::GameObject* fire);
    void WatchShocked();
    void DisableEmitters();

private:
    Managed::Coroutine watchFire(VorlaEngine::GameObject* fire);
    Managed::Coroutine watchShocked();
};
} // namespace Game::Scene
