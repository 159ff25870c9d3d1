#pragma once

#include "Game/Scene/Play/DecalManager2.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class GameObject;
class ParticleSystem;
} // namespace VorlaEngine

namespace Game::Scene
{
// Turns a particle's collision with a collider into a decal of Type: one per collision message,
// at the first event that names a collider.
class ReceiveDecals : public VorlaEngine::MonoBehaviour
{
public:
    DecalType Type;
    VorlaEngine::ParticleSystem* Emitter;

    void Awake();
    void OnParticleCollision(VorlaEngine::GameObject* other);
};
} // namespace Game::Scene
