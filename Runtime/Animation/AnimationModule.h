#pragma once

#include "Runtime/Modules/AnimationBinding.h"

struct EngineLifecycleHooks;

// The animation module's interface: its binding slot hands a handler to the binding cache. Made by
// the module's install hook at engine initialisation and deleted by its uninstall hook at shutdown.
class KinovoAnimation final : public IAnimation
{
public:
    void RegisterAnimationBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding) override;
    // Only for animators without a transform hierarchy; the first hash without a skeleton node
    // writes 65535, stops and is reported. Skeletons of more than 65535 nodes are refused.
    bool BindSkeletonBones(Object& animator, const uint32_t* hashes, int32_t count, uint16_t* indices) override;
    JobBatchHandle* GetAnimatorFence(Object& animator) override;
    // Each bone's global pose node under the inverse of the root (no scale), times its bind pose
    // with mesh data; a bone index past the pose gives the identity.
    void SkinMatrixCallback(const SkinMatrixRequest& request) override;
};

// Hands the class table the hooks of the module's classes, in this order: Animation (111),
// AnimationClip (74), AnimatorController (91), Animator (95), Avatar (90), AnimatorOverrideController
// (221). The abstract RuntimeAnimatorController (93) and Motion (207) keep only the table's register
// hook.
// No class gets a post-initialise hook.
void RegisterAnimationModuleClasses();

// Puts the module's hooks into the engine's life-cycle lists: an empty hook into the
// post-initialise list, the install hook into the initialise list and the uninstall hook into the
// shutdown list. A full list leaves its hook out (the list reports it).
void RegisterAnimationModule(EngineLifecycleHooks& hooks);

// Creates the module's interface, installs it with SetIAnimation and runs the binding handlers'
// start-up steps, which hand each handler to it once. Nothing when an interface is installed.
void InstallAnimationModule();
// Takes the interface from GetIAnimation, deletes it and installs null.
void UninstallAnimationModule();
