#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class ParticleSystem;
class PhysicsMaterial2D;
} // namespace VorlaEngine

namespace Game::Scene
{
class CritDeadFire;

// A critter of the scene generation, as far as its death effects need it: the material its body
// takes once burnt out, the smoke of an electrocuted body and the flames of a burning one. Its body
// and collider are the object's own rigid body and 2D collider.
class Critter2 : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::PhysicsMaterial2D* NoBounceMaterial;
    VorlaEngine::ParticleSystem* DeathSmokeFX;
    Game::Scene::CritDeadFire* CritDeadFire;
};
} // namespace Game::Scene
