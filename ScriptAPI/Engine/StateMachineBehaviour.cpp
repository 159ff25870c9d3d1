/*
 * Registers the abstract script class whose virtual callbacks script classes override, and
 * supplies its constructor. The callback bodies are empty and sit in the header, so this code adds
 * only the chaining to ScriptableObject and the table of virtual methods.
 */
#include "ScriptAPI/Engine/StateMachineBehaviour.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
void StateMachineBehaviour::Construct(StateMachineBehaviour* self)
{
    // The base part has to be constructed explicitly, since this is a plain static function and no
    // C++ constructor chain runs.
    ScriptableObject::Construct(self);
}

namespace
{
using S = StateMachineBehaviour;

// The callbacks take their virtual slots in this order, after those of the root object class.
Managed::Class* const s_StateMachineBehaviour =
    Managed::ClassBuilder<S>(kEngineImage, "VorlaEngine", "StateMachineBehaviour")
        .Parent<ScriptableObject>()
        .Abstract()
        .Constructor<&S::Construct>()
        .VirtualMethod<&S::OnStateEnter>("OnStateEnter")
        .VirtualMethod<&S::OnStateUpdate>("OnStateUpdate")
        .VirtualMethod<&S::OnStateExit>("OnStateExit")
        .VirtualMethod<&S::OnStateMove>("OnStateMove")
        .VirtualMethod<&S::OnStateIK>("OnStateIK")
        .VirtualMethod<&S::OnStateMachineEnter>("OnStateMachineEnter")
        .VirtualMethod<&S::OnStateMachineExit>("OnStateMachineExit")
        .Register();
} // namespace
} // namespace VorlaEngine
