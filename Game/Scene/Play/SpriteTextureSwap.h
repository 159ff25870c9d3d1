#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class MaterialPropertyBlock;
class SpriteRenderer;
class Texture2D;
} // namespace VorlaEngine

namespace Game::Scene
{
// Gives a sprite one texture picked at random from a list (a critter's skin, say); the pick is made
// once and applied to the renderer every frame.
class SpriteTextureSwap : public VorlaEngine::MonoBehaviour
{
public:
    Managed::ArrayOf<VorlaEngine::Texture2D*>* NewTexture;
    VorlaEngine::SpriteRenderer* SpriteRenderer;
    VorlaEngine::MaterialPropertyBlock* block;

    void Awake();
    void Start();
    void LateUpdate();
};
} // namespace Game::Scene
