#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace Game::Scene
{
// One half of a chopped critter, as far as the critter's death needs it: Run sets it going. The
// halves' flight comes with their own behaviour; until then Run only counts.
class CritDeadChopped : public VorlaEngine::MonoBehaviour
{
public:
    int32_t Runs;

    void Run();
};
} // namespace Game::Scene
