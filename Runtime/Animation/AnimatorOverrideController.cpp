/*
 * Presents a base controller with some of its clips replaced. Queries find the base anew through
 * GetBaseController and forward to it, and a missing or cyclic base gives empty answers. The clip
 * list is the base's list with the override pairs applied, and the binding set is built from that
 * list and the base's constant when it is first asked for. AfterLoad joins the base's user list; a
 * change message then destroys the binding set and is passed on to this controller's own users,
 * and the next request builds a new set.
 */
#include "Runtime/Animation/AnimatorOverrideController.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/OffsetPtrArray.h"
#include "Runtime/Animation/StateMachineBehaviourVectorDescription.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"

#include <cstring>

namespace
{
// Longer chains of override controllers are not followed looking for this one.
constexpr int kMaxBaseChain = 64;

RuntimeAnimatorController* ResolveController(PPtr<RuntimeAnimatorController> reference)
{
    // Loads the controller from its file when it is not loaded yet.
    Object* object = DereferenceInstanceID(reference.GetInstanceID());
    // The reference may lead to an object of another class, so the type is checked before the
    // cast; such an object counts as no controller.
    return object != nullptr && object->IsDerivedFrom(RuntimeAnimatorController::kClassID)
               ? static_cast<RuntimeAnimatorController*>(object)
               : nullptr;
}

bool IsLoadedClip(PPtr<AnimationClip> clip)
{
    // This is the same dereference as in ResolveController, so a clip not yet in memory may be
    // loaded here. False means that there is no object or that it is not a clip.
    Object* object = DereferenceInstanceID(clip.GetInstanceID());
    return object != nullptr && object->IsDerivedFrom(AnimationClip::kClassID);
}

void HandleControllerChange(Object* receiver, int32_t, MessageData&)
{
    static_cast<AnimatorOverrideController*>(receiver)->HandleChange();
}

// Getters that return references hand these out when there is no base, so they need static
// lifetime.
const std::vector<PPtr<AnimationClip>> s_NoClips;
const std::vector<PPtr<MonoBehaviour>> s_NoBehaviours;
const StateMachineBehaviourVectorDescription s_NoDescription;
} // namespace

AnimatorOverrideController::AnimatorOverrideController(MemLabelIdentifier label)
    : RuntimeAnimatorController(label)
    , m_Allocator(label)
    , m_BaseLink(this)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // The binding set's memory belongs to m_Allocator, so it is given back in the destructor body,
    // while that member still exists.
    DestroyBindingSet();
    m_EffectiveClips.clear();
    m_Clips.clear();
}

RuntimeAnimatorController* AnimatorOverrideController::GetBaseController() const
{
    // Walks down the chain looking for this very object. If A has base B and B has base A, a call
    // on A steps to B, then to A, and gives null. If A leads to B and B and C form a loop, a call
    // on A stops after 64 steps and returns B, whose own call then finds the loop and gives null,
    // so forwarded queries still end.
    RuntimeAnimatorController* base = ResolveController(m_Controller);
    const RuntimeAnimatorController* step = base;
    for (int i = 0; step != nullptr && i < kMaxBaseChain; ++i)
    {
        if (step == this)
        {
            // The flag limits the error to one per object; later calls return null silently.
            if (!m_ReportedBaseCycle)
            {
                m_ReportedBaseCycle = true;
                const EngineString message = FormatString(
                    "The animator override controller \"%s\" is its own base controller, directly or through other "
                    "override controllers; it plays nothing",
                    GetName());
                ErrorStringObject(message.c_str(), GetInstanceID());
            }
            return nullptr;
        }
        // Only an override controller has a further base, so any other class ends the chain. The
        // cast below relies on this check.
        if (step->ClassIDOfInstance() != kClassID)
        {
            break;
        }
        step = ResolveController(static_cast<const AnimatorOverrideController*>(step)->m_Controller);
    }
    return base;
}

const std::vector<PPtr<AnimationClip>>& AnimatorOverrideController::GetBaseClips() const
{
    const RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->GetAnimationClips() : s_NoClips;
}

const AnimationClipOverride* AnimatorOverrideController::FindOverride(PPtr<AnimationClip> clip) const
{
    // With two pairs for the same original, the first one wins. The returned pointer refers into
    // m_Clips and is good only until that vector changes.
    for (const AnimationClipOverride& pair : m_Clips)
    {
        if (pair.m_OriginalClip == clip)
        {
            return &pair;
        }
    }
    return nullptr;
}

const ControllerConstant* AnimatorOverrideController::GetControllerConstant() const
{
    // A base that is itself an override controller forwards in turn, so the constant comes from
    // the end of the chain.
    const RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->GetControllerConstant() : nullptr;
}

