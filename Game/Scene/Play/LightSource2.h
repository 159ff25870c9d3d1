#pragma once

#include "Game/Scene/Play/LevelObject2.h"
#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Color.h"

namespace VorlaEngine
{
class Collider2D;
class GameObject;
} // namespace VorlaEngine

namespace Game
{
enum class LevelStyle : int32_t;
} // namespace Game

namespace Game::Scene
{
class PhysObject2;

// A lamp of a dark level, a beam or an orb. One under the level container turns the fog pass on; in
// play its light effect stands just before the camera's far plane.
class LightSource2 : public LevelObject2
{
public:
    // The lamp that started last; null in lit levels.
    static LightSource2* Active;

    VorlaEngine::GameObject* EditorChild;
    VorlaEngine::GameObject* IngameChild;
    bool IsOrb;
    VorlaEngine::GameObject* Darken;
    // One background colour per entry of LevelStyles.
    Managed::ArrayOf<VorlaEngine::Color>* BackgroundColor;
    Managed::ArrayOf<Game::LevelStyle>* LevelStyles;

    static void Construct(LightSource2* self);
    void Start();
    // The background colour of a style: the entry at the style's place in LevelStyles, entry 0 for a
    // style not among them.
    VorlaEngine::Color SetBackgroundColor(Game::LevelStyle style);
};

// The trigger area of a lamp: an object the player holds is let go once it leaves every lamp's area.
class LightSourceInteraction : public VorlaEngine::MonoBehaviour
{
public:
    // The objects inside this area.
    Managed::List<PhysObject2*>* Tracking;
    // Every lamp area of the level.
    static Managed::List<LightSourceInteraction*>* LightSources;

    static void Construct(LightSourceInteraction* self);
    void Start();
    void OnTriggerStay2D(VorlaEngine::Collider2D* collider);
    void OnTriggerExit2D(VorlaEngine::Collider2D* collider);
};
} // namespace Game::Scene
