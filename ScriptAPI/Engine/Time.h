#pragma once

#include <cstdint>

// VorlaEngine.Time: the time manager's clocks, read anew at every call.
namespace VorlaEngine
{
struct Time
{
    static float get_time();
    static float get_deltaTime();
    static float get_unscaledTime();
    static float get_unscaledDeltaTime();
    static float get_fixedDeltaTime();
    static float get_timeScale();
    static int32_t get_frameCount();
    static float get_realtimeSinceStartup();
};
} // namespace VorlaEngine
