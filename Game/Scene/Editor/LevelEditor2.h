#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector3.h"

namespace VorlaEngine
{
class Canvas;
class GameObject;
} // namespace VorlaEngine

namespace Game
{
struct Level;
}

namespace Game::Scene
{
// The level editor, as far as loading needs it: its instance, the object holding the edited level,
// the level in the editor and the 16-unit snap.
class LevelEditor2 : public VorlaEngine::MonoBehaviour
{
public:
    static LevelEditor2* Instance;
    static Game::Level* LevelCurrent;

    VorlaEngine::GameObject* Container;
    // The editor's canvas; shown while the editor is open.
    VorlaEngine::Canvas* Canvas;
    // The toolbar's panel, shown again with the editor after a play-test.
    VorlaEngine::GameObject* ToolbarPanel;

    void Awake();
    // x and y rounded to the nearest whole number (halves away from zero), then truncated toward
    // zero to a multiple of 16; z is 1.
    static VorlaEngine::Vector3 Snap16(VorlaEngine::Vector3 position);
};
} // namespace Game::Scene
