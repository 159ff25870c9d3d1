#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class Canvas;
}

namespace Game::Scene
{
class LevelEditor2;

// Switches the level editor back on when its canvas is shown again after a play-test, and off while
// the canvas is hidden.
class RestartLevelEditor : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::Canvas* EditorCanvas;
    LevelEditor2* Editor;

    void Start();
    void Update();
};
} // namespace Game::Scene
