#pragma once

#include "ScriptAPI/Engine/Object.h"

// VorlaEngine.Audio.AudioMixer and AudioMixerGroup: a mixer's exposed parameters, and the group a
// source plays into (sources pass its instance id).
namespace VorlaEngine::Audio
{
class AudioMixer : public Object
{
public:
    // Internal call; false when the mixer exposes no parameter of that name.
    bool SetFloat(Managed::String* name, float value);
};

class AudioMixerGroup : public Object
{
};
} // namespace VorlaEngine::Audio
