#pragma once

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

// The record the animator sends with "OnAnimatorMoveBuiltin": one frame's root motion. A receiver
// that applies the motion sets `handled`; the sender applies it itself only when nobody did.
struct RootMotionData
{
    Vector3f deltaPosition;
    Quaternionf targetRotation = Quaternionf::identity(); // normalised
    float gravityWeight = 0.0f;
    bool handled = false;
};
