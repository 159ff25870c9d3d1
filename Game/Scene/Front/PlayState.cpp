#include "Game/Scene/Services/PlayState.h"

#include "Game/Scene/Front/PauseIngame.h"

namespace Game::Scene::PlayState
{
bool Paused()
{
    return VorlaEngine::Object::op_Implicit(PauseIngame::Instance) && PauseIngame::Instance->IsPaused;
}
} // namespace Game::Scene::PlayState
