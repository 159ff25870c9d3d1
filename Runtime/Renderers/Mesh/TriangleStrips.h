#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstdint>

// Triangle strips of 16-bit indices: the strip s stands for the triangles (s[k], s[k+1], s[k+2]),
// k = 0 .. n-3; a triangle with two equal indices stands for nothing, and odd k are emitted as
// (s[k+1], s[k], s[k+2]) so that every triangle keeps one winding.

// The strip's non-degenerate triangles; 0 below three indices.
uint32_t CountStripTriangles(const uint16_t* strip, uint32_t count);
// Three indices per non-degenerate triangle, in strip order; `out` holds 3 x CountStripTriangles.
void StripToTriangleList(const uint16_t* strip, uint32_t count, uint16_t* out);
void StripToTriangleList32(const uint16_t* strip, uint32_t count, int32_t* out);
// Grows the array once by the strip's triangles and writes them there.
void AppendStripAsTriangles(const uint16_t* strip, uint32_t count, dynamic_array<uint16_t>& out);
void AppendStripAsTriangles32(const uint16_t* strip, uint32_t count, dynamic_array<int32_t>& out);

// One connected strip over the triangles of a list (index count / 3 of them; surplus indices are
// ignored), every input triangle with its winding, joined by degenerate ones. The array is
// emptied first and ends with capacity exactly its length. False, with the array empty, for no
// indices or when an edge is shared by three or more triangles.
bool Stripify(const uint32_t* indices, uint32_t count, dynamic_array<uint32_t>& out);
