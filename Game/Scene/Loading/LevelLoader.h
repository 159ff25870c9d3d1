#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class GameObject;
class TextAsset;
class Transform;
} // namespace VorlaEngine

namespace Game
{
struct Level;

// The scene generation's level loader, as far as the pools and the campaign need it; its own issue
// grows it.
class LevelLoader : public VorlaEngine::MonoBehaviour
{
public:
    static LevelLoader* Instance;
    // The level being played, null in menus.
    static Level* LevelCurrent;
    // The current level's place in the campaign list; -1 outside the campaign.
    static int32_t iCampaignLevelIndex;
    static Managed::String* LoadingScreenText;

    VorlaEngine::TextAsset* DropInLevel;
    // Every object of the playing level hangs below it.
    VorlaEngine::Transform* LevelContainer;

    void Awake();
    // Parents the object to the loader's level container; nothing without a loader or container.
    static void Grab(VorlaEngine::GameObject* gameObject);
    // Loads the level document in DropInLevel.
    void LoadDropIn();
    static void SetCampaignLevelIndex(int32_t index);
    // The failure path for a level that cannot be found: a report naming it.
    static void FailToLoad(Managed::String* levelName);
    static void SetLoadingScreenText(Managed::String* name, bool quoted);
    // The current level's name, or null without a current level or name.
    static Managed::String* CurrentLevelName();
};
} // namespace Game
