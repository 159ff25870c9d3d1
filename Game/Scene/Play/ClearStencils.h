#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// Clears the depth buffer, and with it the stencil, every frame; the colour stays.
class ClearStencils : public VorlaEngine::MonoBehaviour
{
public:
    void Update();
};
} // namespace Game::Scene
