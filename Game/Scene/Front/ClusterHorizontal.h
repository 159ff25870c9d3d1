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
// Lays the active children of its panel out in one centred row, each keeping its aspect ratio,
// scaled so the row fits the panel (the first child filling its height when it can). The row is
// laid out again only when the active child count, the screen width or the panel's size changed,
// or every frame with `Dynamic`. A child with no area takes no place, as an inactive one.
class ClusterHorizontal : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::Canvas* Canvas;
    bool Dynamic;
    bool AttemptSnugFit;
    VorlaEngine::RectTransform* myRectTransform;
    int32_t oldScreenWidth;
    float oldRectWidth;
    float oldRectHeight;
    int32_t oldChildCount;

    static void Construct(ClusterHorizontal* self);

    // The children active in the hierarchy.
    int32_t get_ChildCount();

    void Start();
    void Update();

    void OnEnable() {}

    void OnDisable() {}

    void Reset() {}

    void OnBecameVisible() {}

    // A frame later, makes the next update lay the row out again.
    Managed::Coroutine reset();
};
} // namespace Game::Scene
