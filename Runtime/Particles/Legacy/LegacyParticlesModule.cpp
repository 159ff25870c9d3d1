/*
 * Connects the legacy particle classes to the engine. A static initialiser registers the classes,
 * fills the function slots for the animator, collider and renderer, and leaves two functions in
 * the module's engine entry. When the engine later reaches its initialise phase, the installed
 * hook puts the emitters' update into the player loop and the scene-integrated callbacks. The
 * animator's shared generator lives here as well, together with the class callbacks that re-seed
 * it.
 */
#include "Runtime/Particles/Legacy/LegacyParticlesModule.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"
#include "Runtime/Renderers/MeshFilter.h"

namespace
{
constexpr int32_t kAnimatorSeed = 2;

XorshiftRand g_AnimatorRandom(kAnimatorSeed);

void ReseedAnimatorRandom()
{
    g_AnimatorRandom.SetSeed(kAnimatorSeed);
}

void InitializeAnimatorClass()
{
    GetGlobalCallbacks().didLoadScene.Register(&ReseedAnimatorRandom);
}

void CleanupAnimatorClass()
{
    GetGlobalCallbacks().didLoadScene.Unregister(&ReseedAnimatorRandom);
}

// Fills the two lifecycle phases in which this module has no work.
void NoLegacyParticleStep() {}

// The value is of no interest; the variable exists so that the lambda runs during static
// initialisation.
const bool g_LegacyParticlesProvided = []
{
    RegisterLegacyParticleClasses();
    // The filter's slot is constant-initialised, so it is set whatever the order of initialisers.
    MeshFilter::SetMeshEmitterSetter(&MeshParticleEmitter::SetMeshFromFilter);
    // The slots are constant-initialised as well.
    LegacyParticleSlots& slots = GetLegacyParticleSlots();
    slots.ShouldAutodestruct = &ParticleAnimator::ShouldAutodestructSlot;
    slots.UpdateAnimator = &ParticleAnimator::UpdateAnimatorSlot;
    slots.UpdateParticleCollider = &WorldParticleCollider::UpdateParticleColliderSlot;
    slots.SetSceneUpdatePending = &ParticleRenderer::SetSceneUpdatePendingSlot;
    // Only pointers are stored at this point. The hooks are installed when the engine calls
    // through the entry, not while statics are still being initialised.
    EngineModuleEntry& entry = GetEngineModuleEntry(kEngineModuleLegacyParticles);
    entry.registerClasses = &RegisterLegacyParticleClasses;
    entry.installHooks = &InstallLegacyParticleHooks;
    return true;
}();
} // namespace

// Callers get the shared generator itself and not a copy, so each draw moves the sequence on for
// the other users too.
XorshiftRand& GetParticleAnimatorRandom()
{
    return g_AnimatorRandom;
}

void RegisterLegacyParticleClasses()
{
    // The first value is the factory. It is null for the base emitter, which is registered with
    // its size and class callbacks but has no function here to create one.
    RegisterClassImplementation(ParticleEmitter::kClassID,
                                ClassImplementation{nullptr, int32_t(sizeof(ParticleEmitter)),
                                                    &ParticleEmitter::InitializeClass, nullptr,
                                                    &ParticleEmitter::CleanupClass});
    RegisterClassImplementation(EllipsoidParticleEmitter::kClassID,
                                ClassImplementation{&ProduceObject<EllipsoidParticleEmitter>,
                                                    int32_t(sizeof(EllipsoidParticleEmitter)),
                                                    &EllipsoidParticleEmitter::InitializeClass, nullptr,
                                                    &EllipsoidParticleEmitter::CleanupClass});
    RegisterClassImplementation(
        MeshParticleEmitter::kClassID,
        ClassImplementation{&ProduceObject<MeshParticleEmitter>, int32_t(sizeof(MeshParticleEmitter)),
                            &MeshParticleEmitter::InitializeClass, nullptr, &MeshParticleEmitter::CleanupClass});
    // The animator's class callbacks are the local functions above, because its generator is kept
    // in this file.
    RegisterClassImplementation(ParticleAnimator::kClassID,
                                ClassImplementation{&ProduceObject<ParticleAnimator>, int32_t(sizeof(ParticleAnimator)),
                                                    &InitializeAnimatorClass, nullptr, &CleanupAnimatorClass});
    // The renderer and the world collider pass null for their class callbacks, so no class-wide
    // set-up or clean-up is registered for them.
    RegisterClassImplementation(ParticleRenderer::kClassID,
                                ClassImplementation{&ProduceObject<ParticleRenderer>, int32_t(sizeof(ParticleRenderer)),
                                                    nullptr, nullptr, nullptr});
    RegisterClassImplementation(WorldParticleCollider::kClassID,
                                ClassImplementation{&ProduceObject<WorldParticleCollider>,
                                                    int32_t(sizeof(WorldParticleCollider)), nullptr, nullptr, nullptr});
}

void InitializeLegacyParticles()
{
    // Assigning the slot again on a second start changes nothing, whereas registering a callback
    // again could make the emitters update twice after a scene load. That is why the removal comes
    // before the registration.
    GetPlayerLoopHooks().legacyParticlesUpdate = &ParticleEmitter::UpdateAllEmitters;
    // Once, however often the engine starts.
    GetGlobalCallbacks().didIntegrateScene.Unregister(&ParticleEmitter::UpdateAllEmitters);
    GetGlobalCallbacks().didIntegrateScene.Register(&ParticleEmitter::UpdateAllEmitters);
}

// Nothing runs here yet: InitializeLegacyParticles is called when the engine gets to that phase.
void InstallLegacyParticleHooks(EngineLifecycleHooks& hooks)
{
    hooks.Add(EngineLifecycleHooks::kInitialize, &InitializeLegacyParticles);
    hooks.Add(EngineLifecycleHooks::kPostInitialize, &NoLegacyParticleStep);
    hooks.Add(EngineLifecycleHooks::kShutdown, &NoLegacyParticleStep);
}
