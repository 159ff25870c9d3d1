#pragma once

#include <cstdint>

namespace Managed
{
struct String;
}

namespace VorlaEngine
{
class Font;
class GameObject;
class Material;
class TextAsset;
} // namespace VorlaEngine

namespace Game
{
// The calls the campaign makes into the scene generation's loader and cameras. That generation's
// library fills them when it is linked; a call left empty answers as a scene without the object
// would: no loader, no mobile camera, no transition.
struct SceneLinks
{
    // Hands the level document to the loader and starts its load; false without a loader.
    bool (*LoadDropIn)(VorlaEngine::TextAsset* level, int32_t campaignIndex) = nullptr;
    // The failure path for a level that cannot be found.
    void (*FailToLoad)(Managed::String* levelName) = nullptr;
    void (*SetLoadingScreenText)(Managed::String* name, bool quoted) = nullptr;
    // The current level's name, or null without one.
    Managed::String* (*CurrentLevelName)() = nullptr;
    bool (*IsSmallScreen)() = nullptr;
    // The mobile camera exists and simulates a phone's screen.
    bool (*SimulatingMobile)() = nullptr;
    bool (*IsTransitioning)() = nullptr;
    // Puts the news feed on the holder with the tweet template its result is shown on, its texts in
    // the font.
    void (*AddNewsFeed)(VorlaEngine::GameObject* holder, VorlaEngine::Font* font,
                        VorlaEngine::Material* fontMaterial) = nullptr;
};

// The one table, filled at static initialisation by the scene generation.
SceneLinks& GetSceneLinks();
} // namespace Game
