#pragma once

#include "Game/Scene/Play/PhysObject2.h"

namespace Game::Scene
{
// A plain box the player grabs and flicks.
class UtilityBox2 : public PhysObject2
{
public:
    static void Construct(UtilityBox2* self) { PhysObject2::Construct(self); }
};
} // namespace Game::Scene
