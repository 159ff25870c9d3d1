#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class Collider2D;
class GameObject;
class ParticleSystem;
} // namespace VorlaEngine

namespace Game::Scene
{
// The level's edges: three trigger strips below and beside the play area that remove whatever
// leaves it, a critter among it dying by falling; the zone above the level is its child. An object
// that trails particles goes only once its last particle has died.
class CleanupBottom : public VorlaEngine::MonoBehaviour
{
public:
    // The side strips reach well above the play area.
    static constexpr float kSideHeight = 1600.0f;

    float Depth;
    float BottomOffset;
    float SideOffset;
    Managed::String* strDD;

    static void Construct(CleanupBottom* self);

    void Start();

    void Update() {}

    void OnTriggerEnter2D(VorlaEngine::Collider2D* collider);

    // The critter of `go` (on it, its parents, then its children) dies by falling; `go` is destroyed.
    static void Kill(VorlaEngine::GameObject* go);

    Managed::Coroutine ParticleEmbargo(Managed::ArrayOf<VorlaEngine::ParticleSystem*>* emitters,
                                       VorlaEngine::GameObject* go);
};
} // namespace Game::Scene
