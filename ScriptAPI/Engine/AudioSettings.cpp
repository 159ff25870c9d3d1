#include "ScriptAPI/Engine/AudioSettings.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
AudioSettings::AudioConfigurationChangeHandler* AudioSettings::OnAudioConfigurationChanged = nullptr;

namespace
{
AudioSettings::AudioConfigurationChangeHandler* AsHandler(Managed::Delegate* combined)
{
    return static_cast<AudioSettings::AudioConfigurationChangeHandler*>(combined);
}
} // namespace

void AudioSettings::add_OnAudioConfigurationChanged(AudioConfigurationChangeHandler* value)
{
    OnAudioConfigurationChanged = AsHandler(Managed::CombineDelegates(OnAudioConfigurationChanged, value));
}

void AudioSettings::remove_OnAudioConfigurationChanged(AudioConfigurationChangeHandler* value)
{
    OnAudioConfigurationChanged = AsHandler(Managed::RemoveDelegate(OnAudioConfigurationChanged, value));
}

void AudioSettings::InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
{
    if (OnAudioConfigurationChanged != nullptr)
    {
        void* args[] = {&deviceWasChanged};
        Managed::InvokeDelegate(OnAudioConfigurationChanged, args, 1);
    }
}

namespace
{
using A = AudioSettings;

Managed::Class* const s_ChangeHandler = Managed::ClassHolder<A::AudioConfigurationChangeHandler>::klass =
    Managed::RegisterDelegate(kEngineImage, "VorlaEngine", "AudioSettings/AudioConfigurationChangeHandler",
                              {Managed::TypeSlot<bool>()});

Managed::Class* const s_AudioSettings =
    Managed::ClassBuilder<A>(kEngineImage, "VorlaEngine", "AudioSettings")
        .Flags(Managed::kClassSealed)
        .StaticField<A::AudioConfigurationChangeHandler*>("OnAudioConfigurationChanged",
                                                          &A::OnAudioConfigurationChanged, Managed::kFieldPrivate)
        .Method<&A::add_OnAudioConfigurationChanged>("add_OnAudioConfigurationChanged")
        .Method<&A::remove_OnAudioConfigurationChanged>("remove_OnAudioConfigurationChanged")
        .Method<&A::InvokeOnAudioConfigurationChanged>("InvokeOnAudioConfigurationChanged", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine
