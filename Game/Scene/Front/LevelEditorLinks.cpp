// Gives the level editor the touch controller's sorting depth, which the editor room may not include.
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Front/Input2.h"

namespace Game::Scene
{
namespace
{
const bool s_Linked = []
{
    LevelEditor2::SortLayerDepth = &Input2::SortLayerDepth;
    return true;
}();
} // namespace
} // namespace Game::Scene
