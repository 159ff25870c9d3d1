#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector2.h"

namespace VorlaEngine
{
class Rigidbody2D;
struct Collision2D;
} // namespace VorlaEngine

namespace Game::Scene
{
// Makes a critter that burns to death hop: every landing on flat ground throws it up again while it
// keeps drifting sideways. The critter switches it on when it dies burning.
class CritDeadFire : public VorlaEngine::MonoBehaviour
{
public:
    // The slowest sideways drift of a hopping body.
    static constexpr float kMinDrift = 64.0f;

    float BounceUpVelocity;
    VorlaEngine::Rigidbody2D* Rigidbody;

    static void Construct(CritDeadFire* self);

    void Awake();
    void OnCollisionEnter2D(VorlaEngine::Collision2D* collision);
    // The normal of the first contact, (0, 0) without contacts.
    static VorlaEngine::Vector2 FindCollisionNormal(VorlaEngine::Collision2D* collision);
};
} // namespace Game::Scene
