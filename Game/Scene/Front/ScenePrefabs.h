#pragma once

#include "Game/Scene/Loading/PrefabDescriptions.h"

#include <map>
#include <span>
#include <string>
#include <utility>

namespace VorlaEngine
{
class Animator;
class GameObject;
class Material;
class PhysicsMaterial2D;
class Sprite;
class Texture2D;
} // namespace VorlaEngine

namespace Game::Scene
{
class LevelPrefabs;

// Empty when every need of `needs` is met by the description of its field and every description
// names a known field; else the first fault, naming the prefab and the field.
std::string CheckPrefabDescriptions(std::span<const PrefabDescription> descriptions,
                                    std::span<const PrefabNeed> needs = kPrefabNeeds);

// Where the prefabs' sprites come from: the painted pictures a game folder's resources hold, or,
// without them, a white sprite of the described size.
class PrefabArtSource
{
public:
    // `material` is the sprite material every prefab renderer draws with.
    explicit PrefabArtSource(VorlaEngine::Material* material);

    VorlaEngine::Sprite* SpriteOf(const PrefabArt& art);
    VorlaEngine::Sprite* White();

    VorlaEngine::Material* Material() const { return m_Material; }

private:
    VorlaEngine::Sprite* WhiteOfSize(int32_t width, int32_t height, bool centred);

    VorlaEngine::Material* m_Material;
    std::map<std::pair<int32_t, int32_t>, VorlaEngine::Texture2D*> m_WhiteTextures;
    VorlaEngine::Sprite* m_White = nullptr;
};

// Makes one prefab per description under `holder` (inactive, so the prefabs run nothing) and sets
// the registry's fields. A fault of the table is returned as the error and nothing is made.
std::string BuildScenePrefabs(VorlaEngine::GameObject* holder, LevelPrefabs& prefabs,
                              std::span<const PrefabDescription> descriptions, PrefabArtSource& art);

// The first picture of a sprite set; null for a set with no picture.
const PrefabArt* ArtOfSet(SceneSpriteSet set);

// Gives `animator` the controller stored under the scene animation folder and `name`; without a game
// folder holding it (or with an empty name) the animator stays unbound.
void SetSceneController(VorlaEngine::Animator* animator, const char* name);

// A physics material of the given friction and bounciness, made here since scripts cannot make one.
VorlaEngine::PhysicsMaterial2D* NewPhysicsMaterial(const char* name, float friction, float bounciness);

// The prefab of one description, under `holder`; null for the material and sprite entries.
VorlaEngine::GameObject* BuildPrefab(VorlaEngine::GameObject* holder, const PrefabDescription& description,
                                     PrefabArtSource& art);
} // namespace Game::Scene
