#pragma once

#include "ScriptAPI/Engine/Object.h"

// VorlaEngine.AudioClip: the script side of the engine's audio clip, so typed loads of clips from
// bundles and resources have their type. Its members come with the script-side audio API.
namespace VorlaEngine
{
class AudioClip : public Object
{
};
} // namespace VorlaEngine
