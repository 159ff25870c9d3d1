#pragma once

// What the rooms below the front end ask of the pause: answered by the front end, which owns it.
namespace Game::Scene::PlayState
{
// True while the pause controller exists and reports the pause.
bool Paused();
} // namespace Game::Scene::PlayState
