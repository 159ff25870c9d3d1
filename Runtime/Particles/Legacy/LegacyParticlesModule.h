#pragma once

// The legacy particle module's start-up: its classes replace the class table's stand-ins, its
// engine hook puts the emitters' update in the player loop and after every scene load, and a mesh
// filter hands its mesh to the mesh emitter beside it.
#include "Runtime/Particles/Legacy/LegacyParticle.h"

struct EngineLifecycleHooks;

void RegisterLegacyParticleClasses();
void InstallLegacyParticleHooks(EngineLifecycleHooks& hooks);

// The engine hook: the player loop's legacy-particle slot and the scene-integrated callbacks.
void InitializeLegacyParticles();

// The animator's generator, seeded 2 and re-seeded after every scene load by the hooks this module
// gives the animator's class.
XorshiftRand& GetParticleAnimatorRandom();
