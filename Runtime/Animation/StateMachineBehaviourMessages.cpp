/*
 * Turns a state or state-machine event into script calls on the behaviours listed for it. The two
 * Send functions fill the arguments and build the key; DispatchBehaviourMessage then finds the
 * key's range by binary search, maps its positions through the index list to instance ids and
 * invokes the matching method on each live, enabled behaviour. A context has to go through Init
 * first, because dispatch returns false while any of its three data pointers is null.
 */
#include "Runtime/Animation/StateMachineBehaviourMessages.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingDiagnostics.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <algorithm>

namespace
{
// The method-table slot of a message id; -1 for any other value, combinations included.
int32_t MethodSlot(uint32_t messageID)
{
    switch (messageID)
    {
        case kStateMessageEnter:
            return kMethodStateEnter;
        case kStateMessageExit:
            return kMethodStateExit;
        case kStateMessageUpdate:
            return kMethodStateUpdate;
        case kStateMessageMove:
            return kMethodStateMove;
        case kStateMessageIK:
            return kMethodStateIK;
        case kStateMachineMessageEnter:
            return kMethodStateMachineEnter;
        case kStateMachineMessageExit:
            return kMethodStateMachineExit;
        default:
            return -1;
    }
}

void RouteStateMachineMessage(BehaviourMessageContext& context, uint32_t pathHash, uint32_t messageID)
{
    SendStateMachineMessage(context, pathHash, messageID);
}
} // namespace

void BehaviourMessageContext::Init(IStateMachineBehaviourSender& sender)
{
    m_Sender = &sender;
    // This and the description point into the sender's data, so the context must not outlive
    // either. A null description is accepted here and makes dispatch return false.
    m_Instances = &sender.GetBehaviourInstances();
    m_Description = sender.GetBehaviourDescription();
    m_SendStateMachineMessage = &RouteStateMachineMessage;
}

bool DispatchBehaviourMessage(BehaviourMessageContext& context, const StateKey& key,
                              const BehaviourMessageArguments& arguments, uint32_t messageID)
{
    if (context.m_Sender == nullptr || context.m_Description == nullptr || context.m_Instances == nullptr)
    {
        return false;
    }
    const auto& ranges = context.m_Description->m_StateMachineBehaviourRanges.entries;
    const auto found =
        std::lower_bound(ranges.begin(), ranges.end(), key,
                         [](const auto& entry, const StateKey& searched) { return entry.first < searched; });
    // The search yields the first entry not below the key, which can be a neighbour: with (5, 0)
    // and (5, 2) stored, key (5, 1) lands on (5, 2), and the equality test rejects it.
    if (found == ranges.end() || !(found->first == key))
    {
        return false;
    }
    const std::vector<uint32_t>& indices = context.m_Description->m_StateMachineBehaviourIndices;
    const dynamic_array<InstanceID>& instances = *context.m_Instances;
    // A range running past the index list stops at its end.
    const uint64_t end =
        std::min<uint64_t>(uint64_t(found->second.m_StartIndex) + found->second.m_Count, indices.size());
    const Object* animator = arguments.animator;
    const int32_t animatorID = animator != nullptr ? animator->GetInstanceID() : 0;
    ScriptingObjectPtr animatorObject =
        arguments.animator != nullptr ? GetOrCreateScriptingWrapper(arguments.animator) : nullptr;
    // Once set it stays true, even when a later behaviour throws.
    bool ranCleanly = false;
    // With start 6, count 4 and 8 indices, end is 8 and positions 6 and 7 run; a start past the
    // list runs none. The 64-bit sum keeps start plus count from wrapping.
    for (uint64_t p = found->second.m_StartIndex; p < end; ++p)
    {
        // Comes before the index and instance lists are touched on this pass, as both are
        // references into data an earlier script call may have affected.
        if (!context.m_Sender->IsBound())
        {
            return ranCleanly;
        }
        const uint32_t b = indices[size_t(p)];
        if (b >= instances.size())
        {
            continue;
        }
        Object* object = DereferenceInstanceID(instances[b]);
        auto* behaviour = object != nullptr && object->IsDerivedFrom(MonoBehaviour::kClassID)
                              ? static_cast<MonoBehaviour*>(object)
                              : nullptr;
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr || !behaviour->GetEnabled())
        {
            continue;
        }
        // Looked up per behaviour, so an unknown id warns once for each live, enabled behaviour
        // and not at all when the range has none.
        const int32_t slot = MethodSlot(messageID);
        if (slot < 0)
        {
            const EngineString warning = FormatString("Unknow Message ID: %x", messageID);
            WarningStringObject(warning.c_str(), animatorID);
            continue;
        }
        ScriptingMethodPtr method = behaviour->GetMethod(slot);
        // A behaviour without this method is skipped and does not count as having run.
        if (method == nullptr)
        {
            continue;
        }
        ScriptingInvocation invocation(method);
        invocation.object = behaviour->GetInstance();
        invocation.objectInstanceIDContextForException = behaviour->GetInstanceID();
        // The exception is handed back through Invoke and logged below with the behaviour's id
        // instead.
        invocation.logException = false;
        invocation.AddObject(animatorObject);
        // A fresh copy for each behaviour: AddStruct gets its address, so a change made through it
        // cannot reach the next one.
        AnimatorStateInfo stateInfo = arguments.stateInfo;
        if (arguments.stateMachineMessage)
        {
            invocation.AddInt(arguments.pathHash);
        }
        else
        {
            invocation.AddStruct(&stateInfo);
            invocation.AddInt(arguments.layerIndex);
        }
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        if (exception != nullptr)
        {
            // The loop goes on after an exception, so one failing behaviour does not cost the
            // others their call.
            LogScriptingException(exception, behaviour->GetInstanceID(), "");
        }
        else
        {
            ranCleanly = true;
        }
    }
    return ranCleanly;
}

bool SendStateMessage(BehaviourMessageContext& context, const AnimatorStateInfo& stateInfo, int32_t layerIndex,
                      uint32_t messageID)
{
    BehaviourMessageArguments arguments;
    arguments.animator = context.m_Sender != nullptr ? context.m_Sender->GetAnimatorObject() : nullptr;
    arguments.stateInfo = stateInfo;
    arguments.layerIndex = layerIndex;
    return DispatchBehaviourMessage(context, StateKey{uint32_t(stateInfo.m_FullPath), layerIndex}, arguments,
                                    messageID);
}

void SendStateMachineMessage(BehaviourMessageContext& context, uint32_t pathHash, uint32_t messageID)
{
    BehaviourMessageArguments arguments;
    arguments.animator = context.m_Sender != nullptr ? context.m_Sender->GetAnimatorObject() : nullptr;
    arguments.stateMachineMessage = true;
    // The hash travels twice, unsigned in the key and signed as the script argument, with the same
    // bits: 0x80000000 arrives as -2147483648.
    arguments.pathHash = int32_t(pathHash);
    DispatchBehaviourMessage(context, StateKey{pathHash, 0}, arguments, messageID);
}
