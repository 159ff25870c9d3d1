/*
 * Turns a component's legacy clips into playback states, advances them on each update and samples
 * them into the hierarchy. Whether updates happen depends on m_Node: AddToUpdateLists puts it in
 * one of the manager's lists or leaves it out, and renderer events lead there through SetVisible.
 * m_States owns the states, while the queue, the stopped list and the active array hold bare
 * pointers to them, so destroying a state means clearing those too. Changes that affect binding or
 * order are gathered in m_DirtyFlags.
 */
#include "Runtime/Animation/Animation.h"

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Time/TimeReadings.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <new>

namespace
{
// The stored type-tree flag of the clip references and the automatic-play switch.
constexpr int32_t kClipFieldMetaFlag = 2048;

// Shared by all components; while it is null, Sample takes the built-in path.
Animation::SampleFunction g_SampleFunction = nullptr;

} // namespace

AnimationState* Animation::NewState()
{
    // Placement new on labelled memory: such a state must go back through FreeState, never through
    // delete.
    void* memory = VORLA_MALLOC_ALIGNED(kMemAnimation, sizeof(AnimationState), alignof(AnimationState));
    return new (memory) AnimationState();
}

void Animation::FreeState(AnimationState* state)
{
    state->~AnimationState();
    VORLA_FREE(kMemAnimation, state);
}

void Animation::SetSampleFunction(SampleFunction sample)
{
    g_SampleFunction = sample;
}

Animation::Animation(MemLabelIdentifier label)
    : Behaviour(label)
{
    // The lists link nodes, not components; the owner pointer leads from a node back to its
    // component.
    m_Node.owner = this;
}

Animation::~Animation()
{
    // The renderers hold this object's address as callback data, so they must let go before it
    // dies.
    ClearRendererList();
    for (AnimationState* state : m_States)
    {
        state->Cleanup();
        FreeState(state);
    }
    m_States.clear();
    ClearBoundCurves();
}

void Animation::InitializeClass()
{
    InstallLegacyClipHook();
    CreateAnimationManager();
}

void Animation::CleanupClass()
{
    RemoveLegacyClipHook();
    DestroyAnimationManager();
}

// One body serves reading, writing and type trees, so the order of the calls is the stored layout.
// Changing a field here changes it for every transfer type.
template <class TransferT>
void Animation::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.DeclareVersion(kLayoutVersion);
    transfer.Transfer(m_Animation, "m_Animation", kClipFieldMetaFlag);
    transfer.Transfer(m_Animations, "m_Animations", kClipFieldMetaFlag);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kClipFieldMetaFlag);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    // Only this reader checks the stored version; the others use the current layout directly.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        if (transfer.FileVersionEquals(2))
        {
            bool onlyIfVisible = false;
            transfer.Transfer(onlyIfVisible, "m_AnimateOnlyIfVisible");
            // Version 2 stored a switch in place of the type: true becomes 1, false becomes 0.
            m_CullingType = onlyIfVisible ? kCullingBasedOnRenderers : kCullingAlwaysAnimate;
        }
        else
        {
            transfer.Transfer(m_CullingType, "m_CullingType");
        }
    }
    else
    {
        transfer.Transfer(m_CullingType, "m_CullingType");
    }
    // Writing must not alter the object, so the value is only normalised after a read.
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        NormalizeCullingType();
    }
}

// For the type trees generated from a live object (GenerateTypeTree).
template void Animation::Transfer(TypeTreeTransfer&);