const ControllerBindingSet* AnimatorOverrideController::GetBindingSet() const
{
    // The set is built on first use, hence the const_cast. When there is no constant to build
    // from, it stays null and each later call tries again.
    if (m_BindingSet == nullptr)
    {
        const_cast<AnimatorOverrideController*>(this)->CreateBindingSet();
    }
    return m_BindingSet;
}

const std::vector<PPtr<AnimationClip>>& AnimatorOverrideController::GetAnimationClips() const
{
    // The base list is copied first: the base's own list may be rebuilt by a nested call.
    const std::vector<PPtr<AnimationClip>> base = GetBaseClips();
    // The result is a shared member that every call refills, so a reference or iterator from an
    // earlier call does not keep its old contents. Entries keep the positions they have in the
    // base list.
    m_EffectiveClips.clear();
    m_EffectiveClips.reserve(base.size());
    for (const PPtr<AnimationClip>& clip : base)
    {
        const AnimationClipOverride* pair = FindOverride(clip);
        // With base clips walk, run and jump, a pair from walk to sneak and a pair from run to a
        // missing clip, the result is sneak, run, jump: an override that cannot be resolved falls
        // back to the original.
        m_EffectiveClips.push_back(pair != nullptr && IsLoadedClip(pair->m_OverrideClip) ? pair->m_OverrideClip : clip);
    }
    return m_EffectiveClips;
}

std::vector<PPtr<AnimationClip>> AnimatorOverrideController::GetAnimationClipsCopy() const
{
    const std::vector<PPtr<AnimationClip>> base = GetBaseClips();
    std::vector<PPtr<AnimationClip>> clips;
    clips.reserve(base.size());
    for (const PPtr<AnimationClip>& clip : base)
    {
        const AnimationClipOverride* pair = FindOverride(clip);
        // Unlike GetAnimationClips, this takes the override as stored without resolving it, so a
        // pair whose override is empty or missing yields that reference and not the original.
        clips.push_back(pair != nullptr ? pair->m_OverrideClip : clip);
    }
    return clips;
}

EngineString AnimatorOverrideController::StringFromID(uint32_t id) const
{
    const RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->StringFromID(id) : EngineString();
}

const std::vector<PPtr<MonoBehaviour>>& AnimatorOverrideController::GetStateMachineBehaviours() const
{
    const RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->GetStateMachineBehaviours() : s_NoBehaviours;
}

const StateMachineBehaviourVectorDescription&
AnimatorOverrideController::GetStateMachineBehaviourVectorDescription() const
{
    const RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->GetStateMachineBehaviourVectorDescription() : s_NoDescription;
}

bool AnimatorOverrideController::IsMultiThreadedStateMachine() const
{
    const RuntimeAnimatorController* base = GetBaseController();
    // Without a base the answer is false, whereas a new AnimatorController starts with true.
    return base != nullptr && base->IsMultiThreadedStateMachine();
}

const void* AnimatorOverrideController::ResolveOverride(const void* first, const void* second) const
{
    const RuntimeAnimatorController* base = GetBaseController();
    // The clip pairs of this controller play no part here; the base alone decides.
    return base != nullptr ? base->ResolveOverride(first, second) : nullptr;
}

void AnimatorOverrideController::CreateBindingSet()
{
    // The old set goes first, so that a base without a constant leaves no set behind instead of an
    // outdated one.
    DestroyBindingSet();
    RuntimeAnimatorController* base = GetBaseController();
    const ControllerConstant* constant = base != nullptr ? base->GetControllerConstant() : nullptr;
    if (constant == nullptr)
    {
        // The override table is kept: freeing it here would save the asset without its overrides.
        return;
    }
    RegisterClipDependencies();
    // The list has the length and order of the base's own list, which is what the base's constant
    // was made with.
    const std::vector<PPtr<AnimationClip>>& clips = GetAnimationClips();
    m_BindingSet = BuildControllerBindingSet(constant, clips, m_Allocator);
}

void AnimatorOverrideController::DestroyBindingSet()
{
    // Only the set is freed and not the whole allocator, since it is rebuilt after each change.
    // The first CreateBindingSet comes here with no set held, so the pointer passed may be null.
    DestroyControllerBindingSet(m_BindingSet, m_Allocator);
    m_BindingSet = nullptr;
}

void AnimatorOverrideController::HandleChange()
{
    // The set must be gone before the users are told, because a user that asks for the binding set
    // while handling the message would otherwise get the old one. Override controllers stacked on
    // this one receive the same message and do likewise.
    DestroyBindingSet();
    NotifyUsers(kDidModifyAnimatorController);
}

void AnimatorOverrideController::AfterLoad(int32_t mode)
{
    RuntimeAnimatorController::AfterLoad(mode);
    // A cyclic base comes back as null, so the controller never links into its own user list. The
    // users are notified even when there is no base.
    if (RuntimeAnimatorController* base = GetBaseController())
    {
        base->GetUserList().AddUser(m_BaseLink);
    }
    NotifyUsers(kDidModifyAnimatorController);
}

