#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine::EventSystems
{
class PointerEventData;
}

namespace Game::Scene
{
// Clears the event system's selection when its button is released, so the button does not stay lit.
class UnfocusButton : public VorlaEngine::MonoBehaviour
{
public:
    void Start() {}

    virtual void OnPointerUp(VorlaEngine::EventSystems::PointerEventData* eventData);
};
} // namespace Game::Scene
