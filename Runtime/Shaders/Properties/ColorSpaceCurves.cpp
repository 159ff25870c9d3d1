/*
 * Compares the active colour space with linear afresh on each call.
 */
#include "Runtime/Shaders/Properties/ColorSpaceCurves.h"

bool ColorSpaceIsLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}
