#pragma once

#include <cstdint>

namespace VorlaEngine
{
class Canvas;
class Font;
class GameObject;
class Material;
} // namespace VorlaEngine

namespace VorlaEngine::UI
{
class Button;
class Slider;
} // namespace VorlaEngine::UI

namespace Game::Scene
{
class CamTransition;
class Debugger;
class LevelLoader;
class LevelScreenSP;
class OverworldScreenSP;
class PauseIngame;
class QuitLevel;
class RestartLevel;
class PreviousMenu;
class WorldMapChangeScene;
class WorldMapZoom;

// What the menus are made of: the canvases the game scene made (off but the main menu) and the
// campaign's size, from which the stages are counted.
struct MenuCanvasSettings
{
    VorlaEngine::Font* font = nullptr;
    // The scene's camera transitions, which fling a menu out when another shows.
    CamTransition* transition = nullptr;
    LevelLoader* loader = nullptr;
    // The material of the world map's sky and clouds.
    VorlaEngine::Material* spriteMaterial = nullptr;
    // The sky shows its test time of day (noon) instead of the clock's.
    bool fixedSkyTime = false;
    VorlaEngine::Canvas* mainMenu = nullptr;
    VorlaEngine::Canvas* worldMap = nullptr;
    VorlaEngine::Canvas* levelScreen = nullptr;
    VorlaEngine::Canvas* achievements = nullptr;
    VorlaEngine::Canvas* credits = nullptr;
    VorlaEngine::Canvas* loadScreen = nullptr;
    // The in-level canvas's corner buttons and the pause menu's objects.
    VorlaEngine::GameObject* trajectoryButton = nullptr;
    VorlaEngine::GameObject* invertButton = nullptr;
    VorlaEngine::GameObject* pauseMenu = nullptr;
    // The pause on the in-level canvas, and the level's restart and quit, which its menu offers.
    PauseIngame* pause = nullptr;
    RestartLevel* restart = nullptr;
    QuitLevel* quit = nullptr;
    int32_t levelCount = 0;
    int32_t levelsPerStage = 0;
};

struct MenuCanvasObjects
{
    int32_t stages = 0;
    LevelScreenSP* levelScreen = nullptr;
    OverworldScreenSP* overworld = nullptr;
    WorldMapChangeScene* mapStage = nullptr;
    WorldMapZoom* zoom = nullptr;
    Debugger* debugger = nullptr;
    // The main menu's buttons, in their order.
    VorlaEngine::UI::Button* play = nullptr;
    VorlaEngine::UI::Button* achievementsButton = nullptr;
    VorlaEngine::UI::Button* creditsButton = nullptr;
    VorlaEngine::UI::Button* quit = nullptr;
    // The in-level sensitivity slider on the pause menu.
    VorlaEngine::UI::Slider* sensitivity = nullptr;
};

// One stage per `levelsPerStage` levels, at least one.
int32_t StageCount(int32_t levelCount, int32_t levelsPerStage);

// Fills the menus: the main menu (Play, Achievements, Credits, Quit and the hidden debug tap on its
// title), the world map with a stage button and a map picture a stage over its sky and clouds, the
// level screen with a panel of level buttons a stage, its hover line and arrows, the achievements
// screen's stand-in, Escape's way back on each, and the in-level option controls.
MenuCanvasObjects BuildMenuCanvases(const MenuCanvasSettings& settings);
} // namespace Game::Scene
