#pragma once

// The per-frame built-in values that shaders read for time and colour space.

// Where the time values come from: the time manager's current time, delta and smoothed delta.
// Start-up installs it; without one the time is 0 and both deltas are 0.
using ShaderTimeSource = void (*)(double& time, float& deltaTime, float& smoothDeltaTime);
void SetShaderTimeSource(ShaderTimeSource source);

// Writes "_Time", "_SinTime", "_CosTime", "_PiTime", "vorla_DeltaTime" and the colour-space
// vectors into the current device's built-in values. A negative `time` takes the source's current
// time; both deltas are held to 0.005..0.2.
void SetBuiltinTimeShaderParams(float time);
