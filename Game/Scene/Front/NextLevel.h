#pragma once

#include "Game/Scene/Front/MenuAction.h"

namespace Game::Scene
{
// The level-end panel's Next button: the panel goes, the load screen shows and the campaign's next
// level starts, as the level chooser starts a level.
class NextLevel : public MenuAction
{
public:
    void Init();
};
} // namespace Game::Scene
