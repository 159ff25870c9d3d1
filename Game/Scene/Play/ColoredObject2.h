#pragma once

#include "Game/Scene/Play/LevelObject2.h"
#include "Platform/Managed/Coroutine.h"

namespace VorlaEngine
{
class Animator;
class BoxCollider2D;
class EdgeCollider2D;
} // namespace VorlaEngine

namespace Game::Scene
{
// A coloured block: solid while switched on, passable while off. Every button of its colour, and
// the object whose UniqueID is its Activator, switches it over.
class ColoredObject2 : public LevelObject2
{
public:
    VorlaEngine::Animator* Animator;
    VorlaEngine::BoxCollider2D* Collider;
    Managed::ArrayOf<VorlaEngine::EdgeCollider2D*>* Colliders;

    void Awake();
    void Start();
    // Shows the current Enabled: the on or off state, the collider on exactly when switched on.
    void SetState();
    void MsgEvalButton(Managed::Object* sender, Managed::Object* args);
    Managed::Coroutine toggleInEditor();
};

// A light beside a button: it glows while switched on, following every button of its colour.
class ButtonLight2 : public LevelObject2
{
public:
    VorlaEngine::GameObject* LightGlowPrefab;
    Managed::ArrayOf<VorlaEngine::Transform*>* GlowTransform;
    Managed::ArrayOf<VorlaEngine::SpriteRenderer*>* GlowRenderer;

    static void Construct(ButtonLight2* self);
    void Start();
    void Update();
    void MsgEvalButton(Managed::Object* sender, Managed::Object* args);
    // Both glows drawn exactly when switched on.
    void SetEnabled();
};
} // namespace Game::Scene
