/*
 * Ties an animator to its avatar, controller, bound transforms and evaluation records, and keeps
 * that binding in step with loading, deactivation, edits and visibility. Bind starts from Unbind
 * and builds in order: avatar constant, skeleton bindings, controller bindings, records, behaviour
 * copies and the clip cache. Messages about a changed controller, motion or avatar only unbind;
 * EnsureBound and GetAvatarConstant bind again on demand. Jobs may still be using the records, so
 * releasing them first waits for the job fence. Renderer callbacks keep m_Visible current, and
 * coming into view triggers an immediate update.
 */
#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarRootSearch.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/HumanNameTables.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <span>
#include <type_traits>

namespace
{
// The stored type-tree flag of the root-motion, velocity-blending and hierarchy switches.
constexpr int32_t kAnimatorSwitchMetaFlag = 0x800000;
// Hidden and not saved: a behaviour clone belongs to its animator alone.
constexpr HideFlags kBehaviourCloneHideFlags = 61;

xform WorldXform(const Transform& transform)
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    const Vector3f scale = transform.GetLossyScale();
    xform x;
    x.t = float4(position.x, position.y, position.z, 0.0f);
    x.q = float4(rotation.x, rotation.y, rotation.z, rotation.w);
    x.s = float4(scale.x, scale.y, scale.z, 1.0f);
    return x;
}

// A script behaviour whose class is not shared between animators: the kind each animator copies.
MonoBehaviour* UnsharedBehaviour(InstanceID id)
{
    auto* behaviour = dynamic_cast<MonoBehaviour*>(DereferenceInstanceID(id));
    // A behaviour without a script cache is treated like a shared one, so it is neither copied nor
    // destroyed.
    if (behaviour == nullptr || behaviour->GetScriptCache() == nullptr ||
        behaviour->GetScriptCache()->isSharedBetweenAnimators)
    {
        return nullptr;
    }
    return behaviour;
}

Animator& AnimatorOf(Object* receiver)
{
    // The unchecked cast relies on the handlers being registered for Animator's class ID alone.
    return *static_cast<Animator*>(receiver);
}

void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    AnimatorOf(receiver).OnTransformChanged(data.GetInt());
}

void HandleModification(Object* receiver, int32_t, MessageData&)
{
    // Only drops the binding, so several changes in a row do not each cause a full Bind.
    AnimatorOf(receiver).Unbind();
}

void HandleComponentAdded(Object* receiver, int32_t, MessageData& data)
{
    auto* component = data.GetPointer<Vorla::Component>();
    if (component != nullptr && component->IsDerivedFrom(Renderer::kClassID))
    {
        // The whole list is rebuilt, because the new renderer may have to be tracked and its
        // callback registered.
        AnimatorOf(receiver).CollectRenderers();
    }
}
} // namespace

Animator::Animator(MemLabelIdentifier label)
    : Behaviour(label)
    , m_Allocator(kMemAnimation)
    , m_Renderers(kMemAnimation)
    , m_BehaviourInstances(kMemAnimation)
    , m_AvatarLink(this)
    , m_ControllerLink(this)
    , m_AnimationClipCache(kMemAnimation)
{
}

Animator::~Animator()
{
    ReleaseRecords();
}

void Animator::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleTransformChanged, kMessageParamInt);
    RegisterMessageHandler(kClassID, kDidModifyAnimatorController, &HandleModification);
    RegisterMessageHandler(kClassID, kDidModifyMotion, &HandleModification);
    RegisterMessageHandler(kClassID, kDidModifyAvatar, &HandleModification);
    RegisterMessageHandler(kClassID, kDidAddComponent, &HandleComponentAdded, Vorla::Component::kClassID);
    CreateAnimatorManager();
    HumanNameTables::Build();
}

void Animator::CleanupClass()
{
    DestroyAnimatorManager();
    HumanNameTables::Release();
}

