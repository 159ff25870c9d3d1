#pragma once

// The colour curves of gamma properties are the core ones.
#include "Runtime/Core/Math/ColorSpace.h"

// Whether property values convert at all: only while the project renders in linear space.
bool ColorSpaceIsLinear();
