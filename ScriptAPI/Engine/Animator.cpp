/*
 * Gives scripts the animator by passing each operation to native code through a call site named by
 * its managed signature. Playing a state by name goes through the overloads in turn: the short
 * form fills in layer and time, the next one hashes the name, and the hash form makes the native
 * call. Triggers take another path and hand over the name itself. No animator state is kept here,
 * so each getter asks the native side anew.
 */
#include "ScriptAPI/Engine/Animator.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/RuntimeAnimatorController.h"

#include <limits>

namespace VorlaEngine
{
namespace
{
using String = Managed::String;

constinit Managed::InternalCallSite s_StringToHash("VorlaEngine.Animator::StringToHash(System.String)");
constinit Managed::InternalCallSite s_SetTrigger("VorlaEngine.Animator::SetTriggerString(System.String)");
constinit Managed::InternalCallSite s_ResetTrigger("VorlaEngine.Animator::ResetTriggerString(System.String)");
constinit Managed::InternalCallSite
    s_GetCurrentStateInfo("VorlaEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32)");
constinit Managed::InternalCallSite s_SetSpeed("VorlaEngine.Animator::set_speed(System.Single)");
// Only the hash overload of Play has a call site; the two string overloads are plain C++ that ends
// in it.
constinit Managed::InternalCallSite s_Play("VorlaEngine.Animator::Play(System.Int32,System.Int32,System.Single)");
constinit Managed::InternalCallSite s_StopPlayback("VorlaEngine.Animator::StopPlayback()");
constinit Managed::InternalCallSite s_GetController("VorlaEngine.Animator::get_runtimeAnimatorController()");
constinit Managed::InternalCallSite
    s_SetController("VorlaEngine.Animator::set_runtimeAnimatorController(VorlaEngine.RuntimeAnimatorController)");
} // namespace

void Animator::Play(String* stateName)
{
    // Play("Run") becomes Play("Run", -1, -infinity), then Play(hash of "Run", -1, -infinity).
    // Negative infinity can mark "no time given" because it is no real position, whereas 0 is the
    // start of the state.
    Play(stateName, -1, -std::numeric_limits<float>::infinity());
}

void Animator::Play(String* stateName, int32_t layer, float normalizedTime)
{
    // The int32_t hash selects the third overload, so this does not call itself. A null name is
    // not stopped here: it hashes to 0, and 0 is passed on as the state.
    Play(StringToHash(stateName), layer, normalizedTime);
}

int32_t Animator::StringToHash(String* name)
{
    // StringToHash is static, so its function type has no leading Animator*, unlike the other
    // sites.
    return s_StringToHash.Get<int32_t(String*)>()(name);
}

void Animator::SetTriggerString(String* name)
{
    s_SetTrigger.Get<void(Animator*, String*)>()(this, name);
}

void Animator::ResetTriggerString(String* name)
{
    s_ResetTrigger.Get<void(Animator*, String*)>()(this, name);
}

// The result is a snapshot by value that does not follow the animator; call again for newer data.
// Its layout has to agree with the native side, which is why the struct's size is asserted beside
// its methods.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int32_t layerIndex)
{
    return s_GetCurrentStateInfo.Get<AnimatorStateInfo(Animator*, int32_t)>()(this, layerIndex);
}

void Animator::set_speed(float value)
{
    s_SetSpeed.Get<void(Animator*, float)>()(this, value);
}

void Animator::Play(int32_t stateNameHash, int32_t layer, float normalizedTime)
{
    s_Play.Get<void(Animator*, int32_t, int32_t, float)>()(this, stateNameHash, layer, normalizedTime);
}

void Animator::StopPlayback()
{
    s_StopPlayback.Get<void(Animator*)>()(this);
}

RuntimeAnimatorController* Animator::get_runtimeAnimatorController()
{
    return s_GetController.Get<RuntimeAnimatorController*(Animator*)>()(this);
}

// Null is a valid request to unbind, so it must reach the native call and not be filtered out
// here.
void Animator::set_runtimeAnimatorController(RuntimeAnimatorController* value)
{
    s_SetController.Get<void(Animator*, RuntimeAnimatorController*)>()(this, value);
}

namespace
{
using A = Animator;

// Play is registered three times under one name; the casts choose the C++ overload, and the
// parameter types tell the three apart. SetTrigger and ResetTrigger are the public entries, while
// the String forms they call are registered as private.
Managed::Class* const s_Animator = Managed::ClassBuilder<A>(kEngineImage, "VorlaEngine", "Animator")
                                       .Flags(Managed::kClassSealed)
                                       .Parent<Behaviour>()
                                       .Method<static_cast<void (A::*)(String*)>(&A::Play)>("Play")
                                       .Method<static_cast<void (A::*)(String*, int32_t, float)>(&A::Play)>("Play")
                                       .Method<static_cast<void (A::*)(int32_t, int32_t, float)>(&A::Play)>("Play")
                                       .Method<&A::SetTrigger>("SetTrigger")
                                       .Method<&A::ResetTrigger>("ResetTrigger")
                                       .Method<&A::StringToHash>("StringToHash")
                                       .Method<&A::SetTriggerString>("SetTriggerString", Managed::kMethodPrivate)
                                       .Method<&A::ResetTriggerString>("ResetTriggerString", Managed::kMethodPrivate)
                                       .Method<&A::GetCurrentAnimatorStateInfo>("GetCurrentAnimatorStateInfo")
                                       .Method<&A::set_speed>("set_speed")
                                       .Method<&A::StopPlayback>("StopPlayback")
                                       .Method<&A::get_runtimeAnimatorController>("get_runtimeAnimatorController")
                                       .Method<&A::set_runtimeAnimatorController>("set_runtimeAnimatorController")
                                       .Register();
} // namespace
} // namespace VorlaEngine
