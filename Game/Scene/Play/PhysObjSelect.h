#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
class PhysObject2;

// The selection mark of a grabbable physics object: Selected is true while the aiming target holds
// the object. The outline art comes with the prefabs.
class PhysObjSelect : public VorlaEngine::MonoBehaviour
{
public:
    PhysObject2* PhysObj;
    bool Selected;

    void Awake();
    void LateUpdate();
};
} // namespace Game::Scene
