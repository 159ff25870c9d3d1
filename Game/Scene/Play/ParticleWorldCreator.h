#pragma once

#include "Game/Scene/Play/DecalManager2.h"
#include "Platform/Managed/Corlib.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace VorlaEngine
{
class AudioClip;
class ParticleSystem;
class Sprite;
class Transform;
} // namespace VorlaEngine

namespace Game::Scene
{
class ParticleWorld;

// Spawns a burst of flying particles from a prefab's settings: each a sprite with a trigger box and
// a kinematic body, spread over an arc around the creator's up direction, parked disabled and
// invisible until Fire. The creator removes itself once all of its particles are gone.
class ParticleWorldCreator : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr int32_t kParticleLayer = 17;

    bool AutoUnparent;
    bool bUnparented;
    Managed::ArrayOf<VorlaEngine::Sprite*>* Sprites;
    int32_t NumberOfParticles;
    VorlaEngine::Color Color;
    VorlaEngine::Vector2 ScaleRange;
    float ColliderScale;
    VorlaEngine::Vector2 InitialSpreadRange;
    VorlaEngine::Vector2 SpinRange;
    float EmissionArc;
    VorlaEngine::Vector2 SpeedRange;
    bool RandomDirFromArc;
    float GravityScale;
    VorlaEngine::Vector2 BounceRange;
    bool CreateDecals;
    Game::Scene::DecalType DecalType;
    VorlaEngine::Vector2 DecalScaleRange;
    int32_t MaxBounces;
    int32_t MinBounces;
    float MinVelocityForBounce;
    float BounceBelow;
    Managed::ArrayOf<VorlaEngine::AudioClip*>* Sounds;
    float SoundVolume;
    VorlaEngine::Vector2 SoundPitchRange;
    VorlaEngine::ParticleSystem* EmitterTemplate;
    bool WorldSimulate;
    VorlaEngine::Transform* ParentTransform;
    VorlaEngine::Transform* transform;
    Managed::ArrayOf<ParticleWorld*>* Children;
    bool test;

    static void Construct(ParticleWorldCreator* self);
    void Start();

    void Init() { Start(); }

    void Fire();
    void Unparent();
    void UpdateBounceThreshold(float y);
    void Update();
    void LateUpdate();
};
} // namespace Game::Scene
