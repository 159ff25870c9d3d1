#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// A blood droplet of play, as far as loading needs it: the pooled component of the droplet prefab.
class BloodSpackle : public VorlaEngine::MonoBehaviour
{
};
} // namespace Game::Scene
