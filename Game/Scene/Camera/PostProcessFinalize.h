#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class Camera;
}

namespace Game::Scene
{
// The finishing pass of the play-time camera chain, as far as switching the chain on and off needs
// it: its own enabled state and its camera's.
class PostProcessFinalize : public VorlaEngine::MonoBehaviour
{
public:
    // The finishing camera.
    VorlaEngine::Camera* Camera;

    void Toggle(bool enable);
};
} // namespace Game::Scene
