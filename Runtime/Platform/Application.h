#pragma once

// The engine services behind script-side Application that live above the platform layer. The
// shell fills them at start-up; an empty entry is skipped.
struct ApplicationPlatformHooks
{
    // Stores the engine-wide target frame rate.
    void (*setTargetFrameRate)(int rate) = nullptr;
    // The frame pump's reaction to a new target frame rate.
    void (*targetFrameRateChanged)() = nullptr;
};

ApplicationPlatformHooks& GetApplicationPlatformHooks();
