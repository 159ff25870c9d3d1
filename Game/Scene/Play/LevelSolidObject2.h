#pragma once

#include "Game/Scene/Play/LevelObject2.h"
#include "ScriptAPI/Engine/Bounds.h"

namespace Game::Scene
{
// A square or oblong solid block. Its box collider is the one the level's collider merge
// (EdgeConsolidator) replaces once the level is built.
class LevelSolidObject2 : public LevelObject2
{
public:
    // The world bounds of its collider, taken at Start.
    VorlaEngine::Bounds Bounds;

    // Names the object after its place, so that blocks are told apart in the scene.
    void Start();
};
} // namespace Game::Scene
