// Internal calls of VorlaEngine.Animator. A null or dead script object raises the null-reference
// exception with an empty message; the state information is the native record, whose layout the
// script-side value type shares.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

namespace
{
// Gives a reference, so the calls below need no null check of their own.
Animator& AnimatorOf(ScriptingObjectPtr self)
{
    return ResolveSelfAs<Animator>(self);
}

// The texts of the trigger results that name the parameter.
const char* TriggerResultText(int32_t result)
{
    switch (result)
    {
        case Animator::kTriggerWrongType:
            return "Parameter type '%s' does not match.";
        case Animator::kTriggerMissing:
            return "Parameter '%s' does not exist.";
        case Animator::kTriggerCurveDriven:
            return "Parameter '%s' is controlled by a curve.";
        default:
            return nullptr;
    }
}

// Setting and resetting share this path and differ only in `value`. The animator is resolved
// before the name is converted, so a dead object raises whatever the name is.
void SetTriggerFromScript(ScriptingObjectPtr self, ScriptingStringPtr name, bool value)
{
    Animator& animator = AnimatorOf(self);
    const EngineString text = name != nullptr ? ScriptingStringToEngineString(name) : EngineString();
    // A null name is passed on as hash 0 with an empty text, the same number Animator_StringToHash
    // gives for null.
    const int32_t result = animator.SetTriggerValue(name != nullptr ? Animator::StringToHash(text.c_str()) : 0, value);
    // Results without a text stay silent. A parameter called Jump with the wrong type logs
    // "Parameter type 'Jump' does not match." and the script carries on, as this is a warning and
    // not an exception.
    if (const char* format = TriggerResultText(result))
    {
        WarningString(FormatString(format, text.c_str()).c_str());
    }
}

AnimatorStateInfo Animator_GetCurrentAnimatorStateInfo(ScriptingObjectPtr self, int32_t layer)
{
    AnimatorStateInfo info;
    if (!AnimatorOf(self).GetAnimatorStateInfo(layer, Animator::kCurrentState, info))
    {
        // A failed query, such as one for a layer the animator refuses, returns a default record;
        // the reset discards anything the call may have written before it failed.
        info = AnimatorStateInfo();
    }
    return info;
}

void Animator_set_speed(ScriptingObjectPtr self, float speed)
{
    AnimatorOf(self).SetSpeed(speed);
}

void Animator_Play(ScriptingObjectPtr self, int32_t stateNameHash, int32_t layer, float normalizedTime)
{
    // Scripts hold the hash as a signed number, and the cast restores its bits: a hash of
    // 4000000000 reaches a script as -294967296 and turns back into 4000000000 here.
    AnimatorOf(self).GotoState(layer, uint32_t(stateNameHash), normalizedTime, 0.0f, 0.0f);
}

// Nothing records frames here, so there is nothing to stop.
void Animator_StopPlayback(ScriptingObjectPtr self)
{
    // The result is dropped on purpose: resolving still raises for a null or dead object, as in
    // the other calls.
    AnimatorOf(self);
}

ScriptingObjectPtr Animator_get_runtimeAnimatorController(ScriptingObjectPtr self)
{
    return ScriptObjectOf(AnimatorOf(self).GetController());
}

// A new controller rebinds the animator at once; the same one, or a null kept null, changes nothing.
void Animator_set_runtimeAnimatorController(ScriptingObjectPtr self, ScriptingObjectPtr controller)
{
    Animator& animator = AnimatorOf(self);
    RuntimeAnimatorController* native = ResolveOrNullAs<RuntimeAnimatorController>(controller);
    const PPtr<RuntimeAnimatorController> reference(native != nullptr ? native->GetInstanceID() : InstanceID(0));
    // Compared by instance ID, where 0 stands for no controller, so the check does not need the
    // current controller's object.
    if (reference.GetInstanceID() == animator.GetControllerReference().GetInstanceID())
    {
        return;
    }
    // The reference has to be stored before AfterLoad, which is what makes the animator bind
    // again, so that it binds to the new controller.
    animator.SetControllerReference(reference);
    animator.AfterLoad(0);
}

int32_t Animator_StringToHash(ScriptingStringPtr name)
{
    if (name == nullptr)
    {
        return 0;
    }
    // The cast to signed is the counterpart of the one in Animator_Play, so a hash obtained here
    // can be passed there unchanged.
    return int32_t(Animator::StringToHash(ScriptingStringToEngineString(name).c_str()));
}

void Animator_SetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    SetTriggerFromScript(self, name, true);
}

void Animator_ResetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    SetTriggerFromScript(self, name, false);
}

// These objects register the calls while the program's static objects are constructed. The text
// must match the script-side class and method exactly, and a new call needs both its function and
// an entry here.
InternalCallRegistration s_GetCurrentAnimatorStateInfo("VorlaEngine.Animator::GetCurrentAnimatorStateInfo",
                                                       &Animator_GetCurrentAnimatorStateInfo);
InternalCallRegistration s_SetSpeed("VorlaEngine.Animator::set_speed", &Animator_set_speed);
InternalCallRegistration s_Play("VorlaEngine.Animator::Play", &Animator_Play);
InternalCallRegistration s_StopPlayback("VorlaEngine.Animator::StopPlayback", &Animator_StopPlayback);
InternalCallRegistration s_GetController("VorlaEngine.Animator::get_runtimeAnimatorController",
                                         &Animator_get_runtimeAnimatorController);
InternalCallRegistration s_SetController("VorlaEngine.Animator::set_runtimeAnimatorController",
                                         &Animator_set_runtimeAnimatorController);
InternalCallRegistration s_StringToHash("VorlaEngine.Animator::StringToHash", &Animator_StringToHash);
InternalCallRegistration s_SetTriggerString("VorlaEngine.Animator::SetTriggerString", &Animator_SetTriggerString);
InternalCallRegistration s_ResetTriggerString("VorlaEngine.Animator::ResetTriggerString", &Animator_ResetTriggerString);
} // namespace
