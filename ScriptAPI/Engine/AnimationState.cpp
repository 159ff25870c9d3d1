/*
 * Registers AnimationState as a sealed class under TrackedReference with no fields or methods of
 * its own; whatever it offers scripts is inherited.
 */
#include "ScriptAPI/Engine/AnimationState.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
namespace
{
Managed::Class* const s_AnimationState =
    Managed::ClassBuilder<AnimationState>(kEngineImage, "VorlaEngine", "AnimationState")
        .Flags(Managed::kClassSealed)
        .Parent<TrackedReference>()
        .Register();
} // namespace
} // namespace VorlaEngine
