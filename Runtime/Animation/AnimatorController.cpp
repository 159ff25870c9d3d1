/*
 * Holds a controller's constant, moves it in and out of serialised data, and builds the binding
 * set over it. Constant and binding set both take their memory from the one chained allocator, so
 * a reset of it ends both, and both pointers are cleared before each reset. A read goes through
 * Transfer, which creates the constant, fills it and drops it if validation refuses it; AfterLoad
 * then builds the binding set from what is left. A changed motion does not touch the binding set
 * and is only passed on to the users.
 */
#include "Runtime/Animation/AnimatorController.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/ControllerConstantValidation.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Serialize/SerializeReport.h"

#include <algorithm>

namespace
{
// The stored form of a behaviour reference in class version 4 and before.
struct StateMachineBehaviourInfo
{
    PPtr<MonoBehaviour> m_Behaviour;

    static constexpr size_t kMinimumSerializedSize = 12;

    static const char* GetTypeString() { return "StateMachineBehaviourInfo"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_Behaviour, "m_Behaviour");
    }
};

void HandleDidModifyMotion(Object* receiver, int32_t, MessageData&)
{
    // The binding set stays as built; the users rebuild what they made from it.
    static_cast<AnimatorController*>(receiver)->NotifyUsers(kDidModifyAnimatorController);
}

// The bytes between the cursor and the end of the object.
template <class TransferT>
uint64_t BytesLeftInObject(TransferT& transfer)
{
    const CachedReader& reader = transfer.GetCachedReader();
    // The checked read counts the whole range of the object, so its result is an upper bound
    // rather than the exact rest. The std::min keeps the subtraction from wrapping: with a start
    // of 100 and an end of 80 it gives 0, not a huge unsigned number.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // The checked read's cursor is bound to the object's range but not kept at the field.
        return reader.GetRangeEnd() - std::min(reader.GetRangeStart(), reader.GetRangeEnd());
    }
    else
    {
        return OffsetPtrArray::BytesLeft(reader);
    }
}
} // namespace

AnimatorController::AnimatorController(MemLabelIdentifier label)
    : RuntimeAnimatorController(label)
    , m_Allocator(kBlockSize)
{
}

AnimatorController::~AnimatorController()
{
    m_StateMachineBehaviours.clear();
    m_StateMachineBehaviourVectorDescription.Clear();
    m_TOS.Clear();
    ReleaseConstant();
    m_AnimationClips.clear();
}

void AnimatorController::ReleaseConstant()
{
    // Both pointers refer to memory of the allocator, so they are cleared together with its reset.
    // m_ControllerSize keeps its value.
    m_BindingSet = nullptr;
    m_Controller = nullptr;
    m_Allocator.Reset();
}

EngineString AnimatorController::StringFromID(uint32_t id) const
{
    // An unknown id gives an empty string, which the caller cannot tell from an id stored with an
    // empty text.
    const EngineString* text = m_TOS.Find(id);
    return text != nullptr ? *text : EngineString();
}

void AnimatorController::SetControllerConstant(ControllerConstant* constant, uint32_t size)
{
    // The old binding set was built from the old constant, so it is forgotten here. The allocator
    // is not reset, because the new constant is built in that same allocator and would be lost
    // with it.
    m_BindingSet = nullptr;
    m_Controller = constant;
    m_ControllerSize = size;
}

void AnimatorController::SetStateMachineBehaviours(std::vector<PPtr<MonoBehaviour>> behaviours,
                                                   StateMachineBehaviourVectorDescription description)
{
    m_StateMachineBehaviours = std::move(behaviours);
    m_StateMachineBehaviourVectorDescription = std::move(description);
}

ControllerConstant* AnimatorController::EnsureConstant(uint64_t room)
{
    // A constant already held is kept and used as it is, for writing as well as for reading into.
    // Otherwise the smaller of the recorded size and `room` is reserved: a recorded 4000000000
    // with a room of 8000 reserves 8000.
    if (m_Controller == nullptr)
    {
        // A recorded size far past the object's bytes would only make one huge first block; a
        // larger constant continues in further blocks.
        m_Allocator.Reserve(size_t(std::min<uint64_t>(m_ControllerSize, room)));
        m_Controller = CreateControllerConstant(m_Allocator);
    }
    return m_Controller;
}

void AnimatorController::DropInvalidConstant()
{
    if (m_Controller == nullptr)
    {
        return;
    }
    // The number of clips is part of the check, so this must run after m_AnimationClips has been
    // read.
    const ControllerConstantRule rule = ValidateControllerConstant(*m_Controller, uint32_t(m_AnimationClips.size()));
    if (rule == ControllerConstantRule::kValid)
    {
        return;
    }
    ReportSerializeMessageF(kReportCorruptStream,
                            "The animator controller \"%s\" holds a controller constant that is refused: %s", GetName(),
                            GetControllerConstantRuleName(rule));
    // With m_Controller null, AfterLoad returns early and no binding set is built over the refused
    // data.
    ReleaseConstant();
}

