/*
 * Both queries start null, which their readers take as false.
 */
#include "Game/Scene/Camera/CameraPassState.h"

namespace Game::Scene
{
CameraPassState::Query CameraPassState::LevelPlayed = nullptr;
CameraPassState::Query CameraPassState::EditorWithoutLevel = nullptr;
} // namespace Game::Scene
