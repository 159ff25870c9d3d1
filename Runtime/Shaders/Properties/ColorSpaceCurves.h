#pragma once

// The colour curves of gamma properties, on single-precision floats. Values of 1 and above use
// the plain 2.2 power (and its inverse), not the sRGB curve.
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);

// Whether property values convert at all: only while the project renders in linear space.
bool ColorSpaceIsLinear();
