#pragma once

#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class SpriteRenderer;
}

namespace Game::Scene
{
// Keeps an elevator's mask hidden while the loading screen is up: it shows when the camera
// transition that takes the screen away starts, or at once for an elevator built in play.
class ElevMaskFixer : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::SpriteRenderer* Renderer;

    void Awake();
    Managed::Coroutine TurnOnMask();
    void OnDestroy();
};
} // namespace Game::Scene
