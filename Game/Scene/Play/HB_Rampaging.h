#pragma once

#include "Game/Scene/Play/HB_DefaultAttack.h"
#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Vector2.h"

namespace VorlaEngine
{
class Collider2D;
class GameObject;
} // namespace VorlaEngine

namespace Game::Scene
{
// The rampage: the robot runs a fixed four-leg route at double speed, one leg per collision, behind
// a lethal shield, and bounces freely after that.
class HB_Rampaging : public HB_DefaultAttack
{
public:
    static constexpr float kSpeed = 256.0f;
    static constexpr float kBodySize = 124.0f;
    static constexpr float kStun = 1.0f;
    static constexpr int32_t kLegs = 4;

    VorlaEngine::GameObject* Shield;
    // The directions of the legs.
    Managed::ArrayOf<VorlaEngine::Vector2>* rampageBounces;

    static void Construct(HB_Rampaging* self);

    void Start();
    void Update();
};

// The rampaging robot's shield: an oil drum driven into it goes off and costs the robot a hit; a
// critter touching it is zapped. It goes when the robot's health does.
class HB_Shield : public VorlaEngine::MonoBehaviour
{
public:
    HateBot2* Bot;
    VorlaEngine::Collider2D* Collider;

    void Start();
    void Update();
    void OnTriggerEnter2D(VorlaEngine::Collider2D* collider);
};
} // namespace Game::Scene
