#include "ScriptAPI/Engine/AudioClip.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
namespace
{
// Bound by name to the engine's clip class.
Managed::Class* const s_AudioClip =
    Managed::ClassBuilder<AudioClip>(kEngineImage, "VorlaEngine", "AudioClip").Parent<Object>().Register();
} // namespace
} // namespace VorlaEngine
