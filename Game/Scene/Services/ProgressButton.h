#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class Sprite;

namespace UI
{
class Button;
class Image;
class Text;
} // namespace UI
} // namespace VorlaEngine

namespace Game::Scene
{
enum class LevelButtonStatus : int32_t
{
    Unbeaten = 0,
    Locked = 1,
    Beaten = 2,
    Perfect = 3,
    // Interactable with no status picture.
    DebugUnlock = 4,
};

// A level button of the level-select screen: its picture by status and whether it can be pressed, as
// the progress store sets them, and the start of its level. The level screen defines the start.
class ProgressButton : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::UI::Button* Button;
    VorlaEngine::Sprite* SpriteUnbeaten;
    VorlaEngine::Sprite* SpriteLocked;
    VorlaEngine::Sprite* SpriteBeaten;
    VorlaEngine::Sprite* SpritePerfect;
    // The level's number within its stage, from 1.
    VorlaEngine::UI::Text* NumberText;
    // The level's index within its stage, from 0 after Start.
    int32_t iNumber;
    VorlaEngine::UI::Image* Image;
    // The status last set, for the screen and tests.
    LevelButtonStatus Status;

    void Start();

    void Update() {}

    void SetButtonStatus(LevelButtonStatus status);
    // Starts level iNumber of the current stage after any running camera transition, its name quoted
    // on the loading screen.
    void LoadSPLevel();
    static Managed::Coroutine loadSPLevel(int32_t i);
};

// One stage's level buttons, button j standing for the stage's level j.
class ProgressButtonList : public VorlaEngine::MonoBehaviour
{
public:
    Managed::ArrayOf<ProgressButton*>* Buttons;
};
} // namespace Game::Scene
