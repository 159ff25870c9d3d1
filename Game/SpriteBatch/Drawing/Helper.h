#pragma once

#include "Platform/Managed/Coroutine.h"

namespace VorlaEngine
{
class Animator;
struct Vector2;
} // namespace VorlaEngine

namespace Game
{
// The scripts' easing and interpolation curves, and the animator start-offset trick.
struct Helper
{
    static float temp;

    static float LinearLerp(float f1, float f2, float progress);
    // The height of a unit half circle over x in [0, 1]: 0 at both ends, 1 at 0.5.
    static float CircleHeight(float x);
    // An S-shaped ease through 0.5 at 0.5; Damp(y) + Damp(1 - y) = 1.
    static float Damp(float y);
    // The vector scaled to length 1; (0, 0) stays (0, 0) rather than becoming NaN.
    static VorlaEngine::Vector2 NormVec2(const VorlaEngine::Vector2& vec);
    // vecIn mirrored about the line with the normal: vecIn - 2 (vecIn . vecNormal) vecNormal.
    static VorlaEngine::Vector2 Reflect(VorlaEngine::Vector2 vecIn, VorlaEngine::Vector2 vecNormal);
    // Runs randomAnimFrame on the first script behaviour of the animator's game object; nothing
    // without an animator or a behaviour to run it.
    static void RandomAnimFrame(VorlaEngine::Animator* anim);
    // Plays the animator very fast for one frame, so it starts at a random point, then at speed 1.
    static Managed::Coroutine randomAnimFrame(VorlaEngine::Animator* anim);
};
} // namespace Game
