#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace VorlaEngine
{
class GameObject;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game
{
struct LevelObject;
}

namespace Game::Scene
{
// A level object of the scene generation, as far as loading needs it: every record becomes a copy of
// one placeholder sprite prefab, named after the record's kind, of the record's size at its place in
// the 1280 x 720 design area (world units, origin at the lower left), until the kinds have prefabs of
// their own.
class LevelObject2 : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::Vector2 origin;
    int32_t TextureID;
    bool InitAdjustOrigin;
    VorlaEngine::SpriteRenderer* Renderer;
    bool IsExplosive;
    // 0 to 1 for explosive objects.
    float HP;
    // The record this object was made from.
    Game::LevelObject* Record;

    static void Construct(LevelObject2* self);

    // The rotation origin. An x of 0 counts as unset: with a texture the origin becomes the texture's
    // centre and is stored.
    VorlaEngine::Vector2 get_Origin();

    // The object of one record, under `parent` (the level container), copied from `placeholder` (a
    // prefab with a sprite renderer). A null record or prefab raises the null-reference error.
    static LevelObject2* InstantiateMobile(Game::LevelObject* lo, VorlaEngine::Transform* parent,
                                           VorlaEngine::GameObject* placeholder);
};
} // namespace Game::Scene
