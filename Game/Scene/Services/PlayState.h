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
} // namespace Game::Scene::PlayState
