#pragma once

#include "ScriptAPI/Engine/ScriptableObject.h"

#include <cstdint>

// VorlaEngine.StateMachineBehaviour: the base of the script objects an animator controller's states
// and sub-state machines call back into. Every callback of the base does nothing; script classes
// override the ones they need. The animator classes come with the animation module.
namespace VorlaEngine
{
class Animator;
struct AnimatorStateInfo;

class StateMachineBehaviour : public ScriptableObject
{
public:
    static void Construct(StateMachineBehaviour* self);

    void OnStateEnter(Animator*, const AnimatorStateInfo&, int32_t) {}

    void OnStateUpdate(Animator*, const AnimatorStateInfo&, int32_t) {}

    void OnStateExit(Animator*, const AnimatorStateInfo&, int32_t) {}

    void OnStateMove(Animator*, const AnimatorStateInfo&, int32_t) {}

    void OnStateIK(Animator*, const AnimatorStateInfo&, int32_t) {}

    void OnStateMachineEnter(Animator*, int32_t) {}

    void OnStateMachineExit(Animator*, int32_t) {}
};
} // namespace VorlaEngine
