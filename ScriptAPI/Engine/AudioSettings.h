#pragma once

#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/ManagedTypes.h"

// VorlaEngine.AudioSettings: the event the engine raises after the audio output device or its
// configuration changed.
namespace VorlaEngine
{
class AudioSettings : public Managed::ScriptObject
{
public:
    struct AudioConfigurationChangeHandler : Managed::Delegate
    {
    };

    static AudioConfigurationChangeHandler* OnAudioConfigurationChanged;

    static void add_OnAudioConfigurationChanged(AudioConfigurationChangeHandler* value);
    static void remove_OnAudioConfigurationChanged(AudioConfigurationChangeHandler* value);

    // Called by the engine; every subscriber runs, in the order they subscribed.
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);
};
} // namespace VorlaEngine
