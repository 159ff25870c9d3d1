#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// An info point, as far as the touch controller needs it: pressing it shows its text in the scene's
// dialog box and plays the audio source on its object.
class InfoDialog : public VorlaEngine::MonoBehaviour
{
public:
    Managed::String* Text;
};
} // namespace Game::Scene
