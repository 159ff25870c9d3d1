#pragma once

#include "Runtime/Text/FontTypes.h"

#include <cstdint>

namespace TextRenderingPrivate
{
// One face of a system font file: where it is and what it calls itself.
struct OSFontFace
{
    FontString path;
    int32_t faceIndex = 0;
    FontString family;
    FontString style;
    uint32_t styleFlags = 0;
};

// The system fonts by family and style bits, built on first need.
struct OSFontTable
{
    FontVector<OSFontFace> faces;
};
} // namespace TextRenderingPrivate
