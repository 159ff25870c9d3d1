#pragma once

#include "Game/Scene/Front/MenuAction.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"

namespace VorlaEngine
{
class Canvas;
class GameObject;
} // namespace VorlaEngine

namespace Game::Scene
{
// Rebuilds the level in play behind an overlay that shows one response picture, chosen at random,
// for at least a second; the R key does the same in a running level.
class RestartLevel : public MenuAction
{
public:
    VorlaEngine::Canvas* RestartCanvas;
    Managed::ArrayOf<VorlaEngine::GameObject*>* PossibleResponses;

    static constexpr float kMinimumOverlayTime = 1.0f;

    void Update();
    // The restart button's action.
    void Init();
    Managed::Coroutine restart();
};
} // namespace Game::Scene
