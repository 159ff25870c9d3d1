/*
 * Describes a probe reference and its blend weight to the managed runtime, registering both fields
 * under their C++ names.
 */
#include "ScriptAPI/Engine/ReflectionProbeBlendInfo.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine::Rendering
{
namespace
{
Managed::Class* RegisterReflectionProbeBlendInfo()
{
    using Info = ReflectionProbeBlendInfo;
    return Managed::ClassBuilder<Info>(kEngineImage, "VorlaEngine.Rendering", "ReflectionProbeBlendInfo")
        .Field<&Info::probe>("probe")
        .Field<&Info::weight>("weight")
        .Register();
}

// Initializing this pointer is what runs the registration, before main or on library load.
Managed::Class* const s_ReflectionProbeBlendInfo = RegisterReflectionProbeBlendInfo();
} // namespace
} // namespace VorlaEngine::Rendering