void AnimatorOverrideController::CleanupBeforeDelete()
{
    // The link is cut here so that the base no longer counts this controller as a user; the
    // binding set is left to the destructor.
    m_BaseLink.Clear();
    RuntimeAnimatorController::CleanupBeforeDelete();
}

template <class TransferT>
void AnimatorOverrideController::TransferClips(TransferT& transfer, std::vector<AnimationClipOverride>& clips)
{
    // Only these two transfers have a path for resource images. The others, and these two when no
    // image is active, use the ordinary field transfer at the end.
    constexpr bool kImageRead =
        std::is_same_v<TransferT, BinaryReadTransfer> || std::is_same_v<TransferT, SwappedReadTransfer>;
    if constexpr (kImageRead)
    {
        CachedReader& reader = transfer.GetCachedReader();
        if (reader.GetActiveResourceImage() != nullptr)
        {
            // The pairs are copied out of the image: the controller never refers to bytes it does
            // not own. A range outside the image is reported by the reader and leaves no pairs.
            constexpr bool kSwapped = std::is_same_v<TransferT, SwappedReadTransfer>;
            uint32_t count = 0;
            const uint8_t* stored =
                OffsetPtrArray::TakeResourceImageRange(reader, kSwapped, sizeof(AnimationClipOverride), count);
            clips.clear();
            if (stored == nullptr)
            {
                return;
            }
            clips.resize(count);
            for (uint32_t i = 0; i < count; ++i)
            {
                // Each pair is stored as two 32-bit ids, the original first. They are copied with
                // memcpy because the stored bytes need not be aligned for an int32_t; if a pair
                // takes 8 bytes, pair 3 starts at byte 24.
                int32_t ids[2];
                std::memcpy(ids, stored + size_t(i) * sizeof(AnimationClipOverride), sizeof(ids));
                if constexpr (kSwapped)
                {
                    // The ids are swapped one by one, as each is a separate number: 0x02010000
                    // becomes 0x00000102.
                    ids[0] = SwapSerializedBytes(ids[0]);
                    ids[1] = SwapSerializedBytes(ids[1]);
                }
                clips[i].m_OriginalClip.SetInstanceID(ids[0]);
                clips[i].m_OverrideClip.SetInstanceID(ids[1]);
            }
            // The pairs are complete at this point; going on would transfer the field a second
            // time.
            return;
        }
    }
    transfer.Transfer(clips, "m_Clips");
}

template <class TransferT>
void AnimatorOverrideController::Transfer(TransferT& transfer)
{
    // The order of these calls is the order of the stored fields, so reading and writing must
    // share it.
    RuntimeAnimatorController::Transfer(transfer);
    transfer.Transfer(m_Controller, "m_Controller");
    TransferClips(transfer, m_Clips);
}

VORLA_IMPLEMENT_TRANSFERS_UNDER(AnimatorOverrideController, "AnimatorOverrideController")

template void AnimatorOverrideController::Transfer(BinaryWriteTransfer&);
template void AnimatorOverrideController::Transfer(BinaryReadTransfer&);
template void AnimatorOverrideController::Transfer(SwappedReadTransfer&);
template void AnimatorOverrideController::Transfer(SafeReadTransfer&);
template void AnimatorOverrideController::Transfer(TypeTreeTransfer&);
template void AnimatorOverrideController::Transfer(RemapTransfer&);
template void AnimatorOverrideController::TransferClips(BinaryReadTransfer&, std::vector<AnimationClipOverride>&);
template void AnimatorOverrideController::TransferClips(SwappedReadTransfer&, std::vector<AnimationClipOverride>&);

void AnimatorOverrideController::InitializeClass()
{
    RegisterMessageHandler(kClassID, kDidModifyAnimatorController, &HandleControllerChange);
    // A changed motion also discards the binding set here, whereas AnimatorController keeps its
    // own set and only notifies its users.
    RegisterMessageHandler(kClassID, kDidModifyMotion, &HandleControllerChange);
}

namespace
{
// An override controller releases nothing at clean-up.
void NoCleanup() {}
} // namespace

void AnimatorOverrideController::RegisterImplementation()
{
    RegisterClassImplementation(kClassID, ClassImplementation{&ProduceObject<AnimatorOverrideController>,
                                                              int32_t(sizeof(AnimatorOverrideController)),
                                                              &InitializeClass, nullptr, &NoCleanup});
}

namespace
{
// Registration happens while static objects are initialised, so it must not depend on other source
// files having been initialised first.
const bool g_AnimatorOverrideControllerRegistered = []
{
    AnimatorOverrideController::RegisterImplementation();
    return true;
}();
} // namespace
