#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class AudioClip;
class AudioSource;
struct Collision2D;
} // namespace VorlaEngine

namespace Game::Scene
{
class PhysObject2;

// A physics object's knock: a hit at ImpactThreshold or faster plays Clip on a private source,
// except while the player holds the object.
class ImpactNoise : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::AudioClip* Clip;
    float ImpactThreshold;
    float VolumeMod;
    VorlaEngine::AudioSource* Audio;
    PhysObject2* PhysObj;
    // Knocks played, for tests of knocks without clips.
    int32_t Knocks;

    static void Construct(ImpactNoise* self);
    void Start();
    void OnCollisionEnter2D(VorlaEngine::Collision2D* collision);
};
} // namespace Game::Scene
