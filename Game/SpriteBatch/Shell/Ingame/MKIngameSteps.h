#pragma once

// Small queries the session's frame steps share; for the session's own sources only.
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"

namespace Game::SessionSteps
{
// A message not made yet counts as hidden.
inline bool Shown(const Message* msg)
{
    return msg != nullptr && msg->Visible;
}

inline Ruleset* RulesOf(const Level* level)
{
    return level != nullptr ? reinterpret_cast<Ruleset*>(level->Ruleset) : nullptr;
}

// Only a body has a velocity to write, whatever its IsPhysical flag says.
inline bool IsBody(const LevelObject* obj)
{
    return Managed::IsInstanceOf(obj, Managed::ClassOf<PhysObject>());
}

// The aim a flick throws with: the mean of the samples, leaving out the last two of three or more.
inline VorlaEngine::Vector2 MeanAim(Managed::List<VorlaEngine::Vector2>* aims)
{
    VorlaEngine::Vector2 sum(0.0f, 0.0f);
    const int32_t n = aims != nullptr ? aims->Count() : 0;
    const int32_t k = n >= 3 ? n - 2 : n;
    for (int32_t i = 0; i < k; ++i)
    {
        sum = sum + (*aims)[i];
    }
    return k > 0 ? sum / float(k) : sum;
}
} // namespace Game::SessionSteps
