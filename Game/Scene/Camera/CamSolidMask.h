#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// Marks the camera that renders the solid level objects; it holds no state and does nothing.
class CamSolidMask : public VorlaEngine::MonoBehaviour
{
public:
    void Start() {}

    void Update() {}
};
} // namespace Game::Scene
