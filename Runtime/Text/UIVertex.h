#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

// The 60-byte vertex of laid-out text and UI meshes: position, normal, colour as four bytes, two
// texture coordinates and a tangent. The script side's record has the same layout.
struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv0;
    Vector2f uv1;
    Vector4f tangent;
};

static_assert(sizeof(UIVertex) == 60);
