#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class CircleCollider2D;
class Collider2D;
class Rigidbody2D;
} // namespace VorlaEngine

namespace Game::Scene
{
class TopCollide;

enum class PredictionType : int32_t
{
    Static = 0,
    // Moves, with a body: tested where it is at each step.
    Dynamic = 1,
    StaticTrigger = 2,
};

// What the aim prediction needs to know of an obstacle: its kind, collider, bounciness, whether
// touching it kills and its top-contact trigger. Nothing happens after Awake.
class PredictionObstacle : public VorlaEngine::MonoBehaviour
{
public:
    PredictionType Type;
    VorlaEngine::Collider2D* Collider;
    VorlaEngine::Rigidbody2D* Rigidbody;
    VorlaEngine::CircleCollider2D* CircleCollider;
    // Overrides the material's bounciness when 0 or more.
    float ManualBounce;
    float Bounce;
    float Friction;
    bool Instakill;
    TopCollide* TopCollider;

    static void Construct(PredictionObstacle* self);
    void Awake();
};
} // namespace Game::Scene
