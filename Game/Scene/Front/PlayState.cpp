/*
 * Forwards pause, pointer and drag-height access to PauseIngame and Input2; with no live
 * PauseIngame the game counts as not paused.
 */
#include "Game/Scene/Services/PlayState.h"

#include "Game/Scene/Front/Input2.h"
#include "Game/Scene/Front/PauseIngame.h"

namespace Game::Scene::PlayState
{
bool Paused()
{
    return VorlaEngine::Object::op_Implicit(PauseIngame::Instance) && PauseIngame::Instance->IsPaused;
}

VorlaEngine::Vector3 PointerWorldPosition()
{
    return Input2::MouseWorldPosition;
}

void SetDragHeight(float y)
{
    Input2::fDragHeight = y;
}

} // namespace Game::Scene::PlayState
