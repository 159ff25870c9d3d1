#pragma once

// Seconds since the first call, from the monotonic clock: the engine's real-time clock.
double GetTimeSinceStartup();