template <class TransferT>
void AnimatorController::Transfer(TransferT& transfer)
{
    RuntimeAnimatorController::Transfer(transfer);
    transfer.DeclareVersion(kVersion);
    transfer.Transfer(m_ControllerSize, "m_ControllerSize");
    {
        // The scope covers the constant alone and closes before m_TOS, so that the later fields
        // are transferred without the controller's allocator.
        TransferAllocatorScope scope(transfer, &m_Allocator);
        if constexpr (std::is_same_v<TransferT, TypeTreeTransfer>)
        {
            // Describing the layout needs no stored values, so a default constant stands in and
            // m_Controller stays untouched.
            ControllerConstant described;
            transfer.Transfer(described, "m_Controller");
        }
        else if constexpr (std::is_same_v<TransferT, RemapTransfer>)
        {
            // The constant holds no object references.
        }
        else
        {
            uint64_t room = uint64_t(m_ControllerSize);
            if constexpr (kIsReadingTransfer<TransferT>)
            {
                // The limit is four times the bytes left, taken at this point because
                // m_ControllerSize has already been read: with 1000 bytes left, at most 4000 are
                // reserved up front, whatever size was recorded.
                room = uint64_t(4) * BytesLeftInObject(transfer);
            }
            if (ControllerConstant* constant = EnsureConstant(room))
            {
                transfer.Transfer(*constant, "m_Controller");
            }
            else if constexpr (std::is_same_v<TransferT, BinaryWriteTransfer>)
            {
                // The field is written even when no constant could be created, so the fields after
                // it keep their place in the output.
                ControllerConstant defaults;
                transfer.Transfer(defaults, "m_Controller");
            }
            else
            {
                OffsetPtrArray::ReportRefused("m_Controller", "its record cannot be created");
                OffsetPtrArray::StopRead(transfer);
            }
        }
    }
    transfer.Transfer(m_TOS, "m_TOS");
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    transfer.Transfer(m_StateMachineBehaviourVectorDescription, "m_StateMachineBehaviourVectorDescription");
    transfer.Transfer(m_StateMachineBehaviours, "m_StateMachineBehaviours");
    transfer.Align();
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // The old form wraps each reference in a struct under another field name. The entries are
        // unwrapped and appended in their stored order; data of the current version 5 skips this
        // step.
        if (transfer.FileVersionAtMost(4))
        {
            std::vector<StateMachineBehaviourInfo> behaviours;
            transfer.Transfer(behaviours, "m_Behaviours");
            for (const StateMachineBehaviourInfo& info : behaviours)
            {
                m_StateMachineBehaviours.push_back(info.m_Behaviour);
            }
        }
    }
    transfer.Transfer(m_MultiThreadedStateMachine, "m_MultiThreadedStateMachine", 1);
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        DropInvalidConstant();
    }
}

VORLA_IMPLEMENT_TRANSFERS_UNDER(AnimatorController, "AnimatorController")

template void AnimatorController::Transfer(BinaryWriteTransfer&);
// The template body is visible only in this source file, so a transfer type used from elsewhere
// needs its explicit instantiation here.
template void AnimatorController::Transfer(BinaryReadTransfer&);
template void AnimatorController::Transfer(SwappedReadTransfer&);
template void AnimatorController::Transfer(SafeReadTransfer&);
template void AnimatorController::Transfer(TypeTreeTransfer&);
template void AnimatorController::Transfer(RemapTransfer&);

void AnimatorController::AfterLoad(int32_t mode)
{
    RuntimeAnimatorController::AfterLoad(mode);
    // A second call with a binding set in place does nothing, and without a constant no clip
    // dependencies are registered either.
    if (m_BindingSet != nullptr || m_Controller == nullptr)
    {
        return;
    }
    RegisterClipDependencies();
    m_BindingSet = BuildControllerBindingSet(m_Controller, m_AnimationClips, m_Allocator);
}

void AnimatorController::CleanupBeforeDelete()
{
    // Puts the members back to their starting values, including the threading flag. The destructor
    // later repeats the releases on members that are already empty.
    m_BindingSet = nullptr;
    m_Controller = nullptr;
    m_TOS.Clear();
    m_Allocator.Reset();
    m_AnimationClips.clear();
    m_AnimationClips.shrink_to_fit();
    m_StateMachineBehaviours.clear();
    m_StateMachineBehaviourVectorDescription.Clear();
    m_MultiThreadedStateMachine = true;
    RuntimeAnimatorController::CleanupBeforeDelete();
}

void AnimatorController::InitializeClass()
{
    // The handler casts its receiver without a check; that holds because it is registered under
    // this class's id.
    RegisterMessageHandler(kClassID, kDidModifyMotion, &HandleDidModifyMotion);
}

namespace
{
// A controller releases nothing at clean-up.
void NoCleanup() {}
} // namespace

void AnimatorController::RegisterImplementation()
{
    RegisterClassImplementation(kClassID, ClassImplementation{&ProduceObject<AnimatorController>,
                                                              int32_t(sizeof(AnimatorController)), &InitializeClass,
                                                              nullptr, &NoCleanup});
}

namespace
{
// The variable exists so that the lambda runs during static initialisation; its value carries no
// information.
const bool g_AnimatorControllerRegistered = []
{
    AnimatorController::RegisterImplementation();
    return true;
}();
} // namespace
