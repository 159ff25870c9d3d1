#pragma once

#include "Game/Scene/Play/Rules2.h"

#include <cstdint>

namespace Game::Scene
{
// The single-player rules, as far as the critters and the pause need them: the count of the level's
// dead, and whether the level forbids the pause.
class RulesSP : public Rules2
{
public:
    int32_t DeadCritters;
    bool DisablePause;
};
} // namespace Game::Scene
