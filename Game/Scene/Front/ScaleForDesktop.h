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
// Multiplies `rtMine`'s scale by `Scale` when its coroutine `scale` is started (by name, from the
// scene) under a canvas.
class ScaleForDesktop : public VorlaEngine::MonoBehaviour
{
public:
    float Scale;
    VorlaEngine::Canvas* Canvas;
    VorlaEngine::RectTransform* rtMine;

    static void Construct(ScaleForDesktop* self);

    void Start() {}

    void Update() {}

    Managed::Coroutine scale();
};
} // namespace Game::Scene
