#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector3.h"

namespace VorlaEngine
{
class Collider2D;
class Transform;
} // namespace VorlaEngine

namespace Game::Scene
{
// A flying blood droplet from the level's pools: launched along its forward direction at the speed
// handed over in z, it falls under the plane's gravity, may stick to solid ground as a blood decal
// and goes back to its pool when it sticks, falls below the level or has lived its span.
class BloodSpackle : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr int32_t kSolidLayer = 16;

    float Lifespan;
    float timer;
    float CollideChance;
    VorlaEngine::Vector3 Velocity;
    VorlaEngine::Transform* transform;

    static void Construct(BloodSpackle* self);
    void StartUp();
    void Update();
    void Kill();
    void OnTriggerEnter2D(VorlaEngine::Collider2D* collider);
};
} // namespace Game::Scene
