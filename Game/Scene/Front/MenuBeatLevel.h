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
    // A failed level's second way on: the level again.
    VorlaEngine::GameObject* ButtonRetry;
    // How many of the level's critters were saved, and what a perfect result needs; either may be unset.
    VorlaEngine::UI::Text* TextScore;
    VorlaEngine::UI::Text* TextPerfectHint;

    void Awake();

    void Update() {}

    // The result texts and Next as below, and besides them Retry after a failure, the saved count
    // from the level's rules and, after a win short of perfect, what a perfect result needs.
    void SetText(bool isBeaten, bool isPerfect, bool canPickNext);
    // Half the distance between the centres of two buttons side by side.
    static constexpr float kButtonSpacing = 150.0f;
    // The panel's canvas on or off about a frame later.
    void SetEnabled(bool enable);
    // The panel's canvas off at once, for the buttons that leave it.
    void Hide();
    Managed::Coroutine setEnabled(bool enable);
    // The quit buttons go beside a shown Next or Retry, or to the middle when they stand alone.
    void PlaceButtons();
};
} // namespace Game::Scene
