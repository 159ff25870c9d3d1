#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace Game::Scene
{
// The campaign's level screen, as far as leaving a level needs it: the stage it shows.
class LevelScreenSP : public VorlaEngine::MonoBehaviour
{
public:
    static LevelScreenSP* Instance;
    int32_t CurrentStage;

    void Awake();
    void SetStage(int32_t stage);
};
} // namespace Game::Scene
