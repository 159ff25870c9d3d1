#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// An explosion of play, as far as loading needs it: the pooled component of the explosion prefabs.
class Explosion2 : public VorlaEngine::MonoBehaviour
{
};
} // namespace Game::Scene
