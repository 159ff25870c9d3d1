#pragma once

#include "Runtime/Core/Math/Vector2.h"

#include <vector>

// Triangulation of 2D contours through GLU's polygon tessellator, which is loaded on first use.
enum class TessellationWinding
{
    kNonZero, // a region any contour winds around is solid
    kOdd,     // a region covered by an odd number of contours is solid: a contour inside another cuts a hole
};

// The triangles of the contours under the winding rule, their corners in threes (crossing contours
// get new corners where they cross); false when the tessellator fails or GLU cannot be loaded.
bool TessellateContours2D(const std::vector<std::vector<Vector2f>>& contours, TessellationWinding winding,
                          std::vector<Vector2f>& corners);
