#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector3.h"

namespace VorlaEngine
{
class Transform;
}

namespace Game::Scene
{
// The boss's logo: taken out from under the boss into the level so that it stays upright, it keeps
// its offset from the boss, and goes the frame after the boss does.
class HateBotLogo : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::Transform* Parent;
    VorlaEngine::Vector3 offset;

    void Start();
    void Update();
    void LateUpdate();
};
} // namespace Game::Scene
