#pragma once

// Engine state turned into the GI kit's input: a light into the kit's input light, the scene's
// ambient into a cube of linear float texels, and a read-back face into its share of that cube.
// Main thread only.
#include <cstdint>

class Light;
struct PixelBufferRef;

namespace VorlaGI
{
struct FalloffTable;
struct InputLight;
} // namespace VorlaGI

// The squared-distance samples the shared falloff table is filled at, as distances over the range.
extern const float kGIFalloffSampleDistances[13];

// The table every converted light points at: made once through the kit (null without its
// allocator), floats 0 and 1 zero and floats 2 to 14 the engine's falloff at the samples.
const VorlaGI::FalloffTable* GetGIFalloffTable();
// Frees the shared table (the runtime's shut-down); the next conversion makes it again.
void ReleaseGIFalloffTable();
// 1 / (1 + 25 q), faded linearly to 0 from q = 0.64000005 to 1, 0 beyond.
float GIFalloff(float squaredDistance);

// Fills `input` (as the manager prepared it) from the light: false, with type -1, for an area or
// unknown light; false for a light with no bounce (type set); else true.
bool ConvertLightForGI(const Light& light, VorlaGI::InputLight& input);

// The environment cube of the render settings' ambient: 6 faces (+X, -X, +Y, -Y, +Z, -Z) of
// resolution x resolution texels of four linear floats. The skybox mode renders the skybox material
// into each face; without one, and in flat mode, every texel is the sky colour. False for a null
// cube, without render settings, or when the skybox cannot be rendered.
bool CaptureGIEnvironment(int32_t resolution, float* cube);

// Writes face `face` of the cube from a resolution x resolution pixel buffer of format ARGB32 or
// ARGBFloat128, times linear(intensity), alpha 1. Bytes are always taken from gamma; floats only
// outside linear colour space. False (nothing written) for other formats or sizes.
bool ConvertGIEnvironmentFace(const PixelBufferRef& pixels, float intensity, int32_t face, int32_t resolution,
                              float* cube);