// The order of these calls is the stored layout, shared by all the transfer kinds. A new field
// needs a place in that order and, for corrupt records, a saved copy in Transfer_SafeRead.
template <class TransferT>
void Animator::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.DeclareVersion(kLayoutVersion);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    bool updateModeRead = false;
    // Only the safe reader handles older layouts. Up to version 2 the mode was stored as a single
    // bool, which is turned into the matching update mode; the newer field is then not looked for.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        if (transfer.FileVersionAtMost(2))
        {
            bool animatePhysics = false;
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
            m_UpdateMode = animatePhysics ? kUpdateAnimatePhysics : kUpdateNormal;
            updateModeRead = true;
        }
    }
    if (!updateModeRead)
    {
        transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    }
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kAnimatorSwitchMetaFlag);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kAnimatorSwitchMetaFlag);
    // The padding after each pair of bools is part of the layout; moving it would shift all the
    // fields that follow.
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kAnimatorSwitchMetaFlag);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization");
    transfer.Align();
}

template void Animator::Transfer(TypeTreeTransfer&);

void Animator::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Animator::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Animator::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void Animator::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "Animator", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void Animator::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// A record found corrupt part-way leaves the component as it was.
void Animator::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // Copies of every field that Transfer can overwrite, including the GameObject and enabled byte
    // handled by the base class. TransferRoot reads straight into the members, so corruption is
    // known only after some have changed.
    Vorla::GameObject* const gameObject = GetGameObjectPtr();
    const uint8_t enabled = EnabledByteForTransfer();
    const PPtr<Avatar> avatar = m_Avatar;
    const PPtr<RuntimeAnimatorController> controller = m_Controller;
    const int32_t cullingMode = m_CullingMode;
    const int32_t updateMode = m_UpdateMode;
    const bool switches[4] = {m_ApplyRootMotion, m_LinearVelocityBlending, m_HasTransformHierarchy,
                              m_AllowConstantClipSamplingOptimization};
    transfer.TransferRoot(*this, "Animator");
    if (transfer.IsCorrupt())
    {
        SetGameObjectInternal(gameObject);
        EnabledByteForTransfer() = enabled;
        m_Avatar = avatar;
        m_Controller = controller;
        m_CullingMode = cullingMode;
        m_UpdateMode = updateMode;
        m_ApplyRootMotion = switches[0];
        m_LinearVelocityBlending = switches[1];
        m_HasTransformHierarchy = switches[2];
        m_AllowConstantClipSamplingOptimization = switches[3];
    }
}

void Animator::Reset()
{
    Behaviour::Reset();
    m_CullingMode = kCullingAlwaysAnimate;
    m_ApplyRootMotion = false;
    m_UpdateMode = kUpdateNormal;
    m_HasTransformHierarchy = true;
}

void Animator::CleanupBeforeDelete()
{
    // Deletion without deactivation (a lone component, a failed load) still leaves no record, no
    // renderer that could call back and no behaviour copy; the bound targets are still there to be
    // let go of.
    ClearRenderers();
    ReleaseRecords();
    m_AvatarLink.Clear();
    m_ControllerLink.Clear();
    DestroyBehaviourClones();
    // CleanupClass destroys the manager, so there may be none left to be removed from.
    if (AnimatorManager* manager = GetAnimatorManager())
    {
        manager->RemoveAnimator(*this);
    }
    Behaviour::CleanupBeforeDelete();
}

void Animator::AfterLoad(int32_t mode)
{
    Behaviour::AfterLoad(mode);
    const bool inNormal = m_UpdateListIndex >= 0;
    const bool inFixed = m_FixedUpdateListIndex >= 0;
    // The loaded update mode may no longer fit the list the animator is in. Normal and unscaled
    // time belong to the normal list, physics to the fixed one, any other mode to neither. An
    // animator in the normal list that loads as physics is taken out here and added again below.
    const bool inWrongList = (m_UpdateMode == kUpdateNormal || m_UpdateMode == kUpdateUnscaledTime)
                                 ? inFixed
                                 : (m_UpdateMode == kUpdateAnimatePhysics ? inNormal : inNormal || inFixed);
    if (inWrongList)
    {
        RemoveFromUpdateLists();
    }
    // Rebuilds the binding from the references just loaded; on an inactive GameObject this only
    // releases the old one.
    Bind();
    CollectRenderers();
    // Read again because the removal above may have changed both indices.
    const bool listed = m_UpdateListIndex >= 0 || m_FixedUpdateListIndex >= 0;
    const bool hasController = m_Controller.GetInstanceID() != 0;
    if (listed && (!hasController || !IsAddedToManager()))
    {
        RemoveFromUpdateLists();
    }
    else if (!listed && hasController && IsAddedToManager())
    {
        AddToUpdateLists();
    }
}

