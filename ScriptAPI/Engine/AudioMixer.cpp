#include "ScriptAPI/Engine/AudioMixer.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine::Audio
{
namespace
{
constinit Managed::InternalCallSite s_SetFloat("VorlaEngine.Audio.AudioMixer::SetFloat(System.String,System.Single)");
} // namespace

bool AudioMixer::SetFloat(Managed::String* name, float value)
{
    return s_SetFloat.Get<bool(AudioMixer*, Managed::String*, float)>()(this, name, value);
}

namespace
{
// Bound by name to the engine's mixer and group classes.
Managed::Class* const s_AudioMixer = Managed::ClassBuilder<AudioMixer>(kEngineImage, "VorlaEngine.Audio", "AudioMixer")
                                         .Parent<Object>()
                                         .Method<&AudioMixer::SetFloat>("SetFloat")
                                         .Register();
Managed::Class* const s_AudioMixerGroup =
    Managed::ClassBuilder<AudioMixerGroup>(kEngineImage, "VorlaEngine.Audio", "AudioMixerGroup")
        .Parent<Object>()
        .Register();
} // namespace
} // namespace VorlaEngine::Audio
