#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// The flames on a burning critter's body; the death effects switch it off once the body lies.
class CritDeadFire : public VorlaEngine::MonoBehaviour
{
};
} // namespace Game::Scene
