#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class GameObject;

namespace EventSystems
{
class PointerEventData;
}

namespace UI
{
class Button;
class Text;
} // namespace UI
} // namespace VorlaEngine

namespace Game::Scene
{
class MouseOverText;

// Added to each button of a hover line: shows its phrase on the line while the pointer is over it.
class MouseOverButton : public VorlaEngine::MonoBehaviour
{
public:
    MouseOverText* Parent;
    Managed::String* Text;

    static MouseOverButton* Create(VorlaEngine::GameObject* go, MouseOverText* parent, Managed::String* phrase);

    void Start() {}

    void OnDisable() {}

    virtual void OnPointerEnter(VorlaEngine::EventSystems::PointerEventData* eventData);
    virtual void OnPointerExit(VorlaEngine::EventSystems::PointerEventData* eventData);
};

// A text line that shows `Phrases`[i] while the pointer is over `Buttons`[i]; with the desktop setting
// only, as a phone has no pointer to hover.
class MouseOverText : public VorlaEngine::MonoBehaviour
{
public:
    // Hide the line when the level is paused or resumed.
    bool ClearOnPauseStateChange;
    Managed::ArrayOf<VorlaEngine::UI::Button*>* Buttons;
    // The hover line; the text on this object when unset.
    VorlaEngine::UI::Text* Text;
    Managed::ArrayOf<Managed::String*>* Phrases;
    bool oldPauseState;

    void Awake();
    void Update();

    // Adds a hover to each button that has a phrase; every call adds new ones.
    void CreateDependencies();
    void PopulatePhrases(Managed::ArrayOf<Managed::String*>* phrases);
};
} // namespace Game::Scene
