#pragma once

#include "Game/Scene/Play/LevelObject2.h"
#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Color.h"

#include <cstdint>

namespace VorlaEngine
{
class Animator;
class AudioSource;
class Collider2D;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game::Scene
{
class FSFX_HeatDistortion;

// A fire: placed in a level (Permanent) it burns until the level ends; lit on an oil puddle it grows,
// burns and dies down, then takes the puddle away. Fires light the puddles they touch and drain the
// health of critters standing in them. All fires share one loop whose loudness follows their number
// and switch the camera's heat ripple on while any burns.
class Fire2 : public LevelObject2
{
public:
    static constexpr int32_t kCritterLayer = 12;
    static constexpr int32_t kOilPuddleLayer = 18;
    static constexpr float kMaxActive = 9999.0f;
    // Full loudness from this many fires on.
    static constexpr float kLoudFires = 8.0f;
    // A fire an explosion lit reaches full size this long after it was lit.
    static constexpr float kInstantGrowth = 0.67f;

    float Lifespan;
    float BurnHPPerSecond;
    float GrowthTime;
    float timer;
    VorlaEngine::Collider2D* OilPuddleCollider;
    VorlaEngine::SpriteRenderer* OilPuddleRenderer;
    VorlaEngine::Animator* Animator;
    bool Register;
    int32_t phase;
    VorlaEngine::Color cModA;
    LevelObject2* testObj;
    VorlaEngine::Color cBlack;

    // The fires started on puddles (and placed ones); the loader empties it at every load.
    static Managed::List<Fire2*>* Fires;
    static float Active;
    static VorlaEngine::AudioSource* sfx;
    static FSFX_HeatDistortion* FXCam;

    static void Construct(Fire2* self);

    // Nothing without a level, for a puddle that already burns, or while the fire pool is empty.
    static void CreateFireFromOilPuddle(VorlaEngine::Collider2D* collider, bool instant);
    // Puts the fire out and gives it back to the pool.
    void Kill();

    void Awake();
    void Start();
    void Update();
    void OnTriggerStay2D(VorlaEngine::Collider2D* collider);
    void OnTriggerEnter2D(VorlaEngine::Collider2D* collider);
    // A registered fire destroyed without being put out (the flames a burned critter carries go with
    // its body) leaves the count, so the loop and the heat effect do not outlive it.
    void OnDestroy();

    // Forgets the class-wide count, loop and heat effect of the level before.
    static void ResetLevelState();

private:
    static void AdjustVolume(float increment);
};
} // namespace Game::Scene
