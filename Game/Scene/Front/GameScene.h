#pragma once

#include <cstdint>
#include <string>

namespace VorlaEngine
{
class Camera;
class Canvas;
class Font;
class GameObject;

namespace UI
{
class Text;
}
} // namespace VorlaEngine

namespace Game
{
class Campaign;
}

namespace Game::Scene
{
class CamMobile;
class CamTransition;
class Credits;
class DialogBox;
class Input2;
class MenuBeatLevel;
class QuitLevel;
class RestartLevel;
class LevelEmulation;
class LevelLoader;
class LevelPrefabs;
class PauseIngame;
class OptionsNavigation;
class SoundManager;
class TextEntry;

struct GameSceneSettings
{
    // The font of the scene's texts; none leaves them without one.
    VorlaEngine::Font* font = nullptr;
    // Fill the campaign's level set from the resources' campaign names, as a game folder holds them.
    bool campaignFromResources = true;
};

// What the scene generation's game scene is made of, for the player's sessions and the tests.
struct GameSceneObjects
{
    VorlaEngine::Camera* camera = nullptr;
    CamMobile* mobile = nullptr;
    CamTransition* transition = nullptr;
    LevelLoader* loader = nullptr;
    Input2* input = nullptr;
    LevelPrefabs* prefabs = nullptr;
    PauseIngame* pause = nullptr;
    DialogBox* dialog = nullptr;
    Game::Campaign* campaign = nullptr;
    LevelEmulation* emulation = nullptr;
    SoundManager* sound = nullptr;
    VorlaEngine::Canvas* mainMenu = nullptr;
    // The options screen's navigation; its canvas holds the Options2.
    OptionsNavigation* options = nullptr;
    VorlaEngine::Canvas* campaignCanvas = nullptr;
    VorlaEngine::Canvas* loadScreen = nullptr;
    VorlaEngine::Canvas* reload = nullptr;
    VorlaEngine::Canvas* ingame = nullptr;
    VorlaEngine::Canvas* paused = nullptr;
    VorlaEngine::UI::Text* loadScreenText = nullptr;
    // The pause screen's cover and menu on the in-level canvas, and its notice line.
    VorlaEngine::GameObject* pauseCover = nullptr;
    VorlaEngine::GameObject* pauseMenu = nullptr;
    VorlaEngine::UI::Text* notice = nullptr;
    // The level-end panel (off) with its quit controls, and the restart overlay (off).
    MenuBeatLevel* levelEnd = nullptr;
    QuitLevel* quit = nullptr;
    RestartLevel* restart = nullptr;
    // The credits roll and the text entry overlay, each on its own canvas, both off.
    Credits* credits = nullptr;
    TextEntry* textEntry = nullptr;
    // The inactive holder of the prefabs; they are made from descriptions in code, their art the
    // placeholders generated here.
    VorlaEngine::GameObject* prefabHolder = nullptr;
    // Why the prefab descriptions were refused (naming the prefab and the field); empty when built.
    std::string prefabError;
};

// Builds the scene generation's game scene in code: the main camera with the mobile camera and its
// fog pass, the camera transitions over the UI event system, the front-end and in-game canvases
// (only the main menu on), the level loader wired to them, the pause, the default dialog box, the
// prefab holder with every prefab the load makes, the campaign, the colour palette and the sounds.
// The world unit is one design pixel; the mobile camera shows 1280 of them across.
GameSceneObjects BuildGameScene(const GameSceneSettings& settings = {});
} // namespace Game::Scene
