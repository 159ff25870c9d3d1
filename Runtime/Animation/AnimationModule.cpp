// The animation module's registration: its classes' hooks, its life-cycle hooks and the interface
// they install.
#include "Runtime/Animation/AnimationModule.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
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
// The clip's old field names are among the serializer's built-in renames, and the controllers
// release nothing at clean-up: these hooks have nothing to do.
void NoClassWork() {}

void NoPostInitialize() {}

template <class T>
ClassImplementation ImplementationOf(ClassHookFunction initialize, ClassHookFunction cleanup)
{
    return ClassImplementation{&ProduceObject<T>, int32_t(sizeof(T)), initialize, nullptr, cleanup};
}
} // namespace

void RegisterAnimationModuleClasses()
{
    RegisterClassImplementation(Animation::kClassID,
                                ImplementationOf<Animation>(&Animation::InitializeClass, &Animation::CleanupClass));
    RegisterClassImplementation(AnimationClip::kClassID, ImplementationOf<AnimationClip>(&NoClassWork, &NoClassWork));
    RegisterClassImplementation(AnimatorController::kClassID, ImplementationOf<AnimatorController>(
                                                                  &AnimatorController::InitializeClass, &NoClassWork));
    RegisterClassImplementation(Animator::kClassID,
                                ImplementationOf<Animator>(&Animator::InitializeClass, &Animator::CleanupClass));
    RegisterClassImplementation(Avatar::kClassID, ImplementationOf<Avatar>(nullptr, nullptr));
    RegisterClassImplementation(
        AnimatorOverrideController::kClassID,
        ImplementationOf<AnimatorOverrideController>(&AnimatorOverrideController::InitializeClass, &NoClassWork));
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
const bool g_AnimationModuleProvided = []
{
    RegisterAnimationModuleClasses();
    EngineModuleEntry& entry = GetEngineModuleEntry(kEngineModuleAnimation);
    entry.registerClasses = &RegisterAnimationModuleClasses;
    entry.installHooks = &RegisterAnimationModule;
    return true;
}();
} // namespace