void Animator::HandleDeactivation(int32_t operation)
{
    Behaviour::HandleDeactivation(operation);
    // Bind refuses an inactive GameObject, so the records stay released until it is active again.
    Unbind();
    ClearRenderers();
}

void Animator::AddToUpdateLists()
{
    if (AnimatorManager* manager = GetAnimatorManager())
    {
        manager->AddAnimator(*this);
    }
}

void Animator::RemoveFromUpdateLists()
{
    if (AnimatorManager* manager = GetAnimatorManager())
    {
        manager->RemoveAnimator(*this);
    }
}

// Avatar memory without controller memory does not count as bound. GetAvatarConstant asks for
// less: the avatar memory is enough for it.
bool Animator::IsBound() const
{
    return m_Records.m_AvatarMemory != nullptr && !m_Records.m_AvatarMemory->m_ControllerMemory.IsNull();
}

const StateMachineBehaviourVectorDescription* Animator::GetBehaviourDescription() const
{
    const RuntimeAnimatorController* controller = GetController();
    return controller != nullptr ? &controller->GetStateMachineBehaviourVectorDescription() : nullptr;
}

Avatar* Animator::GetAvatar() const
{
    return dynamic_cast<Avatar*>(DereferenceInstanceID(m_Avatar.GetInstanceID()));
}

RuntimeAnimatorController* Animator::GetController() const
{
    return dynamic_cast<RuntimeAnimatorController*>(DereferenceInstanceID(m_Controller.GetInstanceID()));
}

const AvatarConstant* Animator::GetAvatarConstant()
{
    if (m_Records.m_AvatarMemory == nullptr)
    {
        // Bind gives up early on an inactive GameObject, so records are not guaranteed to exist
        // afterwards.
        Bind();
    }
    return m_Records.m_AvatarConstant;
}

// Finds the transform at which the avatar's skeleton starts, falling back to the animator's own
// one when there is no skeleton or no match. It reads the constant from m_Records, so Bind must
// store it there first. The result is null only if the animator has no transform.
Transform* Animator::ResolveAvatarRoot() const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    Transform* own = gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr;
    const AvatarConstant* avatar = m_Records.m_AvatarConstant;
    if (own == nullptr || avatar == nullptr || avatar->m_AvatarSkeleton.IsNull())
    {
        return own;
    }
    const std::span<const uint32_t> nameIDs(avatar->m_SkeletonNameIDArray.begin(), avatar->m_SkeletonNameIDArray.size);
    Transform* found = FindAvatarRoot(*avatar->m_AvatarSkeleton, nameIDs, *own, m_HasTransformHierarchy);
    return found != nullptr ? found : own;
}

// Binds if needed and reports the real outcome, since Bind returns nothing and can stop early.
bool Animator::EnsureBound()
{
    if (!IsBound())
    {
        Bind();
    }
    return IsBound();
}

