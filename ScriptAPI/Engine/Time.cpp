/*
 * Forwards the clock readings of script code to the engine's internal calls and registers the
 * class that exposes them. Each getter takes its call site, gives it a C++ signature and calls it
 * at once, so nothing is stored here between two readings. The sites are found by their full
 * managed names, while the registration at the end binds the getters to the names script code
 * uses.
 */
#include "ScriptAPI/Engine/Time.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
namespace
{
// The sites are constant-initialized, so they are ready before any dynamic initializer runs,
// including the class registration below. The compiler can't compare the name in a string with the
// signature passed to Get, so change both together.
constinit Managed::InternalCallSite s_Time("VorlaEngine.Time::get_time()");
constinit Managed::InternalCallSite s_DeltaTime("VorlaEngine.Time::get_deltaTime()");
constinit Managed::InternalCallSite s_UnscaledTime("VorlaEngine.Time::get_unscaledTime()");
constinit Managed::InternalCallSite s_UnscaledDeltaTime("VorlaEngine.Time::get_unscaledDeltaTime()");
constinit Managed::InternalCallSite s_FixedDeltaTime("VorlaEngine.Time::get_fixedDeltaTime()");
constinit Managed::InternalCallSite s_TimeScale("VorlaEngine.Time::get_timeScale()");
constinit Managed::InternalCallSite s_FrameCount("VorlaEngine.Time::get_frameCount()");
constinit Managed::InternalCallSite s_RealtimeSinceStartup("VorlaEngine.Time::get_realtimeSinceStartup()");
} // namespace

float Time::get_time()
{
    return s_Time.Get<float()>()();
}

float Time::get_deltaTime()
{
    return s_DeltaTime.Get<float()>()();
}

float Time::get_unscaledTime()
{
    return s_UnscaledTime.Get<float()>()();
}

float Time::get_unscaledDeltaTime()
{
    return s_UnscaledDeltaTime.Get<float()>()();
}

float Time::get_fixedDeltaTime()
{
    return s_FixedDeltaTime.Get<float()>()();
}

float Time::get_timeScale()
{
    return s_TimeScale.Get<float()>()();
}

// The one integer reading; its site must be called as int32_t, since the float signature of its
// neighbours would misread the result.
int32_t Time::get_frameCount()
{
    return s_FrameCount.Get<int32_t()>()();
}

float Time::get_realtimeSinceStartup()
{
    return s_RealtimeSinceStartup.Get<float()>()();
}

namespace
{
// Runs during static initialization; the pointer's initializer is what performs the registration.
Managed::Class* const s_TimeClass = Managed::ClassBuilder<Time>(kEngineImage, "VorlaEngine", "Time")
                                        .StaticClass()
                                        .Method<&Time::get_time>("get_time")
                                        .Method<&Time::get_deltaTime>("get_deltaTime")
                                        .Method<&Time::get_unscaledTime>("get_unscaledTime")
                                        .Method<&Time::get_unscaledDeltaTime>("get_unscaledDeltaTime")
                                        .Method<&Time::get_fixedDeltaTime>("get_fixedDeltaTime")
                                        .Method<&Time::get_timeScale>("get_timeScale")
                                        .Method<&Time::get_frameCount>("get_frameCount")
                                        .Method<&Time::get_realtimeSinceStartup>("get_realtimeSinceStartup")
                                        .Register();
} // namespace
} // namespace VorlaEngine
