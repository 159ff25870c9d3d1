#pragma once

#include "Runtime/Animation/AnimatorStateInfo.h"
#include "Runtime/Animation/StateMachineBehaviourSender.h"
#include "Runtime/Animation/StateMachineBehaviourVectorDescription.h"

#include <cstdint>

// Calls of state-machine behaviours' script methods: a message id, the key of a state (or nested
// state machine) in a layer, and the arguments, dispatched to the behaviours the controller's
// description lists for the key. Main thread only.

// The arguments every behaviour of one dispatch receives after the animator's script object: the
// state information and layer (messages 1 to 16), or the state machine's path hash (32 and 64).
struct BehaviourMessageArguments
{
    Object* animator = nullptr;
    bool stateMachineMessage = false;
    AnimatorStateInfo stateInfo;
    int32_t layerIndex = 0;
    int32_t pathHash = 0;
};

// True when one behaviour of the key's range ran without an exception.
bool DispatchBehaviourMessage(BehaviourMessageContext& context, const StateKey& key,
                              const BehaviourMessageArguments& arguments, uint32_t messageID);
// The key is the state's full-path hash in the layer.
bool SendStateMessage(BehaviourMessageContext& context, const AnimatorStateInfo& stateInfo, int32_t layerIndex,
                      uint32_t messageID);
// The key is the path hash in layer 0, whatever layer caused the message.
void SendStateMachineMessage(BehaviourMessageContext& context, uint32_t pathHash, uint32_t messageID);
