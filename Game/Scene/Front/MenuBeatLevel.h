#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class GameObject;
}

namespace Game::Scene
{
// The panel a level ends on, as far as the rules need it: the result it shows and its canvas, which
// it turns on and off.
class MenuBeatLevel : public VorlaEngine::MonoBehaviour
{
public:
    static MenuBeatLevel* Instance;

    // The next-level button, shown only for a beaten level whose next one may be picked.
    VorlaEngine::GameObject* ButtonNext;

    void Awake();
    void SetText(bool isBeaten, bool isPerfect, bool canPickNext);
    // The panel's own canvas on or off.
    void SetEnabled(bool enable);
};
} // namespace Game::Scene
