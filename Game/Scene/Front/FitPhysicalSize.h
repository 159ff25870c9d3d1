#pragma once

#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class Canvas;
class RectTransform;
} // namespace VorlaEngine

namespace Game::Scene
{
// Stays enabled only on screens whose diagonal is below `MaxScreenSizeInches`, decided once the game
// camera exists; its enabled state is its only effect.
class FitPhysicalSize : public VorlaEngine::MonoBehaviour
{
public:
    float MaxScreenSizeInches;
    VorlaEngine::Canvas* Canvas;
    VorlaEngine::RectTransform* ScreenRect;
    VorlaEngine::RectTransform* myRect;

    static void Construct(FitPhysicalSize* self);

    void Start();

    void Update() {}

    Managed::Coroutine start();
};
} // namespace Game::Scene