void Animation::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Animation::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Animation::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void Animation::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "Animation", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void Animation::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// A record found corrupt part-way leaves the component as it was.
void Animation::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // Corruption shows only after fields may have been overwritten, so they are copied beforehand,
    // including the base's game object and enabled byte. A field added to Transfer needs a copy
    // and a restore here as well.
    Vorla::GameObject* const gameObject = GetGameObjectPtr();
    const uint8_t enabled = EnabledByteForTransfer();
    const PPtr<AnimationClip> clip = m_Animation;
    std::vector<PPtr<AnimationClip>> clips = m_Animations;
    const int32_t wrapMode = m_WrapMode;
    const bool playAutomatically = m_PlayAutomatically;
    const bool animatePhysics = m_AnimatePhysics;
    const int32_t cullingType = m_CullingType;
    transfer.TransferRoot(*this, "Animation");
    if (transfer.IsCorrupt())
    {
        SetGameObjectInternal(gameObject);
        EnabledByteForTransfer() = enabled;
        m_Animation = clip;
        m_Animations = std::move(clips);
        m_WrapMode = wrapMode;
        m_PlayAutomatically = playAutomatically;
        m_AnimatePhysics = animatePhysics;
        m_CullingType = cullingType;
    }
}

void Animation::NormalizeCullingType()
{
    // The rest of the code compares against the two named types only. A stored 2 or 3 would count
    // as neither, and its renderer list would not be built. Other values pass unchanged.
    if (m_CullingType == 2 || m_CullingType == 3)
    {
        m_CullingType = kCullingBasedOnRenderers;
    }
}

void Animation::CleanupBeforeDelete()
{
    // Leaves the update list first, so the manager cannot reach a component that is being taken
    // down.
    m_Node.Unlink();
    Behaviour::CleanupBeforeDelete();
}

void Animation::AfterLoad(int32_t mode)
{
    Behaviour::AfterLoad(mode);
    ClearRendererList();
    // Without states there is nothing to cull yet; BuildAnimationStates makes the list once they
    // exist.
    if (m_CullingType == kCullingBasedOnRenderers && !m_States.empty())
    {
        RebuildRendererList();
    }
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    // At least one of the bits 1, 4 and 8 must be set: mode 2 alone gives zero and starts nothing,
    // while mode 6 passes through its bit 4.
    if (m_PlayAutomatically && (mode & (0x1 | 0x4 | 0x8)) != 0 && gameObject != nullptr &&
        gameObject->IsActiveInHierarchy() && IsApplicationPlaying())
    {
        PlayDefaultClip(kStopAll);
    }
}

void Animation::HandleDeactivation(int32_t operation)
{
    Behaviour::HandleDeactivation(operation);
    for (AnimationState* state : m_States)
    {
        // The states are stopped but not destroyed, so they need not be rebuilt for later
        // playback.
        state->Stop();
    }
    m_QueuedPlays.clear();
    ClearBoundCurves();
}

void Animation::ClearBoundCurves()
{
    // With nothing bound there is no binding to lose, so the flags stay as they are.
    if (!m_BoundCurves.empty())
    {
        m_DirtyFlags |= kDirtyBindings;
    }
    m_BoundCurves.clear();
    m_AffectedTransforms.clear();
    m_AnimatedChannels = 0;
    // The entries of m_ActiveStates stay in place; a count of zero is what makes them unreachable.
    m_ActiveStateCount = 0;
}

void Animation::AddToUpdateLists()
{
    // Leaving first makes this a fresh decision on every call: a component that no longer
    // qualifies simply stays out, and one that does is not linked twice.
    m_Node.Unlink();
    AnimationManager* manager = GetAnimationManager();
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (manager == nullptr || gameObject == nullptr || !gameObject->IsActiveInHierarchy())
    {
        return;
    }
    // Outside play mode the enabled switch, visibility and states are not consulted, and the frame
    // list is used even for physics animation.
    if (!IsApplicationPlaying())
    {
        AnimationManager::Join(manager->GetFrameList(), m_Node);
        return;
    }
    if (GetEnabled() && (m_Visible || m_CullingType == kCullingAlwaysAnimate) && !m_States.empty())
    {
        AnimationManager::Join(m_AnimatePhysics ? manager->GetFixedStepList() : manager->GetFrameList(), m_Node);
    }
}

