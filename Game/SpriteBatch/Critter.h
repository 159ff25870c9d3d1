#pragma once

#include "Platform/Managed/ManagedTypes.h"

namespace VorlaEngine
{
class AudioSource;
} // namespace VorlaEngine

namespace Game
{
// The least of the simulation's critter that the game's audio manager reads; the simulation grows it.
struct Critter : Managed::Object
{
    // The critter's own voice source, made by the audio manager the first time it speaks.
    VorlaEngine::AudioSource* Vocalization;

    static Critter* New();
};
} // namespace Game
