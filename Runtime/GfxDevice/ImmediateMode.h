#pragma once

#include "Runtime/Core/Math/Vector4.h"

// The immediate-mode record of a device: the vertex being built. The drawing itself comes with
// immediate mode.
struct ImmediateModeState
{
    Vector4f vertex;
    Vector4f normal;
    Vector4f color = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    Vector4f texCoords[8];
    int32_t topology = -1;

    void ResetCurrentVertex() { *this = ImmediateModeState(); }
};