// Builds everything needed for evaluation, or leaves the animator unbound. It can succeed without
// a controller: the avatar records then exist, but there are no behaviours and no cached clips.
void Animator::Bind()
{
    Unbind();
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr;
    if (transform == nullptr || !gameObject->IsActiveInHierarchy())
    {
        return;
    }
    AvatarConstant* avatarConstant = nullptr;
    if (Avatar* avatar = GetAvatar())
    {
        avatarConstant = avatar->GetAsset();
        // The link is made before the constant is checked, so an avatar that yields none still has
        // this animator among its users.
        avatar->GetUserList().AddUser(m_AvatarLink);
    }
    if (avatarConstant == nullptr)
    {
        // Stands in for a missing avatar. The flag set below records that this constant belongs to
        // the animator; one taken from an Avatar is only borrowed and must not be destroyed by
        // ReleaseRecords.
        avatarConstant = CreateAvatarConstant(m_Allocator);
        if (avatarConstant == nullptr)
        {
            m_AvatarLink.Clear();
            return;
        }
        m_OwnsAvatarConstant = true;
    }
    // The root search reads the constant in use.
    m_Records.m_AvatarConstant = avatarConstant;
    Transform* avatarRoot = ResolveAvatarRoot();
    // Both variants take the same inputs; without a transform hierarchy the bones cannot be bound
    // as individual transforms, hence the other binder.
    m_SkeletonBindings = m_HasTransformHierarchy
                             ? BindSkeletonTransforms(*avatarRoot, avatarConstant, m_Allocator)
                             : BindSkeletonTransformsOptimized(*avatarRoot, avatarConstant, m_Allocator);

    kinovo::EvaluationBindingInput input;
    input.avatar = avatarConstant;
    input.hasTransformHierarchy = m_HasTransformHierarchy;
    input.avatarX = WorldXform(*transform);
    input.curveCountFromSet = m_AllowConstantClipSamplingOptimization;
    RuntimeAnimatorController* controller = GetController();
    const ControllerConstant* controllerConstant = nullptr;
    const ControllerBindingSet* bindingSet = nullptr;
    if (controller != nullptr)
    {
        controller->GetUserList().AddUser(m_ControllerLink);
        controllerConstant = controller->GetControllerConstant();
        bindingSet = controller->GetBindingSet();
    }
    // Either one alone is of no use. If one is missing, input.controller stays null and only the
    // avatar part is bound.
    if (controllerConstant != nullptr && bindingSet != nullptr)
    {
        m_ControllerBindings =
            m_HasTransformHierarchy
                ? BindGenericAnimation(*bindingSet, *transform, avatarConstant, controllerConstant,
                                       m_AllowConstantClipSamplingOptimization, m_Allocator)
                : BindGenericAnimationOptimized(*bindingSet, *transform, avatarConstant, controllerConstant,
                                                m_AllowConstantClipSamplingOptimization, m_Allocator);
        const ControllerInputBindings* bound =
            m_ControllerBindings != nullptr ? m_ControllerBindings->inputBindings : nullptr;
        // The controller goes into the input only together with the value layout and defaults that
        // were bound for it, never on its own.
        if (bound != nullptr && bound->valueConstant != nullptr)
        {
            input.controller = controllerConstant;
            input.set = bindingSet->animationSet;
            input.values = bound->valueConstant;
            input.defaults = bound->defaultValues;
        }
    }
    kinovo::EvaluationRecords records;
    if (!kinovo::BindEvaluationRecords(input, records, m_Allocator))
    {
        // Out of memory: everything made so far goes back and the animator stays unbound.
        Unbind();
        return;
    }
    // Replaces the provisional records, which held just the avatar constant for the root search.
    m_Records = records;
    if (input.controller == nullptr)
    {
        return;
    }
    // Set only after the records were made, so a Bind that fails leaves both pointers null as
    // ReleaseRecords set them.
    m_ControllerConstant = controllerConstant;
    m_BindingSet = bindingSet;
    InstantiateBehaviours(*controller);
    CacheAnimationClips();
}

// Undoes Bind and can be called when nothing is bound, as Bind itself does first.
void Animator::Unbind()
{
    m_AnimationClipCache.clear();
    // Listeners are told before the records are released, while what they may hold pointers into
    // still exists.
    InvokeEventCallbacks(kAnimatorBindingsCleared);
    ReleaseRecords();
    m_ControllerLink.Clear();
    m_AvatarLink.Clear();
    DestroyBehaviourClones();
}

void Animator::ReleaseRecords()
{
    // Must come first: a job still running could be using the bindings and records freed below.
    WaitForJobFence();
    DestroyAnimatorGenericBindings(m_ControllerBindings, m_Allocator);
    m_ControllerBindings = nullptr;
    DestroySkeletonTransformBindings(m_SkeletonBindings, m_Allocator);
    m_SkeletonBindings = nullptr;
    // The pointer is taken out before m_Records is unbound, and the constant is destroyed after
    // it, so nothing being unbound can refer to a constant already gone. It stays null for a
    // borrowed constant.
    AvatarConstant* owned = m_OwnsAvatarConstant ? m_Records.m_AvatarConstant : nullptr;
    kinovo::UnbindEvaluationRecords(m_Records, m_Allocator);
    DestroyAvatarConstant(owned, m_Allocator);
    m_OwnsAvatarConstant = false;
    m_ControllerConstant = nullptr;
    m_BindingSet = nullptr;
}

void Animator::WaitForJobFence()
{
    if (!m_JobFence.IsEmpty())
    {
        AwaitJobBatch(m_JobFence);
        // An empty handle makes the next wait return at once and keeps a finished batch from being
        // awaited twice.
        m_JobFence = JobBatchHandle();
    }
}

