#pragma once

// Functions of the optional modules that the player loop calls at fixed moments of the frame. A
// module writes its slots once when it is created; a null slot is skipped. The table is never
// cleared. Comments say when the player loop calls each slot. The table breaks a real cycle (the
// modules stand above the loop). The navigation, 2D physics, canvas, text, particle, legacy particle
// and tree wind modules fill theirs; the animator, 3D physics, legacy animation, particle update and
// global illumination slots hold their places in the frame's fixed order for modules no issue builds yet.
using PlayerLoopHook = void (*)();

struct PlayerLoopHooks
{
    PlayerLoopHook navigationPreUpdate = nullptr;      // before the scripts' Update
    PlayerLoopHook navigationPostUpdate = nullptr;     // after Update and its delayed calls
    PlayerLoopHook animatorFixedApply = nullptr;       // each fixed step, after the physics steps
    PlayerLoopHook animatorApply = nullptr;            // after Update, second animator pass
    PlayerLoopHook animatorEvaluate = nullptr;         // after Update, first animator pass
    PlayerLoopHook animatorFixedEvaluate = nullptr;    // each fixed step, after FixedUpdate
    PlayerLoopHook physicsFixedStep = nullptr;         // each fixed step
    PlayerLoopHook physicsFrameStep = nullptr;         // once after the fixed steps
    PlayerLoopHook physicsPausedStep = nullptr;        // while the time scale is (almost) 0
    PlayerLoopHook physicsLateStep = nullptr;          // late in the frame, valid device only
    PlayerLoopHook physicsFirstFixedStep = nullptr;    // before the first fixed step of a frame
    PlayerLoopHook physics2DFrameStep = nullptr;       // once after the fixed steps (interpolation)
    PlayerLoopHook physics2DFixedStep = nullptr;       // each fixed step
    PlayerLoopHook legacyAnimationReserved = nullptr;  // never called
    PlayerLoopHook legacyAnimationUpdate = nullptr;    // each fixed step and after animatorEvaluate
    PlayerLoopHook canvasWorldPass = nullptr;          // before rendering, third canvas pass
    PlayerLoopHook canvasCameraPass = nullptr;         // before rendering, fourth
    PlayerLoopHook canvasOverlay = nullptr;            // inside rendering, after the cameras
    PlayerLoopHook canvasEarlyPass = nullptr;          // early, after the temporary buffers age
    PlayerLoopHook canvasPreRenderPass = nullptr;      // before rendering, first
    PlayerLoopHook canvasWillRender = nullptr;         // before rendering, second
    PlayerLoopHook textRenderingUpdate = nullptr;      // early, before canvasEarlyPass
    PlayerLoopHook particlesUpdate = nullptr;          // before the scripts' LateUpdate
    PlayerLoopHook particlesFinish = nullptr;          // after the audio update
    PlayerLoopHook legacyParticlesUpdate = nullptr;    // after the audio update
    PlayerLoopHook windUpdate = nullptr;               // before Update, after navigationPreUpdate
    PlayerLoopHook globalIlluminationUpdate = nullptr; // after the particle step
};

// The process-wide table.
PlayerLoopHooks& GetPlayerLoopHooks();

// Calls the hook when the module installed it.
inline void CallPlayerLoopHook(PlayerLoopHook hook)
{
    if (hook != nullptr)
    {
        hook();
    }
}
