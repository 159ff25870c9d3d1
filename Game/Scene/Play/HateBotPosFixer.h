#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class SpriteRenderer;
}

namespace Game::Scene
{
// In play the boss's placeholder sprite is hidden; in the editor's palette the boss shows its logo.
class HateBotPosFixer : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::SpriteRenderer* Renderer;

    void Awake();
};
} // namespace Game::Scene