// Fills m_BehaviourInstances with one ID per entry of the controller's list, in the same order.
// Shared behaviours keep their own ID, unshared ones get that of a fresh copy. A shared A, an
// unshared B and a C that cannot be copied give A, the copy of B, and 0.
void Animator::InstantiateBehaviours(const RuntimeAnimatorController& controller)
{
    m_BehaviourInstances.clear();
    for (const PPtr<MonoBehaviour>& reference : controller.GetStateMachineBehaviours())
    {
        m_BehaviourInstances.push_back(reference.GetInstanceID());
    }
    m_MultiThreadedStateMachine = controller.IsMultiThreadedStateMachine();
    // By reference, because a copy's ID replaces that of its source in place.
    for (InstanceID& id : m_BehaviourInstances)
    {
        MonoBehaviour* source = UnsharedBehaviour(id);
        if (source == nullptr)
        {
            continue;
        }
        Object* clone = CloneObject(*source);
        auto* cloned = dynamic_cast<MonoBehaviour*>(clone);
        if (cloned == nullptr)
        {
            // Kept as 0: the sender skips the place.
            if (clone != nullptr)
            {
                DestroyObjectChecked(clone, true);
            }
            id = 0;
            continue;
        }
        cloned->SetHideFlags(kBehaviourCloneHideFlags);
        id = cloned->GetInstanceID();
    }
}

void Animator::DestroyBehaviourClones()
{
    // Copy first: a destroyed behaviour's clean-up may reach back into this animator.
    dynamic_array<InstanceID> instances(kMemTempAlloc);
    for (InstanceID id : m_BehaviourInstances)
    {
        instances.push_back(id);
    }
    m_BehaviourInstances.clear();
    for (InstanceID id : instances)
    {
        // The test that chose which behaviours to copy also picks what to destroy here. Shared
        // ones are used by other animators too, so they must be left alone.
        if (MonoBehaviour* clone = UnsharedBehaviour(id))
        {
            DestroyObjectChecked(clone, true);
        }
    }
}

void Animator::CacheAnimationClips()
{
    m_AnimationClipCache.clear();
    const RuntimeAnimatorController* controller = GetController();
    if (controller == nullptr)
    {
        return;
    }
    for (const PPtr<AnimationClip>& clip : controller->GetAnimationClips())
    {
        // A clip that cannot be found is stored as null instead of being dropped, so positions
        // still match the controller's list.
        m_AnimationClipCache.push_back(dynamic_cast<AnimationClip*>(DereferenceInstanceID(clip.GetInstanceID())));
    }
}

void Animator::ClearRenderers()
{
    for (Renderer* renderer : m_Renderers)
    {
        // Callback and user data must be the same pair that CollectRenderers registered, or the
        // renderer would go on calling this animator.
        renderer->RemoveEventCallback(&Animator::OnRendererEventCallback, this);
    }
    m_Renderers.clear();
}

// Rebuilds the list of renderers that decide visibility, from this GameObject and all below it. An
// inactive GameObject leaves the list untouched.
void Animator::CollectRenderers()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
    {
        return;
    }
    ClearRenderers();
    if (m_CullingMode == kCullingAlwaysAnimate)
    {
        // With this culling mode visibility does not matter, so no renderer is tracked and the
        // animator counts as visible.
        m_Visible = true;
        return;
    }
    Transform* root = GetTransformOf(*gameObject);
    dynamic_array<Transform*> pending(kMemTempAlloc);
    if (root != nullptr)
    {
        pending.push_back(root);
    }
    // Depth first: a node, then its children in order.
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        if (Vorla::GameObject* owner = transform->GetGameObjectPtr())
        {
            for (size_t i = 0; i < owner->GetComponentCount(); ++i)
            {
                Vorla::Component* component = owner->GetComponentAtIndex(i);
                if (component != nullptr && component->IsDerivedFrom(Renderer::kClassID))
                {
                    auto* renderer = static_cast<Renderer*>(component);
                    m_Renderers.push_back(renderer);
                    renderer->AddEventCallback(&Animator::OnRendererEventCallback, this);
                    // One renderer per GameObject is enough; further ones on the same object are
                    // not tracked.
                    break;
                }
            }
        }
        // Pushed last to first because the stack hands back the newest: children A, B, C go in as
        // C, B, A, and A is visited next.
        for (size_t child = transform->GetChildCount(); child > 0; --child)
        {
            pending.push_back(transform->GetChild(child - 1));
        }
    }
    if (m_Renderers.empty())
    {
        // With nothing to draw, no callback will come to set this later. When renderers were
        // found, the old value stays until one of them reports a change.
        m_Visible = false;
    }
}

