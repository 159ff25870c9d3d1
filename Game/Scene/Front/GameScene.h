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
class AchievementManager2;
class CamMobile;
class CamTransition;
class CreateLevels;
class Credits;
class Debugger;
class CustomLevels;
class DialogBox;
class InGameLog;
class LatestNews;
class Logo;
class Input2;
class MenuBeatLevel;
class QuitLevel;
class RestartLevel;
class LevelEditor2;
class LevelEmulation;
class LevelLoader;
class LevelPrefabs;
class LevelScreenSP;
class OverworldScreenSP;
class PauseIngame;
class SocialManager;
class OptionsNavigation;
class SoundManager;
class TextEntry;
class TwitterAPI;

struct GameSceneSettings
{
    // The font of the scene's texts; none leaves them without one.
    VorlaEngine::Font* font = nullptr;
    // Fill the campaign's level set from the resources' campaign names, as a game folder holds them.
    bool campaignFromResources = true;
    // The world map's sky at a fixed time of day rather than the clock's, so that two scripted runs
    // draw alike.
    bool fixedSkyTime = false;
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
    // The level screen's canvas.
    VorlaEngine::Canvas* campaignCanvas = nullptr;
    VorlaEngine::Canvas* worldMap = nullptr;
    // The achievements screen's canvas, which the main menu opens.
    VorlaEngine::Canvas* achievementsCanvas = nullptr;
    LevelScreenSP* levelScreen = nullptr;
    OverworldScreenSP* overworld = nullptr;
    Debugger* debugger = nullptr;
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
    // The main menu's news strip with its feed, and the social manager with its rate dialog (off).
    TwitterAPI* news = nullptr;
    SocialManager* social = nullptr;
    DialogBox* rateDialog = nullptr;
    // The main menu's news line, the start-up logo over it and the run's one log console.
    LatestNews* newsLine = nullptr;
    Logo* logo = nullptr;
    InGameLog* console = nullptr;
    // The achievements screen (its canvas off once started) with its pop-up.
    AchievementManager2* achievements = nullptr;
    // The level editor on its canvas, off until the custom level screen opens it.
    LevelEditor2* editor = nullptr;
    // The custom level screen the editor opens from and returns to, off.
    CreateLevels* createLevels = nullptr;
    // The custom level browser, off.
    CustomLevels* customLevels = nullptr;
    // The inactive holder of the prefabs; they are made from descriptions in code, their art the
    // placeholders generated here.
    VorlaEngine::GameObject* prefabHolder = nullptr;
    // Why the prefab descriptions were refused (naming the prefab and the field); empty when built.
    std::string prefabError;
};

// Builds the scene generation's game scene in code: the main camera with the mobile camera and its
// fog pass, the camera transitions over the UI event system, the front-end and in-game canvases
// (only the main menu on, with its news strip), the level loader wired to them, the pause, the default
// dialog box, the social manager with its rate dialog, the prefab holder with every prefab the load makes, the
// achievements screen, the campaign, the colour palette and the sounds. The world unit is one design pixel; the
// mobile camera shows 1280 of them across.
GameSceneObjects BuildGameScene(const GameSceneSettings& settings = {});

// The launch scene: one object holding only the launcher, which loads a front-end scene on its first
// frame (see TestLaunch).
VorlaEngine::GameObject* BuildLaunchScene();
// True when the loaded scene is a front-end scene: it holds the game folder's front-end marker.
bool IsFrontEndSceneLoaded();
} // namespace Game::Scene
