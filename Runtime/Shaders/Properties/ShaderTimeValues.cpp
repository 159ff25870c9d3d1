/*
 * Turns the time source's readings, or a time passed in, into the vectors shaders read for time,
 * and adds the vectors that depend on the active colour space. SetBuiltinTimeShaderParams does it
 * all in one pass and writes each vector by name; the source must be installed before that call
 * for real time and deltas to reach it.
 */
#include "Runtime/Shaders/Properties/ShaderTimeValues.h"

#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"

#include <cmath>

namespace
{
ShaderTimeSource g_ShaderTimeSource = nullptr;

constexpr float kShaderPi = 3.1415927f;
constexpr float kMinShaderDelta = 0.005f;
constexpr float kMaxShaderDelta = 0.2f;

// The lower bound keeps 1 / delta finite: a delta of 0 becomes 0.005 with reciprocal 200, and a
// delta of 1 becomes 0.2 with reciprocal 5.
float ClampShaderDelta(float delta)
{
    return delta < kMinShaderDelta ? kMinShaderDelta : (delta > kMaxShaderDelta ? kMaxShaderDelta : delta);
}
} // namespace

void SetShaderTimeSource(ShaderTimeSource source)
{
    g_ShaderTimeSource = source;
}

void SetBuiltinTimeShaderParams(float time)
{
    double currentTime = 0.0;
    float delta = 0.0f;
    float smoothDelta = 0.0f;
    if (g_ShaderTimeSource != nullptr)
    {
        g_ShaderTimeSource(currentTime, delta, smoothDelta);
    }
    // Zero counts as a given time; a negative value asks for the source's clock. The deltas come
    // from the source either way.
    const float t = time < 0.0f ? float(currentTime) : time;
    const float d = ClampShaderDelta(delta);
    const float s = ClampShaderDelta(smoothDelta);

    // For t = 2 this is (0.1, 2, 4, 6).
    SetBuiltinVectorByName("_Time", Vector4f(t * 0.05f, t, 2.0f * t, 3.0f * t));
    SetBuiltinVectorByName("_SinTime",
                           Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)));
    SetBuiltinVectorByName("_CosTime",
                           Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)));
    // Each multiple is wrapped into one span of pi: for t = 2 the parts are about 2, 0.858, 2.858
    // and 1.717.
    SetBuiltinVectorByName("_PiTime", Vector4f(std::fmod(t, kShaderPi), std::fmod(2.0f * t, kShaderPi),
                                               std::fmod(3.0f * t, kShaderPi), std::fmod(4.0f * t, kShaderPi)));
    SetBuiltinVectorByName("vorla_DeltaTime", Vector4f(d, 1.0f / d, s, 1.0f / s));

    // Linear space is colour space 1; every other value counts as gamma here.
    const ColorSpace space = GetActiveColorSpace();
    const bool linear = space == kLinearColorSpace;
    if (linear)
    {
        SetBuiltinVectorByName("vorla_ColorSpaceGrey", Vector4f(0.214041144f, 0.214041144f, 0.214041144f, 0.5f));
        SetBuiltinVectorByName("vorla_ColorSpaceDouble", Vector4f(4.59479380f, 4.59479380f, 4.59479380f, 2.0f));
        SetBuiltinVectorByName("vorla_ColorSpaceLuminance",
                               Vector4f(0.0396819152f, 0.458021790f, 0.00609653955f, 1.0f));
    }
    else
    {
        SetBuiltinVectorByName("vorla_ColorSpaceGrey", Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
        SetBuiltinVectorByName("vorla_ColorSpaceDouble", Vector4f(2.0f, 2.0f, 2.0f, 2.0f));
        SetBuiltinVectorByName("vorla_ColorSpaceLuminance", Vector4f(0.22f, 0.707f, 0.071f, 0.0f));
    }
    // The w below is what k leaves of 1: about 0.96 in linear space and 0.779 otherwise.
    const float k = linear ? 0.0400020517f : 0.220922261f;
    SetBuiltinVectorByName("vorla_ColorSpaceDielectricSpec", Vector4f(k, k, k, 1.0f - k));
    // This one asks only whether the colour space is exactly gamma (0).
    SetBuiltinVectorByName("vorla_LightGammaCorrectionConsts",
                           space == kGammaColorSpace ? Vector4f(0.579373181f, 0.0217741616f, 97.0058670f, 0.600247920f)
                                                     : Vector4f(0.785398185f, 0.159154937f, 8.0f, 0.797884524f));
}
