// The animator's parameters, state control and state information. All of it acts on a bound
// animator only and leaves the state changes to the next state-machine step.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/kinovo/AnimationSet.h"
#include "Runtime/Animation/kinovo/StateMachine.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Hashes.h"

#include <cmath>
#include <cstring>

namespace
{
// Turns requests made by parameter id, state hash or layer index into edits of the animator's
// runtime records, and reads state information back out of them. With a controller, a goto becomes
// a play request in the avatar input plus a flag in the state machine's memory. Without one, it is
// only recorded per layer, and the current-state query answers from that record. Layer indices go
// through one shared range check before the controller's arrays are indexed, and the state lookup
// by full-path hash is built on the per-layer query.
const StateMachineConstant* StateMachineOfLayer(const ControllerConstant& controller, const LayerConstant& layer)
{
    if (layer.m_StateMachineIndex >= controller.m_StateMachineArray.size)
    {
        return nullptr;
    }
    return controller.m_StateMachineArray[layer.m_StateMachineIndex].Get();
}
} // namespace

// A null name gives 0, the same id that GotoState takes, for layer -1, as a choice of layer 0.
uint32_t Animator::StringToHash(const char* name)
{
    return name != nullptr ? ComputeCRC32(name, std::strlen(name)) : 0;
}

// Writes a bool or trigger parameter and returns a code for the outcome; nothing is stored unless
// the result is kTriggerDone.
int32_t Animator::SetTriggerValue(uint32_t id, bool value)
{
    if (!IsBound() || m_ControllerConstant == nullptr)
    {
        return kTriggerUnbound;
    }
    const ValueArrayConstant* parameters = m_ControllerConstant->m_Values.Get();
    const int32_t index = kinovo::FindValueIndex(parameters, id);
    if (index < 0)
    {
        return kTriggerMissing;
    }
    const kinovo::AnimationSet* set = m_BindingSet != nullptr ? m_BindingSet->animationSet : nullptr;
    // An entry other than -1 means that a float drives this parameter, so a value set here is
    // refused. Without a set or a mapping table the check is skipped.
    if (set != nullptr && set->m_ParameterToFloat != nullptr && uint32_t(index) < set->m_ParameterCount &&
        set->m_ParameterToFloat[index] != -1)
    {
        return kTriggerCurveDriven;
    }
    // The id lookup gives a position among all parameters, while m_Index is a position among the
    // bools. The type must therefore be checked before m_Index is used on m_BoolValues.
    const ValueConstant& parameter = parameters->m_ValueArray[uint32_t(index)];
    if (parameter.m_Type != kValueTypeBool && parameter.m_Type != kValueTypeTrigger)
    {
        return kTriggerWrongType;
    }
    ValueArray* values = m_Records.m_AvatarMemory->m_ControllerMemory->m_Values.Get();
    if (values == nullptr || parameter.m_Index >= values->m_BoolCount)
    {
        return kTriggerMissing;
    }
    values->m_BoolValues[parameter.m_Index] = value;
    return kTriggerDone;
}

// An unbound animator fails silently, while a bad index is also logged. With 2 layers, 0 and 1
// pass, and -1 and 2 are errors.
bool Animator::CheckLayer(int32_t layer) const
{
    if (!IsBound() || m_ControllerConstant == nullptr)
    {
        return false;
    }
    if (layer < 0 || uint32_t(layer) >= m_ControllerConstant->m_LayerArray.size)
    {
        ErrorString(FormatString("Invalid Layer Index '%d'", layer).c_str());
        return false;
    }
    return true;
}

// The caller must have made sure that the animator is bound, since the avatar memory is read
// without a check.
kinovo::StateMachineMemory* Animator::GetStateMachineMemory(uint32_t stateMachine) const
{
    const kinovo::ControllerMemory* memory = m_Records.m_AvatarMemory->m_ControllerMemory.Get();
    if (stateMachine >= memory->m_StateMachineCount)
    {
        return nullptr;
    }
    return memory->m_StateMachineMemory[stateMachine].Get();
}

