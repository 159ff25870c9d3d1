// The animation module's registration: its classes' hooks, its life-cycle hooks and the interface
// they install.
#include "Runtime/Animation/AnimationModule.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Renderers/RendererAnimationBinding.h"
#include "Runtime/Renderers/Skinning/BlendshapePropertyBinding.h"
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"
#include "Runtime/Scripting/MonoBehaviourAnimationBinding.h"

void KinovoAnimation::RegisterAnimationBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding)
{
    if (AnimationBindingCache* cache = AnimationBindingCache::Get())
    {
        cache->RegisterCustomBinding(classID, bindingKind, binding);
    }
}

namespace
{
void NoPostInitialize() {}
} // namespace

void RegisterAnimationModuleClasses()
{
    Animation::RegisterImplementation();
    AnimationClip::RegisterImplementation();
    AnimatorController::RegisterImplementation();
    Avatar::RegisterImplementation();
    AnimatorOverrideController::RegisterImplementation();
}

void InstallAnimationModule()
{
    if (GetIAnimation() != nullptr)
    {
        return;
    }
    SetIAnimation(new KinovoAnimation());
    InitializeBlendshapePropertyBinding();
    InitializeRendererAnimationBindings();
    InitializeSpriteRendererAnimationBinding();
    InitializeMonoBehaviourAnimationBinding();
}

void UninstallAnimationModule()
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr)
    {
        return;
    }
    SetIAnimation(nullptr);
    delete animation;
}

void RegisterAnimationModule(EngineLifecycleHooks& hooks)
{
    hooks.Add(EngineLifecycleHooks::kPostInitialize, &NoPostInitialize);
    hooks.Add(EngineLifecycleHooks::kInitialize, &InstallAnimationModule);
    hooks.Add(EngineLifecycleHooks::kShutdown, &UninstallAnimationModule);
}

namespace
{
// The classes register themselves at start-up as well (see RegisterImplementation), so a program
// without the module still gets their hooks; the entry repeats the same calls for the engine's
// class registration.
const bool g_AnimationModuleProvided = []
{
    EngineModuleEntry& entry = GetEngineModuleEntry(kEngineModuleAnimation);
    entry.registerClasses = &RegisterAnimationModuleClasses;
    entry.installHooks = &RegisterAnimationModule;
    return true;
}();
} // namespace
