#pragma once

#include "ScriptAPI/Engine/AnimatorStateInfo.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

// VorlaEngine.Animator: the state-machine animation component, as far as scripts use it. States
// and parameters are named by the CRC-32 of their names (StringToHash).
namespace VorlaEngine
{
class RuntimeAnimatorController;

class Animator : public Behaviour
{
public:
    // Layer -1 and a normalized time of negative infinity: the state's default layer, from where
    // it is now.
    void Play(Managed::String* stateName);
    void Play(Managed::String* stateName, int32_t layer, float normalizedTime);

    void SetTrigger(Managed::String* name) { SetTriggerString(name); }

    void ResetTrigger(Managed::String* name) { ResetTriggerString(name); }

    // Internal calls. StringToHash gives the CRC-32 of the name's UTF-8 bytes, 0 for null.
    static int32_t StringToHash(Managed::String* name);
    void SetTriggerString(Managed::String* name);
    void ResetTriggerString(Managed::String* name);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int32_t layerIndex);
    // The playback speed multiplier, 1 = normal.
    void set_speed(float value);
    void Play(int32_t stateNameHash, int32_t layer, float normalizedTime);
    void StopPlayback();
    RuntimeAnimatorController* get_runtimeAnimatorController();
    // Binds the animator to the controller at once (null unbinds it).
    void set_runtimeAnimatorController(RuntimeAnimatorController* value);
};
} // namespace VorlaEngine
