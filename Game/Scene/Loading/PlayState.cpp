/*
 * Stateless queries over the loader's current level and the pause object.
 */
#include "Game/Scene/Services/PlayState.h"

#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Loading/LevelLoader.h"

namespace Game::Scene::PlayState
{
bool LevelInPlay()
{
    return LevelLoader::LevelCurrent != nullptr;
}

bool Paused()
{
    // False without a live instance, whose IsPaused is then not read.
    return VorlaEngine::Object::op_Implicit(PauseIngame::Instance) && PauseIngame::Instance->IsPaused;
}
} // namespace Game::Scene::PlayState