// A normalizedTime of negative infinity means "do not restart": nothing happens if the state is
// already current, otherwise it starts at 0. A layer of -1 asks for the first layer that has the
// state.
void Animator::GotoState(int32_t layer, uint32_t stateID, float normalizedTime, float transitionDuration,
                         float transitionTime)
{
    if (GetController() == nullptr)
    {
        const uint32_t index = layer < 0 ? 0u : uint32_t(layer);
        // Bounds the growth of the record: layer 31 is the last one kept, and higher ones are
        // ignored without an error.
        if (index >= 32)
        {
            return;
        }
        if (m_RecordedStates.size() <= index)
        {
            // Layers that were skipped get default entries. A first goto on layer 3 makes four
            // entries, and 0 to 2 then report zero hashes.
            m_RecordedStates.resize_initialized(index + 1, AnimatorStateInfo());
        }
        AnimatorStateInfo& recorded = m_RecordedStates[index];
        const bool keep = std::isinf(normalizedTime) && normalizedTime < 0.0f;
        if (keep && recorded.m_FullPath == int32_t(stateID))
        {
            return;
        }
        recorded = AnimatorStateInfo();
        // There is no controller to resolve the hash, so the one id stands for all three names.
        recorded.m_Name = recorded.m_Path = recorded.m_FullPath = int32_t(stateID);
        recorded.m_NormalizedTime = keep ? 0.0f : normalizedTime;
        return;
    }
    if (!IsBound() || m_ControllerConstant == nullptr)
    {
        return;
    }
    const ControllerConstant& controller = *m_ControllerConstant;
    if (layer == -1)
    {
        if (stateID == 0)
        {
            layer = 0;
        }
        for (uint32_t i = 0; layer == -1 && i < controller.m_LayerArray.size; ++i)
        {
            const LayerConstant& candidate = *controller.m_LayerArray[i];
            const StateMachineConstant* machine = StateMachineOfLayer(controller, candidate);
            // Layers with a non-zero motion set index are passed over because a goto on them is
            // refused further down.
            if (candidate.m_StateMachineMotionSetIndex == 0 && machine != nullptr &&
                kinovo::FindStateIndex(*machine, stateID) >= 0)
            {
                layer = int32_t(i);
            }
        }
        // There is no return here: layer is still -1, so CheckLayer rejects it next.
        if (layer == -1)
        {
            ErrorString("Animator.GotoState: State could not be found");
        }
    }
    if (!CheckLayer(layer))
    {
        return;
    }
    const LayerConstant& layerConstant = *controller.m_LayerArray[uint32_t(layer)];
    if (layerConstant.m_StateMachineIndex == kLayerWithoutStateMachine)
    {
        return;
    }
    kinovo::StateMachineMemory* memory = layerConstant.m_StateMachineIndex < controller.m_StateMachineArray.size
                                             ? GetStateMachineMemory(layerConstant.m_StateMachineIndex)
                                             : nullptr;
    if (memory == nullptr)
    {
        ErrorString("Animator.GotoState: Cannot find statemachine");
        return;
    }
    if (layerConstant.m_StateMachineMotionSetIndex != 0)
    {
        ErrorString("Calling Animator.GotoState on Synchronize layer");
        return;
    }
    // This must be settled before the request is written, because an early return has to leave any
    // earlier request untouched. Any of the three hashes may match, so callers can pass a short
    // name or a path.
    if (std::isinf(normalizedTime) && normalizedTime < 0.0f)
    {
        AnimatorStateInfo current;
        if (GetAnimatorStateInfo(layer, kCurrentState, current) &&
            (int32_t(stateID) == current.m_FullPath || int32_t(stateID) == current.m_Path ||
             int32_t(stateID) == current.m_Name))
        {
            return;
        }
        normalizedTime = 0.0f;
    }
    // The flag belongs to the state machine, but the request is stored under the layer's index.
    memory->m_ActiveGotoState = 1;
    kinovo::PlayRequest& request = m_Records.m_AvatarInput->m_PlayRequests[uint32_t(layer)];
    request.m_StateID = stateID;
    request.m_NormalizedTime = normalizedTime;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = transitionTime;
}

bool Animator::GetRecordedStateInfo(int32_t layer, AnimatorStateInfo& info) const
{
    if (GetController() != nullptr || layer < 0 || size_t(layer) >= m_RecordedStates.size())
    {
        return false;
    }
    info = m_RecordedStates[size_t(layer)];
    return true;
}

// Fills info only on success; on false the caller's record keeps its values.
bool Animator::GetAnimatorStateInfo(int32_t layer, int32_t which, AnimatorStateInfo& info) const
{
    if (GetController() == nullptr)
    {
        return which == kCurrentState && GetRecordedStateInfo(layer, info);
    }
    if (!CheckLayer(layer))
    {
        return false;
    }
    const LayerConstant& layerConstant = *m_ControllerConstant->m_LayerArray[uint32_t(layer)];
    const StateMachineConstant* machine = StateMachineOfLayer(*m_ControllerConstant, layerConstant);
    const kinovo::StateMachineMemory* memory =
        machine != nullptr ? GetStateMachineMemory(layerConstant.m_StateMachineIndex) : nullptr;
    // A null machine also leaves memory null, so this one test covers the use of both below.
    if (memory == nullptr)
    {
        return false;
    }
    uint32_t index = 0;
    float time = 0.0f;
    float length = 0.0f;
    switch (which)
    {
        case kCurrentState:
            index = memory->m_CurrentStateIndex;
            time = memory->m_CurrentStatePreviousTime;
            length = memory->m_CurrentStateDuration;
            break;
        case kNextState:
            // The next-state fields are reported only during a transition.
            if (memory->m_InTransition == 0)
            {
                return false;
            }
            index = memory->m_NextStateIndex;
            time = memory->m_NextStatePreviousTime;
            length = memory->m_NextStateDuration;
            break;
        case kExitState:
            index = memory->m_ExitStateIndex;
            // An exit state is reported as finished, at the end of its normalized range, rather
            // than from a stored time.
            time = 1.0f;
            length = memory->m_ExitStateDuration;
            break;
        default:
            return false;
    }
    if (index >= machine->m_StateConstantArray.size)
    {
        return false;
    }
    const StateConstant& state = *machine->m_StateConstantArray[index];
    info.m_Name = int32_t(state.m_NameID);
    info.m_Path = int32_t(state.m_PathID);
    info.m_FullPath = int32_t(state.m_FullPathID);
    info.m_NormalizedTime = time;
    info.m_Length = length;
    info.m_Tag = int32_t(state.m_TagID);
    info.m_Loop = state.m_Loop ? 1 : 0;
    return true;
}

// Tries the current, next and exit states in that order, so the current one wins if several share
// the hash. FireAnimationEvents ignores the result and relies on info keeping its defaults when
// nothing matches.
bool Animator::FindStateInfo(int32_t layer, uint32_t fullPathHash, AnimatorStateInfo& info) const
{
    if (!CheckLayer(layer))
    {
        return false;
    }
    for (int32_t which : {kCurrentState, kNextState, kExitState})
    {
        AnimatorStateInfo candidate;
        if (GetAnimatorStateInfo(layer, which, candidate) && candidate.m_FullPath == int32_t(fullPathHash))
        {
            info = candidate;
            return true;
        }
    }
    return false;
}
