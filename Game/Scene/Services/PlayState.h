#pragma once

#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

// What the rooms below the front end ask of the pause and the touch input: answered by the front
// end, which owns both.
namespace Game::Scene::PlayState
{
// True while the pause controller exists and reports the pause.
bool Paused();
// The finger's world position as touch input last set it.
VorlaEngine::Vector3 PointerWorldPosition();
// The height a grabbed object is dragged at.
void SetDragHeight(float y);
// True while a level record is in play (the loader's current level).
bool LevelInPlay();
// The level screen's button lists, one a stage in stage order: how many there are, how many buttons
// list `stage` holds, and the look of button `index` of it (a `LevelButtonStatus`). Nothing for an
// index outside the lists.
int32_t LevelButtonListCount();
int32_t LevelButtonCount(int32_t stage);
void SetLevelButtonStatus(int32_t stage, int32_t index, int32_t status);
} // namespace Game::Scene::PlayState