void Animation::RemoveFromUpdateLists()
{
    m_Node.Unlink();
}

void Animation::BuildAnimationStates()
{
    // Existing states are kept, so operations can call this freely and only the first useful call
    // does the work.
    if (!m_States.empty() || m_Animations.empty())
    {
        return;
    }
    m_States.reserve(m_Animations.size());
    const double now = ReadTimeManagerCurrentTime();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        // The cast gives null for a missing object and for one of another type; both are skipped
        // silently. Together with the legacy check this means m_States can be shorter than
        // m_Animations, so their indices need not match.
        AnimationClip* clip = dynamic_cast<AnimationClip*>(DereferenceInstanceID(reference.GetInstanceID()));
        if (clip == nullptr)
        {
            continue;
        }
        if (!clip->IsLegacy())
        {
            const EngineString message =
                FormatString("The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.",
                             clip->GetName(), GetName());
            WarningStringObject(message.c_str(), clip->GetInstanceID());
            continue;
        }
        AnimationState* state = NewState();
        m_States.push_back(state);
        // The clip's own mode wins unless it is zero: clip 0 with component 2 gives 2, clip 1 with
        // component 2 gives 1.
        const uint32_t wrapMode = uint32_t(clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode);
        state->Init(clip->GetName(), clip, wrapMode, false, now);
    }
    if (m_CullingType == kCullingBasedOnRenderers)
    {
        // This ends in SetVisible, which may run an update at once, so the states must already be
        // in m_States.
        RebuildRendererList();
    }
    m_DirtyFlags |= kDirtyBindings;
    AddToUpdateLists();
}

void Animation::DestroyState(AnimationState* state)
{
    // Queue entries naming the state go first, or they would point at freed memory. The caller
    // takes it out of m_States.
    std::erase_if(m_QueuedPlays, [state](const QueuedPlay& play) { return play.state == state; });
    state->Cleanup();
    FreeState(state);
}

void Animation::UpdateAnimation(double time)
{
    for (int32_t layer : m_SynchronizedLayers)
    {
        // Layers are aligned before the states advance, so the step below starts from the
        // synchronised times.
        SyncLayerTime(layer);
    }
    bool sample = false;
    m_Stopped.clear();
    // The index moves only when a state is kept. If B is erased from A, B, C, then C slides to
    // index 1 and must be visited there.
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        if (state->IsEnabled() && state->UpdateAnimationState(*this, time) &&
            (state->GetFlags() & AnimationState::kDestroyNextUpdate) == 0)
        {
            m_Stopped.push_back(state);
        }
        // Tested after the step, so the new weight counts; a weight of 0.0001 or less does not ask
        // for a sample.
        if (state->GetClip() != nullptr && state->IsEnabled() && state->GetWeight() > 0.0001f)
        {
            sample = true;
        }
        // The state's flags move to the component and are reset, so each change is taken over
        // once.
        m_DirtyFlags |= state->GetDirtyFlags();
        state->SetDirtyFlags(0);
        if ((state->GetFlags() & AnimationState::kDestroyNextUpdate) != 0)
        {
            std::erase(m_Stopped, state);
            m_States.erase(m_States.begin() + ptrdiff_t(i));
            DestroyState(state);
            // A clone shares its source's curves, which may be gone with it: bind again too.
            m_DirtyFlags |= kDirtySort | kDirtyBindings;
            // The active array may still hold the freed pointer, so it is emptied until it is
            // refreshed.
            m_ActiveStateCount = 0;
            continue;
        }
        ++i;
    }
    bool started = false;
    // Runs after the states have advanced, so the queue is checked against their new condition. A
    // play started here forces a sample in the same update.
    UpdateQueuedAnimations(started);
    sample = sample || started;
    if (!m_Stopped.empty())
    {
        for (AnimationState* state : m_Stopped)
        {
            // A state that just stopped gets one last sample between this call and EndFinalSample.
            // Setting the flag below rules out the early return, so the two calls stay paired.
            state->BeginFinalSample();
        }
        sample = true;
    }
    if (!sample)
    {
        return;
    }
    Sample();
    for (AnimationState* state : m_Stopped)
    {
        state->EndFinalSample();
    }
}

