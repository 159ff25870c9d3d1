#include "Game/Scene/Services/PlayState.h"

#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Loading/LevelLoader.h"

namespace Game::Scene::PlayState
{
bool LevelInPlay()
{
    return LevelLoader::LevelCurrent != nullptr;
}

bool PausedInPlay()
{
    return LevelInPlay() && PauseIngame::Instance != nullptr && PauseIngame::Instance->IsPaused;
}
} // namespace Game::Scene::PlayState
