#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// The merge of the solid objects' box colliders, as far as loading needs it: added to the
// consolidation object, it merges nothing until the solid objects have colliders.
class EdgeConsolidator : public VorlaEngine::MonoBehaviour
{
};
} // namespace Game::Scene
