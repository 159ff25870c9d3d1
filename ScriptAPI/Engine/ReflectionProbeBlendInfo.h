#pragma once

#include "Platform/Managed/ManagedTypes.h"

// VorlaEngine.Rendering.ReflectionProbeBlendInfo: one reflection probe that lights a renderer and the
// weight it is blended with. The engine's class table looks the class up at start-up; no script-side
// call hands one out yet.
namespace VorlaEngine::Rendering
{
struct ReflectionProbeBlendInfo
{
    Managed::Object* probe = nullptr;
    float weight = 0.0f;
};
} // namespace VorlaEngine::Rendering