void Animation::Sample()
{
    if (g_SampleFunction != nullptr)
    {
        g_SampleFunction(*this);
        return;
    }
    SampleInternal();
}

void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    if (!IsApplicationPlaying())
    {
        return;
    }
    // Taken before AddToUpdateLists, which unlinks the node. Only a change from unlisted to listed
    // triggers the catch-up, so repeated visible events do not advance the states again.
    const bool wasListed = m_Node.IsInList();
    AddToUpdateLists();
    if (!wasListed && m_Node.IsInList())
    {
        // Culled, the states did not advance: they catch up by the whole time in one step.
        UpdateAnimation(ReadTimeManagerCurrentTime());
    }
}

void Animation::RecomputeVisibility()
{
    // An empty list gives false, so a component culled by renderers that has none stays out of the
    // update lists in play mode.
    const bool visible = std::any_of(m_Renderers.begin(), m_Renderers.end(),
                                     [](const Renderer* renderer) { return renderer->IsVisible(); });
    SetVisible(visible);
}

void Animation::ClearRendererList()
{
    for (Renderer* renderer : m_Renderers)
    {
        // Function and user data must match those given to AddEventCallback in
        // RebuildRendererList.
        renderer->RemoveEventCallback(&Animation::OnRendererEvent, this);
    }
    m_Renderers.clear();
}

void Animation::RebuildRendererList()
{
    // Drops the old registrations first, so a renderer found again is not registered twice.
    ClearRendererList();
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr;
    std::vector<Transform*> pending;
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
                    Renderer* renderer = static_cast<Renderer*>(component);
                    m_Renderers.push_back(renderer);
                    renderer->AddEventCallback(&Animation::OnRendererEvent, this);
                    // Only the first renderer on each game object is followed.
                    break;
                }
            }
        }
        // Pushed last to first because the stack reverses them: children A, B, C go in as C, B, A
        // and come out as A, B, C. Counting down to zero also keeps the unsigned index from
        // wrapping.
        for (size_t child = transform->GetChildCount(); child > 0; --child)
        {
            pending.push_back(transform->GetChild(child - 1));
        }
    }
    RecomputeVisibility();
}

void Animation::OnRendererEvent(void* userData, Object* sender, int32_t kind)
{
    Animation& animation = *static_cast<Animation*>(userData);
    switch (kind)
    {
        case kObjectBecameVisible:
            // One visible renderer is enough, so the others need no check.
            animation.SetVisible(true);
            break;
        case kObjectBecameInvisible:
            // Another renderer may still be visible, so the whole list decides.
            animation.RecomputeVisibility();
            break;
        case kObjectWillBeDestroyed:
        {
            std::vector<Renderer*>& renderers = animation.m_Renderers;
            for (size_t i = 0; i < renderers.size(); ++i)
            {
                if (static_cast<Object*>(renderers[i]) == sender)
                {
                    // The last entry fills the gap, so order is not kept: removing A from A, B, C
                    // leaves C, B. For the last entry this is a self-assignment before the pop.
                    renderers[i] = renderers.back();
                    renderers.pop_back();
                    break;
                }
            }
            break;
        }
        default:
            break;
    }
}

void Animation::RegisterImplementation()
{
    RegisterClassImplementation(kClassID, ClassImplementation{&ProduceObject<Animation>, int32_t(sizeof(Animation)),
                                                              &InitializeClass, nullptr, &CleanupClass});
}

namespace
{
// The variable exists for its initialiser, which registers the class during static initialisation.
const bool g_AnimationRegistered = []
{
    Animation::RegisterImplementation();
    return true;
}();
} // namespace
