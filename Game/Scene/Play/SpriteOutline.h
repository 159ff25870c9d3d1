#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Vector3.h"

namespace VorlaEngine
{
class GameObject;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game::Scene
{
class LevelObject2;

// A coloured outline around a level object's sprite: eight copies of the sprite in the selection
// material, shifted by Offset around it and drawn just behind it, following its animation.
class SpriteOutline : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::Color Color;
    // Outline thickness in world units; an offset of 0 or below draws no outline.
    float Offset;
    Managed::List<VorlaEngine::SpriteRenderer*>* Renderers;
    LevelObject2* Parent;
    VorlaEngine::GameObject* Container;

    static void Construct(SpriteOutline* self);
    void Start();
    void CreateSprite(VorlaEngine::Vector3 offset);
    void Match();
    void LateUpdate();
    void SetVisibility(bool enable);
};
} // namespace Game::Scene
