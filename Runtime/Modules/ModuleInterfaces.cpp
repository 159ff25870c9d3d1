/*
 * Keeps one file-local pointer per optional module interface, with a getter and a setter for each.
 * A setter replaces the pointer and leaves the previous object alone, so whoever installed that
 * object still has to destroy it. Getters hand back the current value, null included, so callers
 * test the result before using it. The file also holds the default body of the animation
 * interface's skinning callback, which touches none of these slots.
 */
#include "Runtime/Modules/ModuleInterfaces.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Modules/AnimationBinding.h"

namespace
{
// Plain pointers: written before any worker thread starts, only read afterwards.
IAnimationStateNetworkProvider* g_AnimationStateNetworkProvider = nullptr;
// The null initialisers are constants, so the slots are already null before any dynamic
// initialiser runs.
IAnimation* g_Animation = nullptr;
IEnlighten* g_Enlighten = nullptr;
IPhysics2D* g_Physics2D = nullptr;
IPhysics* g_Physics = nullptr;
TextRendering::ITextRendering* g_TextRendering = nullptr;
// Separate from g_Physics: installing or clearing one leaves the other unchanged, so test the slot
// that is about to be used.
IRaycast* g_Raycast = nullptr;
ITerrainManager* g_TerrainManager = nullptr;
ITerrainPhysics* g_TerrainPhysics = nullptr;
IAudio* g_Audio = nullptr;
IUmbra* g_Umbra = nullptr;
IParticleSystem* g_ParticleSystem = nullptr;
} // namespace

IAnimationStateNetworkProvider* GetAnimationStateNetworkProvider()
{
    return g_AnimationStateNetworkProvider;
}

void SetAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider)
{
    g_AnimationStateNetworkProvider = provider;
}

IAnimation* GetIAnimation()
{
    return g_Animation;
}

void SetIAnimation(IAnimation* animation)
{
    g_Animation = animation;
}

IEnlighten* GetIEnlighten()
{
    return g_Enlighten;
}

void SetIEnlighten(IEnlighten* enlighten)
{
    g_Enlighten = enlighten;
}

IPhysics2D* GetIPhysics2D()
{
    return g_Physics2D;
}

void SetIPhysics2D(IPhysics2D* physics)
{
    g_Physics2D = physics;
}

IPhysics* GetIPhysics()
{
    return g_Physics;
}

void SetIPhysics(IPhysics* physics)
{
    g_Physics = physics;
}

TextRendering::ITextRendering* GetITextRendering()
{
    return g_TextRendering;
}

void SetITextRendering(TextRendering::ITextRendering* textRendering)
{
    g_TextRendering = textRendering;
}

IRaycast* GetIPhysXRaycast()
{
    return g_Raycast;
}

void SetIPhysXRaycast(IRaycast* raycast)
{
    g_Raycast = raycast;
}

ITerrainManager* GetITerrainManager()
{
    return g_TerrainManager;
}

void SetITerrainManager(ITerrainManager* terrainManager)
{
    g_TerrainManager = terrainManager;
}

ITerrainPhysics* GetITerrainPhysics()
{
    return g_TerrainPhysics;
}

void SetITerrainPhysics(ITerrainPhysics* terrainPhysics)
{
    g_TerrainPhysics = terrainPhysics;
}

IAudio* GetIAudio()
{
    return g_Audio;
}

void SetIAudio(IAudio* audio)
{
    g_Audio = audio;
}

IUmbra* GetIUmbra()
{
    return g_Umbra;
}

void SetIUmbra(IUmbra* umbra)
{
    g_Umbra = umbra;
}

IParticleSystem* GetIParticleSystem()
{
    return g_ParticleSystem;
}

void SetIParticleSystem(IParticleSystem* particleSystem)
{
    g_ParticleSystem = particleSystem;
}

// Fallback for a request without a pose: it reports the error, then still fills the output.
void IAnimation::SkinMatrixCallback(const SkinMatrixRequest& request)
{
    ErrorString("no animated pose. thread failure.");
    // Writes boneCount identity matrices so the request's output is not left unset; a count of
    // zero writes nothing.
    for (int32_t i = 0; i < request.boneCount; ++i)
    {
        request.outputMatrices[i].SetIdentity();
    }
}
