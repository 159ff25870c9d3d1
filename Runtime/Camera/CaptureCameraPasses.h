#pragma once

#include <cstdint>

// The cameras' share of a super-sampled screen capture: the capture renders the frame once per
// sub-pixel pass, each pass with every on-screen camera's projection shifted by that pass's offset,
// and afterwards every camera is back on its implicit projection with its viewport rectangle. Main
// thread, within one present.

// The offset of pass (column, row) of factor x factor passes for a camera of that pixel size.
using CapturePassOffsetFunction = void (*)(int32_t column, int32_t row, int32_t factor, float pixelWidth,
                                           float pixelHeight, float& ox, float& oy);

// Remembers the on-screen cameras and their normalized viewport rectangles.
void BeginCaptureCameraPasses();
// Puts every remembered camera that still exists on its implicit projection shifted by the pass's
// offset: an orthographic projection moves by -ox, -oy in its translation, a perspective one by ox,
// oy in its third column.
void ApplyCaptureCameraPass(int32_t column, int32_t row, int32_t factor, CapturePassOffsetFunction offset);
// Gives every remembered camera that still exists its viewport rectangle and implicit projection
// back, and forgets them.
void EndCaptureCameraPasses();
