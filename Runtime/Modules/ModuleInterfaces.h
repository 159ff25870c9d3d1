#pragma once

// Process-wide slots for the interfaces of the optional modules. Each module installs its interface
// object when it is created and sets the slot back to null at its clean-up; the registry owns
// nothing. Every slot starts null, and callers skip the work of a module whose slot is null.
// Slots are written on the main thread before any worker runs and read from any thread afterwards.

class IAnimationStateNetworkProvider;
class IAnimation;
class IEnlighten;
class IPhysics2D;
class IPhysics;

namespace TextRendering
{
class ITextRendering;
} // namespace TextRendering
class IRaycast;
class ITerrainManager;
class ITerrainPhysics;
class IAudio;
class IUmbra;
class IParticleSystem;

IAnimationStateNetworkProvider* GetAnimationStateNetworkProvider();
void SetAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider);

IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* animation);

IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* enlighten);

IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* physics);

IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* physics);

TextRendering::ITextRendering* GetITextRendering();
void SetITextRendering(TextRendering::ITextRendering* textRendering);

// The 3D physics module's ray casts.
IRaycast* GetIPhysXRaycast();
void SetIPhysXRaycast(IRaycast* raycast);

ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* terrainManager);

ITerrainPhysics* GetITerrainPhysics();
void SetITerrainPhysics(ITerrainPhysics* terrainPhysics);

IAudio* GetIAudio();
void SetIAudio(IAudio* audio);

// The occlusion module.
IUmbra* GetIUmbra();
void SetIUmbra(IUmbra* umbra);

IParticleSystem* GetIParticleSystem();
void SetIParticleSystem(IParticleSystem* particleSystem);
