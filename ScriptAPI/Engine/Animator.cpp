#include "ScriptAPI/Engine/Animator.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
namespace
{
constinit Managed::InternalCallSite s_SetSpeed("VorlaEngine.Animator::set_speed(System.Single)");
} // namespace

void Animator::set_speed(float value)
{
    s_SetSpeed.Get<void(Animator*, float)>()(this, value);
}

namespace
{
Managed::Class* const s_Animator = Managed::ClassBuilder<Animator>(kEngineImage, "VorlaEngine", "Animator")
                                       .Flags(Managed::kClassSealed)
                                       .Parent<Behaviour>()
                                       .Method<&Animator::set_speed>("set_speed")
                                       .Register();
} // namespace
} // namespace VorlaEngine
