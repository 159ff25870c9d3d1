#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstdint>

class Object;
struct StateMachineBehaviourVectorDescription;

// How the state-machine behaviour messages reach an animator: whether it is still bound to its
// controller (checked before every call, since a behaviour may unbind it), its behaviour
// instances, its controller's index from states to behaviours, and the animator itself.
class IStateMachineBehaviourSender
{
public:
    virtual bool IsBound() const = 0;
    virtual const dynamic_array<InstanceID>& GetBehaviourInstances() const = 0;
    // Null without a controller.
    virtual const StateMachineBehaviourVectorDescription* GetBehaviourDescription() const = 0;
    virtual Object* GetAnimatorObject() const = 0;

protected:
    ~IStateMachineBehaviourSender() = default;
};

struct BehaviourMessageContext;

// The route of the messages 32 and 64 that the state-machine step sends when it passes a
// selector: set by Init, so the step, which calls no script code itself, reaches the senders.
using StateMachineMessageRoute = void (*)(BehaviourMessageContext& context, uint32_t pathHash, uint32_t messageID);

// One batch of behaviour messages; built on the stack, owns nothing.
struct BehaviourMessageContext
{
    const StateMachineBehaviourVectorDescription* m_Description = nullptr;
    const dynamic_array<InstanceID>* m_Instances = nullptr;
    IStateMachineBehaviourSender* m_Sender = nullptr;
    StateMachineMessageRoute m_SendStateMachineMessage = nullptr;

    // The instance list, then the description, from the sender.
    void Init(IStateMachineBehaviourSender& sender);
};

// Message ids (one bit each).
enum StateMachineMessage : uint32_t
{
    kStateMessageEnter = 1,
    kStateMessageExit = 2,
    kStateMessageUpdate = 4,
    kStateMessageMove = 8,
    kStateMessageIK = 16,
    kStateMachineMessageEnter = 32,
    kStateMachineMessageExit = 64,
};
