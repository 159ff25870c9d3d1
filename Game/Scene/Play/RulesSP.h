#pragma once

#include "Game/Scene/Play/Rules2.h"

#include <cstdint>

namespace Game::Scene
{
// The single-player rules, as far as the critters need them: the count of the level's dead.
class RulesSP : public Rules2
{
public:
    int32_t DeadCritters;
};
} // namespace Game::Scene
