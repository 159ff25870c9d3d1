#pragma once

#include "Game/Scene/Play/LevelObject2.h"
#include "Platform/Managed/CollectionTypes.h"

namespace Game::Scene
{
class ParticleWorldCreator;

// A breakable wall, as far as the zappers need it: the kind they never set off. Its debris and its
// own explosion come with the explosive objects.
class BreakableObject2 : public LevelObject2
{
public:
    ParticleWorldCreator* TropicalDebris;
    ParticleWorldCreator* NonTropicalDebris;
    Managed::ArrayOf<VorlaEngine::Color>* Colors;
    ParticleWorldCreator* Emitter;

    static void Construct(BreakableObject2* self) { LevelObject2::Construct(self); }
};
} // namespace Game::Scene
