#pragma once

// What the render loops set up before they draw one renderer: its probe lighting, reflection
// probes, lightmap keywords, textures and decode values; and three small decisions of the loops.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class BaseRenderer;
class ILightmapSettings;
struct Matrix4x4f;
struct ReflectionProbeBlendInfo;
struct VisibleNode;

namespace Prismark
{
class RuntimeShader;
}

// The renderer's interpolated probe coefficients when `useProbes` is set and the interpolation
// succeeds, else a copy of the 27 ambient coefficients.
void GetObjectLightProbe(const VisibleNode& node, const float* ambientCoefficients, bool useProbes,
                         float* coefficients);
// With a probe usage above 0 the reflection-probe manager's data for the renderer, else a copy of
// `defaultProbes`.
void GetObjectReflectionProbes(const BaseRenderer& renderer, const VisibleNode& node,
                               const ReflectionProbeBlendInfo& defaultProbes, ReflectionProbeBlendInfo& out);
// The lightmap keywords in the global keyword state and the lightmap textures on the current
// device for a renderer's static and real-time lightmap indices.
void SetupObjectLightmaps(const ILightmapSettings& settings, uint16_t staticIndex, uint16_t dynamicIndex);
// The decode values of the first lightmap and of real-time lightmaps among the device's vectors.
void SetLightmapDecodeValues(const ILightmapSettings& settings);

// The current quality level's soft-vegetation flag.
bool GetSoftVegetationEnabled();
// Whether pass `passIndex` of the shader's used subshader may draw under the soft-vegetation
// setting; a pass that requires nothing always may, and so does an index the shader lacks.
bool IsPassAllowedBySoftVegetation(int32_t passIndex, const Prismark::RuntimeShader* shader);
// The subshader of `shader` to draw under a replacement shader: without one the used subshader,
// without a tag (negative key) 0, otherwise the replacement's subshader whose tag `tagKey` has
// the value the shader's used subshader gives it; -1 when the object is not drawn in this pass.
int32_t GetReplacementSubShaderIndex(const Prismark::RuntimeShader* shader, const Prismark::RuntimeShader* replacement,
                                     int32_t tagKey);
void ApplyWorldMatrixAndType(const Matrix4x4f& matrix, TransformType type);
