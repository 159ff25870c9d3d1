#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace Game::Scene
{
// A glass pane, as far as the touch controller needs it: a press on it makes it jitter and selects
// nothing. The shake itself comes with the glass's own behaviour; until then it is counted.
class Glass2 : public VorlaEngine::MonoBehaviour
{
public:
    int32_t Jitters;

    void Jitter();
};
} // namespace Game::Scene
