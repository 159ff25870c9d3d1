// Fills the camera passes' view of play from the loader and the editor, which the camera room may not
// include.
#include "Game/Scene/Camera/CameraPassState.h"
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Loading/LevelLoader.h"

namespace Game::Scene
{
namespace
{
bool LevelPlayed()
{
    return LevelLoader::LevelCurrent != nullptr;
}

bool EditorWithoutLevel()
{
    return VorlaEngine::Object::op_Implicit(LevelEditor2::Instance) && LevelEditor2::LevelCurrent == nullptr;
}

const bool s_Linked = []
{
    CameraPassState::LevelPlayed = &LevelPlayed;
    CameraPassState::EditorWithoutLevel = &EditorWithoutLevel;
    return true;
}();
} // namespace
} // namespace Game::Scene
