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
#include "Runtime/Animation/AvatarConstant.h"
#include "Runtime/Animation/kinovo/Skeleton.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Renderers/Mesh/SharedMeshData.h"
#include "Runtime/Renderers/RendererAnimationBinding.h"
#include "Runtime/Renderers/Skinning/BlendshapePropertyBinding.h"
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"
#include "Runtime/Scripting/MonoBehaviourAnimationBinding.h"

// Without a binding cache the handler is dropped silently, so the cache must exist before the
// handlers are registered.
void KinovoAnimation::RegisterAnimationBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding)
{
    if (AnimationBindingCache* cache = AnimationBindingCache::Get())
    {
        cache->RegisterCustomBinding(classID, bindingKind, binding);
    }
}

namespace
{
// clang-format off
const char* const kBonesDoNotMatch = "The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar is generated in optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.";
// clang-format on
} // namespace

// Turns bone path hashes into skeleton node indices for an animator. False comes back silently for
// another kind of object, an animator with a transform hierarchy or one without a skeleton; a
// failed lookup is reported as an error. After false, `indices` may be partly written.
bool KinovoAnimation::BindSkeletonBones(Object& object, const uint32_t* hashes, int32_t count, uint16_t* indices)
{
    auto* animator = dynamic_cast<Animator*>(&object);
    if (animator == nullptr || animator->GetHasTransformHierarchy())
    {
        return false;
    }
    const AvatarConstant* avatar = animator->GetAvatarConstant();
    const kinovo::Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton == nullptr)
    {
        return false;
    }
    const Avatar* asset = animator->GetAvatar();
    // 65535 stands for a missing node, so larger skeletons cannot be indexed in 16 bits.
    bool allFound = skeleton->m_Count <= 0xFFFF;
    // An oversized skeleton skips the loop and goes straight to the error below; a count of 0
    // succeeds without writing anything.
    for (int32_t i = 0; allFound && i < count; ++i)
    {
        const int32_t node = kinovo::FindSkeletonNode(*skeleton, hashes[i]);
        // The cast comes before the check, so a missing node's -1 is stored as 65535.
        indices[i] = uint16_t(node);
        allFound = node >= 0;
    }
    if (allFound)
    {
        return true;
    }
    ErrorStringObject(FormatString(kBonesDoNotMatch, asset != nullptr ? asset->GetName() : "NULL").c_str(),
                      asset != nullptr ? asset->GetInstanceID() : 0);
    return false;
}

// The pointer leads into the animator itself, so it is valid only as long as the animator; null
// for any other object.
JobBatchHandle* KinovoAnimation::GetAnimatorFence(Object& object)
{
    auto* animator = dynamic_cast<Animator*>(&object);
    return animator != nullptr ? &animator->GetJobFence() : nullptr;
}

// Fills one matrix per bone in three steps: the global node transforms are copied from the
// animator's pose, the pose is handed back, then the root inverse and the bind poses are
// multiplied in.
void KinovoAnimation::SkinMatrixCallback(const SkinMatrixRequest& request)
{
    auto* animator = dynamic_cast<Animator*>(request.animator);
    // Set while the pose is fetched and passed back on release, so both calls must share this
    // variable.
    bool built = false;
    kinovo::SkeletonPose* pose = animator != nullptr ? animator->GetGlobalSkeletonPose(built) : nullptr;
    Matrix4x4f root;
    root.SetIdentity();
    if (pose != nullptr && pose->m_Count > 0)
    {
        // A root index past the pose falls back to node 0.
        const xform& rootX = pose->m_X[request.rootSkeletonIndex < pose->m_Count ? request.rootSkeletonIndex : 0];
        const Vector3f position(rootX.t.x, rootX.t.y, rootX.t.z);
        const Quaternionf rotation = NormalizeSafe(Quaternionf{rootX.q.x, rootX.q.y, rootX.q.z, rootX.q.w});
        root.SetTRInverse(position, rotation);
        for (int32_t i = 0; i < request.boneCount; ++i)
        {
            const uint16_t index = request.skeletonIndices[i];
            if (index >= pose->m_Count)
            {
                // Only the node's own transform becomes the identity; with mesh data the root
                // inverse and the bind pose are still applied to it below.
                request.outputMatrices[i].SetIdentity();
                continue;
            }
            const xform& node = pose->m_X[index];
            request.outputMatrices[i].SetTRS(Vector3f(node.t.x, node.t.y, node.t.z),
                                             NormalizeSafe(Quaternionf{node.q.x, node.q.y, node.q.z, node.q.w}),
                                             Vector3f(node.s.x, node.s.y, node.s.z));
        }
    }
    else
    {
        // The root stays the identity on this path, so with mesh data each output ends as its bind
        // pose alone.
        ErrorString("no animated pose. thread failure.");
        for (int32_t i = 0; i < request.boneCount; ++i)
        {
            request.outputMatrices[i].SetIdentity();
        }
    }
    if (animator != nullptr)
    {
        // Runs for a null pose too, and only after the last read of the pose.
        animator->ReleaseGlobalSkeletonPose(pose, built);
    }
    // With fewer bind poses than bones, or no mesh data, this whole step is skipped and the
    // outputs stay global node transforms, without the root inverse.
    if (request.sharedMeshData != nullptr && request.boneCount > 0 &&
        request.sharedMeshData->m_BindPose.size() >= size_t(request.boneCount))
    {
        // The vectorised kernel's header clashes with the mesh's skin records, so the product is
        // formed here.
        const Matrix4x4f* bindPoses = request.sharedMeshData->m_BindPose.data();
        for (int32_t i = 0; i < request.boneCount; ++i)
        {
            // Built in a copy because the output matrix is both a factor and the destination. A
            // vertex meets the bind pose first, then the node, then the root inverse.
            Matrix4x4f product = root;
            product *= request.outputMatrices[i];
            product *= bindPoses[i];
            request.outputMatrices[i] = product;
        }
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
    Animator::RegisterImplementation();
    Avatar::RegisterImplementation();
    AnimatorOverrideController::RegisterImplementation();
}

void InstallAnimationModule()
{
    // The early return keeps a second call from leaking the first interface and from handing over
    // the handlers twice.
    if (GetIAnimation() != nullptr)
    {
        return;
    }
    // Must come before the start-up steps below, since they reach the interface through its global
    // slot.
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
    // The slot is cleared before the delete, so a lookup during destruction finds null and not a
    // dying object.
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
    // Runs during static initialisation; the constant exists only to trigger it. Only two function
    // pointers are stored here, and nothing is registered until the engine calls them.
    EngineModuleEntry& entry = GetEngineModuleEntry(kEngineModuleAnimation);
    entry.registerClasses = &RegisterAnimationModuleClasses;
    entry.installHooks = &RegisterAnimationModule;
    return true;
}();
} // namespace