void Animator::OnRendererEventCallback(void* userData, Object* sender, int32_t kind)
{
    // Both casts rely on CollectRenderers, which passes `this` as the user data and registers only
    // on renderers.
    static_cast<Animator*>(userData)->OnRendererEvent(*static_cast<Renderer*>(sender), kind);
}

void Animator::OnRendererEvent(Renderer& renderer, int32_t kind)
{
    // The dying renderer is taken out before visibility is worked out below, so it can no longer
    // count as visible. Moving the last entry into its place is fine, since the order of the list
    // is not used.
    if (kind == kObjectWillBeDestroyed)
    {
        for (size_t i = 0; i < m_Renderers.size(); ++i)
        {
            if (m_Renderers[i] == &renderer)
            {
                // The renderer is going: its callback list goes with it, nothing to unregister.
                m_Renderers[i] = m_Renderers.back();
                m_Renderers.pop_back();
                break;
            }
        }
    }
    if (kind == kObjectBecameVisible)
    {
        SetVisible(true);
    }
    else if (kind == kObjectBecameInvisible || kind == kObjectWillBeDestroyed)
    {
        // One renderer leaving view hides the animator only if no other is visible: with two
        // tracked and one still in view, it stays visible.
        bool anyVisible = false;
        for (const Renderer* tracked : m_Renderers)
        {
            anyVisible = anyVisible || tracked->IsVisible();
        }
        SetVisible(anyVisible);
    }
}

// Stores the new visibility and, when a hidden animator comes into view during play, updates it at
// once so that it does not show an outdated pose.
void Animator::SetVisible(bool visible)
{
    const bool wasVisible = m_Visible;
    m_Visible = visible;
    if (wasVisible || !visible || !IsApplicationPlaying())
    {
        return;
    }
    const TimeManager* time = GetTimeManager();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const bool listed = m_UpdateListIndex >= 0 || m_FixedUpdateListIndex >= 0;
    // A zero delta means there is no time to advance by. EnsureBound is tested last, so a bind is
    // attempted only when the update can go ahead, and its success guarantees the avatar memory
    // used below.
    if (deltaTime == 0.0f || !listed || !EnsureBound())
    {
        return;
    }
    // The flags written next lie in memory that a running job may be using.
    WaitForJobFence();
    kinovo::AvatarMemory& memory = *m_Records.m_AvatarMemory;
    // Read before being overwritten: UpdateAnimators has to know whether a first evaluation was
    // already due or is only forced here.
    const bool firstEvalWasSet = memory.m_FirstEval != 0;
    memory.m_FirstEval = 1;
    memory.m_SkeletonPoseOutputReady = 0;
    Animator* self = this;
    UpdateAnimators(&self, 1, m_CullingMode == kCullingCompletely || firstEvalWasSet, true, deltaTime, 0.0f);
}

// Carries a moved transform over into the bound avatar memory. With no records there is nothing to
// do, because Bind reads the full world transform itself.
void Animator::OnTransformChanged(int32_t mask)
{
    kinovo::AvatarMemory* memory = m_Records.m_AvatarMemory;
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr;
    if (memory == nullptr || transform == nullptr)
    {
        return;
    }
    const xform world = WorldXform(*transform);
    // Only the parts named in the mask are replaced: bit 1 is position, 2 rotation and 8 scale. A
    // mask of 3 updates position and rotation and keeps the stored scale.
    if ((mask & 1) != 0)
    {
        memory->m_AvatarX.t = world.t;
    }
    if ((mask & 2) != 0)
    {
        memory->m_AvatarX.q = world.q;
    }
    if ((mask & 8) != 0)
    {
        memory->m_AvatarX.s = world.s;
    }
}

void Animator::RegisterImplementation()
{
    RegisterClassImplementation(kClassID, ClassImplementation{&ProduceObject<Animator>, int32_t(sizeof(Animator)),
                                                              &InitializeClass, nullptr, &CleanupClass});
}

namespace
{
// Initialising this constant runs the registration during static initialisation, with no explicit
// call; the value itself carries no information.
const bool g_AnimatorRegistered = []
{
    Animator::RegisterImplementation();
    return true;
}();
} // namespace
