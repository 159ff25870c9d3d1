#pragma once

#include "Game/Scene/Play/LevelObject2.h"
#include "Platform/Managed/CollectionTypes.h"

namespace Game::Scene
{
class ParticleWorldCreator;

// A breakable wall: a blast (or the boss's drill) breaks it, leaving debris in the colours of the
// level's style; zappers never set it off.
class BreakableObject2 : public LevelObject2
{
public:
    ParticleWorldCreator* TropicalDebris;
    ParticleWorldCreator* NonTropicalDebris;
    Managed::ArrayOf<VorlaEngine::Color>* Colors;
    ParticleWorldCreator* Emitter;

    static void Construct(BreakableObject2* self) { LevelObject2::Construct(self); }

    // Picks the debris emitter of the level's style and detaches it, so the debris outlives the wall.
    void Start();
    void Break();
};
} // namespace Game::Scene
