#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <cstdint>

namespace VorlaEngine
{
class CircleCollider2D;
class Material;
class Sprite;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game::Scene
{
class Critter2;
class PhysObject2;
class PredictionObstacle;
class Target2;
struct Quad2;
struct Quadtree2;

// The aim prediction: while the player aims, a row of markers ending in an arrow shows where the
// held object will fly, from a simplified simulation of its collider box against the level's
// obstacles (each with a PredictionObstacle, indexed once at start). About once a second it also
// simulates a freshly flicked critter, which cries out when its flight ends on a hazard that kills.
//
// Main thread only: the simulation's scratch lists are shared, and Predict is not re-entrant.
class Prediction : public VorlaEngine::MonoBehaviour
{
public:
    static Prediction* Instance;
    static Managed::List<Quad2*>* myQuads;
    static Managed::List<Quad2*>* nextQuads;
    static Managed::List<PredictionObstacle*>* obstacles;

    bool IsOn;
    float PhysicsStepMultiplier;
    float PredictionTime;
    int32_t PredictionTicks;
    VorlaEngine::Sprite* SpriteDot;
    VorlaEngine::Sprite* SpriteArrow;
    Managed::ArrayOf<VorlaEngine::Transform*>* spriteTrans;
    Managed::ArrayOf<VorlaEngine::SpriteRenderer*>* spriteRends;
    Quadtree2* Quadtree;
    Target2* Target;
    Managed::ArrayOf<VorlaEngine::Vector4>* simPoints;
    Critter2* DoomedCritter;
    float fDoomCheckTimer;
    Managed::ArrayOf<VorlaEngine::Vector4>* emptyVec4;
    // What the markers draw with; set in the scene. Without it they take the engine's default.
    VorlaEngine::Material* MarkerMaterial;

    static void Construct(Prediction* self);
    void Start();
    void Update();

    void ToggleAimPrediction() { IsOn = !IsOn; }

    // Simulates po's box for timeProjected seconds from `velocity` against the indexed obstacles and
    // the moving ones. `simulationPoints` becomes a new array of `ticks` points, point k the box's
    // centre once k ticks' share of the time has passed (point 0 stays zero). True when the path
    // touches an obstacle that kills on touch. A collider without a material bounces with 0; a
    // flight that leaves the finite numbers ends there, its later points zero.
    static bool Predict(PhysObject2* po, VorlaEngine::Vector2 velocity, float timeProjected, int32_t ticks,
                        Managed::ArrayOf<VorlaEngine::Vector4>*& simulationPoints);
    // The same simulation over a plain list of obstacles in hierarchy order (moving ones included),
    // with no index: the index's reference.
    static bool PredictOverList(PhysObject2* po, VorlaEngine::Vector2 velocity, float timeProjected, int32_t ticks,
                                Managed::ArrayOf<VorlaEngine::Vector4>*& simulationPoints,
                                Managed::List<PredictionObstacle*>* all);

    // Orders the list by the obstacles' collider centres along inVector, the first met first.
    static void SortObstacles(Managed::List<PredictionObstacle*>* list, VorlaEngine::Bounds testBounds,
                              VorlaEngine::Vector3 inVector);
    // The push that moves `test` out of `other`: along the shallower axis when the motion runs into
    // the obstacle along it, else along the other, 0.05 past the contact.
    static VorlaEngine::Vector3 Uncollide(VorlaEngine::Bounds test, VorlaEngine::Bounds other,
                                          VorlaEngine::Vector3 inVelocity);
    // Whether the box's closest point to the circle's world centre lies within its scaled radius
    // (touching counts).
    static bool CheckCircleCollision(VorlaEngine::CircleCollider2D* circle, VorlaEngine::Bounds bounds);

    static bool DoesIntersect(VorlaEngine::Bounds b1, VorlaEngine::Bounds b2) { return b1.Intersects(b2); }

    static float OverlapArea(VorlaEngine::Bounds b1, VorlaEngine::Bounds b2);
    static float CollisionDepth(VorlaEngine::Bounds test, VorlaEngine::Bounds other, VorlaEngine::Vector3 inVelocity);

private:
    void ShowPath();
    void CheckDoomedCritter();
};
} // namespace Game::Scene
