#include "Runtime/Shaders/Properties/ColorSpaceCurves.h"

#include "Runtime/Core/Math/ColorSpace.h"

#include <cmath>

float GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
    {
        return value / 12.92f;
    }
    if (value < 1.0f)
    {
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    }
    return std::pow(value, 2.2f);
}

float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
    {
        return 0.0f;
    }
    if (value <= 0.0031308f)
    {
        return value * 12.92f;
    }
    if (value < 1.0f)
    {
        // The exponent is the single-precision 0.41666 as the saved colours were made with.
        return std::pow(value, 0.41666f) * 1.055f - 0.055f;
    }
    return std::pow(value, 0.45454547f);
}

bool ColorSpaceIsLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}
