#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector3.h"

namespace Game::Scene
{
class PhysObject2;

// The centre of a physics object's collider one physics step ago (LastPosition).
class TrackPos : public VorlaEngine::MonoBehaviour
{
public:
    PhysObject2* Parent;
    VorlaEngine::Vector3 LastPosition;
    VorlaEngine::Vector3 tempPosition;

    void Start();
    void FixedUpdate();
};
} // namespace Game::Scene
