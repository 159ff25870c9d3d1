#pragma once

// Improved gradient noise in the plane (the three-dimensional form with z = 0). The signs of x and y
// are dropped first, so the field is mirror-symmetric about both axes; it is 0 at integer points and
// lies roughly in [-1, 1]. Pure: any thread.
float PerlinNoise2D(float x, float y);
