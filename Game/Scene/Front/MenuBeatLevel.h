#pragma once

#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class GameObject;

namespace UI
{
class Text;
}
} // namespace VorlaEngine

namespace Game::Scene
{
// The panel of a level's end: its result texts and the next-level button; the rules fill it and then
// show it.
class MenuBeatLevel : public VorlaEngine::MonoBehaviour
{
public:
    static MenuBeatLevel* Instance;
    VorlaEngine::UI::Text* TextPerfect;
    VorlaEngine::UI::Text* TextFinishedGame;
    VorlaEngine::UI::Text* TextBeaten;
    VorlaEngine::UI::Text* TextFail;
    VorlaEngine::GameObject* ButtonNext;

    void Awake();

    void Update() {}

    void SetText(bool isBeaten, bool isPerfect, bool canPickNext);
    // The panel's canvas on or off about a frame later.
    void SetEnabled(bool enable);
    // The panel's canvas off at once, for the buttons that leave it.
    void Hide();
    Managed::Coroutine setEnabled(bool enable);
};
} // namespace Game::Scene
