#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
struct Collision2D;
}

namespace Game::Scene
{
class PhysObject2;

// The mark of a critter killed on spikes; its calls do nothing.
class PhysFreezeGround : public VorlaEngine::MonoBehaviour
{
public:
    PhysObject2* Physobj;

    void Awake();

    void Update() {}

    void OnCollisionEnter2D(VorlaEngine::Collision2D*) {}

    void ReportCollisionInfo(VorlaEngine::Collision2D*) {}
};
} // namespace Game::Scene
