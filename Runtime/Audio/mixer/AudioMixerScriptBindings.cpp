// The internal call of the script-side VorlaEngine.Audio.AudioMixer.
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace
{
// The exposed parameter's name as UTF-8; the mixer's answer whether it knows the name.
bool AudioMixer_SetFloat(ScriptingObjectPtr self, ScriptingStringPtr name, float value)
{
    AudioMixer& mixer = ResolveSelfAs<AudioMixer>(self);
    const EngineString text = ScriptingStringArg(name).ToEngineString();
    return mixer.SetFloat(text.c_str(), value);
}

InternalCallRegistration s_SetFloat("VorlaEngine.Audio.AudioMixer::SetFloat", &AudioMixer_SetFloat);
} // namespace
