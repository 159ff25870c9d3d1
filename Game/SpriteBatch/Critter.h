#pragma once

#include "Game/SpriteBatch/LevelObject.h"

namespace VorlaEngine
{
class AudioSource;
} // namespace VorlaEngine

namespace Game
{
// The least of the simulation's critter that the game's audio manager reads; the simulation grows it.
struct Critter : LevelObject
{
    // The critter's own voice source, made by the audio manager the first time it speaks; not stored.
    VorlaEngine::AudioSource* Vocalization;

    static void Construct(Critter* self);
    static Critter* New();
};
} // namespace Game
