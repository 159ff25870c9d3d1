#pragma once

// What the rooms below the loader ask of the level in play: answered by the loader's room, which
// knows the current level and the pause.
namespace Game::Scene::PlayState
{
// True while a level is in play (the loader's current level is set).
bool LevelInPlay();
// True while the pause controller exists and reports the pause.
bool Paused();
} // namespace Game::Scene::PlayState
